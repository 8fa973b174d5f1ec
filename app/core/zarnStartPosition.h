#pragma once
#include <string>

// A pilot's start position as the options keep it: position (cm), two angles (degrees), its
// name and the kind of model it suits (the model category; 5 suits any model). The flying
// site's own start-position list converts to and from this record.
struct zarnStartPosition {
    float x = 0, y = 0, z = 0;
    float angle1 = 0, angle2 = 0;
    std::string name;
    int kind = 5;
};
