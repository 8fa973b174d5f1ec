#pragma once
#include <vector>

#include "app/site/vxTriangle.h"
#include "app/site/vxWeatherConditions.h"
#include "engine/core/simBoundingBox.h"

// A region of the flying site with its own wind: the flat triangles of a wind-area collision
// object and the conditions made from its values. Never stepped: its wind is its base speed
// along its base direction.
class vxWeather_windArea {
public:
    vxWeather_windArea(const vxWeatherConditions& conditions, const std::vector<vxTriangle>& triangles);

    // Inside the bounds on x and z (inclusive), and strictly inside the x/z projection of one
    // of the triangles; the height is ignored.
    bool containsPoint(const simVector3& p) const;
    simVector3 getWindVector() const { return conditions.getWindVector(); }

    simBoundingBox bounds;
    vxWeatherConditions conditions;
    std::vector<vxTriangle> triangles;
};
