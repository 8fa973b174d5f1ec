#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controls/vxControlInputText.h"
#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxProfileEditor.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// The profile editor in the real program, opened from the controls screen on the stock "Mode 2"
// profile, with a scripted transmitter: channel 1 held at three quarters right, the others
// centred, the throttle (3) at idle.
namespace {

struct profileEditor : ::testing::Test {
    testSupport::tempFolder folder;
    std::unique_ptr<flightSession> session;
    screenMouse mouse{[this](int n) { session->frames(n); }};

    void SetUp() override { start(1024, 768); }
    void start(int width, int height) {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = "interval 10\n0 223 128 0 128 128 128 128 128\n";
        o.drawEvery = 5;
        o.width = width;
        o.height = height;
        session = std::make_unique<flightSession>(o);
        ASSERT_TRUE(session->started());
        session->frames(10);
        run("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')");
        openEditorOn("Mode 2");
    }
    void openEditorOn(const std::string& profile) {
        auto* tree = static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("list_profiles"));
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(tree->findItem(profile), nullptr);
        tree->setSelectedItem(tree->findItem(profile), true, true);
        ASSERT_TRUE(mouse.clickOn("button_editProfile"));
        ASSERT_NE(g_guiManager->getElement("dialog_editControlProfile"), nullptr);
    }
    void run(const std::string& lua) {
        g_scriptManager->runString(lua);
        session->frames(2);
    }
    simGuiTable* table(bool simple) {
        return static_cast<simGuiTable*>(g_guiManager->getElement(simple ? "table_controlsSimple" : "table_controls"));
    }
    // The element of a control's row in a column ("Min", "Invert", "Input", ...).
    simGuiElement* cell(bool simple, const std::string& control, const std::string& column) {
        simGuiTable* t = table(simple);
        simGuiTableColumn* labels = t->getColumn("Control");
        for (int i = 0; i < labels->getCellCount(); ++i)
            if (labels->getCell(i)->element->getDataString(0) == control) return t->getColumn(column)->getCell(i)->element;
        return nullptr;
    }
    simGuiComboBox* input(bool simple, const std::string& control) {
        return static_cast<simGuiComboBox*>(cell(simple, control, "Input"));
    }
    // The pilot chooses an item of a row's input list.
    void choose(bool simple, const std::string& control, const std::string& item) {
        simGuiComboBox* list = input(simple, control);
        ASSERT_NE(list, nullptr) << control;
        ASSERT_GE(list->selectItem(item, true), 0) << item;
        session->frames(1);
    }
    void toggleInvert(bool simple, const std::string& control) {
        simGuiElement* box = cell(simple, control, "Invert");
        box->setValue(box->getValue() != 0 ? 0 : 1);
        run("func_editControlProfile_changed(" + simScriptManager::quoteText(box->getName()) + ")");
    }
    bool inverted(bool simple, const std::string& control) { return cell(simple, control, "Invert")->getValue() != 0; }
    std::string custom(const std::string& file) { return vxControlProfile::getProfilesFolder() + "/Custom/" + file; }
    void setName(const std::string& name) { g_guiManager->getElement("edit_profileName")->setText(name); }
    int boxes(const std::string& name = "messageBox_dialog") { return liveElementsNamed(name); }
};

}  // namespace

TEST_F(profileEditor, BuildsBothTablesWithTheirRowsAndInputLists) {
    EXPECT_EQ(table(false)->rowCount(), 33);
    EXPECT_EQ(table(true)->rowCount(), 9);
    EXPECT_EQ(input(false, "engine")->getItemCount(), 14);  // no keys for the engine
    EXPECT_EQ(input(false, "flaps")->getItemCount(), 15);
    EXPECT_EQ(input(false, "left_aileron")->getText(), "Controller channel 1");
    // The stock profile's simple mode is shown first; the detailed box switches.
    EXPECT_FALSE(table(false)->isVisible());
    EXPECT_TRUE(table(true)->isVisible());
    run("func_editControlProfile_modeChanged('check_detailedControls')");
    EXPECT_TRUE(table(false)->isVisible());
    EXPECT_FALSE(table(true)->isVisible());
    EXPECT_EQ(g_guiManager->getElement("check_detailedControls")->getValue(), 1);
    EXPECT_TRUE(g_zarnOptions->default_editControlProfile_detailedMode);
    run("func_editControlProfile_modeChanged('check_simpleControls')");
    EXPECT_TRUE(table(true)->isVisible());
}

// The editor in the smallest window the program offers (800 x 600).
struct profileEditorSmallWindow : profileEditor {
    void SetUp() override { start(800, 600); }
};

