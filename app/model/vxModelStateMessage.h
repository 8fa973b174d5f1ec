#pragma once
#include <cstdint>
#include <vector>

#include "app/model/vxModelBodyState.h"
#include "app/model/vxModelControlState.h"
#include "app/model/vxModelSoundState.h"

// The content of one model message between pilots: 97 body states, 98 aircraft state, 99 sound
// states, 100 break, 101 destroy model, 103 competition bomb. Only the fields of its id are used.
struct vxModelStateMessage {
    enum ids : uint8_t { bodyStates = 97, aircraftState = 98, soundStates = 99, breakModel = 100, destroyModel = 101,
                         competitionBomb = 103 };
    uint8_t id = 0;
    uint32_t modelIndex = 0;
    float time = 0;
    int32_t modelKey = 0;
    std::vector<vxModelBodyState> bodies;
    std::vector<vxModelSoundState> sounds;
    vxModelControlState control;
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
};
