#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnMainMenu.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnRecentLists.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiCustomButton.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "tests/app/core/headlessSimulator.h"

namespace {

std::vector<std::string> keysOf(const std::vector<simGuiMenuBarItem*>& items) {
    std::vector<std::string> keys;
    for (simGuiMenuBarItem* i : items) keys.push_back(i->getName());
    return keys;
}

simGuiMenuBarItem* entry(const char* key) { return g_zarnApplication->mainMenuBar->findItem(key, true, true); }

// Clears the multiplayer services a test set.
struct sessionServices {
    ~sessionServices() {
        g_zarnServices.isSessionClient = nullptr;
        g_zarnServices.isSessionHost = nullptr;
        g_zarnServices.localUserSlot = nullptr;
    }
    void set(bool client, bool host) {
        g_zarnServices.isSessionClient = [client] { return client; };
        g_zarnServices.isSessionHost = [host] { return host; };
    }
};

}  // namespace

// The bar's tree as the program builds it: the twelve top-level entries, the sub-menus' keys in
// order, labels (localised, literal and borrowed), the key spellings other code relies on, the
// help menu at the right-hand end, check marks taken from the options, and the exit button.
TEST(MainMenu, BuildsTheTreeWithLabelsChecksAndTheExitButton) {
    headlessSimulator sim("options.default_cameraMode = 2\noptions.default_showVariometer = 1\n"
                      "options.default_autozoom = 0\noptions.default_showWindsock = 1\n"
                      "options.weather_useUserConditions = 1\noptions.weather_useFlyingSiteConditions = 0\n");
    ASSERT_TRUE(sim.started());
    simGuiMenuBar* bar = sim.app->mainMenuBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getName(), "mainMenuBar");
    EXPECT_EQ(g_guiManager->getElement("mainMenuBar"), bar);

    EXPECT_EQ(keysOf(bar->items),
              (std::vector<std::string>{"divider", "divider", "divider", "gui_menu_system", "gui_menu_model",
                                        "gui_menu_flyingsite", "gui_menu_view", "gui_menu_flightRecorder",
                                        "gui_menu_training", "gui_menu_competition", "gui_menu_multiplayer",
                                        "gui_menu_help"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->items[i]->getText(), "") << i;
    for (simGuiMenuBarItem* item : bar->items) EXPECT_EQ(item->alignment, item->getName() == "gui_menu_help" ? 1 : 0);

    struct subMenu {
        const char* key;
        std::vector<std::string> children;
    };
    const subMenu subMenus[] = {
        {"gui_menu_system",
         {"gui_menu_system_setupNewTransmitter", "divider", "gui_menu_system_yourTransmitter",
          "gui_menu_system_yourControls", "gui_menu_system_yourKeys", "divider", "gui_menu_system_programSetup",
          "divider", "gui_menu_system_checkForUpdates", "divider", "gui_menu_system_quit"}},
        {"gui_menu_model",
         {"gui_menu_model_change", "gui_menu_model_edit", "gui_menu_model_malfunctions", "divider",
          "gui_menu_model_reset", "gui_menu_model_position", "gui_menu_model_throw", "divider",
          "gui_menu_model_recent"}},
        {"gui_menu_flyingsite",
         {"gui_menu_flyingsite_change", "divider", "gui_menu_flyingsite_weather", "gui_menu_layouts", "divider",
          "gui_menu_flyingSite_recent"}},
        {"gui_menu_flyingsite_weather",
         {"gui_menu_flyingsite_weather_change", "divider", "gui_menu_flyingsite_weather_useMyWeather",
          "gui_menu_flyingsite_weather_useFieldWeather"}},
        {"gui_menu_view", {"gui_menu_camera", "gui_menu_displays", "gui_menu_view_toggleSplitScreenMode"}},
        {"gui_menu_camera",
         {"gui_menu_view_autozoom", "gui_menu_view_resetZoom", "", "gui_menu_camera_normal",
          "gui_menu_camera_keepGroundInView", "gui_menu_camera_freelook", "gui_menu_camera_shiftlook"}},
        {"gui_menu_flightRecorder",
         {"gui_menu_flightRecorder_open", "gui_menu_flightRecorder_close", "gui_menu_flightRecorder_minimise"}},
        {"gui_menu_competition",
         {"gui_menu_competition_bombDrop", "gui_menu_competition_balloonBursting",
          "gui_menu_competition_streamerCutting", "gui_menu_competition_thermalGliding",
          "gui_menu_competition_preciseAutorotation", "gui_menu_competition_spotLanding", "divider",
          "gui_menu_competition_none"}},
        {"gui_menu_multiplayer",
         {"gui_menu_multiplayer_createSession", "gui_menu_multiplayer_joinSession", "gui_menu_multiplayer_disconnect",
          "divider", "gui_menu_multiplayer_viewUserInfo", "gui_menu_multiplayer_spectate"}},
        {"gui_menu_help", {"gui_menu_help_userManual", "gui_menu_help_about"}},
    };
    for (const subMenu& m : subMenus) {
        simGuiMenuBarItem* menu = entry(m.key);
        ASSERT_NE(menu, nullptr) << m.key;
        EXPECT_EQ(keysOf(menu->children), m.children) << m.key;
    }
    EXPECT_EQ(entry("gui_menu_displays")->getChildCount(), 11);
    EXPECT_EQ(entry("gui_menu_training")->getChildCount(), 8);

    struct labelCase {
        const char* key;
        const char* label;
        const char* handler;
    };
    const labelCase labels[] = {
        {"gui_menu_system", "System", ""},
        {"gui_menu_system_quit", "Quit", "func_menu_quit"},
        {"gui_menu_camera", "Camera", ""},  // literals stay English
        {"gui_menu_camera_keepGroundInView", "Ground in view", "func_view_camera_changeCameraMode"},
        {"gui_menu_camera_freelook", "Free look", "func_view_camera_changeCameraMode"},
        {"gui_menu_displays", "Displays", ""},  // the text of "gui_menu_view_displays"
        {"gui_menu_flyingSite_recent", "Recently used", ""},  // borrowed from the recent models
        {"gui_menu_view_variometer", "Variometer", "func_toggleVariometer"},
        {"gui_menu_multiplayer_spectate", "Spectate", "func_multiplayer_toggleSpectate"},
        {"gui_menu_flightRecorder_open", "Open", "flightRecorder_open"},
        {"gui_menu_training_none", "No training", "func_menu_trainingMode"},
    };
    for (const labelCase& c : labels) {
        simGuiMenuBarItem* item = entry(c.key);
        ASSERT_NE(item, nullptr) << c.key;
        EXPECT_EQ(item->getText(), c.label) << c.key;
        EXPECT_EQ(item->function, c.handler) << c.key;
        EXPECT_TRUE(item->enabled || std::string(c.key).find("multiplayer_") != std::string::npos) << c.key;
    }

    // Key spellings: the recent sites' sub-menu only with a capital S; the camera's divider has an
    // empty key, so "divider" is not found in that menu.
    EXPECT_EQ(bar->findItem("gui_menu_flyingsite_recent", true, true), nullptr);
    EXPECT_EQ(entry("gui_menu_camera")->findItem("divider", false, true), nullptr);
    EXPECT_EQ(entry("gui_menu_camera")->getChild(2)->getText(), "");
    // Found by key, never by label.
    EXPECT_EQ(bar->findItem("Quit", true, true), nullptr);

    struct checkCase {
        const char* key;
        bool checked;
    };
    const checkCase checks[] = {
        {"gui_menu_camera_normal", false},      {"gui_menu_camera_keepGroundInView", false},
        {"gui_menu_camera_freelook", true},     {"gui_menu_camera_shiftlook", false},
        {"gui_menu_view_variometer", true},     {"gui_menu_view_windsock", true},
        {"gui_menu_view_autozoom", false},      {"gui_menu_view_binoculars", false},
        // The weather sources in use are ticked from the start.
        {"gui_menu_flyingsite_weather_useMyWeather", true}, {"gui_menu_flyingsite_weather_useFieldWeather", false},
    };
    for (const checkCase& c : checks) EXPECT_EQ(entry(c.key)->checked, c.checked) << c.key;

    // Icons are looked up among the loaded resources by exact name.
    EXPECT_NE(entry("gui_menu_system_quit")->icon, nullptr);
    EXPECT_NE(entry("gui_menu_flyingsite_change")->icon, nullptr);
    EXPECT_EQ(entry("gui_menu_help_about")->icon, nullptr);

    auto* exitButton = dynamic_cast<simGuiCustomButton*>(g_guiManager->getElement("mainMenu_exitButton"));
    ASSERT_NE(exitButton, nullptr);
    EXPECT_EQ(exitButton->function, "func_menu_quit");
    EXPECT_EQ(exitButton->getX(), 1);
    EXPECT_EQ(exitButton->getY(), 1);
    EXPECT_EQ(exitButton->getWidth(), 50);
    EXPECT_EQ(exitButton->getHeight(), 20);
    EXPECT_TRUE(exitButton->modalFilter);
    EXPECT_TRUE(bar->modalFilter);
    ASSERT_EQ(bar->companions.size(), 1u);
    EXPECT_EQ(bar->companions[0], exitButton);
    ASSERT_NE(exitButton->stateTextures[0], nullptr);
    EXPECT_FLOAT_EQ(exitButton->stateRects[1][1], 0.3125f);
    EXPECT_FLOAT_EQ(exitButton->stateRects[2][3], 0.9375f);
    EXPECT_FLOAT_EQ(exitButton->stateRects[0][2], 0.78125f);
    // Shown with the bar at the end of start-up.
    EXPECT_TRUE(exitButton->isVisible());
}

// Choosing entries through the script globals the bar calls: a camera mode moves the four check
// marks and the option; a display toggle flips its option and its mark; the throw and reset
// entries reach the model services for pilot 1's slot.
TEST(MainMenu, HandlersMoveOptionsAndCheckMarks) {
    headlessSimulator sim;
    ASSERT_TRUE(sim.started());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_view_camera_changeCameraMode",
                                                    {"mainMenuBar", "gui_menu_camera_shiftlook"}));
    EXPECT_EQ(g_zarnOptions->default_cameraMode, 3);
    EXPECT_TRUE(entry("gui_menu_camera_shiftlook")->checked);
    EXPECT_FALSE(entry("gui_menu_camera_normal")->checked);

    const bool before = g_zarnOptions->default_showThermals;
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_toggleThermals", {"mainMenuBar", "gui_menu_view_thermals"}));
    EXPECT_EQ(g_zarnOptions->default_showThermals, !before);
    EXPECT_EQ(entry("gui_menu_view_thermals")->checked, !before);

    std::vector<int> thrown, reset;
    g_zarnServices.hasModel = [](int slot) { return slot == 0; };
    g_zarnServices.placeForLaunch = [&thrown](int slot, float height) {
        thrown.push_back(slot);
        EXPECT_FLOAT_EQ(height, 2500);
    };
    g_zarnServices.destroyModel = [&reset](int slot) { reset.push_back(slot); };
    g_scriptManager->callGlobalFunction("func_menu_throwModel", {});
    g_scriptManager->callGlobalFunction("func_menu_resetModel", {"mainMenuBar", "gui_menu_model_reset"});
    g_zarnServices.hasModel = nullptr;
    g_zarnServices.placeForLaunch = nullptr;
    g_zarnServices.destroyModel = nullptr;
    EXPECT_EQ(thrown, std::vector<int>{0});
    EXPECT_EQ(reset, std::vector<int>{0});
}

