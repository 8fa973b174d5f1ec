/*
 * Keeps one source of wind: its settings, the targets drawn at random around them, and the current
 * values that drift towards those targets. assign takes over settings and restarts the drift, step
 * advances it, and getWindVector and getTurbulenceTerm report the result. sanitise repairs
 * settings while isValid only judges them. pack and unpack carry the whole record, apart from the
 * timers, through a fixed byte layout and must be changed together.
 */
#include "app/site/vxWeatherConditions.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/core/utilsVectors.h"
#include "platform/random/platformRandom.h"
#include "platform/time/platformClock.h"

namespace {

constexpr float conditionsPi = 3.1415f;

bool changedDirection(const simVector3& a, const simVector3& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }

// The new target around the setting s: s + (v / 100) * (randomness / 100), v drawn in
// -100 s .. +100 s.
float drawSpeedTarget(float s, float randomness) {
    // With s = 10 and randomness 50, n is 2001; a draw of 1500 makes v 500 and the target 10 + 5 *
    // 0.5 = 12.5. A randomness of at most 100 keeps the target between 0 and 2 s, and a setting of
    // 0 stays 0.
    int n = int(200.0f * s + 1.0f);
    float v = float(-100.0f * s + float(vxRandomBelow(n)));
    return s + (v / 100.0f) * (randomness / 100.0f);
}

// Works in degrees: the draw covers 0 to twice the heading, and randomness scales its distance
// from the heading. For heading 90, randomness 50 and a draw of 150, the target is 90 + 60 * 0.5 =
// 120.
simVector3 drawHeadingTarget(const simVector3& direction, float randomness) {
    float h = utils::vectorHeading(direction) / conditionsPi * 180.0f;
    int n = int(2.0f * h + 1.0f);
    float H = h + (-h + float(vxRandomBelow(n))) * randomness / 100.0f;
    return utils::headingVector(H / 180.0f * conditionsPi, 0);
}

// Negative, infinite and NaN values become 0, so positive infinity does not end up at the limit.
// changed is only ever set, which lets one flag collect the outcome of several calls.
float clampSetting(float v, float limit, bool& changed) {
    float r = v;
    if (!std::isfinite(r) || r < 0) r = 0;
    if (r > limit) r = limit;
    if (r != v || std::isnan(v)) changed = true;
    return r;
}

// The length is computed in double, where squares of large floats do not overflow. No usable
// length gives (0, 0, 1); a length within 0.0001 of 1 is left alone, so an already normalised
// direction is not reported as changed.
simVector3 cleanDirection(const simVector3& d, bool& changed) {
    double l = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    if (!std::isfinite(l) || l < 1e-6) {
        changed = true;
        return simVector3(0, 0, 1);
    }
    if (std::fabs(l - 1.0) > 1e-4) {
        changed = true;
        return simVector3(float(d.x / l), float(d.y / l), float(d.z / l));
    }
    return d;
}

bool validSetting(float v, float limit) { return std::isfinite(v) && v >= 0 && v <= limit; }
// Length 1 is not required, because cleanDirection normalises the vector once the record passes
// through a setter of the weather.
bool validDirection(const simVector3& d) {
    return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z) && (d.x != 0 || d.y != 0 || d.z != 0) &&
           std::fabs(d.x) <= 1e6f && std::fabs(d.y) <= 1e6f && std::fabs(d.z) <= 1e6f;
}

// Shifting the bits out gives little-endian bytes whatever the machine's own order.
void putFloat(unsigned char* out, size_t at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(bits >> (8 * i));
}
float getFloat(const unsigned char* in, size_t at) {
    // Each byte is widened before its shift, so the top one cannot run into the sign bit of an
    // int.
    uint32_t bits = uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 |
                    uint32_t(in[at + 3]) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
void putVector(unsigned char* out, size_t at, const simVector3& v) {
    putFloat(out, at, v.x);
    putFloat(out, at + 4, v.y);
    putFloat(out, at + 8, v.z);
}
simVector3 getVector(const unsigned char* in, size_t at) {
    return simVector3(getFloat(in, at), getFloat(in, at + 4), getFloat(in, at + 8));
}

}  // namespace

