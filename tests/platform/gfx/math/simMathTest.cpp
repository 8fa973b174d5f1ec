/*
 * Checks the vector, matrix, quaternion and plane functions of simMath against values worked out
 * by hand, or against a second route to the same result, such as a quaternion turned into a
 * matrix. The expected values fix the conventions: vectors are rows multiplied from the left, so
 * in a product the left matrix acts first, and the axes are left-handed with depth running from 0
 * to 1. The tests share no state, only two helpers that compare component by component within a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/math/simMath.h"

namespace {

constexpr float pi = 3.14159265358979f;
// Suits results of about one. Floats near 410 are already some 3e-5 apart, so tests with larger
// values pass a wider tolerance.
constexpr float tol = 1e-5f;

// Failures are reported at the lines in this helper, so a test that loops over cases needs a trace
// to tell which one failed.
void expectVec(const simVector3& v, float x, float y, float z, float t = tol) {
    EXPECT_NEAR(v.x, x, t);
    EXPECT_NEAR(v.y, y, t);
    EXPECT_NEAR(v.z, z, t);
}

// Indices are row first, then column; all sixteen elements are compared, so a wrong one cannot
// hide behind a correct transform.
void expectMatrix(const simMatrix& a, const simMatrix& b, float t = tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), t) << "row " << r << " col " << c;
}

}  // namespace

TEST(SimVector, BasicOperations) {
    simVector3 a(1, 2, 3), b(4, -5, 6);
    expectVec(a + b, 5, -3, 9);
    expectVec(a - b, -3, 7, -3);
    expectVec(a * 2.0f, 2, 4, 6);
    EXPECT_FLOAT_EQ(simVec3Dot(a, b), 4 - 10 + 18);
    expectVec(simVec3Cross({1, 0, 0}, {0, 1, 0}), 0, 0, 1);
    // Works out to (27, 6, -13). With no zero in the inputs, a swapped term or sign shows, which
    // the unit axes above could miss.
    expectVec(simVec3Cross(a, b), 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4);
    EXPECT_FLOAT_EQ(simVec3Length({3, 4, 12}), 13.0f);
    expectVec(simVec3Normalize({0, 3, 4}), 0, 0.6f, 0.8f);
    EXPECT_FLOAT_EQ(simVec2Length({3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(simVec2Dot({1, 2}, {3, 4}), 11.0f);
    EXPECT_FLOAT_EQ(simVec4Dot({1, 2, 3, 4}, {1, 1, 1, 1}), 10.0f);
}

// Dividing by a zero length would give NaN, and NaN never compares equal, so these exact
// comparisons fail if the zero case is not handled.
TEST(SimVector, NormalisingZeroGivesZero) {
    EXPECT_EQ(simVec3Normalize({0, 0, 0}), simVector3(0, 0, 0));
    EXPECT_EQ(simVec2Normalize({0, 0}), simVector2(0, 0));
    EXPECT_EQ(simVec4Normalize({0, 0, 0, 0}), simVector4(0, 0, 0, 0));
    EXPECT_EQ(simQuaternionNormalize({0, 0, 0, 0}), simQuaternion(0, 0, 0, 0));
}

// The curve has to pass through p1 at s = 0 and p2 at s = 1, with the tangents adding nothing
// there. Halfway they do count, giving (0.625, 0.375, 0).
TEST(SimVector, HermiteMeetsEndsAndTangents) {
    simVector3 p1(0, 0, 0), t1(1, 0, 0), p2(1, 1, 0), t2(0, 1, 0);
    expectVec(simVec3Hermite(p1, t1, p2, t2, 0.0f), 0, 0, 0);
    expectVec(simVec3Hermite(p1, t1, p2, t2, 1.0f), 1, 1, 0);
    // s = 0.5: h1 = 0.5, h2 = 0.125, h3 = 0.5, h4 = -0.125
    expectVec(simVec3Hermite(p1, t1, p2, t2, 0.5f), 0.125f + 0.5f, 0.5f - 0.125f, 0);
}

TEST(SimMatrix, MultiplyAppliesLeftFirst) {
    simMatrix t = simMatrixTranslation(10, 0, 0);
    simMatrix s = simMatrixScaling(2, 2, 2);
    // Translate then scale: (1,0,0) -> (11,0,0) -> (22,0,0).
    expectVec(simVec3TransformCoord({1, 0, 0}, t * s), 22, 0, 0);
    // Scale then translate: (1,0,0) -> (2,0,0) -> (12,0,0).
    expectVec(simVec3TransformCoord({1, 0, 0}, s * t), 12, 0, 0);
    // Sixteen different numbers given row by row, so mixing up rows and columns changes the
    // result: p(0, 0) is 90 and p(3, 2) is 542.
    simMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    simMatrix p = a * a;
    EXPECT_FLOAT_EQ(p(0, 0), 1 * 1 + 2 * 5 + 3 * 9 + 4 * 13);
    EXPECT_FLOAT_EQ(p(3, 2), 13 * 3 + 14 * 7 + 15 * 11 + 16 * 15);
    expectMatrix(simMatrixTranspose(a), simMatrix(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
}

TEST(SimMatrix, InverseAndSingular) {
    simMatrix m = simMatrixRotationYawPitchRoll(0.3f, -0.7f, 1.1f) * simMatrixTranslation(3, -2, 5) *
                  simMatrixScaling(2, 3, 4);
    simMatrix inv;
    float det = 0;
    ASSERT_TRUE(simMatrixInverse(inv, m, &det));
    // Rotation and translation both have determinant 1, so only the scaling counts: 2 * 3 * 4 =
    // 24.
    EXPECT_NEAR(det, 24.0f, 1e-3f);
    // A default-constructed matrix is the identity, which is what a matrix times its inverse must
    // give.
    expectMatrix(m * inv, simMatrix(), 1e-5f);
    simMatrix singular = simMatrixScaling(1, 0, 1);
    // Starts as a recognisable translation, so the check below shows that a failed inversion
    // leaves its output alone. This call also omits the determinant argument.
    simMatrix untouched = simMatrixTranslation(1, 2, 3);
    EXPECT_FALSE(simMatrixInverse(untouched, singular));
    EXPECT_EQ(untouched, simMatrixTranslation(1, 2, 3));
}

// One rotation with a vector and where it must land; the name goes into the trace when a case
// fails.
struct RotationCase {
    const char* name;
    simMatrix matrix;
    simVector3 in, out;
};

// The axis (0, 2, 0) is not of unit length, so the function has to normalise it. A third of a turn
// about the diagonal moves each axis onto the next, which takes x to y.
TEST(SimMatrix, RotationsAreLeftHanded) {
    const RotationCase cases[] = {
        // Clockwise seen from the axis' tip toward the origin.
        {"x", simMatrixRotationX(pi / 2), {0, 1, 0}, {0, 0, 1}},
        {"y", simMatrixRotationY(pi / 2), {0, 0, 1}, {1, 0, 0}},
        {"z", simMatrixRotationZ(pi / 2), {1, 0, 0}, {0, 1, 0}},
        {"axis y", simMatrixRotationAxis({0, 2, 0}, pi / 2), {0, 0, 1}, {1, 0, 0}},
        {"axis diag", simMatrixRotationAxis({1, 1, 1}, 2 * pi / 3), {1, 0, 0}, {0, 1, 0}},
        {"yaw", simMatrixRotationYawPitchRoll(pi / 2, 0, 0), {0, 0, 1}, {1, 0, 0}},
        {"pitch", simMatrixRotationYawPitchRoll(0, pi / 2, 0), {0, 1, 0}, {0, 0, 1}},
        {"roll", simMatrixRotationYawPitchRoll(0, 0, pi / 2), {1, 0, 0}, {0, 1, 0}},
        // Roll first, then pitch, then yaw: x -> y (roll) -> z (pitch) -> x (yaw).
        {"ypr", simMatrixRotationYawPitchRoll(pi / 2, pi / 2, pi / 2), {1, 0, 0}, {1, 0, 0}},
        // y -> -x (roll) -> -x (pitch) -> z (yaw).
        {"ypr2", simMatrixRotationYawPitchRoll(pi / 2, pi / 2, pi / 2), {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectVec(simVec3TransformNormal(c.in, c.matrix), c.out.x, c.out.y, c.out.z);
    }
}

TEST(SimMatrix, QuaternionMatchesAxisRotation) {
    // This axis is not of unit length either, so both the quaternion and the matrix function have
    // to normalise it to agree.
    simVector3 axis(0.3f, -1.0f, 0.5f);
    simQuaternion q = simQuaternionRotationAxis(axis, 0.8f);
    expectMatrix(simMatrixRotationQuaternion(q), simMatrixRotationAxis(axis, 0.8f));
    simQuaternion back = simQuaternionRotationMatrix(simMatrixRotationAxis(axis, 0.8f));
    // A quaternion and its negation are the same rotation, and the conversion may return either,
    // so only the size of the dot product is checked.
    EXPECT_NEAR(std::fabs(simQuaternionDot(back, q)), 1.0f, tol);
    // Every branch of the matrix conversion: rotations of nearly 180 degrees about each axis.
    for (simVector3 a : {simVector3(1, 0, 0), simVector3(0, 1, 0), simVector3(0, 0, 1)}) {
        // An angle of 3 radians gives a trace of 1 + 2 cos 3, about -0.98, and w of only about
        // 0.07. The largest component is then x, y or z in turn, so each axis needs its own path.
        simQuaternion qa = simQuaternionRotationAxis(a, 3.0f);
        simQuaternion qb = simQuaternionRotationMatrix(simMatrixRotationQuaternion(qa));
        EXPECT_NEAR(std::fabs(simQuaternionDot(qa, qb)), 1.0f, tol);
    }
}

TEST(SimQuaternion, MultiplyOrderMatchesMatrices) {
    simQuaternion a = simQuaternionRotationAxis({1, 0, 0}, 0.7f);
    simQuaternion b = simQuaternionRotationAxis({0, 1, 0}, -1.2f);
    // The product a times b must apply a first, the same order as the matrix product; two
    // different axes are used because their rotations do not commute.
    expectMatrix(simMatrixRotationQuaternion(simQuaternionMultiply(a, b)),
                 simMatrixRotationQuaternion(a) * simMatrixRotationQuaternion(b));
    simQuaternion ypr = simQuaternionRotationYawPitchRoll(0.4f, 0.5f, 0.6f);
    expectMatrix(simMatrixRotationQuaternion(ypr), simMatrixRotationYawPitchRoll(0.4f, 0.5f, 0.6f));
}

TEST(SimQuaternion, SlerpHalfwayAndShortestArc) {
    simQuaternion a = simQuaternionIdentity();
    simQuaternion b = simQuaternionRotationAxis({0, 0, 1}, pi / 2);
    simQuaternion h = simQuaternionSlerp(a, b, 0.5f);
    // Half of a quarter turn: z is sin(pi / 8), about 0.383, and w about 0.924.
    simQuaternion expected = simQuaternionRotationAxis({0, 0, 1}, pi / 4);
    EXPECT_NEAR(h.z, expected.z, tol);
    EXPECT_NEAR(h.w, expected.w, tol);
    // The negated quaternion is the same rotation: the result must be too.
    simQuaternion hn = simQuaternionSlerp(a, {-b.x, -b.y, -b.z, -b.w}, 0.5f);
    EXPECT_NEAR(std::fabs(simQuaternionDot(h, hn)), 1.0f, tol);
    // Equal ends have no angle between them, so a formula that divides by its sine would fail
    // here. The dot product is compared without fabs, so the sign has to survive too.
    simQuaternion same = simQuaternionSlerp(b, b, 0.3f);
    EXPECT_NEAR(simQuaternionDot(same, b), 1.0f, tol);
}

TEST(SimMatrix, LookAtLH) {
    // Eye at (0, 0, -10) looking at the origin: the view is a plain translation by +10 in z.
    simMatrix v = simMatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    expectMatrix(v, simMatrixTranslation(0, 0, 10));
    // Eye on +x looking back toward the origin: world -x is forward, world +z is to the right.
    simMatrix v2 = simMatrixLookAtLH({5, 0, 0}, {0, 0, 0}, {0, 1, 0});
    // The origin lies 5 units in front of the eye, so it lands on the view's z axis at 5.
    expectVec(simVec3TransformCoord({0, 0, 0}, v2), 0, 0, 5);
    expectVec(simVec3TransformCoord({5, 0, 1}, v2), 1, 0, 0);
    expectVec(simVec3TransformCoord({5, 1, 0}, v2), 0, 1, 0);
}

TEST(SimMatrix, PerspectiveAndOrtho) {
    // Half of 90 degrees has cotangent 1, which gives p(1, 1) = 1 and, divided by the aspect of 2,
    // p(0, 0) = 0.5. With near 1 and far 101 the depth scale is 101 / 100.
    simMatrix p = simMatrixPerspectiveFovLH(pi / 2, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(p(0, 0), 0.5f, tol);
    EXPECT_NEAR(p(1, 1), 1.0f, tol);
    EXPECT_NEAR(p(2, 2), 101.0f / 100.0f, tol);
    EXPECT_NEAR(p(2, 3), 1.0f, tol);
    EXPECT_NEAR(p(3, 2), -101.0f / 100.0f, tol);
    EXPECT_NEAR(p(3, 3), 0.0f, tol);
    // The near plane has to map to depth 0 and the far plane to depth 1, after the division by w.
    expectVec(simVec3TransformCoord({0, 0, 1}, p), 0, 0, 0);
    expectVec(simVec3TransformCoord({0, 0, 101}, p), 0, 0, 1);
    // A corner of the near plane: x is 2 * 0.5 / 1 = 1 and y is 1 * 1 / 1 = 1.
    expectVec(simVec3TransformCoord({2, 1, 1}, p), 1, 1, 0);

    simMatrix o = simMatrixOrthoLH(800, 600, 0, 10);
    expectVec(simVec3TransformCoord({400, 300, 10}, o), 1, 1, 1);
    // Bottom is 600 and top is 0, so y runs downward as in screen coordinates: the origin lands at
    // the top left, (-1, 1).
    simMatrix oc = simMatrixOrthoOffCenterLH(0, 800, 600, 0, 0, 1);
    expectVec(simVec3TransformCoord({0, 0, 0}, oc), -1, 1, 0);
    expectVec(simVec3TransformCoord({800, 600, 1}, oc), 1, -1, 1);
    expectVec(simVec3TransformCoord({400, 300, 0.5f}, oc), 0, 0, 0.5f);
}

TEST(SimMatrix, ReflectAboutPlane) {
    // The ground plane y = 2 (normal given unnormalised).
    simMatrix r = simMatrixReflect({0, 2, 0, -4});
    // The point is 3 above the plane, so it lands 3 below it, at y = -1; x and z stay as they are.
    expectVec(simVec3TransformCoord({1, 5, 3}, r), 1, -1, 3);
    expectVec(simVec3TransformCoord({1, 2, 3}, r), 1, 2, 3);
}

TEST(SimMatrix, ShadowFlattensOntoThePlaneAlongTheLight) {
    // A light with w = 0 is a direction, and one with w = 1 is a position.
    struct row {
        simVector4 light;
        simVector3 point, expected;
    };
    // The ground plane y = 2 (normal given unnormalised); a light straight down (either sense),
    // a slanted one, and a point light above.
    const row rows[] = {
        {{0, -1, 0, 0}, {1, 5, 3}, {1, 2, 3}},   {{0, 1, 0, 0}, {1, 5, 3}, {1, 2, 3}},
        {{1, -1, 0, 0}, {1, 5, 3}, {4, 2, 3}},   {{0, 10, 0, 1}, {2, 6, 0}, {4, 2, 0}},
        {{1, -1, 0, 0}, {-7, 2, 1}, {-7, 2, 1}},
    };
    // The slanted light carries a point 3 above the plane 3 along x, from 1 to 4. From the light
    // at height 10, the ray through (2, 6, 0) moves 2 in x for every 4 down, so after 8 down it is
    // at x = 4.
    for (const row& r : rows) {
        simMatrix m = simMatrixShadow(r.light, {0, 2, 0, -4});
        simVector3 v = simVec3TransformCoord(r.point, m);
        expectVec(v, r.expected.x, r.expected.y, r.expected.z, 1e-4f);
    }
}

TEST(SimMatrix, ProjectAndUnproject) {
    simViewport vp{10, 20, 800, 600, 0, 1};
    simMatrix proj = simMatrixPerspectiveFovLH(pi / 3, 800.0f / 600.0f, 1, 1000);
    simMatrix view = simMatrixLookAtLH({0, 2, -10}, {0, 0, 0}, {0, 1, 0});
    // Moves the model by +1 in x, so the model point (-1, 0, 0) lands on the world origin, where
    // the camera looks.
    simMatrix world = simMatrixTranslation(1, 0, 0);
    // The point the camera looks at lands in the viewport's centre.
    simVector3 centre = simVec3Project({-1, 0, 0}, vp, proj, view, world);
    // The viewport's centre is 10 + 800 / 2 = 410 and 20 + 600 / 2 = 320. Depth is compared with
    // itself here, so only the two range checks below test it.
    expectVec(centre, 410, 320, centre.z, 1e-3f);
    EXPECT_GT(centre.z, 0.0f);
    EXPECT_LT(centre.z, 1.0f);
    simVector3 p(2.5f, -1.0f, 3.0f);
    simVector3 s = simVec3Project(p, vp, proj, view, world);
    // Unproject takes the same viewport and matrices as Project and must undo it, including the
    // depth.
    simVector3 back = simVec3Unproject(s, vp, proj, view, world);
    expectVec(back, p.x, p.y, p.z, 1e-3f);
}

TEST(SimMatrix, TransformCoordDividesNormalIgnoresTranslation) {
    simMatrix m = simMatrixTranslation(1, 2, 3);
    expectVec(simVec3TransformNormal({1, 1, 1}, m), 1, 1, 1);
    expectVec(simVec3TransformCoord({1, 1, 1}, m), 2, 3, 4);
    simMatrix w;
    w(3, 3) = 2.0f;
    // With w equal to 2 the coordinates are halved by the division; the four-component transform
    // below keeps w undivided.
    expectVec(simVec3TransformCoord({2, 4, 6}, w), 1, 2, 3);
    simVector4 r = simVec3Transform({2, 4, 6}, w);
    EXPECT_FLOAT_EQ(r.w, 2.0f);
}

TEST(SimPlane, FromPointsAndIntersection) {
    // The order of the points decides which way the normal faces: the first edge (0, 0, 1) crossed
    // with the second (1, 0, 0) gives +y.
    simPlane p = simPlaneFromPoints({0, 1, 0}, {0, 1, 1}, {1, 1, 0});
    EXPECT_NEAR(p.b, 1.0f, tol);
    EXPECT_NEAR(p.d, -1.0f, tol);
    EXPECT_NEAR(simPlaneDotCoord(p, {5, 3, 5}), 2.0f, tol);
    simVector3 hit;
    ASSERT_TRUE(simPlaneIntersectLine(p, {0, 0, 0}, {2, 4, 0}, hit));
    // The line climbs 4 for every 2 in x, so it reaches the plane y = 1 a quarter of the way
    // along, at x = 0.5.
    expectVec(hit, 0.5f, 1.0f, 0.0f);
    // This line runs along the x axis, parallel to the plane, so there is no point to report.
    EXPECT_FALSE(simPlaneIntersectLine(p, {0, 0, 0}, {1, 0, 0}, hit));
    // All four numbers are divided by the normal's length of 4, d included; scaling the normal
    // alone would move the plane.
    simPlane n = simPlaneNormalize({0, 0, 4, 8});
    EXPECT_FLOAT_EQ(n.c, 1.0f);
    EXPECT_FLOAT_EQ(n.d, 2.0f);
}