// The enable table for no session, hosting and joined, applied in every order so that each
// state is reached from each other one; "unchanged" entries keep what the previous state left.
TEST(MainMenu, SessionStatesEnableAndDisableTheirEntries) {
    headlessSimulator sim;
    ASSERT_TRUE(sim.started());
    struct row {
        const char* key;
        int state[3];  // no session, hosting, joined; -1: as the state before left it
    };
    const row table[] = {
        {"gui_menu_training", {1, 0, 0}},
        {"gui_menu_flightRecorder", {1, 0, 0}},
        {"gui_menu_model_position", {1, 0, 0}},
        {"gui_menu_multiplayer_createSession", {1, 0, 0}},
        {"gui_menu_multiplayer_joinSession", {1, 0, 0}},
        {"gui_menu_multiplayer_disconnect", {0, 1, 1}},
        {"gui_menu_multiplayer_viewUserInfo", {0, 1, 1}},
        {"gui_menu_multiplayer_spectate", {0, 1, 1}},
        {"gui_menu_competition", {1, 1, 0}},
        {"gui_menu_competition_bombDrop", {1, 1, 1}},
        {"gui_menu_competition_thermalGliding", {1, 0, -1}},
        {"gui_menu_competition_preciseAutorotation", {1, 0, -1}},
        {"gui_menu_competition_spotLanding", {1, 0, -1}},
        {"gui_menu_layouts", {1, 1, 0}},
        {"gui_menu_flyingsite", {1, 1, 0}},
        {"gui_menu_flyingsite_weather", {1, 1, 0}},
        {"gui_menu_model_change", {1, 1, 1}},
    };
    // Start-up leaves the no-session state.
    for (const row& r : table) EXPECT_EQ(entry(r.key)->enabled, r.state[0] == 1) << r.key << " at start";

    sessionServices services;
    const int walk[] = {1, 2, 0, 2, 1, 0};
    int previous = 0;
    for (int state : walk) {
        services.set(state != 0, state == 1);
        sim.app->refreshSessionMenus();
        for (const row& r : table) {
            const int wanted = r.state[state] >= 0 ? r.state[state] : r.state[previous];
            EXPECT_EQ(entry(r.key)->enabled, wanted == 1) << r.key << " going " << previous << " -> " << state;
        }
        previous = state;
    }

    // Leaving a session while spectating puts the spectate label back; its key never changes.
    entry("gui_menu_multiplayer_spectate")->setText("Fly");
    services.set(false, false);
    sim.app->refreshSessionMenus();
    EXPECT_EQ(entry("gui_menu_multiplayer_spectate")->getText(), "Spectate");
}

