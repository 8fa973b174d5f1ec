/*
 * Gives wizards and script handlers missing functions, functions that raise and arguments of the
 * wrong kind, then checks that the program still runs. Wizards built by hand get their functions
 * and stages first and are then started and clicked through. Handlers are called straight from
 * script strings, with steps in between so that later effects show too. The log is the second
 * witness: it must name what went wrong, or stay free of a given message.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardDefinitions.h"
#include "engine/core/simScriptManager.h"
#include "tests/app/screens/screenTestSupport.h"

// Wizards and their handlers given what they do not expect: the program logs it and goes on.
namespace {

struct badInput : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(sim.started()); }
    screenSimulator sim;
    // Declared after the simulator because the callback steps it whenever the mouse needs time to
    // pass.
    screenMouse mouse{[this](int n) { sim.steps(n); }};
};

}  // namespace

TEST_F(badInput, AMissingScriptOrStageFunctionIsLoggedAndTheWizardGoesOn) {
    auto* w = new vxWizard("Broken", 600, 450, nullptr);
    w->setScript("noSuchWizard.sim");
    // Neither name exists, so both the loading of the script and the call on a stage change have
    // to fail without stopping the wizard.
    w->setStageChangedFunction("noSuchWizard_onStageChanged");
    for (const char* t : {"One", "Two"}) w->stages.emplace_back(t);
    w->start();
    ASSERT_TRUE(mouse.clickWizard("Broken", "next"));
    EXPECT_EQ(w->getCurrentStage(), 1);
    EXPECT_EQ(g_guiManager->getElement("Broken_stage_title")->getText(), "Two");
    const std::string log = sim.log();
    EXPECT_NE(log.find("noSuchWizard.sim"), std::string::npos) << log;
    // The message must quote the missing function's name, so that a mistyped name can be found
    // from the log.
    EXPECT_NE(log.find("names \"noSuchWizard_onStageChanged\", which is not a script function"), std::string::npos);
}

TEST_F(badInput, AStageFunctionThatRaisesIsReportedAndTheWizardGoesOn) {
    // The same raising function serves stage changes and updates, so errors come both from
    // changing the stage and from plain stepping.
    g_scriptManager->runString("function raisingStage(name, stage, count) error('stage ' .. stage .. ' broke') end");
    auto* w = new vxWizard("Raising", 600, 450, nullptr);
    w->setStageChangedFunction("raisingStage");
    w->setUpdateFunction("raisingStage");
    for (const char* t : {"One", "Two", "Three"}) w->stages.emplace_back(t);
    w->start();
    sim.steps(3);
    ASSERT_TRUE(mouse.clickWizard("Raising", "next"));
    EXPECT_EQ(w->getCurrentStage(), 1);
    EXPECT_TRUE(sim.app->isRunning());
    EXPECT_NE(sim.log().find("error running script: raisingStage"), std::string::npos) << sim.log();
}

TEST_F(badInput, HandlersCalledWithWrongArgumentsDoNothingHarmful) {
    // The calls cover absent arguments, wrong types, names of wizards that are not open and stages
    // out of range, such as -4 and 99. Their order matters: the cancel must stay after onAdvanced,
    // or the check after the loop fails.
    const char* calls[] = {
        "func_calibrateTransmitterWizard_onStageChanged()",
        "func_calibrateTransmitterWizard_onStageChanged({}, 'five', nil)",
        "func_calibrateTransmitterWizard_update('Calibrate Transmitter', 3)",
        "func_calibrateTransmitterWizardCcpm_onStageChanged(nil, 2, 13)",
        "func_calibrateTransmitterWizardCcpm_onUpdate(1, 2, 3, 4, 5)",
        "func_calibrateTransmitterWizardCcpm_onPresetSelected('x')",
        "func_setupTransmitterWizard_onStageChanged('nobody', -4, 'x')",
        "func_setupControlsWizard_onStageChanged('nobody', 1, 4)",
        "func_setupControlsWizard_profileSelected(7)",
        "func_initialSetupWizard_onStageChanged('nobody', 99, 4)",
        "func_initialSetupWizard_graphicsQualityChanged()",
        "func_initialSetupWizard_unitsChanged({})",
        "func_calibrateTransmitterWizard_onRepeat()",
        "func_calibrateTransmitterWizard_onAdvanced()",
        "func_calibrateTransmitterWizardCcpm_cancel()",
        "func_yourTransmitter_update(1, 2)",
        "func_yourTransmitter_finished()",
        "vxWizard_onNext('nobody')",
    };
    for (const char* call : calls) {
        g_scriptManager->runString(call);
        // Stepping after each call lets its delayed effects appear while the failing call can
        // still be named.
        sim.steps(2);
        ASSERT_TRUE(sim.app->isRunning()) << call;
    }
    // The advanced calibration that one call opened was closed by the cancel that followed.
    ASSERT_EQ(openWizardNamed("Advanced Transmitter Calibration"), nullptr);
}

TEST_F(badInput, TheCreateProfileLaunchersOpenOneWizard) {
    // Both launchers run in one script string, with no step between them, so the second meets a
    // wizard opened a moment before.
    g_scriptManager->runString("func_menu_createNewProfile('mainMenuBar', 'x') func_yourControls_newProfile('b')");
    sim.steps(2);
    EXPECT_EQ(sim.log().find("no wizard \"Create new profile\""), std::string::npos);
    ASSERT_NE(openWizardNamed("Create new profile"), nullptr);
    EXPECT_EQ(liveElementsNamed("Create new profile_dialog"), 1);
    g_scriptManager->runString("func_createProfileWizard_onCancel()");
    sim.steps(2);
    EXPECT_EQ(openWizardNamed("Create new profile"), nullptr);
}
