#pragma once
#include <string>
#include <vector>

#include "platform/gfx/math/simVector.h"

// The unit shapes a site primitive is drawn with, as triangle lists (three vertices per
// triangle, position and normal each): "unitBox.geo" a box of side 1, "unitSphere.geo" a sphere
// of diameter 1, "unitCylinder.geo" a cylinder of diameter 1 and height 1 along y, all centred
// on the origin. Built in, so the collision geometry is drawn whether or not the geometry files
// are installed.
namespace vxUnitShapes {
struct vertex {
    simVector3 position;
    simVector3 normal;
};
// The shape of that file name; empty for any other name.
const std::vector<vertex>& get(const std::string& fileName);
}  // namespace vxUnitShapes
