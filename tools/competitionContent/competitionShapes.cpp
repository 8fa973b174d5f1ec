#include "tools/competitionContent/competitionShapes.h"

#include <cmath>
#include <utility>
#include <vector>

#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

namespace competitionShapes {

namespace {

using geoWriter::vertex;

vertex point(float x, float y, float z, float nx, float ny, float nz) {
    vertex v;
    v.position[0] = x, v.position[1] = y, v.position[2] = z;
    const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (l > 0) v.normal[0] = nx / l, v.normal[1] = ny / l, v.normal[2] = nz / l;
    return v;
}

// A surface of revolution about an axis: the profile is (distance along the axis, radius)
// pairs from one end to the other. axis 1 turns about y, axis 2 about z. Triangles are wound
// clockwise seen from outside, as the other shapes of the writer.
std::vector<vertex> lathe(const std::vector<std::pair<float, float>>& profile, int segments, int axis) {
    std::vector<vertex> out;
    const float twoPi = 6.28318530718f;
    auto at = [&](float along, float radius, float angle, float nAlong, float nRadius) {
        const float c = std::cos(angle), s = std::sin(angle);
        if (axis == 1) return point(radius * c, along, radius * s, nRadius * c, nAlong, nRadius * s);
        return point(radius * c, radius * s, along, nRadius * c, nRadius * s, nAlong);
    };
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const float a0 = profile[k].first, r0 = profile[k].second;
        const float a1 = profile[k + 1].first, r1 = profile[k + 1].second;
        // The profile segment's outward normal in the (along, radius) plane.
        const float da = a1 - a0, dr = r1 - r0;
        const float nAlong = -dr, nRadius = da;
        for (int i = 0; i < segments; ++i) {
            const float t0 = twoPi * float(i) / float(segments), t1 = twoPi * float(i + 1) / float(segments);
            const vertex p00 = at(a0, r0, t0, nAlong, nRadius), p01 = at(a0, r0, t1, nAlong, nRadius);
            const vertex p10 = at(a1, r1, t0, nAlong, nRadius), p11 = at(a1, r1, t1, nAlong, nRadius);
            const bool flip = axis == 2;
            if (r1 > 0) {
                out.push_back(p10), out.push_back(flip ? p00 : p11), out.push_back(flip ? p11 : p00);
            }
            if (r0 > 0) {
                out.push_back(p00), out.push_back(flip ? p01 : p11), out.push_back(flip ? p11 : p01);
            }
        }
    }
    return out;
}

}  // namespace

geoWriter::model makeBalloon(int difficulty) {
    if (difficulty < 0 || difficulty > 2) difficulty = 0;
    static const float colours[3][3] = {{0.86f, 0.12f, 0.10f}, {0.96f, 0.80f, 0.10f}, {0.12f, 0.32f, 0.90f}};
    static const float sizes[3] = {1.0f, 0.85f, 0.7f};
    const float s = sizes[difficulty];
    geoWriter::model m;
    const float* c = colours[difficulty];
    m.materials.push_back(geoWriter::plainMaterial("balloon", c[0], c[1], c[2]));
    // Bright, glossy rubber that reads against the sky from either side.
    for (int k = 0; k < 3; ++k) {
        m.materials.back().specular[k] = 0.6f;
        m.materials.back().emissive[k] = 0.4f * c[k];
    }
    m.materials.push_back(geoWriter::plainMaterial("string", 0.9f, 0.9f, 0.88f));
    // A teardrop: round top, narrowing to the knot below the centre.
    std::vector<std::pair<float, float>> body;
    const int rings = 14;
    for (int i = 0; i <= rings; ++i) {
        const float a = 3.14159265f * float(i) / float(rings);  // 0 at the bottom, pi at the top
        const float radius = 30.0f * s * std::sin(a) * (0.75f + 0.25f * (1 - std::cos(a)) / 2);
        const float y = -40.0f * s * std::cos(a) - 5.0f * s;
        body.push_back({y, radius});
    }
    m.roots.push_back(geoWriter::makeMeshNode(m, "balloon", lathe(body, 16, 1), 0));
    std::vector<vertex> knot = lathe({{-48 * s, 0}, {-46 * s, 3}, {-43 * s, 2}, {-42 * s, 0}}, 8, 1);
    m.roots.push_back(geoWriter::makeMeshNode(m, "knot", knot, 0));
    std::vector<vertex> string = geoWriter::cylinderTriangles(0.6f, 50.0f, 5);
    for (vertex& v : string) v.position[1] -= 48 * s + 50.0f;
    m.roots.push_back(geoWriter::makeMeshNode(m, "string", string, 1));
    geoWriter::computeBounds(m);
    return m;
}

geoWriter::model makeBomb() {
    geoWriter::model m;
    m.materials.push_back(geoWriter::plainMaterial("body", 0.28f, 0.32f, 0.26f));
    m.materials.push_back(geoWriter::plainMaterial("fins", 0.85f, 0.20f, 0.15f));
    // The body along z: tail cone at -1.5, the widest point ahead of the middle, round nose at +1.5.
    std::vector<vertex> body =
        lathe({{-1.5f, 0.0f}, {-1.5f, 0.12f}, {-0.9f, 0.25f}, {0.3f, 0.36f}, {0.9f, 0.34f}, {1.3f, 0.22f},
               {1.5f, 0.0f}},
              12, 2);
    m.roots.push_back(geoWriter::makeMeshNode(m, "body", body, 0));
    std::vector<vertex> fins;
    for (int k = 0; k < 4; ++k) {
        const float a = 1.5707963f * float(k), c = std::cos(a), s = std::sin(a);
        // A thin box per fin, turned about z.
        std::vector<vertex> fin = geoWriter::boxTriangles(0.04f, 0.5f, 0.5f);
        for (vertex& v : fin) {
            const float x = v.position[0], y = v.position[1] + 0.42f, z = v.position[2] - 1.2f;
            v.position[0] = x * c - y * s, v.position[1] = x * s + y * c, v.position[2] = z;
            const float nx = v.normal[0], ny = v.normal[1];
            v.normal[0] = nx * c - ny * s, v.normal[1] = nx * s + ny * c;
        }
        fins.insert(fins.end(), fin.begin(), fin.end());
    }
    m.roots.push_back(geoWriter::makeMeshNode(m, "fins", fins, 1));
    geoWriter::computeBounds(m);
    return m;
}

}  // namespace competitionShapes
