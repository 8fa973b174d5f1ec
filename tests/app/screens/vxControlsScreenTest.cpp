/*
 * Drives the controls screen through its Lua handlers and mouse clicks, and checks the outcome in
 * the tree's rows, the message boxes, the profile manager and the files on disk. The fixture lays
 * out the profile files, builds the global manager over them and opens the dialog, so a test body
 * begins with the screen up. A test that wants the screen to take in a changed folder reloads the
 * manager first, then refreshes the rows, then selects. The pilot number and the split-screen flag
 * are globals that outlive a test, so the tests that change them set them back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxControlsScreen.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"

// The controls screen in the real program, opened from the main menu over a returning pilot's
// folders ("Stock" with "Mode 2" and "Mode 2 Helicopter", an empty "Custom"): choosing, copying and deleting profiles,
// with the files on disk checked.
namespace {

// Helpers take rows and dialogs by name at the moment of use and keep no element pointers, because
// the tests close, reopen and refresh the screen. An ASSERT inside a helper returns from that
// helper alone; the test body carries on after it.
struct controlsScreen : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(sim.started());
        // The profile folders as the first start lays them out; the manager reads them anew.
        const std::string stock = std::string(CORVANE_PROGRAM_DIR) + "/resources/defaultSettings/Settings/mappingProfiles";
        // The folder may already hold these files. Without overwrite_existing the copy would throw
        // on the first one that exists.
        std::filesystem::copy(stock, vxControlProfile::getProfilesFolder(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // The reload stands between the copy and the opening, so that the dialog comes up over a
        // manager built from the copied files.
        reloadProfiles();
        open();
    }
    // The new manager is not assigned here: its constructor has to put itself into
    // g_controlProfileManager, which the tests go on using. A manager pointer saved before this
    // call is dead after it.
    void reloadProfiles() {
        delete g_controlProfileManager;
        new vxControlProfileManager();
    }
    // Goes through the main menu's own handler, passing the menu and item names as a click there
    // would. A dialog that fails to appear is a fatal failure in SetUp, and gtest then skips the
    // test body.
    void open() {
        g_scriptManager->runString("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')");
        sim.steps(1);
        ASSERT_NE(g_guiManager->getElement("dialog_yourControls"), nullptr);
    }
    // The cast is unchecked and callers use the result directly, so the dialog must be open.
    simGuiTreeViewBox* tree() { return static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("list_profiles")); }
    // Flattens the two levels of the tree: a folder's text as it is, a profile's with two spaces
    // before it. "Stock" holding "Mode 2" gives {"Stock", "  Mode 2"}, so the size counts folders
    // as well as profiles.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (simGuiTreeViewBoxItem* folder : tree()->root->children) {
            out.push_back(folder->text);
            for (simGuiTreeViewBoxItem* p : folder->children) out.push_back("  " + p->text);
        }
        return out;
    }
    // Takes the row's bare text, without the indent that rows() adds.
    void select(const std::string& row) {
        simGuiTreeViewBoxItem* item = tree()->findItem(row);
        ASSERT_NE(item, nullptr) << row;
        tree()->setSelectedItem(item, true, true);
    }
    // The steps after the handler let the program act on it before the test looks at the screen.
    void run(const std::string& lua) {
        g_scriptManager->runString(lua);
        sim.steps(2);
    }
    // Copies the selected row's profile under this name through the name dialog.
    void copyAs(const std::string& name) {
        // Opens the name dialog first, since the confirm handler works from the text in its edit
        // field; the name must be set between the two calls.
        run("func_yourControls_copyProfile()");
        simGuiElement* edit = g_guiManager->getElement("edit_copiedProfileName");
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        run("func_yourControls_copyProfile_confirm()");
    }
    // Expects the name on disk, not the profile's: "Mode 2 Copy" is stored as "Mode_2_Copy.vxc".
    std::string custom(const std::string& file) { return vxControlProfile::getProfilesFolder() + "/Custom/" + file; }
    // Joins the texts of the message box's direct children, with "|" after each. With no box the
    // result is empty, so a search for an expected message fails as it should.
    std::string boxText() {
        simGuiElement* box = g_guiManager->getElement("messageBox_dialog");
        std::string all;
        for (simGuiElement* e : g_guiManager->getDrawList())
            if (!e->isQueued() && box && e->getParent() == box) all += e->getText() + "|";
        return all;
    }
    // Declared before the mouse, so it is built first and destroyed last; the mouse's lambda steps
    // it.
    screenSimulator sim;
    screenMouse mouse{[this](int n) { sim.steps(n); }};
};

}  // namespace

TEST_F(controlsScreen, ListsFoldersWithProfilesAndSelectsThePilotsProfile) {
    // The empty "Custom" is left out.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Stock", "  Mode 2", "  Mode 2 Helicopter"}));
    ASSERT_NE(tree()->getSelectedItem(true, true), nullptr);
    EXPECT_EQ(tree()->getSelectedItem(true, true)->text, "Mode 2");
    // OK with the folder row selected is refused; with the profile it is assigned.
    select("Stock");
    run("func_yourControls_finished()");
    EXPECT_EQ(liveElementsNamed("messageBox_dialog"), 1);
    EXPECT_NE(g_guiManager->getElement("dialog_yourControls"), nullptr);
    // The warning belongs to this collection. It is taken away before OK is tried again with a
    // profile row.
    g_resources->destroyCollection("currentWarningCollection");
    select("Mode 2");
    ASSERT_TRUE(mouse.clickOn("button_ok"));
    EXPECT_EQ(g_guiManager->getElement("dialog_yourControls"), nullptr);
    EXPECT_EQ(g_controlProfileManager->getPilotProfile(0)->getName(), "Mode 2");
}

// A helicopter pilot chooses the stock helicopter profile: the left stick is the collective
// stick, its pitch and throttle curves shaped as a helicopter flies (the hover's pitch at the
// centre, the engine off only at the very bottom), and the gear switch holds the throttle.
TEST_F(controlsScreen, TheStockHelicopterProfileGivesTheCollectiveStickItsCurves) {
    select("Mode 2 Helicopter");
    ASSERT_TRUE(mouse.clickOn("button_ok"));
    vxControlProfile* profile = g_controlProfileManager->getPilotProfile(0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getName(), "Mode 2 Helicopter");
    // The choice is also kept in the options, as the profile's name rather than a pointer.
    EXPECT_EQ(g_zarnOptions->default_mappingProfile_Player[0], "Mode 2 Helicopter");
    // A straight line from -1 to 1 gives -1 + 2/6 = -2/3 at one sixth and 0 at the centre, which
    // is what the cyclic, tail rotor and hold rows expect. Collective pitch is a line from -0.25
    // to 1: about -0.04 at one sixth and 0.375 at the centre, within the tolerance of 0.37. The
    // engine bends sharply instead, already at 0.4 at one sixth.
    struct curveCase {
        const char* control;
        const char* input;
        float bottom, low, centre, top;  // the value at the stick's bottom, 1/6 up, centre and top
        float tolerance;
    } cases[] = {
        {"collective_pitch", "Controller channel 3", -0.25f, -0.04f, 0.37f, 1.0f, 0.01f},
        {"simple_collective_pitch", "Controller channel 3", -0.25f, -0.04f, 0.37f, 1.0f, 0.01f},
        {"engine", "Controller channel 3", -1.0f, 0.4f, 0.8f, 1.0f, 0.01f},
        {"throttle_hold", "Controller channel 5", -1.0f, -2.0f / 3, 0.0f, 1.0f, 0.01f},
        {"cyclic_pitch", "Controller channel 2", -1.0f, -2.0f / 3, 0.0f, 1.0f, 0.01f},
        {"cyclic_roll", "Controller channel 1", -1.0f, -2.0f / 3, 0.0f, 1.0f, 0.01f},
        {"tail_rotor", "Controller channel 4", -1.0f, -2.0f / 3, 0.0f, 1.0f, 0.01f},
    };
    for (const curveCase& c : cases) {
        SCOPED_TRACE(c.control);
        vxControlProfileMapping* m = profile->findMapping(c.control);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getInputText(), c.input);
        EXPECT_FALSE(m->reverse);
        EXPECT_NEAR(m->curve.evaluate(0), c.bottom, c.tolerance);
        EXPECT_NEAR(m->curve.evaluate(1.0f / 6), c.low, c.tolerance);
        EXPECT_NEAR(m->curve.evaluate(0.5f), c.centre, c.tolerance);
        EXPECT_NEAR(m->curve.evaluate(1), c.top, c.tolerance);
    }
    // The throttle curve never falls on the way up: more stick is never less engine.
    const vxControlCurve& throttle = profile->findMapping("engine")->curve;
    // Compares neighbouring samples 1/60 apart, from 0 up to 1. Equal neighbours pass, so flat
    // stretches are allowed.
    for (int i = 1; i <= 60; ++i) EXPECT_GE(throttle.evaluate(i / 60.0f), throttle.evaluate((i - 1) / 60.0f)) << i;
}

TEST_F(controlsScreen, CopiesIntoCustomUnderAFreeNameAndRefusesNamesThatShareAFile) {
    select("Mode 2");
    run("func_yourControls_copyProfile()");
    EXPECT_EQ(g_guiManager->getElement("edit_copiedProfileName")->getText(), "Mode 2 Copy");
    run("func_yourControls_copyProfile_confirm()");
    const std::vector<std::string> listed = rows();  // folders in the order the system lists them
    // Five rows: "Stock" with its two profiles, and "Custom", which now appears because it holds
    // the copy.
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "  Mode 2 Copy"), listed.end());
    EXPECT_EQ(g_controlProfileManager->selectedProfile->getName(), "Mode 2 Copy");
    // Kept to compare byte for byte after the refused copy below.
    const std::string written = testSupport::readFile(custom("Mode_2_Copy.vxc"));
    ASSERT_FALSE(written.empty());

    // "Mode_2 Copy" would write "Mode_2_Copy.vxc", the first copy's file: refused, nothing written.
    select("Mode 2");
    copyAs("Mode_2 Copy");
    EXPECT_NE(boxText().find("already exists"), std::string::npos);
    // A refusal leaves the name dialog open with the typed name still in it.
    EXPECT_EQ(g_guiManager->getElement("edit_copiedProfileName")->getText(), "Mode_2 Copy");
    EXPECT_EQ(rows().size(), 5u);
    EXPECT_EQ(testSupport::readFile(custom("Mode_2_Copy.vxc")), written);
    g_resources->destroyCollection("alreadyNamedMessageBoxCollection");

    // The next proposal skips the taken name.
    select("Mode 2");
    run("func_yourControls_copyProfile()");
    // The numbering starts at 2, as the plain "Copy" name counts as the first.
    EXPECT_EQ(g_guiManager->getElement("edit_copiedProfileName")->getText(), "Mode 2 Copy 2");
}

TEST_F(controlsScreen, ACopyThatCannotBeSavedIsToldAndNotListed) {
    // "Custom" is a file: the folder can be neither found nor made.
    std::filesystem::remove_all(vxControlProfile::getProfilesFolder() + "/Custom");
    // The file can take this path only once the folder of that name is gone.
    testSupport::writeFile(vxControlProfile::getProfilesFolder() + "/Custom", "not a folder");
    reloadProfiles();
    // The dialog was opened before the reload, so its rows must be renewed before one is selected.
    run("func_yourControls_refresh()");
    select("Mode 2");
    copyAs("Club");
    EXPECT_NE(boxText().find("could not be saved"), std::string::npos);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Stock", "  Mode 2", "  Mode 2 Helicopter"}));
}

TEST_F(controlsScreen, AMissingCustomFolderIsMadeForACopy) {
    std::filesystem::remove_all(vxControlProfile::getProfilesFolder() + "/Custom");
    reloadProfiles();
    run("func_yourControls_refresh()");
    select("Mode 2");
    copyAs("Club");
    // No message box means the copy went through without a complaint.
    EXPECT_EQ(liveElementsNamed("messageBox_dialog"), 0);
    EXPECT_TRUE(platformFiles::fileExists(custom("Club.vxc")));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Stock", "  Mode 2", "  Mode 2 Helicopter", "Custom", "  Club"}));
}

TEST_F(controlsScreen, DeletesOnlyCustomProfilesAndTheirPilotsLoseThem) {
    select("Mode 2");
    run("func_yourControls_deleteProfile()");
    EXPECT_NE(boxText().find("Only profiles from the Custom category can be deleted."), std::string::npos);
    g_resources->destroyCollection("currentWarningCollection");

    copyAs("Club");
    vxControlProfile* club = g_controlProfileManager->findProfileInFolder("Custom", "Club");
    ASSERT_NE(club, nullptr);
    // Gives the profile to a pilot other than the first, so that the deletion has an assignment to
    // clear.
    g_controlProfileManager->setPilotProfile(2, club);
    select("Club");
    run("func_yourControls_deleteProfile()");
    EXPECT_NE(boxText().find("Club?"), std::string::npos);
    // Button A confirms the question. It is looked up inside the box, not by its name alone.
    ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog"), "messageBox_buttonA")));
    EXPECT_FALSE(platformFiles::fileExists(custom("Club.vxc")));
    EXPECT_EQ(g_controlProfileManager->getPilotProfile(2), nullptr);
    // From here the profile is looked up by name; the club pointer must not be used once the
    // deletion is confirmed.
    EXPECT_EQ(g_controlProfileManager->findProfile("Club"), nullptr);
    // With its one profile gone, "Custom" drops out of the list again.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Stock", "  Mode 2", "  Mode 2 Helicopter"}));
}

// Cancel leaves the pilots' profiles as they are; it is refused while the first pilot has no
// profile (the simulation would hold), whichever pilot the screen was opened for.
TEST_F(controlsScreen, CancelIsRefusedWhileTheFirstPilotHasNoProfile) {
    struct cancelCase {
        const char* what;
        int pilot;              // the pilot the screen is opened for
        bool firstPilotFlies;   // pilot 0 has a profile
    };
    const cancelCase cases[] = {{"first pilot without a profile", 0, false},
                                {"third pilot, the first without a profile", 2, false},
                                {"third pilot without a profile, the first with one", 2, true}};
    vxControlProfile* mode2 = g_controlProfileManager->findProfileInFolder("Stock", "Mode 2");
    ASSERT_NE(mode2, nullptr);
    for (const cancelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused cancel leaves the dialog open for the next case; one that went through has
        // closed it.
        if (!g_guiManager->getElement("dialog_yourControls")) vxControlsScreen::open();
        sim.steps(1);
        g_controlProfileManager->setPilotProfile(0, c.firstPilotFlies ? mode2 : nullptr);
        g_controlProfileManager->setPilotProfile(2, nullptr);
        setupPilot = c.pilot;
        // Runs after the pilot number and both profiles are set, because the dialog may still be
        // open from the case before and has to take up the new state.
        run("func_yourControls_init()");
        ASSERT_TRUE(mouse.clickOn("button_cancel"));
        // Compares two truths: the dialog is gone exactly when the first pilot has a profile.
        EXPECT_EQ(g_guiManager->getElement("dialog_yourControls") == nullptr, c.firstPilotFlies);
        EXPECT_EQ(liveElementsNamed("messageBox_dialog"), c.firstPilotFlies ? 0 : 1);
        EXPECT_EQ(g_controlProfileManager->getPilotProfile(0), c.firstPilotFlies ? mode2 : nullptr);
        EXPECT_EQ(g_controlProfileManager->getPilotProfile(2), nullptr);
        // Clears a refusal's box, so that the next case counts its boxes from zero.
        g_resources->destroyCollection("currentWarningCollection");
    }
    setupPilot = 0;
}

TEST_F(controlsScreen, AProfileWhoseFileWentMeanwhileIsStillDeleted) {
    select("Mode 2");
    copyAs("Club");
    // Removed behind the manager's back and without a reload, so the profile is still listed and
    // can be selected.
    platformFiles::deleteFile(custom("Club.vxc"));
    select("Club");
    run("func_yourControls_deleteProfile()");
    // Calls the confirming handler directly instead of clicking the button. The count below then
    // shows that the question has closed and no error took its place.
    run("func_yourControls_deleteProfile_confirm()");
    EXPECT_EQ(g_controlProfileManager->findProfile("Club"), nullptr);
    EXPECT_EQ(liveElementsNamed("messageBox_dialog"), 0);
}

TEST_F(controlsScreen, HandlersOnAFolderRowOrWithoutTheScreenDoNothing) {
    select("Stock");
    // A folder row stands for no profile, and the confirming handlers run here without their
    // dialogs having been opened.
    for (const char* call : {"func_yourControls_editProfile()", "func_yourControls_copyProfile()",
                             "func_yourControls_copyProfile_confirm()", "func_yourControls_deleteProfile()",
                             "func_yourControls_deleteProfile_confirm()", "func_yourControls_profileSelected()"}) {
        run(call);
        EXPECT_EQ(liveElementsNamed("messageBox_dialog"), 0) << call;
    }
    EXPECT_EQ(liveElementsNamed("messageBox_dialog"), 0) << boxText();
    // Takes the whole screen away, so the handlers below find neither dialog nor tree.
    g_resources->destroyCollection("yourControlsCollection");
    sim.steps(1);
    for (const char* call : {"func_yourControls_init()", "func_yourControls_refresh()", "func_yourControls_finished()",
                             "func_yourControls_copyProfile_confirm()", "func_yourControls_deleteProfile_confirm()"})
        run(call);
    // The calls have no result to compare; reaching this line with the program still running is
    // the check.
    EXPECT_TRUE(sim.app->isRunning());
}

TEST_F(controlsScreen, HostileCopyNamesStayInsideCustomAndNeverOverwrite) {
    // The names cover quotes, both slashes, a parent folder, control characters, bytes that are
    // not valid UTF-8, great length, and several names that come down to one file name. The order
    // matters: "a/b" stands before the three that share its file, so it is the one that gets it.
    const std::string folder = vxControlProfile::getProfilesFolder();
    const std::string names[] = {"quote \" name", "back\\slash", "a/b", "..", "ctl\x01\x1f name", "caf\xe9 \x95 \x80",
                                 std::string(200, 'n'), "a b", "a_b", "a?b"};
    for (const std::string& name : names) {
        select("Mode 2");
        copyAs(name);
        // A name may be refused as taken or fail with an error. Both boxes are cleared, whichever
        // came up, before the next name is tried.
        g_resources->destroyCollection("alreadyNamedMessageBoxCollection");
        g_resources->destroyCollection("currentErrorCollection");
        ASSERT_TRUE(sim.app->isRunning());
    }
    // Every copy that was listed has its own file in "Custom"; nothing was written beside it.
    vxControlProfileFolder* custom = g_controlProfileManager->findFolder("Custom");
    // This local hides the fixture's custom() helper for the rest of the test.
    ASSERT_NE(custom, nullptr);
    std::vector<std::string> files;
    for (int i = 0; i < custom->getProfileCount(); ++i) {
        const std::string file = custom->getProfile(i)->getFileName();
        EXPECT_TRUE(platformFiles::fileExists(custom->getProfile(i)->getPath())) << file;
        // Counted before the name is added, so a file is compared with those of the earlier
        // profiles and not with itself.
        EXPECT_EQ(std::count(files.begin(), files.end(), file), 0) << file;
        files.push_back(file);
    }
    // Ten names, of which three share the file of "a/b", leave seven possible copies. The bound
    // allows two of those to be refused.
    EXPECT_GE(custom->getProfileCount(), 5);
    // "a/b", "a b", "a_b" and "a?b" share one file: only the first is listed.
    EXPECT_NE(g_controlProfileManager->findProfileInFolder("Custom", "a/b"), nullptr);
    for (const char* sharing : {"a b", "a_b", "a?b"})
        EXPECT_EQ(g_controlProfileManager->findProfileInFolder("Custom", sharing), nullptr) << sharing;
    // Looks at the profiles folder's own level, without descending. A copy whose name led out of
    // "Custom" to here would show up as a plain file among the folders.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST_F(controlsScreen, ADamagedProfileInCustomIsNeitherListedNorOverwritten) {
    const std::string damaged = std::string(20, '\x7f') + "not a profile";
    // Written after SetUp built the manager, hence the reload before the lookup.
    testSupport::writeFile(custom("Club.vxc"), damaged);
    reloadProfiles();
    run("func_yourControls_refresh()");
    EXPECT_EQ(g_controlProfileManager->findProfile("Club"), nullptr);
    select("Mode 2");
    copyAs("Club");  // its file is there: refused
    // The manager does not know this profile, so the refusal has to come from the file on disk and
    // not from the list.
    EXPECT_NE(boxText().find("already exists"), std::string::npos);
    EXPECT_EQ(testSupport::readFile(custom("Club.vxc")), damaged);
}

TEST_F(controlsScreen, ForAnotherPilotOfTheSplitScreenSetUp) {
    // Closes the screen SetUp opened for the first pilot. This is allowed because that pilot has a
    // profile.
    run("func_yourControls_cancel()");
    setupPilot = 2;
    splitScreenSetupActive = true;
    // Cleared before the screen opens, so that no row is preselected.
    g_controlProfileManager->setPilotProfile(2, nullptr);
    run("func_yourControls_refresh()");
    vxControlsScreen::open();
    sim.steps(1);
    // Pilots are numbered from 0 in the code and from 1 on the screen: pilot 2 is shown as "Pilot
    // 3".
    EXPECT_EQ(g_guiManager->getElement("dialog_yourControls")->getText(), "Your controls - Pilot 3");
    EXPECT_EQ(tree()->getSelectedItem(true, true), nullptr);  // that pilot has no profile yet
    select("Mode 2");
    run("func_yourControls_finished()");
    EXPECT_EQ(g_controlProfileManager->getPilotProfile(2)->getName(), "Mode 2");
    EXPECT_EQ(g_guiManager->getElement("dialog_yourControls"), nullptr);
    splitScreenSetupActive = false;
    setupPilot = 0;
}
