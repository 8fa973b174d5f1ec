/*
 * Advances the wind and the thermals and answers what the wind is at a point. Settings enter
 * through the two setters, step moves them on, and _recomputeCache sums the enabled sources into
 * the cached values that the queries start from; wind areas and thermals then alter the answer
 * locally. A session host sends its settings out from update, while a session client skips the
 * stepping and takes them in through applyMessage. The wind sound and the thermal markers only
 * read this state.
 */
#include "app/site/vxWeather.h"

#include <initializer_list>
#include <cmath>
#include <cstring>

#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather_thermal.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simColour.h"
#include "engine/core/utilsVectors.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "platform/gfx/gfxTypes.h"
#include "platform/time/platformClock.h"

namespace {
constexpr float pi = 3.1415f;
constexpr float thermalReach = 25000.0f;
bool isOrigin(const simVector3& p) { return p.x == 0 && p.y == 0 && p.z == 0; }
}  // namespace

vxWeather::vxWeather(vxSiteHost* h, bool registerObject) : simUpdateObject(registerObject, false), host(h) {
    messageTimer.reset();
    messageTimer.start();
}

// The loop ends only if each deleted thermal takes itself out of thermals; clearThermals relies on
// the same.
vxWeather::~vxWeather() {
    windSound.reset();
    while (!thermals.empty()) delete thermals.back();
    clearWindAreas();
}

// A host, when there is one, decides alone; the application is asked only without it.
bool vxWeather::isPausedOrHeld() const {
    if (host) return host->isPausedOrHeld();
    return g_application && g_application->isPausedOrHeld();
}

// The second assign is needed because sanitise limits only the settings: the current and target
// values in the copy still hold the raw input, and assigning again restarts them from the limited
// settings.
void vxWeather::setUserConditions(const vxWeatherConditions& c) {
    vxWeatherConditions limited;
    limited.assign(c);
    limited.sanitise();
    userConditions.assign(limited);
    _recomputeCache();
}

void vxWeather::setFlyingSiteConditions(const vxWeatherConditions& c) {
    vxWeatherConditions limited;
    limited.assign(c);
    limited.sanitise();
    siteConditions.assign(limited);
    _recomputeCache();
}

// The speed is the sum of the sources' speeds, not the length of the summed vector: opposite winds
// of 3 and 4 give a vector of length 1 but a speed of 7. The turbulence term is a sample of the
// clock and holds until the next call.
void vxWeather::_recomputeCache() {
    vxSiteOptions options = host ? host->getOptions() : vxSiteOptions();
    cachedWind = simVector3(0, 0, 0);
    cachedSpeed = 0;
    cachedTurbulenceTerm = 0;
    if (options.useUserConditions) {
        cachedWind += userConditions.getWindVector();
        cachedSpeed += float(userConditions.currentGustSpeed + userConditions.currentBaseSpeed);
        cachedTurbulenceTerm += userConditions.getTurbulenceTerm();
    }
    if (options.useFlyingSiteConditions) {
        cachedWind += siteConditions.getWindVector();
        cachedSpeed += float(siteConditions.currentGustSpeed + siteConditions.currentBaseSpeed);
        cachedTurbulenceTerm += siteConditions.getTurbulenceTerm();
    }
}

void vxWeather::update() {
    updateDeltaTime();
    const float dt = float(getDeltaTime());
    // Runs before the pause check, since it is also what pauses the sound.
    _updateWindSound();
    if (isPausedOrHeld()) return;
    if (host && host->isSessionHost() && messageTimer.getElapsed() >= 1000) {
        messageTimer.reset();
        messageTimer.start();
        host->sendMessage(buildMessage());
    }
    // On a client neither the conditions nor the thermals are stepped here, and no thermal is
    // spawned.
    if (host && host->isSessionClient()) return;
    userConditions.step(dt);
    siteConditions.step(dt);
    _recomputeCache();
    // A thermal may expire while stepping; step a copy of the list.
    std::vector<vxWeather_thermal*> list = thermals;
    for (auto* t : list) t->step(dt);
    // Deleted only now, because a thermal that expires is still running its own step. Doing this
    // before _spawnThermal lets a freed place be refilled in the same update.
    for (auto* t : expired) delete t;
    expired.clear();
    _spawnThermal();
}

// Without an application the thermal waits in expired until update has stepped the whole list.
void vxWeather::expireThermal(vxWeather_thermal* t) {
    if (g_application)
        t->safeDelete();
    else
        expired.push_back(t);
}