// Every input list of the rows in view opens inside the window: the rows in the middle of the
// table have room for a whole list of 15 sources neither below nor above them, and their lists
// show as many rows as fit, with a scroll bar, so the first source ("Unmapped") is not above
// the window's top where no pilot could choose it.
TEST_F(profileEditorSmallWindow, InputListsOpenInsideTheWindow) {
    run("func_editControlProfile_modeChanged('check_detailedControls')");
    simGuiTable* t = table(false);
    ASSERT_TRUE(t->isVisible());
    int opened = 0, shortLists = 0;
    for (simGuiTableElement* cellOfRow : t->getColumn("Input")->cells) {
        simGuiElement* e = cellOfRow->element;
        if (!e || e->getTypeName() != "simGuiComboBox" || !e->isVisible()) continue;  // headings, rows out of view
        auto* list = static_cast<simGuiComboBox*>(e);
        ASSERT_TRUE(mouse.clickOn(list));
        session->frames(2);
        ASSERT_TRUE(list->open) << list->getName();
        ++opened;
        if (list->visibleItems < 10) ++shortLists;
        EXPECT_GE(list->listTop, 0) << list->getName();
        EXPECT_LE(list->listTop + 16 + list->visibleItems * 30, 600) << list->getName();
        ASSERT_TRUE(mouse.clickOn(list));  // closes it again
        session->frames(2);
        ASSERT_FALSE(list->open) << list->getName();
    }
    EXPECT_GT(opened, 8);
    EXPECT_GT(shortLists, 0);  // some rows have no room for a whole list on either side
}

TEST_F(profileEditor, LiveBarsFollowTheTransmitterAndItsLossIsShownAfter250Ms) {
    session->frames(20);
    // Channel 1 at 223 of 0..255: about +0.75, a bar at about 0.87; the throttle at idle: 0.
    EXPECT_NEAR(cell(false, "right_aileron", "Status")->getValue(), 0.87f, 0.03f);
    EXPECT_NEAR(cell(false, "engine", "Status")->getValue(), 0.0f, 0.02f);
    choose(false, "flaps", "Static 50%");
    g_resources->destroyCollection("cannotEditStockMessageBoxCollection");  // the stock profile's copy
    session->frames(2);
    EXPECT_NEAR(cell(false, "flaps", "Status")->getValue(), 0.5f, 0.01f);
    session->stopTransmitter();
    session->frames(20);
    EXPECT_EQ(boxes(), 0);
    session->frames(8);
    EXPECT_EQ(boxes(), 1);
    session->startTransmitter();
    session->frames(3);
    EXPECT_EQ(boxes(), 0);
}

TEST_F(profileEditor, KeepsTheTwoTablesInStep) {
    // The first change of the stock profile makes a copy of the pilot's own.
    toggleInvert(true, "simple_aileron");
    EXPECT_EQ(boxes(), 1);
    g_resources->destroyCollection("cannotEditStockMessageBoxCollection");
    const bool reversed = inverted(true, "simple_aileron");
    EXPECT_EQ(inverted(false, "right_aileron"), reversed);
    EXPECT_EQ(inverted(false, "cyclic_roll"), reversed);
    EXPECT_EQ(inverted(false, "left_aileron"), !reversed);

    choose(false, "right_engine", "Controller channel 5");
    EXPECT_EQ(input(true, "simple_engine")->getText(), "Multiple inputs");
    EXPECT_FALSE(cell(true, "simple_engine", "Min")->isEnabled());
    // Saved and opened again, the mark comes back from the profile.
    setName("Marked profile");
    run("func_editControlProfile_createProfile()");
    ASSERT_NE(g_controlProfileManager->findProfileInFolder("Custom", "Marked profile"), nullptr);
    EXPECT_EQ(g_controlProfileManager->findProfileInFolder("Custom", "Marked profile")->findMapping("simple_engine")->inputType,
              vxControlProfileMapping::multipleInputs);
    openEditorOn("Marked profile");
    EXPECT_EQ(input(true, "simple_engine")->getText(), "Multiple inputs");
    EXPECT_FALSE(cell(true, "simple_engine", "Invert")->isEnabled());
    EXPECT_TRUE(cell(true, "simple_engine", "Status")->isEnabled());
    choose(true, "simple_engine", "Controller channel 6");
    for (const char* c : {"engine", "left_engine", "right_engine", "air_brake"})
        EXPECT_EQ(input(false, c)->getText(), "Controller channel 6") << c;
    EXPECT_EQ(input(true, "simple_engine")->getText(), "Controller channel 6");
    EXPECT_TRUE(cell(true, "simple_engine", "Min")->isEnabled());

    choose(false, "collective_pitch", "Controller channel 7");
    EXPECT_EQ(input(true, "simple_collective_pitch")->getText(), "Controller channel 7");
    choose(true, "simple_collective_pitch", "Controller channel 8");
    EXPECT_EQ(input(false, "collective_pitch")->getText(), "Controller channel 8");

    const std::string before = input(true, "simple_flaps")->getText();
    choose(false, "wheel_brake", "Static 25%");
    for (const char* simple : {"simple_engine", "simple_aileron", "simple_rudder", "simple_elevator"})
        EXPECT_NE(input(true, simple)->getText(), "Multiple inputs") << simple;
    EXPECT_EQ(input(true, "simple_flaps")->getText(), before);
}

