#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnCamera.h"
#include "app/core/zarnGraphics.h"
#include "app/model/zarnObject.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/site/vxFlyingSite.h"
#include "app/widgets/vxBinoculars.h"
#include "engine/core/simScriptManager.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simEffectsHeader.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneRenderer.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// What a pilot sees of a model in the running program: a model at rest is drawn with its hidden
// parts hidden, a played model is lit and painted like the live one and its playback colour tints
// only it, the binoculars show the model, and every drawing extra leaves the renderer as it found
// it, so that the model drawn after it looks the same.
namespace {

using picture = frameCapture::picture;
using pixelMask = std::vector<bool>;

const char* const idleSticks = "interval 10\n0 128 128 0 128 0 0 0 0\n";

// The pixels where two pictures of one size differ by more than the tolerance in a channel.
pixelMask differingPixels(const picture& a, const picture& b, int tolerance = 24) {
    pixelMask out(size_t(a.width) * a.height, false);
    for (size_t p = 0; p < out.size() && p * 3 + 2 < b.rgb.size(); ++p)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(a.rgb[p * 3 + k]) - int(b.rgb[p * 3 + k])) > tolerance) out[p] = true;
    return out;
}

int countOf(const pixelMask& m) { return int(std::count(m.begin(), m.end(), true)); }

// The mean of red, green and blue over the masked pixels of a picture.
double meanBrightness(const picture& p, const pixelMask& m) {
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i]) {
            sum += (p.rgb[i * 3] + p.rgb[i * 3 + 1] + p.rgb[i * 3 + 2]) / 3.0;
            ++n;
        }
    return n ? sum / n : 0;
}

// Masked pixels whose blue stands clearly above red: the "blue" scheme's paint.
int bluePixels(const picture& p, const pixelMask& m) {
    int n = 0;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i] && p.rgb[i * 3 + 2] > p.rgb[i * 3] + 40) ++n;
    return n;
}

// Every leaf of the model whose node has that name gets that alpha (0 hides it).
void setNodeAlpha(zarnObject& model, const std::string& node, int alpha, bool others) {
    for (simSceneLeaf* leaf : model.leaves) {
        const bool named = leaf->name == node;
        if (named != others) leaf->setColour(leaf->colour.red, leaf->colour.green, leaf->colour.blue, alpha);
    }
}

// The program with "pittsSpecial" standing on its start in the chosen scheme, the loading screen
// gone.
struct restingProgram {
    testSupport::tempFolder user;
    std::unique_ptr<flightSession> session;
    explicit restingProgram(const std::string& scheme, const std::string& extraOptions = "") {
        flightRunOptions o = recorderProgram(user.path(),
                                             "options.default_model_1 = { \"pittsSpecial\", \"Default\", \"" + scheme +
                                                 "\" }\noptions.weather_useFlyingSiteConditions = 0\n" + extraOptions,
                                             1);
        o.transmitter = idleSticks;
        o.quitAtEnd = false;
        session = std::make_unique<flightSession>(o);
        // The model settles on its start, the loading screen goes; of these frames only the last
        // is drawn, as nothing looks at the others (drawing is most of a frame's time here).
        if (session->started())
            for (int i = 1; i <= 150; ++i) session->frame(i == 150);
    }
    zarnObject* model() const { return session->app->getModel(0); }
    picture frame() {
        session->frames(1);
        return frameCapture::lastFrame();
    }
};

// The pixels the live model covers: the frame with it against the frame without it.
pixelMask liveModelPixels(restingProgram& p) {
    const picture with = p.frame();
    p.model()->visible = false;
    const picture without = p.frame();
    p.model()->visible = true;
    return differingPixels(with, without);
}

