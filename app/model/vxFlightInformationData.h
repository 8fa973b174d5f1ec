#pragma once
#include <cstdint>

// The per-step record that a model writes for the flight-information instrument: its transform,
// position, velocity and heading, the throttle, the gear, five control-surface angles and, for
// rotorcraft, the rotor speeds and the collective. A new record is the identity transform with
// every other field 0.
struct vxFlightInformationData {
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float heading = 0;
    float throttle = 0;
    uint8_t gearDown = 0;
    // controlSurfaceAngles elements 1, 3, 4, 2 and 5, in this order.
    float surfaceAngles[5] = {0, 0, 0, 0, 0};
    float mainRotorSpeed = 0, governorSpeed = 0, tailRotorSpeed = 0;
    float collective = 0;
};