// Answers 0 .. n - 1. An n of 1 or less answers 0 without drawing, which also keeps zero and
// negative numbers out of the modulo.
int vxRandomBelow(int n) {
    if (n <= 1) return 0;
    if (n <= platformRandom::maxValue + 1) return platformRandom::next() % n;
    // Two draws give 30 bits.
    uint32_t r = uint32_t(platformRandom::next()) << 15 | uint32_t(platformRandom::next());
    return int(r % uint32_t(n));
}

// The directions need a value here because isValid refuses a zero direction.
vxWeatherConditions::vxWeatherConditions() {
    baseDirection = gustDirection = currentBaseDirection = currentGustDirection = targetBaseDirection =
        targetGustDirection = simVector3(0, 0, 1);
    _restartTimers();
}

void vxWeatherConditions::_restartTimers() {
    for (simStopwatch* t : {&baseSpeedTimer, &baseDirectionTimer, &gustSpeedTimer, &gustDirectionTimer, &spareTimer}) {
        t->reset();
        t->start();
    }
}

// Takes only the settings of the other record, not its progress. The gust begins at its full
// setting with gustActive 0, so step lets it die away first.
void vxWeatherConditions::assign(const vxWeatherConditions& o) {
    baseDirection = currentBaseDirection = targetBaseDirection = o.baseDirection;
    gustDirection = currentGustDirection = targetGustDirection = o.gustDirection;
    baseSpeed = currentBaseSpeed = targetBaseSpeed = o.baseSpeed;
    gustSpeed = currentGustSpeed = targetGustSpeed = o.gustSpeed;
    baseRandomness = o.baseRandomness;
    gustRandomness = o.gustRandomness;
    thermalStrength = o.thermalStrength;
    thermalDuration = o.thermalDuration;
    gustFrequency = o.gustFrequency;
    turbulence = turbulenceCopy = o.turbulence;
    gustActive = 0;
    _restartTimers();
}

// Draws new targets where due, moves the current values towards them, then decides whether a gust
// begins; a gust begun here starts to rise on the next call.
void vxWeatherConditions::step(float dt) {
    // With a randomness of 0 no target is drawn, and the speed stays at its setting. Each of the
    // four values has its own timer.
    if (baseRandomness > 0 && baseSpeedTimer.getElapsed() > 10000) {
        baseSpeedTimer.reset();
        baseSpeedTimer.start();
        targetBaseSpeed = drawSpeedTarget(baseSpeed, baseRandomness);
    }
    if (gustRandomness > 0 && gustSpeedTimer.getElapsed() > 10000) {
        gustSpeedTimer.reset();
        gustSpeedTimer.start();
        targetGustSpeed = drawSpeedTarget(gustSpeed, gustRandomness);
    }
    if (baseRandomness > 0 && baseDirectionTimer.getElapsed() > 10000) {
        baseDirectionTimer.reset();
        baseDirectionTimer.start();
        targetBaseDirection = drawHeadingTarget(baseDirection, baseRandomness);
    }
    if (gustRandomness > 0 && gustDirectionTimer.getElapsed() > 10000) {
        gustDirectionTimer.reset();
        gustDirectionTimer.start();
        targetGustDirection = drawHeadingTarget(gustDirection, gustRandomness);
    }
    // The share of the remaining gap closed in this step: with dt = 20, a speed of 5 heading for
    // 10 moves to 5.1. The easing counts on dt staying below 1000, since a larger one would pass
    // the target.
    const float k = dt * 0.001f;
    if (currentBaseSpeed != targetBaseSpeed) currentBaseSpeed += (targetBaseSpeed - currentBaseSpeed) * k;
    if (gustActive) {
        currentGustSpeed += (targetGustSpeed - currentGustSpeed) * k;
        // A gust is over once it is within a tenth of its target, above 9 for a target of 10; the
        // easing alone would never quite arrive.
        if (std::fabs(currentGustSpeed - targetGustSpeed) < targetGustSpeed / 10) gustActive = 0;
    } else {
        currentGustSpeed -= currentGustSpeed * k;
    }
    // The components are blended without normalising, so the vector is shorter during a turn:
    // halfway from (0, 0, 1) to (1, 0, 0) its length is about 0.71, and the wind is weaker by as
    // much.
    if (changedDirection(currentBaseDirection, targetBaseDirection))
        currentBaseDirection += (targetBaseDirection - currentBaseDirection) * k;
    if (changedDirection(currentGustDirection, targetGustDirection))
        currentGustDirection += (targetGustDirection - currentGustDirection) * k;
    if (!gustActive) {
        // One chance per step: r runs from 0 to 20000, so a frequency of 200 starts a gust in
        // about one step of a hundred, and 0 never does.
        int r = platformRandom::next() % 20001;
        if (gustFrequency > float(r)) gustActive = 1;
    }
}

