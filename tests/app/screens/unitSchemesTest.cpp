#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/screens/zarnAttributeDialog.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/gui/simGuiWheel.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"

// Units as a pilot meets them: the scheme chosen on the first-start set-up, then every screen
// that shows a figure with a unit (the aircraft selection's description, the aircraft editor's
// attribute boxes, the in-flight tuning panel and the weather screen) shows it in that unit,
// and what the pilot types there reaches the model in its own units. The flight instruments
// are walked in both schemes by the widgets' tests.
namespace {

int unitRowOf(const std::string& name) {
    const auto& rows = zarnAttributeDialog::rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return int(i);
    return -1;
}

// The description line that begins with the label ("Weight: "); empty when there is none.
std::string descriptionLine(const std::string& label) {
    auto* box = dynamic_cast<simGuiTextBox*>(g_guiManager->getElement("textbox_aircraftDescription"));
    if (!box) return std::string();
    for (const auto& line : box->lines)
        if (line->text.rfind(label, 0) == 0) return line->text;
    return std::string();
}

// The number a variant file gives a field ("  newObjectType.Weight = 2.267962"); NAN when absent.
double variantNumber(const std::string& text, const std::string& field) {
    const std::string key = "newObjectType." + field + " = ";
    const size_t at = text.find(key);
    return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + key.size(), nullptr);
}

}  // namespace

