#include "app/model/vxModelNetworking.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "app/model/vxModelStateMessages.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelSession.h"
#include "app/model/zarnObject.h"
#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "engine/physics/simDynamicMath.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/sound/simSoundeffectInstance.h"

namespace {

float lerp(float a, float b, float f) { return a + f * (b - a); }

// Normalised linear interpolation along the shorter arc when the ends are nearly equal, spherical
// otherwise (w, x, y, z order).
void slerp(const float a[4], const float b[4], float f, float out[4]) {
    double cosine = double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2] + double(a[3]) * b[3];
    double sign = cosine < 0 ? -1.0 : 1.0;
    cosine *= sign;
    double wa = 1.0 - f, wb = f;
    if (cosine < 0.9999) {
        double angle = std::acos(std::min(1.0, cosine));
        double s = std::sin(angle);
        wa = std::sin((1.0 - f) * angle) / s;
        wb = std::sin(f * angle) / s;
    }
    for (int k = 0; k < 4; ++k) out[k] = float(wa * a[k] + wb * sign * b[k]);
}

// Each refusal line is logged at most once a minute: a peer repeating a bad message does not
// fill the log. At most 256 lines are remembered; past that, new ones wait for old ones to age.
void logRefusal(const std::string& reason) {
    static std::map<std::string, double> loggedAt;
    static simStopwatch clock;
    if (!clock.isRunning()) clock.start();
    const double now = clock.getElapsed();
    const std::string line = "Model state message refused: " + reason + "\n";
    auto it = loggedAt.find(line);
    if (it != loggedAt.end() && now - it->second < 60000.0) return;
    if (it == loggedAt.end() && loggedAt.size() >= 256) {
        for (auto old = loggedAt.begin(); old != loggedAt.end();)
            old = now - old->second >= 60000.0 ? loggedAt.erase(old) : std::next(old);
        if (loggedAt.size() >= 256) return;
    }
    loggedAt[line] = now;
    simLog(line);
}

}  // namespace

vxModelNetworking::vxModelNetworking(zarnObject* owner) : owner(owner) { sendWatch.start(); }

vxModelNetworking::~vxModelNetworking() = default;

void vxModelNetworking::refreshCounts() {
    if (!owner) return;
    bodyCount = int(owner->bodies.size());
    soundCount = int(owner->sounds.size());
}

vxModelNetworkingState* vxModelNetworking::findSnapshot(float time) const {
    for (const auto& s : list)
        if (s->time == time) return s.get();
    return nullptr;
}

vxModelNetworkingState* vxModelNetworking::insertSnapshot(float time) {
    auto snapshot = std::make_unique<vxModelNetworkingState>(this, time, bodyCount, soundCount);
    vxModelNetworkingState* made = snapshot.get();
    auto at = std::upper_bound(list.begin(), list.end(), time,
                               [](float t, const std::unique_ptr<vxModelNetworkingState>& s) { return t < s->time; });
    list.insert(at, std::move(snapshot));
    if (list.size() > maximumSnapshots) {
        if (list.front().get() == made) made = nullptr;
        list.erase(list.begin());
    }
    return made;
}

void vxModelNetworking::setBodyState(int index, const vxModelBodyState& state, float time) {
    vxModelNetworkingState* s = findSnapshot(time);
    if (!s) s = insertSnapshot(time);
    if (!s || index < 0 || index >= s->bodyCount()) return;
    s->bodies[size_t(index)] = state;
    s->bodies[size_t(index)].time = time;
}

void vxModelNetworking::setSoundState(int index, const vxModelSoundState& state, float time) {
    vxModelNetworkingState* s = findSnapshot(time);
    if (!s) s = insertSnapshot(time);
    if (!s || index < 0 || index >= s->soundCount()) return;
    s->sounds[size_t(index)] = state;
    s->sounds[size_t(index)].time = time;
}

void vxModelNetworking::setAircraftState(const vxModelControlState& state, float time) {
    vxModelNetworkingState* s = findSnapshot(time);
    if (!s) s = insertSnapshot(time);
    if (!s) return;
    s->control = state;
    s->control.time = time;
}

bool vxModelNetworking::findBracket(float time, vxModelNetworkingState*& a, vxModelNetworkingState*& b) const {
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i]->time <= time && time < list[i + 1]->time) {
            a = list[i].get();
            b = list[i + 1].get();
            return true;
        }
    }
    return false;
}

