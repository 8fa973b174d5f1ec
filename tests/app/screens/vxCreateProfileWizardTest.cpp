#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/screens/vxWizardDefinitions.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// "Create new profile" end to end in the real program, from the controls screen's New button: a pilot with a Mode 1 transmitter
// (1 aileron, 2 throttle, 3 elevator, 4 rudder; throttle and collective on one stick) names his
// profile and moves each stick when the wizard asks. The profile the program writes is compared
// byte for byte with the one the pilot meant.
namespace {

const char* const wizardName = "Create new profile";

std::string line(int ms, int c1, int c2, int c3, int c4) {
    return utils::format("%d %d %d %d %d 128 128 128 128\n", ms, c1, c2, c3, c4);
}

// Centred sticks; each stage's stick moves at its own time and returns half a second later.
std::string transmitterScript() {
    return "interval 10\n" + line(0, 128, 128, 128, 128) +
           line(4000, 128, 230, 128, 128) + line(4500, 128, 128, 128, 128) +  // throttle up
           line(6000, 128, 230, 128, 128) + line(6500, 128, 128, 128, 128) +  // the same stick, collective
           line(8000, 128, 128, 128, 230) + line(8500, 128, 128, 128, 128) +  // rudder right
           line(10000, 128, 128, 230, 128) + line(10500, 128, 128, 128, 128) +  // elevator up
           line(12000, 230, 128, 128, 128) + line(12500, 128, 128, 128, 128) +  // aileron right
           line(20000, 230, 255, 30, 230);  // flying: right aileron, full throttle, down, right rudder
}

struct createProfileRun : ::testing::Test {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    std::unique_ptr<flightSession> session;
    screenMouse mouse{[this](int n) { session->frames(n); }};

    void start() {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = transmitterScript();
        o.drawEvery = 25;  // the wizard's logic does not wait for drawing
        session = std::make_unique<flightSession>(o);
        ASSERT_TRUE(session->started());
        session->frames(10);
    }
    vxWizard* wizard() { return openWizardNamed(wizardName); }
    void next(int expectedStage) {
        ASSERT_TRUE(mouse.clickWizard(wizardName, "next"));
        if (expectedStage >= 0) {
            ASSERT_NE(wizard(), nullptr);
            ASSERT_EQ(wizard()->getCurrentStage(), expectedStage);
        }
    }
    void runUntil(double ms) {
        while (session->elapsedMs() < ms) session->frames(1);
    }
    void type(const std::string& text) {
        for (char c : text) g_input->keyboard->onCharacter(static_cast<unsigned char>(c));
        session->frames(1);
        g_input->keyboard->onKey(13, true);
        session->frames(1);
        g_input->keyboard->onKey(13, false);
        session->frames(2);
    }
    // Finish on the last stage: the controls screen lists the new profile and has it selected;
    // then its OK.
    void finishAndCloseTheList(const std::string& made) {
        next(-1);
        session->frames(2);
        EXPECT_EQ(wizard(), nullptr);
        auto* tree = static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("list_profiles"));
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(tree->getSelectedItem(true, true), nullptr);
        EXPECT_EQ(tree->getSelectedItem(true, true)->text, made);
        ASSERT_TRUE(mouse.clickOn("button_ok"));
    }
    std::string foundText() {
        simGuiElement* e = g_guiManager->getElement("label_channelFound2");
        return e && e->isVisible() ? e->getText() : std::string("(not found)");
    }
    double control(const char* name) {
        g_scriptManager->runString(std::string("createProfileTest_value = getControl(0, '") + name + "')");
        lua_State* L = g_scriptManager->getState();
        lua_getglobal(L, "createProfileTest_value");
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    std::string customFile(const std::string& file) {
        return vxControlProfile::getProfilesFolder() + "/Custom/" + file;
    }
};

// The profile the pilot above means, built mapping by mapping.
std::string expectedProfile() {
    vxControlProfile p;
    p.setName("My Trainer");
    p.setFolder("Custom");
    struct row {
        const char* control;
        int type, a, b;
        bool reverse;
    };
    const int ch = vxControlProfileMapping::channel, pair = vxControlProfileMapping::keyPair;
    const row rows[] = {
        {"simple_engine", ch, 1, 0, false},    {"simple_collective_pitch", ch, 1, 0, false},
        {"simple_rudder", ch, 3, 0, false},    {"simple_elevator", ch, 2, 0, true},
        {"simple_aileron", ch, 0, 0, false},   {"simple_functions", pair, '4', '6', false},
        {"engine", ch, 1, 0, false},           {"left_engine", ch, 1, 0, false},
        {"right_engine", ch, 1, 0, false},     {"air_brake", ch, 1, 0, false},
        {"collective_pitch", ch, 1, 0, false}, {"rudder", ch, 3, 0, false},
        {"tail_rotor", ch, 3, 0, false},       {"left_elevator", ch, 2, 0, true},
        {"right_elevator", ch, 2, 0, true},    {"cyclic_pitch", ch, 2, 0, true},
        {"left_aileron", ch, 0, 0, true},      {"right_aileron", ch, 0, 0, false},
        {"cyclic_roll", ch, 0, 0, false},      {"retract_gear", pair, '4', '6', false},
        {"bomb_drop", pair, '4', '6', false},
    };
    for (const row& r : rows) {
        vxControlProfileMapping m(r.control, "Unmapped", false, 0, 100, vxControlCurve());
        m.inputType = r.type;
        m.a = r.a;
        m.b = r.b;
        m.reverse = r.reverse;
        p.setMapping(m);
    }
    // Flaps were skipped: their targets get the unmapped simple mapping as it was.
    for (const char* target : {"flaps", "tilt_rotor_engines"}) {
        vxControlProfileMapping m(*p.findMapping("simple_flaps"));
        m.controlName = target;
        p.setMapping(m);
    }
    return p.toBytes();
}

}  // namespace

