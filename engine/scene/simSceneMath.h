#pragma once
#include "platform/gfx/math/simMath.h"

// The axis-aligned box that the geometry's nodes, layers and ranges keep.
namespace sceneMath {

// min and max, with the centre and the radius (half the diagonal) recomputed whenever the box
// changes. The empty box has min 100000 and max -100000, so the first point sets both.
struct box {
    simVector3 min{100000.0f, 100000.0f, 100000.0f};
    simVector3 max{-100000.0f, -100000.0f, -100000.0f};
    simVector3 centre;
    float radius = 0;
    // (min x, min y, min z), (max x, min y, min z), (max x, max y, min z), (min x, max y, min z),
    // then the same four at max z.
    simVector3 corners[8];

    void clear();
    void set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    void addPoint(const simVector3& p);
    void scale(double factor);
    // The axis-aligned box around the eight corners transformed as points.
    void transform(const simMatrix& m);
    bool isValid() const { return min.x < max.x && min.y < max.y && min.z < max.z; }
    void recompute();
};

// The inverse, or the identity when the matrix is singular.
simMatrix inverseOrIdentity(const simMatrix& m);

}  // namespace sceneMath
