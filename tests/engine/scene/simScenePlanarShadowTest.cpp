#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/simOptions.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simScene.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tests/engine/scene/sceneFixtures.h"

using effectTest::sceneFixture;

namespace {

// A graphics object whose planar-shadow hook marks a shadow of its own (as an application draws
// its models' extra shadows there) when asked to.
class markingGraphics : public simGraphics {
public:
    markingGraphics(float w, float h) : simGraphics(0, 0, w, h, 800, 600, 60, false, false, false, 1, 0, 1) {}
    void onPlanarShadowsMarked(const simLight*) override {
        if (mark) renderer->drawRectangle({10, 10}, {20, 20}, 0xff000000u, nullptr);
    }
    bool mark = false;
};

struct planarCase {
    const char* name;
    bool object, casts, hookMarks;
    size_t draws;  // draw calls of one frame
};

}  // namespace

// Without a shadow map the scene draws planar shadows: the casters mark the stencil, then one
// full-view rectangle darkens what they marked. When nothing was marked (no caster drawn and the
// graphics hook drew nothing) the rectangle would change no pixel and is not drawn.
TEST(ScenePlanarShadows, TheDarkeningIsDrawnOnlyWhenSomethingWasMarked) {
    const planarCase cases[] = {
        {"nothing in the scene", false, false, false, 0},
        {"an object that casts no shadow", true, false, false, 1},                  // its range only
        {"an object that casts a shadow", true, true, false, 3},                    // range, mark, darkening
        {"nothing in the scene, the hook marks", false, false, true, 2},            // hook's mark, darkening
    };
    for (const planarCase& c : cases) {
        SCOPED_TRACE(c.name);
        markingGraphics* graphics = nullptr;
        sceneFixture s(renderTest::fixture::recording, 800, 600, [&graphics](float w, float h) {
            graphics = new markingGraphics(w, h);
            return graphics;
        });
        ASSERT_NE(graphics, nullptr);
        graphics->mark = c.hookMarks;
        g_options->default_shadowQuality = "Lowest";
        g_scene->applyQualityOptions();
        ASSERT_EQ(g_scene->shadower.width, 0);
        g_scene->glowHandler.setEnabled(false);
        new effectTest::eyeCamera(simVector3(0, 2, 10));
        simVector3 direction(0, -1, -1);
        simColour white;
        white.set(255, 255, 255, 255);
        new simLight("sunlight", simLight::directionalLight, nullptr, &direction, 5000, 1, &white, &white, nullptr);
        simGeometry geometry(nullptr, "", "");
        ASSERT_TRUE(geometry.readFromMemory(geoWriter::encodeGeometry(sceneFixtures::modelWithRoots({{"body", 1}}))));
        effectTest::plainObject object;
        if (c.object) geometry.createSceneLeaves(g_scene, &object, nullptr, 0, c.casts, false);

        s.f.calls().clear();
        g_graphics->renderFrame(true, false);
        g_graphics->renderer->endScene(false, nullptr);
        EXPECT_EQ(s.f.count("drawPrimitive"), c.draws);
    }
}
