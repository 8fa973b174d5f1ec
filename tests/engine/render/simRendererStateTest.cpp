/*
 * Checks how renderer states turn into device calls. Values pass through a cache that filters
 * repeats, modes are translated into device states, and camera and texture bindings are resolved
 * on the way. The tests set states through the fixture, then compare the recorded calls, the
 * device's own values and the captured message boxes. getState reads the cached side and
 * getRenderState the device side, and some tests depend on the two differing. Recorded calls are
 * cleared after the preparation so that counts cover just the step under test.
 */
#include <gtest/gtest.h>

#include "tests/support/renderTestFixture.h"

using renderTest::fixture;

namespace {

// With both pointers null it stands for a texture with nothing loaded. It does not own what it
// points to; the test releases the device texture.
class fakeTexture : public simTextureBinding {
public:
    gfxTexture* flat = nullptr;
    gfxTexture* cube = nullptr;
    gfxTexture* getDeviceTexture() const override { return flat; }
    gfxTexture* getDeviceCubeTexture() const override { return cube; }
};

// The view, orientation and translation matrices all differ, so the resulting view shows which one
// was taken.
class fakeCamera : public simCameraBinding {
public:
    simMatrix getViewMatrix() const override { return simMatrixTranslation(1, 2, 3); }
    simMatrix getOrientationMatrix() const override { return simMatrixRotationY(0.5f); }
    simMatrix getTranslationMatrix() const override { return simMatrixTranslation(-1, -2, -3); }
    simVector3 getPosition() const override { return {1, 2, 3}; }
    simVector3 getLookVector() const override { return {0, 0, 1}; }
    simVector3 getUpVector() const override { return {0, 1, 0}; }
    void getViewportRect(int& x, int& y, int& w, int& h) const override { x = 10; y = 20; w = 100; h = 50; }
};

}  // namespace

TEST(SimRendererState, SameValueReachesTheDeviceOnce) {
    fixture f;
    f.createGraphics();
    gfxTexture* t = nullptr;
    ASSERT_EQ(f.device()->createTexture(4, 4, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &t), gfxOk);
    fakeTexture tex;
    tex.flat = t;
    f.calls().clear();
    f.renderer()->stats.resetCounters();
    f.state()->setState(simRenderState_texture0, &tex);
    f.state()->setState(simRenderState_texture0, &tex);
    EXPECT_EQ(f.count("setTexture 0 "), 1u);
    // The counter follows the device calls and not the requests: two identical sets count as one
    // change.
    EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::textureChanges], 1);
    f.state()->setState(simRenderState_depthWrite, 0);
    f.state()->setState(simRenderState_depthWrite, 0);
    EXPECT_EQ(f.count("setRenderState 14 0"), 1u);
    // Texture ids 2..6 bind stages 3..7.
    f.state()->setState(simRenderState_texture2, &tex);
    EXPECT_EQ(f.count("setTexture 4 "), 1u);
    // A texture with nothing loaded leaves the stage alone and counts nothing.
    fakeTexture empty;
    f.calls().clear();
    f.state()->setState(simRenderState_texture1, &empty);
    EXPECT_EQ(f.count("setTexture"), 0u);
    // Two changes in total: one for texture0 and one for texture2. The empty texture added none.
    EXPECT_EQ(f.renderer()->stats.counters[simRenderStats::textureChanges], 2);
    // Both stages are emptied while the texture still exists, before the test gives up its
    // reference. The cast says which kind of binding the null stands for, since materials and
    // cameras are passed by pointer too.
    f.state()->setState(simRenderState_texture0, static_cast<const simTextureBinding*>(nullptr));
    f.state()->setState(simRenderState_texture2, static_cast<const simTextureBinding*>(nullptr));
    t->release();
}

