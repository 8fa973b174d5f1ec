#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/core/zarnOptions.h"
#include "app/site/vxWeather.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiWheel.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"

namespace {

simGuiListBox* setupList() { return dynamic_cast<simGuiListBox*>(g_guiManager->getElement("list_weatherSetups")); }

float wheelValue(const char* name) {
    simGuiWheel* w = dynamic_cast<simGuiWheel*>(g_guiManager->getElement(name));
    return w ? w->getValue() : NAN;
}

void openWeatherScreen(screenSimulator& sim) {
    g_scriptManager->runString("func_menu_setupWeather('mainMenuBar', 'gui_menu_flyingsite_weather_change')");
    sim.steps(5);
}

bool selectRow(const std::string& text) {
    simGuiListBox* l = setupList();
    if (!l) return false;
    l->selectItem(text);
    return static_cast<int>(l->getValue()) >= 0 && l->rows[size_t(l->getValue())] == text;
}

std::string userSetupsFolder() { return simResources::getSearchBase(1) + "/Weather Setups"; }

}  // namespace

// The menu entry opens the screen once; the list holds "Custom" and the program's set-ups
// (no empty row without user set-ups), "Custom" chosen and the wheels on the user's weather.
TEST(WeatherScreen, OpensFromTheMenuWithTheSetupsListed) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->weather_currentSetup = "Custom";
    vxWeatherConditions mine = g_zarnOptions->getUserWeather();
    mine.baseSpeed = 4.5f;
    mine.turbulence = 12;
    g_zarnOptions->setUserWeather(mine);
    openWeatherScreen(sim);
    openWeatherScreen(sim);
    EXPECT_EQ(liveElementsNamed("dialogSetupWeather"), 1);
    simGuiListBox* list = setupList();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->getTextCount(), 2);
    EXPECT_EQ(list->rows[0], "Custom");
    for (const std::string& row : list->rows) EXPECT_FALSE(row.empty());
    const std::vector<std::string> shipped = {"Calm", "Gusty afternoon", "Light breeze", "Strong wind", "Thermal soaring"};
    for (const std::string& name : shipped)
        EXPECT_NE(std::find(list->rows.begin(), list->rows.end(), name), list->rows.end()) << name;
    EXPECT_EQ(static_cast<int>(list->getValue()), 0);
    EXPECT_FLOAT_EQ(wheelValue("wheel_windSpeed_base"), 4.5f);
    EXPECT_FLOAT_EQ(wheelValue("wheel_turbulence"), 12);
}

// The wheels show their values as the pilot reads them: the default wind, straight from the
// north, reads "0" (its heading is a negative zero, which printed as "-0").
TEST(WeatherScreen, TheDefaultWindDirectionReadsZeroWithoutASign) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    openWeatherScreen(sim);
    for (const char* name : {"wheel_windDirection_base", "wheel_windDirection_gust"}) {
        simGuiWheel* w = dynamic_cast<simGuiWheel*>(g_guiManager->getElement(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(utils::formatForRange(w->getValue(), w->rangeMin, w->rangeMax), "0") << name;
    }
}

// Choosing a set-up turns the wheels to it; OK makes it the user's weather, in the options and
// in the running weather, and closes the screen.
TEST(WeatherScreen, ChosenSetupBecomesTheUsersWeather) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    openWeatherScreen(sim);
    ASSERT_TRUE(selectRow("Gusty afternoon"));
    sim.steps(2);
    EXPECT_FLOAT_EQ(wheelValue("wheel_windSpeed_base"), 6);
    EXPECT_FLOAT_EQ(wheelValue("wheel_windSpeed_gust"), 4);
    EXPECT_NEAR(wheelValue("wheel_windDirection_base"), 30, 0.1);
    EXPECT_FLOAT_EQ(wheelValue("wheel_gustFrequency"), 150);
    g_scriptManager->runString("func_setupWeather_finished()");
    sim.steps(2);
    EXPECT_EQ(g_guiManager->getElement("dialogSetupWeather"), nullptr);
    EXPECT_EQ(g_zarnOptions->weather_currentSetup, "Gusty afternoon");
    EXPECT_FLOAT_EQ(g_zarnOptions->getUserWeather().baseSpeed, 6);
    ASSERT_NE(sim.app->getWeather(), nullptr);
    EXPECT_FLOAT_EQ(sim.app->getWeather()->userConditions.baseSpeed, 6);
    EXPECT_FLOAT_EQ(sim.app->getWeather()->userConditions.turbulence, 35);
}

