#include <gtest/gtest.h>

#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/screens/zarnSystemSettings.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "tests/app/screens/screenTestSupport.h"

// The system settings screen in the running program, opened from the main menu: its pages
// fill from the options and store into the working copy, Apply writes the options and
// applies what changed, Cancel keeps the options.
namespace {

struct systemSettings : ::testing::Test {
    screenSimulator sim;
    void SetUp() override {
        ASSERT_TRUE(sim.started());
        zarnSystemSettings::lastGroup() = 0;
        open();
    }
    void open() {
        g_scriptManager->runString("func_menu_systemSettings('mainMenuBar', 'gui_menu_system_programSetup')");
        sim.steps(1);
        ASSERT_NE(g_guiManager->getElement("dialog_systemSettings"), nullptr);
    }
    simGuiElement* element(const std::string& name) { return g_guiManager->getElement(name); }
    simGuiComboBox* combo(const std::string& name) { return dynamic_cast<simGuiComboBox*>(element(name)); }
    // The pilot picks the page's row in the list.
    void showPage(int g) {
        if (simGuiElement* list = element("list_settingsGroups")) list->setValueAndNotify(g, true);
    }
    void press(const char* handler) { g_scriptManager->runString(std::string(handler) + "()"); }
};

}  // namespace

TEST(SystemSettingsText, TextInParentheses) {
    const struct {
        const char* text;
        const char* unit;
    } cases[] = {
        {"Metres (m)", "m"}, {"Speed (m/s) (x)", "m/s"}, {"no unit", ""}, {"a) (b)", ""}, {"(open", "open"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(zarnSystemSettings::getTextInParentheses(c.text), c.unit) << c.text;
}

TEST(SystemSettingsText, LevelsAndSliderPositions) {
    const struct {
        int position;
        const char* level;
    } cases[] = {{0, "Low"}, {25, "Medium"}, {50, "High"}, {75, "Highest"}, {100, "Custom"}, {30, "fallback"}};
    for (const auto& c : cases) EXPECT_EQ(zarnSystemSettings::levelOfPosition(c.position, "fallback"), c.level);
    EXPECT_EQ(zarnSystemSettings::positionOfLevel("Highest"), 75);
    EXPECT_EQ(zarnSystemSettings::positionOfLevel("Unknown"), -1);
}

TEST_F(systemSettings, TheFirstOpeningShowsGeneralWithTheThemeAndTheNextTheLastPage) {
    EXPECT_EQ(zarnSystemSettings::currentGroup(), 0);
    ASSERT_NE(element("slider_cameraSpeed"), nullptr);
    EXPECT_FLOAT_EQ(element("slider_cameraSpeed")->getValue(), static_cast<float>(g_zarnOptions->default_cameraSpeed));
    simGuiElement* theme = element("radio_theme_0");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->getDataString(0), "default.thm");
    EXPECT_EQ(theme->getValue(), 1.0f);
    showPage(2);
    EXPECT_EQ(element("slider_cameraSpeed"), nullptr);
    ASSERT_NE(element("slider_soundVolume"), nullptr);
    press("func_systemSettings_cancel");
    sim.steps(1);
    EXPECT_EQ(element("dialog_systemSettings"), nullptr);
    open();
    EXPECT_EQ(zarnSystemSettings::currentGroup(), 2);
}

TEST_F(systemSettings, LevelsSetTheControlsAndAHandChangeMakesItCustom) {
    showPage(1);
    ASSERT_NE(element("slider_graphicsQuality"), nullptr);
    element("slider_graphicsQuality")->setValueAndNotify(0, true);
    EXPECT_EQ(element("check_reflections")->getValue(), 0.0f);
    EXPECT_EQ(combo("combo_shadow")->getText(), "Low");
    EXPECT_EQ(combo("combo_water")->getText(), "Low");
    EXPECT_EQ(combo("combo_scenery")->getText(), "Medium");
    element("slider_graphicsQuality")->setValueAndNotify(75, true);
    EXPECT_EQ(element("check_sunGlow")->getValue(), 1.0f);
    EXPECT_EQ(combo("combo_scenery")->getText(), "High");
    element("check_vsync")->setValue(0);
    element("check_reflections")->setValueAndNotify(0, true);
    EXPECT_EQ(element("slider_graphicsQuality")->getValue(), 100.0f);
    showPage(0);
    EXPECT_EQ(zarnSystemSettings::working().graphicsScheme, "Custom");
    EXPECT_FALSE(zarnSystemSettings::working().reflections);
}

TEST_F(systemSettings, ApplyWritesTheOptionsAndSetsShadowsOnlyWhenTheyChanged) {
    zarnApplicationServices saved = g_zarnServices;
    int shadowCalls = 0, mapSize = -1;
    g_zarnServices.setShadowSettings = [&](int size, bool, bool) {
        ++shadowCalls;
        mapSize = size;
    };
    showPage(1);
    press("func_systemSettings_apply");
    EXPECT_EQ(shadowCalls, 0);
    combo("combo_shadow")->selectItem(g_zarnOptions->default_shadowQuality == "High" ? "Low" : "High", false);
    const std::string chosen = combo("combo_shadow")->getText();
    press("func_systemSettings_apply");
    EXPECT_EQ(shadowCalls, 1);
    EXPECT_EQ(g_zarnOptions->default_shadowQuality, chosen);
    EXPECT_EQ(mapSize, chosen == "High" ? 512 : 256);
    g_zarnServices = saved;
}

TEST_F(systemSettings, UnitsFollowTheSchemeAndAHandChoiceMakesItCustom) {
    showPage(3);
    ASSERT_NE(combo("combo_distance"), nullptr);
    ASSERT_GT(combo("combo_distance")->getItemCount(), 1);
    combo("combo_scheme")->selectItem("Imperial", true);
    EXPECT_EQ(combo("combo_distance")->getValue(), 1.0f);
    EXPECT_EQ(combo("combo_angle")->getValue(), 0.0f);
    combo("combo_velocity")->setValueAndNotify(0, true);
    EXPECT_EQ(combo("combo_scheme")->getValue(), 2.0f);
    EXPECT_EQ(combo("combo_distance")->getValue(), 1.0f);
    press("func_systemSettings_accept");
    sim.steps(1);
    EXPECT_EQ(element("dialog_systemSettings"), nullptr);
    EXPECT_EQ(g_zarnOptions->default_units_distance, "ft");
    EXPECT_EQ(g_zarnOptions->default_units_velocity, "m/s");
    EXPECT_EQ(g_zarnOptions->default_units_scheme, "Custom");
}

TEST_F(systemSettings, CancelKeepsTheOptions) {
    const float volume = g_zarnOptions->default_masterVolume;
    showPage(2);
    element("slider_soundVolume")->setValue(volume > 50 ? 10.0f : 90.0f);
    press("func_systemSettings_cancel");
    sim.steps(1);
    EXPECT_EQ(g_zarnOptions->default_masterVolume, volume);
}

// The language dialog lists the languages, keeps the choice at once and confirms it in the
// chosen language; the settings' Language page shows the working language.
TEST_F(systemSettings, TheLanguageDialogKeepsTheChoiceAndConfirmsIt) {
    press("func_systemSettings_cancel");
    g_scriptManager->executeFile("GUI/scripts/system", "configLanguage.sim", 0);
    sim.steps(1);
    simGuiComboBox* languages = combo("comboLanguage");
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->getText(), "English");
    g_zarnOptions->language = "Unknown";
    press("func_configLanguage_accept");
    sim.steps(1);
    EXPECT_EQ(g_zarnOptions->language, "English");
    EXPECT_EQ(element("dialog_configureLanguage"), nullptr);
    simGuiElement* box = g_guiManager->getElementIn(element("messageBox_dialog"), "messageBox_label");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), zarnApplication::getText("gui_configLanguage_confirmText", "English"));
}
