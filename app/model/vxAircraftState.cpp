#include "app/model/vxAircraftState.h"

#include <cmath>

#include "app/model/vxModelByteOrder.h"

float& vxAircraftState::value(int k) {
    float* values[valueCount] = {&engine,       &collective_pitch, &rudder,        &tail_rotor,   &left_elevator,
                                 &right_elevator, &left_aileron,   &right_aileron, &cyclic_pitch, &cyclic_roll,
                                 &retract_gear, &flaps,            &throttle_hold, &idle_up};
    return *values[k < 0 ? 0 : (k >= valueCount ? valueCount - 1 : k)];
}

void vxAircraftState::pack(uint8_t* buffer, size_t& offset) const {
    for (int k = 0; k < valueCount; ++k) vxModelByteOrder::putFloat(buffer + offset + 4 * k, value(k));
    buffer[offset + 56] = receiving;
    offset += packedSize;
}

void vxAircraftState::unpack(const uint8_t* buffer, size_t& offset) {
    for (int k = 0; k < valueCount; ++k) value(k) = vxModelByteOrder::getFloat(buffer + offset + 4 * k);
    receiving = buffer[offset + 56];
    offset += packedSize;
}

bool vxAircraftState::isFinite() const {
    for (int k = 0; k < valueCount; ++k)
        if (!std::isfinite(value(k))) return false;
    return true;
}