TEST(SimRendererState, SaveAndRestore) {
    fixture f;
    f.createGraphics();
    f.state()->saveState(simRenderState_all);
    f.calls().clear();
    f.state()->restoreState(simRenderState_all);
    EXPECT_TRUE(f.calls().empty());  // nothing changed since the save
    // Just the fog state is saved here, while two states change afterwards. The restore has to
    // undo fog with a single call and leave the blend mode at its new value.
    f.state()->saveState(simRenderState_fogEnable);
    f.state()->setState(simRenderState_fogEnable, 1);
    f.state()->setState(simRenderState_blendMode, 1);
    f.calls().clear();
    f.state()->restoreState(simRenderState_fogEnable);
    EXPECT_EQ(f.calls(), (std::vector<std::string>{"setRenderState 28 0"}));
    EXPECT_EQ(f.state()->getState(simRenderState_blendMode), 1u);
}

TEST(SimRendererState, InvalidIdsAndModesAreReported) {
    fixture f;
    f.createGraphics();
    f.state()->setState(40, 1);
    f.state()->setState(21, 7);
    f.state()->setState(simRenderState_backfaceCullMode, 5);
    ASSERT_EQ(f.boxes.shown.size(), 3u);
    EXPECT_EQ(f.boxes.shown[0].text, "simRendererState::setState - state Id not found [40]");
    EXPECT_EQ(f.boxes.shown[1].text, "simRendererState::setState - state Id not found [21]");
    EXPECT_EQ(f.boxes.shown[2].text, "simRendererState::setState - simRenderState_backfaceCullMode - invalid mode");
    EXPECT_EQ(f.state()->getState(21), 7u);  // id 21 was cached before the report
    // The refused mode is cached too, yet the device keeps its earlier mode. After such a report
    // getState no longer describes the device.
    EXPECT_EQ(f.state()->getState(simRenderState_backfaceCullMode), 5u);
    EXPECT_EQ(f.device()->getRenderState(gfxRS::cullMode), static_cast<uint32_t>(gfxCull::none));
}

TEST(SimRendererState, ModesMapToDeviceStates) {
    fixture f;
    f.createGraphics();
    auto* d = f.device();
    // A row checks one device state, though a mode may write several. The rows run in order on one
    // device with no reset between them. The texture factor alpha goes into the top byte: 0x80
    // becomes 0x80000000.
    struct Case {
        int id;
        uint32_t value;
        uint32_t deviceState, deviceValue;
    } cases[] = {
        {simRenderState_backfaceCullMode, 1, gfxRS::cullMode, gfxCull::cw},
        {simRenderState_backfaceCullMode, 2, gfxRS::cullMode, gfxCull::ccw},
        {simRenderState_blendMode, 1, gfxRS::destBlend, gfxBlend::one},
        {simRenderState_blendMode, 2, gfxRS::srcBlend, gfxBlend::zero},
        {simRenderState_shadeMode, 0, gfxRS::shadeMode, gfxShade::flat},
        {simRenderState_textureFactorAlpha, 0x80, gfxRS::textureFactor, 0x80000000u},
        {simRenderState_stencilMode, 2, gfxRS::stencilPass, gfxStencilOp::replace},
        {simRenderState_stencilMode, 6, gfxRS::ccwStencilPass, gfxStencilOp::decr},
        {simRenderState_fogColour, 0xFF102030u, gfxRS::fogColor, 0xFF102030u},
    };
    for (const auto& c : cases) {
        f.state()->setState(c.id, c.value);
        EXPECT_EQ(d->getRenderState(c.deviceState), c.deviceValue) << "id " << c.id << " value " << c.value;
    }
    // One renderer state drives both the colour and the alpha operation of stage 1.
    f.state()->setState(simRenderState_textureFactorMode, 1);
    EXPECT_EQ(d->getTextureStageState(1, gfxTSS::colorOp), static_cast<uint32_t>(gfxTop::blendFactorAlpha));
    EXPECT_EQ(d->getTextureStageState(1, gfxTSS::alphaOp), static_cast<uint32_t>(gfxTop::selectArg2));
}