// The list rules: most recent first, no duplicates, 6 models and 5 sites; an entry equal to the
// first changes nothing; an empty name is never listed.
TEST(RecentLists, KeepTheMostRecentFirstWithinTheirLimits) {
    std::list<zarnModelSelection> models;
    for (int i = 0; i < 7; ++i) zarnRecentLists::noteModel(models, {"m" + std::to_string(i), "Default", "Default"});
    ASSERT_EQ(models.size(), 6u);
    EXPECT_EQ(models.front().modelName, "m6");
    EXPECT_EQ(models.back().modelName, "m1");  // m0 pushed out
    zarnRecentLists::noteModel(models, {"m3", "Default", "Default"});
    ASSERT_EQ(models.size(), 6u);
    EXPECT_EQ(models.front().modelName, "m3");
    EXPECT_EQ(std::next(models.begin())->modelName, "m6");
    zarnRecentLists::noteModel(models, {"m3", "Light", "Default"});  // another variant is another entry
    EXPECT_EQ(models.size(), 6u);
    EXPECT_EQ(models.front().variantName, "Light");
    zarnRecentLists::noteModel(models, {"", "Default", "Default"});
    EXPECT_EQ(models.front().variantName, "Light");

    std::list<std::string> sites;
    for (int i = 0; i < 6; ++i) zarnRecentLists::noteFlyingSite(sites, "s" + std::to_string(i));
    ASSERT_EQ(sites.size(), 5u);
    EXPECT_EQ(sites.front(), "s5");
    EXPECT_EQ(sites.back(), "s1");
    zarnRecentLists::noteFlyingSite(sites, "s5");
    EXPECT_EQ(sites, (std::list<std::string>{"s5", "s4", "s3", "s2", "s1"}));

    struct labelCase {
        zarnModelSelection selection;
        const char* text;
    };
    const labelCase labels[] = {
        {{"pitts", "Default", "Default"}, "pitts"},
        {{"pitts", "Light", "Red"}, "pitts - Light (Red)"},
        {{"pitts", "", "Red"}, "pitts (Red)"},
        {{"pitts", "Light", ""}, "pitts - Light"},
    };
    for (const labelCase& c : labels) EXPECT_EQ(zarnRecentLists::displayText(c.selection), c.text);

    EXPECT_EQ(zarnRecentLists::menuLabel(std::string(200, 'x')).size(), zarnRecentLists::labelLimit);
    EXPECT_EQ(zarnRecentLists::menuLabel(std::string(200, 'x')).substr(zarnRecentLists::labelLimit - 3), "...");
    EXPECT_EQ(zarnRecentLists::menuLabel("a\nb\tc"), "a b c");
}

