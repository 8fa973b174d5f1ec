/*
 * Checks the reader of the geometry format and what it builds: materials, vertices, the node tree
 * with its layers and ranges, bounds and matrices. Tests describe a model in memory, encode it to
 * bytes and read those back, either from a temporary file through the constructor or directly with
 * readFromMemory. Special cases are made by changing the model before encoding or by overwriting
 * bytes at computed offsets. The later tests feed truncated, oversized and deeply nested input and
 * expect a failed read that leaves the geometry empty.
 */
#include "engine/scene/simGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tests/engine/scene/sceneFixtures.h"
#include "tests/support/testSupport.h"

using namespace sceneFixtures;

namespace {

class GeometryTest : public ::testing::Test {
protected:
    // Goes through a real file, so the constructor's own reading is tested along with the options.
    // Each call overwrites the same model.geo in the test's temporary folder.
    std::unique_ptr<simGeometry> load(const std::string& bytes, const std::string& options = "") {
        std::string path = folder.file("model.geo");
        testSupport::writeFile(path, bytes);
        return std::make_unique<simGeometry>(nullptr, path, options);
    }
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> out;
        for (auto& r : boxes.shown) out.push_back(r.text);
        return out;
    }
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
};

std::vector<std::string> rootNames(const simGeometry& g) {
    std::vector<std::string> out;
    for (auto& r : g.rootNodes) out.push_back(r->name);
    return out;
}

}  // namespace

