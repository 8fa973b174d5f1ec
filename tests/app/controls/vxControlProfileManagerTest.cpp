/*
 * Checks the control profile manager from saved files up to the functions that model scripts call.
 * Profiles are written into the environment's temporary settings folder first, and the manager
 * built afterwards loads them from there. The choice of a profile for each pilot lives in the
 * application options by name, which pilotNames replaces with an array. The last test starts the
 * whole control system with a scripted USB cable and asks it questions through Lua, so the
 * environment must outlive everything else.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxControlSystems.h"
#include "engine/core/simInput.h"
#include "engine/core/simOptions.h"
#include "engine/core/simScriptManager.h"
#include "tests/app/controls/controlsTestEnvironment.h"

namespace {

// Saves a profile named name into a folder below "mappingProfiles".
vxControlProfile* saveProfile(const std::string& folder, const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& inputs) {
    // The caller owns the returned profile. Most tests here delete it at once, because only the
    // saved file matters: the manager makes its own objects when it loads the folders. The folder
    // must already exist, and each mapping name must be a known control, since the result of
    // findMapping is used unchecked.
    vxControlProfile* p = new vxControlProfile();
    p->setName(name);
    p->setFolder(folder);
    for (const auto& i : inputs) p->findMapping(i.first)->setInput(i.second);
    EXPECT_TRUE(p->save());
    return p;
}

// Runs a Lua expression and gives its value as text ("nil" for no value).
std::string evaluate(const std::string& expression) {
    lua_State* L = g_scriptManager->getState();
    // Assigning to a global lets a call that returns nothing show up as nil, and each run
    // overwrites the value of the one before.
    std::string chunk = "result = " + expression;
    if (luaL_dostring(L, chunk.c_str()) != 0) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return "error: " + error;
    }
    lua_getglobal(L, "result");
    // The type is compared directly because lua_isnumber also accepts text that reads as a number.
    // std::to_string writes six decimals, which is why the expected values look like 0.000000.
    std::string text = lua_isnil(L, -1) ? "nil" : lua_type(L, -1) == LUA_TNUMBER ? std::to_string(lua_tonumber(L, -1)) : "?";
    lua_pop(L, 1);
    return text;
}

// Stands in for the options' profile names for the length of a test.
struct pilotNames {
    // Options that keep the pilots' names in the array.
    struct namedOptions : simOptions {
        explicit namedOptions(std::string* names) : names(names) {}
        bool getApplicationText(const std::string& key, std::string& value) const override {
            int p = pilotOf(key);
            if (p >= 0) value = names[p];
            return p >= 0;
        }
        bool setApplicationText(const std::string& key, const std::string& value) override {
            int p = pilotOf(key);
            if (p >= 0) names[p] = value;
            return p >= 0;
        }
        // Gives the pilot's index from 0 to 7, or -1 for any other key. The key must be the prefix
        // and exactly one digit from 1 to 8: default_mappingProfile_Player3 gives 2, while a final
        // 0 or 9 gives -1.
        static int pilotOf(const std::string& key) {
            const std::string prefix = "default_mappingProfile_Player";
            if (key.compare(0, prefix.size(), prefix) != 0 || key.size() != prefix.size() + 1) return -1;
            int p = key.back() - '1';
            return p >= 0 && p < 8 ? p : -1;
        }
        std::string* names;
    };
    pilotNames() : previous(g_options), options(names) {}
    ~pilotNames() { g_options = previous; }
    // The order of these members matters, as they are initialised in it: the old pointer is read
    // before the replacement options are built, and the names exist before their address is handed
    // over.
    simOptions* previous;
    std::string names[8];
    namedOptions options;
};

}  // namespace

TEST(ControlProfileManager, BuildsTablesAndLoadsFolders) {
    controlsTestEnvironment env;
    platformFiles::createFolder(env.settings() + "/mappingProfiles/Stock");
    delete saveProfile("Stock", "Shared", {{"rudder", "Controller channel 1"}});
    delete saveProfile("Custom", "Shared", {{"rudder", "Controller channel 2"}});
    delete saveProfile("Custom", "Mine", {});
    pilotNames names;
    names.names[1] = "Mine";
    names.names[2] = "Nobody";
    vxControlProfileManager manager;
    EXPECT_EQ(g_controlProfileManager, &manager);
    EXPECT_EQ(manager.detailedControls.size(), 33u);
    EXPECT_EQ(manager.simpleControls.size(), 9u);
    ASSERT_EQ(manager.inputSourceNames.size(), 15u);
    EXPECT_EQ(manager.inputSourceNames[9], "Keyboard key(s)");
    EXPECT_EQ(manager.getTypeName(), "vxControlProfileManager");

    ASSERT_EQ(manager.getFolderCount(), 2);
    EXPECT_EQ(manager.getFolder(0)->getName(), "Custom");  // listing order
    EXPECT_EQ(manager.getFolder(2), nullptr);
    EXPECT_EQ(manager.getFolder(-1), nullptr);
    // Both folders hold a profile named Shared. A search without a folder gives the one in Custom,
    // which is listed first.
    EXPECT_EQ(manager.findProfile("Shared")->findMapping("rudder")->getInputText(), "Controller channel 2");
    EXPECT_EQ(manager.findProfileInFolder("Stock", "Shared")->findMapping("rudder")->getInputText(),
              "Controller channel 1");
    EXPECT_EQ(manager.findProfileInFolder("stock", "Shared"), nullptr);
    EXPECT_EQ(manager.getPilotProfile(1), manager.findProfile("Mine"));
    EXPECT_EQ(manager.getPilotProfile(0), nullptr);
    // Pilot 2 names a profile that does not exist and pilot 0 names none; both give null instead
    // of an error.
    EXPECT_EQ(manager.getPilotProfile(2), nullptr);
    EXPECT_NE(env.log().find("Initialising control profiles...done\n"), std::string::npos);
}

TEST(ControlProfileManager, SetsPilotProfilesIntoTheOptions) {
    controlsTestEnvironment env;
    delete saveProfile("Custom", "Mine", {});
    pilotNames names;
    names.names[2] = "Mine";
    vxControlProfileManager manager;
    vxControlProfile* mine = manager.findProfile("Mine");
    manager.setPilotProfile(2, nullptr);
    EXPECT_EQ(names.names[2], "");
    EXPECT_EQ(manager.getPilotProfile(2), nullptr);
    // Indices outside 0 to 7 are ignored, so after these two calls all eight names are still
    // empty.
    manager.setPilotProfile(9, mine);
    manager.setPilotProfile(-1, mine);
    for (const std::string& n : names.names) EXPECT_EQ(n, "");
    manager.setPilotProfile(7, mine);
    EXPECT_EQ(names.names[7], "Mine");
}

TEST(ControlProfileManager, RunsKeyHandlingPerPilotEachStep) {
    controlsTestEnvironment env;
    delete saveProfile("Custom", "Keys", {{"flaps", "Keyboard 'A'-'D'"}});
    vxControlProfileManager manager;
    vxControlProfile* keys = manager.findProfile("Keys");
    manager.setPilotProfile(0, keys);
    manager.setPilotProfile(3, keys);
    simInput* input = new simInput();
    simKeyboard* keyboard = new simKeyboard();
    keyboard->keyDown[int('D')] = true;
    // The first step comes before the clock moves and adds nothing. The 50 steps of 10 ms that
    // follow make half a second, which takes the value from -1 to -0.5.
    manager.update();
    for (int step = 0; step < 50; ++step) {
        env.clock.advanceMs(10);
        manager.update();
    }
    vxControlProfileMapping* flaps = keys->findMapping("flaps");
    EXPECT_NEAR(flaps->getValue(0, false), -0.5f, 1e-4);
    // Pilots 0 and 3 share one profile object, yet each has a value of its own. A common value
    // would have been moved twice in each step and reached 0.
    EXPECT_NEAR(flaps->getValue(3, false), -0.5f, 1e-4);
    EXPECT_EQ(flaps->getValue(1, false), -1.0f);
    delete input;
}

TEST(ControlScriptFunctions, AnswerModelScripts) {
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    delete saveProfile("Custom", "Heli", {{"collective_pitch", "Controller channel 1"}, {"engine", "Multiple inputs"}});
    pilotNames names;
    names.names[0] = "Heli";
    names.names[3] = "Heli";
    createControlSystems(true);
    ASSERT_NE(g_usbInterfaceManager, nullptr);
    vxUsbInterface* i = g_usbInterfaceManager->getInterface(0);
    ASSERT_NE(i, nullptr);
    controlsTestEnvironment::calibrate(*i, 20, 230, 125);
    // Channel 1 sits on its calibrated centre of 125, so collective_pitch must read exactly 0.
    uint8_t centre[8] = {125, 125, 125, 125, 125, 125, 0, 0};
    controlsTestEnvironment::send(*cable, centre);
    i->update();

    struct scriptCase {
        const char* call;
        const char* expected;
    };
    // getControl answers 0 when the pilot, profile or control is unknown, whereas isControlMapped
    // answers nothing, which Lua sees as nil. An unmapped control is different from an unknown
    // one: it reads -1 and counts as not mapped.
    const scriptCase cases[] = {
        {"getControl(0, 'collective_pitch')", "0.000000"},
        {"getControl(0, 'rudder')", "-1.000000"},  // present but unmapped: the curve at the low end
        {"getControl(8, 'rudder')", "0.000000"},
        {"getControl(-0.5, 'rudder')", "-1.000000"},  // truncated toward zero: pilot 0
        {"getControl(-1, 'rudder')", "0.000000"},
        {"getControl(0, 'Rudder')", "0.000000"},  // names are exact
        {"getControl(1, 'rudder')", "0.000000"},  // no profile for pilot 1
        {"isControlMapped(0, 'rudder')", "0.000000"},
        {"isControlMapped(0, 'collective_pitch')", "1.000000"},
        {"isControlMapped(0, 'engine')", "1.000000"},  // multiple inputs count as mapped
        {"isControlMapped(0, 'no_such_control')", "nil"},
        {"isControlMapped(8, 'rudder')", "nil"},
        {"getDeviceState(0)", "2.000000"},
        {"getDeviceState(3)", "0.000000"},  // a profile, but no fourth interface
        {"getDeviceState(2)", "nil"},       // no profile
        {"getDeviceState(8)", "nil"},
        {"getControl(0/0, 'rudder')", "0.000000"},  // not a number: no pilot
    };
    for (const scriptCase& c : cases) EXPECT_EQ(evaluate(c.call), c.expected) << c.call;
    // Unknown pilots and names are ordinary answers for a script, so none of the calls above may
    // raise a message.
    EXPECT_TRUE(env.messageBoxes.shown.empty());

    // Wrong arguments: reported as the script host reports them, and the call goes on.
    EXPECT_EQ(evaluate("getControl(0)"), "0.000000");
    EXPECT_EQ(evaluate("getControl()"), "0.000000");
    EXPECT_EQ(evaluate("isControlMapped('rudder', 0)"), "nil");
    std::vector<std::string> errors;
    for (const auto& box : env.messageBoxes.shown) errors.push_back(box.text);
    // The three calls give one, two and one reports. That fits arguments read from the last to the
    // first, with a number accepted as text: getControl(0) takes 0 as the name and then finds no
    // pilot.
    EXPECT_EQ(errors, (std::vector<std::string>{"getNumber - invalid value", "getString - invalid value",
                                                "getNumber - invalid value", "getNumber - invalid value"}));

    destroyControlSystems();
    // The environment's destructor deletes this pointer too, so it must be null by then or the
    // manager would be deleted twice.
    EXPECT_EQ(g_usbInterfaceManager, nullptr);
    EXPECT_EQ(g_controlProfileManager, nullptr);
}
