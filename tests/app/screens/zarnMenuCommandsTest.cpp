/*
 * Runs the main menu's commands by calling their Lua handlers, or by clicking through the menu,
 * and checks the modes, messages, screens, options and model slots that result. The menuCommands
 * fixture puts its own functions behind the mode switches: the handlers read the modes from its
 * fields, and the setters write those fields and note the calls in order. The tests of the weather
 * entries and of the screens' handlers start their own simulators instead, since they need other
 * start conditions. Services and modes are global, so whatever a test replaces has to be put back
 * before the objects its functions refer to are gone.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <map>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/screens/zarnMenuCommands.h"
#include "app/competition/zarnCompetition.h"
#include "app/multiplayer/zarnMultiplayer.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/updates/vxGui_updates.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simScriptManager.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/app/core/mainMenuMouse.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"

// The main menu's commands in the running program: every handler name is a function, the mode
// switches pick their mode by the item's index and refuse what the modes forbid, the launchers
// open their screen once and raise it after, and the model commands act on the right slots.
namespace {

// The functions installed in SetUp hold a pointer to this fixture, so they must not stay installed
// longer than it lives.
struct menuCommands : ::testing::Test {
    screenSimulator sim;
    // The competitions subsystem's modes, as the switches leave them.
    int competition = 0, training = 0, layout = -1;
    // One list for the three setters, so a test can check the order between them, such as the
    // layout being cleared before a competition starts.
    std::vector<std::string> calls;

    // The getters return the fields as they are at the time of the call. A test can therefore set
    // a mode by plain assignment, with no entry in calls, and the handler sees it at once.
    void SetUp() override {
        ASSERT_TRUE(sim.started());
        zarnMenuCommands::modeEntries& m = zarnMenuCommands::modes();
        m.competitionMode = [this] { return competition; };
        m.trainingMode = [this] { return training; };
        m.setCompetitionMode = [this](int mode) {
            competition = mode;
            calls.push_back("competition " + std::to_string(mode));
        };
        m.setTrainingMode = [this](int mode) {
            training = mode;
            calls.push_back("training " + std::to_string(mode));
        };
        m.setLayoutMode = [this](int mode) {
            layout = mode;
            calls.push_back("layout " + std::to_string(mode));
        };
    }
    // Runs before the fixture's members are destroyed, and also when SetUp has failed, so no
    // function is left pointing at a dead fixture.
    void TearDown() override { zarnMenuCommands::resetModes(); }

    // Builds the line of Lua that a menu pick stands for, with the bar's name first and the item's
    // key second. The key goes between single quotes without escaping, so it must not contain a
    // quote or a backslash.
    void pick(const std::string& handler, const std::string& item) {
        g_scriptManager->runString(handler + "('mainMenuBar', '" + item + "')");
    }
    // The newest message is the last one, at count minus 1. With no messages the result is an
    // empty string, so a caller can compare it without a check.
    std::string lastMessage() const {
        const int n = sim.app->getMessageCount();
        const simMessageLogEntry* e = n > 0 ? sim.app->getMessage(n - 1) : nullptr;
        return e ? e->text : std::string();
    }
};

// A global that does not exist reads as nil and gives false; a function registered from C++ counts
// the same as one written in Lua. The value is popped again so that repeated calls do not fill the
// stack.
bool isLuaFunction(const char* name) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, name);
    const bool yes = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return yes;
}

}  // namespace

TEST_F(menuCommands, EveryMenuHandlerNameIsAFunctionAfterStartUp) {
    static const char* const names[] = {
        "func_menu_systemSettings", "func_menu_selectScenery", "func_menu_selectAircraft", "func_menu_editAircraft",
        "func_menu_setupWeather", "func_menu_toggleWeatherSetting", "func_menu_yourTransmitter",
        "func_menu_yourControls", "func_menu_yourKeys", "func_menu_setupNewController", "func_menu_createNewProfile",
        "func_menu_checkForUpdates", "func_menu_quit", "func_menu_unpause", "func_menu_about",
        "func_menu_userManual", "func_userManualConfirmed", "func_openManualPage", "func_openManualPageConfirmed",
        "func_menu_setupFailures", "func_menu_resetZoom", "func_menu_positionModel", "func_menu_throwModel",
        "func_menu_resetModel", "func_menu_initialSetup", "func_view_camera_changeCameraMode",
        "func_menu_layoutMode", "func_menu_competitionMode", "func_menu_trainingMode",
        "func_menu_tuitionVideoBrowser", "func_toggleThermals", "func_toggleBinoculars",
        "func_toggleSimulationSpeed", "func_toggleFlightInfo", "func_toggleMessageBar", "func_toggleWindCompass",
        "func_toggleWindsock", "func_toggleSkyOrientation", "func_toggleVariometer",
        "func_toggleControllerDisplay", "func_toggleAutozoom", "func_toggleSplitScreenOrientation",
        "func_toggleMultiplayerNames", "func_menu_onRecentFlyingSite", "func_menu_onRecentModel",
        "func_initAboutBox", "func_initAirfoilData"};
    // A failed EXPECT does not end the loop, so one run names all the missing handlers.
    for (const char* name : names) EXPECT_TRUE(isLuaFunction(name)) << "not a function: " << name;
}

// The screens' handlers, in the order the screen registrar makes them globals: in the program
// started with every subsystem, as its main starts it, each is a function, so that a button or a
// line of Lua reaches it by its name.
TEST(ProgramHandlers, EveryScreenHandlerNameIsAFunctionAfterStartUp) {
    // The installers come before the simulator is built, because start-up is what turns the
    // installed parts' handlers into globals. This test has no fixture, as it needs the program
    // with these subsystems instead of the recording functions.
    installScreenSystems();
    installUpdateServices();
    installWidgetServices();
    installMultiplayerServices();
    installRecorderServices();
    installCompetitionServices();
    headlessSimulator program;
    ASSERT_TRUE(program.started());
    static const char* const names[] = {
        "func_initAirfoilData", "func_initAboutBox", "func_yourControls_init", "func_yourControls_newProfile",
        "func_yourControls_editProfile", "func_yourControls_copyProfile", "func_yourControls_copyProfile_confirm",
        "func_yourControls_deleteProfile", "func_yourControls_deleteProfile_confirm",
        "func_yourControls_profileSelected", "func_yourControls_finished", "func_yourControls_cancel",
        "func_yourControls_refresh", "func_editControlProfile_init", "func_editControlProfile_update",
        "func_editControlProfile_createProfile", "func_editControlProfile_changed",
        "func_editControlProfile_modeChanged", "func_editControlProfile_onClickedCurve",
        "func_editControlProfile_renderCurve", "func_editControlProfile_curve_accept",
        "func_editControlProfile_curve_onClickedPreset", "func_editControlProfile_curve_onClickedFunction",
        "func_editControlProfile_inputChanged", "func_editControlProfile_enterKey_onCancel",
        "func_editControlProfile_assignKey_conflict_ignore", "func_editControlProfile_assignKey_conflict_clear",
        "func_editControlProfile_assignKey_conflict_retry", "func_yourTransmitter_init",
        "func_yourTransmitter_update", "func_yourTransmitter_finished", "func_yourTransmitter_onCalibrate",
        "func_yourKeys_init", "func_yourKeys_finished", "func_yourKeys_cancel", "func_yourKeys_assign",
        "func_yourKeys_clear", "func_yourKeys_default", "func_yourKeys_resetAll", "func_yourKeys_assignKey_onCancel",
        "func_yourKeys_assignKey_conflict_ignore", "func_yourKeys_assignKey_conflict_retry",
        "func_yourKeys_assignKey_conflict_clear", "func_selectScenery_selected_init", "func_selectScenery_selected",
        "func_selectScenery_accept", "func_renderSceneryPreview", "func_setupWeather_init",
        "func_setupWeather_setupSelected", "func_setupWeather_wheelChanged", "func_setupWeather_finished",
        "func_setupWeather_deleteSetup", "func_setupWeather_deleteSetup_confirmed", "func_setupWeather_saveSetup",
        "func_setupWeather_saveSetup_confirmed", "func_loadRecording_init", "func_loadRecording_load",
        "func_loadRecording_delete", "func_loadRecording_deleteConfirmed", "func_saveRecording_init",
        "func_saveRecording_selected", "func_saveRecording_delete", "func_saveRecording_save",
        "func_saveRecording_overwriteConfirmed", "func_saveRecording_deleteConfirmed", "func_systemSettings_init",
        "func_systemSettings_accept", "func_systemSettings_apply", "func_systemSettings_cancel",
        "func_systemSettings_settingsGroupChanged", "func_systemSettings_configUnits_init",
        "func_systemSettings_configUnits_schemeChanged", "func_systemSettings_configUnits_unitChanged",
        "func_systemSettings_configLanguage_init", "func_systemSettings_graphicsSchemeChanged",
        "func_systemSettings_graphicsOptionChanged", "func_configLanguage_accept", "func_configLanguage_init",
        "func_setupFailures_init", "func_setupFailures_accept", "func_setupFailures_cancel",
        "func_setupFailures_reset", "func_multiplayer_createSession", "func_createMultiplayerSession_init",
        "func_createMultiplayerSession_create", "func_multiplayer_joinSession", "func_joinMultiplayerSession_init",
        "func_joinMultiplayerSession_joinSession", "func_joinMultiplayerSession_createSession",
        "func_joinMultiplayerSession_sessionSelected", "func_joinMultiplayerSession_refresh",
        "func_multiplayer_viewUserInfo", "func_multiplayer_viewUserInfo_kickUser",
        "func_multiplayer_viewUserInfo_unbanUser", "func_multiplayer_viewUserInfo_banUser",
        "func_multiplayer_viewUserInfo_finished", "func_multiplayer_disconnect", "func_multiplayer_toggleSpectate",
        "func_multiplayerPassword_join", "func_multiplayerPassword_cancel", "func_multiplayerSignin_accept",
        "func_multiplayerSignin_init", "func_multiplayerSignin_autoSelectPortChanged", "func_splitScreenSetup_init",
        "func_splitScreenSetup_finished", "func_splitScreenSetup_selectControlProfile",
        "func_splitScreenSetup_selectAircraft", "func_splitScreenSetup_editAircraft",
        "func_splitScreenSetup_enablePilot", "func_splitScreenSetup_calibrateTransmitter",
        "func_initialLanguageSelection", "func_tuitionVideoBrowser_init", "func_tuitionVideoBrowser_selected",
        "func_tuitionVideoBrowser_finished", "func_tuitionVideoBrowser_start", "func_tuitionVideoBrowser_previous",
        "func_tuitionVideoBrowser_next"};
    for (const char* name : names) EXPECT_TRUE(isLuaFunction(name)) << "not a function: " << name;
}

// Each row: the handler, the item picked, the modes before, then the calls made and the message
// shown ("" for none).
struct switchCase {
    const char* handler;
    const char* item;
    int competition, training;
    std::vector<std::string> calls;
    // The key of a text, not the text itself; the test passes it through getText so that it holds
    // in the language in use.
    const char* message;
};

TEST_F(menuCommands, ModeSwitchesGoByTheItemsIndexAndRefuseWhatTheModesForbid) {
    // The rows show who blocks whom. A training refuses a new competition and a competition
    // refuses a training, yet the "none" item goes through in both cases. A layout is refused
    // during either, except that "none" is accepted during a competition. A refused pick makes no
    // calls at all, so the layout stays too.
    const switchCase cases[] = {
        {"func_menu_competitionMode", "gui_menu_competition_bombDrop", 0, 0, {"layout 0", "competition 6"}, ""},
        {"func_menu_competitionMode", "gui_menu_competition_spotLanding", 0, 0, {"layout 0", "competition 5"}, ""},
        {"func_menu_competitionMode", "gui_menu_competition_none", 3, 0, {"layout 0", "competition 0"}, ""},
        {"func_menu_competitionMode", "gui_menu_competition_balloonBursting", 0, 2, {},
         "training_cannotStartTrainingCompetition"},
        {"func_menu_competitionMode", "gui_menu_competition_none", 0, 2, {"layout 0", "competition 0"}, ""},
        {"func_menu_trainingMode", "gui_menu_training_hoverTraining", 0, 0, {"layout 0", "training 1"}, ""},
        {"func_menu_trainingMode", "gui_menu_training_landingTraining", 0, 0, {"layout 0", "training 4"}, ""},
        {"func_menu_trainingMode", "gui_menu_training_torqueTraining", 1, 0, {}, "competition_cannotStartTraining"},
        {"func_menu_trainingMode", "gui_menu_training_none", 1, 0, {"layout 0", "training 0"}, ""},
        {"func_menu_layoutMode", "gui_menu_layouts_F3C", 0, 0, {"layout 2"}, ""},
        {"func_menu_layoutMode", "gui_menu_layouts_landingTarget", 0, 0, {"layout 1"}, ""},
        {"func_menu_layoutMode", "gui_menu_layouts_none", 0, 3, {}, "competition_cannotUseLayout"},
        {"func_menu_layoutMode", "gui_menu_layouts_F3C", 2, 0, {}, "competition_cannotUseLayout"},
        {"func_menu_layoutMode", "gui_menu_layouts_none", 2, 0, {"layout 0"}, ""},
        // An item the bar does not have changes nothing.
        {"func_menu_competitionMode", "gui_menu_no_such_item", 0, 0, {}, ""},
    };
    for (const switchCase& c : cases) {
        // Assigned directly and not through the setters, and the list is cleared after it, so
        // calls holds just what this pick causes.
        competition = c.competition;
        training = c.training;
        calls.clear();
        // The messages pile up over the rows, so a row that should stay silent is checked by the
        // count and not by the last text.
        const int messagesBefore = sim.app->getMessageCount();
        pick(c.handler, c.item);
        EXPECT_EQ(calls, c.calls) << c.handler << " " << c.item;
        // Looks at the first character: an empty string ends at once, which reads as no message
        // expected.
        if (*c.message) {
            EXPECT_EQ(lastMessage(), zarnApplication::getText(c.message)) << c.item;
        } else {
            EXPECT_EQ(sim.app->getMessageCount(), messagesBefore) << c.item;
        }
    }
}

TEST_F(menuCommands, ModesOfEveryIndexFollowTheSubmenus) {
    // The position in the submenu is not the mode itself: bombDrop sits at index 0 and gives 6,
    // while indexes 1 to 5 give their own number. Indexes from 6 on give 0, which is no
    // competition.
    const int competitions[] = {6, 1, 2, 3, 4, 5, 0, 0, 0};
    // The trainings start at index 2, so index 2 gives 1 and index 5 gives 4; the places before
    // and after them give 0.
    const int trainings[] = {0, 0, 1, 2, 3, 4, 0, 0, 0};
    // Index and mode agree for the two layouts, and the rest give 0.
    const int layouts[] = {0, 1, 2, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(zarnMenuCommands::competitionModeAt(i), competitions[i]) << i;
        EXPECT_EQ(zarnMenuCommands::trainingModeAt(i), trainings[i]) << i;
        EXPECT_EQ(zarnMenuCommands::layoutModeAt(i), layouts[i]) << i;
    }
    // An index below the range gives 0 as well, so it must not be used to read a table unchecked.
    EXPECT_EQ(zarnMenuCommands::competitionModeAt(-1), 0);
}

TEST_F(menuCommands, TheAboutBoxShowsTheVersionAndASecondPickRaisesIt) {
    pick("func_menu_about", "gui_menu_help_about");
    sim.steps(1);
    // Counts the live dialogs by name, so a second box opened over the first would show as 2,
    // where a plain lookup would find one and pass.
    ASSERT_EQ(liveElementsNamed("dialog_aboutBox"), 1);
    const simVersion& v = sim.app->getVersion();
    char version[32];
    // The minor number is padded to two digits: 1, 5 and 'a' would give "1.05.a".
    snprintf(version, sizeof version, "%d.%02d.%c", v.major, v.minor, v.letter);
    const std::string text = g_guiManager->getElement("labelInfo")->getText();
    // With a start position of 0, rfind can match only at the beginning, so this is a test for a
    // prefix. The line break is part of it, so nothing may follow the version on the first line.
    EXPECT_EQ(text.rfind("CorvaneSim - version " + std::string(version) + "\n", 0), 0u) << text;
    pick("func_menu_about", "gui_menu_help_about");
    sim.steps(1);
    EXPECT_EQ(liveElementsNamed("dialog_aboutBox"), 1);
    // The mouse gets a function that advances the simulator, because a click takes effect through
    // frames. The box is closed by its real button here and not by calling a handler.
    screenMouse mouse{[this](int n) { sim.steps(n); }};
    ASSERT_TRUE(mouse.clickOn("buttonAboutOk"));
    sim.steps(1);
    EXPECT_EQ(liveElementsNamed("dialog_aboutBox"), 0);
}

TEST_F(menuCommands, SceneryIsRefusedWhileACompetitionOrTrainingRuns) {
    competition = 4;
    pick("func_menu_selectScenery", "gui_menu_flyingsite_change");
    EXPECT_EQ(lastMessage(), zarnApplication::getText("training_cannotChangeScenery"));
    // Both refusals show the same text. Without another message between them, the second check
    // would pass on the first one's message.
    sim.app->addMessage(simMessageLogEntry("another line", 0));
    // The modes are swapped, so the second refusal can come only from the training.
    competition = 0;
    training = 1;
    pick("func_menu_selectScenery", "gui_menu_flyingsite_change");
    EXPECT_EQ(lastMessage(), zarnApplication::getText("training_cannotChangeScenery"));
}

TEST_F(menuCommands, AScreenTheProgramDoesNotShipIsLoggedAsMissing) {
    // Calls the common opening function directly with a file that does not exist; the failure ends
    // in the log, and the program goes on.
    zarnMenuCommands::openScreen("GUI/scripts/menus", "noSuchScreen.sim", "dialogNoSuchScreen");
    EXPECT_NE(sim.log().find("Main menu: the screen \"noSuchScreen.sim\" is not part of this program yet"),
              std::string::npos);
}

// Outside a session reset empties the four local pilots' slots, never 4-7; in a session only
// the local user's.
TEST_F(menuCommands, ResetEmptiesTheLocalPilotsSlots) {
    // The services are global, so the whole set is copied here and put back at the end. The checks
    // between are EXPECTs, which do not leave the test early, so the last line is reached even
    // after a failure.
    zarnApplicationServices saved = g_zarnServices;
    std::vector<int> destroyed;
    // Every slot claims to hold a model, so the list of destroyed slots shows the handler's own
    // choice and not which slots happened to be filled.
    g_zarnServices.hasModel = [](int) { return true; };
    // Refers to the local vector, so it has to be replaced before that vector goes out of scope;
    // the restore at the end does this.
    g_zarnServices.destroyModel = [&destroyed](int slot) { destroyed.push_back(slot); };
    g_zarnServices.isSessionClient = [] { return false; };
    pick("func_menu_resetModel", "gui_menu_model_reset");
    EXPECT_EQ(destroyed, (std::vector<int>{0, 1, 2, 3}));
    destroyed.clear();
    g_zarnServices.isSessionClient = [] { return true; };
    // Slot 5 lies outside the four local ones, so a handler that still emptied 0 to 3 in a session
    // would be noticed.
    g_zarnServices.localUserSlot = [] { return 5; };
    pick("func_menu_resetModel", "gui_menu_model_reset");
    EXPECT_EQ(destroyed, (std::vector<int>{5}));
    g_zarnServices = saved;
}

TEST_F(menuCommands, HandlersReadTheirArgumentsFromTheEnd) {
    competition = 0;
    training = 0;
    calls.clear();
    // The bar's name and the item's key are the last two arguments, and what stands before them is
    // ignored. The result is therefore the same as for the call without 'x' and 'y'.
    g_scriptManager->runString("func_menu_competitionMode('x', 'y', 'mainMenuBar', 'gui_menu_competition_bombDrop')");
    EXPECT_EQ(calls, (std::vector<std::string>{"layout 0", "competition 6"}));
}

// The program's airfoil scripts fill the airfoil table; each call runs them again.
TEST_F(menuCommands, AirfoilDataComesFromEveryAirfoilScript) {
    // The table is removed first, so the count comes from this one call. The entries are counted
    // with pairs because their keys are names such as "symmetric", which the length operator does
    // not count.
    g_scriptManager->runString("airfoilData = nil func_initAirfoilData() airfoilCount = 0 "
                               "for k, v in pairs(airfoilData) do airfoilCount = airfoilCount + 1 end");
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, "airfoilCount");
    EXPECT_EQ(lua_tointeger(L, -1), 3);
    lua_pop(L, 1);
    // Takes out one entry and calls the function again: it comes back only if the scripts are
    // really run a second time.
    g_scriptManager->runString("airfoilData.symmetric = nil func_initAirfoilData()");
    lua_getglobal(L, "airfoilData");
    lua_getfield(L, -1, "symmetric");
    // Has to stop the test on failure, since reading a field of nil outside a protected call would
    // end the process.
    ASSERT_TRUE(lua_istable(L, -1));
    lua_getfield(L, -1, "icon");
    EXPECT_STREQ(lua_tostring(L, -1), "airfoil_symmetric.bmp");
    // Three values are on the stack by now: the airfoil table, its "symmetric" entry and the
    // icon's name.
    lua_pop(L, 3);
}

namespace {

// Looks the item up in the running program's bar on each call, so the tick read is the current
// one. The callers use the result without a check, so the key must be in the bar.
simGuiMenuBarItem* menuEntry(const char* key) {
    return g_zarnApplication->mainMenuBar->findItem(key, true, true);
}

}  // namespace

// The Weather submenu as the pilot opens it: the weather in use is ticked from the start, and
// picking an entry turns its own tick and the weather it stands for, leaving the other alone.
TEST(MainMenuWeather, TheSubmenuTicksTheWeatherInUseAndAPickTurnsItsEntry) {
    struct weatherCase {
        bool mine, field;          // the options at start
        const char* picked;        // the entry the pilot then picks
        bool mineAfter, fieldAfter;
    };
    // The two settings are independent switches, not a choice of one. With mine on and field off,
    // picking the field's weather leaves both on; with both on, picking mine turns just that one
    // off.
    const weatherCase cases[] = {
        {true, false, "Use the flying site's weather", true, true},
        {false, true, "Use my weather", true, true},
        {true, true, "Use my weather", false, true},
        {false, false, "Use the flying site's weather", false, true},
    };
    for (const weatherCase& c : cases) {
        // Adds the row's entry and start values to the failure messages, which would otherwise
        // look alike for the four rows.
        SCOPED_TRACE(c.picked + std::string(c.mine ? " mine" : "") + (c.field ? " field" : ""));
        // The options are handed over as Lua lines when the simulator is built, because the ticks
        // are expected to be right from the start. A new simulator for each row keeps one pick
        // from reaching the next.
        screenSimulator sim(std::string("options.weather_useUserConditions = ") + (c.mine ? "1" : "0") +
                            "\noptions.weather_useFlyingSiteConditions = " + (c.field ? "1" : "0") + "\n");
        ASSERT_TRUE(sim.started());
        // The bar has to be settled before its ticks are read and the mouse is sent through it.
        sim.steps(screenSimulator::framesUntilSettled);
        EXPECT_EQ(menuEntry("gui_menu_flyingsite_weather_useMyWeather")->checked, c.mine);
        EXPECT_EQ(menuEntry("gui_menu_flyingsite_weather_useFieldWeather")->checked, c.field);
        ASSERT_TRUE(mainMenuMouse::clickPath(sim, {"Flying site", "Weather", c.picked}));
        EXPECT_EQ(g_zarnOptions->weather_useUserConditions, c.mineAfter);
        EXPECT_EQ(g_zarnOptions->weather_useFlyingSiteConditions, c.fieldAfter);
        // Both the options and the ticks are checked after the click, since either could change
        // without the other.
        EXPECT_EQ(menuEntry("gui_menu_flyingsite_weather_useMyWeather")->checked, c.mineAfter);
        EXPECT_EQ(menuEntry("gui_menu_flyingsite_weather_useFieldWeather")->checked, c.fieldAfter);
    }
}

// A weather entry the bar does not hold (its submenu emptied) changes no weather.
TEST(MainMenuWeather, AnEntryTheBarLacksChangesNothing) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    // Remembered as they are, so the test does not depend on the program's default values.
    const bool mine = g_zarnOptions->weather_useUserConditions, field = g_zarnOptions->weather_useFlyingSiteConditions;
    // Empties the submenu, so the handler finds neither key in the bar. The items are gone from
    // here on, which is why the checks below read the options and not the ticks.
    menuEntry("gui_menu_flyingsite_weather")->clearItems();
    g_scriptManager->runString("func_menu_toggleWeatherSetting('mainMenuBar', 'gui_menu_flyingsite_weather_useMyWeather')");
    g_scriptManager->runString("func_menu_toggleWeatherSetting('mainMenuBar', 'gui_menu_flyingsite_weather_useFieldWeather')");
    EXPECT_EQ(g_zarnOptions->weather_useUserConditions, mine);
    EXPECT_EQ(g_zarnOptions->weather_useFlyingSiteConditions, field);
}

// The camera entries: a picked mode is ticked alone; an item that names no mode keeps the mode
// and ticks the four entries for it again.
TEST_F(menuCommands, TheCameraEntriesTickTheModeInUse) {
    // In the order of the camera modes, so the index in this array is the mode's number: free look
    // is at index 2, and the option becomes 2.
    const char* const keys[4] = {"gui_menu_camera_normal", "gui_menu_camera_keepGroundInView", "gui_menu_camera_freelook",
                                 "gui_menu_camera_shiftlook"};
    ASSERT_TRUE(mainMenuMouse::clickPath(sim, {"View", "Camera", "Free look"}));
    EXPECT_EQ(g_zarnOptions->default_cameraMode, 2);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(menuEntry(keys[k])->checked, k == 2) << keys[k];
    // Ticks the four by hand, which is a state the menu does not leave. If the handler did nothing
    // for an unknown item, these wrong ticks would stay and the last check would fail.
    for (const char* key : keys) menuEntry(key)->checked = true;
    pick("func_view_camera_changeCameraMode", "gui_menu_camera_sideways");
    // The unknown key must not fall back to another mode, so the option still holds the 2 from the
    // click.
    EXPECT_EQ(g_zarnOptions->default_cameraMode, 2);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(menuEntry(keys[k])->checked, k == 2) << keys[k];
}
