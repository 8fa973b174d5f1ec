/*
 * Opens the failures dialog through its Lua handlers and checks how its combo boxes and the
 * application's table of failure pairs follow each other. A test writes pairs straight into the
 * table, opens the dialog, which reads them, then changes combos and ends with OK, Reset or
 * Cancel. The pairs must be set before open, and a step follows where a test checks that the
 * dialog is gone.
 */
#include <gtest/gtest.h>

#include "app/core/zarnApplication.h"
#include "engine/core/simScriptManager.h"
#include "tests/app/screens/screenTestSupport.h"

// The failures screen opened from the main menu: it shows the planned failures, OK stores the
// table (and clears the pairs it does not show), Reset clears at once.
namespace {

// GoogleTest builds a new fixture for each test, so each one has its own simulator.
struct failuresScreen : ::testing::Test {
    screenSimulator sim;
    void SetUp() override { ASSERT_TRUE(sim.started()); }
    // The assertion leaves this helper but not the test that called it, so a test goes on after a
    // failed open.
    void open() {
        g_scriptManager->runString("func_menu_setupFailures('mainMenuBar', 'gui_menu_model_malfunctions')");
        sim.steps(1);
        ASSERT_NE(g_guiManager->getElement("dialog_setupFailures"), nullptr);
    }
    simGuiElement* element(const std::string& name) { return g_guiManager->getElement(name); }
    // Gives the application's own array by reference, so a write here changes what the program
    // uses. In a row, index 0 is the frequency and index 1 the option.
    int32_t (&pairs())[25][2] { return sim.app->failureSettings; }
};

}  // namespace

TEST_F(failuresScreen, TheTableShowsThePairsAndOkStoresItsChoices) {
    pairs()[0][0] = 2;
    pairs()[0][1] = 1;
    pairs()[4][0] = 6;
    pairs()[4][1] = 3;
    pairs()[9][0] = 5;  // not shown: OK clears it
    open();
    EXPECT_EQ(element("combo_frequency_engine")->getValue(), 2.0f);
    EXPECT_EQ(element("combo_options_engine")->getValue(), 1.0f);
    EXPECT_EQ(element("combo_frequency_Tail-rotor")->getValue(), 6.0f);
    EXPECT_EQ(element("combo_options_Tail-rotor")->getValue(), 3.0f);
    EXPECT_EQ(element("label_failure_Aileron")->getText(), "Aileron");
    element("combo_frequency_Rudder")->setValueAndNotify(4, true);
    element("combo_options_Rudder")->setValueAndNotify(2, true);
    g_scriptManager->runString("func_setupFailures_accept()");
    sim.steps(1);
    EXPECT_EQ(element("dialog_setupFailures"), nullptr);
    // Rows 0 and 4 come back as they were set, and row 3 holds what was picked for the rudder, 4
    // and 2.
    const int32_t expected[5][2] = {{2, 1}, {0, 0}, {0, 0}, {4, 2}, {6, 3}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pairs()[i][0], expected[i][0]) << i;
        EXPECT_EQ(pairs()[i][1], expected[i][1]) << i;
    }
    EXPECT_EQ(pairs()[9][0], 0);
}

TEST_F(failuresScreen, ResetThenCancelLeavesEveryFailureOff) {
    pairs()[1][0] = 3;
    pairs()[2][1] = 2;
    open();
    g_scriptManager->runString("func_setupFailures_reset()");
    EXPECT_EQ(element("combo_frequency_Elevator")->getValue(), 0.0f);
    // Reset has already written the table, so Cancel has no earlier values to bring back.
    g_scriptManager->runString("func_setupFailures_cancel()");
    sim.steps(1);
    EXPECT_EQ(element("dialog_setupFailures"), nullptr);
    // The bitwise or is zero only when both numbers are, so a leftover such as 3 and 0 would show
    // as 3.
    for (int i = 0; i < 25; ++i) EXPECT_EQ(pairs()[i][0] | pairs()[i][1], 0) << i;
}

TEST_F(failuresScreen, CancelKeepsThePairs) {
    pairs()[3][0] = 1;
    open();
    // Changes just the combo box; the table would take the 5 on OK, so after Cancel row 3 still
    // holds 1.
    element("combo_frequency_Rudder")->setValueAndNotify(5, true);
    g_scriptManager->runString("func_setupFailures_cancel()");
    EXPECT_EQ(pairs()[3][0], 1);
    EXPECT_NE(sim.log().find("[LUA_func_menu_setupFailures--LUA_func_menu_setupFailures]"), std::string::npos);
}
