/*
 * Builds shapes, models read from OBJ text and a spin animation in memory, then checks their
 * geometry and the bytes they encode to. The shape generators return plain triangle lists, three
 * vertices to a triangle, which makeSingleMeshModel wraps in a model and encodeGeometry turns into
 * a byte string. The shape and OBJ tests share expectFrontFacing, so both are held to one winding
 * rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoObjReader.h"
#include "tools/geoWriter/geoShapes.h"

namespace {

struct v3 {
    float x, y, z;
};
v3 sub(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
v3 cross(v3 a, v3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Every triangle winds clockwise seen from the side its normals face, and the normals are unit.
void expectFrontFacing(const std::vector<geoWriter::vertex>& tris, const char* what) {
    // The loop reads vertices i + 1 and i + 2, so a length that is not a multiple of three would
    // run past the end. A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(tris.size() % 3, 0u) << what;
    for (size_t i = 0; i < tris.size(); i += 3) {
        // The cross product is left unscaled because only the sign of its dot product with the
        // normal counts. A triangle without area gives 0 and fails too. The normal comes from the
        // first corner alone.
        v3 n = cross(sub(tris[i + 1].position, tris[i].position), sub(tris[i + 2].position, tris[i].position));
        const float* normal = tris[i].normal;
        float facing = n.x * normal[0] + n.y * normal[1] + n.z * normal[2];
        EXPECT_GT(facing, 0.0f) << what << " triangle " << i / 3;
        EXPECT_NEAR(std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]), 1.0f, 1e-5f);
    }
}

}  // namespace

TEST(GeoWriter, ShapesFaceOutwardWithUnitNormals) {
    auto box = geoWriter::boxTriangles(2, 3, 4);
    EXPECT_EQ(box.size(), 36u);
    expectFrontFacing(box, "box");
    // Flipping both the winding and the normals would still satisfy expectFrontFacing, so the
    // direction is tested separately. This relies on the box being centred on the origin: on the
    // face at x = 1 the product is 1 * 1 = 1, and a flipped normal gives -1.
    for (const auto& v : box) {
        // Each box normal points away from the centre.
        float d = v.position[0] * v.normal[0] + v.position[1] * v.normal[1] + v.position[2] * v.normal[2];
        EXPECT_GT(d, 0.0f);
    }
    expectFrontFacing(geoWriter::planeTriangles(5, 5), "plane");
    auto cylinder = geoWriter::cylinderTriangles(1, 2, 12);
    EXPECT_EQ(cylinder.size(), 12u * 12);
    expectFrontFacing(cylinder, "cylinder");
}

TEST(GeoWriter, ModelsGetBoxesFromTheirVertices) {
    geoWriter::model m = geoWriter::makeSingleMeshModel("crate", geoWriter::boxTriangles(2, 4, 6), "crate.png");
    EXPECT_EQ(m.materials[0].textures, (std::vector<std::string>{"crate.png"}));
    // Sides of 2, 4 and 6 around the origin reach 1, 2 and 3 each way, minimum corner first. With
    // one node and one range, all three levels have the same box.
    const float expected[6] = {-1, -2, -3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(m.bounds.v[i], expected[i]);
        EXPECT_FLOAT_EQ(m.roots[0].bounds.v[i], expected[i]);
        EXPECT_FLOAT_EQ(m.roots[0].layers[0].ranges[0].bounds.v[i], expected[i]);
    }
    std::string bytes = geoWriter::encodeGeometry(m);
    // Header, one material with one texture, 36 vertices of 52 bytes, one node with one range.
    size_t expectedSize = 41 + 4 + (128 + 4 + 512 + 72) + 4 + 36 * 52 + 4 + (220 + 4 + (38 + 4 + 32) + 4);
    // The sum is 2943 bytes. If a record changes size, firstVertex below has to change with it, as
    // it repeats the leading terms.
    EXPECT_EQ(bytes.size(), expectedSize);
    // Each vertex record: position, normal, three texture pairs, then the colour.
    geoWriter::model coloured = geoWriter::makeSingleMeshModel("c", geoWriter::planeTriangles(1, 1), "");
    coloured.vertices[0].colour = 0x80112233u;
    coloured.vertices[0].uv[5] = 0.75f;
    const std::string written = geoWriter::encodeGeometry(coloured);
    const size_t firstVertex = 41 + 4 + (128 + 4 + 512 + 72) + 4;
    ASSERT_GE(written.size(), firstVertex + 52);
    float v2 = 0;
    uint32_t colour = 0;
    // Position and normal take 24 bytes, so uv[5] lies at 24 + 5 * 4 = 44. The vertices start at
    // byte 765, which is not a multiple of 4, and memcpy can read from there without an aligned
    // pointer.
    std::memcpy(&v2, written.data() + firstVertex + 44, 4);
    std::memcpy(&colour, written.data() + firstVertex + 48, 4);
    EXPECT_FLOAT_EQ(v2, 0.75f);
    EXPECT_EQ(colour, 0x80112233u);
    // An empty texture name still yields one texture entry, with the name "none".
    EXPECT_EQ(geoWriter::makeSingleMeshModel("p", geoWriter::planeTriangles(1, 1), "").materials[0].textures[0], "none");
}

TEST(GeoWriter, ReadsObjFaces) {
    const std::string obj =
        "# a quad and a triangle\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vt 0 0\nvt 1 1\n"
        "vn 0 0 1\n"
        "o quad\n"
        "f 1/1/1 2/2/1 3/1/1 4/1/1\n"
        "g tri\n"
        "f -4 -3 -2\n";
    geoWriter::model m;
    std::string error;
    ASSERT_TRUE(geoWriter::readObj(obj, "tex.png", m, error)) << error;
    ASSERT_EQ(m.roots.size(), 2u);
    EXPECT_EQ(m.roots[0].name, "quad");
    EXPECT_EQ(m.roots[1].name, "tri");
    // The quad becomes two triangles, 6 vertices, and the last face adds 3. Its negative indexes
    // count back from the four vertices read so far, so -4 -3 -2 means 1, 2, 3.
    EXPECT_EQ(m.vertices.size(), 9u);
    // z is flipped, so the OBJ normal (0, 0, 1) becomes (0, 0, -1) and the winding follows it.
    EXPECT_FLOAT_EQ(m.vertices[0].normal[2], -1.0f);
    std::vector<geoWriter::vertex> quad(m.vertices.begin(), m.vertices.begin() + 6);
    expectFrontFacing(quad, "obj quad");
    // The first triangle is corners 1, 3, 2 (reversed); corner 2 has texture pair (1, 1 - 1).
    EXPECT_FLOAT_EQ(m.vertices[2].uv[0], 1.0f);
    EXPECT_FLOAT_EQ(m.vertices[2].uv[1], 0.0f);
    // Corner 3 uses texture pair (0, 0), so its second coordinate becomes 1 - 0 = 1.
    EXPECT_FLOAT_EQ(m.vertices[1].uv[1], 1.0f);
    EXPECT_EQ(m.roots[1].layers[0].ranges[0].firstVertex, 6u);
}

TEST(GeoWriter, RejectsBadObjFiles) {
    const char* bad[] = {
        "v 0 0 0\nf 1 2 3\n",        // indexes beyond the vertices
        "v 0 0 0\nv 1 0 0\nf 1 2\n", // two corners
        "v 0 0 0\nf 0 1 1\n",        // index 0
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1/x 2 3\n",
        "v 0 0 0\n",                 // no faces
    };
    for (const char* text : bad) {
        // A fresh error string in each pass keeps an earlier message from satisfying the check
        // below.
        geoWriter::model m;
        std::string error;
        EXPECT_FALSE(geoWriter::readObj(text, "", m, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(GeoWriter, SpinKeysTurnOnceAboutTheAxis) {
    geoWriter::animation a = geoWriter::makeSpin("propeller", 4, 'z');
    ASSERT_EQ(a.nodes.size(), 1u);
    ASSERT_EQ(a.nodes[0].keys.size(), 4u);
    // Four keys are spaced 360 / 4 = 90 degrees apart, so key 1 has cosine 0 and sine 1. If the
    // last key repeated the first, the step would be 120 degrees and element 0 would be -0.5.
    const float* quarter = a.nodes[0].keys[1].matrix;
    EXPECT_NEAR(quarter[0], 0.0f, 1e-6f);
    EXPECT_NEAR(quarter[1], 1.0f, 1e-6f);
    EXPECT_NEAR(quarter[4], -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(quarter[10], 1.0f);
    EXPECT_EQ(geoWriter::encodeAnimation(a).size(), 8u + 140 + 4 * 68);
}