TEST_F(createProfileRun, MakesTheProfileFromTheSticksSavesItAndFliesWithIt) {
    start();
    g_scriptManager->runString("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')");
    session->frames(2);
    ASSERT_TRUE(mouse.clickOn("button_newProfile"));
    ASSERT_NE(wizard(), nullptr);
    EXPECT_EQ(g_guiManager->getElement("createProfileWizard_profileName")->getText(), "New Profile");
    ASSERT_TRUE(mouse.clickOn("createProfileWizard_profileName"));
    session->frames(12);
    type("My Trainer");
    next(1);
    next(2);
    ASSERT_LT(session->elapsedMs(), 4000);  // the references are taken with the sticks centred
    EXPECT_EQ(foundText(), "(not found)");
    EXPECT_EQ(wizard()->getNextButton()->getText(), "Skip");

    runUntil(4300);
    EXPECT_EQ(foundText(), "channel 2");
    EXPECT_EQ(wizard()->getNextButton()->getText(), "Next >>");
    runUntil(4600);
    next(3);
    runUntil(6300);  // the engine's channel moves again: the collective shares it
    EXPECT_EQ(foundText(), "channel 2");
    runUntil(6600);
    next(4);
    runUntil(8300);
    EXPECT_EQ(foundText(), "channel 4");
    runUntil(8600);
    next(5);
    runUntil(10300);
    EXPECT_EQ(foundText(), "channel 3");
    runUntil(10600);
    next(6);
    runUntil(12300);
    EXPECT_EQ(foundText(), "channel 1");
    runUntil(12600);
    next(7);
    g_input->keyboard->onKey('4', true);
    session->frames(5);
    g_input->keyboard->onKey('4', false);
    session->frames(5);
    EXPECT_EQ(foundText(), "Keyboard '4'-'6'");  // kept after the key is released
    next(8);
    session->frames(10);
    EXPECT_EQ(foundText(), "(not found)");
    next(9);  // "Skip": flaps stay unmapped
    EXPECT_FALSE(wizard()->getBackButton()->isEnabled());

    EXPECT_EQ(testSupport::readFile(customFile("My_Trainer.vxc")), expectedProfile());
    vxControlProfile* made = g_controlProfileManager->getPilotProfile(0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "My Trainer");
    EXPECT_EQ(g_controlProfileManager->selectedProfile, made);
    EXPECT_EQ(g_controlProfileManager->findProfileInFolder("Custom", "My Trainer"), made);
    finishAndCloseTheList("My Trainer");
    EXPECT_EQ(g_guiManager->getElement("dialog_yourControls"), nullptr);

    // The model's controls follow the sticks through the new profile (the stock Mode 2 profile
    // would read channel 3, held low, as the throttle).
    runUntil(20200);
    EXPECT_GT(control("engine"), 0.9);
    EXPECT_LT(control("left_aileron"), -0.5);
    EXPECT_GT(control("right_aileron"), 0.5);
    EXPECT_GT(control("left_elevator"), 0.5);
    EXPECT_GT(control("rudder"), 0.5);
    EXPECT_EQ(liveElementsNamed("messageBox_dialog"), 0);
    session.reset();  // the program ends and writes its options
    const std::string options = testSupport::readFile(folder.path() + "/CorvaneSim/Settings/options.sim");
    EXPECT_NE(options.find("options.default_mappingProfile_Player1 = \"My Trainer\""), std::string::npos);
}

