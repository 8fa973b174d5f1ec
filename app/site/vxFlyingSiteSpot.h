#pragma once
#include <string>

#include "platform/gfx/math/simVector.h"

// One start position of a flying site: where a model starts, its heading (angle 1) and second
// angle, the position's name and the model category it suits (0 helicopters, 1 fixed-wing,
// 2 gliders, 3 watercraft, 4 others, 5 any). A spot at (0, 0, 0) counts as not found.
struct vxFlyingSiteSpot {
    simVector3 position;
    float angle1 = 0;
    float angle2 = 0;
    std::string name = "default";
    int kind = 5;

    bool isFound() const { return !(position.x == 0 && position.y == 0 && position.z == 0); }
};