TEST_F(GeometryTest, ReadsEveryRecordOfABox) {
    geoWriter::model m;
    m.header1 = 11;
    m.header2 = 22;
    m.headerFlag = 7;
    geoWriter::material mat;
    mat.name = "crate";
    mat.textures = {"crate.png", "none"};
    mat.diffuse[1] = 0.5f;
    mat.glow = 0.25f;
    mat.reflectivity = 0.75f;
    m.materials.push_back(mat);
    // Width 2, height 4 and depth 6 about the origin, which gives the bounds checked below: x up
    // to 1, y up to 2, z from -3.
    std::vector<geoWriter::vertex> tris = geoWriter::boxTriangles(2, 4, 6);
    tris[0].colour = 0x80112233;
    tris[0].uv[0] = 0.125f;
    // The texture pairs lie flat in uv as u, v, u, v, u, v, so index 5 is v2.
    tris[0].uv[5] = 0.875f;
    geoWriter::node n = geoWriter::makeMeshNode(m, "body", tris, 0);
    n.layers[0].flags[0] = 1;
    n.layers[0].flags[9] = 9;
    m.roots.push_back(n);
    geoWriter::computeBounds(m);

    auto g = load(geoWriter::encodeGeometry(m));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(g->getTypeName(), "simGeometry");
    EXPECT_EQ(g->header1, 11u);
    EXPECT_EQ(g->header2, 22u);
    EXPECT_EQ(g->headerFlag, 7);
    EXPECT_EQ(g->triangleCount, 12u);
    ASSERT_EQ(g->vertexCopies.size(), 36u);
    EXPECT_TRUE(g->hasVertexBuffer());
    EXPECT_EQ(g->vertexCopies[0].colour, 0x80112233u);
    EXPECT_FLOAT_EQ(g->vertexCopies[0].u0, 0.125f);
    EXPECT_FLOAT_EQ(g->vertexCopies[0].v2, 0.875f);
    EXPECT_FLOAT_EQ(g->vertexCopies[0].nz, -1.0f);
    EXPECT_FLOAT_EQ(g->bounds.max.y, 2.0f);
    EXPECT_FLOAT_EQ(g->bounds.min.z, -3.0f);

    ASSERT_EQ(g->materials.size(), 1u);
    const simMaterialRecord* r = g->getMaterial(0);
    EXPECT_EQ(r->name, "crate");
    EXPECT_EQ(r->textureNames, (std::vector<std::string>{"crate.png", "none"}));
    EXPECT_FLOAT_EQ(r->diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(r->glow, 0.25f);
    EXPECT_FLOAT_EQ(r->reflectivity, 0.75f);
    // Only index 0 exists; one past the end and a negative index give null instead of reading
    // outside.
    EXPECT_EQ(g->getMaterial(1), nullptr);
    EXPECT_EQ(g->getMaterial(-1), nullptr);

    ASSERT_EQ(g->getNodeCount(), 1);
    simHeirachyNode* body = g->getNode(0);
    EXPECT_EQ(body->name, "body");
    EXPECT_EQ(body->geometry, g.get());
    ASSERT_EQ(body->getLayerCount(), 1);
    simTextureLayer* layer = body->getLayer(0);
    EXPECT_EQ(body->getLayer(1), nullptr);
    EXPECT_EQ(layer->material, g->getMaterial(0));
    EXPECT_EQ(layer->layerFlags[0], 1);
    EXPECT_EQ(layer->layerFlags[9], 9);
    ASSERT_EQ(layer->ranges.size(), 1u);
    EXPECT_EQ(layer->ranges[0]->firstVertex, 0u);
    // The end is exclusive: 0 to 36 covers the 36 corners of 12 triangles.
    EXPECT_EQ(layer->ranges[0]->endVertex, 36u);
    EXPECT_EQ(layer->ranges[0]->name, "body");
    EXPECT_EQ(layer->ranges[0]->layer, layer);
    EXPECT_EQ(g->optreeNodes.size(), 1u);
    EXPECT_FLOAT_EQ(body->bounds.max.x, 1.0f);
}

// One name with the kind written to the file and the kind expected after reading. The drawn flag
// is about the node itself, which is not the same as its range being drawable: a shadow-only node
// is not drawn, but its range is drawable.
struct TagCase {
    const char* name;
    uint32_t fileKind;
    uint32_t kind;
    bool drawn;
};
// A tag overrides the kind in the file: pivot__helper is written as 2 and read as 5. The tags are
// tested in the order collision, shadow only, helper, and the last match stays. Row order is root
// order, so a row's index is also its node index.
static const TagCase tagCases[] = {
    {"wing", 0, 0, true},
    {"wing", 1, 1, true},                  // the file's kind stays without a tag
    {"gear__col", 0, 3, false},            // collision
    {"canopy__shad", 0, 4, false},         // shadow only: casts shadows, never drawn
    {"pivot__helper", 2, 5, false},        // helper
    {"strut__col__helper", 0, 5, false},   // both: the helper tag is tested last and wins
    {"strut__helper__col", 0, 5, false},   // the order in the name does not matter
    {"skid__shad__col", 0, 4, false},      // shadow-only is tested after collision
    {"Gear__COL", 0, 0, true},             // tags are case-sensitive
};

// A vertex record of the file, packed by hand: position, normal, the three texture pairs and
// then the ARGB colour, 52 bytes.
TEST_F(GeometryTest, AVertexRecordHasItsColourAfterTheTexturePairs) {
    geoWriter::model m = geoWriter::makeSingleMeshModel("p", geoWriter::planeTriangles(1, 1), "");
    std::string bytes = geoWriter::encodeGeometry(m);
    // Header (41), material count, one material with one texture name, vertex count.
    const size_t firstVertex = 41 + 4 + (128 + 4 + 512 + 72) + 4;
    ASSERT_GT(bytes.size(), firstVertex + 52);
    std::string record;
    // Copies the bytes as they lie in memory, so the test expects a machine with the file's
    // little-endian order.
    auto putFloat = [&record](float f) { record.append(reinterpret_cast<const char*>(&f), 4); };
    // Twelve floats make 48 bytes and the colour 4 more, 52 together. The six texture values all
    // differ, so a colour read before them would shift u0 and everything after it.
    for (float f : {1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f}) putFloat(f);
    const uint32_t colour = 0x80112233u;
    record.append(reinterpret_cast<const char*>(&colour), 4);
    ASSERT_EQ(record.size(), 52u);
    bytes.replace(firstVertex, 52, record);

    auto g = load(bytes);
    ASSERT_FALSE(g->vertexCopies.empty());
    const simGeometryVertex& v = g->vertexCopies[0];
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    EXPECT_FLOAT_EQ(v.ny, 1.0f);
    EXPECT_FLOAT_EQ(v.u0, 0.125f);
    EXPECT_FLOAT_EQ(v.v0, 0.25f);
    EXPECT_FLOAT_EQ(v.u1, 0.375f);
    EXPECT_FLOAT_EQ(v.v1, 0.5f);
    EXPECT_FLOAT_EQ(v.u2, 0.625f);
    EXPECT_FLOAT_EQ(v.v2, 0.75f);
    EXPECT_EQ(v.colour, colour);
}

TEST_F(GeometryTest, NameTagsSetTheKindOfNodesLayersAndRanges) {
    geoWriter::model m;
    m.materials.push_back(geoWriter::material());
    for (const auto& c : tagCases) {
        geoWriter::node n = boxNode(m, c.name, 1);
        n.kind = c.fileKind;
        m.roots.push_back(n);
    }
    geoWriter::computeBounds(m);
    auto g = load(geoWriter::encodeGeometry(m));
    ASSERT_EQ(g->getNodeCount(), static_cast<int>(std::size(tagCases)));
    for (size_t i = 0; i < std::size(tagCases); ++i) {
        const auto& c = tagCases[i];
        simHeirachyNode* n = g->getNode(static_cast<int>(i));
        EXPECT_EQ(n->kind, c.kind) << c.name;
        EXPECT_EQ(n->isDrawn(), c.drawn) << c.name;
        // The layers and ranges of undrawn nodes are still read, with the node's kind.
        ASSERT_EQ(n->getLayerCount(), 1) << c.name;
        EXPECT_EQ(n->getLayer(0)->kind, c.kind) << c.name;
        ASSERT_EQ(n->getLayer(0)->ranges.size(), 1u) << c.name;
        EXPECT_EQ(n->getLayer(0)->ranges[0]->kind, c.kind) << c.name;
        // Collision and helper ranges never draw; a shadow-only range does (through its leaf).
        EXPECT_EQ(n->getLayer(0)->ranges[0]->isDrawable(), c.kind != 3 && c.kind != 5) << c.name;
    }
}

TEST_F(GeometryTest, SortsNodesByHeightOnlyWhenAsked) {
    geoWriter::model m = modelWithRoots({{"thirty", 30}, {"ten", 10}, {"twenty", 20}});
    // Children of the first root, with two of equal height that must keep their order.
    m.roots[0].children.push_back(boxNode(m, "high", 5));
    m.roots[0].children.push_back(boxNode(m, "lowA", 2));
    m.roots[0].children.push_back(boxNode(m, "lowB", 2));
    geoWriter::computeBounds(m);
    std::string bytes = geoWriter::encodeGeometry(m);

    auto plain = load(bytes);
    EXPECT_EQ(rootNames(*plain), (std::vector<std::string>{"thirty", "ten", "twenty"}));

    // The option is found as one word among others. Siblings are ordered by height at each level:
    // roots 10, 20, 30 and, under thirty, 2, 2, 5, where lowA stays before lowB.
    auto sorted = load(bytes, "noMipmaps sortNodeHeight");
    EXPECT_EQ(rootNames(*sorted), (std::vector<std::string>{"ten", "twenty", "thirty"}));
    // Depth first, each node before its children, after sorting.
    std::vector<std::string> order;
    for (int i = 0; i < sorted->getNodeCount(); ++i) {
        // Indexes follow the sorted order; by file order thirty would have index 0 instead of 2.
        EXPECT_EQ(sorted->getNode(i)->index, i);
        order.push_back(sorted->getNode(i)->name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ten", "twenty", "thirty", "lowA", "lowB", "high"}));
    EXPECT_EQ(sorted->getNode(6), nullptr);
    EXPECT_EQ(sorted->findNode("lowB")->parent, sorted->findNode("thirty"));
}

TEST_F(GeometryTest, FindNodeIsExactAndSearchesRootsInOrder) {
    geoWriter::model m = modelWithRoots({{"fuselage", 1}, {"wing", 1}});
    m.roots[0].children.push_back(boxNode(m, "tail", 1));
    m.roots[1].children.push_back(boxNode(m, "aileron", 1));
    m.roots[1].children.push_back(boxNode(m, "tail", 1));  // a second node of the same name
    geoWriter::computeBounds(m);
    auto g = load(geoWriter::encodeGeometry(m));

    EXPECT_EQ(g->findNode("aileron"), g->rootNodes[1]->children[0].get());
    // Both roots have a tail. Everything below the first root is searched before the second root,
    // so the fuselage's tail is the one found.
    EXPECT_EQ(g->findNode("tail"), g->rootNodes[0]->children[0].get());
    EXPECT_EQ(g->findNode("Aileron"), nullptr);
    EXPECT_EQ(g->findNode("ail"), nullptr);
    std::vector<simHeirachyNode*> collected;
    // The wing has two children and the result is 2, so the starting node itself is not collected.
    g->rootNodes[1]->collectNodes(collected, true);
    EXPECT_EQ(collected.size(), 2u);
}

TEST_F(GeometryTest, SetScaleAppliesTheRatioOnce) {
    geoWriter::model m = modelWithRoots({{"mast", 4}});
    m.roots[0].children.push_back(boxNode(m, "flag", 2));
    // The flag turns about a pivot at the mast's top.
    m.roots[0].children[0].matrix[12] = 1, m.roots[0].children[0].matrix[13] = 3, m.roots[0].children[0].matrix[14] = -2;
    geoWriter::computeBounds(m);
    auto g = load(geoWriter::encodeGeometry(m));
    simMatrix local = g->getNode(0)->localMatrix;

    g->setScale(2.0);
    // What counts is new scale / current scale: 2 / 1 = 2 the first time, 2 / 2 = 1 now.
    // Multiplying by 2 again would put the mast's top at 16 instead of 8.
    g->setScale(2.0);  // the same scale again does nothing
    EXPECT_DOUBLE_EQ(g->scale, 2.0);
    EXPECT_FLOAT_EQ(g->bounds.max.y, 8.0f);
    EXPECT_FLOAT_EQ(g->getNode(0)->bounds.max.y, 8.0f);
    EXPECT_FLOAT_EQ(g->getNode(1)->bounds.max.y, 4.0f);
    EXPECT_FLOAT_EQ(g->getNode(1)->getLayer(0)->bounds.max.y, 4.0f);
    EXPECT_FLOAT_EQ(g->getNode(1)->getLayer(0)->ranges[0]->bounds.max.y, 4.0f);
    // bufferVertices carry the scale while vertexCopies do not. The next line rules out y = 0, for
    // which this comparison would hold at any scale.
    EXPECT_FLOAT_EQ(g->bufferVertices[0].y, 2 * g->vertexCopies[0].y);
    EXPECT_NE(g->vertexCopies[0].y, 0.0f);
    // The copies keep the file's values, and so does a matrix without a pivot; a pivot is a
    // point of the drawing and moves with the vertices (the combined matrix with it).
    EXPECT_EQ(g->getNode(0)->localMatrix, local);
    const simHeirachyNode* flag = g->findNode("flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(simVector3(flag->localMatrix(3, 0), flag->localMatrix(3, 1), flag->localMatrix(3, 2)), simVector3(2, 6, -4));
    EXPECT_EQ(simVector3(flag->combinedMatrix(3, 0), flag->combinedMatrix(3, 1), flag->combinedMatrix(3, 2)),
              simVector3(2, 6, -4));
    EXPECT_EQ(flag->localMatrix(0, 0), 1.0f);

    g->setScale(1.0);  // back by the ratio 1/2
    EXPECT_FLOAT_EQ(g->bounds.max.y, 4.0f);
    EXPECT_FLOAT_EQ(g->bufferVertices[0].y, g->vertexCopies[0].y);
    EXPECT_EQ(simVector3(flag->localMatrix(3, 0), flag->localMatrix(3, 1), flag->localMatrix(3, 2)), simVector3(1, 3, -2));
}

TEST_F(GeometryTest, LeftOverVerticesAreNotReadAndTheReadingGoesOnInsideThem) {
    geoWriter::model m = modelWithRoots({{"hidden", 1}});
    // Six vertices and the seventh below: 7 / 3 gives 2 whole triangles, so 6 vertices are read
    // and one is left over. The range has to be cut to 6 as well, to end inside the vertices.
    m.vertices.resize(6);
    m.roots[0].layers[0].ranges[0].endVertex = 6;
    geoWriter::vertex seventh;
    seventh.position[0] = 0.0f;  // its first four bytes are then read as the root count (0)
    m.vertices.push_back(seventh);
    auto g = load(geoWriter::encodeGeometry(m));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(g->vertexCopies.size(), 6u);
    EXPECT_EQ(g->triangleCount, 2u);
    // The model does have a root, but the 0 taken from the left-over vertex stands where the root
    // count is expected, so the reading ends without nodes and without a message.
    EXPECT_TRUE(g->rootNodes.empty());
}

TEST_F(GeometryTest, CombinedMatricesAndCentresFollowTheTree) {
    geoWriter::model m = modelWithRoots({{"base", 2}});
    m.roots[0].matrix[12] = 10;  // translation x of the root
    geoWriter::node child = boxNode(m, "arm", 4);
    child.matrix[13] = 5;        // translation y of the child
    child.matrix[0] = 2;         // and a scale in x
    m.roots[0].children.push_back(child);
    geoWriter::computeBounds(m);
    auto g = load(geoWriter::encodeGeometry(m));
    simHeirachyNode* arm = g->findNode("arm");
    ASSERT_NE(arm, nullptr);
    // local x parent: the child's scale first, then both translations.
    EXPECT_FLOAT_EQ(arm->combinedMatrix.m[0][0], 2.0f);
    // With local * parent the root's 10 is not scaled. The reverse order would give 10 * 2 = 20
    // here.
    EXPECT_FLOAT_EQ(arm->combinedMatrix.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(arm->combinedMatrix.m[3][1], 5.0f);
    simMatrix product = arm->combinedMatrix * arm->inverseCombinedMatrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-6f);
    // The arm's box reaches from y 0 to 4 (the child box is computed from its own vertices).
    EXPECT_FLOAT_EQ(arm->toCentre.m[3][1], -2.0f);
    // The middle of 0 to 4 is 2: toCentre moves it to the origin and fromCentre moves it back.
    EXPECT_FLOAT_EQ(arm->fromCentre.m[3][1], 2.0f);
}

TEST_F(GeometryTest, EmptyRangesAreDiscardedAndMaterialIndexesOutsideGiveNoMaterial) {
    geoWriter::model m = modelWithRoots({{"part", 1}});
    geoWriter::layer& l = m.roots[0].layers[0];
    // Only material 0 exists. The layer is kept with a null material, so code that uses a layer
    // has to allow for that.
    l.materialIndex = 5;
    l.ranges.push_back({geoWriter::box(), 6, 6});   // no vertices
    l.ranges.push_back({geoWriter::box(), 9, 3});   // end before first
    l.ranges.push_back({geoWriter::box(), 3, 6});
    auto g = load(geoWriter::encodeGeometry(m));
    simTextureLayer* layer = g->getNode(0)->getLayer(0);
    EXPECT_EQ(layer->material, nullptr);
    // Kept are the box's own 0 to 36 and 3 to 6. The other two are dropped from the layer and from
    // optreeNodes, so a range's index in memory can differ from its place in the file.
    ASSERT_EQ(layer->ranges.size(), 2u);
    EXPECT_EQ(layer->ranges[1]->firstVertex, 3u);
    EXPECT_EQ(g->optreeNodes.size(), 2u);
}

TEST_F(GeometryTest, AMissingTextureStopsTheReadingAfterItsMaterial) {
    geoWriter::model m = modelWithRoots({{"part", 1}});
    m.materials[0].textures = {"present.png"};
    geoWriter::material second;
    second.name = "second";
    second.textures = {"missing.png"};
    m.materials.push_back(second);
    m.materials.push_back(geoWriter::material());
    std::vector<std::string> asked;
    // The hook is called after each material record, and returning false ends the reading there.
    // It is static and the lambda refers to a local, so it has to be cleared before the test ends.
    simGeometry::onMaterialRead = [&](simGeometry&, simMaterialRecord& r) {
        asked.push_back(r.name);
        return r.textureNames.empty() || r.textureNames[0] != "missing.png";
    };
    auto g = load(geoWriter::encodeGeometry(m));
    simGeometry::onMaterialRead = nullptr;
    EXPECT_EQ(asked, (std::vector<std::string>{"paint", "second"}));
    // The refused material is kept and the third is never asked about. Vertices and nodes come
    // later in the file and are not reached.
    EXPECT_EQ(g->materials.size(), 2u);
    EXPECT_FALSE(g->hasVertexBuffer());
    EXPECT_TRUE(g->rootNodes.empty());
}

TEST_F(GeometryTest, AFileThatCannotBeOpenedLeavesAnEmptyGeometry) {
    std::string path = folder.file("absent.geo");
    simGeometry g(nullptr, path, "");
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"simGeometry- file handle not opened (" + path + ")"}));
    EXPECT_FALSE(g.hasVertexBuffer());
    EXPECT_EQ(g.getNodeCount(), 0);
    EXPECT_EQ(g.findNode("anything"), nullptr);
}

TEST_F(GeometryTest, EveryTruncationFailsCleanly) {
    geoWriter::model m = modelWithRoots({{"a", 1}, {"b", 2}});
    m.roots[0].children.push_back(boxNode(m, "c", 1));
    geoWriter::computeBounds(m);
    std::string bytes = geoWriter::encodeGeometry(m);
    // One geometry takes all the failed reads and then a good one, so a failure must not leave
    // anything behind that disturbs the next read.
    simGeometry g(nullptr, "", "");
    // Cuts at every byte from 0 to one short of the whole, so fields are broken off in their
    // middle as well as between each other.
    for (size_t length = 0; length < bytes.size(); ++length) {
        boxes.shown.clear();
        EXPECT_FALSE(g.readFromMemory(bytes.substr(0, length))) << length;
        EXPECT_EQ(g.getNodeCount(), 0) << length;
        EXPECT_FALSE(g.hasVertexBuffer()) << length;
        EXPECT_TRUE(g.optreeNodes.empty()) << length;
        ASSERT_EQ(boxes.shown.size(), 1u) << length;
        EXPECT_EQ(boxes.shown[0].text, "simGeometry- file handle not opened ()") << length;
    }
    EXPECT_TRUE(g.readFromMemory(bytes));
    EXPECT_EQ(g.getNodeCount(), 3);
}

TEST_F(GeometryTest, CountsBeyondTheFileFailCleanly) {
    geoWriter::model m = modelWithRoots({{"root", 1}});
    m.roots[0].children.push_back(boxNode(m, "child", 1));
    geoWriter::computeBounds(m);
    const std::string bytes = geoWriter::encodeGeometry(m);
    // Each offset is an earlier count + 4 + the bytes up to the next count. The step from ranges
    // to children holds because the root has a single layer with a single range.
    const size_t textureCount = materialCountOffset + 4 + 128;
    const size_t vertexCount = materialCountOffset + 4 + materialBytes(m.materials[0]);
    const size_t rootCount = vertexCount + 4 + vertexFileSize * m.vertices.size();
    const size_t layerCount = rootCount + 4 + nodeHeadBytes;
    const size_t rangeCount = layerCount + 4 + layerHeadBytes;
    const size_t childCount = rangeCount + 4 + rangeBytes;
    // Each row spoils one field. 0x40000000 texture names of 512 bytes come to 2^39 bytes, which
    // is 0 in 32 bits, so a size check must not be done in 32 bits. In the last row the offset
    // skips the range count, six floats of bounds and the first vertex; with 72 vertices an end of
    // 72 is allowed and 73 is not.
    struct { const char* what; size_t offset; uint32_t value; } cases[] = {
        {"materials", materialCountOffset, 0xFFFFFFFFu},
        {"textures", textureCount, 0x40000000u},
        {"vertices", vertexCount, 0xFFFFFFFFu},
        {"roots", rootCount, 0x7FFFFFFFu},
        {"layers", layerCount, 0xFFFFFFF0u},
        {"ranges", rangeCount, 0xFFFFFFFFu},
        {"children", childCount, 0x10000000u},
        {"range end beyond the vertices", rangeCount + 4 + 6 * 4 + 4, static_cast<uint32_t>(m.vertices.size() + 1)},
    };
    simGeometry g(nullptr, "", "");
    for (const auto& c : cases) {
        // A fresh copy, so that just one field is wrong in each round.
        std::string patched = bytes;
        patchU32(patched, c.offset, c.value);
        boxes.shown.clear();
        EXPECT_FALSE(g.readFromMemory(patched)) << c.what;
        EXPECT_EQ(g.getNodeCount(), 0) << c.what;
        EXPECT_TRUE(g.materials.empty()) << c.what;
        EXPECT_EQ(boxes.shown.size(), 1u) << c.what;
    }
}

TEST_F(GeometryTest, ADeepNodeChainIsRejectedWithoutExhaustingTheStack) {
    // Each node record ends with a child count of 1, nesting the next: far deeper than any model.
    geoWriter::node leaf;
    leaf.name = "n";
    geoWriter::model m;
    m.roots.push_back(leaf);
    std::string one = geoWriter::encodeGeometry(m);
    // The root record is the tail after the root count; its child count is its last four bytes.
    std::string prefix = one.substr(0, one.size() - (nodeHeadBytes + 4 + 4));
    // Node head and a layer count of 0, without the child count, which the loop appends as 1.
    std::string record = one.substr(prefix.size(), nodeHeadBytes + 4);
    std::string bytes = prefix;
    for (int i = 0; i < 5000; ++i) {
        bytes += record;
        // The explicit length is needed, as the first zero byte would otherwise end the string
        // after one byte.
        bytes += std::string("\x01\x00\x00\x00", 4);
    }
    simGeometry g(nullptr, "", "");
    // Each of the 5000 records opens one more level, so plain recursion without a depth limit
    // would nest 5000 calls.
    EXPECT_FALSE(g.readFromMemory(bytes));
    EXPECT_EQ(g.getNodeCount(), 0);
}