simVector3 vxWeatherConditions::getWindVector() const {
    return currentBaseDirection * currentBaseSpeed + currentGustDirection * currentGustSpeed;
}

// Swings between plus and minus turbulence / 100, so a setting of 50 stays within 0.5; one swing
// takes about 1571 milliseconds of the clock.
float vxWeatherConditions::getTurbulenceTerm() const {
    double t = double(platformClock::milliseconds());
    return float(std::sin(t / 250.0) * turbulence / 100.0);
}

// Leaves the current and target values as they are; a caller that needs those limited too has to
// assign the record afterwards.
bool vxWeatherConditions::sanitise() {
    bool changed = false;
    baseSpeed = clampSetting(baseSpeed, maxSpeed, changed);
    gustSpeed = clampSetting(gustSpeed, maxSpeed, changed);
    baseRandomness = clampSetting(baseRandomness, maxPercent, changed);
    gustRandomness = clampSetting(gustRandomness, maxPercent, changed);
    turbulence = clampSetting(turbulence, maxPercent, changed);
    turbulenceCopy = clampSetting(turbulenceCopy, maxPercent, changed);
    thermalStrength = clampSetting(thermalStrength, maxPercent, changed);
    thermalDuration = clampSetting(thermalDuration, maxThermalDuration, changed);
    gustFrequency = clampSetting(gustFrequency, maxGustFrequency, changed);
    baseDirection = cleanDirection(baseDirection, changed);
    gustDirection = cleanDirection(gustDirection, changed);
    return changed;
}

// Judges the settings alone. Current and target values go unchecked, which suffices for
// applyMessage because the setters drop them through assign.
bool vxWeatherConditions::isValid() const {
    return validSetting(baseSpeed, maxSpeed) && validSetting(gustSpeed, maxSpeed) &&
           validSetting(baseRandomness, maxPercent) && validSetting(gustRandomness, maxPercent) &&
           validSetting(turbulence, maxPercent) && validSetting(thermalStrength, maxPercent) &&
           validSetting(thermalDuration, maxThermalDuration) && validSetting(gustFrequency, maxGustFrequency) &&
           validDirection(baseDirection) && validDirection(gustDirection);
}

// Needs packedSize bytes at out. Six vectors of 12 bytes fill 0 to 71, thirteen floats 72 to 123,
// and the gust flag sits at 124; clearing first gives the remaining bytes a fixed value.
void vxWeatherConditions::pack(unsigned char* out) const {
    std::memset(out, 0, packedSize);
    putVector(out, 0, baseDirection);
    putVector(out, 12, gustDirection);
    putVector(out, 24, currentBaseDirection);
    putVector(out, 36, currentGustDirection);
    putVector(out, 48, targetBaseDirection);
    putVector(out, 60, targetGustDirection);
    const float values[] = {baseSpeed,      gustSpeed,      currentBaseSpeed, currentGustSpeed, targetBaseSpeed,
                            targetGustSpeed, baseRandomness, gustRandomness,   turbulence,       turbulenceCopy,
                            thermalStrength, thermalDuration, gustFrequency};
    for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i) putFloat(out, 72 + 4 * i, values[i]);
    out[124] = gustActive;
}

// Takes the bytes unchecked, so isValid has to be asked before the values are used. The timers
// keep running.
void vxWeatherConditions::unpack(const unsigned char* in) {
    baseDirection = getVector(in, 0);
    gustDirection = getVector(in, 12);
    currentBaseDirection = getVector(in, 24);
    currentGustDirection = getVector(in, 36);
    targetBaseDirection = getVector(in, 48);
    targetGustDirection = getVector(in, 60);
    // Must list the fields in the same order as the array in pack, since only the position tells
    // them apart.
    float* values[] = {&baseSpeed,       &gustSpeed,       &currentBaseSpeed, &currentGustSpeed, &targetBaseSpeed,
                       &targetGustSpeed, &baseRandomness,  &gustRandomness,   &turbulence,       &turbulenceCopy,
                       &thermalStrength, &thermalDuration, &gustFrequency};
    for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i) *values[i] = getFloat(in, 72 + 4 * i);
    gustActive = in[124];
}
