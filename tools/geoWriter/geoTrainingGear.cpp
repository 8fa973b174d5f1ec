/*
 * Builds the gear as two triangle lists, one for each material: rods between given points and
 * balls at the ends of the crossed rods. Both read the same four end points, so moving one moves
 * its rod and its ball together. Rods are the shared cylinder turned into place, while balls are
 * computed here.
 */
#include "tools/geoWriter/geoTrainingGear.h"

#include <cmath>

#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

namespace geoWriter {

namespace {

struct v3 {
    float x, y, z;
};

v3 operator-(v3 a, v3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
v3 cross(v3 a, v3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(v3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
v3 scaled(v3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// A ball of the radius around a centre: rings of latitude, each quad two triangles.
std::vector<vertex> ballTriangles(float radius, v3 centre, int rings, int segments) {
    const float pi = 3.14159265f;
    auto point = [&](int ring, int segment) {
        // Ring 0 is the pole at +y and the last ring the one at -y; with 8 rings, ring 4 is the
        // equator.
        float theta = pi * float(ring) / float(rings), phi = 2 * pi * float(segment) / float(segments);
        vertex v;
        // A unit vector, so it serves as the normal and, times the radius, as the offset from the
        // centre.
        v3 n = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        v.position[0] = centre.x + radius * n.x;
        v.position[1] = centre.y + radius * n.y;
        v.position[2] = centre.z + radius * n.z;
        v.uv[0] = float(segment) / float(segments);
        v.uv[1] = float(ring) / float(rings);
        return v;
    };
    std::vector<vertex> out;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // In the first ring a and b are both the pole, and in the last c and d meet there, so
            // one triangle of each such quad has no area.
            vertex a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
            // Wound clockwise seen from outside, as the other shapes are.
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    return out;
}

// A round rod from one point to another: the cylinder about y turned onto the rod's axis.
std::vector<vertex> rodTriangles(v3 from, v3 to, float radius, int segments) {
    v3 axis = to - from;
    float l = length(axis);
    // The two ends must differ, or this divides by zero.
    v3 y = scaled(axis, 1 / l);
    // The helper must not be parallel to the rod, or the cross product vanishes. The upright post
    // has y.y = 1 and takes the x axis; the level rods have 0 and take y.
    v3 helper = std::fabs(y.y) < 0.9f ? v3{0, 1, 0} : v3{1, 0, 0};
    v3 x = cross(helper, y);
    x = scaled(x, 1 / length(x));
    // x and y are perpendicular unit vectors, so z needs no scaling. This order makes the frame a
    // pure rotation without mirroring, which keeps the cylinder's winding.
    v3 z = cross(x, y);
    std::vector<vertex> out = cylinderTriangles(radius, l, segments);
    auto turn = [&](const float* p) {
        return v3{p[0] * x.x + p[1] * y.x + p[2] * z.x, p[0] * x.y + p[1] * y.y + p[2] * z.y,
                  p[0] * x.z + p[1] * y.z + p[2] * z.z};
    };
    for (vertex& v : out) {
        v3 p = turn(v.position), n = turn(v.normal);
        // Only positions are moved to the rod's start; normals are directions and are just turned.
        v.position[0] = from.x + p.x, v.position[1] = from.y + p.y, v.position[2] = from.z + p.z;
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    }
    return out;
}

void append(std::vector<vertex>& to, const std::vector<vertex>& more) { to.insert(to.end(), more.begin(), more.end()); }

}  // namespace

model makeTrainingGear() {
    model m;
    m.materials.push_back(plainMaterial("rods", 0.16f, 0.16f, 0.18f));
    m.materials.push_back(plainMaterial("balls", 0.95f, 0.55f, 0.08f));
    // The crossed rods from ball to ball, and the short post that holds them under the body.
    const v3 ends[4] = {{-52, -10, -42}, {52, -10, -42}, {52, -10, 42}, {-52, -10, 42}};
    // Ends 0 and 2, and 1 and 3, are opposite corners, so the rods cross at 0, -10, 0, where the
    // post begins.
    std::vector<vertex> rods = rodTriangles(ends[0], ends[2], 1.2f, 8);
    append(rods, rodTriangles(ends[1], ends[3], 1.2f, 8));
    append(rods, rodTriangles({0, -10, 0}, {0, 0, 0}, 1.5f, 8));
    m.roots.push_back(makeMeshNode(m, "trainingGear_rods", rods, 0));
    std::vector<vertex> balls;
    // With radius 7 around y = -10 the balls reach down to y = -17.
    for (const v3& e : ends) append(balls, ballTriangles(7, e, 8, 12));
    m.roots.push_back(makeMeshNode(m, "trainingGear_balls", balls, 1));
    computeBounds(m);
    return m;
}

}  // namespace geoWriter
