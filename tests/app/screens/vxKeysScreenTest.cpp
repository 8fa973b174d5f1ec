/*
 * Drives the keys screen through its Lua handlers and simulated key presses, then checks what the
 * pilot would see and what was stored. The fixture saves a profile, rebuilds the profile manager,
 * hands the profile to two pilots and opens the screen, in that order. A test selects a row,
 * starts an assignment and presses a key; the result shows in the table, in a conflict box, in the
 * global options or in the profiles and their files. The options and the profile manager are
 * globals that the screen and the tests share.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"

// The keys screen in the real program, with the pilots' profiles: a stock-like folder "Club"
// whose profile "Keyed" maps G (retract gear) and the pair F/V (flaps), given to pilots 1 and 3.
namespace {

struct keysScreen : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(sim.started());
        platformFiles::createFolder(vxControlProfile::getProfilesFolder() + "/Custom");
        vxControlProfile keyed;
        keyed.setName("Keyed");
        keyed.setFolder("Club");
        keyed.findMapping("retract_gear")->setInput("Keyboard 'G'");
        keyed.findMapping("flaps")->setInput("Keyboard 'F'-'V'");
        // G now sits on two controls, so the tests can tell whether a conflict names only the
        // first and whether clearing it frees both.
        keyed.findMapping("bomb_drop")->setInput("Keyboard 'G'");
        platformFiles::createFolder(vxControlProfile::getProfilesFolder() + "/Club");
        ASSERT_TRUE(keyed.save());
        // The file's text before the screen touches anything; the clear-conflict test compares
        // against it to show the stock file is unchanged.
        stockFile = testSupport::readFile(keyed.getPath());
        // The manager is replaced only after the save, so that the new one can find "Keyed". The
        // pilots must get the manager's own object, since the local `keyed` ends with this
        // function.
        delete g_controlProfileManager;
        new vxControlProfileManager();
        vxControlProfile* stock = g_controlProfileManager->findProfile("Keyed");
        g_controlProfileManager->setPilotProfile(0, stock);
        g_controlProfileManager->setPilotProfile(2, stock);
        run("func_menu_yourKeys('mainMenuBar', 'gui_menu_system_yourKeys')");
        // The tests use table() without a null check; a fatal failure here keeps their bodies from
        // running.
        ASSERT_NE(table(), nullptr);
    }
    void run(const std::string& lua) {
        g_scriptManager->runString(lua);
        sim.steps(2);
    }
    // Looked up on each call and not kept, because a test may close the screen and open it again.
    simGuiTable* table() { return static_cast<simGuiTable*>(g_guiManager->getElement("table_keyMappings")); }
    std::string keyText(int row) { return table()->getColumn("Hotkey")->getCell(row)->element->getText(); }
    void selectRow(int row) { table()->setValue(static_cast<float>(row)); }
    // Ctrl goes down before the key and up after it, so the key arrives with Ctrl held. Letters
    // are passed as their capital's character code, so 'G' is 71.
    void press(int code, bool ctrl = false) {
        if (ctrl) g_input->keyboard->onKey(17, true);
        g_input->keyboard->onKey(code, true);
        sim.steps(1);
        g_input->keyboard->onKey(code, false);
        if (ctrl) g_input->keyboard->onKey(17, false);
        sim.steps(1);
    }
    std::string boxText() {
        simGuiElement* label = g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog"), "messageBox_label");
        return label ? label->getText() : std::string();
    }
    bool dialogOpen() { return liveElementsNamed("dialog_requestKey") == 1; }
    screenSimulator sim;
    std::string stockFile;
};

}  // namespace

TEST_F(keysScreen, ListsTheActionsWithTheirKeys) {
    EXPECT_EQ(table()->getColumn("Function")->getCellCount(), 22);
    EXPECT_EQ(keyText(0), "PAUSE");
    EXPECT_EQ(keyText(2), "SPACE");
    EXPECT_EQ(keyText(4), "F12");
    EXPECT_EQ(keyText(12), "CTRL + X");
    selectRow(3);
    run("func_yourKeys_clear()");
    EXPECT_EQ(keyText(3), "Unmapped");
    run("func_yourKeys_default()");
    EXPECT_EQ(keyText(3), "C");
}

TEST_F(keysScreen, AssignsKeysOnTheWorkingCopyUntilOk) {
    selectRow(5);
    run("func_yourKeys_assign()");
    ASSERT_TRUE(dialogOpen());
    press(113);  // F2
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(keyText(5), "F2");
    selectRow(6);
    run("func_yourKeys_assign()");
    // Plain F belongs to the flaps pair and would raise the conflict box; with Ctrl held the
    // assignment goes straight through.
    press('F', true);  // CTRL + F: never checked against the profiles
    EXPECT_EQ(keyText(6), "CTRL + F");
    selectRow(7);
    run("func_yourKeys_assign()");
    press(113);  // the same key as row 5: allowed
    EXPECT_EQ(keyText(7), "F2");
    // The table already shows F2 for this row, while the options still hold the old key until OK.
    EXPECT_EQ(g_zarnOptions->hotkeys[5].keyCode, 'B');  // not yet
    run("func_yourKeys_finished()");
    EXPECT_EQ(g_zarnOptions->hotkeys[5].keyCode, 113);
    EXPECT_TRUE(g_zarnOptions->hotkeys[6].ctrl);

    // Reset all, then Cancel: the options keep what OK wrote.
    run("func_menu_yourKeys('mainMenuBar', 'gui_menu_system_yourKeys')");
    run("func_yourKeys_resetAll()");
    EXPECT_EQ(keyText(5), "B");
    run("func_yourKeys_cancel()");
    EXPECT_EQ(g_zarnOptions->hotkeys[5].keyCode, 113);
}

TEST_F(keysScreen, AProfileConflictNamesTheFirstControlAndCancelKeepsTheRow) {
    selectRow(1);
    run("func_yourKeys_assign()");
    press('G');
    ASSERT_EQ(liveElementsNamed("messageBox_dialog"), 1);
    EXPECT_EQ(boxText(), "A conflict has been detected with the following control: Retract Gear");
    run("func_yourKeys_assignKey_conflict_retry()");
    EXPECT_TRUE(dialogOpen());
    run("func_yourKeys_assignKey_onCancel()");
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(keyText(1), "T");
    press('G');  // the capture went with the dialog
    EXPECT_EQ(keyText(1), "T");
    // Ignore assigns and leaves the profile as it is.
    run("func_yourKeys_assign()");
    // Row 1 is still selected. V is the second key of the flaps pair, and it conflicts just as the
    // first would.
    press('V');
    run("func_yourKeys_assignKey_conflict_ignore()");
    EXPECT_EQ(keyText(1), "V");
    EXPECT_EQ(g_controlProfileManager->getPilotProfile(0)->findMapping("flaps")->getInputText(), "Keyboard 'F'-'V'");
}

TEST_F(keysScreen, ClearConflictGivesEachPilotASavedCopyAndLeavesTheStockProfile) {
    selectRow(1);
    run("func_yourKeys_assign()");
    press('G');
    run("func_yourKeys_assignKey_conflict_clear()");
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(keyText(1), "G");
    vxControlProfile* stock = g_controlProfileManager->findProfileInFolder("Club", "Keyed");
    EXPECT_EQ(stock->findMapping("retract_gear")->getInputText(), "Keyboard 'G'");
    EXPECT_EQ(testSupport::readFile(stock->getPath()), stockFile);
    vxControlProfile* first = g_controlProfileManager->getPilotProfile(0);
    vxControlProfile* third = g_controlProfileManager->getPilotProfile(2);
    ASSERT_NE(first, stock);
    ASSERT_NE(third, stock);
    EXPECT_EQ(first->getName(), "Keyed Copy");
    EXPECT_EQ(third->getName(), "Keyed Copy 2");  // never the first copy's name and file
    for (vxControlProfile* copy : {first, third}) {
        EXPECT_TRUE(copy->isCustom());
        // Had only the gear been cleared, this lookup would still find the bomb drop on G.
        EXPECT_EQ(copy->findMappingByKey('G'), nullptr) << copy->getName();
        EXPECT_EQ(copy->findMapping("flaps")->getInputText(), "Keyboard 'F'-'V'");
        // Loading the file into a fresh profile proves the change was saved, not just made in
        // memory.
        vxControlProfile onDisk;
        ASSERT_TRUE(onDisk.load(copy->getFileName(), "Custom")) << copy->getName();
        EXPECT_EQ(onDisk.findMappingByKey('G'), nullptr);
    }

    // In a profile of the pilot's own the cleared key is saved too.
    selectRow(3);
    run("func_yourKeys_assign()");
    press('F');
    EXPECT_EQ(boxText(), "A conflict has been detected with the following control: Flaps");
    run("func_yourKeys_assignKey_conflict_clear()");
    vxControlProfile onDisk;
    ASSERT_TRUE(onDisk.load(first->getFileName(), "Custom"));
    // Pressing F alone clears the whole F/V pair, leaving input type 0.
    EXPECT_EQ(onDisk.findMapping("flaps")->inputType, 0);
}