// The two recent sub-menus from the options: numbered from 0 in keys and data slots, labelled
// with the display text, limited to 6 and 5 entries; entries naming nothing are skipped (their
// numbers kept) and long names cut; choosing the third model brings back that model and moves
// it first; an empty list shows one disabled "Empty" entry.
TEST(RecentLists, FillTheRecentMenusAndBringEntriesBack) {
    std::string options;
    for (int i = 1; i <= 8; ++i)
        options += "options.recentModel" + std::to_string(i) + " = { \"model" + std::to_string(i) + "\", \"" +
                   (i == 2 ? "Light" : "Default") + "\", \"" + (i == 2 ? "Red" : "Default") + "\" }\n";
    options += "options.recentFlyingSite1 = \"" + std::string(300, 'w') + "\"\n";
    options += "options.recentFlyingSite2 = \"\"\n";
    options += "options.recentFlyingSite3 = \"meadow\"\n";
    // No site loads at start (a loaded site goes first in the list).
    options += "options.default_flyingSite = \"\"\n";
    headlessSimulator sim(options);
    ASSERT_TRUE(sim.started());

    simGuiMenuBarItem* models = entry("gui_menu_model_recent");
    ASSERT_EQ(models->getChildCount(), 6);
    for (int i = 0; i < 6; ++i) {
        simGuiMenuBarItem* e = models->getChild(i);
        EXPECT_EQ(e->getName(), "recentModel" + std::to_string(i));
        EXPECT_EQ(e->data[0].kind, i);
        EXPECT_EQ(e->data[0].text, "");
        EXPECT_EQ(e->function, "func_menu_onRecentModel");
        EXPECT_NE(e->icon, nullptr);
    }
    EXPECT_EQ(models->getChild(0)->getText(), "model1");
    EXPECT_EQ(models->getChild(1)->getText(), "model2 - Light (Red)");

    simGuiMenuBarItem* sites = entry("gui_menu_flyingSite_recent");
    // Both sub-menus carry the one label, which names neither models nor sites.
    EXPECT_EQ(sites->getText(), models->getText());
    EXPECT_EQ(sites->getText().find("model"), std::string::npos) << sites->getText();
    EXPECT_EQ(sites->getText().find("Model"), std::string::npos) << sites->getText();
    ASSERT_EQ(sites->getChildCount(), 2);
    EXPECT_EQ(sites->getChild(0)->getName(), "recentFlyingSite0");
    EXPECT_EQ(sites->getChild(0)->getText().size(), zarnRecentLists::labelLimit);
    EXPECT_EQ(sites->getChild(1)->getName(), "recentFlyingSite2");  // the empty entry 1 skipped
    EXPECT_EQ(sites->getChild(1)->data[0].kind, 2);
    EXPECT_EQ(sites->getChild(1)->getText(), "meadow");
    EXPECT_NE(sim.log().find("entry 2 names no site"), std::string::npos);

    // The third entry (number 2) becomes pilot 1's model and moves to the front.
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_onRecentModel", {"mainMenuBar", "recentModel2"}));
    EXPECT_EQ(g_zarnOptions->default_model[0].modelName, "model3");
    EXPECT_EQ(g_zarnOptions->recentModels.front().modelName, "model3");
    EXPECT_EQ(models->getChild(0)->getText(), "model3");
    EXPECT_EQ(models->getChild(2)->getText(), "model2 - Light (Red)");
    // Past the end of the list, or an unknown bar or key: nothing happens.
    g_scriptManager->callGlobalFunction("func_menu_onRecentModel", {"otherBar", "recentModel1"});
    g_scriptManager->callGlobalFunction("func_menu_onRecentModel", {"mainMenuBar", "recentModel9"});
    EXPECT_EQ(g_zarnOptions->default_model[0].modelName, "model3");

    // A site is loaded through the flying-site service; the stand-in notes a site that loads
    // in the recent list, as the application's service does.
    std::vector<std::string> loaded;
    g_zarnServices.loadFlyingSite = [&loaded, &sim](const std::string& name) {
        loaded.push_back(name);
        if (name != "meadow") return false;
        zarnRecentLists::noteFlyingSite(g_zarnOptions->recentFlyingSites, name);
        sim.app->refreshRecentFlyingSitesMenu();
        return true;
    };
    g_scriptManager->callGlobalFunction("func_menu_onRecentFlyingSite", {"mainMenuBar", "recentFlyingSite2"});
    g_scriptManager->callGlobalFunction("func_menu_onRecentFlyingSite", {"mainMenuBar", "recentFlyingSite0"});
    g_zarnServices.loadFlyingSite = nullptr;
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], "meadow");
    EXPECT_EQ(g_zarnOptions->recentFlyingSites.front(), "meadow");
    EXPECT_EQ(sites->getChild(0)->getText(), "meadow");

    g_zarnOptions->recentModels.clear();
    sim.app->refreshRecentModelsMenu();
    ASSERT_EQ(models->getChildCount(), 1);
    EXPECT_EQ(models->getChild(0)->getName(), "gui_menu_model_noRecents");
    EXPECT_EQ(models->getChild(0)->getText(), "Empty");
    EXPECT_FALSE(models->getChild(0)->enabled);
}

