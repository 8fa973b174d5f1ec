#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnInflightTuningItem.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/screens/zarnAttributeDialog.h"
#include "app/screens/zarnScreens.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// Edit and fly: the pilot raises the roll authority of "pittsSpecial" on the editor while it
// shows "Default", renames the copy and presses Finished; the rebuilt model flies with the new
// value and a scripted aileron roll banks it further than the default model's in the same
// flight. Reopening shows the variant; deleting it returns to "Default".
namespace {

// Idle while the pilot edits, the standard take-off, then some aileron for 0.3 s in the climb.
const char* script =
    "interval 10\n"
    "0     128 128 0   128 0 0 0 0\n"
    "1500  128 166 255 140 0 0 0 0\n"
    "3500  128 128 255 128 0 0 0 0\n"
    "6000  170 128 255 128 0 0 0 0\n"
    "6300  128 128 255 128 0 0 0 0\n";

double typeNumber(const char* field) {
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    double v = -1;
    lua_getglobal(L, "objectType");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "pittsSpecial");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, field);
            if (lua_isnumber(L, -1)) v = lua_tonumber(L, -1);
        }
    }
    lua_settop(L, top);
    return v;
}

double bankOf(zarnApplication& app) {
    zarnObject* model = app.getModel(0);
    if (!model || !model->mainBody()) return 0;
    const auto f = model->forward, u = model->upVector;
    return std::atan2(double(u.z * f.x - u.x * f.z), double(u.y));
}

int rowOf(const std::string& name) {
    const auto& rows = zarnAttributeDialog::rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return int(i);
    return -1;
}

// The program with the screens, flying the script from a fresh user folder.
std::unique_ptr<flightSession> editAndFlySession(const std::string& userFolder) {
    installScreenSystems();
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = userFolder;
    o.transmitter = script;
    o.quitAtEnd = false;
    o.drawEvery = 10;
    return std::make_unique<flightSession>(o);
}

struct flight {
    testSupport::tempFolder folder;
    std::unique_ptr<flightSession> session;
    double bankAfterRoll = 0;

    // Both flights go through the editor, so that both models are rebuilt at the same moment;
    // only the roll authority differs.
    explicit flight(double rollAuthority) {
        session = editAndFlySession(folder.path());
        if (!session->started()) return;
        session->frames(30);
        editRollAuthority(rollAuthority);
        session->frames(620);  // to 6.5 s: the roll is done, the model still climbs
        bankAfterRoll = bankOf(*session->app);
    }

    void editRollAuthority(double value) {
        g_scriptManager->runString("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')");
        session->frames(2);
        auto* box = dynamic_cast<simGuiEditBox*>(g_guiManager->getElement("attributeEditBox_" + std::to_string(rowOf("rollAuthority"))));
        ASSERT_NE(box, nullptr);
        box->setNumber(value);
        ASSERT_EQ(g_zarnOptions->default_model[0].variantName, "Copy");
        simGuiElement* name = g_guiManager->getElement("edit_varName");
        name->setText("Quick");
        g_scriptManager->runString("func_editAircraft_variantNameChanged('edit_varName')");
        g_scriptManager->runString("func_editAircraft_apply()");
        session->frames(20);
    }
};

}  // namespace