// Copying the stock profile's simple rows into its detailed rows changes nothing: the editor
// writes "left_aileron" (the left aileron's own throw) as the inverse of the simple aileron row,
// and the stock profiles bind it so. A pilot who changes only the simple aileron row's Max, and
// takes the other simple rows' inputs again, keeps every model's controls the way round the
// stock profile has them: the held right stick (channel 1 at three quarters) reads the same way
// round for each control the shipped models read.
TEST_F(profileEditor, EditingTheSimpleRowsKeepsTheStockSense) {
    vxControlProfile* stock = g_controlProfileManager->findProfileInFolder("Stock", "Mode 2");
    ASSERT_NE(stock, nullptr);
    simGuiElement* max = cell(true, "simple_aileron", "Max");
    ASSERT_NE(max, nullptr);
    max->setText("90");
    run("func_editControlProfile_changed(" + simScriptManager::quoteText(max->getName()) + ", '90')");
    g_resources->destroyCollection("cannotEditStockMessageBoxCollection");
    for (const char* simple : {"simple_engine", "simple_elevator", "simple_rudder", "simple_functions"})
        run("func_editControlProfile_changed(" + simScriptManager::quoteText(input(true, simple)->getName()) + ")");
    setName("Mode 2 edited");
    run("func_editControlProfile_createProfile()");
    vxControlProfile* edited = g_controlProfileManager->findProfileInFolder("Custom", "Mode 2 edited");
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->findMapping("left_aileron")->highEndPoint, 90);
    for (const char* control : {"engine", "left_aileron", "right_aileron", "cyclic_roll", "left_elevator",
                                "right_elevator", "cyclic_pitch", "rudder", "tail_rotor", "retract_gear"}) {
        SCOPED_TRACE(control);
        const vxControlProfileMapping *was = stock->findMapping(control), *now = edited->findMapping(control);
        ASSERT_TRUE(was && now);
        EXPECT_EQ(now->inputType, was->inputType);
        EXPECT_EQ(now->a, was->a);
        EXPECT_EQ(now->reverse, was->reverse);
        const float before = was->getValue(0, false), after = now->getValue(0, false);
        if (before != 0) EXPECT_GT(before * after, 0) << "read the other way round: " << before << " then " << after;
    }
    // The stick held right is a right roll: the right aileron and the cyclic roll read it
    // positive, the left aileron's throw negative.
    EXPECT_GT(edited->findMapping("right_aileron")->getValue(0, false), 0.5f);
    EXPECT_GT(edited->findMapping("cyclic_roll")->getValue(0, false), 0.5f);
    EXPECT_LT(edited->findMapping("left_aileron")->getValue(0, false), -0.5f);
}

TEST_F(profileEditor, CopiesAStockProfileUnderAFreeName) {
    struct copyCase {
        std::vector<std::string> present;
        std::string expected;
    };
    const copyCase cases[] = {
        {{}, "Mode 2 Copy"},
        {{"Mode 2 Copy", "Mode 2 Copy 2"}, "Mode 2 Copy 3"},
        // Every name up to 9 taken: the next number, never a name that is taken.
        {{"Mode 2 Copy", "Mode 2 Copy 2", "Mode 2 Copy 3", "Mode 2 Copy 4", "Mode 2 Copy 5", "Mode 2 Copy 6",
          "Mode 2 Copy 7", "Mode 2 Copy 8", "Mode 2 Copy 9"},
         "Mode 2 Copy 10"},
    };
    for (const copyCase& c : cases) {
        run("func_editControlProfile_cancel()");
        vxControlProfileFolder* customFolder = g_controlProfileManager->makeFolder("Custom");
        for (const std::string& name : c.present) {
            if (customFolder->findProfile(name)) continue;
            auto* p = new vxControlProfile(name, *g_controlProfileManager->findProfile("Mode 2"));
            ASSERT_TRUE(p->save());
            customFolder->addProfile(p);
        }
        run("func_yourControls_refresh()");
        openEditorOn("Mode 2");
        toggleInvert(false, "wheel_brake");
        EXPECT_EQ(g_guiManager->getElement("edit_profileName")->getText(), c.expected);
        EXPECT_EQ(g_controlProfileManager->selectedProfile->getName(), c.expected);
        EXPECT_TRUE(g_controlProfileManager->selectedProfile->isCustom());
        g_resources->destroyCollection("cannotEditStockMessageBoxCollection");
    }
}

