// Immediate drawing writes into the renderer's two preallocated buffers and allocates nothing:
// the GUI, the overlays and the editors' handles draw with it many times in every frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tests/support/countingAllocator.h"
#include "tests/support/renderTestFixture.h"

using countingAllocator::allocations;
using countingAllocator::counting;

using renderTest::fixture;

// Draws with each operation twice inside one scene and counts allocations during the second draw
// only. The counter and its switch are shared with the counting allocator, so whatever the test
// itself allocates has to happen while the switch is off.
TEST(SimImmediateDrawingAllocations, NoDrawingOperationAllocates) {
    fixture f(fixture::opengl);
    f.createGraphics();
    // Stops here if graphics did not start, since the drawing below would then measure nothing
    // useful.
    ASSERT_TRUE(f.app->getStatus());
    simRenderer* r = f.renderer();
    // A camera for the rings that turn toward a direction and hide their back.
    class camera : public simCameraBinding {
        simMatrix getViewMatrix() const override { return simMatrix(); }
        simMatrix getOrientationMatrix() const override { return simMatrix(); }
        simMatrix getTranslationMatrix() const override { return simMatrix(); }
        simVector3 getPosition() const override { return {0, 0, -10}; }
        simVector3 getLookVector() const override { return {0, 0, 1}; }
        simVector3 getUpVector() const override { return {0, 1, 0}; }
        void getViewportRect(int& x, int& y, int& w, int& h) const override { x = y = 0; w = 800; h = 600; }
    } cam;
    // The global now points to a local object, so it is set back to null before the test returns.
    g_graphics->currentCamera = &cam;
    // The inputs are built ahead of the loop; a vector created inside an operation would be
    // counted as an allocation of the drawing.
    const std::vector<simGuiQuad> quads(10, simGuiQuad{1, 1, 5, 5, 0xFFFFFFFFu, 0, 0, 1, 1});
    const std::vector<simScreenLine> lines(10, simScreenLine{1, 2, 30, 40, 0, 0, 1, 1, 0xFF000000u, 0xFFFFFFFFu});
    const std::vector<simWorldLine> worldLines(10, simWorldLine{{0, 0, 0}, {1, 1, 1}, 0, 0, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu});
    // The quads keep their default values: only the allocations are checked here, not what
    // appears.
    std::vector<simWorldQuad> worldQuads(10);
    const simVector3 facing(0, 1, 0);
    const simMatrix turn = simMatrixRotationY(0.5f);
    simColour yellow;
    // The order is alpha, red, green, blue, so this is opaque yellow.
    yellow.set(255, 255, 255, 0);
    struct operation {
        const char* name;
        std::function<void()> draw;
    };
    // The lambdas capture by reference, so the lists, the vectors and the renderer pointer they
    // use must stay alive until the loop ends.
    const std::vector<operation> operations = {
        {"drawRectangle", [&] { r->drawRectangle({10, 20}, {30, 40}, 0xFF00FF00u, nullptr); }},
        {"drawRectangleTexCoords", [&] { r->drawRectangleTexCoords({10, 20}, {30, 40}, 0xFFFFFFFFu, nullptr, 0, 0, 1, 1); }},
        {"drawRectangles", [&] { r->drawRectangles(quads, nullptr); }},
        {"drawQuad", [&] { r->drawQuadDefaultUV({0, 0}, {10, 0}, {10, 10}, {0, 10}, 0xFFFFFFFFu, nullptr); }},
        {"drawRectangleOutline", [&] { r->drawRectangleOutline({1, 2}, {30, 40}, 0xFF0000FFu, nullptr); }},
        {"drawLine", [&] { r->drawLine({1, 2}, {30, 40}, 0xFFFFFFFFu, nullptr, {0, 0}, {1, 1}); }},
        {"drawLines", [&] { r->drawLines(lines, nullptr); }},
        {"drawArc", [&] { r->drawArc({100, 100}, 20, 0xFFFFFFFFu, nullptr, 32, 0, 360); }},
        {"draw3dLine", [&] { r->draw3dLine({0, 0, 0}, {1, 1, 1}, 0xFFFFFFFFu, nullptr, {0, 0}, {1, 1}); }},
        {"draw3dLines", [&] { r->draw3dLines(worldLines, nullptr); }},
        {"draw3dArc", [&] { r->draw3dArc({0, 0, 0}, 1, 0xFFFFFFFFu, nullptr, 32, nullptr, nullptr, false, 0, 360); }},
        {"draw3dArc facing a direction, turned, back hidden",
         [&] { r->draw3dArc({0, 0, 0}, 1, 0xFFFFFFFFu, nullptr, 32, &facing, &turn, true, 0, 360); }},
        {"draw3dQuad", [&] {
             r->draw3dQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 0xFFFFFFFFu, nullptr, {0, 0}, {1, 0}, {1, 1},
                           {0, 1});
         }},
        {"draw3dTriangles", [&] { r->draw3dTriangles(worldQuads, nullptr); }},
        {"drawScreenArrowHead", [&] { r->drawScreenArrowHead({0, 0, 1}, {1, 0, 1}, 7.5f, yellow); }},
    };
    r->beginScene(true, true, true);
    for (const operation& o : operations) {
        SCOPED_TRACE(o.name);
        o.draw();  // the first draw of a kind may prepare the device's programs for it
        // Reset after the warm-up draw and before the switch goes on, so that neither the first
        // draw nor the previous operation leaks into this count.
        allocations = 0;
        counting = true;
        o.draw();
        // Switched off before the check, because the test framework may allocate while it reports.
        counting = false;
        EXPECT_EQ(allocations, 0u);
    }
    r->endScene(true, nullptr);
    g_graphics->currentCamera = nullptr;
}
