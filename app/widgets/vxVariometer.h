#pragma once
#include <string>

#include "app/widgets/vxWidget.h"
#include "engine/core/simStopwatch.h"
#include "engine/sound/simSoundHandle.h"

// The climb indicator: the followed model's vertical speed as a bar and a signed number, its
// height as a number, and a tone whose pitch follows the climb and which beeps while the model
// climbs faster than 0.5 m/s; buttons mute the tone and change its volume in steps of 10.
class vxVariometer : public vxWidget {
public:
    vxVariometer();
    ~vxVariometer() override;
    void close() override;
    void draw() override;
    void loadResources() override;
    void releaseResources() override;
    void update() override;
    void handleInputEvent(const simInputEvent& event) override;

    // Velocity (cm/s) and position (cm) of the followed model; values that are not numbers keep
    // the last good ones.
    void setModelState(const simVector3& velocity, const simVector3& position);

    // The tone's pitch (percent) for a vertical speed in cm/s: 50 % at rest, 2 % more per m/s,
    // never below 1 % (a fast sink would otherwise reach zero and below).
    static float tonePitch(float verticalSpeed);
    // The tone's volume (percent) for a vertical speed, the volume setting and the time on the
    // beep stopwatch: steady up to 0.5 m/s of climb, then 250 ms off and 250 ms on.
    static float toneVolume(float verticalSpeed, float volumeSetting, double beepMs);
    // The climb and height texts for a vertical speed (cm/s) and a height (cm) already in
    // display units (climb, height) and metres (heightMetres).
    static std::string climbText(float verticalSpeed, float climbInUnits);
    static std::string heightText(float heightMetres, float heightInUnits);

    // What the instrument shows of the followed model: the climb and the height as their texts
    // in the pilot's display units, each with its unit's text.
    struct readout {
        std::string climb, climbUnit, height, heightUnit;
    };
    readout currentReadout() const;

    simTexture* mainTexture = nullptr;
    simSoundHandle tone;
    simStopwatch beepStopwatch;
    bool muted = false;
    float volume = 100;
    bool overMuteButton = false, overVolumeUpButton = false, overVolumeDownButton = false;
    simVector3 modelVelocity{0, 0, 0}, modelPosition{0, 0, 0};

private:
    void _pauseTone();
};

extern vxVariometer* g_variometer;
