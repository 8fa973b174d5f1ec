/*
 * Pins the geometry that a site load generates, down to the last bit. A table pairs a function
 * that makes one object with the triangle counts and hashes expected of it; the first test loads
 * each object on a site of its own and compares the render lists and the collision mesh. The
 * second puts all the objects on one site, loads it once headless and once in a scene fixture, and
 * checks that the buffers made there hold the same triangles. The hashes cover raw float bytes, so
 * even a change in rounding alters them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/site/vxCollisionObject_area.h"
#include "app/site/vxCollisionObject_heightMap.h"
#include "app/site/vxCollisionObject_skyline.h"
#include "engine/render/simVertexBuffer.h"
#include "tests/app/site/siteTestSupport.h"
#include "tests/engine/scene/effectTestFixture.h"

using namespace siteTest;

// The collision set's render vertices and ODE meshes, byte for byte, for a site of one object of
// each kind: the hashes were taken from the loader as it stood before its geometry was built
// without intermediate copies, so a change in any triangle, corner order, normal, colour or
// texture value shows here.
namespace {

// Each byte is xored in before the multiplication, so the order of the bytes counts as well as
// their values; the unsigned product simply wraps. The expected hashes depend on the start value
// in h, so changing it invalidates them all.
uint64_t fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Has to equal the default h above: with a size of 0 the loop never runs and the start value comes
// back.
const uint64_t emptyHash = 1469598103934665603ull;  // no bytes

// Hashes the elements as they lie in memory, so T must be plain values without pointers or
// padding.
template <class T>
uint64_t fnv(const std::vector<T>& v) {
    return fnv(v.data(), v.size() * sizeof(T));
}

// The positions ODE collides with, when the object has a triangle mesh.
const simTriMeshData* meshOf(vxCollisionObject* o) {
    // The mesh stays owned by the object, so the pointer is good only as long as the site is
    // loaded.
    if (auto* h = dynamic_cast<vxCollisionObject_heightMap*>(o)) return h->meshData.get();
    if (auto* s = dynamic_cast<vxCollisionObject_skyline*>(o)) return s->meshData.get();
    if (auto* a = dynamic_cast<vxCollisionObject_area*>(o)) return a->meshData.get();
    return nullptr;
}

struct geometryCase {
    const char* name;
    // A function rather than a stored object, so both tests get a fresh one each time.
    std::function<vxfWriter::object()> make;
    size_t groundTriangles, skylineTriangles;
    uint64_t groundHash, skylineHash;
    int meshTriangles;  // -1: no mesh
    uint64_t meshHash;
};

std::vector<geometryCase> geometryCases() {
    auto heights = [] {
        std::vector<float> h(7 * 7);
        // Uneven but repeatable heights from -40 to 85 in steps of 12.5; for i = 1, 37 % 11 = 4
        // gives 4 * 12.5 - 40 = 10.
        for (size_t i = 0; i < h.size(); ++i) h[i] = float((i * 37) % 11) * 12.5f - 40;
        return h;
    };
    auto ramp = [] {
        vxfWriter::object o = vxfWriter::makeRectangleArea("ramp", 1, 0, 300, 0, -200, 2000, 1500, 0.4f);
        // The two triangles share this corner under different indices, so it is raised in both to
        // keep the surface joined.
        o.triangles[0].position[2].y = 400;
        o.triangles[1].position[1].y = 400;
        return o;
    };
    auto wall = [] {
        vxfWriter::object o;
        o.kind = vxfWriter::object::skyline;
        o.name = "tree line";
        // Each pair is a bottom and a top point. Three pairs make two wall sections of two
        // triangles, the 4 expected below.
        o.points = {{{0, 0, 5000}, {0, 800, 5000}}, {{1000, 0, 5200}, {1000, 900, 5200}}, {{2000, 10, 4800}, {2000, 700, 4800}}};
        return o;
    };
    // Some counts follow from the shape: 7 x 7 heights give 6 * 6 cells of two triangles, 72, and
    // a box has six faces of two, 12. Planes and primitives expect no mesh, so their mesh hash is
    // never read.
    return {
        {"height map", [=] { return vxfWriter::makeHeightMap("ground", 0, {500, -20, 300}, {6000, 0, 4000}, 7, heights()); },
         72, 0, 1012417206663874349ull, emptyHash, 72, 1892510987809777901ull},
        {"plane", [] {
             vxfWriter::object o = vxfWriter::makePrimitive("floor", 0, 4, {100, 0, -50}, {});
             o.plane[0] = 0.1f, o.plane[1] = 1, o.plane[2] = 0.05f, o.plane[3] = -100;
             return o;
         },
         2, 0, 16404473178881742378ull, emptyHash, -1, 0},
        {"sphere", [] { return vxfWriter::makePrimitive("ball", 1, 0, {100, 300, 0}, {250, 250, 250}, {0.2f, 0.5f, 0}); },
         528, 0, 7803462062961370447ull, emptyHash, -1, 0},
        {"box", [] { return vxfWriter::makePrimitive("crate", 2, 0, {100, 50, 0}, {200, 100, 300}, {0.3f, -0.4f, 0.9f}); },
         12, 0, 10175109766367024755ull, emptyHash, -1, 0},
        {"capsule", [] { return vxfWriter::makePrimitive("pole", 3, 0, {2000, 500, 0}, {50, 400, 50}, {1.2f, 2.5f, -0.6f}); },
         96, 0, 3185836900651377122ull, emptyHash, -1, 0},
        {"sloped solid area", ramp, 2, 0, 1034974510337163607ull, emptyHash, 2, 11751476169927585519ull},
        {"skyline", wall, 0, 4, emptyHash, 13383065045694645393ull, 4, 3047639601535194049ull},
    };
}

}  // namespace

TEST(CollisionGeometry, EachKindGivesTheSameTrianglesAsBefore) {
    for (const geometryCase& c : geometryCases()) {
        world w;
        vxfWriter::site s;
        s.title = c.name;
        s.objects.push_back(c.make());
        ASSERT_EQ(w.load(s), 0) << c.name;
        const vxCollisionSet& set = w.site->collision;
        // The size is compared apart from the hash, so a failure tells a wrong number of triangles
        // from wrong contents.
        EXPECT_EQ(set.groundVertices.size(), c.groundTriangles * 3 * vxCollisionSet::vertexSize) << c.name;
        EXPECT_EQ(set.skylineVertices.size(), c.skylineTriangles * 3 * vxCollisionSet::vertexSize) << c.name;
        EXPECT_EQ(fnv(set.groundVertices), c.groundHash) << c.name;
        EXPECT_EQ(fnv(set.skylineVertices), c.skylineHash) << c.name;
        const simTriMeshData* mesh = meshOf(set.objects[0].get());
        if (c.meshTriangles < 0) {
            EXPECT_EQ(mesh, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_EQ(mesh->getTriangleCount(), c.meshTriangles) << c.name;
        EXPECT_EQ(fnv(mesh->getVertices()), c.meshHash) << c.name;
    }
}

TEST(CollisionGeometry, TheVertexBuffersHoldWhatAHeadlessLoadBuilds) {
    vxfWriter::site s;
    s.title = "every kind";
    for (const geometryCase& c : geometryCases()) s.objects.push_back(c.make());
    std::vector<unsigned char> ground, skyline;
    {
        world w;
        ASSERT_EQ(w.load(s), 0);
        // Copied out, because the world and its site end with this block, before the scene fixture
        // is set up.
        ground = w.site->collision.groundVertices;
        skyline = w.site->collision.skylineVertices;
    }
    // Two empty lists would compare equal below and prove nothing.
    ASSERT_FALSE(ground.empty());
    ASSERT_FALSE(skyline.empty());
    effectTest::sceneFixture scene;
    testSupport::writeFile(scene.f.folder.file("kinds.vxf"), vxfWriter::encode(s));
    // Declared before the site, which keeps a pointer to it, so that it is destroyed after the
    // site.
    host siteHost;
    vxFlyingSite site(&siteHost);
    ASSERT_EQ(site.load(scene.f.folder.file("kinds.vxf")), 0) << scene.f.log();
    site.collision.prepareRenderGeometry();
    // The ground's indexed buffer draws the triangles a headless load lists, and its list is
    // freed once that buffer exists; the skyline has only its vertex buffer.
    EXPECT_TRUE(siteTest::indexedGroundTriangles(site.collision) == siteTest::trianglesOf(ground));
    EXPECT_TRUE(site.collision.groundVertices.empty());
    EXPECT_TRUE(site.collision.skylineVertices.empty());
    struct bufferCase {
        simVertexBuffer* buffer;
        const std::vector<unsigned char>& expected;
    };
    for (const bufferCase& b : {bufferCase{site.collision.skylineBuffer, skyline}}) {
        ASSERT_NE(b.buffer, nullptr);
        // Asserted before the comparison, which would otherwise read past the end of the shorter
        // block.
        ASSERT_EQ(size_t(b.buffer->getVertexCount()) * vxCollisionSet::vertexSize, b.expected.size());
        const void* data = b.buffer->lock(2, 0, -1);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::memcmp(data, b.expected.data(), b.expected.size()), 0);
        b.buffer->unlock();
    }
}
