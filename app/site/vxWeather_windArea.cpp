/*
 * Holds weather conditions for a patch of ground made of triangles and tells whether a point lies
 * over it, ignoring height.
 */
#include "app/site/vxWeather_windArea.h"

#include "engine/core/utilsVectors.h"

vxWeather_windArea::vxWeather_windArea(const vxWeatherConditions& c, const std::vector<vxTriangle>& list) {
    conditions.assign(c);
    triangles = list;
    for (const auto& t : triangles)
        for (const auto& p : t.position) bounds.addPoint(p);
}

bool vxWeather_windArea::containsPoint(const simVector3& p) const {
    // The box around the triangles rejects distant points cheaply. Written as a negated test, it
    // also rejects coordinates that are not numbers.
    if (!(bounds.min.x <= p.x && p.x <= bounds.max.x && bounds.min.z <= p.z && p.z <= bounds.max.z)) return false;
    const simVector2 q(p.x, p.z);
    for (const auto& t : triangles)
        if (utils::pointInTriangle2D(q, simVector2(t.position[0].x, t.position[0].z),
                                     simVector2(t.position[1].x, t.position[1].z),
                                     simVector2(t.position[2].x, t.position[2].z)))
            return true;
    return false;
}
