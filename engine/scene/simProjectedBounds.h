#pragma once
#include "platform/gfx/math/simMatrix.h"

class simGeometry;
class simOptreeNode;

// The screen rectangle that a drawn model covers: every vertex it draws, carried through its
// world matrix and a camera's view and projection into the camera's viewport, as the renderer
// places it. Points behind the camera are left out. It is what the layout check sees of a 3-D
// model (the preview of the model screens, the pilot's model in the flight view).
class simProjectedBounds {
public:
    simProjectedBounds(const simMatrix& view, const simMatrix& projection, const simViewport& viewport);

    // The vertices of one range of a geometry, placed by that world matrix.
    void addRange(const simGeometry& geometry, const simOptreeNode& range, const simMatrix& world);
    // A point already in the world's frame.
    void addPoint(const simVector3& point);

    // Nothing of the model lies in front of the camera.
    bool empty() const { return x0 > x1; }
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;

private:
    void _add(const simVector3& point, const simMatrix& worldViewProjection);
    simMatrix viewProjection;
    simViewport viewport;
};
