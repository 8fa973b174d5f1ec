#pragma once
#include <string>

#include "platform/gfx/math/simMath.h"

// One queued animation of a geometry node: angles about a centre and an offset, or a whole
// matrix, applied to the node's leaves as their local (first-applied) transform or as their
// pre-transform. A model keeps one entry per (node name, asLocal) pair, in order of first use.
struct vxNodeTransformation {
    unsigned char useMatrix = 0;
    unsigned char asLocal = 0;
    std::string nodeName;
    std::string centreNodeName;
    float yaw = 0, pitch = 0, roll = 0;  // degrees, about Y, X and Z
    float offset[3] = {0, 0, 0};
    simMatrix matrix;
};
