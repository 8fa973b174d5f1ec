#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/model/vxAircraftState.h"
#include "engine/core/simColour.h"
#include "engine/core/simStopwatch.h"
#include "platform/gfx/math/simMatrix.h"
#include "platform/gfx/math/simVector.h"

class vxFlyingSite_waterRipple;
class vxFlyingSite_wakeParticle;

// One node of a recorded frame: whether it is drawn (kind 0), its pivot, its world matrix and
// colour. The pivot in the world and the matrix without the pivot's translation (what playback
// interpolates the rotation of) are worked out from these when they are needed, not stored, so
// that a recording in memory stays near its size in the file.
struct vxFlightRecorderFrame_nodeState {
    uint8_t present = 0;
    simVector3 pivot;
    simMatrix matrix;
    simColour colour;

    simVector3 worldPivot() const;
    simMatrix pivotFreeMatrix() const;
};

// The playing sound of one sound slot: volume and pitch in percent.
struct vxFlightRecorderFrame_soundState {
    int32_t slot = 0;
    int32_t volume = 0;
    int32_t pitch = 0;
};

// The model's control record, position and velocity, what its flight information showed, and
// state values kept for the file only.
struct vxFlightRecorderFrame_objectState {
    vxAircraftState aircraftState;
    simVector3 position;
    simVector3 velocity;
    // What the live model's flight information showed, so that playback shows the same: the
    // throttle (a fraction, as the model script gives it) and the heading (radians) as 32-bit
    // floats, and the gear flag (0 or 1).
    uint32_t further[3] = {0, 0, 0};
    uint8_t status[2] = {0, 0};

    void setShown(float throttle, float heading, uint8_t gear) {
        std::memcpy(&further[0], &throttle, 4);
        std::memcpy(&further[1], &heading, 4);
        further[2] = gear ? 1 : 0;
    }
    float shownThrottle() const { return floatAt(0); }
    float shownHeading() const { return floatAt(1); }
    uint8_t shownGear() const { return further[2] ? 1 : 0; }

private:
    float floatAt(int i) const {
        float v;
        std::memcpy(&v, &further[i], 4);
        return v;
    }
};

// One frame of a recorded model.
struct vxFlightRecorderFrame_modelState {
    float time = 0;
    std::vector<vxFlightRecorderFrame_nodeState> nodes;
    std::vector<vxFlightRecorderFrame_soundState> sounds;
    vxFlightRecorderFrame_objectState objectState;
};

// A recorded smoke puff: its span (ms), the vectors, colour and four numbers it was made with.
struct vxFlightRecorderParticle {
    float startTime = 0, endTime = 0;
    simVector3 position, velocity, third;
    simColour colour;
    float numbers[4] = {0, 0, 0, 0};
    const void* livePuff = nullptr;  // the live puff it was recorded from (not owned)
    void* replayed = nullptr;        // the puff re-created in playback (owned by the smoke list)
};

// A recorded ripple (kind 0) or wake particle (kind 1).
struct vxFlightRecorderWaterEffect {
    float startTime = 0, endTime = 0;
    uint8_t kind = 0;
    simVector3 first, second, third;
    bool liveOpen = false;  // the live effect it was recorded from still exists
    // The ripple or wake re-created in playback (owned by the site's water; the reference is
    // dropped when it ends).
    vxFlyingSite_waterRipple* replayedRipple = nullptr;
    vxFlyingSite_wakeParticle* replayedWake = nullptr;
};

// A span of the recording spent at one flying site (end 0 while open).
struct vxFlightRecorderFlyingSite {
    std::string name;
    float startTime = 0, endTime = 0;
};

// A message shown over the playback from start to end (ms).
struct vxFlightRecorderMessage {
    std::string text;
    float startTime = 0, endTime = 0;
    bool shown = false;
    simStopwatch fadeClock;
};