// A pilot with the Mode 2 transmitter the stock "Mode 2" profile is made for (1 aileron, higher
// to the right; 2 elevator, lower with the stick pushed up, away from him; 3 throttle, higher
// up; 4 rudder, higher to the right; 5 the gear switch; 6 the collective, higher up) follows
// each stage's text as it reads: the stick it names, moved the one way the text names first.
// The profile the wizard makes from that reads every control the shipped models fly with the
// same way round as the stock profile, with the sticks to one side and to the other, so every
// model flies the same with it.
struct createProfileByTheText : createProfileRun {
    uint8_t hands[8] = {128, 128, 128, 128, 0, 128, 128, 128};
    void startWithHands() {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = "interval 10\n0 128 128 128 128 0 128 128 128\n";
        o.drawEvery = 25;
        o.sticks = [this](double, zarnApplication&, uint8_t channels[8]) { std::copy(hands, hands + 8, channels); };
        session = std::make_unique<flightSession>(o);
        ASSERT_TRUE(session->started());
        session->frames(10);
    }
    // The stick and the way the stage's text names, as the pilot reads it: the channel and the
    // raw value it takes there. False when the text names no stick and no way.
    static bool stickOf(std::string text, int& channel, int& raw) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        const struct {
            const char* stick;
            int channel;
            int up, right;  // the raw value with the stick up, and to the right
        } sticks[] = {{"throttle", 3, 255, -1}, {"collective", 6, 255, -1}, {"rudder", 4, -1, 255},
                      {"elevator", 2, 0, -1},   {"aileron", 1, -1, 255}};
        size_t first = std::string::npos;
        std::string way;
        for (const char* w : {"left", "right", "up", "down"}) {
            const size_t at = text.find(w);
            if (at < first) first = at, way = w;
        }
        for (const auto& s : sticks) {
            if (text.find(s.stick) == std::string::npos) continue;
            channel = s.channel;
            if ((way == "up" || way == "down") && s.up >= 0) raw = way == "up" ? s.up : 255 - s.up;
            else if ((way == "left" || way == "right") && s.right >= 0) raw = way == "right" ? s.right : 255 - s.right;
            else return false;
            return true;
        }
        return false;
    }
    // The value of each control the shipped models read, through pilot 1's profile.
    std::map<std::string, float> modelControls(vxControlProfile& profile) {
        std::map<std::string, float> v;
        for (const char* c : {"engine", "collective_pitch", "left_aileron", "right_aileron", "cyclic_roll",
                              "left_elevator", "right_elevator", "cyclic_pitch", "rudder", "tail_rotor",
                              "retract_gear"})
            if (const vxControlProfileMapping* m = profile.findMapping(c)) v[c] = m->getValue(0, false);
        return v;
    }
};

TEST_F(createProfileByTheText, APilotWhoFollowsTheTextsGetsTheStockSense) {
    startWithHands();
    g_scriptManager->runString("func_menu_createNewProfile('mainMenuBar', 'gui_menu_createNewProfile')");
    session->frames(2);
    next(1);
    next(2);
    for (int stage = 2; stage <= 6; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        simGuiElement* text = g_guiManager->getElement("createProfile_text");
        ASSERT_NE(text, nullptr);
        int channel = 0, raw = 128;
        ASSERT_TRUE(stickOf(text->getText(), channel, raw)) << text->getText();
        hands[channel - 1] = uint8_t(raw);
        session->frames(30);
        EXPECT_EQ(foundText(), "channel " + std::to_string(channel)) << text->getText();
        hands[channel - 1] = 128;
        session->frames(30);
        next(stage + 1);
    }
    hands[4] = 255;  // the gear switch flicked on
    session->frames(30);
    EXPECT_EQ(foundText(), "channel 5");
    hands[4] = 0;
    session->frames(10);
    next(8);
    next(9);  // no flaps: skipped
    vxControlProfile* made = g_controlProfileManager->getPilotProfile(0);
    vxControlProfile* stock = g_controlProfileManager->findProfileInFolder("Stock", "Mode 2");
    ASSERT_TRUE(made && stock);
    ASSERT_NE(made, stock);
    const uint8_t sides[2][8] = {{230, 230, 230, 230, 255, 230, 128, 128}, {30, 30, 30, 30, 0, 30, 128, 128}};
    for (const auto& side : sides) {
        std::copy(side, side + 8, hands);
        session->frames(20);
        const std::map<std::string, float> theirs = modelControls(*stock), ours = modelControls(*made);
        for (const auto& [control, value] : theirs) {
            ASSERT_TRUE(ours.count(control)) << control;
            EXPECT_NEAR(ours.at(control), value, 1e-4) << control << " with the sticks at " << int(side[0]);
        }
    }
}

