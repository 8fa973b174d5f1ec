/*
 * Makes shapes as flat triangle lists, three vertices in a row for each triangle and none shared,
 * so each face can have its own normals and texture coordinates. makeMeshNode copies such a list
 * to the end of a model's vertices and notes the place in a range; the node's boxes stay zero
 * until computeBounds runs. Animations are made separately and refer to their node by name only.
 */
#include "tools/geoWriter/geoShapes.h"

#include <cmath>

#include "tools/geoWriter/geoFileWriter.h"

namespace geoWriter {
namespace {

vertex makeVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    vertex out;
    out.position[0] = x;
    out.position[1] = y;
    out.position[2] = z;
    out.normal[0] = nx;
    out.normal[1] = ny;
    out.normal[2] = nz;
    // All three coordinate sets get the same pair.
    for (int i = 0; i < 3; ++i) {
        out.uv[2 * i] = u;
        out.uv[2 * i + 1] = v;
    }
    return out;
}

// Two triangles a b c, a c d of a quad given corner by corner, clockwise seen from the front
// (the renderer's default culling drops counter-clockwise faces).
void addQuad(std::vector<vertex>& out, const vertex& a, const vertex& b, const vertex& c, const vertex& d) {
    // A quad takes six vertices, as a and c belong to both triangles.
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    out.push_back(a);
    out.push_back(c);
    out.push_back(d);
}

}  // namespace

std::vector<vertex> boxTriangles(float sx, float sy, float sz) {
    float x = sx / 2, y = sy / 2, z = sz / 2;
    std::vector<vertex> out;
    // Each face: corners clockwise seen from outside, with texture coordinates.
    struct face {
        float n[3];
        float c[4][3];
    };
    // Sides are written out for half sizes, so the box reaches from -x to x and so on. The corner
    // order decides both the winding and, through the uv table below, how the texture lies: the
    // first corner gets 0, 0 and the third 1, 1.
    const face faces[6] = {
        {{0, 0, -1}, {{-x, y, -z}, {x, y, -z}, {x, -y, -z}, {-x, -y, -z}}},
        {{0, 0, 1}, {{x, y, z}, {-x, y, z}, {-x, -y, z}, {x, -y, z}}},
        {{-1, 0, 0}, {{-x, y, z}, {-x, y, -z}, {-x, -y, -z}, {-x, -y, z}}},
        {{1, 0, 0}, {{x, y, -z}, {x, y, z}, {x, -y, z}, {x, -y, -z}}},
        {{0, 1, 0}, {{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}}},
        {{0, -1, 0}, {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}},
    };
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const face& f : faces) {
        vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = makeVertex(f.c[i][0], f.c[i][1], f.c[i][2], f.n[0], f.n[1], f.n[2], uv[i][0], uv[i][1]);
        addQuad(out, v[0], v[1], v[2], v[3]);
    }
    return out;
}

// One quad only, with its front upwards; the texture's v runs from 0 at the +z edge to 1 at the -z
// edge.
std::vector<vertex> planeTriangles(float width, float depth) {
    float x = width / 2, z = depth / 2;
    std::vector<vertex> out;
    addQuad(out, makeVertex(-x, 0, z, 0, 1, 0, 0, 0), makeVertex(x, 0, z, 0, 1, 0, 1, 0),
            makeVertex(x, 0, -z, 0, 1, 0, 1, 1), makeVertex(-x, 0, -z, 0, 1, 0, 0, 1));
    return out;
}