TEST_F(profileEditor, SavesUnderTheRulesAndARenameNeverLosesTheProfile) {
    toggleInvert(false, "wheel_brake");  // a copy of the pilot's own, "Mode 2 Copy"
    g_resources->destroyCollection("cannotEditStockMessageBoxCollection");
    setName("Abcd");
    run("func_editControlProfile_createProfile()");
    EXPECT_EQ(boxes(), 1);  // four characters: refused
    g_resources->destroyCollection("currentWarningCollection");
    setName("Abcde");
    run("func_editControlProfile_createProfile()");
    EXPECT_EQ(g_guiManager->getElement("dialog_editControlProfile"), nullptr);
    ASSERT_TRUE(platformFiles::fileExists(custom("Abcde.vxc")));
    vxControlProfile* saved = g_controlProfileManager->findProfileInFolder("Custom", "Abcde");
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->findMapping("wheel_brake")->reverse != g_controlProfileManager->findProfile("Mode 2")->findMapping("wheel_brake")->reverse);

    // A second profile of the pilot's own; its name, or one sharing its file, is refused.
    auto* other = new vxControlProfile("Club trainer", *saved);
    ASSERT_TRUE(other->save());
    g_controlProfileManager->findFolder("Custom")->addProfile(other);
    const std::string otherFile = testSupport::readFile(custom("Club_trainer.vxc"));
    run("func_yourControls_refresh()");
    for (const char* taken : {"Club trainer", "Club_trainer"}) {
        openEditorOn("Abcde");
        setName(taken);
        run("func_editControlProfile_createProfile()");
        EXPECT_EQ(boxes(), 1) << taken;
        EXPECT_NE(g_guiManager->getElement("dialog_editControlProfile"), nullptr);
        EXPECT_EQ(testSupport::readFile(custom("Club_trainer.vxc")), otherFile);
        g_resources->destroyCollection("currentWarningCollection");
        run("func_editControlProfile_cancel()");
    }

    // A rename whose write fails: the old file stays, the editor stays open with its rows.
    openEditorOn("Abcde");
    platformFiles::createFolder(custom("Renamed.vxc"));  // a folder where the new file would go
    setName("Renamed");
    run("func_editControlProfile_createProfile()");
    EXPECT_EQ(boxes(), 1);
    EXPECT_TRUE(platformFiles::fileExists(custom("Abcde.vxc")));
    EXPECT_EQ(saved->getName(), "Abcde");
    EXPECT_NE(g_guiManager->getElement("dialog_editControlProfile"), nullptr);
    g_resources->destroyCollection("currentErrorCollection");

    // A rename that works writes the new file, then deletes the old one; listed once.
    setName("Renamed again");
    run("func_editControlProfile_createProfile()");
    EXPECT_TRUE(platformFiles::fileExists(custom("Renamed_again.vxc")));
    EXPECT_FALSE(platformFiles::fileExists(custom("Abcde.vxc")));
    int listed = 0;
    vxControlProfileFolder* customFolder = g_controlProfileManager->findFolder("Custom");
    for (int i = 0; i < customFolder->getProfileCount(); ++i) listed += customFolder->getProfile(i) == saved;
    EXPECT_EQ(listed, 1);
}

// The profile a pilot flies with, renamed in the editor, stays that pilot's profile: the next
// start finds it under its new name, also when the controls screen is then left with Cancel.
TEST_F(profileEditor, ARenamedProfileStaysThePilotsAfterARestart) {
    setName("Abcde");
    ASSERT_TRUE(mouse.clickOn("button_saveProfile"));
    ASSERT_TRUE(mouse.clickOn("button_ok"));
    ASSERT_NE(g_controlProfileManager->getPilotProfile(0), nullptr);
    ASSERT_EQ(g_controlProfileManager->getPilotProfile(0)->getName(), "Abcde");
    run("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')");
    openEditorOn("Abcde");
    setName("Renamed");
    ASSERT_TRUE(mouse.clickOn("button_saveProfile"));
    ASSERT_TRUE(mouse.clickOn("button_cancel"));
    ASSERT_EQ(g_guiManager->getElement("dialog_yourControls"), nullptr);

    session.reset();
    flightRunOptions again;
    again.programFolder = CORVANE_PROGRAM_DIR;
    again.userFolder = folder.path();
    again.transmitter = "interval 10\n0 128 128 0 128 128 128 128 128\n";
    again.prepareUserFolder = false;
    session = std::make_unique<flightSession>(again);
    ASSERT_TRUE(session->started());
    session->frames(2);
    vxControlProfile* flown = g_controlProfileManager->getPilotProfile(0);
    ASSERT_NE(flown, nullptr);
    EXPECT_EQ(flown->getName(), "Renamed");
    EXPECT_TRUE(flown->isCustom());
}