vxModelNetworking::result vxModelNetworking::stateAt(float time, vxModelNetworkingState& out) const {
    vxModelNetworkingState *a = nullptr, *b = nullptr;
    if (findBracket(time, a, b)) {
        out.time = time;
        out.bodies.assign(a->bodies.size(), vxModelBodyState());
        for (size_t i = 0; i < a->bodies.size() && i < b->bodies.size(); ++i) {
            const vxModelBodyState &p = a->bodies[i], &q = b->bodies[i];
            float span = q.time - p.time;
            float f = span != 0 ? (time - p.time) / span : 1.0f;
            if (!(f >= 0)) f = 0;
            if (f > 1) f = 1;
            vxModelBodyState& r = out.bodies[i];
            r.time = time;
            for (int k = 0; k < 3; ++k) {
                r.position[k] = lerp(p.position[k], q.position[k], f);
                r.angularVelocity[k] = lerp(p.angularVelocity[k], q.angularVelocity[k], f);
                r.linearVelocity[k] = lerp(p.linearVelocity[k], q.linearVelocity[k], f);
            }
            slerp(p.quaternion, q.quaternion, f, r.quaternion);
        }
        out.sounds.assign(a->sounds.size(), vxModelSoundState());
        for (size_t i = 0; i < a->sounds.size() && i < b->sounds.size(); ++i) {
            const vxModelSoundState &p = a->sounds[i], &q = b->sounds[i];
            double span = q.time - p.time;
            float f = span != 0 ? float((time - p.time) / span) : 1.0f;
            if (!(f >= 0)) f = 0;
            if (f > 1) f = 1;
            out.sounds[i].time = time;
            out.sounds[i].volume = lerp(p.volume, q.volume, f);
            out.sounds[i].pitch = lerp(p.pitch, q.pitch, f);
        }
        // The sticks and switches and the script inputs move smoothly between the two snapshots;
        // whether the interface was receiving is the earlier snapshot's.
        const vxModelControlState &p = a->control, &q = b->control;
        float span = q.time - p.time;
        float f = span != 0 ? (time - p.time) / span : 1.0f;
        if (!(f >= 0)) f = 0;
        if (f > 1) f = 1;
        out.control = p;
        out.control.time = time;
        for (int k = 0; k < vxAircraftState::valueCount; ++k)
            out.control.aircraft.value(k) = p.aircraft.value(k) * (1 - f) + q.aircraft.value(k) * f;
        for (int k = 0; k < vxModelControlState::scriptInputCount; ++k)
            out.control.scriptInputs[k] = p.scriptInputs[k] * (1 - f) + q.scriptInputs[k] * f;
        return interpolated;
    }
    if (list.empty()) return nothing;
    const vxModelNetworkingState& n = *list.back();
    out.time = n.time;
    out.bodies = n.bodies;
    out.sounds = n.sounds;
    out.control = n.control;
    return newest;
}

vxModelNetworking::result vxModelNetworking::applyAt(float time) {
    vxModelNetworkingState shown(this, time, 0, 0);
    result r = stateAt(time, shown);
    if (r != nothing) _apply(shown, r == interpolated);
    return r;
}

void vxModelNetworking::_apply(const vxModelNetworkingState& state, bool unfreeze) {
    if (!owner) return;
    using simDynamicMath::vec3;
    for (size_t i = 0; i < state.bodies.size() && i < owner->bodies.size(); ++i) {
        simDynamicObjectBody* body = owner->bodies[i];
        if (!body) continue;
        const vxModelBodyState& s = state.bodies[i];
        // A snapshot that got no state for this body (only the control or sound message of its
        // time arrived), or a peer's rotation of no length: the body stays as it is (a rotation
        // of no length cannot be normalised and would stop the physics).
        const float* q = s.quaternion;
        float norm = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        if (!(norm > 1e-6f) || !std::isfinite(norm)) continue;
        body->setPosition(vec3(s.position[0], s.position[1], s.position[2]));
        body->setQuaternion(s.quaternion);
        body->setLinearVelocity(vec3(s.linearVelocity[0], s.linearVelocity[1], s.linearVelocity[2]));
        body->setAngularVelocity(vec3(s.angularVelocity[0], s.angularVelocity[1], s.angularVelocity[2]), false);
        body->setForce(vec3());
        body->setTorque(vec3(), false);
    }
    for (size_t i = 0; i < state.sounds.size() && i < owner->sounds.size(); ++i) {
        simSoundeffectInstance* instance = owner->sounds[i]->handle.get();
        if (!instance) continue;
        instance->setVolume(state.sounds[i].volume);
        instance->setPitch(state.sounds[i].pitch);
    }
    owner->controlState = state.control.aircraft;
    owner->setScriptInputs(state.control.scriptInputs, vxModelControlState::scriptInputCount);
    if (unfreeze && owner->frozen) owner->unfreeze();
}

float vxModelNetworking::displayDelay(float ping) {
    int i = 0;
    while (i < 25 && !(i * 100.0f > ping)) ++i;
    return float(i + 1) * 100.0f;
}