TEST(EditAndFly, AnEditedVariantFliesAndIsDeletedBackToDefault) {
    flight plain(0.48);
    ASSERT_TRUE(plain.session && plain.session->started());
    const double plainBank = plain.bankAfterRoll;
    EXPECT_NEAR(typeNumber("rollAuthority"), 0.48, 1e-9);
    plain.session.reset();

    flight edited(0.95);
    ASSERT_TRUE(edited.session && edited.session->started());
    const std::string folder = simResources::getSearchBase(1) + "/variants/fixedWing/";
    EXPECT_TRUE(platformFiles::fileExists(folder + "pittsSpecial_Quick.vxv"));
    EXPECT_FALSE(platformFiles::fileExists(folder + "pittsSpecial_Copy.vxv"));
    EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("pittsSpecial", "Quick", "Default"));
    ASSERT_NE(edited.session->app->getModel(0), nullptr);
    EXPECT_NEAR(typeNumber("rollAuthority"), 0.95, 1e-9);
    // The same aileron banks both models one way; the edited one further.
    EXPECT_GT(std::fabs(plainBank), 0.05);
    EXPECT_GT(std::fabs(edited.bankAfterRoll), std::fabs(plainBank) * 1.3) << plainBank;

    // Reopened, the editor shows the variant; deleting it returns the pilot to "Default".
    g_scriptManager->runString("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')");
    edited.session->frames(2);
    auto* list = dynamic_cast<simGuiComboBox*>(g_guiManager->getElement("combo_variantList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getText(), "Quick");
    g_scriptManager->runString("func_editAircraft_delete()");
    EXPECT_FALSE(platformFiles::fileExists(folder + "pittsSpecial_Quick.vxv"));
    EXPECT_EQ(list->getText(), "Default");
    EXPECT_EQ(g_zarnOptions->default_model[0].variantName, "Default");
    g_scriptManager->runString("func_editAircraft_cancel()");
}

// Cancel undoes what the editor made since it opened: the copy made by New goes and the pilot
// flies the variant chosen before; a renamed and changed variant comes back under its name with
// its values. The pilot's clicks on New and Cancel do it.
TEST(EditAndFly, CancelUndoesWhatTheEditorMade) {
    testSupport::tempFolder folder;
    std::unique_ptr<flightSession> started = editAndFlySession(folder.path());
    flightSession& session = *started;
    ASSERT_TRUE(session.started());
    session.frames(30);
    screenMouse mouse([&session](int n) { session.frames(n); });
    const std::string variants = simResources::getSearchBase(1) + "/variants/fixedWing/pittsSpecial_";
    const auto openEditor = [&session] {
        g_scriptManager->runString("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')");
        session.frames(2);
    };
    const auto flownVariant = [&session] {
        zarnObject* model = session.app->getModel(0);
        return model ? model->modelSelection.variantName : std::string("(no model)");
    };
    ASSERT_EQ(flownVariant(), "Default");

    // New, then Cancel: no file is left and "Default" flies.
    openEditor();
    ASSERT_TRUE(mouse.clickOn("buttonNewVariant"));
    ASSERT_TRUE(platformFiles::fileExists(variants + "Copy.vxv"));
    ASSERT_EQ(g_zarnOptions->default_model[0].variantName, "Copy");
    ASSERT_TRUE(mouse.clickOn("buttonCancel"));
    session.frames(5);
    EXPECT_EQ(g_guiManager->getElement("dialogEditAircraft"), nullptr);
    EXPECT_FALSE(platformFiles::fileExists(variants + "Copy.vxv"));
    EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("pittsSpecial", "Default", "Default"));
    EXPECT_EQ(flownVariant(), "Default");

    // A variant of the pilot's own, kept with Finished.
    openEditor();
    ASSERT_TRUE(mouse.clickOn("buttonNewVariant"));
    g_scriptManager->runString("func_editAircraft_apply()");
    session.frames(5);
    ASSERT_EQ(flownVariant(), "Copy");
    const std::string kept = testSupport::readFile(variants + "Copy.vxv");
    ASSERT_FALSE(kept.empty());

    // Renamed and changed, then Cancel: the variant is back as it was, the renamed file gone.
    openEditor();
    simGuiElement* name = g_guiManager->getElement("edit_varName");
    ASSERT_NE(name, nullptr);
    name->setText("Renamed");
    g_scriptManager->runString("func_editAircraft_variantNameChanged('edit_varName')");
    ASSERT_TRUE(platformFiles::fileExists(variants + "Renamed.vxv"));
    auto* roll = dynamic_cast<simGuiEditBox*>(g_guiManager->getElement("attributeEditBox_" + std::to_string(rowOf("rollAuthority"))));
    ASSERT_NE(roll, nullptr);
    roll->setNumber(0.9);
    ASSERT_TRUE(mouse.clickOn("buttonCancel"));
    session.frames(5);
    EXPECT_FALSE(platformFiles::fileExists(variants + "Renamed.vxv"));
    EXPECT_EQ(testSupport::readFile(variants + "Copy.vxv"), kept);
    EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("pittsSpecial", "Copy", "Default"));
    EXPECT_EQ(flownVariant(), "Copy");
}

// The tuning panel's wheel of an attribute marked on the editor changes the item and the flying
// model's value; while player slot 0 holds no model it changes nothing.
TEST(EditAndFly, TheTuningWheelChangesNothingWithoutAModel) {
    testSupport::tempFolder folder;
    std::unique_ptr<flightSession> started = editAndFlySession(folder.path());
    flightSession& session = *started;
    ASSERT_TRUE(session.started());
    session.frames(30);
    screenMouse mouse([&session](int n) { session.frames(n); });
    g_scriptManager->runString("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')");
    session.frames(2);
    // The attribute's page is opened by its tab, then its in-flight mark is ticked.
    const std::string mark = "inflightEditableCheckbox_" + std::to_string(rowOf("pitchAuthority_SLIDER"));
    for (int tab = 0; g_guiManager->getElement(mark) && !g_guiManager->getElement(mark)->isVisible(); ++tab)
        ASSERT_TRUE(mouse.clickOn("headerCheckbox_" + std::to_string(tab)));
    ASSERT_TRUE(mouse.clickOn(mark));
    ASSERT_TRUE(mouse.clickOn("buttonFinished"));
    session.frames(20);
    ASSERT_NE(session.app->getModel(0), nullptr);
    ASSERT_EQ(session.app->inflightTuningItems.size(), 1u);
    const zarnInflightTuningItem* item = session.app->inflightTuningItems.front();
    simGuiElement* wheel = g_guiManager->getElement("pitchAuthority_SLIDER_inflightWheel_0");
    ASSERT_NE(wheel, nullptr);
    const auto flownValue = [] {
        g_scriptManager->runString("tunedValue = objectList[0] and objectList[0].type.pitchAuthority or -1");
        return screenLuaNumber("tunedValue");
    };
    // Turned as the wheel turns itself: its value, then its function.
    wheel->setValue(0.4f);
    wheel->activate();
    EXPECT_FLOAT_EQ(item->values[0], 0.4f);
    EXPECT_NEAR(flownValue(), 0.4, 1e-6);
    session.app->destroyModelInSlot(0);
    wheel->setValue(0.2f);
    wheel->activate();
    EXPECT_FLOAT_EQ(item->values[0], 0.4f) << "no model: nothing changes";
    session.app->clearInflightTuningItems();
}
