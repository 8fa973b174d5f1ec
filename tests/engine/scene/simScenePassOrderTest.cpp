/*
 * Draws one frame for two cameras side by side and checks the order of frame hooks and draw calls.
 * The graphics object writes its hooks into the same list in which the recording device keeps its
 * calls, so a single list shows both in the order they happened. The test empties that list,
 * traces one redraw, filters out the hooks and mesh draws and compares them with the expected
 * sequence. The scene time and the render states left behind are checked afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/simMaterial.h"
#include "engine/scene/simSceneLeaf.h"
#include "platform/gfx/gfxDevice.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tests/engine/scene/sceneFixtures.h"

using effectTest::eyeCamera;
using effectTest::plainObject;
using effectTest::sceneFixture;

namespace {

// Null except during the traced redraw, so hooks that run during set-up or tear-down write
// nothing. It points at the device's own list and does not own it.
std::vector<std::string>* g_trace = nullptr;

// A graphics object that writes each frame hook into the device's call list, with the camera
// being drawn and the viewport at that moment.
class tracingGraphics : public simGraphics {
public:
    tracingGraphics(float w, float h) : simGraphics(0, 0, w, h, 800, 600, 60, false, false, false, 1, 0, 1) {}
    // The viewport is read from the device, so the text shows what is really set at that moment.
    // The " matrix" ending appears when a pass is given a matrix; the expected lines have none, so
    // the comparison also checks that these hooks got null.
    void mark(const char* hook, const simMatrix* passMatrix = nullptr) {
        if (!g_trace || !renderer) return;
        const gfxViewport& v = renderer->getDevice()->getViewport();
        char text[160];
        std::snprintf(text, sizeof(text), "hook %s camera %d viewport %u %u %u %u%s", hook, currentCameraIndex, v.x, v.y,
                      v.width, v.height, passMatrix ? " matrix" : "");
        g_trace->push_back(text);
    }
    void onSceneRenderStart() override {
        // Marked before the base hook runs, so that any device calls the base makes come after the
        // mark in the list.
        mark("sceneRenderStart");
        simGraphics::onSceneRenderStart();
    }
    void onCameraPassStart(const simMatrix* m) override {
        mark("cameraPassStart", m);
        if (clock) clock->advanceMs(5);
    }
    // Borrowed from the fixture. It stays null until the test sets it, so camera passes before
    // that do not move the clock.
    testSupport::manualClock* clock = nullptr;
    void onNodePassEnd(const simMatrix* m) override { mark("nodePassEnd", m); }
    void onOpaquePassEnd(const simMatrix* m) override { mark("opaquePassEnd", m); }
    void onSortedPassStart(const simMatrix* m) override { mark("sortedPassStart", m); }
    void onSortedPassEnd(const simMatrix* m) override { mark("sortedPassEnd", m); }
    void onCameraPassEnd(const simMatrix* m) override { mark("cameraPassEnd", m); }
    void onCameraPassesEnd() override { mark("cameraPassesEnd"); }
    void onGuiRenderStart() override { mark("guiRenderStart"); }
};

}  // namespace

TEST(ScenePasses, EachCameraDrawsItsPassesInOrderInItsViewport) {
    sceneFixture s(renderTest::fixture::recording, 800, 600,
                   [](float w, float h) { return new tracingGraphics(w, h); });
    // The order of creation gives the camera numbers in the trace: left is camera 0 and right is
    // camera 1.
    auto* left = new eyeCamera({0, 0, 10}, "left");
    auto* right = new eyeCamera({0, 0, -10}, "right");
    left->setViewport(0, 0, 400, 600);
    right->setViewport(400, 0, 400, 600);
    right->lookAt({0, 0, 0});

    // An opaque box (vertices 0 to 35) and a transparent one (36 to 71).
    geoWriter::model m = sceneFixtures::modelWithRoots({{"body", 1}});
    geoWriter::material glass;
    glass.name = "glass";
    glass.textures = {"none"};
    glass.transparency = 0.5f;
    m.materials.push_back(glass);
    std::vector<geoWriter::vertex> box = geoWriter::boxTriangles(1, 1, 1);
    m.roots.push_back(geoWriter::makeMeshNode(m, "window", box, 1));
    // Computed after the last root is added, so that the bounds take in the window as well as the
    // body.
    geoWriter::computeBounds(m);
    simGeometry geometry(nullptr, "", "");
    ASSERT_TRUE(geometry.readFromMemory(geoWriter::encodeGeometry(m)));
    plainObject object;
    // Blending is off (as an opaque texture leaves it); the glass's transparency switches it on.
    s.f.state()->setState(simRenderState_alphaBlend, 0);
    geometry.createSceneLeaves(g_scene, &object, nullptr, 0, false, false);
    ASSERT_EQ(g_scene->renderLists[0].size(), 1u);
    ASSERT_EQ(g_scene->renderLists[1].size(), 1u);

    // Each camera pass takes 5 ms of the manual clock: the frame's scene time is 10 ms.
    static_cast<tracingGraphics*>(s.graphics)->clock = &s.f.clock;
    // Emptied before tracing starts, so that the calls made while building the scene do not get
    // into the sequence.
    s.f.calls().clear();
    g_trace = &s.f.calls();
    s.graphics->redraw();
    g_trace = nullptr;
    std::vector<std::string> sequence;
    // A find from the back limited to position 0 is a prefix test. State changes and other calls
    // between the hooks are dropped.
    for (const auto& c : s.f.calls())
        if (c.rfind("hook", 0) == 0 || c.rfind("drawPrimitive 4", 0) == 0) sequence.push_back(c);
    // A box has 36 vertices, which make 12 triangles: the opaque box starts at vertex 0 and the
    // glass at 36. After the last camera the viewport is the full 800 by 600 again, while the
    // camera number stays 1.
    const std::vector<std::string> expected = {
        "hook sceneRenderStart camera 0 viewport 0 0 800 600",
        "hook cameraPassStart camera 0 viewport 0 0 400 600",
        "drawPrimitive 4 0 12",
        "hook nodePassEnd camera 0 viewport 0 0 400 600",
        "hook opaquePassEnd camera 0 viewport 0 0 400 600",
        "hook sortedPassStart camera 0 viewport 0 0 400 600",
        "drawPrimitive 4 36 12",
        "hook sortedPassEnd camera 0 viewport 0 0 400 600",
        "hook cameraPassEnd camera 0 viewport 0 0 400 600",
        "hook cameraPassStart camera 1 viewport 400 0 400 600",
        "drawPrimitive 4 0 12",
        "hook nodePassEnd camera 1 viewport 400 0 400 600",
        "hook opaquePassEnd camera 1 viewport 400 0 400 600",
        "hook sortedPassStart camera 1 viewport 400 0 400 600",
        "drawPrimitive 4 36 12",
        "hook sortedPassEnd camera 1 viewport 400 0 400 600",
        "hook cameraPassEnd camera 1 viewport 400 0 400 600",
        "hook cameraPassesEnd camera 1 viewport 0 0 800 600",
        "hook guiRenderStart camera 1 viewport 0 0 800 600",
    };
    EXPECT_EQ(sequence, expected);
    EXPECT_FLOAT_EQ(s.f.renderer()->stats.timings[1], 10.0f);
    // The last camera drawn stays current; the states after the passes are the scene's own.
    EXPECT_EQ(s.graphics->currentCamera, right);
    simRendererState* st = s.f.state();
    EXPECT_EQ(st->getState(simRenderState_shaderEffect), 0u);
    EXPECT_EQ(st->getState(simRenderState_alphaBlend), 1u);
    EXPECT_EQ(st->getState(simRenderState_depthWrite), 0u);
    EXPECT_EQ(st->getState(simRenderState_lighting), 0u);
}
