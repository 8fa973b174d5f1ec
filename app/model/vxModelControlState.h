#pragma once
#include "app/model/vxAircraftState.h"

// A model's control record, its twelve script inputs and its position as sent between pilots
// (128 bytes on the wire: an 8-byte time slot, the 57-byte control record, 3 bytes of padding,
// 12 float32 script inputs, 3 float32 position). The receiver keeps the snapshot time here.
struct vxModelControlState {
    static constexpr int wireSize = 128;
    static constexpr int scriptInputCount = 12;
    float time = 0;
    vxAircraftState aircraft;
    float scriptInputs[scriptInputCount] = {};
    float position[3] = {0, 0, 0};
};
