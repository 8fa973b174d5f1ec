#pragma once
#include <string>
#include <vector>

// The simple controls and the detailed controls each stands for: the create-profile wizard
// copies a simple mapping onto them, the profile editor copies a simple row into their rows.
// A copy into "left_aileron" inverts the reverse.
struct vxControlGroup {
    const char* simple;
    std::vector<const char*> detailed;

    static bool invertsReverse(const std::string& detailedControl) { return detailedControl == "left_aileron"; }

    static const std::vector<vxControlGroup>& all() {
        static const std::vector<vxControlGroup> groups = {
            {"simple_engine", {"engine", "left_engine", "right_engine", "air_brake"}},
            {"simple_elevator", {"left_elevator", "right_elevator", "cyclic_pitch"}},
            {"simple_aileron", {"left_aileron", "right_aileron", "cyclic_roll"}},
            {"simple_rudder", {"rudder", "tail_rotor"}},
            {"simple_flaps", {"flaps", "tilt_rotor_engines"}},
            {"simple_functions", {"retract_gear", "bomb_drop"}},
            {"simple_collective_pitch", {"collective_pitch"}},
        };
        return groups;
    }
};