namespace {

// Where the rows of an open sub-menu are: the menu's own position, its left edge and width, and
// the centre of each row that can be chosen (dividers take 5 pixels, rows 25).
struct rowPlace {
    simGuiMenuBarItem* item;
    float x, y;
    simVector2 subMenuAt;
};

std::vector<rowPlace> rowsOf(simGuiMenuBarItem* menu, const simVector2& at) {
    float left = 0, width = 0;
    menu->submenuPlacement(at, left, width);
    std::vector<rowPlace> rows;
    float r = at.y + 25;
    for (simGuiMenuBarItem* child : menu->children) {
        if (child->getText().empty()) {
            r += 5;
            continue;
        }
        rows.push_back({child, left + width / 2, r + 12, simVector2(left + width, r - 20)});
        r += 25;
    }
    return rows;
}

}  // namespace

// Every entry of the tree, chosen with the mouse in the running program: the bar opens its
// menu, sub-menus open on the way, and the entry's handler runs. Entries whose screen does not
// exist yet log so; none crashes, none stops the program (quit is chosen last and only asks the
// program to stop).
TEST(MainMenu, EveryEntryChosenWithTheMouseWorksOrSaysItsScreenIsMissing) {
    // No site loads at start, so the recent-site list is the options' own.
    headlessSimulator sim("options.default_flyingSite = \"\"\noptions.recentModel1 = { \"pitts\", \"Default\", \"Default\" }\n"
                      "options.recentFlyingSite1 = \"meadow\"\n");
    ASSERT_TRUE(sim.started());
    simGuiMenuBar* bar = sim.app->mainMenuBar;
    sim.frames(40);
    // Entries a session would enable are chosen too.
    for (const char* key : {"gui_menu_multiplayer_disconnect", "gui_menu_multiplayer_viewUserInfo",
                            "gui_menu_multiplayer_spectate"})
        entry(key)->enabled = true;

    // The leaves in tree order, each with the path of menus that leads to it.
    struct leaf {
        std::vector<int> path;  // top-level index, then row indices among choosable rows
        simGuiMenuBarItem* item;
    };
    std::vector<leaf> leaves;
    std::function<void(simGuiMenuBarItem*, std::vector<int>)> collect = [&](simGuiMenuBarItem* menu,
                                                                            std::vector<int> path) {
        int row = 0;
        for (simGuiMenuBarItem* child : menu->children) {
            if (child->getText().empty()) continue;
            std::vector<int> p = path;
            p.push_back(row++);
            if (child->children.empty()) leaves.push_back({p, child});
            else collect(child, p);
        }
    };
    for (int i = 0; i < bar->getItemCount(); ++i)
        if (!bar->getItem(i)->getText().empty()) collect(bar->getItem(i), {i});
    ASSERT_EQ(leaves.size(), 63u);
    // Quit last.
    std::stable_partition(leaves.begin(), leaves.end(),
                          [](const leaf& l) { return l.item->getName() != "gui_menu_system_quit"; });

    g_scriptManager->runString("chosen = {} function flightRecorder_open(bar, key) chosen[#chosen + 1] = key end");
    std::set<std::string> reached;
    for (const leaf& l : leaves) {
        const std::string key = l.item->getName();
        SCOPED_TRACE(key);
        bar->closeAll();
        sim.frames(2);
        std::vector<float> positions = bar->layoutItems();
        simGuiMenuBarItem* menu = bar->getItem(l.path[0]);
        simVector2 at(positions[static_cast<size_t>(l.path[0])], static_cast<float>(bar->getY()));
        sim.moveMouse(at.x + menu->getWidth() / 2.0f, at.y + 10);
        sim.click();
        ASSERT_TRUE(menu->isOpen);
        for (size_t depth = 1; depth < l.path.size(); ++depth) {
            std::vector<rowPlace> rows = rowsOf(menu, at);
            const rowPlace& target = rows[static_cast<size_t>(l.path[depth])];
            sim.moveMouse(target.x, target.y);
            if (depth + 1 < l.path.size()) {
                sim.click();
                ASSERT_TRUE(target.item->isOpen) << target.item->getName();
                menu = target.item;
                at = target.subMenuAt;
            } else {
                ASSERT_EQ(menu->highlightedChild, l.item);
                sim.click();
            }
        }
        reached.insert(key);
        ASSERT_TRUE(sim.app->isRunning() || key == "gui_menu_system_quit");
        EXPECT_EQ(sim.boxes.shown.size(), 0u);
    }
    // Quit asks first (the helper dialog is on by default); its "yes" ends the program.
    ASSERT_NE(g_guiManager->getElement("messageBox_buttonA"), nullptr);
    g_scriptManager->callGlobalFunction("func_confirmQuit", {});
    EXPECT_FALSE(sim.app->isRunning());
    EXPECT_EQ(reached.size(), leaves.size());

    // A Lua handler got its bar and key; stand-ins logged the missing screens.
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, "chosen");
    lua_rawgeti(L, -1, 1);
    EXPECT_STREQ(lua_tostring(L, -1), "gui_menu_flightRecorder_open");
    lua_pop(L, 2);
    const std::string log = sim.log();
    for (const char* key : {"gui_menu_help_about", "gui_menu_training_hoverTraining", "gui_menu_model_edit",
                            "gui_menu_multiplayer_joinSession", "gui_menu_flightRecorder_close"})
        EXPECT_NE(log.find(std::string("the screen of \"") + key + "\" is not part of this program yet"),
                  std::string::npos)
            << key;
    // The toggles worked: the variometer's mark follows its option.
    EXPECT_EQ(entry("gui_menu_view_variometer")->checked, g_zarnOptions->default_showVariometer);
    EXPECT_TRUE(g_zarnOptions->default_showVariometer);
    EXPECT_EQ(g_zarnOptions->default_cameraMode, 3);  // the last camera entry chosen
}

// A failing handler is reported and the program goes on; a handler an entry names is looked up
// when the entry is chosen, so a screen registered later replaces the stand-in.
TEST(MainMenu, FailingHandlersAreReportedAndNeverStopTheProgram) {
    headlessSimulator sim;
    ASSERT_TRUE(sim.started());
    g_scriptManager->runString("function func_menu_about(bar, key) error('broken ' .. key) end");
    entry("gui_menu_help_about")->activate();
    EXPECT_TRUE(sim.app->isRunning());
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_NE(sim.boxes.shown[0].text.find("func_menu_about"), std::string::npos);
    // A key that looks like code is only text to the stand-in.
    g_scriptManager->callGlobalFunction("func_menu_userManual", {"mainMenuBar", "os.exit(1)\n"});
    EXPECT_TRUE(sim.app->isRunning());
    EXPECT_NE(sim.log().find("the screen of \"os.exit(1) \""), std::string::npos);
}
