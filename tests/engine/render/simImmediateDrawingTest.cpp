/*
 * Checks what immediate drawing writes into the renderer's screen and world vertex buffers and
 * which draw calls it sends, along with the render counters and the frame rate. A test draws, then
 * looks at the recorded calls and reads the vertices back out of the buffer. The buffers are
 * reused from the start for a new batch, so the vertices must be read before anything else is
 * drawn into the same buffer. In the recorded calls 4 stands for triangles and 2 for lines, and
 * the last number is how many were drawn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/simVertexBuffer.h"
#include "tests/support/renderTestFixture.h"

using renderTest::fixture;

namespace {
// Gives a view into the live buffer, not a copy. After a drawing split into batches it starts with
// the last batch. Graphics must have been created, since the global is followed without a check.
const simScreenVertex* screenVertices() {
    return reinterpret_cast<const simScreenVertex*>(g_graphics->renderer->get2dBuffer()->getBuffer()->getContents());
}
const simGeometryVertex* worldVertices() {
    return reinterpret_cast<const simGeometryVertex*>(g_graphics->renderer->get3dBuffer()->getBuffer()->getContents());
}
}  // namespace

// Coordinates lose their fraction and then move back by half a pixel: 10.7 becomes 10 and then
// 9.5, 40.5 becomes 39.5. The six vertices are corners 0, 1, 2 and 0, 2, 3, so two corners appear
// twice.
TEST(SimImmediateDrawing, RectangleSnapsToPixelCentres) {
    fixture f;
    f.createGraphics();
    f.calls().clear();
    f.renderer()->drawRectangle({10.7f, 20.2f}, {30.9f, 40.5f}, 0xFF00FF00u, nullptr);
    EXPECT_EQ(f.count("drawPrimitive 4 0 2"), 1u);
    const simScreenVertex* v = screenVertices();
    struct Corner { float x, y, u, v; } expected[6] = {{9.5f, 19.5f, 0, 0}, {29.5f, 19.5f, 1, 0}, {29.5f, 39.5f, 1, 1},
                                                      {9.5f, 19.5f, 0, 0}, {29.5f, 39.5f, 1, 1}, {9.5f, 39.5f, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_EQ(v[i].y, expected[i].y) << i;
        EXPECT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_EQ(v[i].v, expected[i].v) << i;
        EXPECT_EQ(v[i].z, 0.1f);
        EXPECT_EQ(v[i].rhw, 10.0f);
        EXPECT_EQ(v[i].colour, 0xFF00FF00u);
    }
}

// A batch holds 25000 vertices. Rectangles take six, so 4166 whole ones fit, which is 8332
// triangles, and 834 are left for the second batch. Lines take two, so 12500 fit and 13000 lines
// leave 500.
TEST(SimImmediateDrawing, FiveThousandRectanglesInTwoBatches) {
    fixture f;
    f.createGraphics();
    std::vector<simGuiQuad> quads(5000, simGuiQuad{1, 1, 5, 5, 0xFFFFFFFFu, 0, 0, 1, 1});
    f.calls().clear();
    // No scene is begun here to restart the counters, so they are reset by hand before the total
    // of 10000 is checked.
    f.renderer()->stats.resetCounters();
    f.renderer()->drawRectangles(quads, nullptr);
    EXPECT_EQ(f.count("drawPrimitive"), 2u);
    EXPECT_EQ(f.count("drawPrimitive 4 0 8332"), 1u);  // 4166 rectangles
    EXPECT_EQ(f.count("drawPrimitive 4 0 1668"), 1u);  // 834 rectangles
    EXPECT_EQ(f.count("setTexture"), 0u);               // set once, and unchanged
    EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::trianglesDrawn], 10000);
    f.calls().clear();
    // An empty list must not send even a draw call with a count of zero.
    f.renderer()->drawRectangles({}, nullptr);
    EXPECT_TRUE(f.calls().empty());
    std::vector<simScreenLine> lines(13000, simScreenLine{1.7f, 2.2f, 3, 4, 0, 0, 1, 1, 0xFF000000u, 0xFFFFFFFFu});
    f.renderer()->drawLines(lines, nullptr);
    EXPECT_EQ(f.count("drawPrimitive 2 0 12500"), 1u);
    EXPECT_EQ(f.count("drawPrimitive 2 0 500"), 1u);
    EXPECT_EQ(screenVertices()[0].x, 1.0f);  // lines truncate without the half pixel
    EXPECT_EQ(screenVertices()[1].colour, 0xFFFFFFFFu);
}

TEST(SimImmediateDrawing, ArcsAndOutlines) {
    fixture f;
    f.createGraphics();
    f.calls().clear();
    // Four segments over 90 degrees step by 22.5. A segment has its own two vertices, so v[1] ends
    // the first and v[7] ends the last, at the full 90 degrees.
    f.renderer()->drawArc({100, 100}, 10, 0xFFFFFFFFu, nullptr, 4, 0, 90);
    EXPECT_EQ(f.count("drawPrimitive 2 0 4"), 1u);
    const simScreenVertex* v = screenVertices();
    EXPECT_FLOAT_EQ(v[0].x, 110.0f);
    EXPECT_FLOAT_EQ(v[0].y, 100.0f);
    float a = 22.5f / 180.0f * 3.1415f;  // the arcs' own pi
    EXPECT_FLOAT_EQ(v[1].x, 100.0f + 10.0f * std::cos(a));
    EXPECT_FLOAT_EQ(v[7].y, 100.0f + 10.0f * std::sin(90.0f / 180.0f * 3.1415f));
    EXPECT_EQ(v[1].u, 1.0f);
    f.renderer()->drawRectangleOutline({1.5f, 2.5f}, {10.9f, 20.9f}, 0xFF0000FFu, nullptr);
    // The calls were not cleared after the arc, which also drew four lines, so the outline's call
    // is the second match.
    EXPECT_EQ(f.count("drawPrimitive 2 0 4"), 2u);
    v = screenVertices();
    // Outline corners are cut to whole pixels without the half-pixel shift: 1.5 gives 1 and 20.9
    // gives 20.
    EXPECT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(v[3].y, 20.0f);
}

TEST(SimImmediateDrawing, RingWithHiddenBackKeepsTheFrontSegments) {
    fixture f;
    f.createGraphics();
    // Seen edge-on: the ring lies in the x-z plane (facing +y) and the camera looks along +z.
    class camera : public simCameraBinding {
        simMatrix getViewMatrix() const override { return simMatrix(); }
        simMatrix getOrientationMatrix() const override { return simMatrix(); }
        simMatrix getTranslationMatrix() const override { return simMatrix(); }
        simVector3 getPosition() const override { return {0, 0, -10}; }
        simVector3 getLookVector() const override { return {0, 0, 1}; }
        simVector3 getUpVector() const override { return {0, 0, 1}; }
        void getViewportRect(int& x, int& y, int& w, int& h) const override { x = y = 0; w = 800; h = 600; }
    } cam;
    g_graphics->currentCamera = &cam;
    simVector3 facing(0, 1, 0);
    f.calls().clear();
    f.renderer()->draw3dArc({0, 0, 0}, 1, 0xFFFFFFFFu, nullptr, 8, &facing, nullptr, true, 0, 360);
    // The parsing below relies on this: the last recorded call must be the ring's draw.
    ASSERT_EQ(f.count("drawPrimitive 2 0 "), 1u);
    std::string call = f.calls().back();
    // The number of lines stands after the last space of the record; it tells how many of the
    // eight segments were kept and how many vertices may be read.
    int kept = std::stoi(call.substr(call.rfind(' ') + 1));
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 8);
    const simGeometryVertex* v = worldVertices();
    for (int i = 0; i < kept * 2; i += 2) {
        // Tests the middle of a segment, as its two ends may lie on different sides of the limit.
        // The -0.2 leaves room for segments near the edge.
        simVector3 mid((v[i].x + v[i + 1].x) / 2, (v[i].y + v[i + 1].y) / 2, (v[i].z + v[i + 1].z) / 2);
        EXPECT_GE(simVec3Dot(simVec3Normalize(mid), {0, 0, 1}), -0.2f);
        EXPECT_NEAR(v[i].y, 0.0f, 1e-5f);  // in the plane facing +y
    }
    f.calls().clear();
    // With hiding switched off, the same ring must keep all eight segments.
    f.renderer()->draw3dArc({0, 0, 0}, 1, 0xFFFFFFFFu, nullptr, 8, &facing, nullptr, false, 0, 360);
    EXPECT_EQ(f.count("drawPrimitive 2 0 8"), 1u);
    g_graphics->currentCamera = nullptr;
}

// An arc of more segments than the buffer holds is drawn whole, in batches: the last segment
// ends at the end angle, on the screen and in the world.
TEST(SimImmediateDrawing, AnArcLongerThanTheBufferIsDrawnWhole) {
    fixture f;
    f.createGraphics();
    const float pi = 3.1415f;  // the arcs' own pi
    const int n = 20000;       // 12500 segments fill one batch
    f.calls().clear();
    f.renderer()->drawArc({100, 100}, 10, 0xFFFFFFFFu, nullptr, n, 0, 270);
    EXPECT_EQ(f.count("drawPrimitive 2 0 12500"), 1u);
    EXPECT_EQ(f.count("drawPrimitive 2 0 7500"), 1u);
    const simScreenVertex* s = screenVertices();  // the second batch: segments 12500 to 19999
    // Segment 12500 of 20000 starts at 12500 / 20000 * 270 = 168.75 degrees. A second batch that
    // began its angles again would start at 0.
    EXPECT_NEAR(s[0].x, 100.0f + 10.0f * std::cos(12500.0f / n * 270.0f / 180.0f * pi), 1e-3f);
    EXPECT_NEAR(s[7500 * 2 - 1].x, 100.0f + 10.0f * std::cos(270.0f / 180.0f * pi), 1e-3f);
    EXPECT_NEAR(s[7500 * 2 - 1].y, 100.0f + 10.0f * std::sin(270.0f / 180.0f * pi), 1e-3f);
    f.calls().clear();
    f.renderer()->draw3dArc({0, 0, 5}, 2, 0xFFFFFFFFu, nullptr, n, nullptr, nullptr, false, 0, 270);
    EXPECT_EQ(f.count("drawPrimitive 2 0 12500"), 1u);
    EXPECT_EQ(f.count("drawPrimitive 2 0 7500"), 1u);
    const simGeometryVertex* w = worldVertices();
    // Vertex 14999 is the end of the last of the 7500 segments. The world buffer splits at the
    // same 12500 lines as the screen buffer.
    EXPECT_NEAR(w[7500 * 2 - 1].x, 2.0f * std::cos(270.0f / 180.0f * pi), 1e-4f);
    EXPECT_NEAR(w[7500 * 2 - 1].y, 2.0f * std::sin(270.0f / 180.0f * pi), 1e-4f);
    EXPECT_EQ(w[7500 * 2 - 1].z, 5.0f);
}

TEST(SimImmediateDrawing, WorldVerticesCarryTheirConstants) {
    fixture f;
    f.createGraphics();
    f.renderer()->draw3dQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0x80FFFFFFu, nullptr, {0, 0}, {1, 0}, {1, 1},
                             {0, 1});
    const simGeometryVertex* v = worldVertices();
    // The vertices follow corners 0, 1, 2, 0, 2, 3, so v[4] is the corner (1, 1) and v[5] is (0,
    // 1).
    EXPECT_EQ(v[4].x, 1.0f);
    EXPECT_EQ(v[4].y, 1.0f);
    EXPECT_EQ(v[5].y, 1.0f);
    EXPECT_EQ(v[0].nx, 1.0f);
    EXPECT_EQ(v[0].u1, 1.0f);
    EXPECT_EQ(v[0].v2, 1.0f);
    simVector3 points[4] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
    simVector3 pivot(1, 0, 0);
    // The points are changed in place. (2, 0) lies 1 to the right of the pivot, so a quarter turn
    // takes it to (1, 1), while the point on the pivot stays where it is.
    simRenderer::transformQuadAboutPivot(points, simMatrixRotationZ(3.14159265f / 2), &pivot);
    EXPECT_NEAR(points[1].x, 1.0f, 1e-5f);
    EXPECT_NEAR(points[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(points[0].x, 1.0f, 1e-5f);
}

// Two rectangles make four triangles. Ending a scene keeps the counters so that they can be read
// between frames; beginning the next one sets them to zero.
TEST(SimRenderStats, CountersRestartAtEachScene) {
    fixture f;
    f.createGraphics();
    f.renderer()->beginScene(true, true, true);
    f.renderer()->drawRectangle({0, 0}, {5, 5}, 0xFFFFFFFFu, nullptr);
    f.renderer()->drawRectangle({0, 0}, {5, 5}, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::trianglesDrawn], 4);
    f.renderer()->endScene(true, nullptr);
    EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::trianglesDrawn], 4);  // read after the frame
    f.renderer()->beginScene(true, true, true);
    EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::trianglesDrawn], 0);
    f.renderer()->endScene(false, nullptr);
    EXPECT_STREQ(simRenderStats::counterNames[simRenderStats::vertexBufferChanges], "vertexBufferChanges");
}

TEST(SimRenderStats, FrameRateOverSeconds) {
    testSupport::manualClock clock;
    simRenderStats stats;
    // 30 frames in the first second, 60 in the second.
    for (int i = 0; i < 30; ++i) {
        // Thirty steps add up to 1001 ms, slightly over a second, so rounding cannot leave the
        // last update short of closing it.
        clock.advanceMs(1001.0 / 30);
        stats.updateFrameRate();
    }
    EXPECT_EQ(stats.framesLastSecond, 30);
    EXPECT_EQ(stats.averageFramesPerSecond, 30);
    for (int i = 0; i < 60; ++i) {
        clock.advanceMs(1001.0 / 60);
        stats.updateFrameRate();
    }
    EXPECT_EQ(stats.framesLastSecond, 60);
    // The average is taken over the finished seconds: (30 + 60) / 2 = 45.
    EXPECT_EQ(stats.averageFramesPerSecond, 45);
    for (int s = 0; s < 25; ++s)
        for (int i = 0; i < 10; ++i) {
            clock.advanceMs(100.2);
            stats.updateFrameRate();
        }
    // Only 20 seconds are kept. After 25 more seconds at 10 frames, the 30 and the 60 have dropped
    // out and the average is exactly 10.
    EXPECT_EQ(stats.history.size(), 20u);
    EXPECT_EQ(stats.averageFramesPerSecond, 10);
}

TEST(SimImmediateDrawing, ArrowHeadPointsBackFromTheTip) {
    fixture f;
    f.createGraphics();
    // The projection spans 0 to 800 across and 0 to 600 down, so the points given below are
    // expected back at the same screen positions.
    simMatrix proj = simMatrixOrthoOffCenterLH(0, 800, 600, 0, 0, 1);
    f.renderer()->setTransform(simTransform_projection, &proj);
    simColour c;
    c.set(255, 255, 0, 0);
    f.calls().clear();
    f.renderer()->drawScreenArrowHead({100, 100, 0.5f}, {200, 100, 0.5f}, 10, c);
    // The head is drawn as two separate lines, and the second overwrites the first in the buffer.
    // With size 10 and a shaft running to the right, its far end lies 10 back from the tip and 10
    // to the side: (190, 110).
    EXPECT_EQ(f.count("drawPrimitive 2 0 1"), 2u);
    const simScreenVertex* v = screenVertices();  // the second line: tip, then back and to the other side
    EXPECT_NEAR(v[0].x, 200.0f, 1e-3f);
    EXPECT_NEAR(v[1].x, 190.0f, 1e-3f);
    EXPECT_NEAR(v[1].y, 110.0f, 1e-3f);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
}
