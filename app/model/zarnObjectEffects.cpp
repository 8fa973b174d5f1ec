// The model's sounds, smoke, node animation and network-state helpers.
#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "app/model/vxModelSmokeList.h"
#include "app/model/vxModelSmokeParticle.h"
#include "app/model/vxModelStateMessages.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelSession.h"
#include "app/model/zarnObject.h"
#include "engine/core/utils.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simParticle.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/random/platformRandom.h"
#include "platform/time/platformClock.h"

using simDynamicMath::vec3;

namespace {
constexpr float degreesToRadians = 3.1415f / 180.0f;

simVector3 toVector(const vec3& v) { return simVector3(float(v.x), float(v.y), float(v.z)); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Sounds

zarnObject::soundHolder* zarnObject::playSoundEffect(simSoundeffect* effect, const std::string& name, int number,
                                                     bool loop, bool attach, float distanceScale) {
    // A sound played again and again under one name and number (a thump at every touchdown)
    // takes the record of its last instance once that has ended, so the list stays as long as
    // the sounds that are heard at once.
    soundHolder* holder = findSound(name, number);
    // A sound that is still running keeps its record, and a second one starts beside it under the
    // same name and number; findSound searches from the back and then returns the newer of the
    // two.
    if (holder && holder->handle) holder = nullptr;
    if (!holder) {
        // Each record has its own heap allocation because effect->play below is given the address
        // of its handle, which must not move when the list grows.
        sounds.push_back(std::make_unique<soundHolder>());
        holder = sounds.back().get();
        holder->name = name;
        holder->number = number;
    }
    holder->distanceScale = distanceScale;
    if (effect) {
        simVector3 p = attach ? toVector(position * distanceScale) : simVector3(0, 0, 0);
        simVector3 v = attach ? toVector(linearVelocity * distanceScale) : simVector3(0, 0, 0);
        simSoundeffectInstance* instance = effect->play(loop, 0, 0, p, v, &holder->handle);
        if (instance) instance->startFade(1, 500);
    }
    networking.refreshCounts();
    return holder;
}

zarnObject::soundHolder* zarnObject::findSound(const std::string& name, int number) const {
    for (auto it = sounds.rbegin(); it != sounds.rend(); ++it)
        if ((*it)->name == name && (*it)->number == number) return it->get();
    return nullptr;
}

void zarnObject::stopSoundEffect(const std::string& name, int number) {
    soundHolder* holder = findSound(name, number);
    if (holder && holder->handle) holder->handle->stop();
}

void zarnObject::alterSoundEffect(const std::string& name, int number, float volume, float pitch) {
    soundHolder* holder = findSound(name, number);
    if (!holder || !holder->handle) return;
    holder->handle->setVolume(volume);
    holder->handle->setPitch(pitch);
}

void zarnObject::moveSounds() {
    for (auto& holder : sounds) {
        if (!holder->handle) continue;
        // Position and velocity get the sound's own scale, so they stay in proportion: with a
        // scale of 0.5 a model at x = 100 places the sound at x = 50, and its speed is halved as
        // well.
        holder->handle->setPosition(toVector(position * holder->distanceScale), false);
        holder->handle->setVelocity(toVector(linearVelocity * holder->distanceScale), false);
    }
}

// ---------------------------------------------------------------------------------------------
// Smoke

vxModelSmokeParticle* zarnObject::emitParticle(const vec3& at, const vec3& velocity, float amount, bool dense,
                                               const simColour& colour, int channel) {
    if (channel < 0 || channel >= 8) {
        simLog("ERROR (emitParticle): emitter " + std::to_string(channel) + " outside 0..7\n");
        return nullptr;
    }
    // A puff stands for the stretch between two calls on the same channel. Each call stores its
    // place and time, and a puff follows only if the call before it was at most smokeChannelGapMs
    // ago, so the first call after a pause returns null and just marks where the trail begins.
    smokeChannel& c = smoke[channel];
    double now = platformClock::milliseconds();
    // A stored position of exactly 0, 0, 0 means that the channel has no earlier point.
    bool puff = !(c.position.x == 0 && c.position.y == 0 && c.position.z == 0) && now - c.time <= smokeChannelGapMs;
    // This has to come before the stored position is overwritten, or the stretch would come out as
    // zero.
    vec3 covered = at - c.position;
    c.position = at;
    c.time = now;
    if (!puff) return nullptr;

    float life = float(3000 + platformRandom::next() % 2001);
    float alpha, factor;
    // For amount 0.8 the dense branch gives alpha 0.8 and factor 1.2; for 0.2 both are raised to
    // 0.5.
    if (dense) {
        alpha = std::min(1.0f, std::max(0.5f, amount));
        factor = std::max(amount * 1.5f, 0.5f);
    } else {
        alpha = std::min(amount, 0.3f);
        // Thin smoke has a shorter life: the multiplier runs from 0.5 at amount 0 to 1 at amount
        // 0.5, so 0.25 gives 0.75 and there is no jump at the limit.
        if (amount < 0.5f) life = (2 * amount + (1 - 2 * amount) * 0.5f) * life;
        factor = std::max(amount, 0.2f);
    }
    float size = std::min(renderScale, 2.5f) * 0.333f * factor;
    float p[3] = {float(at.x), float(at.y), float(at.z)};
    float d[3] = {float(covered.x), float(covered.y), float(covered.z)};
    float v[3] = {float(velocity.x + covered.x), float(velocity.y + covered.y), float(velocity.z + covered.z)};
    vxModelSmokeList& list = vxModelSmokeList::current();
    auto made = std::make_unique<vxModelSmokeParticle>(this, p, d, v, float(groundHit.y), life, size, alpha, colour,
                                                       list.particleQuality.c_str());
    vxModelSmokeParticle* added = list.add(std::move(made));
    if (added) {
        // The flight recorder keeps the puff with the numbers it was made from.
        const float numbers[4] = {float(groundHit.y), life, size, alpha};
        zarnModelHost::current().recordSmokePuff(this, added, numbers);
    }
    return added;
}

simParticle* zarnObject::createParticle(simParticleType* type, const simVector3& at, const simVector3& velocity,
                                       bool noSuppress) {
    if (!noSuppress && zarnModelHost::current().waterDrawsItsOwnEffects()) return nullptr;
    // The leading :: is needed to reach the free function, since the member of the same name hides
    // it in here.
    return ::createParticle(type, at, velocity);
}

// ---------------------------------------------------------------------------------------------
// Node animation

void zarnObject::setNodeTransformation(const std::string& nodeName, const std::string& centreNodeName, float yaw,
                                       float pitch, float roll, const float offset[3], bool asLocal) {
    // A record is found by node name and asLocal together, so one node can hold a local and a
    // pre-transform record at once, while a repeated call updates its record in place instead of
    // adding another.
    auto it = std::find_if(nodeTransformations.begin(), nodeTransformations.end(), [&](const vxNodeTransformation& t) {
        return t.nodeName == nodeName && t.asLocal == (asLocal ? 1 : 0);
    });
    if (it == nodeTransformations.end()) {
        nodeTransformations.emplace_back();
        it = nodeTransformations.end() - 1;
        it->nodeName = nodeName;
        it->asLocal = asLocal ? 1 : 0;
    }
    // setNodeMatrix and this method share the same records, and useMatrix tells animateNodes which
    // of them wrote last.
    it->useMatrix = 0;
    it->centreNodeName = centreNodeName;
    it->yaw = yaw;
    it->pitch = pitch;
    it->roll = roll;
    std::copy(offset, offset + 3, it->offset);
}

void zarnObject::setNodeMatrix(const std::string& nodeName, const simMatrix& matrix, bool asLocal) {
    auto it = std::find_if(nodeTransformations.begin(), nodeTransformations.end(), [&](const vxNodeTransformation& t) {
        return t.nodeName == nodeName && t.asLocal == (asLocal ? 1 : 0);
    });
    if (it == nodeTransformations.end()) {
        nodeTransformations.emplace_back();
        it = nodeTransformations.end() - 1;
        it->nodeName = nodeName;
        it->asLocal = asLocal ? 1 : 0;
    }
    it->useMatrix = 1;
    it->matrix = matrix;
}

simVector3 zarnObject::getNodePivot(const simHeirachyNode* node) {
    if (!node) return simVector3(0, 0, 0);
    // Row 3 holds the translation, which means that points are row vectors and matrix products
    // apply from left to right; the order of the products in this file rests on that.
    return simVector3(node->localMatrix(3, 0), node->localMatrix(3, 1), node->localMatrix(3, 2));
}

simVector3 zarnObject::getNodeWorldPosition(const simHeirachyNode* node) {
    if (!node) return simVector3(0, 0, 0);
    simVector3 p = getNodePivot(node);
    // Translations are added up and nothing else, so a parent's rotation has no effect on the sum.
    // The climb goes on while the parent is of kind 2 or 5: a pivot of (1, 0, 0) below such a
    // parent at (0, 2, 0) gives (1, 2, 0), and a parent of another kind adds nothing.
    if (node->parent && (node->parent->kind == 2 || node->parent->kind == 5)) {
        simVector3 q = getNodeWorldPosition(node->parent);
        p = simVector3(p.x + q.x, p.y + q.y, p.z + q.z);
    }
    return p;
}

// Turns points by an angle about the line from pA through pB. The product moves pA to the origin,
// turns the axis onto Z, rotates about Z, then undoes the first two steps. With pA (0, 0, 0), pB
// (0, 0, 1) and pC (0, 1, 1) the axis is Z already and the result is plain R. pC must lie off the
// line, since it gives the look-at its up direction.
simMatrix zarnObject::rotateAboutAxisMatrix(const simVector3& pA, const simVector3& pB, const simVector3& pC,
                                            float degrees) {
    auto normalised = [](simVector3 v) {
        float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return l > 0 ? simVector3(v.x / l, v.y / l, v.z / l) : v;
    };
    simVector3 d1 = normalised(simVector3(pB.x - pA.x, pB.y - pA.y, pB.z - pA.z));
    simVector3 d2 = normalised(simVector3(pC.x - pB.x, pC.y - pB.y, pC.z - pB.z));
    // The look-at matrix takes the axis onto Z. For a pure rotation the transpose is the way back,
    // so L leads from Z to the axis and Li from the axis to Z.
    simMatrix L = simMatrixTranspose(simMatrixLookAtLH(simVector3(0, 0, 0), d1, d2));
    simMatrix Li;
    if (!simMatrixInverse(Li, L)) Li = simMatrix();
    simMatrix T1 = simMatrixTranslation(-pA.x, -pA.y, -pA.z);
    simMatrix T2 = simMatrixTranslation(pA.x, pA.y, pA.z);
    simMatrix R = simMatrixRotationZ(degrees / 180.0f * 3.1415f);
    return T1 * Li * R * L * T2;
}

void zarnObject::animateNodes() {
    if (simSafeDeleteObject::isQueued() || !geometry) return;
    // 1-2. The queued node transformations, in list order.
    std::vector<simSceneLeaf*> leaves;
    for (const vxNodeTransformation& t : nodeTransformations) {
        leaves.clear();
        findLeaves(t.nodeName, leaves);
        if (leaves.empty()) continue;
        // Yaw about Y is applied first, then pitch about X, then roll about Z; another order would
        // give another attitude.
        simMatrix rotation = simMatrixRotationY(t.yaw * degreesToRadians) * simMatrixRotationX(t.pitch * degreesToRadians) *
                             simMatrixRotationZ(t.roll * degreesToRadians);
        simMatrix shared;
        bool centred = !t.useMatrix && !t.centreNodeName.empty();
        if (t.useMatrix) {
            shared = t.matrix;
        } else if (centred) {
            // An unknown centre node gives the origin, so the leaves then turn about the model's
            // zero point.
            simVector3 c = getNodePivot(geometry->findNode(t.centreNodeName));
            // The offset is applied before the rotation, so it is turned together with the node.
            shared = simMatrixTranslation(t.offset[0], t.offset[1], t.offset[2]) * simMatrixTranslation(-c.x, -c.y, -c.z) *
                     rotation * simMatrixTranslation(c.x, c.y, c.z);
        }
        for (simSceneLeaf* leaf : leaves) {
            simMatrix m = shared;
            if (!t.useMatrix && !centred) {
                // Each leaf turns about its own node's pivot; the offset is not applied.
                simVector3 c = getNodePivot(geometry->getNode(leaf->nodeIndex));
                m = simMatrixTranslation(-c.x, -c.y, -c.z) * rotation * simMatrixTranslation(c.x, c.y, c.z);
            }
            if (t.asLocal) leaf->setLocalTransform(&m);
            else leaf->setPreTransform(&m);
        }
    }

    // 3. The node hierarchy: a leaf that no body moves on its own follows its parent node (the
    // node's matrix becomes the leaf's own local and pre-transform times the parent's), so that
    // children follow their animated or moving parents; a body's own leaves, detached parts and
    // root nodes take their node's matrix (or the followed body's drawn transform). Leaves are
    // made parents first, so one pass in list order suffices.
    int nodeCount = int(nodeMatrices.size());
    simMatrix offset = simMatrixTranslation(float(visualOffset.x), float(visualOffset.y), float(visualOffset.z));
    for (simSceneLeaf* leaf : this->leaves) {
        int n = leaf->nodeIndex;
        simHeirachyNode* node = geometry->getNode(n);
        bool free = leaf->rootLeaf || leaf->attachedToBody;
        bool hierarchyKind = leaf->kind == 0 || leaf->kind == 5;
        simHeirachyNode* parent = node ? node->parent : nullptr;
        if (hierarchyKind && !free && parent && n >= 0 && n < nodeCount && parent->index >= 0 &&
            parent->index < nodeCount) {
            const simMatrix& parentMatrix = nodeMatrices[size_t(parent->index)];
            // The leaf gets the parent's matrix only, as its own local and pre-transform are kept
            // apart in the leaf. The product of all three goes to nodeMatrices, where this node's
            // children read it later in the same pass.
            leaf->setTransform(parentMatrix);
            nodeMatrices[size_t(n)] = leaf->local * leaf->preTransform * parentMatrix;
        } else if (leaf->followedBody && leaf->followedBody->renderMatrix) {
            leaf->setTransform(*leaf->followedBody->renderMatrix);
        } else if (hierarchyKind && n >= 0 && n < nodeCount) {
            leaf->setTransform(nodeMatrices[size_t(n)]);
        }
        // 4. The visual offset (the model drawn sunk into soft ground).
        leaf->setPostTransform(&offset);
    }

    // 5. Leaves hung on bodies by the script.
    for (const vxBodyLeafAttachment& a : leafAttachments) {
        // This step comes after the hierarchy pass, so it replaces the transform that pass gave to
        // the same leaves.
        if (!a.body || !a.body->renderMatrix) continue;
        for (simSceneLeaf* leaf : a.leaves)
            if (leaf) leaf->setTransform(*a.body->renderMatrix);
    }

    // 6. Streamers, once the model has flown half a second.
    if (!streamersCreated && stepped && stopwatches[runningWatch].getElapsed() > 500) createStreamers();

    // 7. The final matrices go to the per-node records.
    for (simSceneLeaf* leaf : this->leaves) leaf->copyNodeTransformToObject();
    previousId = currentId;
}

void zarnObject::setShadowNode(const std::string& nodeName) {
    if (!geometry || !geometry->findNode(nodeName)) return;
    std::vector<simSceneLeaf*> leaves;
    findLeaves(nodeName, leaves);
    for (simSceneLeaf* leaf : leaves) leaf->castsShadow = false;
}

// ---------------------------------------------------------------------------------------------
// Network state

int32_t zarnObject::modelKeyOf(const std::string& name) {
    int32_t key = 0;
    // The key is a plain sum, so equal keys do not prove equal names: "ab" and "ba" both give 195.
    // The cast to signed char gives bytes above 127 the same value on platforms where char is
    // unsigned; byte 0xE9 adds -23. That matters because onBreak sends the key to the other
    // machines of the session.
    for (char c : name) key += int32_t(static_cast<signed char>(c));
    return key;
}

int32_t zarnObject::getModelKey() const { return modelKeyOf(modelSelection.modelName); }

void zarnObject::setCrashed() {
    if (crashed) return;
    crashed = true;
    crashTime = platformClock::milliseconds();
}

void zarnObject::onBreak() {
    zarnModelSession* session = zarnModelSession::current();
    zarnModelSession::owner user = session ? session->findOwner(this) : zarnModelSession::noUser;
    // The break of a remote user's model is neither sent on nor marked as a crash from this side.
    // Without a session the model counts as local: nothing is sent, but setCrashed still runs.
    bool remote = isNetworkModel && user == zarnModelSession::remoteUser;
    if (session && !remote) {
        vxModelStateMessage m;
        m.id = vxModelStateMessage::breakModel;
        m.modelIndex = uint32_t(index);
        m.modelKey = getModelKey();
        std::vector<uint8_t> bytes = vxModelStateMessages::write(m);
        session->send(bytes.data(), bytes.size(), true);
    }
    if (!remote) setCrashed();
}

void zarnObject::getScriptInputs(float* values, int count) const {
    std::fill(values, values + count, 0.0f);
    if (!g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    int top = lua_gettop(L);
    lua_getglobal(L, "objectList");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, index);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "scriptInputs");
            if (lua_istable(L, -1)) {
                for (int k = 0; k < count; ++k) {
                    lua_rawgeti(L, -1, k + 1);
                    // lua_isnumber accepts strings that convert to a number, so "1.5" is read as
                    // 1.5. A nil is passed over quietly; anything else is reported and keeps the 0
                    // set at the start.
                    if (lua_isnumber(L, -1)) values[k] = float(lua_tonumber(L, -1));
                    else if (!lua_isnil(L, -1)) reportSeriousError("getNumber - invalid value");
                    lua_pop(L, 1);
                }
            }
        }
    }
    lua_settop(L, top);
}

void zarnObject::setScriptInputs(const float* values, int count) {
    if (!g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    int top = lua_gettop(L);
    lua_getglobal(L, "objectList");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, index);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "scriptInputs");
            if (lua_istable(L, -1)) {
                for (int k = 0; k < count; ++k) {
                    lua_pushnumber(L, values[k]);
                    // After the push the table sits at -2; lua_rawseti pops the number, so the
                    // table is on top again for the next round. C index 0 goes to Lua index 1.
                    lua_rawseti(L, -2, k + 1);
                }
            }
        }
    }
    lua_settop(L, top);
}