std::vector<vertex> cylinderTriangles(float radius, float height, int segments) {
    // Fewer than three sides would enclose no space.
    if (segments < 3) segments = 3;
    std::vector<vertex> out;
    const float twoPi = 6.28318530718f;
    for (int i = 0; i < segments; ++i) {
        // A segment's end angle comes from the same formula as the next one's start, so neighbours
        // meet without a gap. With 4 segments, segment 1 runs from 90 to 180 degrees and u from
        // 0.25 to 0.5. The last one ends at u = 1 and not 0, so the texture does not run backwards
        // across the seam.
        float a0 = twoPi * i / segments, a1 = twoPi * (i + 1) / segments;
        float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
        // Side: clockwise seen from outside.
        addQuad(out, makeVertex(radius * c0, height, radius * s0, c0, 0, s0, u0, 0),
                makeVertex(radius * c1, height, radius * s1, c1, 0, s1, u1, 0),
                makeVertex(radius * c1, 0, radius * s1, c1, 0, s1, u1, 1),
                makeVertex(radius * c0, 0, radius * s0, c0, 0, s0, u0, 1));
        // Caps: fans about the axis.
        out.push_back(makeVertex(0, height, 0, 0, 1, 0, 0.5f, 0.5f));
        // The top takes the end angle before the start angle and the bottom the reverse, since
        // they are seen from opposite sides. Adding 0.5 to half the cosine and sine fits the cap's
        // circle into the texture.
        out.push_back(makeVertex(radius * c1, height, radius * s1, 0, 1, 0, 0.5f + c1 / 2, 0.5f + s1 / 2));
        out.push_back(makeVertex(radius * c0, height, radius * s0, 0, 1, 0, 0.5f + c0 / 2, 0.5f + s0 / 2));
        out.push_back(makeVertex(0, 0, 0, 0, -1, 0, 0.5f, 0.5f));
        out.push_back(makeVertex(radius * c0, 0, radius * s0, 0, -1, 0, 0.5f + c0 / 2, 0.5f + s0 / 2));
        out.push_back(makeVertex(radius * c1, 0, radius * s1, 0, -1, 0, 0.5f + c1 / 2, 0.5f + s1 / 2));
    }
    return out;
}

material plainMaterial(const char* name, float r, float g, float b) {
    material m;
    m.name = name;
    m.textures = {"white.bmp"};
    m.diffuse[0] = r, m.diffuse[1] = g, m.diffuse[2] = b;
    m.ambient[0] = r * 0.45f, m.ambient[1] = g * 0.45f, m.ambient[2] = b * 0.45f;
    return m;
}

// The range is half open: adding 6 vertices to a model with 36 gives 36 to 42. The list must not
// be the model's own vertex vector, which insert may not read from while growing it.
node makeMeshNode(model& m, const std::string& name, const std::vector<vertex>& triangles, uint32_t materialIndex) {
    node n;
    n.name = name;
    layer l;
    l.materialIndex = materialIndex;
    range r;
    r.firstVertex = static_cast<uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), triangles.begin(), triangles.end());
    r.endVertex = static_cast<uint32_t>(m.vertices.size());
    l.ranges.push_back(r);
    n.layers.push_back(l);
    return n;
}

model makeSingleMeshModel(const std::string& nodeName, const std::vector<vertex>& triangles,
                          const std::string& texture) {
    model m;
    material mat;
    mat.name = nodeName + "Material";
    mat.textures.push_back(texture.empty() ? "none" : texture);
    m.materials.push_back(mat);
    m.roots.push_back(makeMeshNode(m, nodeName, triangles, 0));
    computeBounds(m);
    return m;
}

animation makeSpin(const std::string& nodeName, int keyCount, char axis) {
    if (keyCount < 2) keyCount = 2;
    animation a;
    a.frameValue = static_cast<uint32_t>(keyCount);
    animationNode n;
    n.name = nodeName;
    const float twoPi = 6.28318530718f;
    for (int k = 0; k < keyCount; ++k) {
        // Dividing by keyCount leaves the last key one step short of a full turn, so a repeated
        // animation does not show the first pose twice. 16 keys are 22.5 degrees apart and end at
        // 337.5.
        float angle = twoPi * k / keyCount, c = std::cos(angle), s = std::sin(angle);
        animationKey key;
        // The key's matrix starts as the identity, so four entries are enough. They suit points
        // multiplied as row vectors: a quarter turn about z makes the first row 0, 1, 0, which
        // takes x onto y.
        float* m = key.matrix;
        // Rows of the rotation; the identity elsewhere.
        if (axis == 'x') {
            m[5] = c; m[6] = s; m[9] = -s; m[10] = c;
        } else if (axis == 'y') {
            m[0] = c; m[2] = -s; m[8] = s; m[10] = c;
        } else {
            // Any other letter than x or y turns about z.
            m[0] = c; m[1] = s; m[4] = -s; m[5] = c;
        }
        n.keys.push_back(key);
    }
    a.nodes.push_back(n);
    return a;
}

}  // namespace geoWriter