// Saving a stock profile without a change, or with only a new name, writes a profile of the
// pilot's own into "Custom": the stock profile stays listed once, in "Stock", with its file, and
// deleting the saved one through the screen leaves the stock one alone (the quit then frees
// every profile once).
TEST_F(profileEditor, SavingAStockProfileUnchangedWritesAProfileOfItsOwn) {
    vxControlProfile* stock = g_controlProfileManager->findProfileInFolder("Stock", "Mode 2");
    ASSERT_NE(stock, nullptr);
    const std::string stockFile = testSupport::readFile(stock->getPath());
    for (const std::string typed : {"Mode 2", "Mode 2 renamed"}) {
        if (!g_guiManager->getElement("dialog_editControlProfile")) openEditorOn("Mode 2");
        setName(typed);
        ASSERT_TRUE(mouse.clickOn("button_saveProfile"));
        EXPECT_EQ(g_guiManager->getElement("dialog_editControlProfile"), nullptr) << typed;
        vxControlProfile* own = g_controlProfileManager->findProfileInFolder("Custom", typed);
        ASSERT_NE(own, nullptr) << typed;
        EXPECT_NE(own, stock);
        EXPECT_TRUE(own->isCustom());
        const std::string ownFile = custom(own->getFileName());
        EXPECT_TRUE(platformFiles::fileExists(ownFile)) << typed;
        EXPECT_EQ(g_controlProfileManager->findProfileInFolder("Stock", "Mode 2"), stock);
        EXPECT_EQ(stock->getFolder(), "Stock");
        EXPECT_EQ(testSupport::readFile(stock->getPath()), stockFile);

        // The saved profile's own row, under "Custom", is deleted.
        auto* tree = static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("list_profiles"));
        simGuiTreeViewBoxItem* row = nullptr;
        for (simGuiTreeViewBoxItem* folderRow : tree->root->children)
            for (simGuiTreeViewBoxItem* p : folderRow->children)
                if (folderRow->text == "Custom" && p->text == typed) row = p;
        ASSERT_NE(row, nullptr) << typed;
        tree->setSelectedItem(row, true, true);
        run("func_yourControls_deleteProfile()");
        run("func_yourControls_deleteProfile_confirm()");
        EXPECT_EQ(g_controlProfileManager->findProfileInFolder("Custom", typed), nullptr) << typed;
        EXPECT_FALSE(platformFiles::fileExists(ownFile)) << typed;
        EXPECT_EQ(g_controlProfileManager->findProfileInFolder("Stock", "Mode 2"), stock);
        EXPECT_EQ(stock->getName(), "Mode 2");
    }
}

TEST_F(profileEditor, HandlersForElementsThatAreGoneDoNothing) {
    run("func_editControlProfile_cancel()");
    for (const char* call :
         {"func_editControlProfile_changed('mapping_comboInput_3')", "func_editControlProfile_changed()",
          "func_editControlProfile_inputChanged('simple_mapping_comboInput_2')", "func_editControlProfile_modeChanged()",
          "func_editControlProfile_init()", "func_editControlProfile_update()"})
        run(call);
    EXPECT_TRUE(session->app->isRunning());
}

namespace {

// A key pressed and released on the keyboard, as the window reports it.
void press(flightSession& session, int code) {
    g_input->keyboard->onKey(code, true);
    session.frames(1);
    g_input->keyboard->onKey(code, false);
    session.frames(1);
}

struct keyAssignment : profileEditor {
    // Chooses "Keyboard key(s)" in the row's list as the pilot's click does (the list remembers
    // the item it showed before).
    void askForKey(const std::string& control, bool simple = false) {
        simGuiComboBox* list = input(simple, control);
        list->previousValue = static_cast<int>(list->getValue());
        choose(simple, control, "Keyboard key(s)");
        g_resources->destroyCollection("cannotEditStockMessageBoxCollection");
        session->frames(1);
    }
    bool dialogOpen() { return liveElementsNamed("dialog_requestKey") == 1; }
    std::string boldPrompt() {
        auto* box = static_cast<simGuiTextBox*>(g_guiManager->getElement("text_pressKey"));
        return box && !box->lines.empty() ? box->lines.back()->text : std::string();
    }
};

}  // namespace

