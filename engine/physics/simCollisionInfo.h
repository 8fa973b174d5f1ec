#pragma once
#include "engine/physics/simDynamicMath.h"

// One collision as its two participants see it: where and how deep the first contact is,
// and the surface values combined from both materials.
struct simCollisionInfo {
    simDynamicMath::vec3 position;
    simDynamicMath::vec3 normal;
    float mu = 0;
    float mu2 = 0;
    float waterResistancex = 0.002f;
    float waterResistancey = 0.025f;
    float depth = 0;
    float bounce = 0;
    float roughness = 0;
    float depthOffset = 0;
    float softCFM = 0;
    float softERP = 0;
    float bouyancy = 1.0f;
    bool isWater = false;
    bool isBouyant = false;
};
