#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utilsVectors.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneCameras.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// Split screen as pilots start it, each with his own transmitter on a scripted interface: two,
// three or four pilots enabled in the options before the start, or switched on in the
// split-screen set-up that the start opens and closed with its OK. Every pilot's view takes his
// place in the window (two: the top and the bottom half; three: the first pilot the top half, the
// others the bottom quarters; four: the quarters, row by row), the views tile the window, and
// each view shows that pilot's own model where his camera puts it, from the first frame, after a
// pilot joins or leaves, after a reset and after a model change.
namespace {

constexpr int windowWidth = 1024, windowHeight = 768;

struct place {
    int x, y, width, height;
};

// Each pilot's place in a 1024 x 768 window, by the number of pilots.
const place places[5][4] = {
    {},
    {{0, 0, 1024, 768}},
    {{0, 0, 1024, 384}, {0, 384, 1024, 384}},
    {{0, 0, 1024, 384}, {0, 384, 512, 384}, {512, 384, 512, 384}},
    {{0, 0, 512, 384}, {512, 0, 512, 384}, {0, 384, 512, 384}, {512, 384, 512, 384}},
};
// Two pilots side by side (the split-screen orientation of the View menu and the options).
const place sideBySide[2] = {{0, 0, 512, 768}, {512, 0, 512, 768}};

const char* const restingTransmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";

struct splitScreenProgram {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<flightSession> session;
    zarnApplication* app = nullptr;

    // The program started with `pilots` interfaces plugged in, each pilot with the stock "Mode 2"
    // profile and the biplane chosen, and pilots 2 to `pilots` enabled; the extra option lines
    // follow. Pilots 2 to 4 hold their sticks at rest, the first as his transmitter's script says.
    bool start(int pilots, const std::string& extraOptions = std::string(),
               const std::string& firstTransmitter = restingTransmitter) {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = firstTransmitter;
        if (pilots > 1) o.secondTransmitter = restingTransmitter;
        for (int k = 3; k <= pilots; ++k) o.furtherTransmitters.push_back(restingTransmitter);
        o.quitAtEnd = false;
        o.drawEvery = 50;
        o.width = windowWidth;
        o.height = windowHeight;
        o.extraOptions = extraOptions;
        session = std::make_unique<flightSession>(o);
        app = session->app;
        return session->started();
    }
    void frames(int n) { session->frames(n); }
    // The pilot's mouse on an element, and a menu entry chosen as the menu bar calls it.
    bool clickOn(const std::string& element) {
        screenMouse mouse{[this](int n) { frames(n); }};
        return mouse.clickOn(element);
    }
    static bool chooseMenuEntry(const std::string& handler, const std::string& key) {
        return g_scriptManager->callGlobalFunction(handler, {"mainMenuBar", key});
    }
    static bool isOpen(const std::string& element) { return g_guiManager->getElement(element) != nullptr; }
    // How often the diagnostic log holds the text.
    size_t countInLog(const std::string& text) const {
        const std::string log = testSupport::readFile(folder.path() + "/CorvaneSim/diagnostic.log");
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
};

std::string describe(int x, int y, int w, int h) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(w) + " x " + std::to_string(h);
}

int overlap(const place& a, const place& b) {
    const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Every pilot's view in his place, the views tiling the window, and no other view drawn.
void expectEachViewInItsPlace(zarnApplication& app, int pilots, const std::string& when, bool twoSideBySide = false) {
    simSceneCameras* scene = g_services.cameraHost ? g_services.cameraHost->getSceneCameras() : nullptr;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getCount(), pilots) << when << ": one view per pilot";
    std::vector<place> views;
    for (int k = 0; k < pilots; ++k) {
        zarnCamera* camera = app.playerCameras[k];
        ASSERT_NE(camera, nullptr) << when << ": pilot " << k + 1 << "'s view";
        place v{};
        camera->getViewportRect(v.x, v.y, v.width, v.height);
        const place& expected = twoSideBySide && pilots == 2 ? sideBySide[k] : places[pilots][k];
        EXPECT_EQ(describe(v.x, v.y, v.width, v.height),
                  describe(expected.x, expected.y, expected.width, expected.height))
            << when << ": pilot " << k + 1 << " of " << pilots;
        views.push_back(v);
    }
    long area = 0;
    for (size_t a = 0; a < views.size(); ++a) {
        area += long(views[a].width) * views[a].height;
        for (size_t b = a + 1; b < views.size(); ++b)
            EXPECT_EQ(overlap(views[a], views[b]), 0) << when << ": the views of pilots " << a + 1 << " and " << b + 1;
    }
    EXPECT_EQ(area, long(windowWidth) * windowHeight) << when << ": the views cover the window";
}

// Each pilot's model is drawn in his view where his camera puts it: the frame drawn without that
// model differs there. The frames are written as <name>.ppm and <name>_without<k>.ppm with
// CORVANE_KEEP_FRAMES=1.
void expectEachViewShowsItsModel(zarnApplication& app, int pilots, const std::string& name) {
    app.redraw();
    const frameCapture::picture with = frameCapture::lastFrame();
    ASSERT_EQ(with.width, windowWidth) << name;
    frameCapture::keep(with, name);
    for (int k = 0; k < pilots; ++k) {
        zarnObject* model = app.getModel(k);
        zarnCamera* camera = app.playerCameras[k];
        ASSERT_NE(model, nullptr) << name << ": pilot " << k + 1 << "'s model";
        ASSERT_NE(camera, nullptr) << name << ": pilot " << k + 1 << "'s view";
        place v{};
        camera->getViewportRect(v.x, v.y, v.width, v.height);
        const simViewport viewport{float(v.x), float(v.y), float(v.width), float(v.height), 0, 1};
        const simMatrix identity;
        const simDynamicMath::vec3 p = model->getPosition();
        simVector3 at;
        ASSERT_TRUE(utils::projectToScreen(simVector3(float(p.x), float(p.y), float(p.z)), at, &identity, &camera->view,
                                           &camera->projection, &viewport))
            << name << ": pilot " << k + 1 << "'s model is in front of his camera";
        EXPECT_TRUE(at.x >= v.x && at.x < v.x + v.width && at.y >= v.y && at.y < v.y + v.height)
            << name << ": pilot " << k + 1 << "'s model at (" << at.x << ", " << at.y << ") in his view "
            << describe(v.x, v.y, v.width, v.height);
        model->visible = false;
        app.redraw();
        model->visible = true;
        const frameCapture::picture without = frameCapture::lastFrame();
        frameCapture::keep(without, name + "_without" + std::to_string(k + 1));
        int changed = 0;
        for (int y = std::max(v.y, int(at.y) - 10); y < std::min(v.y + v.height, int(at.y) + 10); ++y)
            for (int x = std::max(v.x, int(at.x) - 10); x < std::min(v.x + v.width, int(at.x) + 10); ++x) {
                int d = 0;
                for (int c = 0; c < 3; ++c) d += std::abs(int(with.at(x, y)[c]) - int(without.at(x, y)[c]));
                changed += d > 30;
            }
        EXPECT_GT(changed, 20) << name << ": pilot " << k + 1 << "'s model is seen at (" << at.x << ", " << at.y
                               << ") in his view";
    }
}

void expectEachPilotFliesInHisPlace(splitScreenProgram& p, int pilots, const std::string& name,
                                    bool twoSideBySide = false) {
    expectEachViewInItsPlace(*p.app, pilots, name, twoSideBySide);
    expectEachViewShowsItsModel(*p.app, pilots, name);
}

struct optionsCase {
    int pilots;
    bool sideBySide;  // the option default_splitScreenOrientation
};
const optionsCase optionsCases[] = {{2, false}, {2, true}, {3, false}, {4, false}};

}  // namespace