TEST_F(keyAssignment, TakesOneKeyOrAPairIntoTheRow) {
    askForKey("retract_gear");
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(boldPrompt(), "\x95Retract Gear");
    press(*session, 0x47);
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(input(false, "retract_gear")->getText(), "Keyboard 'G'");

    askForKey("flaps");
    EXPECT_EQ(boldPrompt(), "\x95" "Decrease Flaps");
    press(*session, 0x7B);  // F12: not a key the dialog takes
    press(*session, 'F');
    EXPECT_EQ(boldPrompt(), "\x95" "Increase Flaps");
    press(*session, 'V');
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(input(false, "flaps")->getText(), "Keyboard 'F'-'V'");

    // The same key again: two equal items, the first selected.
    askForKey("retract_gear");
    press(*session, 'G');
    int equal = 0;
    for (int j = 0; j < input(false, "retract_gear")->getItemCount(); ++j)
        equal += input(false, "retract_gear")->getItem(j)->text == "Keyboard 'G'";
    EXPECT_EQ(equal, 2);
    EXPECT_EQ(input(false, "retract_gear")->getText(), "Keyboard 'G'");

    // Saved, the keys reach the file.
    setName("Keyed profile");
    run("func_editControlProfile_createProfile()");
    vxControlProfile* saved = g_controlProfileManager->findProfileInFolder("Custom", "Keyed profile");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->findMapping("flaps")->getInputText(), "Keyboard 'F'-'V'");
    EXPECT_EQ(saved->findMapping("retract_gear")->getInputText(), "Keyboard 'G'");
    // Opened again, a keyed row offers its key text as one more item, selected.
    openEditorOn("Keyed profile");
    EXPECT_EQ(input(false, "retract_gear")->getItemCount(), 16);
    EXPECT_EQ(input(false, "retract_gear")->getText(), "Keyboard 'G'");
}

// Keys given to the simple rows marked "Multiple inputs" (a pair for the flaps, one key for the
// gear): removing the mark keeps each row on its key, the group's rows take it, and it is saved.
TEST_F(keyAssignment, AKeyForASimpleRowMarkedMultipleInputsIsKept) {
    struct keyCase {
        const char *simple, *detailed;
        std::vector<int> keys;
        const char* text;
    };
    const keyCase cases[] = {
        {"simple_flaps", "flaps", {'F', 'V'}, "Keyboard 'F'-'V'"},
        {"simple_functions", "bomb_drop", {'G'}, "Keyboard 'G'"},
    };
    for (const keyCase& c : cases) {
        choose(false, c.detailed, "Controller channel 5");
        g_resources->destroyCollection("cannotEditStockMessageBoxCollection");
        ASSERT_EQ(input(true, c.simple)->getText(), "Multiple inputs") << c.simple;
        askForKey(c.simple, true);
        ASSERT_TRUE(dialogOpen());
        for (int key : c.keys) press(*session, key);
        EXPECT_FALSE(dialogOpen());
        simGuiComboBox* list = input(true, c.simple);
        EXPECT_EQ(list->getText(), c.text) << c.simple;
        EXPECT_EQ(list->findItem("Multiple inputs"), nullptr) << c.simple;
        EXPECT_TRUE(cell(true, c.simple, "Min")->isEnabled()) << c.simple;
        EXPECT_EQ(input(false, c.detailed)->getText(), c.text) << c.detailed;
    }
    setName("Keyed simple rows");
    run("func_editControlProfile_createProfile()");
    vxControlProfile* saved = g_controlProfileManager->findProfileInFolder("Custom", "Keyed simple rows");
    ASSERT_NE(saved, nullptr);
    for (const keyCase& c : cases) EXPECT_EQ(saved->findMapping(c.simple)->getInputText(), c.text) << c.simple;
}