TEST_F(createProfileRun, AdvancedModeOpensTheEditorOnAnEmptyProfile) {
    start();
    g_scriptManager->runString("func_menu_createNewProfile('mainMenuBar', 'gui_menu_createNewProfile')");
    session->frames(2);
    ASSERT_TRUE(mouse.clickOn("radio_advanced_mode"));
    next(-1);
    session->frames(2);
    EXPECT_EQ(wizard(), nullptr);
    ASSERT_NE(g_guiManager->getElement("dialog_editControlProfile"), nullptr);
    EXPECT_EQ(g_guiManager->getElement("edit_profileName")->getText(), "New Profile");
    vxControlProfile* empty = g_controlProfileManager->selectedProfile;
    ASSERT_NE(empty, nullptr);
    for (const vxControlProfileMapping& m : empty->mappings) EXPECT_EQ(m.inputType, 0) << m.controlName;
    // Saved, it joins "Custom".
    g_guiManager->getElement("edit_profileName")->setText("Advanced one");
    g_scriptManager->runString("func_editControlProfile_createProfile()");
    session->frames(2);
    EXPECT_EQ(g_controlProfileManager->findProfileInFolder("Custom", "Advanced one"), empty);
    EXPECT_TRUE(platformFiles::fileExists(customFile("Advanced_one.vxc")));
}

TEST_F(createProfileRun, CancelRunsTheCancelFunctionOnceAndDropsTheProfile) {
    start();
    // Counts the cancel function's runs around the program's own.
    g_scriptManager->runString(
        "createProfileTest_cancels = 0\n"
        "local native = func_createProfileWizard_onCancel\n"
        "func_createProfileWizard_onCancel = function() createProfileTest_cancels = createProfileTest_cancels + 1 native() end");
    for (const char* way : {"wizard", "box"}) {
        SCOPED_TRACE(way);
        g_scriptManager->runString("createProfileTest_cancels = 0 func_menu_createNewProfile('mainMenuBar', 'x')");
        session->frames(2);
        next(1);
        next(2);
        if (std::string(way) == "wizard") {
            ASSERT_TRUE(mouse.clickWizard(wizardName, "cancel"));
        } else {
            session->unplugInterface();
            session->frames(3);
            ASSERT_EQ(liveElementsNamed("messageBox_dialog_Usb"), 1);
            ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(g_guiManager->getElement("messageBox_dialog_Usb"),
                                                                 "messageBox_buttonA")));
            session->plugInterface();
        }
        session->frames(2);
        EXPECT_EQ(wizard(), nullptr);
        EXPECT_EQ(liveElementsNamed("messageBox_dialog_Usb"), 0);
        lua_State* L = g_scriptManager->getState();
        lua_getglobal(L, "createProfileTest_cancels");
        EXPECT_EQ(lua_tonumber(L, -1), 1);
        lua_pop(L, 1);
    }
}

TEST_F(createProfileRun, OpenedBySetupControlsItsSwitchStageServesHelicoptersToo) {
    start();
    vxWizard* setup = vxWizardDefinitions::open("Setup Controls");
    ASSERT_NE(setup, nullptr);
    setup->setStage(3);
    session->frames(2);
    ASSERT_NE(wizard(), nullptr);
    EXPECT_EQ(wizard()->stages[7].title, "Retract Gear/Functions Control");
    EXPECT_EQ(vxWizardDefinitions::stageTitles(wizardName)[7], "Retract Gear Function");
}

