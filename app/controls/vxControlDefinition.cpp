/*
 * Holds the rows of the two control tables and hands out each one as a shared read-only list.
 * Heading rows only divide the list. The other rows supply the control names, from which a new
 * profile gets its mappings, and the texts by which a mapping finds its display name. A control
 * name is also the key under which a mapping is stored in a profile file.
 */
#include "app/controls/vxControlDefinition.h"

const std::vector<vxControlDefinition>& vxControlDefinition::detailedTable() {
    // The table is built on the first call and lives until the program ends, so references to it
    // stay valid. Flags stand in the order keysAllowed, groupHeader, singleKey: "flaps" with true,
    // false, false takes a key pair, "retract_gear" with true, false, true takes one key. Renaming
    // a control parts it from its saved mappings, because they are matched by name.
    static const std::vector<vxControlDefinition> table = {
        {"", "General", false, true, false},
        {"engine", "Engine", false, false, false},
        {"retract_gear", "Retract Gear", true, false, true},
        {"wheel_brake", "Wheel Brake", true, false, true},
        {"bomb_drop", "Bomb Drop", true, false, true},
        {"", "Helicopters", false, true, false},
        {"collective_pitch", "Collective Pitch", false, false, false},
        {"cyclic_pitch", "Cyclic Pitch", false, false, false},
        {"cyclic_roll", "Cyclic Roll", false, false, false},
        {"tail_rotor", "Tail Rotor", false, false, false},
        {"throttle_hold", "Throttle Hold", true, false, true},
        {"idle_up", "Idle Up", true, false, true},
        {"gyro_mode", "Gyro Mode", true, false, true},
        {"governor_control", "Governor Control", true, false, true},
        {"", "Fixed-wing", false, true, false},
        {"left_engine", "Left Engine", false, false, false},
        {"right_engine", "Right Engine", false, false, false},
        {"left_elevator", "Left Elevator", false, false, false},
        {"right_elevator", "Right Elevator", false, false, false},
        {"left_aileron", "Left Aileron", false, false, false},
        {"right_aileron", "Right Aileron", false, false, false},
        {"rudder", "Rudder", false, false, false},
        {"flaps", "Flaps", true, false, false},
        {"air_brake", "Air Brake", true, false, false},
        {"activate_smoke", "Activate Smoke", true, false, true},
        {"", "Others", false, true, false},
        {"tilt_rotor_engines", "Tilt-rotor Engines", true, false, false},
        {"", "Program", false, true, false},
        {"reset_model", "Reset Model", true, false, true},
        {"pause", "Pause", true, false, true},
        {"quick_menu_select", "Open Quick-Menu", true, false, true},
        {"quick_menu_left", "Quick-Menu Left", true, false, true},
        {"quick_menu_right", "Quick-Menu Right", true, false, true},
    };
    return table;
}

const std::vector<vxControlDefinition>& vxControlDefinition::simpleTable() {
    // These names carry their own prefix because both tables feed one mapping list that is
    // searched by name alone: "rudder" and "simple_rudder" must stay two different mappings.
    static const std::vector<vxControlDefinition> table = {
        {"", "Controls", false, true, false},
        {"simple_engine", "Engine", false, false, false},
        {"simple_collective_pitch", "Collective Pitch", false, false, false},
        {"simple_elevator", "Elevator/Cyclic pitch", false, false, false},
        {"simple_aileron", "Aileron/Cyclic roll", false, false, false},
        {"simple_rudder", "Rudder/Tail Rotor", false, false, false},
        {"", "Functions", false, true, false},
        {"simple_flaps", "Flaps", true, false, false},
        {"simple_functions", "Gear/Functions", true, false, true},
    };
    return table;
}