TEST(SimRendererState, ResetLeavesStatesOnTheDeviceAndTexturesCleared) {
    fixture f;
    f.createGraphics();
    gfxTexture* t = nullptr;
    ASSERT_EQ(f.device()->createTexture(4, 4, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &t), gfxOk);
    fakeTexture tex;
    tex.flat = t;
    f.state()->setState(simRenderState_texture0, &tex);
    f.state()->setState(simRenderState_fogEnable, 1);
    f.state()->setState(simRenderState_backfaceCullMode, 1);
    f.device()->simulateDeviceLoss();
    // The loss is noticed by presenting; handleLostDevice then does the reset.
    f.renderer()->present(nullptr);
    ASSERT_TRUE(f.renderer()->handleLostDevice());
    // Fog and culling must be on the device again after the reset without being set anew.
    EXPECT_EQ(f.device()->getRenderState(gfxRS::fogEnable), 1u);
    EXPECT_EQ(f.device()->getRenderState(gfxRS::cullMode), static_cast<uint32_t>(gfxCull::cw));
    EXPECT_EQ(f.device()->getTexture(0), nullptr);
    // The cached texture has to be cleared along with the device's. If the old binding stayed in
    // the cache, setting the same texture again would be filtered as a repeat and the stage would
    // remain empty.
    EXPECT_EQ(f.state()->getState(simRenderState_texture0), 0u);
    t->release();
}

TEST(SimRendererState, TransformsAndViewMatrixFromCamera) {
    fixture f;
    f.createGraphics();
    simMatrix world = simMatrixTranslation(5, 0, 0), view = simMatrixRotationY(1.0f), proj = simMatrixScaling(2, 2, 1);
    f.renderer()->setTransform(simTransform_world, &world);
    f.renderer()->setTransform(simTransform_view, &view);
    f.renderer()->setTransform(simTransform_projection, &proj);
    simMatrix wvp;
    f.renderer()->getTransform(simTransform_worldViewProjection, wvp);
    // Combined matrices multiply in the order world, view, projection; the three differ, so a
    // swapped order would show.
    EXPECT_EQ(wvp, world * view * proj);
    f.renderer()->setTransform(3, &world);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, "simRenderer::setTransform-transform error");
    simMatrix kept;
    f.renderer()->getTransform(simTransform_worldView, kept);
    // The refused id 3 must leave the stored matrices as they were.
    EXPECT_EQ(kept, world * view);
    // No current camera: the view becomes identity whatever the mode.
    f.state()->setState(simRenderState_viewMatrix, 2);
    f.state()->setState(simRenderState_viewMatrix, 0);
    f.renderer()->getTransform(simTransform_view, kept);
    EXPECT_EQ(kept, simMatrix());
    fakeCamera camera;
    g_graphics->currentCamera = &camera;
    f.state()->setState(simRenderState_viewMatrix, 2);
    f.renderer()->getTransform(simTransform_view, kept);
    // Mode 2 takes the camera's translation matrix, whose signs are opposite to those of its view
    // matrix.
    EXPECT_EQ(kept, simMatrixTranslation(-1, -2, -3));
    f.state()->setState(simRenderState_viewportCamera, &camera);
    EXPECT_EQ(f.device()->getViewport().x, 10u);
    EXPECT_EQ(f.device()->getViewport().height, 50u);
    // The camera is a local declared after the fixture, so it is destroyed first. The global
    // pointer is cleared before that happens.
    g_graphics->currentCamera = nullptr;
}

TEST(SimRendererState, ViewportChecks) {
    fixture f;
    f.createGraphics();
    // A negative origin and a zero width are both ignored, so the viewport keeps the full 800
    // width from start-up.
    f.renderer()->setViewport(-1, 0, 10, 10);
    f.renderer()->setViewport(0, 0, 0, 10);
    EXPECT_EQ(f.device()->getViewport().width, 800u);
    // Past the render area: cut to it (the device would refuse the rest).
    f.renderer()->setViewport(0, 0, 900, 10);
    EXPECT_EQ(f.device()->getViewport().width, 800u);
    EXPECT_EQ(f.device()->getViewport().height, 10u);
    EXPECT_TRUE(f.app->getStatus());
}
