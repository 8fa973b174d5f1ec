#pragma once
#include "platform/gfx/math/simVector.h"

// The plane a·x + b·y + c·z + d = 0.
struct simPlane {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    simPlane() = default;
    simPlane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
    simVector3 normal() const { return {a, b, c}; }
};

simPlane simPlaneFromPointNormal(const simVector3& point, const simVector3& normal);
// The plane through three points, facing so that p0, p1, p2 wind clockwise seen from its front
// (normal = normalise((p1 - p0) x (p2 - p0))).
simPlane simPlaneFromPoints(const simVector3& p0, const simVector3& p1, const simVector3& p2);
// Scales the plane so that its normal has unit length; a zero normal stays zero.
simPlane simPlaneNormalize(const simPlane& p);
float simPlaneDotCoord(const simPlane& p, const simVector3& v);   // a x + b y + c z + d
float simPlaneDotNormal(const simPlane& p, const simVector3& v);  // a x + b y + c z
// Where the line from a to b meets the plane; false when the line is parallel to it.
bool simPlaneIntersectLine(const simPlane& p, const simVector3& a, const simVector3& b, simVector3& out);