// Two, three and four pilots enabled in the options (two also side by side): from the first frame
// each flies in his place; and so after the menu's reset, after the last pilot chose another model
// in the split-screen set-up that the model menu opens, after an interface was pulled out (its
// pilot leaves) and plugged in again (he comes back), and after the View menu's split-screen
// orientation entry.
TEST(splitScreenViews, PilotsEnabledInTheOptionsEachFlyInTheirPlace) {
    for (const optionsCase& c : optionsCases) {
        const int pilots = c.pilots;
        const std::string name = "splitScreen" + std::to_string(pilots) + (c.sideBySide ? "_sideBySide" : "");
        splitScreenProgram p;
        ASSERT_TRUE(p.start(pilots, c.sideBySide ? "options.default_splitScreenOrientation = 1\n" : "")) << name;
        p.frames(1);
        expectEachViewInItsPlace(*p.app, pilots, name + ", first frame", c.sideBySide);
        p.frames(60);  // past the loading screen's fade-out
        expectEachPilotFliesInHisPlace(p, pilots, name, c.sideBySide);

        const size_t built = p.countInLog("Creating model:");
        ASSERT_TRUE(splitScreenProgram::chooseMenuEntry("func_menu_resetModel", "gui_menu_model_reset"));
        p.frames(30);
        EXPECT_EQ(p.countInLog("Creating model:"), built + size_t(pilots)) << name << ": every pilot's model is built again";
        expectEachPilotFliesInHisPlace(p, pilots, name + "_reset", c.sideBySide);

        // The last pilot takes the helicopter through the set-up, which the model menu opens.
        ASSERT_TRUE(splitScreenProgram::chooseMenuEntry("func_menu_selectAircraft", "gui_menu_model_change"));
        p.frames(3);
        const std::string last = std::to_string(pilots);
        ASSERT_TRUE(p.clickOn("button_pilot" + last + "_selectAircraft")) << name;
        auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft"));
        ASSERT_NE(tree, nullptr) << name;
        simGuiTreeViewBoxItem* heli = tree->findItem("kestrelHeli");
        ASSERT_NE(heli, nullptr) << name;
        tree->setSelectedItem(heli, true, true);
        ASSERT_TRUE(p.clickOn("button_aircraftOk")) << name;
        ASSERT_TRUE(p.clickOn("button_splitScreenOk")) << name;
        p.frames(30);
        ASSERT_NE(p.app->getModel(pilots - 1), nullptr) << name;
        EXPECT_EQ(p.app->getModel(pilots - 1)->modelInfo.selection.modelName, "kestrelHeli") << name;
        expectEachPilotFliesInHisPlace(p, pilots, name + "_modelChange", c.sideBySide);

        // The second interface pulled out: the pilots are one fewer (the last one's interface is
        // gone), and with it plugged in again all fly again.
        p.session->unplugSecondInterface();
        p.frames(30);
        expectEachPilotFliesInHisPlace(p, pilots - 1, name + "_unplugged", c.sideBySide);
        p.session->plugSecondInterface();
        p.frames(30);
        expectEachPilotFliesInHisPlace(p, pilots, name + "_pluggedIn", c.sideBySide);

        if (pilots == 2) {
            ASSERT_TRUE(splitScreenProgram::chooseMenuEntry("func_toggleSplitScreenOrientation",
                                                            "gui_menu_view_toggleSplitScreenMode"));
            p.frames(2);
            expectEachPilotFliesInHisPlace(p, pilots, name + "_turned", !c.sideBySide);
        }
    }
}

