#pragma once
#include <string>

#include "app/model/zarnModelSelection.h"
#include "engine/physics/simDynamicMath.h"

// A start position of a flying site as a model needs it: where, facing which way (two angles in
// radians), its name and the model category it suits (0 helicopters .. 4 others, 5 any).
struct zarnModelSpot {
    simDynamicMath::vec3 position{0, 0, 0};
    float angles[2] = {0, 0};
    std::string name;
    int kind = 5;
};

// What the application hands to a new model.
struct zarnModelInfo {
    zarnModelSelection selection;
    int category = 1;        // 0 helicopters, 1 fixed-wing, 2 gliders, 3 watercraft, 4 others, 5 not found
    int index = 0;           // player slot 0..7
    int spotIndex = -1;      // the pilot whose start spot is used
    unsigned char isNetworkModel = 0;
    unsigned char reserved = 0;
    float geometryScale = 0; // 0: the model's own scale
    zarnModelSpot startPosition;  // an all-zero position means none
};
