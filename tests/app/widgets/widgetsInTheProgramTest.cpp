#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/widgets/vxBinoculars.h"
#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxMessageBar.h"
#include "app/widgets/vxSimulationSpeedWidget.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"
#include "app/widgets/vxWidgetServices.h"
#include "app/widgets/vxWindCompass.h"
#include "engine/core/simCollection.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/core/headlessSimulator.h"

namespace {

// The program's options with every widget shown.
const char* const allShown =
    "options.default_showSimulationSpeed = 1\noptions.default_showController = 1\n"
    "options.default_showBinoculars = 1\noptions.default_showVariometer = 1\noptions.default_showWindCompass = 1\n"
    "options.default_showFlightInfo = 1\noptions.default_showMessageBar = 1\n";

struct widgetProgram : headlessSimulator {
    explicit widgetProgram(const std::string& extra) : headlessSimulator((installWidgetServices(), extra)) {}
    explicit widgetProgram(const restart& r) : headlessSimulator((installWidgetServices(), r)) {}
};

std::string optionsText(const std::string& root) {
    return testSupport::readFile(root + "/CorvaneSim/Settings/options.sim");
}

bool hasLine(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

TEST(WidgetsInTheProgram, TheApplicationCreatesAndDrawsThemAndAHiddenWidgetReleasesItsCollection) {
    widgetProgram p(allShown);
    ASSERT_TRUE(p.started());
    for (const vxWidget* w : std::initializer_list<const vxWidget*>{g_simulationSpeedWidget, g_flightInformation,
                                                                    g_variometer, g_windCompass, g_binoculars,
                                                                    g_transmitterDisplay, g_messageBar})
        ASSERT_NE(w, nullptr);
    p.frames(3);
    EXPECT_TRUE(g_windCompass->resourcesLoaded);
    ASSERT_NE(g_resources->getCollection("vxWindCompass"), nullptr);
    // The View menu's toggle hides it: its collection goes at the next frame, and comes back.
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleWindCompass", {"menu", "gui_menu_view_windCompass"}));
    p.frames(1);
    EXPECT_FALSE(g_windCompass->resourcesLoaded);
    const simCollection* released = g_resources->getCollection("vxWindCompass");
    EXPECT_TRUE(!released || released->members.empty());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleWindCompass", {"menu", "gui_menu_view_windCompass"}));
    p.frames(1);
    EXPECT_TRUE(g_windCompass->resourcesLoaded);
    ASSERT_NE(g_resources->getCollection("vxWindCompass"), nullptr);
    EXPECT_EQ(g_resources->getCollection("vxWindCompass")->members.size(), 4u);
    frameCapture::keep(frameCapture::lastFrame(), "widgetsInTheProgram");
}

// Placement, show flags, stick mode, mute, volume and the show-data flags changed through the
// widgets and the dialog are written at quit and read back value for value.
TEST(WidgetsInTheProgram, SettingsChangedThroughTheWidgetsSurviveARestart) {
    testSupport::tempFolder root;
    const std::string user = root.path() + "/CorvaneSim";
    writeReturningPilotOptions(user);
    {
        std::string options = optionsText(root.path());
        testSupport::writeFile(user + "/Settings/options.sim",
                               options + allShown + "options.default_windCompass_dockPosition = 0\n"
                                                    "options.default_windCompass_position = { 400,300 }\n");
    }
    float compassX = 0, compassY = 0;
    {
        widgetProgram p(headlessSimulator::restart{root.path()});
        ASSERT_TRUE(p.started());
        p.frames(2);
        // Drag the compass by (50, 40) with the mouse.
        const float x = g_windCompass->position.x, y = g_windCompass->position.y;
        p.moveMouse(x + 100, y + 100);
        g_input->mouse->setButton(0, true);
        p.moveMouse(x + 150, y + 140);
        g_input->mouse->setButton(0, false);
        p.frames(2);
        compassX = g_windCompass->position.x;
        compassY = g_windCompass->position.y;
        EXPECT_FLOAT_EQ(compassX, x + 50);
        EXPECT_FLOAT_EQ(compassY, y + 40);
        // Four clicks less one on the mode button (mode 2 -> 1), mute and volume down twice.
        const float tx = g_transmitterDisplay->position.x, ty = g_transmitterDisplay->position.y,
                    tw = g_transmitterDisplay->size.x;
        for (int i = 0; i < 3; ++i) {
            p.moveMouse(tx + 0.49f * tw, ty + 0.57f * tw);
            p.click();
            p.clock.advanceMs(1000);
        }
        EXPECT_EQ(g_transmitterDisplay->stickMode, 1);
        const float vx = g_variometer->position.x, vy = g_variometer->position.y, vw = g_variometer->size.x;
        for (auto b : {std::make_pair(0.62f, 0.93f), std::make_pair(0.77f, 0.98f), std::make_pair(0.77f, 0.98f)}) {
            p.moveMouse(vx + b.first * vw, vy + b.second * vw);
            p.click();
            p.clock.advanceMs(1000);
        }
        EXPECT_TRUE(g_variometer->muted);
        EXPECT_FLOAT_EQ(g_variometer->volume, 80);
        g_flightInformation->showOptions();
        ASSERT_NE(g_guiManager->getElement("check_windSpeed"), nullptr);
        g_guiManager->getElement("check_windSpeed")->setValue(1);
        g_guiManager->getElement("check_altitude")->setValue(0);
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("vxFlightInformation_func_onOptionsAccept", {}));
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleBinoculars", {"menu", "gui_menu_view_binoculars"}));
        p.frames(2);
    }
    const std::string saved = optionsText(root.path());
    EXPECT_TRUE(hasLine(saved, "options.default_transmitterDisplay_mode = 1")) << saved;
    EXPECT_TRUE(hasLine(saved, "options.default_variometer_muted = 1")) << saved;
    EXPECT_TRUE(hasLine(saved, "options.default_showBinoculars = 0")) << saved;
    {
        widgetProgram p(headlessSimulator::restart{root.path()});
        ASSERT_TRUE(p.started());
        EXPECT_FLOAT_EQ(g_windCompass->position.x, compassX);
        EXPECT_FLOAT_EQ(g_windCompass->position.y, compassY);
        EXPECT_EQ(g_transmitterDisplay->stickMode, 1);
        EXPECT_TRUE(g_variometer->muted);
        EXPECT_FLOAT_EQ(g_variometer->volume, 80);
        EXPECT_FALSE(g_zarnOptions->default_showBinoculars);
        EXPECT_TRUE(g_zarnOptions->default_showVariometer);
        EXPECT_TRUE(g_zarnOptions->default_flightInfo_showData[6]);
        EXPECT_FALSE(g_zarnOptions->default_flightInfo_showData[2]);
    }
}

// The flown model feeds the instruments through the application's host entries each step.
TEST(WidgetsInTheProgram, TheFollowedModelFeedsTheInstruments) {
    widgetProgram p(allShown);
    ASSERT_TRUE(p.started());
    p.frames(20);
    zarnObject* model = p.app->getModel(0);
    if (!model) GTEST_SKIP() << "no model without a transmitter";
    const simDynamicMath::vec3 position = model->getPosition();
    EXPECT_NEAR(g_variometer->modelPosition.y, position.y, 1.0);
    EXPECT_NEAR(g_flightInformation->flightData.position[1], position.y, 1.0);
}

}  // namespace