// The names a pilot may type, through the wizard's handlers in the real program (no interface
// needed: stage 1 makes the profile, stage 9 saves it).
TEST(createProfileNames, HostileOrTakenNamesNeverLeaveCustomNorOverwrite) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    const std::string custom = vxControlProfile::getProfilesFolder() + "/Custom";
    platformFiles::createFolder(custom);
    vxControlProfile club;
    club.setName("Club");
    ASSERT_TRUE(club.save());
    const std::string clubFile = testSupport::readFile(club.getPath());
    delete g_controlProfileManager;
    new vxControlProfileManager();
    struct nameCase {
        std::string typed, saved;
    };
    const nameCase cases[] = {
        {"Club", "Club Copy"},  // taken: renumbered, "Club" kept
        {"Club", "Club Copy 2"},
        {"..", ".."},
        {"a/b\\c", "a/b\\c"},
        {"a b c", "a b c Copy"},  // its file is "a/b\c"'s
        {std::string(200, 'x'), std::string(200, 'x')},
        {"q\"u\x01\x95", "q\"u\x01\x95"},
    };
    for (const nameCase& c : cases) {
        vxWizard* w = vxWizardDefinitions::open("Create new profile");
        ASSERT_NE(w, nullptr);
        g_scriptManager->runString("func_createProfileWizard_onProfileNameChanged('createProfileWizard_profileName', " +
                                   simScriptManager::quoteText(c.typed) + ")");
        w->setStage(1);
        w->setStage(9);
        w->finish();
        sim.steps(2);
        vxControlProfile* made = g_controlProfileManager->findProfileInFolder("Custom", c.saved);
        ASSERT_NE(made, nullptr) << c.saved;
        EXPECT_TRUE(platformFiles::fileExists(made->getPath())) << c.saved;
        EXPECT_EQ(g_controlProfileManager->getPilotProfile(0), made);
    }
    EXPECT_EQ(testSupport::readFile(custom + "/Club.vxc"), clubFile);
    for (const auto& entry : std::filesystem::directory_iterator(vxControlProfile::getProfilesFolder()))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}


// The profile cannot be written ("Custom" is a file, so the folder can be neither found nor
// made): the wizard says so and goes on. The pilot flies with the new profile in this run, listed
// with his own profiles and chosen, and the next start gives him the profile he had, whose file
// exists, not a name without a file.
TEST_F(createProfileRun, AProfileThatCannotBeWrittenIsToldAndFlownInThisRunOnly) {
    start();
    const std::string custom = vxControlProfile::getProfilesFolder() + "/Custom";
    std::filesystem::remove_all(custom);
    testSupport::writeFile(custom, "not a folder");
    vxControlProfile* earlier = g_controlProfileManager->getPilotProfile(0);
    ASSERT_NE(earlier, nullptr);
    ASSERT_EQ(earlier->getName(), "Mode 2");
    g_scriptManager->runString("func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')");
    session->frames(2);
    ASSERT_TRUE(mouse.clickOn("button_newProfile"));
    ASSERT_NE(wizard(), nullptr);
    ASSERT_TRUE(mouse.clickOn("createProfileWizard_profileName"));
    session->frames(12);
    type("My Trainer");
    for (int stage = 1; stage <= 9; ++stage) next(stage);  // every function skipped

    simGuiElement* box = g_guiManager->getElement("messageBox_dialog");
    ASSERT_NE(box, nullptr) << "the failure is shown";
    std::string told;
    for (simGuiElement* e : g_guiManager->getDrawList())
        if (!e->isQueued() && e->getParent() == box) told += e->getText() + "|";
    EXPECT_NE(told.find("could not be saved"), std::string::npos) << told;
    EXPECT_NE(told.find("My Trainer"), std::string::npos) << told;
    ASSERT_TRUE(mouse.clickOn(g_guiManager->getElementIn(box, "messageBox_buttonA")));
    vxControlProfile* made = g_controlProfileManager->getPilotProfile(0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "My Trainer") << "the pilot flies with it in this run";
    EXPECT_FALSE(platformFiles::fileExists(made->getPath()));
    EXPECT_EQ(g_controlProfileManager->selectedProfile, made);
    finishAndCloseTheList("My Trainer");  // listed with the pilot's own profiles, chosen

    // The program ends and starts again on the same folder.
    session.reset();
    const std::string options = testSupport::readFile(folder.path() + "/CorvaneSim/Settings/options.sim");
    EXPECT_NE(options.find("options.default_mappingProfile_Player1 = \"Mode 2\""), std::string::npos);
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = folder.path();
    o.transmitter = transmitterScript();
    o.prepareUserFolder = false;
    o.drawEvery = 25;
    session = std::make_unique<flightSession>(o);
    ASSERT_TRUE(session->started());
    session->frames(10);
    for (int pilot = 0; pilot < 8; ++pilot)
        if (vxControlProfile* p = g_controlProfileManager->getPilotProfile(pilot))
            EXPECT_TRUE(platformFiles::fileExists(p->getPath())) << "pilot " << pilot + 1 << ": " << p->getName();
    ASSERT_NE(g_controlProfileManager->getPilotProfile(0), nullptr) << "the pilot keeps a profile";
    EXPECT_EQ(g_controlProfileManager->getPilotProfile(0)->getName(), "Mode 2");
}
