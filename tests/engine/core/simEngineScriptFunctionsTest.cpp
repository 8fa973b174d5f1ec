/*
 * Checks the functions the engine offers to Lua: their order, their argument counts and what they
 * do when a script calls them. The fixture builds an application with a log, an input hub and a
 * keyboard. Tests then run Lua source through g_scriptManager and look at the result in one of
 * three places: a global variable, the text added to the log, or the recorded message boxes.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/core/simApplication.h"
#include "engine/core/simCollectionObject.h"
#include "engine/core/simEngineScriptFunctions.h"
#include "engine/core/simInput.h"
#include "engine/core/simScriptMaths.h"
#include "tests/engine/core/coreTestHelpers.h"
#include "tests/support/headlessHarness.h"

namespace {

// The engine's family, then the maths family, each in its own order, with their counts.
struct orderRow {
    const char* name;
    int argumentCount;
};
// Rows are compared by index with the registered table, so their order matters as much as their
// content.
const orderRow engineOrder[] = {
    {"close", 0}, {"shutdown", 0}, {"disconnectNetwork", 0}, {"setCollection", 1}, {"destroyCollection", 1},
    {"seriousError", 1}, {"systemTime", 0}, {"dynamicsTime", 0}, {"console", 1}, {"pauseSystem", 0},
    {"unpauseSystem", 0}, {"togglePauseSystem", 0}, {"runScript", 2}, {"runScriptResource", 2},
    {"keyboard_keyDown", 1}, {"keyboard_keyPressed", 1}};
const orderRow mathsOrder[] = {
    {"maths_uniformAngleDifference", 2}, {"maths_rotateVector", 6}, {"maths_reflectVector", 6},
    {"maths_vectorAngles", 3}, {"maths_vectorAngle", 6}, {"maths_vectorAngleCorrected", 6},
    {"maths_vectorNormal", 6}, {"utils_interpolateTable", 2}, {"utils_interpolateTableClip", 2}};
// Functions of the GUI toolkit and the particle system: their own systems register them.
const char* const notTheEngines[] = {"createParticle", "gui_setText", "createGuiButton", "simGuiTextBox_addLine"};

// The harness's application with a log, an input hub and a keyboard.
struct engineFunctionsFixture {
    engineFunctionsFixture() {
        // The console comes first so that its opening block can be measured, and the hub comes
        // before the keyboard, which attaches itself to it.
        new simConsole(false, "test.log");
        // The length of the opening block; log() cuts it off and returns only what came later.
        logStart = testSupport::readFile(h.settingsFolder() + "/test.log").size();
        new simInput();
        new simKeyboard();
    }
    // The body runs before the members are destroyed, so the console goes while the harness is
    // still alive.
    ~engineFunctionsFixture() { delete g_console; }
    std::string log() const { return testSupport::readFile(h.settingsFolder() + "/test.log").substr(logStart); }
    int run(const std::string& source) const { return g_scriptManager->runString(source); }
    // Evaluates an expression by assigning it to a Lua global and reading that back. A result that
    // is not a number gives -99999, which no test expects, and the pop leaves the Lua stack as it
    // was.
    double number(const std::string& expression) const {
        run("probe = " + expression);
        g_scriptManager->getGlobal("probe");
        double v = g_scriptManager->isNumber(0, 1) ? g_scriptManager->getNumber(0, 1) : -99999;
        g_scriptManager->pop(1);
        return v;
    }

    // Declared before the harness, so it is recording before the application is built and until
    // after it is gone.
    testSupport::messageBoxRecorder boxes;
    testSupport::headlessHarness h;
    size_t logStart = 0;
};

}  // namespace

TEST(EngineScriptFunctions, AreRegisteredInTheEngineOrder) {
    engineFunctionsFixture f;
    struct familyCase {
        simScriptFunctionTable table;
        const orderRow* expected;
        size_t count;
    };
    const familyCase families[] = {
        {simEngineScriptFunctionTable(), engineOrder, sizeof engineOrder / sizeof engineOrder[0]},
        {simScriptMaths::scriptFunctionTable(), mathsOrder, sizeof mathsOrder / sizeof mathsOrder[0]},
    };
    for (const auto& family : families) {
        // Stops the test on a different size, because the loop below indexes both tables with the
        // same counter.
        ASSERT_EQ(family.table.size(), family.count);
        for (size_t i = 0; i < family.count; ++i) {
            EXPECT_STREQ(family.table[i].name, family.expected[i].name) << "row " << i + 1;
            EXPECT_EQ(family.table[i].argumentCount, family.expected[i].argumentCount) << family.expected[i].name;
            // Being in the table is not enough: the name must also be a function in the running
            // Lua state.
            g_scriptManager->getGlobal(family.expected[i].name);
            EXPECT_TRUE(g_scriptManager->isFunction(0, 1)) << family.expected[i].name;
            g_scriptManager->pop(1);
        }
    }
    // A name that is in neither table but must be callable as well.
    g_scriptManager->getGlobal("loadResource");
    EXPECT_TRUE(g_scriptManager->isFunction(0, 1));
    g_scriptManager->pop(1);
}

TEST(EngineScriptFunctions, ConsoleWritesTextsAndNumbersOnly) {
    engineFunctionsFixture f;
    struct consoleCase { const char* call; const char* logged; };
    // A table argument writes nothing and is no error. The doubled backslash leaves the escape for
    // Lua to turn into a line break.
    const consoleCase cases[] = {
        {"console(3)", "3"}, {"console(2.5)", "2.5"}, {"console({})", ""}, {"console('done\\n')", "done\n"},
        {"console()", ""}, {"console('a', 'b')", "b"},  // the last argument counts
    };
    for (const auto& c : cases) {
        // The log keeps growing over the cases, so its length is taken before each call.
        size_t before = f.log().size();
        EXPECT_EQ(f.run(c.call), 0);
        EXPECT_EQ(f.log().substr(before), c.logged) << c.call;
    }
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(EngineScriptFunctions, KeyboardFunctionsReadTheKeyTables) {
    engineFunctionsFixture f;
    // Only the entry for code 65, 'A', is set. Lower-case 'a' is 97, a different entry.
    g_input->keyboard->onKey('A', true);
    EXPECT_EQ(f.number("keyboard_keyDown('A')"), 1);
    EXPECT_EQ(f.number("keyboard_keyDown('a')"), 0);
    EXPECT_EQ(f.number("keyboard_keyDown('')"), 0);
    EXPECT_EQ(f.number("keyboard_keyPressed('A')"), 0);
    // The release, not the press, is what makes keyboard_keyPressed report 1, until clearPressed()
    // resets it.
    g_input->keyboard->onKey('A', false);
    EXPECT_EQ(f.number("keyboard_keyPressed('A')"), 1);
    EXPECT_EQ(f.number("keyboard_keyDown('Apple')"), 0);
    g_input->keyboard->clearPressed();
    EXPECT_EQ(f.number("keyboard_keyPressed('A')"), 0);
    // Code 101 is stored under 53, the code of the digit '5', so scripts see one key for both.
    g_input->keyboard->onKey(101, true);  // numeric-pad 5
    EXPECT_EQ(f.number("keyboard_keyDown('5')"), 1);
    EXPECT_EQ(f.number("keyboard_keyDown(nil)"), 0);
    EXPECT_EQ(f.boxes.shown.size(), 1u);  // nil: "getString - invalid value"
}

TEST(EngineScriptFunctions, PauseShutdownAndTime) {
    engineFunctionsFixture f;
    // Holding and pausing are separate states. The toggle takes a held simulation as already
    // stopped, so it unpauses instead of pausing, and the hold remains.
    f.h.app().holdSimulation();
    EXPECT_EQ(f.run("togglePauseSystem()"), 0);  // held, not paused: unpause, still held
    EXPECT_FALSE(f.h.app().isPaused());
    EXPECT_TRUE(f.h.app().isHeld());
    f.run("pauseSystem()");
    EXPECT_TRUE(f.h.app().isPaused());
    f.run("togglePauseSystem()");
    EXPECT_FALSE(f.h.app().isPaused());
    f.h.clock().advanceMs(1234);
    // The exact comparison works because the harness's clock stands still between the two reads.
    double t = f.number("systemTime()");
    EXPECT_EQ(t, platformClock::milliseconds());
    EXPECT_EQ(f.number("dynamicsTime()"), f.h.app().getDynamicsTime());
    EXPECT_TRUE(f.h.app().isRunning());
    // Only ends the running state; the application object stays and can still be asked.
    f.run("shutdown()");
    EXPECT_FALSE(f.h.app().isRunning());
}

TEST(EngineScriptFunctions, CollectionsErrorsAndScripts) {
    engineFunctionsFixture f;
    f.run("setCollection('screen')");
    EXPECT_EQ(g_resources->getCurrentCollection(), "screen");
    // The object is given no collection: it joins the current one on construction, so
    // setCollection has to come first.
    auto* member = new simCollectionObject();
    EXPECT_EQ(g_resources->getCollection("screen")->members.size(), 1u);
    // Empties the collection but keeps its entry and does not delete the members, so the test
    // deletes the object itself.
    f.run("destroyCollection('screen')");
    EXPECT_TRUE(g_resources->getCollection("screen")->members.empty());
    delete member;
    f.run("seriousError('scripted failure')");
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, "scripted failure");
    // A script that cannot be found is reported in the log.
    f.run("runScript('scripts', 'absent.sim')");
    EXPECT_NE(f.log().find("ERROR: simScriptManager::run: Script not found: absent.sim\n"), std::string::npos);
}

TEST(EngineScriptFunctions, CollectionFunctionsWithoutACacheDoNothing) {
    scriptFixture f;
    delete f.resources;
    // Leaves the fixture with a null pointer instead of one to a deleted cache.
    f.resources = nullptr;
    simRegisterEngineScriptFunctions();
    // Both calls are in one chunk, so a result of 0 means that neither raised a script error.
    EXPECT_EQ(f.scripts->runString("setCollection('x') destroyCollection('x')"), 0);
    EXPECT_TRUE(f.seriousErrors().empty());
}

// The GUI's and the particles' functions are not the engine's: before their systems register
// them a call is a script error (calling nil), reported by the host, and nothing crashes.
TEST(EngineScriptFunctions, FunctionsOfSystemsAboveTheCoreAreTheirs) {
    engineFunctionsFixture f;
    for (const char* name : notTheEngines) {
        // An unknown name still puts a value, nil, on the stack, so the pop is needed here too.
        g_scriptManager->getGlobal(name);
        EXPECT_FALSE(g_scriptManager->isFunction(0, 1)) << name;
        g_scriptManager->pop(1);
    }
    EXPECT_NE(f.run("createGuiButton('ok')"), 0);
    EXPECT_TRUE(f.h.app().isRunning());

    // A system registers its family when it is created; the engine's registration keeps it.
    static const simScriptFunction guiFamily[] = {{"createGuiButton", [](lua_State*) { return 0; }, 1}};
    simRegisterScriptFunctions(guiFamily);
    EXPECT_EQ(f.run("createGuiButton('ok')"), 0);
    simRegisterEngineScriptFunctions();
    EXPECT_EQ(f.run("createGuiButton('ok')"), 0);
}
