#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/core/simApplication.h"
#include "engine/core/simEngineScriptFunctions.h"
#include "engine/core/simInput.h"
#include "tests/engine/core/coreTestHelpers.h"
#include "tests/support/headlessHarness.h"

namespace {

const char* const engineOrder[] = {
    "close", "shutdown", "disconnectNetwork", "setCollection", "destroyCollection", "seriousError", "systemTime",
    "dynamicsTime", "console", "pauseSystem", "unpauseSystem", "togglePauseSystem", "runScript",
    "runScriptResource", "keyboard_keyDown", "keyboard_keyPressed", "createParticle",
    "maths_uniformAngleDifference", "maths_rotateVector", "maths_reflectVector", "maths_vectorAngles",
    "maths_vectorAngle", "maths_vectorAngleCorrected", "maths_vectorNormal", "utils_interpolateTable",
    "utils_interpolateTableClip", "gui_setCurrentDialogForm", "destroyGuiElement", "gui_exists", "gui_setText",
    "gui_getText", "gui_setData", "gui_getData", "gui_setTooltip", "gui_setAttribute", "gui_setEnabledState",
    "gui_getEnabledState", "gui_setVisibleState", "gui_setDialogBoxAlignmentOffset", "gui_addDialogButton",
    "gui_setOkElement", "gui_setCancelElement", "gui_setEditBoxTabStopElement", "gui_dialogBox_setStyle",
    "createGuiDialogBox", "createGuiLabel", "createGuiListBox", "createGuiSlider", "createGuiTreeViewBox",
    "simGuiTreeViewBox_onItemLabelEdited", "createGuiGroupFrame", "createGuiButton", "createGuiMessageBox",
    "createGuiProgressBar", "createGuiImage", "createGuiComboBox", "createGuiEditBox", "createGuiCheckBox",
    "createGuiTextBox", "simGuiTextBox_addLine", "createGuiTable", "createGuiWheel", "createGuiRadioButtonGroup",
    "createGuiRadioButton"};

// The harness's application with a log, an input hub and a keyboard.
struct engineFunctionsFixture {
    engineFunctionsFixture() {
        new simConsole(false, "test.log");
        logStart = testSupport::readFile(h.settingsFolder() + "/test.log").size();
        new simInput();
        new simKeyboard();
    }
    ~engineFunctionsFixture() { delete g_console; }
    std::string log() const { return testSupport::readFile(h.settingsFolder() + "/test.log").substr(logStart); }
    int run(const std::string& source) const { return g_scriptManager->runString(source); }
    double number(const std::string& expression) const {
        run("probe = " + expression);
        g_scriptManager->getGlobal("probe");
        double v = g_scriptManager->isNumber(0, 1) ? g_scriptManager->getNumber(0, 1) : -99999;
        g_scriptManager->pop(1);
        return v;
    }

    testSupport::messageBoxRecorder boxes;
    testSupport::headlessHarness h;
    size_t logStart = 0;
};

int providedCalls = 0;
int providedButton(lua_State*) {
    ++providedCalls;
    return 0;
}

}  // namespace

TEST(EngineScriptFunctions, AreRegisteredInTheEngineOrder) {
    engineFunctionsFixture f;
    const auto& table = simEngineScriptFunctionTable();
    ASSERT_EQ(table.size(), sizeof engineOrder / sizeof engineOrder[0]);
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].name, engineOrder[i]) << "row " << i + 1;
        g_scriptManager->getGlobal(engineOrder[i]);
        EXPECT_TRUE(g_scriptManager->isFunction(0, 1)) << engineOrder[i];
        g_scriptManager->pop(1);
    }
    g_scriptManager->getGlobal("loadResource");
    EXPECT_TRUE(g_scriptManager->isFunction(0, 1));
    g_scriptManager->pop(1);
}