// The number pad's keys and F1-F11 (codes 0x61-0x7A) are taken like letters: the row shows their
// names, the profile keeps their codes, and the saved profile opens again on the same names.
TEST_F(keyAssignment, NumberPadKeysAndFunctionKeysAreTakenByTheirNames) {
    struct keyCase {
        const char* control;
        std::vector<int> keys;
        const char* shown;
        int a, b;
    };
    const keyCase cases[] = {
        {"retract_gear", {0x70}, "Keyboard 'F1'", 0x70, 0},
        {"flaps", {0x6D, 0x6B}, "Keyboard 'Num -'-'Num +'", 0x6D, 0x6B},
        {"bomb_drop", {0x7A}, "Keyboard 'F11'", 0x7A, 0},
        {"air_brake", {0x6A, 0x6F}, "Keyboard 'Num *'-'Num /'", 0x6A, 0x6F},
    };
    for (const keyCase& c : cases) {
        SCOPED_TRACE(c.shown);
        askForKey(c.control);
        ASSERT_TRUE(dialogOpen());
        for (int key : c.keys) press(*session, key);
        EXPECT_FALSE(dialogOpen());
        EXPECT_EQ(input(false, c.control)->getText(), c.shown);
    }
    setName("Named keys");
    run("func_editControlProfile_createProfile()");
    vxControlProfile* saved = g_controlProfileManager->findProfileInFolder("Custom", "Named keys");
    ASSERT_NE(saved, nullptr);
    openEditorOn("Named keys");
    for (const keyCase& c : cases) {
        SCOPED_TRACE(c.shown);
        const vxControlProfileMapping* m = saved->findMapping(c.control);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->inputType, c.b ? 2 : 1);
        EXPECT_EQ(m->a, c.a);
        EXPECT_EQ(m->b, c.b);
        EXPECT_EQ(input(false, c.control)->getText(), c.shown);
    }
    // The form profile files hold for F1 is still read as F1.
    EXPECT_EQ(parseInputText("Keyboard 'p'").a, 0x70);
    EXPECT_EQ(formatInputText(1, 0x70, 0), "Keyboard 'p'");
}

TEST_F(keyAssignment, AHotkeysKeyAsksAndClearConflictUnbindsIt) {
    askForKey("retract_gear");
    press(*session, 'T');  // "Throw glider"
    ASSERT_EQ(boxes(), 1);
    EXPECT_NE(g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog"), "messageBox_label")->getText().find(
                  "A conflict has been detected with the following control: Throw glider"),
              std::string::npos);
    run("func_editControlProfile_assignKey_conflict_retry()");
    EXPECT_EQ(boxes(), 0);
    EXPECT_TRUE(dialogOpen());
    press(*session, 'T');
    ASSERT_EQ(boxes(), 1);
    run("func_editControlProfile_assignKey_conflict_clear()");
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(g_zarnOptions->findHotkey('T'), -1);
    EXPECT_EQ(g_zarnOptions->hotkeys[1].keyCode, 0);
    EXPECT_EQ(input(false, "retract_gear")->getText(), "Keyboard 'T'");
}

TEST_F(keyAssignment, CancelRestoresTheInputAndLaterKeysChangeNothing) {
    const std::string before = input(false, "flaps")->getText();
    askForKey("flaps");
    press(*session, 'F');
    ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("dialog_requestKey"), "button_cancel")));
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(input(false, "flaps")->getText(), before);
    const int items = input(false, "flaps")->getItemCount();
    press(*session, 'G');
    press(*session, 'H');
    EXPECT_EQ(input(false, "flaps")->getText(), before);
    EXPECT_EQ(input(false, "flaps")->getItemCount(), items);

    // A key dialog that goes some other way (its collection destroyed) takes its listener along.
    askForKey("retract_gear");
    ASSERT_TRUE(dialogOpen());
    run("destroyCollection('func_editControlProfile_requestKeyPress')");
    const int gearItems = input(false, "retract_gear")->getItemCount();
    press(*session, 'G');
    EXPECT_EQ(input(false, "retract_gear")->getItemCount(), gearItems);
}

namespace {

struct curveEditor : profileEditor {
    std::string buttonOf(const std::string& control) { return cell(true, control, "Curve")->getName(); }
    vxControlCurve& rowCurve(const std::string& control) {
        return *static_cast<vxControlCurve*>(cell(true, control, "Curve")->getDataPointer(0));
    }
    void openOn(const std::string& control) {
        run("func_editControlProfile_onClickedCurve(" + simScriptManager::quoteText(buttonOf(control)) + ")");
        g_resources->destroyCollection("cannotEditStockMessageBoxCollection");
        ASSERT_NE(g_guiManager->getElement("curve_dialog"), nullptr);
    }
    void click(const std::string& function, const std::string& name) { run(function + "('" + name + "')"); }
    void accept() {
        run("func_editControlProfile_curve_accept()");
        g_resources->destroyCollection("cannotEditStockMessageBoxCollection");
        session->frames(1);
    }
    std::vector<float> ys(const vxControlCurve& c) {
        std::vector<float> y;
        for (const auto& p : c.points) y.push_back(p.y);
        return y;
    }
    // The screen position of point j of the open plot at value y.
    void pointAt(int j, float y, int& sx, int& sy) {
        simGuiElement* d = g_guiManager->getElement("curve_dialog");
        sx = static_cast<int>(d->getX() + 50 + j * 256.0f / 6.0f);
        sy = static_cast<int>(d->getY() + 173 - 128 * y);
    }
};

void expectYs(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t j = 0; j < got.size(); ++j) EXPECT_NEAR(got[j], want[j], 1e-5f) << "P" << j;
}

}  // namespace

