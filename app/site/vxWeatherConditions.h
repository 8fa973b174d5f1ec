#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/simStopwatch.h"
#include "platform/gfx/math/simVector.h"

// One weather source (the user's or the flying site's conditions): the base wind and the gusts
// with their settings, current and target values, randomness, turbulence, thermals, gust
// frequency and the five timers of the random drift. Speeds in metres per second, randomness
// and turbulence in percent, times in milliseconds. Its packed form is the 328-byte record that
// weather message 93 carries.
class vxWeatherConditions {
public:
    static constexpr size_t packedSize = 328;
    // The largest values a record from a file or a message is allowed to carry.
    static constexpr float maxSpeed = 100.0f;
    static constexpr float maxPercent = 100.0f;
    static constexpr float maxThermalDuration = 1000.0f;
    static constexpr float maxGustFrequency = 20001.0f;

    vxWeatherConditions();

    // Copies the settings of the other record and restarts the state (targets and currents at
    // the settings, no gust building, timers restarted).
    void assign(const vxWeatherConditions& other);
    // One step of the drift of speeds and headings and of the gusts, dt in milliseconds.
    void step(float dt);
    simVector3 getWindVector() const;
    float getTurbulenceTerm() const;

    // Brings every setting into its range: a value that is not finite becomes 0 (a direction
    // (0, 0, 1)), a negative one 0, one above its limit the limit; a direction is made a unit
    // vector. True when something had to change.
    bool sanitise();
    // True when every setting is finite, not negative and within its limit, and both
    // directions are finite and not zero.
    bool isValid() const;

    // The 328-byte record (little-endian; the timers are sent as zeros).
    void pack(unsigned char* out) const;
    // Reads the settings and state fields of a packed record (timers are not read).
    void unpack(const unsigned char* in);

    simVector3 baseDirection, gustDirection;
    simVector3 currentBaseDirection, currentGustDirection;
    simVector3 targetBaseDirection, targetGustDirection;
    float baseSpeed = 0, gustSpeed = 0;
    float currentBaseSpeed = 0, currentGustSpeed = 0;
    float targetBaseSpeed = 0, targetGustSpeed = 0;
    float baseRandomness = 0, gustRandomness = 0;
    float turbulence = 0, turbulenceCopy = 0;
    float thermalStrength = 0, thermalDuration = 0;
    float gustFrequency = 0;
    uint8_t gustActive = 0;
    simStopwatch baseSpeedTimer, baseDirectionTimer, gustSpeedTimer, gustDirectionTimer, spareTimer;

private:
    void _restartTimers();
};

// A uniform draw in 0..n-1 from the engine's generator (0..32767 per draw); ranges wider than
// one draw combine two draws so that the whole range can come up. n below 1 gives 0.
int vxRandomBelow(int n);
