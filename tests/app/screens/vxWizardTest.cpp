/*
 * Drives the wizard framework through its life: start, stage changes, updates, finish and cancel.
 * A small script recorder stands behind the wizards built here, so a test can click a button and
 * then ask the script which function was called with which name, stage and count. Later tests open
 * the program's own wizards from their definitions and check their stages, their place in front
 * and the texts they show. Each test has its own simulator, and the recorder is loaded before any
 * wizard starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/vxWizardList.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiTextBox.h"
#include "tests/app/screens/screenTestSupport.h"

// The wizard framework in the running program on the manual clock: the frame's buttons are
// clicked with the mouse, and the script functions record how they were called.
namespace {

// Updates are counted apart from the calls list, so the steady stream of them doesn't hide the
// last stage or finish call. stageFn also creates a label named after its stage, which lets a test
// see whether a stage's controls were removed.
const char* const recorder =
    "calls = {} updates = 0 lastUpdate = ''\n"
    "function stageFn(name, stage, count)\n"
    "  table.insert(calls, 'stage ' .. name .. ' ' .. stage .. ' ' .. count)\n"
    "  createGuiLabel('stageLabel_' .. stage, 150, 80, 100, 20, '', 'Stage ' .. stage, 'left')\n"
    "end\n"
    "function finishFn(name, stage, count) table.insert(calls, 'finish ' .. name .. ' ' .. stage .. ' ' .. count) end\n"
    "function updateFn(name, stage, count) updates = updates + 1 lastUpdate = name .. ' ' .. stage .. ' ' .. count end\n";

std::string lastCall() {
    // With an empty list the index is 0, which holds nil, so the result is an empty text and not
    // an error.
    g_scriptManager->runString("lastCall = calls[table.getn(calls)] or ''");
    return screenLuaText("lastCall");
}

int elementsNamed(const std::string& name) { return liveElementsNamed(name); }

struct wizardFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(sim.started());
        g_scriptManager->runString(recorder);
    }
    // Functions and stages are set before start(), which already calls the stage function for
    // stage 0; anything set later would miss that call.
    vxWizard* make(const std::string& name, int stageCount) {
        auto* w = new vxWizard(name, 600, 450, nullptr);
        w->setStageChangedFunction("stageFn");
        w->setFinishFunction("finishFn");
        w->setUpdateFunction("updateFn");
        // Titles count from 0 like the stages, so stage 2 reads "Title 2".
        for (int i = 0; i < stageCount; ++i) w->stages.emplace_back("Title " + std::to_string(i));
        w->start();
        return w;
    }
    std::string nextText(const std::string& name) {
        // A missing button gives "(none)", so the comparison fails with a readable text and no
        // null pointer is followed.
        simGuiElement* next = g_guiManager->getElement(name + "_button_next");
        return next ? next->getText() : std::string("(none)");
    }
    screenSimulator sim;
    screenMouse mouse{[this](int n) { sim.steps(n); }};
};

}  // namespace

TEST_F(wizardFixture, FourStagesReadNextThenFinishAndFinishWithTheStageCount) {
    vxWizard* w = make("W", 4);
    sim.frames(2);
    // Only the last of the four stages, index 3, reads Finish.
    const char* texts[] = {"Next >>", "Next >>", "Next >>", "Finish"};
    for (int stage = 0; stage < 4; ++stage) {
        EXPECT_EQ(w->getCurrentStage(), stage);
        EXPECT_EQ(nextText("W"), texts[stage]) << stage;
        EXPECT_EQ(g_guiManager->getElement("W_stage_title")->getText(), "Title " + std::to_string(stage));
        EXPECT_EQ(lastCall(), "stage W " + std::to_string(stage) + " 4");
        // The controls of the stage before are gone; the frame stays.
        if (stage > 0) {
            EXPECT_EQ(g_guiManager->getElement("stageLabel_" + std::to_string(stage - 1)), nullptr);
        }
        EXPECT_NE(g_guiManager->getElement("stageLabel_" + std::to_string(stage)), nullptr);
        // The button keeps its element name when its text changes, so the fourth click, on stage
        // 3, is the one that finishes.
        ASSERT_TRUE(mouse.clickWizard("W", "next"));
    }
    // The finish function gets the stage count as its stage: 4, one past the last index.
    EXPECT_EQ(lastCall(), "finish W 4 4");
    sim.frames(1);
    EXPECT_EQ(g_wizardList->find("W"), nullptr);
    EXPECT_EQ(g_guiManager->getElement("W_dialog"), nullptr);
}

TEST_F(wizardFixture, OneStageReadsFinishAtOnce) {
    make("Single", 1);
    EXPECT_EQ(nextText("Single"), "Finish");
}

TEST_F(wizardFixture, BackIsDisabledOnStageZeroAndDoesNothingThere) {
    vxWizard* w = make("W", 3);
    EXPECT_FALSE(w->getBackButton()->isEnabled());
    // Calling the script function directly goes around the disabled button, so this checks that
    // the handler itself refuses to go below stage 0.
    g_scriptManager->runString("vxWizard_onBack('W')");
    EXPECT_EQ(w->getCurrentStage(), 0);
    ASSERT_TRUE(mouse.clickWizard("W", "next"));
    EXPECT_EQ(w->getCurrentStage(), 1);
    g_scriptManager->runString("vxWizard_onBack('W')");
    EXPECT_EQ(w->getCurrentStage(), 0);
    EXPECT_FALSE(w->getBackButton()->isEnabled());
}

TEST_F(wizardFixture, StartOnALaterStageDoesNothing) {
    vxWizard* w = make("W", 6);
    w->setStage(3);
    // Emptied here so that a stage function called by the second start() would show up as the last
    // call.
    g_scriptManager->runString("calls = {}");
    w->start();
    EXPECT_EQ(elementsNamed("W_dialog"), 1);
    EXPECT_EQ(lastCall(), "");
    EXPECT_EQ(w->getCurrentStage(), 3);
}

TEST_F(wizardFixture, FindComparesNamesExactly) {
    vxWizard* w = make("Calibrate Transmitter", 2);
    EXPECT_EQ(g_wizardList->find("Calibrate Transmitter"), w);
    // The names differ by case, by a trailing space and by being only a prefix; none of them may
    // match.
    for (const char* other : {"calibrate Transmitter", "Calibrate transmitter", "Calibrate Transmitter ", "Calibrate"})
        EXPECT_EQ(g_wizardList->find(other), nullptr) << other;
}

TEST_F(wizardFixture, TheUpdateFunctionGetsNameStageAndCountEveryStep) {
    vxWizard* w = make("W", 6);
    w->setStage(2);
    // Updates may have run already, so only the growth from here counts. It is compared with "at
    // least" because a frame may hold more than one update.
    const double before = screenLuaNumber("updates");
    sim.frames(5);
    EXPECT_GE(screenLuaNumber("updates") - before, 5);
    EXPECT_EQ(screenLuaText("lastUpdate"), "W 2 6");
}

TEST_F(wizardFixture, ANameWithQuotesAndBackslashesWorksFromItsButtons) {
    const std::string name = "Pilot's \"best\" \\ wizard";
    vxWizard* w = make(name, 3);
    ASSERT_TRUE(mouse.clickWizard(name, "next"));
    EXPECT_EQ(w->getCurrentStage(), 1);
    EXPECT_EQ(lastCall(), "stage " + name + " 1 3");
    ASSERT_TRUE(mouse.clickWizard(name, "cancel"));
    sim.frames(1);
    EXPECT_EQ(g_wizardList->find(name), nullptr);
}

TEST_F(wizardFixture, AFunctionThatIsNoScriptFunctionIsLoggedOnceAndSkipped) {
    vxWizard* w = make("W", 3);
    w->setUpdateFunction("noSuchUpdate");
    // Five frames would give several equal lines if the message were logged on each update.
    sim.frames(5);
    const std::string log = sim.log();
    const std::string line = "names \"noSuchUpdate\", which is not a script function";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The second search starts one character past the first hit, so it finds only a repeat.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);
    ASSERT_TRUE(mouse.clickWizard("W", "next"));
    EXPECT_EQ(w->getCurrentStage(), 1);
}

TEST_F(wizardFixture, ASecondLaunchBringsTheOpenWizardToTheFront) {
    vxWizard* first = vxWizardDefinitions::open("Setup New Transmitter");
    ASSERT_NE(first, nullptr);
    // Opened later, this wizard takes the front, so the next launch has something to bring the
    // first one out from behind.
    vxWizard* other = make("Other", 2);
    sim.frames(1);
    EXPECT_EQ(g_guiManager->modalDialog, other->getDialog());
    // The same pointer must come back: the launch reuses the open wizard and its stages.
    EXPECT_EQ(vxWizardDefinitions::open("Setup New Transmitter"), first);
    sim.frames(1);
    EXPECT_EQ(elementsNamed("Setup New Transmitter_dialog"), 1);
    EXPECT_EQ(g_guiManager->modalDialog, first->getDialog());
    // The launcher of the menu does the same.
    g_scriptManager->runString("func_menu_setupNewController('mainMenuBar', 'gui_menu_system_setupNewTransmitter')");
    sim.frames(1);
    EXPECT_EQ(elementsNamed("Setup New Transmitter_dialog"), 1);
}

// Every wizard of the program opens from its definition with its script, stages and frame.
TEST_F(wizardFixture, EveryWizardOpensWithItsStagesAndScript) {
    const struct {
        const char* name;
        int stages;
    } wizards[] = {{"Setup New Transmitter", 4}, {"Calibrate Transmitter", 6}, {"Advanced Transmitter Calibration", 13},
                   {"Setup Controls", 4}, {"Initial Setup", 4}};
    for (const auto& c : wizards) {
        vxWizard* w = vxWizardDefinitions::open(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->getStageCount(), c.stages) << c.name;
        EXPECT_NE(w->getDialog(), nullptr) << c.name;
        EXPECT_EQ(w->getDialog()->getText(), std::string(c.name) + " Wizard");
        // Each wizard is removed and a frame run before the next opens, so they are checked one at
        // a time.
        w->safeDelete();
        sim.frames(1);
    }
    EXPECT_EQ(vxWizardDefinitions::stageTitles("Calibrate Transmitter")[1], "Calibrating your transmitter");
    EXPECT_EQ(vxWizardDefinitions::stageTitles("Setup Controls")[3], "");
    // A definition naming a function that its script lacks would leave this message in the log.
    EXPECT_EQ(sim.log().find("not a script function"), std::string::npos) << sim.log();
}

// "Setup New Transmitter" opens the calibration on its stage 2 and the choice of a profile on
// stage 3; once the pilot has closed them, the stages' texts still tell him rightly what to do
// (they never call a wizard open that has gone).
TEST_F(wizardFixture, TheSetUpStagesNeverCallAClosedWizardOpen) {
    g_scriptManager->runString("func_menu_setupNewController('mainMenuBar', 'gui_menu_system_setupNewTransmitter')");
    sim.frames(1);
    for (const char* opened : {"Calibrate Transmitter", "Setup Controls"}) {
        ASSERT_TRUE(mouse.clickWizard("Setup New Transmitter", "next")) << opened;
        // One click may land on a stage that opens nothing; then a second click leads on to the
        // one that does.
        if (!openWizardNamed(opened)) { ASSERT_TRUE(mouse.clickWizard("Setup New Transmitter", "next")) << opened; }
        ASSERT_NE(openWizardNamed(opened), nullptr) << opened;
        ASSERT_TRUE(mouse.clickWizard(opened, "cancel")) << opened;
        sim.frames(2);
        EXPECT_EQ(openWizardNamed(opened), nullptr) << opened;
        // The cast gives null when the element is missing or is no text box, and the assertion
        // ends the test before its lines are read.
        auto* box = dynamic_cast<simGuiTextBox*>(g_guiManager->getElement("setupTransmitter_text"));
        ASSERT_NE(box, nullptr);
        std::string text;
        // The box holds its text as separate lines. Joining them with spaces lets a phrase be
        // found even where it is split, such as "is" at the end of one line and "open" on the
        // next.
        for (const auto& line : box->lines) text += line->text + " ";
        EXPECT_EQ(text.find("is open"), std::string::npos) << text;
        EXPECT_EQ(text.find("opens on top"), std::string::npos) << text;
        // The text must also say something useful, so an empty box does not pass.
        EXPECT_NE(text.find("When it has closed"), std::string::npos) << text;
    }
}