// The undercarriage legs, drawn in the whole model (visible) and alone (every pixel of them):
// a leg behind the fuselage or inside it is partly hidden, so fewer of its pixels show in the
// whole model. `grab` takes the part of the frame to look at.
struct legPixels {
    int visible = 0, alone = 0;
};
legPixels undercarriageLegs(restingProgram& p, const std::function<picture()>& grab) {
    zarnObject& m = *p.model();
    legPixels out;
    // The frame with the legs and the rest of the model each shown (255) or hidden (0).
    const auto drawn = [&](int legs, int rest) {
        setNodeAlpha(m, "gearLegs", legs, false);
        setNodeAlpha(m, "gearLegs", rest, true);
        p.frame();
        return grab();
    };
    const picture whole = drawn(255, 255), withoutLegs = drawn(0, 255), legsAlone = drawn(255, 0),
                  nothing = drawn(0, 0);
    drawn(255, 255);
    out.visible = countOf(differingPixels(whole, withoutLegs));
    out.alone = countOf(differingPixels(legsAlone, nothing));
    return out;
}

}  // namespace

// The model at rest, seen by the pilot from its standpoint: the legs of the undercarriage that
// stand behind the fuselage (and the tail leg inside it) are hidden where the fuselage is in front;
// every drawn leaf of the model is depth tested and writes its depth, whatever the loading screen
// left when the leaves were made.
TEST(ModelDrawing, TheHiddenPartsOfAModelAtRestAreNotDrawn) {
    restingProgram p("Default");
    ASSERT_TRUE(p.session->started());
    ASSERT_NE(p.model(), nullptr);
    for (const simSceneLeaf* leaf : p.model()->leaves) {
        if (leaf->kind != 0 || !leaf->renderable) continue;
        EXPECT_EQ(leaf->states[simSceneRenderer::depthFunction], 4u) << leaf->name;
        EXPECT_EQ(leaf->states[simSceneRenderer::depthWrite], 1u) << leaf->name;
    }
    const legPixels legs = undercarriageLegs(p, [] { return frameCapture::lastFrame(); });
    ASSERT_GT(legs.alone, 20) << "the legs are in view";
    // Hidden: at least a tenth of the legs' pixels lie behind the fuselage and the lower wing.
    EXPECT_LT(legs.visible, legs.alone * 9 / 10) << "visible " << legs.visible << " of " << legs.alone;
}

// A recording of the model in "blue" played back beside it, paused: the played model is lit and
// painted like the live one (its pixels as bright, within a quarter, and blue), and its playback
// colour tints it alone: with the colour at red the site and the live model outside the played
// model (and its edge) stay as they were with white.
TEST(ModelDrawing, APlayedModelIsDrawnLikeTheLiveOneAndItsColourTintsOnlyIt) {
    restingProgram p("blue");
    ASSERT_TRUE(p.session->started());
    zarnObject* live = p.model();
    ASSERT_NE(live, nullptr);
    const pixelMask liveMask = liveModelPixels(p);
    ASSERT_GT(countOf(liveMask), 100) << "the live model is in view";

    // Recorded standing, and played back 4 m to the pilot's right of the live model.
    zarnCamera* camera = p.session->app->playerCameras[0];
    ASSERT_NE(camera, nullptr);
    simVector3 look = camera->getLookVector();
    look.y = 0;
    look = simVec3Normalize(look);
    const simVector3 right(look.z, 0, -look.x);
    const simVector3 offset = right * 400.0f;
    ASSERT_TRUE(playRecordedCopy(live, offset));
    vxFlightRecorder* r = g_flightRecorder;
    p.frame();

    // The played model's pixels: the frame with its drawing against the frame without.
    zarnGraphics::extraDrawing& x = g_zarnGraphics->extras;
    const auto pass1 = x.recorderModelsPass1, pass2 = x.recorderModelsPass2;
    const picture white = p.frame();
    x.recorderModelsPass1 = nullptr;
    x.recorderModelsPass2 = nullptr;
    const picture without = p.frame();
    x.recorderModelsPass1 = pass1;
    x.recorderModelsPass2 = pass2;
    // The played model's pixels and their neighbours (its edges blend with the site).
    const pixelMask drawn = differingPixels(white, without);
    pixelMask playedMask = drawn;
    for (int y = 1; y + 1 < white.height; ++y)
        for (int x = 1; x + 1 < white.width; ++x)
            if (drawn[size_t(y) * white.width + x])
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) playedMask[size_t(y + dy) * white.width + x + dx] = true;
    ASSERT_GT(countOf(playedMask), 100) << "the played model is in view";
    frameCapture::keep(white, "playedBesideLive_white");

    const picture now = p.frame();
    const double liveBrightness = meanBrightness(now, liveMask), playedBrightness = meanBrightness(white, drawn);
    EXPECT_GT(playedBrightness, liveBrightness * 0.75) << "played " << playedBrightness << ", live " << liveBrightness;
    EXPECT_LT(playedBrightness, liveBrightness * 1.25) << "played " << playedBrightness << ", live " << liveBrightness;
    EXPECT_GT(bluePixels(white, drawn), countOf(drawn) / 5) << "the played model shows the blue scheme";
    EXPECT_GT(bluePixels(now, liveMask), countOf(liveMask) / 5) << "the live model shows the blue scheme";

    // The playback colour at red: the played model turns red, nothing else changes.
    simColour red;
    red.set(255, 255, 0, 0);
    r->playbackColour = red;
    const picture tinted = p.frame();
    frameCapture::keep(tinted, "playedBesideLive_red");
    int changedOutside = 0, redderInside = 0;
    for (size_t i = 0; i < playedMask.size(); ++i) {
        const uint8_t* a = &white.rgb[i * 3];
        const uint8_t* b = &tinted.rgb[i * 3];
        if (playedMask[i]) {
            if (b[0] > b[1] + 40 && b[0] > b[2] + 40) ++redderInside;
            continue;
        }
        if (std::abs(a[0] - b[0]) > 8 || std::abs(a[1] - b[1]) > 8 || std::abs(a[2] - b[2]) > 8) ++changedOutside;
    }
    // A few pixels along the played model's edge at most.
    EXPECT_LE(changedOutside, 24) << "the site and the live model keep their colours";
    EXPECT_GT(redderInside, countOf(drawn) / 3) << "the played model is tinted red";
    r->playbackColour.set(255, 255, 255, 255);
}