void vxModelNetworking::update() {
    zarnModelSession* session = zarnModelSession::current();
    if (!session || !owner || !owner->isNetworkModel || !owner->holdApplied) return;
    zarnModelSession::owner user = session->findOwner(owner);
    if (user == zarnModelSession::noUser) return;
    if (user == zarnModelSession::localUser) {
        if (sendWatch.getElapsed() <= sendInterval) return;
        sendWatch.start();
        float t = session->getSessionTime();
        for (const vxModelStateMessage& m : {makeBodyMessage(t), makeSoundMessage(t), makeControlMessage(t)}) {
            std::vector<uint8_t> bytes = vxModelStateMessages::write(m);
            session->send(bytes.data(), bytes.size(), false);
        }
        return;
    }
    applyAt(session->getSessionTime() - displayDelay(session->getOwnerPing(owner)));
}

vxModelStateMessage vxModelNetworking::makeBodyMessage(float time) const {
    vxModelStateMessage m;
    m.id = vxModelStateMessage::bodyStates;
    m.time = time;
    if (!owner) return m;
    m.modelIndex = uint32_t(owner->index);
    m.modelKey = owner->getModelKey();
    for (simDynamicObjectBody* body : owner->bodies) {
        vxModelBodyState s;
        if (body) {
            simDynamicMath::vec3 p = body->getPosition(), v = body->getLinearVelocity(),
                                 w = body->getAngularVelocity(false);
            float values[9] = {float(p.x), float(p.y), float(p.z), float(w.x), float(w.y),
                               float(w.z), float(v.x), float(v.y), float(v.z)};
            std::copy(values, values + 3, s.position);
            std::copy(values + 3, values + 6, s.angularVelocity);
            std::copy(values + 6, values + 9, s.linearVelocity);
            body->getQuaternion(s.quaternion);
        }
        m.bodies.push_back(s);
    }
    return m;
}

vxModelStateMessage vxModelNetworking::makeSoundMessage(float time) const {
    vxModelStateMessage m;
    m.id = vxModelStateMessage::soundStates;
    m.time = time;
    if (!owner) return m;
    m.modelIndex = uint32_t(owner->index);
    m.modelKey = owner->getModelKey();
    for (const auto& holder : owner->sounds) {
        vxModelSoundState s;
        if (simSoundeffectInstance* instance = holder->handle.get()) {
            s.volume = instance->getVolume();
            s.pitch = instance->getPitch();
        }
        m.sounds.push_back(s);
    }
    return m;
}

vxModelStateMessage vxModelNetworking::makeControlMessage(float time) const {
    vxModelStateMessage m;
    m.id = vxModelStateMessage::aircraftState;
    m.time = time;
    if (!owner) return m;
    m.modelIndex = uint32_t(owner->index);
    m.modelKey = owner->getModelKey();
    m.control.aircraft = owner->controlState;
    owner->getScriptInputs(m.control.scriptInputs, vxModelControlState::scriptInputCount);
    simDynamicMath::vec3 p = owner->position;
    m.control.position[0] = float(p.x);
    m.control.position[1] = float(p.y);
    m.control.position[2] = float(p.z);
    return m;
}

bool vxModelNetworking::receive(const vxModelStateMessage& m) {
    // The model's parts may have changed since it was loaded (sounds start as it flies).
    refreshCounts();
    if (owner && m.modelKey != owner->getModelKey()) {
        logRefusal("model key " + utils::toText(m.modelKey) + " differs from the model's");
        return false;
    }
    switch (m.id) {
        case vxModelStateMessage::bodyStates:
            // Bodies beyond this copy of the model's are dropped (setBodyState); the others are kept.
            for (size_t i = 0; i < m.bodies.size(); ++i) setBodyState(int(i), m.bodies[i], m.time);
            return true;
        case vxModelStateMessage::soundStates:
            // The sender counts the sounds its model has started; this copy of the model may
            // have started fewer so far. The states of the sounds it has are kept, those beyond
            // them skipped (setSoundState), as bodies beyond the model's are when applied.
            for (size_t i = 0; i < m.sounds.size(); ++i) setSoundState(int(i), m.sounds[i], m.time);
            return true;
        case vxModelStateMessage::aircraftState: setAircraftState(m.control, m.time); return true;
        case vxModelStateMessage::breakModel:
            if (owner) owner->setCrashed();
            return true;
        default: logRefusal("not a model state message"); return false;
    }
}

bool vxModelNetworking::receiveBytes(const uint8_t* data, size_t length) {
    vxModelStateMessage m;
    std::string reason;
    if (!vxModelStateMessages::read(data, length, m, reason)) {
        logRefusal(reason);
        return false;
    }
    zarnObject* model = m.modelIndex < 8 ? zarnModelHost::current().getModel(int(m.modelIndex)) : nullptr;
    if (!model) {
        logRefusal("no model in slot " + std::to_string(m.modelIndex));
        return false;
    }
    return model->networking.receive(m);
}