// Adds at most one thermal per call, until the number wanted for the user's strength is reached: a
// strength of 60 asks for two, anything above it for three.
void vxWeather::_spawnThermal() {
    const float s = userConditions.thermalStrength;
    size_t wanted = s > 60 ? 3 : s > 30 ? 2 : s > 0 ? 1 : 0;
    // Thermals queued for deletion still count until they are gone.
    if (thermals.size() >= wanted) return;
    float x = 0, z = 0;
    // Draws x and z in -30000 .. 30000 until the place is at least 20000 (squared, 400000000) from
    // the origin and from each thermal: (12000, 15000) gives 369000000 and is rejected. After 100
    // failures the last draw is used, so the search always ends.
    for (int attempt = 0; attempt < 100; ++attempt) {
        x = float(vxRandomBelow(60001) - 30000);
        z = float(vxRandomBelow(60001) - 30000);
        bool rejected = x * x + z * z < 400000000.0f;
        for (auto* t : thermals) {
            float dx = t->position.x - x, dz = t->position.z - z;
            if (dx * dx + dz * dz < 400000000.0f) rejected = true;
        }
        if (!rejected) break;
    }
    // The pointer is not stored here; the thermal has to enter itself in thermals, or the count
    // tested above would never rise.
    new vxWeather_thermal(this, simVector3(x, 0, z));
}

// Where areas overlap, the one added last wins.
const vxWeather_windArea* vxWeather::_lastArea(const simVector3& p) const {
    const vxWeather_windArea* found = nullptr;
    for (const auto& a : windAreas)
        if (a->containsPoint(p)) found = a.get();
    return found;
}

// An area's wind replaces the cached wind instead of adding to it. Each thermal within reach then
// adds lift, measured by horizontal distance only, so height does not matter: a strength of 50
// lifts by 2, and by 4 where two thermals overlap.
simVector3 vxWeather::getWindAt(const simVector3& p) const {
    simVector3 result = cachedWind;
    if (isOrigin(p)) return result;
    if (const vxWeather_windArea* a = _lastArea(p)) result = a->getWindVector();
    for (auto* t : thermals) {
        float dx = p.x - t->position.x, dz = p.z - t->position.z;
        if (dx * dx + dz * dz < thermalReach * thermalReach)
            result.y += userConditions.thermalStrength / 100.0f * 4.0f;
    }
    return result;
}

float vxWeather::getWindDirection(const simVector3& p) const {
    return utils::vectorHeading(getWindAt(p)) / pi * 180.0f;
}

float vxWeather::getWindSpeed(const simVector3& p) const {
    if (isOrigin(p)) return cachedSpeed;
    if (const vxWeather_windArea* a = _lastArea(p))
        return a->conditions.currentBaseSpeed + a->conditions.currentGustSpeed;
    return cachedSpeed;
}

// The term swings with time and is spread over the ground as a wave along x + z: near x + z = 157
// the sine is about 1 and the full term shows. At the origin the sine is 0, and so is the answer.
float vxWeather::getTurbulence(const simVector3& p) const {
    float term = cachedTurbulenceTerm;
    if (!isOrigin(p)) {
        if (const vxWeather_windArea* a = _lastArea(p)) {
            double t = double(platformClock::milliseconds());
            term = float(std::sin(t / 250.0) * a->conditions.turbulence / 100.0);
        }
    }
    return float(std::sin((double(p.z) + p.x) * 0.01) * term);
}

void vxWeather::clearThermals() {
    while (!thermals.empty()) delete thermals.back();
    // The entries point at thermals that were just deleted; left in place, they would be deleted
    // again by the next update.
    expired.clear();
}

void vxWeather::clearWindAreas() { windAreas.clear(); }

void vxWeather::addWindArea(std::unique_ptr<vxWeather_windArea> area) {
    if (area) windAreas.push_back(std::move(area));
}

// Going through assign means the records carry the settings with current and target values
// restarted from them, not the gust under way. The user's record starts at byte 8 and the site's
// directly after it; bytes 3 to 7 stay zero.
std::vector<uint8_t> vxWeather::buildMessage() const {
    std::vector<uint8_t> out(messageSize, 0);
    vxSiteOptions options = host ? host->getOptions() : vxSiteOptions();
    out[0] = messageId;
    out[1] = options.useUserConditions ? 1 : 0;
    out[2] = options.useFlyingSiteConditions ? 1 : 0;
    vxWeatherConditions user, site;
    user.assign(userConditions);
    site.assign(siteConditions);
    user.pack(out.data() + 8);
    site.pack(out.data() + 8 + vxWeatherConditions::packedSize);
    return out;
}