TEST(UnitSchemes, EveryScreenShowsItsFiguresInTheChosenUnits) {
    struct schemeCase {
        int item;  // the scheme's row in the set-up's list
        const char *scheme, *weight, *length, *speed;
        double pound, foot, mph;  // the factors from the internal unit (1 for metric)
    };
    const schemeCase cases[] = {{0, "Metric", "kg", "m", "m/s", 1, 1, 1},
                                {1, "Imperial", "lb", "ft", "mph", 2.2046226, 3.2808399, 2.2369363}};
    const zarnApplicationServices saved = g_zarnServices;
    g_zarnServices.autoCheckForUpdates = [] {};  // the set-up's end starts no download here
    for (const schemeCase& c : cases) {
        SCOPED_TRACE(c.scheme);
        screenSimulator sim;
        ASSERT_TRUE(sim.started());
        screenMouse mouse{[&sim](int n) { sim.steps(n); }};
        g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");

        // The scheme chosen on the first-start set-up; the transmitter's set-up is left for later.
        g_scriptManager->runString("func_menu_initialSetup()");
        sim.steps(2);
        ASSERT_TRUE(mouse.clickWizard("Initial Setup", "next"));
        ASSERT_TRUE(mouse.clickWizard("Setup New Transmitter", "cancel"));
        ASSERT_TRUE(mouse.clickWizard("Initial Setup", "next"));
        g_scriptManager->runString("gui_setData('combo_units', " + std::to_string(c.item) +
                                   ") func_initialSetupWizard_unitsChanged()");
        ASSERT_TRUE(mouse.clickWizard("Initial Setup", "next"));
        ASSERT_TRUE(mouse.clickWizard("Initial Setup", "next"));
        sim.steps(1);
        ASSERT_EQ(openWizardNamed("Initial Setup"), nullptr);
        EXPECT_EQ(g_zarnOptions->default_units_scheme, c.scheme);
        EXPECT_EQ(g_zarnOptions->default_units_weight, c.weight);

        // The aircraft selection: 2.0 kg and 1.2 m for the biplane, a 1.3 m rotor for the helicopter.
        g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
        sim.steps(3);
        const struct {
            const char* model;
            const char* label;
            double value, factor;
            const char* unit;
        } described[] = {{"pittsSpecial", "Weight: ", 2.0, c.pound, c.weight},
                         {"pittsSpecial", "Wingspan: ", 1.2, c.foot, c.length},
                         {"kestrelHeli", "Rotor diameter: ", 1.3, c.foot, c.length}};
        for (const auto& d : described) {
            auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft"));
            ASSERT_NE(tree, nullptr);
            simGuiTreeViewBoxItem* item = tree->findItem(d.model);
            ASSERT_NE(item, nullptr) << d.model;
            tree->setSelectedItem(item, true, true);
            sim.steps(1);
            EXPECT_EQ(descriptionLine(d.label), utils::format("%s%0.1f%s", d.label, d.value * d.factor, d.unit)) << d.model;
        }
        g_scriptManager->runString("func_selectAircraft_cancel()");
        sim.steps(2);

        // The aircraft editor: each box in the pilot's unit with that unit beside it.
        g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
        g_scriptManager->runString("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')");
        sim.steps(3);
        const int weight = unitRowOf("Weight"), span = unitRowOf("Wingspan");
        ASSERT_GE(weight, 0);
        ASSERT_GE(span, 0);
        const struct {
            int row;
            double value, factor;
            const char* unit;
        } boxes[] = {{weight, 2.0, c.pound, c.weight}, {span, 1.2, c.foot, c.length}};
        for (const auto& b : boxes) {
            auto* box = dynamic_cast<simGuiEditBox*>(g_guiManager->getElement("attributeEditBox_" + std::to_string(b.row)));
            ASSERT_NE(box, nullptr);
            EXPECT_NEAR(box->getNumber(false), b.value * b.factor, 0.01) << b.unit;
            simGuiElement* unit = g_guiManager->getElement("attributeUnit_" + std::to_string(b.row));
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(unit->getText(), b.unit);
        }
        // The pilot types 5 into the weight, marks it for tuning in flight and presses Finished:
        // the variant holds 5 of the pilot's unit in kilograms.
        const std::string index = std::to_string(weight);
        simGuiElement* mark = g_guiManager->getElement("inflightEditableCheckbox_" + index);
        ASSERT_NE(mark, nullptr);
        mark->setValue(1);
        g_scriptManager->runString("func_editAircraft_valueChanged('inflightEditableCheckbox_" + index + "')");
        auto* weightBox = dynamic_cast<simGuiEditBox*>(g_guiManager->getElement("attributeEditBox_" + index));
        ASSERT_NE(weightBox, nullptr);
        weightBox->setNumber(5);
        ASSERT_TRUE(mouse.clickOn("buttonFinished"));
        sim.steps(2);
        ASSERT_EQ(g_guiManager->getElement("dialogEditAircraft"), nullptr);
        const std::string variant =
            testSupport::readFile(simResources::getSearchBase(1) + "/variants/fixedWing/pittsSpecial_Copy.vxv");
        EXPECT_NEAR(variantNumber(variant, "Weight"), 5 / c.pound, 1e-4) << variant;

        // The tuning panel shows the weight in the pilot's unit too.
        auto* tuned = dynamic_cast<simGuiEditBox*>(g_guiManager->getElement("Weight_inflightEditBox_0"));
        ASSERT_NE(tuned, nullptr);
        EXPECT_NEAR(tuned->getNumber(false), 5, 0.01);
        EXPECT_EQ(tuned->units, c.weight);
        auto* tunedWheel = dynamic_cast<simGuiWheel*>(g_guiManager->getElement("Weight_inflightWheel_0"));
        ASSERT_NE(tunedWheel, nullptr);
        EXPECT_EQ(tunedWheel->getText(), c.weight);
        EXPECT_NEAR(tunedWheel->rangeMax, 10 * c.pound, 1e-3);
        sim.app->clearInflightTuningItems();

        // The weather screen: wind speeds in the pilot's unit, up to 30 m/s.
        g_scriptManager->runString("func_menu_setupWeather('mainMenuBar', 'gui_menu_flyingsite_weather_change')");
        sim.steps(5);
        auto* wind = dynamic_cast<simGuiWheel*>(g_guiManager->getElement("wheel_windSpeed_base"));
        ASSERT_NE(wind, nullptr);
        EXPECT_EQ(wind->unitsText, c.speed);
        EXPECT_NEAR(wind->rangeMax, 30 * c.mph, 1e-3);
    }
    g_zarnServices = saved;
}

// Options files written by earlier first-start set-ups hold the pound as "lbs": it is read as
// "lb", and weights are shown converted.
TEST(UnitSchemes, AnOptionsFileWithLbsShowsPounds) {
    screenSimulator sim("options.default_units_scheme = \"Imperial\"\noptions.default_units_weight = \"lbs\"");
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(g_zarnOptions->default_units_weight, "lb");
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.steps(3);
    EXPECT_EQ(descriptionLine("Weight: "), "Weight: 4.4lb");
}