// Turning a wheel on a program set-up goes back to "Custom"; a saved set-up is listed after an
// empty row and chosen; the program's set-ups cannot be deleted, the user's can.
TEST(WeatherScreen, SaveAndDeleteSetups) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    openWeatherScreen(sim);
    ASSERT_TRUE(selectRow("Calm"));
    dynamic_cast<simGuiWheel*>(g_guiManager->getElement("wheel_turbulence"))->setValue(40);
    g_scriptManager->runString("func_setupWeather_wheelChanged()");
    EXPECT_EQ(setupList()->rows[size_t(setupList()->getValue())], "Custom");

    g_scriptManager->runString("func_setupWeather_saveSetup()");
    sim.steps(2);
    simGuiElement* name = g_guiManager->getElement("setupWeather_saveSetup_name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), "New weather setup");
    name->setText("Evening");
    g_scriptManager->runString("func_setupWeather_saveSetup_confirmed()");
    sim.steps(2);
    EXPECT_EQ(g_guiManager->getElement("setupWeather_saveSetup"), nullptr);
    EXPECT_TRUE(platformFiles::fileExists(userSetupsFolder() + "/Evening.vxw"));
    simGuiListBox* list = setupList();
    ASSERT_NE(list, nullptr);
    const auto empty = std::find(list->rows.begin(), list->rows.end(), std::string());
    ASSERT_NE(empty, list->rows.end());
    EXPECT_EQ(*(empty + 1), "Evening");
    EXPECT_EQ(list->rows[size_t(list->getValue())], "Evening");
    EXPECT_FLOAT_EQ(wheelValue("wheel_turbulence"), 40);

    ASSERT_TRUE(selectRow("Strong wind"));
    g_scriptManager->runString("func_setupWeather_deleteSetup()");
    sim.steps(2);
    EXPECT_NE(g_guiManager->getElement("messageBox_dialog"), nullptr);
    EXPECT_NE(std::find(list->rows.begin(), list->rows.end(), "Strong wind"), list->rows.end());
    g_resources->destroyCollection("currentErrorCollection");
    sim.steps(2);

    ASSERT_TRUE(selectRow("Evening"));
    g_scriptManager->runString("func_setupWeather_deleteSetup()");
    sim.steps(2);
    ASSERT_NE(g_guiManager->getElement("messageBox_dialog"), nullptr);
    g_scriptManager->runString("func_setupWeather_deleteSetup_confirmed()");
    sim.steps(2);
    EXPECT_FALSE(platformFiles::fileExists(userSetupsFolder() + "/Evening.vxw"));
    EXPECT_EQ(std::find(list->rows.begin(), list->rows.end(), "Evening"), list->rows.end());
    EXPECT_EQ(g_guiManager->getElement("messageBox_dialog"), nullptr);
}

// The screen as the program draws it, opened from the menu once the program has settled: the
// loading screen ("Creating flying site...") is gone from behind it.
TEST(WeatherScreen, Image) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    sim.steps(screenSimulator::framesUntilSettled);
    openWeatherScreen(sim);
    ASSERT_TRUE(selectRow("Thermal soaring"));
    mouse.moveTo(5, 5);
    sim.steps(10);
    EXPECT_EQ(loadingScreenDrawn(*sim.app), std::vector<std::string>());
    sim.app->redraw();
    frameCapture::keep(frameCapture::lastFrame(), "weatherScreen_full");
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "weatherScreen",
                                      "tests/app/screens/reference");
}