TEST(EngineScriptFunctions, ConsoleWritesTextsAndNumbersOnly) {
    engineFunctionsFixture f;
    struct consoleCase { const char* call; const char* logged; };
    const consoleCase cases[] = {
        {"console(3)", "3"}, {"console(2.5)", "2.5"}, {"console({})", ""}, {"console('done\\n')", "done\n"},
        {"console()", ""}, {"console('a', 'b')", "b"},  // the last argument counts
    };
    for (const auto& c : cases) {
        size_t before = f.log().size();
        EXPECT_EQ(f.run(c.call), 0);
        EXPECT_EQ(f.log().substr(before), c.logged) << c.call;
    }
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(EngineScriptFunctions, KeyboardFunctionsReadTheKeyTables) {
    engineFunctionsFixture f;
    g_input->keyboard->onKey('A', true);
    EXPECT_EQ(f.number("keyboard_keyDown('A')"), 1);
    EXPECT_EQ(f.number("keyboard_keyDown('a')"), 0);
    EXPECT_EQ(f.number("keyboard_keyDown('')"), 0);
    EXPECT_EQ(f.number("keyboard_keyPressed('A')"), 0);
    g_input->keyboard->onKey('A', false);
    EXPECT_EQ(f.number("keyboard_keyPressed('A')"), 1);
    EXPECT_EQ(f.number("keyboard_keyDown('Apple')"), 0);
    g_input->keyboard->clearPressed();
    EXPECT_EQ(f.number("keyboard_keyPressed('A')"), 0);
    g_input->keyboard->onKey(101, true);  // numeric-pad 5
    EXPECT_EQ(f.number("keyboard_keyDown('5')"), 1);
    EXPECT_EQ(f.number("keyboard_keyDown(nil)"), 0);
    EXPECT_EQ(f.boxes.shown.size(), 1u);  // nil: "getString - invalid value"
}

TEST(EngineScriptFunctions, PauseShutdownAndTime) {
    engineFunctionsFixture f;
    f.h.app().holdSimulation();
    EXPECT_EQ(f.run("togglePauseSystem()"), 0);  // held, not paused: unpause, still held
    EXPECT_FALSE(f.h.app().isPaused());
    EXPECT_TRUE(f.h.app().isHeld());
    f.run("pauseSystem()");
    EXPECT_TRUE(f.h.app().isPaused());
    f.run("togglePauseSystem()");
    EXPECT_FALSE(f.h.app().isPaused());
    f.h.clock().advanceMs(1234);
    double t = f.number("systemTime()");
    EXPECT_EQ(t, platformClock::milliseconds());
    EXPECT_EQ(f.number("dynamicsTime()"), f.h.app().getDynamicsTime());
    EXPECT_TRUE(f.h.app().isRunning());
    f.run("shutdown()");
    EXPECT_FALSE(f.h.app().isRunning());
}

TEST(EngineScriptFunctions, CollectionsErrorsAndScripts) {
    engineFunctionsFixture f;
    f.run("setCollection('screen')");
    EXPECT_EQ(g_resources->getCurrentCollection(), "screen");
    auto* member = new simCollectionObject();
    EXPECT_EQ(g_resources->getCollection("screen")->members.size(), 1u);
    f.run("destroyCollection('screen')");
    EXPECT_TRUE(g_resources->getCollection("screen")->members.empty());
    delete member;
    f.run("seriousError('scripted failure')");
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, "scripted failure");
    f.run("runScript('scripts', 'absent.sim')");
    EXPECT_NE(f.log().find("ERROR: simScriptManager::run: Script not found: absent.sim\n"), std::string::npos);
}

TEST(EngineScriptFunctions, CollectionFunctionsWithoutACacheDoNothing) {
    scriptFixture f;
    delete f.resources;
    f.resources = nullptr;
    simRegisterEngineScriptFunctions();
    EXPECT_EQ(f.scripts->runString("setCollection('x') destroyCollection('x')"), 0);
    EXPECT_TRUE(f.seriousErrors().empty());
}

TEST(EngineScriptFunctions, SystemsAboveTheCoreProvideTheirFunctions) {
    engineFunctionsFixture f;
    EXPECT_EQ(f.run("createGuiButton('ok')"), 0);
    EXPECT_NE(f.log().find("ERROR: script function createGuiButton: its system is missing\n"), std::string::npos);
    EXPECT_TRUE(simProvideEngineScriptFunction("createGuiButton", providedButton));
    EXPECT_FALSE(simProvideEngineScriptFunction("console", providedButton));     // the engine's own
    EXPECT_FALSE(simProvideEngineScriptFunction("notAFunction", providedButton));
    providedCalls = 0;
    f.run("createGuiButton('ok')");
    EXPECT_EQ(providedCalls, 1);
    simRegisterEngineScriptFunctions();  // a later registration keeps the provided body
    f.run("createGuiButton('ok')");
    EXPECT_EQ(providedCalls, 2);
    simProvideEngineScriptFunction("createGuiButton", nullptr);
}