bool vxWeather::applyMessage(const uint8_t* bytes, size_t size) {
    if (!bytes || size != messageSize || bytes[0] != messageId) {
        simLog("ERROR (vxWeather::applyMessage): weather message of the wrong size or kind refused\n");
        return false;
    }
    // A record whose flag is 0 is not read and keeps its constructed defaults, which are then
    // applied like a received one. Both records are checked before either is set, so a refusal
    // leaves the weather untouched.
    vxWeatherConditions user, site;
    if (bytes[1]) user.unpack(bytes + 8);
    if (bytes[2]) site.unpack(bytes + 8 + vxWeatherConditions::packedSize);
    if (!user.isValid() || !site.isValid()) {
        simLog("ERROR (vxWeather::applyMessage): weather message with invalid values refused\n");
        return false;
    }
    setUserConditions(user);
    setFlyingSiteConditions(site);
    return true;
}

void vxWeather::_updateWindSound() {
    vxSiteOptions options = host ? host->getOptions() : vxSiteOptions();
    const simVector3 origin(0, 0, 0);
    const float speed = getWindSpeed(origin);
    // Written as a negated comparison so that a speed that is not a number also ends the sound.
    if (!options.windSound || !(speed > 2.0f)) {
        windSound.reset();
        return;
    }
    if (!windSound && host) windSound = host->startWindSound();
    if (!windSound) return;
    if (isPausedOrHeld()) {
        windSound->pause();
        return;
    }
    windSound->resume();
    // Four percent per unit of speed: a wind of 10 plays at 40 percent pitch and volume.
    windSound->setPitch(speed * 4);
    windSound->setVolume(speed * 4);
    // The sound sits one unit upwind, where the wind comes from. Opposite sources can cancel to a
    // zero vector while the summed speed is still above 2, hence the test before dividing.
    simVector3 w = getWindAt(origin);
    double l = std::sqrt(double(w.x) * w.x + double(w.y) * w.y + double(w.z) * w.z);
    windSound->setPosition(l > 0 ? simVector3(float(-w.x / l), float(-w.y / l), float(-w.z / l)) : simVector3());
}

std::vector<vxWeather::thermalMarker> vxWeather::getThermalMarkers() const {
    std::vector<thermalMarker> markers;
    vxSiteOptions options = host ? host->getOptions() : vxSiteOptions();
    if (!options.showThermals) return markers;
    for (auto* t : thermals) {
        thermalMarker m;
        m.position = t->position;
        uint32_t alpha = uint32_t(int(t->getFade() * 0.6f));
        m.colour = alpha << 24 | 200u << 16 | 200u << 8 | 255u;
        // Point j of the helix: radius 500, rising 20000 over 200 segments in just under 14 turns.
        auto point = [&](int j) {
            double theta = double(j) / 200.0 * 87.26388888888889;
            return simVector3(float(t->position.x + 500 * std::sin(theta)), t->position.y + 20000.0f * j / 200.0f,
                              float(t->position.z + 500 * std::cos(theta)));
        };
        for (int k = 0; k < 200; ++k) {
            m.lines.push_back(point(k));
            m.lines.push_back(point(k + 1));
        }
        const simVector3 p = t->position;
        // The four arms are as long as thermalReach and follow the helix as segments 200 to 203,
        // the indices by which renderThermals picks its arrow heads.
        for (const simVector3& end : {simVector3(p.x - 25000, p.y, p.z), simVector3(p.x + 25000, p.y, p.z),
                                      simVector3(p.x, p.y, p.z - 25000), simVector3(p.x, p.y, p.z + 25000)}) {
            m.lines.push_back(p);
            m.lines.push_back(end);
        }
        markers.push_back(std::move(m));
    }
    return markers;
}

void vxWeather::renderThermals() const {
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state) return;
    for (const thermalMarker& m : getThermalMarkers()) {
        r->state->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::wrap));
        r->state->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::wrap));
        r->setTransform(simTransform_world, nullptr);
        std::vector<simWorldLine> lines;
        lines.reserve(m.lines.size() / 2);
        for (size_t i = 0; i + 1 < m.lines.size(); i += 2)
            lines.push_back({m.lines[i], m.lines[i + 1], 0, 0, 0, 0, m.colour, m.colour});
        // Markers show through whatever stands before them; the depth test is set to lessEqual
        // again once the marker is drawn.
        r->state->setState(simRenderState_depthFunction, unsigned(gfxCmp::always));
        r->draw3dLines(lines, nullptr);
        simColour colour;
        colour.fromARGB(m.colour);
        // The last helix segment and the outer end of each ground arm.
        for (size_t k : {size_t(199), size_t(200), size_t(201), size_t(202), size_t(203)})
            if (k < lines.size()) r->drawScreenArrowHead(lines[k].start, lines[k].end, 4, colour);
        const simVector3 up(0, 1, 0);
        r->draw3dArc(m.position, 25000, m.colour, nullptr, 64, &up, nullptr, false, 0, 360);
        r->state->setState(simRenderState_depthFunction, unsigned(gfxCmp::lessEqual));
    }
}