// The binoculars following the model at rest: the inset shows the model close up, lit and
// painted, with the legs behind its fuselage hidden there too.
TEST(ModelDrawing, TheBinocularInsetShowsTheModel) {
    restingProgram p("Default", "options.default_showBinoculars = 1\noptions.default_binoculars_dockPosition = 0\n"
                                "options.default_binoculars_position = { 480,20 }\n"
                                "options.default_binoculars_size = { 300,216 }\n");
    ASSERT_TRUE(p.session->started());
    ASSERT_NE(p.model(), nullptr);
    ASSERT_NE(g_binoculars, nullptr);
    const auto inset = [] {
        const picture frame = frameCapture::lastFrame();
        picture out;
        out.width = 294;
        out.height = 210;
        for (int y = 23; y < 233; ++y)
            for (int x = 483; x < 777; ++x)
                for (int k = 0; k < 3; ++k) out.rgb.push_back(frame.at(x, y)[k]);
        return out;
    };
    p.frame();
    EXPECT_TRUE(g_binoculars->drewTarget);
    const picture withModel = inset();
    frameCapture::keep(frameCapture::lastFrame(), "binocularsAtRest");
    p.model()->visible = false;
    p.frame();
    const picture withoutModel = inset();
    p.model()->visible = true;
    const pixelMask model = differingPixels(withModel, withoutModel);
    EXPECT_GT(countOf(model), 3000) << "the model fills the inset";
    EXPECT_GT(meanBrightness(withModel, model), 35) << "lit, not a dark silhouette";
    const legPixels legs = undercarriageLegs(p, inset);
    ASSERT_GT(legs.alone, 50) << "the legs are in the inset";
    // Seen close up from the side, less of them is behind the fuselage than from the standpoint.
    EXPECT_LT(legs.visible, legs.alone * 97 / 100) << "visible " << legs.visible << " of " << legs.alone;
}

