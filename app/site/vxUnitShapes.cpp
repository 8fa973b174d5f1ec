/*
 * Builds a box, a sphere and a cylinder once as plain triangle lists and hands them out by file
 * name. The builders emit through addTriangle, which keeps the corner order it is given, so the
 * winding is each builder's own concern. Corners are repeated rather than indexed, so that each
 * triangle carries its own normals.
 */
#include "app/site/vxUnitShapes.h"

#include <cmath>

namespace vxUnitShapes {
namespace {

constexpr double twoPi = 6.283185307179586;

void addTriangle(std::vector<vertex>& out, const simVector3& a, const simVector3& b, const simVector3& c,
                 const simVector3& na, const simVector3& nb, const simVector3& nc) {
    out.push_back({a, na});
    out.push_back({b, nb});
    out.push_back({c, nc});
}

std::vector<vertex> makeBox() {
    std::vector<vertex> out;
    // Each face: its normal and two axes spanning it (clockwise seen from outside, as drawn).
    const simVector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        // The face centre lies half a side along the normal, and u and v reach half a side each
        // way: for normal (1, 0, 0), p00 is (0.5, -0.5, -0.5).
        simVector3 n = f[0], u = f[1] * 0.5f, v = f[2] * 0.5f, c = n * 0.5f;
        simVector3 p00 = c - u - v, p10 = c + u - v, p11 = c + u + v, p01 = c - u + v;
        addTriangle(out, p00, p01, p11, n, n, n);
        addTriangle(out, p00, p11, p10, n, n, n);
    }
    return out;
}

std::vector<vertex> makeSphere() {
    std::vector<vertex> out;
    const int rings = 12, sectors = 24;
    // The point lies on a sphere of radius 1, so it serves as the normal unchanged and is halved
    // for the position.
    auto point = [&](int i, int j) {
        double theta = 3.141592653589793 * i / rings, phi = twoPi * j / sectors;
        return simVector3(float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                          float(std::sin(theta) * std::sin(phi)));
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            simVector3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            // At the poles two corners of the quad coincide (a and d on the first ring, b and c on
            // the last), so the triangle without area is left out.
            if (i != 0) addTriangle(out, a * 0.5f, d * 0.5f, c * 0.5f, a, d, c);
            if (i != rings - 1) addTriangle(out, a * 0.5f, c * 0.5f, b * 0.5f, a, c, b);
        }
    return out;
}

std::vector<vertex> makeCylinder() {
    std::vector<vertex> out;
    const int sectors = 24;
    const simVector3 up(0, 1, 0), down(0, -1, 0), top(0, 0.5f, 0), bottom(0, -0.5f, 0);
    for (int j = 0; j < sectors; ++j) {
        double a0 = twoPi * j / sectors, a1 = twoPi * (j + 1) / sectors;
        simVector3 n0(float(std::cos(a0)), 0, float(std::sin(a0))), n1(float(std::cos(a1)), 0, float(std::sin(a1)));
        simVector3 b0 = n0 * 0.5f + bottom, b1 = n1 * 0.5f + bottom, t0 = n0 * 0.5f + top, t1 = n1 * 0.5f + top;
        // Rim points are repeated with radial normals for the side and vertical ones for the caps,
        // which keeps the edge sharp under light.
        addTriangle(out, b0, t0, t1, n0, n0, n1);
        addTriangle(out, b0, t1, b1, n0, n1, n1);
        addTriangle(out, top, t1, t0, up, up, up);
        addTriangle(out, bottom, b0, b1, down, down, down);
    }
    return out;
}

}  // namespace

const std::vector<vertex>& get(const std::string& fileName) {
    // Built on the first call and kept until the program ends, so returned references stay valid.
    static const std::vector<vertex> box = makeBox(), sphere = makeSphere(), cylinder = makeCylinder(), none;
    if (fileName == "unitBox.geo") return box;
    if (fileName == "unitSphere.geo") return sphere;
    if (fileName == "unitCylinder.geo") return cylinder;
    return none;
}

}  // namespace vxUnitShapes
