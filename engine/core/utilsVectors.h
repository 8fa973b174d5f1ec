#pragma once
#include "platform/gfx/math/simMatrix.h"
#include "platform/gfx/math/simVector.h"

// The engine's free operations on 2-D and 3-D vectors, matrices and screen projection.
namespace utils {

simVector2 divideVector2(const simVector2& a, const simVector2& b);
// (v.y, -v.x) divided by the length of v.
simVector2 perpendicular2D(const simVector2& v);
// The heading of v on the ground plane, 0 to 6.283 radians.
float vectorHeading(const simVector3& v);
simVector3 headingVector(float heading, float y);
// True when p lies strictly inside the triangle (points on an edge are outside).
bool pointInTriangle2D(const simVector2& p, const simVector2& a, const simVector2& b, const simVector2& c);
// Projects a point to the viewport; absent matrices and viewport are the renderer's current
// ones. True when the point lies between the near and the far plane (0 < z < 1).
bool projectToScreen(const simVector3& point, simVector3& out, const simMatrix* world, const simMatrix* view,
                     const simMatrix* projection, const simViewport* viewport);
void projectToScreen2D(const simVector3& point, simVector2& out, const simMatrix* world, const simMatrix* view,
                       const simMatrix* projection, const simViewport* viewport);
// out <- identity with its first three rows from the twelve floats; transposed when asked.
void matrixFrom4x3(simMatrix& out, const float values[12], bool transpose);
// The first twelve floats of m, or of its transpose.
void matrixTo4x3(float out[12], const simMatrix& m, bool transpose);
bool isValidVector(const simVector3& v);
bool isValidMatrix(const simMatrix& m);

}  // namespace utils