namespace {

// Everything the renderer holds that a drawer could leave behind: every state id and the world,
// view and projection transforms.
struct rendererSnapshot {
    uintptr_t states[simRendererState::stateCount] = {};
    simMatrix transforms[3];
    static rendererSnapshot take() {
        rendererSnapshot s;
        simRendererState* st = g_graphics->renderer->state;
        std::memcpy(s.states, st->current, sizeof(s.states));
        for (int i = 0; i < 3; ++i) s.transforms[i] = st->transforms[i];
        return s;
    }
    // The ids that differ (with the values before and after) and the transforms that differ.
    std::vector<std::string> changedFrom(const rendererSnapshot& before) const {
        std::vector<std::string> out;
        for (int id = 1; id < simRendererState::stateCount; ++id)
            if (id != 21 && id != simRenderState_all && states[id] != before.states[id])
                out.push_back(std::to_string(id) + ":" + std::to_string(before.states[id]) + "->" +
                              std::to_string(states[id]));
        for (int i = 0; i < 3; ++i)
            if (std::memcmp(&transforms[i], &before.transforms[i], sizeof(simMatrix)) != 0)
                out.push_back("transform " + std::to_string(i));
        return out;
    }
};

std::string idList(const std::vector<std::string>& ids) {
    std::string s;
    for (const std::string& id : ids) s += id + " ";
    return s;
}

// The renderer states every drawn leaf of a model keeps and is drawn with, in leaf order.
std::vector<std::vector<uintptr_t>> drawnLeafStates(const zarnObject& model) {
    std::vector<std::vector<uintptr_t>> out;
    for (const simSceneLeaf* leaf : model.leaves)
        if (leaf->kind == 0 && leaf->renderable)
            out.emplace_back(leaf->states, leaf->states + simSceneRenderer::recordedStates);
    return out;
}

// Model > Reset as the pilot chooses it: the model is made again, its leaves with it, and
// stands on its start again. The model is made in the first frame's update, before anything is
// drawn; of the frames it takes to stand, only the last is drawn, as nothing looks at the others
// (drawing is most of a frame's time here).
void resetTheModel(restingProgram& p) {
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_resetModel", {"mainMenuBar", "gui_menu_model_reset"}));
    for (int i = 1; i <= 120; ++i) p.session->frame(i == 120);
}

}  // namespace

// Each drawing extra of the flight view, drawn through the call the frame makes, leaves every
// renderer state and transform as it found them; and a model made right after it (Model >
// Reset) is drawn exactly as one made after nothing was drawn: its leaves take the model's own
// states, not the extra's.
TEST(DrawingExtras, EachLeavesTheRendererAsItFoundItAndTheModelUnchanged) {
    restingProgram p("Default", "options.default_showBinoculars = 1\noptions.default_binoculars_dockPosition = 0\n"
                                "options.default_binoculars_position = { 10,380 }\n"
                                "options.default_binoculars_size = { 200,144 }\n"
                                "options.default_showVariometer = 1\noptions.default_variometer_dockPosition = 0\n"
                                "options.default_variometer_position = { 600,380 }\n"
                                "options.default_showSkyOrientation = 1\noptions.default_sunGlow = 1\n"
                                "options.default_showWindsock = 1\n"
                                "options.default_shadowQuality = \"High\"\n");
    ASSERT_TRUE(p.session->started());
    ASSERT_NE(p.model(), nullptr);
    // A paused playback of the model 4 m beside it, so that the recorder's drawing runs.
    ASSERT_TRUE(playRecordedCopy(p.model(), simVector3(400, 0, 0)));
    resetTheModel(p);
    const std::vector<std::vector<uintptr_t>> leafStates = drawnLeafStates(*p.model());
    ASSERT_FALSE(leafStates.empty());
    vxFlyingSite* site = g_zarnGraphics->flyingSite();
    ASSERT_NE(site, nullptr);
    ASSERT_NE(site->findFlag("windsock"), nullptr);
    const simLight* light = g_scene->lights.getFirstLight();

    struct extraCase {
        const char* name;
        std::function<void()> draw;
    };
    const extraCase cases[] = {
        {"shadow map", [] { g_scene->shadower.renderShadowMap(); }},
        {"planar shadows", [] { g_scene->shadower.renderPlanarShadows(); }},
        {"water", [site] { site->water.render(); }},
        {"glow",
         [] {
             g_scene->glowHandler.renderGlowSources();
             g_scene->glowHandler.composite();
         }},
        {"particles", [] { g_scene->effectsHeader->render(); }},
        {"model extras, streamers, smoke and wakes", [] { g_zarnGraphics->onOpaquePassEnd(nullptr); }},
        {"recorder",
         [light] {
             g_zarnGraphics->onNodePassEnd(nullptr);
             g_zarnGraphics->onSortedPassEnd(nullptr);
             g_zarnGraphics->onPlanarShadowsMarked(light);
         }},
        {"overlay, widgets and competition overlays", [] { g_zarnGraphics->onGuiRenderStart(); }},
        {"quick menu", [] { g_zarnGraphics->onGuiRenderEnd(); }},
        {"widget frame and binoculars", [] { g_binoculars->render(); }},
        {"sun glow", [site] { site->renderSunGlow(); }},
        {"sky-orientation grid", [site] { site->renderSkyOrientation(); }},
        {"flags and windsock", [site] { site->renderFlags(); }},
    };
    simRenderer* r = g_graphics->renderer;
    for (const extraCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn in a frame with the pilot's camera current, as the frame draws it.
        r->beginScene(false, false, false);
        simCamera* camera = g_scene->cameras.getCamera(0);
        ASSERT_NE(camera, nullptr);
        g_services.sceneRenderer->setCurrentCamera(camera, 0);
        camera->applyToRenderer();
        const rendererSnapshot before = rendererSnapshot::take();
        c.draw();
        EXPECT_EQ(idList(rendererSnapshot::take().changedFrom(before)), "") << "states left changed";
        r->closeScene();
        resetTheModel(p);
        ASSERT_NE(p.model(), nullptr);
        EXPECT_EQ(drawnLeafStates(*p.model()), leafStates) << "the new model's leaves took other states";
    }
}

