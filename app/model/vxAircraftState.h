#pragma once
#include <cstddef>
#include <cstdint>

// A model's control record: the fourteen control values in their fixed order and whether the
// pilot's interface was receiving. Sent between pilots and kept in recordings in a packed form
// of 57 bytes (the values as little-endian float32, then the receiving byte).
class vxAircraftState {
public:
    static constexpr int valueCount = 14;
    static constexpr size_t packedSize = 57;

    float engine = 0, collective_pitch = 0, rudder = 0, tail_rotor = 0, left_elevator = 0, right_elevator = 0,
          left_aileron = 0, right_aileron = 0, cyclic_pitch = 0, cyclic_roll = 0, retract_gear = 0, flaps = 0,
          throttle_hold = 0, idle_up = 0;
    uint8_t receiving = 0;

    // Value k (0..13) in record order.
    float& value(int k);
    float value(int k) const { return const_cast<vxAircraftState*>(this)->value(k); }

    // Writes the packed form at offset and advances it by 57 (the buffer must hold it).
    void pack(uint8_t* buffer, size_t& offset) const;
    void unpack(const uint8_t* buffer, size_t& offset);
    static size_t getPackedSize() { return packedSize; }
    void copy(const vxAircraftState& other) { *this = other; }
    // Every value finite.
    bool isFinite() const;
};
