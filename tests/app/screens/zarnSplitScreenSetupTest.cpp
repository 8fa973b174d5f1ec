/*
 * Drives the split-screen set-up by script commands and mouse clicks, and reads the outcome from
 * the GUI elements, the options and the message log. Two globals carry the state between screens:
 * splitScreenSetupActive stays true from the opening of the set-up until it is finished, even
 * while a pilot's own screen has replaced its dialog, and setupPilot tells whose screen that is.
 * Element names count pilots from 1, while setupPilot and the option arrays count from 0, so
 * "pilot2" goes with index 1.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "engine/core/simScriptManager.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/app/screens/screenTestSupport.h"

// The split-screen set-up with scripted interfaces: the model menu opens it when two are
// plugged in, pilots switch on in order and off in reverse order, and a pilot's button opens
// his screen for him.
namespace {

// Members are destroyed in reverse order, so the program goes before the bus it reads from.
// TearDown runs earlier still, while both exist.
struct splitScreen : ::testing::Test {
    platformHidScriptedBus bus;  // before the program: it finds its interfaces here
    screenSimulator sim;
    std::vector<std::shared_ptr<platformHidScriptedDevice>> cables;

    // Needs a started program. Device names begin at "hidraw0" on each call, so a test calls it
    // once with its full count: plug(2) gives "hidraw0" and "hidraw1", followed by a single device
    // change.
    void plug(int count) {
        for (int i = 0; i < count; ++i)
            cables.push_back(bus.plug(0x1781, 0x0898, "hidraw" + std::to_string(i)));
        sim.app->onDeviceChange();
    }
    simGuiElement* element(const std::string& name) { return g_guiManager->getElement(name); }
    // The newest entry is at count - 1. An empty log gives an empty string, so a comparison fails
    // cleanly instead of reading through a null pointer.
    std::string lastMessage() const {
        const int n = sim.app->getMessageCount();
        const simMessageLogEntry* e = n > 0 ? sim.app->getMessage(n - 1) : nullptr;
        return e ? e->text : std::string();
    }
    // GoogleTest runs this after a failed ASSERT too, so a test that stops with the set-up open
    // does not pass its globals on to the next one.
    void TearDown() override {
        splitScreenSetupActive = false;
        setupPilot = 0;
    }
};

}  // namespace

TEST_F(splitScreen, TheModelMenuOpensItWithTwoInterfacesAndPilotsSwitchInOrder) {
    ASSERT_TRUE(sim.started());
    plug(2);
    // The options are set before the set-up opens, because its labels and check boxes are expected
    // to show them from the start.
    g_zarnOptions->default_playerEnabled[1] = false;
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Clipped", "Default");
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.steps(1);
    ASSERT_NE(element("dialog_splitScreenSetup"), nullptr);
    EXPECT_TRUE(splitScreenSetupActive);
    // The label joins the first two parts of the selection, "pittsSpecial" and "Clipped"; the
    // third, "Default", does not appear.
    EXPECT_EQ(element("label_pilot1_aircraft")->getText(), "pittsSpecial - Clipped");
    EXPECT_EQ(element("check_pilot1_enable")->getText(), "enabled");
    // With two interfaces pilot 3 has none, so his box is greyed out. Pilot 2 has one and is
    // merely switched off: his text is "disabled", and his edit button is what cannot be used.
    EXPECT_EQ(element("check_pilot3_enable")->getText(), "Not Connected");
    EXPECT_FALSE(element("check_pilot3_enable")->isEnabled());
    EXPECT_EQ(element("check_pilot2_enable")->getText(), "disabled");
    EXPECT_FALSE(element("button_pilot2_editAircraft")->isEnabled());
    EXPECT_TRUE(element("button_pilot1_editAircraft")->isEnabled());

    // The command finds the pilot by the element name it is given and toggles him: this call
    // switches pilot 2 on, and the same call further down switches him off.
    g_scriptManager->runString("func_splitScreenSetup_enablePilot('check_pilot2_enable')");
    EXPECT_TRUE(g_zarnOptions->default_playerEnabled[1]);
    EXPECT_EQ(element("check_pilot2_enable")->getText(), "enabled");
    EXPECT_TRUE(element("button_pilot2_editAircraft")->isEnabled());

    // With no pilot after it, pilot 2 goes off again.
    g_scriptManager->runString("func_splitScreenSetup_enablePilot('check_pilot2_enable')");
    EXPECT_FALSE(g_zarnOptions->default_playerEnabled[1]);

    // A pilot's button opens his screen for him; the set-up stays in charge.
    g_scriptManager->runString("func_splitScreenSetup_calibrateTransmitter('button_pilot2_calibrateTransmitter')");
    sim.steps(1);
    EXPECT_EQ(setupPilot, 1);
    // The set-up's dialog makes way for the pilot's screen, so the flag, not the dialog, tells
    // that the set-up is still running.
    EXPECT_EQ(element("dialog_splitScreenSetup"), nullptr);
    EXPECT_NE(element("dialog_yourTransmitter"), nullptr);
    EXPECT_TRUE(splitScreenSetupActive);
}

TEST_F(splitScreen, PilotsSwitchOnInOrderAndOffInReverseOrder) {
    ASSERT_TRUE(sim.started());
    plug(4);
    // Points into the live options, so the checks below see what the script commands change
    // without fetching the array again.
    bool* on = g_zarnOptions->default_playerEnabled;
    on[1] = on[2] = on[3] = false;
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.steps(1);
    ASSERT_NE(element("dialog_splitScreenSetup"), nullptr);
    // Pilot 2 is still off, so pilot 3 is refused: his option stays false and the reason goes to
    // the message log.
    g_scriptManager->runString("func_splitScreenSetup_enablePilot('check_pilot3_enable')");
    EXPECT_FALSE(on[2]);
    EXPECT_EQ(lastMessage(), zarnApplication::getText("splitScreen_cannotEnablePilot_lower"));
    g_scriptManager->runString("func_splitScreenSetup_enablePilot('check_pilot2_enable')");
    g_scriptManager->runString("func_splitScreenSetup_enablePilot('check_pilot3_enable')");
    g_scriptManager->runString("func_splitScreenSetup_enablePilot('check_pilot4_enable')");
    EXPECT_TRUE(on[1] && on[2] && on[3]);
    // Pilot 2 is on by now, so this asks to switch him off. It is refused because pilots 3 and 4
    // come after him and are on.
    g_scriptManager->runString("func_splitScreenSetup_enablePilot('check_pilot2_enable')");
    EXPECT_TRUE(on[1]);
    EXPECT_EQ(lastMessage(), zarnApplication::getText("splitScreen_cannotDisablePilot_higher"));
    // The box is cleared before the finish command, which must leave index 1 of
    // default_showHelperDialogs false.
    element("check_showMenuAutomatically")->setValue(0);
    g_scriptManager->runString("func_splitScreenSetup_finished()");
    sim.steps(1);
    EXPECT_FALSE(splitScreenSetupActive);
    EXPECT_FALSE(g_zarnOptions->default_showHelperDialogs[1]);
    EXPECT_EQ(element("dialog_splitScreenSetup"), nullptr);
}

// With two interfaces the System menu's transmitter and controls commands go through the set-up
// as the model command does. The aircraft editor opened for a pilot returns to the set-up when
// it closes, by Cancel or by Finished, and the set-up stays in charge until its OK.
TEST_F(splitScreen, EveryPilotScreenOfTheMenuGoesThroughItAndTheEditorReturnsToIt) {
    ASSERT_TRUE(sim.started());
    plug(2);
    g_zarnOptions->default_playerEnabled[1] = true;
    g_zarnOptions->default_model[1] = zarnModelSelection("pittsSpecial", "Default", "Default");
    for (const char* command : {"func_menu_yourTransmitter('mainMenuBar', 'gui_menu_system_yourTransmitter')",
                                "func_menu_yourControls('mainMenuBar', 'gui_menu_system_yourControls')"}) {
        g_scriptManager->runString(command);
        sim.steps(1);
        EXPECT_NE(element("dialog_splitScreenSetup"), nullptr) << command;
        EXPECT_EQ(element("dialog_yourTransmitter"), nullptr) << command;
        EXPECT_EQ(element("dialog_yourControls"), nullptr) << command;
        EXPECT_TRUE(splitScreenSetupActive) << command;
        // Closes the set-up again, so that the next command has to open it afresh and cannot pass
        // on the dialog left from this one.
        g_scriptManager->runString("func_splitScreenSetup_finished()");
        sim.steps(1);
    }

    // Clicks step the program through this callback, so the checks after them need no steps of
    // their own here.
    screenMouse mouse{[this](int n) { sim.steps(n); }};
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.steps(1);
    // The set-up is opened once, before the loop: the second pass clicks in the dialog that the
    // first pass's Cancel brought back, so the return must give a working set-up, not just a
    // visible one.
    for (const char* closeButton : {"buttonCancel", "buttonFinished"}) {
        ASSERT_TRUE(mouse.clickOn("button_pilot2_editAircraft")) << closeButton;
        ASSERT_NE(element("dialogEditAircraft"), nullptr) << closeButton;
        EXPECT_EQ(setupPilot, 1);
        EXPECT_EQ(element("dialog_splitScreenSetup"), nullptr);
        ASSERT_TRUE(mouse.clickOn(closeButton)) << closeButton;
        EXPECT_EQ(element("dialogEditAircraft"), nullptr) << closeButton;
        EXPECT_NE(element("dialog_splitScreenSetup"), nullptr) << closeButton;
        EXPECT_TRUE(splitScreenSetupActive) << closeButton;
    }
    // The OK button has to end the set-up just as the finish command does above: dialog gone and
    // flag cleared.
    ASSERT_TRUE(mouse.clickOn("button_splitScreenOk"));
    EXPECT_FALSE(splitScreenSetupActive);
    EXPECT_EQ(element("dialog_splitScreenSetup"), nullptr);
}

// "Change units" in the editor opened for pilot 2 goes to the settings and back to pilot 2's
// editor, whichever way the settings close; the editor then still returns to the set-up.
TEST_F(splitScreen, TheEditorComesBackFromChangeUnitsForItsOwnPilot) {
    ASSERT_TRUE(sim.started());
    plug(2);
    g_zarnOptions->default_playerEnabled[1] = true;
    g_zarnOptions->default_model[1] = zarnModelSelection("pittsSpecial", "Default", "Default");
    screenMouse mouse{[this](int n) { sim.steps(n); }};
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.steps(1);
    ASSERT_TRUE(mouse.clickOn("button_pilot2_editAircraft"));
    // The editor is opened once as well. Leaving the settings by Cancel must bring it back before
    // the second pass can press "buttonEditUnits" again and leave by OK.
    for (const char* settingsButton : {"button_settingsCancel", "button_settingsOk"}) {
        ASSERT_TRUE(mouse.clickOn("buttonEditUnits")) << settingsButton;
        sim.steps(2);
        ASSERT_NE(element("list_settingsGroups"), nullptr) << settingsButton;
        // While the settings show, neither the editor nor the set-up exists, so the pilot has to
        // be remembered outside both dialogs; setupPilot must still be 1 when the editor returns.
        EXPECT_EQ(element("dialogEditAircraft"), nullptr) << settingsButton;
        EXPECT_EQ(element("dialog_splitScreenSetup"), nullptr) << settingsButton;
        ASSERT_TRUE(mouse.clickOn(settingsButton)) << settingsButton;
        sim.steps(2);
        ASSERT_NE(element("dialogEditAircraft"), nullptr) << settingsButton;
        EXPECT_EQ(setupPilot, 1) << settingsButton;
    }
    // After two trips to the settings, closing the editor must still lead to the set-up and not to
    // the plain menu.
    ASSERT_TRUE(mouse.clickOn("buttonCancel"));
    EXPECT_NE(element("dialog_splitScreenSetup"), nullptr);
    EXPECT_TRUE(splitScreenSetupActive);
}