TEST_F(curveEditor, PresetsSetTheirValuesAndAcceptRefreshesEveryCurveButton) {
    struct presetCase {
        const char* button;
        std::vector<float> y;
    };
    const presetCase cases[] = {
        {"button_curve_expo25", {-1, -0.485f, -0.156f, 0, 0.156f, 0.485f, 1}},
        {"button_curve_expo50", {-1, -0.4f, -0.11f, 0, 0.11f, 0.4f, 1}},
        {"button_curve_expoNeg25", {-1, -0.8f, -0.5f, 0, 0.5f, 0.8f, 1}},
        {"button_curve_expoNeg50", {-1, -0.875f, -0.6f, 0, 0.6f, 0.875f, 1}},
        {"button_curve_expoSquare", {-1, -0.92f, -0.8125f, -0.6f, -0.23f, 0.3f, 1}},
        {"button_curve_expoSquareRoot", {-1, -0.3f, 0.23f, 0.6f, 0.8125f, 0.92f, 1}},
        {"button_curve_50v", {1, 0.666f, 0.333f, 0, 0.333f, 0.666f, 1}},
        {"button_curve_linear", {-1, -2.0f / 3, -1.0f / 3, 0, 1.0f / 3, 2.0f / 3, 1}},
    };
    for (const presetCase& c : cases) {
        SCOPED_TRACE(c.button);
        openOn("simple_elevator");
        click("func_editControlProfile_curve_onClickedPreset", c.button);
        accept();
        expectYs(ys(rowCurve("simple_elevator")), c.y);
        simGuiElement* button = cell(true, "simple_elevator", "Curve");
        const bool straight = std::string(c.button) == "button_curve_linear";
        EXPECT_EQ(button->getText(), straight ? "..." : "");
        // The simple row's curve went down to its detailed rows, whose buttons show it too.
        EXPECT_EQ(cell(false, "cyclic_pitch", "Curve")->getText(), straight ? "..." : "");
    }
}

TEST_F(curveEditor, FlipsAndCancelLeaveTheRowAsItWas) {
    openOn("simple_rudder");
    click("func_editControlProfile_curve_onClickedPreset", "button_curve_50v");
    click("func_editControlProfile_curve_onClickedFunction", "button_flipH");
    accept();
    expectYs(ys(rowCurve("simple_rudder")), {1, 0.666f, 0.333f, 0, 0.333f, 0.666f, 1});
    openOn("simple_aileron");
    click("func_editControlProfile_curve_onClickedFunction", "button_flipV");
    accept();
    expectYs(ys(rowCurve("simple_aileron")), {1, 2.0f / 3, 1.0f / 3, 0, -1.0f / 3, -2.0f / 3, -1});

    const std::vector<float> before = ys(rowCurve("simple_engine"));
    openOn("simple_engine");
    click("func_editControlProfile_curve_onClickedPreset", "button_curve_expo50");
    ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("curve_dialog"), "button_cancel")));
    EXPECT_EQ(g_guiManager->getElement("curve_dialog"), nullptr);
    expectYs(ys(rowCurve("simple_engine")), before);
    EXPECT_EQ(cell(true, "simple_engine", "Curve")->getText(), "...");
}

TEST_F(curveEditor, DraggingAPointBeyondThePlotWithTheMirrors) {
    for (const char* mirror : {"button_mirrorH", "button_mirrorV"}) {
        SCOPED_TRACE(mirror);
        openOn("simple_flaps");
        click("func_editControlProfile_curve_onClickedPreset", "button_curve_linear");
        ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("curve_dialog"), mirror)));
        int x, y;
        pointAt(1, -2.0f / 3, x, y);
        mouse.moveTo(x, y);
        session->frames(5);  // drawn: the point is hovered
        g_input->mouse->setButton(0, true);
        session->frames(5);
        mouse.moveTo(x, y - 400);  // far above the plot
        session->frames(10);
        g_input->mouse->setButton(0, false);
        session->frames(5);
        accept();
        const std::vector<float> got = ys(rowCurve("simple_flaps"));
        EXPECT_FLOAT_EQ(got[1], 1.0f);
        EXPECT_FLOAT_EQ(got[5], std::string(mirror) == "button_mirrorH" ? 1.0f : -1.0f);
        EXPECT_FLOAT_EQ(got[3], 0.0f);
    }
    // The two mirrors exclude each other.
    openOn("simple_flaps");
    g_guiManager->getElement("button_mirrorH")->setValue(1);
    g_guiManager->getElement("button_mirrorV")->setValue(1);
    click("func_editControlProfile_curve_onClickedFunction", "button_mirrorV");
    EXPECT_EQ(g_guiManager->getElement("button_mirrorH")->getValue(), 0);
}
