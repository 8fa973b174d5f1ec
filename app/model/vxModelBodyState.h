#pragma once

// One body of a model as sent between pilots (64 bytes on the wire: a time slot and a reserved
// word, position, angular velocity, linear velocity, the orientation quaternion w, x, y, z and a
// reserved word). The receiver keeps the snapshot time in the time slot.
struct vxModelBodyState {
    static constexpr int wireSize = 64;
    float time = 0;
    float position[3] = {0, 0, 0};
    float angularVelocity[3] = {0, 0, 0};
    float linearVelocity[3] = {0, 0, 0};
    float quaternion[4] = {0, 0, 0, 0};
};