// A flying site whose panorama pictures are missing (the site file alone, copied to the pilot's
// "Flying sites" folder): the site loads and is flown without them, each missing picture is
// reported in the log, and what the panorama does not cover is cleared every frame, so that
// nothing drawn before (here a magenta sheet over the whole window, as a closed dialog would
// leave) stays on the screen.
TEST(ModelDrawing, ASiteWithoutPanoramaPicturesLeavesNoEarlierFrame) {
    testSupport::tempFolder user;
    const std::string sites = user.path() + "/CorvaneSim/Flying sites";
    std::filesystem::create_directories(sites);
    testSupport::writeFile(sites + "/bareField.vxf", testSupport::readFile(std::string(CORVANE_PROGRAM_DIR) +
                                                                           "/resources/environments/flyingField/flyingField.vxf"));
    flightRunOptions o = recorderProgram(user.path(), "", 1);
    o.site = "bareField";
    o.transmitter = idleSticks;
    o.quitAtEnd = false;
    flightSession s(o);
    ASSERT_TRUE(s.started());
    // Of the frames that load the site and fade the loading screen out only the last is drawn.
    for (int i = 1; i <= 100; ++i) s.frame(i == 100);
    ASSERT_NE(g_zarnGraphics->flyingSite(), nullptr) << "flown without its pictures";
    EXPECT_FALSE(g_zarnGraphics->flyingSite()->panoramaCoversView());
    simRenderer* r = g_graphics->renderer;
    r->beginScene(false, false, false);
    r->drawRectangle({0, 0}, {800, 600}, 0xFFFF00FFu, nullptr);
    r->closeScene();
    s.frames(1);
    const picture frame = frameCapture::lastFrame();
    frameCapture::keep(frame, "siteWithoutPictures");
    int magenta = 0;
    for (size_t i = 0; i + 2 < frame.rgb.size(); i += 3)
        if (frame.rgb[i] > 200 && frame.rgb[i + 1] < 60 && frame.rgb[i + 2] > 200) ++magenta;
    EXPECT_EQ(magenta, 0);
    const std::string log = testSupport::readFile(user.path() + "/CorvaneSim/diagnostic.log");
    EXPECT_NE(log.find("ERROR: Panorama face not loaded = "), std::string::npos) << log;
}