// The pilots switched on in the split-screen set-up that the start opens (two, three or four
// interfaces plugged in), and its OK: each flies in his place. The last pilot switched off again
// in the set-up leaves the others in their places, and switched on again takes his own back.
TEST(splitScreenViews, PilotsSwitchedOnInTheSetUpEachFlyInTheirPlace) {
    for (int pilots : {2, 3, 4}) {
        const std::string name = "setUp" + std::to_string(pilots);
        splitScreenProgram p;
        ASSERT_TRUE(p.start(pilots,
                            "options.default_showHelperDialogs = { 0, 1, 0, 0 }\n"
                            "options.default_playerEnabled2 = 0\noptions.default_playerEnabled3 = 0\n"
                            "options.default_playerEnabled4 = 0\n"))
            << name;
        p.frames(60);
        ASSERT_TRUE(splitScreenProgram::isOpen("dialog_splitScreenSetup")) << name << ": the start opens the set-up";
        expectEachViewInItsPlace(*p.app, 1, name + ", one pilot");
        for (int k = 2; k <= pilots; ++k) ASSERT_TRUE(p.clickOn("check_pilot" + std::to_string(k) + "_enable")) << name;
        ASSERT_TRUE(p.clickOn("button_splitScreenOk")) << name;
        EXPECT_FALSE(splitScreenProgram::isOpen("dialog_splitScreenSetup")) << name;
        p.frames(1);
        expectEachViewInItsPlace(*p.app, pilots, name + ", first frame");
        p.frames(30);
        expectEachPilotFliesInHisPlace(p, pilots, name);

        // The last pilot leaves, and comes back.
        const std::string last = std::to_string(pilots);
        for (int now : {pilots - 1, pilots}) {
            ASSERT_TRUE(splitScreenProgram::chooseMenuEntry("func_menu_selectAircraft", "gui_menu_model_change"));
            p.frames(3);
            ASSERT_TRUE(p.clickOn("check_pilot" + last + "_enable")) << name;
            ASSERT_TRUE(p.clickOn("button_splitScreenOk")) << name;
            p.frames(30);
            expectEachPilotFliesInHisPlace(p, now, name + "_" + std::to_string(now) + "pilots");
        }
    }
}

// Pilot 2 chose pilot 1's start: his model waits until pilot 1 has taken off, while pilots 1 and 3
// fly. Then it is built, and pilot 2 flies in his own place, not in the one left after pilot 3's.
TEST(splitScreenViews, APilotWhoWaitsForHisStartGetsHisOwnPlace) {
    splitScreenProgram p;
    // Pilot 1 opens the throttle after a second: his biplane runs along the runway and climbs.
    ASSERT_TRUE(p.start(3, "options.default_modelStart_2 = { 0,0,0, 0,0, \"default 1\" }\n",
                        "interval 10\n0 128 128 0 128 0 0 0 0\n1000 128 140 255 128 0 0 0 0\n"));
    p.frames(60);
    EXPECT_EQ(p.app->getModel(1), nullptr) << "pilot 2's start is taken";
    ASSERT_NE(p.app->getModel(2), nullptr);
    for (int frame = 0; frame < 1000 && !p.app->getModel(1); ++frame) p.frames(1);
    ASSERT_NE(p.app->getModel(1), nullptr) << "pilot 2's model is built once pilot 1 has left the start";
    // While it waited, pilot 2's view was made for each try of his model, not for every frame.
    EXPECT_LE(p.countInLog("[simCamera-"), 3 + p.countInLog("Initial position not clear"));
    p.frames(30);
    expectEachPilotFliesInHisPlace(p, 3, "sharedStart");
}
