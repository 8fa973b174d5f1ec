#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxQuickMenu.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simWindow.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"

namespace {

// The three switches on transmitter channels 5, 6 and 7: on at the top of the stick's travel.
enum quickSwitch { selectSwitch = 4, leftSwitch = 5, rightSwitch = 6 };

// Pilot 1 flying the real program with a profile that puts the quick menu's switches on
// channels 5-7 of a scripted transmitter. The profile outlives the program.
struct quickMenuPilot {
    vxControlProfile profile;
    scriptedTransmitter transmitter;
    std::unique_ptr<screenSimulator> sim;

    quickMenuPilot() {
        sim = std::make_unique<screenSimulator>();
        if (!sim->started()) return;
        for (int i = 0; i < 8; ++i) transmitter.raw[i] = 28;
        const char* controls[3] = {"quick_menu_select", "quick_menu_left", "quick_menu_right"};
        for (int i = 0; i < 3; ++i)
            profile.setMapping(vxControlProfileMapping(controls[i], "Controller channel " + std::to_string(5 + i), false,
                                                       0, 100, vxControlCurve()));
        plugged = transmitter.plugInto(*sim);
        g_controlProfileManager->setPilotProfile(0, &profile);
        // The pointer away from the cards: hovering over a model card selects it.
        postMouseMoveTo(0, 0);
    }
    ~quickMenuPilot() {
        if (g_controlProfileManager) g_controlProfileManager->setPilotProfile(0, nullptr);
    }
    bool ready() const { return sim->started() && plugged && g_quickMenu; }

    // The switch set and held for ms milliseconds (frames of 10 ms).
    void set(quickSwitch s, bool on, int ms) {
        transmitter.raw[s] = on ? 228 : 28;
        transmitter.frames(ms / 10);
    }
    void idle(int ms) { transmitter.frames(ms / 10); }
    void press(quickSwitch s, int holdMs) {
        set(s, true, holdMs);
        set(s, false, 50);
    }
    // Opens the menu from closed after a long pause: the first press only restarts the timer.
    void openMenu() {
        idle(3100);
        press(selectSwitch, 700);
    }
    bool menuBarVisible() const { return sim->app->mainMenuBar && sim->app->mainMenuBar->isVisible(); }
    // For the tests on the main page, which look at no picture: the switches act in the
    // program's update, and a frame is drawn every half second (the open menu among them).
    void drawEveryHalfSecond() { sim->drawEvery = 50; }

    bool plugged = false;
};

bool collectionGone(const char* name) {
    simCollection* c = g_resources->getCollection(name);
    return !c || c->members.empty();
}

struct switchStep {
    quickSwitch s;
    bool on;
    int ms;
};

struct selectCase {
    const char* name;
    std::vector<switchStep> steps;  // after the menu was opened (or not: openFirst false)
    bool openFirst;
    bool open;
    int mainSelection;
};

}  // namespace

// The select switch's timing: arming after 500 ms, back after 3000 ms held, and nothing for a
// press inside 500 ms of the last action.
TEST(QuickMenu, SelectSwitchTiming) {
    const selectCase cases[] = {
        {"a short press after a long pause only restarts the timer", {{selectSwitch, false, 3100}, {selectSwitch, true, 300}, {selectSwitch, false, 50}}, false, false, -1},
        {"held past 500 ms and released opens on Close", {{selectSwitch, false, 3100}, {selectSwitch, true, 700}, {selectSwitch, false, 50}}, false, true, 1},
        {"a press inside 500 ms of the last action does nothing", {{selectSwitch, true, 200}, {selectSwitch, false, 50}}, true, true, 1},
        {"select on Close closes", {{selectSwitch, false, 600}, {selectSwitch, true, 600}, {selectSwitch, false, 50}}, true, false, 1},
        {"holding select on the main page closes", {{selectSwitch, false, 600}, {selectSwitch, true, 2500}, {selectSwitch, false, 50}}, true, false, 1},
        {"held past 3000 ms on the closed menu does not open it", {{selectSwitch, false, 3100}, {selectSwitch, true, 3200}, {selectSwitch, false, 50}}, false, false, -1},
    };
    quickMenuPilot pilot;
    ASSERT_TRUE(pilot.ready());
    pilot.drawEveryHalfSecond();
    for (const selectCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.openFirst) {
            pilot.openMenu();
            ASSERT_TRUE(g_quickMenu->isOpen());
        }
        for (const switchStep& s : c.steps) pilot.set(s.s, s.on, s.ms);
        EXPECT_EQ(g_quickMenu->isOpen(), c.open);
        if (c.open) { EXPECT_EQ(g_quickMenu->getMainSelection(), c.mainSelection); }
        EXPECT_EQ(pilot.menuBarVisible(), !c.open);
        // Closed again for the next case.
        while (g_quickMenu->isOpen()) g_quickMenu->back();
    }
}

// While the quick menu is open the simulation is held; closed, it runs again.
TEST(QuickMenu, AnOpenMenuHoldsTheSimulation) {
    quickMenuPilot pilot;
    ASSERT_TRUE(pilot.ready());
    pilot.drawEveryHalfSecond();
    pilot.idle(200);
    EXPECT_FALSE(pilot.sim->app->decideHold());
    pilot.openMenu();
    ASSERT_TRUE(g_quickMenu->isOpen());
    EXPECT_TRUE(pilot.sim->app->decideHold());
    while (g_quickMenu->isOpen()) g_quickMenu->back();
    pilot.idle(50);
    EXPECT_FALSE(pilot.sim->app->decideHold());
}

// Left and right act on the rising edge and repeat every 500 ms while held.
TEST(QuickMenu, LeftAndRightRepeatWhileHeld) {
    quickMenuPilot pilot;
    ASSERT_TRUE(pilot.ready());
    pilot.drawEveryHalfSecond();
    pilot.openMenu();
    ASSERT_TRUE(g_quickMenu->isOpen());
    pilot.press(rightSwitch, 50);
    EXPECT_EQ(g_quickMenu->getMainSelection(), 2);
    pilot.set(leftSwitch, true, 20);
    EXPECT_EQ(g_quickMenu->getMainSelection(), 1) << "at once";
    pilot.set(leftSwitch, true, 550);
    EXPECT_EQ(g_quickMenu->getMainSelection(), 0) << "after 500 ms";
    pilot.set(leftSwitch, true, 1100);
    EXPECT_EQ(g_quickMenu->getMainSelection(), 0) << "stays at the first item";
    pilot.set(leftSwitch, false, 50);
    pilot.press(rightSwitch, 50);
    pilot.press(rightSwitch, 50);
    pilot.press(rightSwitch, 50);
    EXPECT_EQ(g_quickMenu->getMainSelection(), 2) << "stays at the last item";
}

// A modal box on screen keeps the menu shut; without a receiving transmitter nothing happens.
TEST(QuickMenu, ModalBoxAndSilentTransmitterBlockTheMenu) {
    quickMenuPilot pilot;
    ASSERT_TRUE(pilot.ready());
    pilot.drawEveryHalfSecond();
    simGuiMessageBox::showWarningBox("Something to read first.", "quickMenuTestBox");
    pilot.openMenu();
    EXPECT_FALSE(g_quickMenu->isOpen());
    g_scriptManager->runString(simGuiMessageBox::closeSource("quickMenuTestBox", false));
    pilot.idle(50);
    ASSERT_EQ(g_guiManager->getElement("messageBox_dialog"), nullptr);
    pilot.openMenu();
    EXPECT_TRUE(g_quickMenu->isOpen());
    g_quickMenu->back();

    pilot.transmitter.sending = false;
    pilot.idle(1000);
    pilot.openMenu();
    EXPECT_FALSE(g_quickMenu->isOpen());
}

// The flying-site page lists the sites beside their preview (the user's included), starts on
// the options' site, and a chosen card loads its site and closes the menu.
TEST(QuickMenu, SitePageListsSitesWithPreviewsAndLoadsTheChosenOne) {
    const std::string program = CORVANE_PROGRAM_DIR;
    quickMenuPilot pilot;
    ASSERT_TRUE(pilot.ready());
    ASSERT_EQ(g_zarnOptions->default_flyingSite, "flyingField");
    // Two sites of the user's own: one with its preview (a damaged file, so that loading it is
    // seen to fail in the log), one without.
    const std::string sites = simResources::getSearchBase(1) + "/Flying sites";
    platformFiles::createFolder(sites);
    std::string preview;
    ASSERT_TRUE(platformFiles::readFile(program + "/resources/environments/flyingField/flyingFieldpreview.dds", preview));
    testSupport::writeFile(sites + "/Field.vxf", "damaged");
    testSupport::writeFile(sites + "/Fieldpreview.dds", preview);
    testSupport::writeFile(sites + "/Bare.vxf", "damaged");

    pilot.openMenu();
    pilot.press(rightSwitch, 50);  // Change Flying site
    pilot.idle(500);
    pilot.press(selectSwitch, 600);
    ASSERT_EQ(g_quickMenu->getPage(), vxQuickMenu::sitePage);
    std::vector<std::string> names;
    for (const auto& s : g_quickMenu->getSites()) names.push_back(s.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{"flyingField.vxf", "Field.vxf"}));
    EXPECT_EQ(g_quickMenu->getSiteSelection(), 0);
    EXPECT_FLOAT_EQ(g_quickMenu->getSiteScroll(), 0);

    pilot.press(leftSwitch, 50);  // at the start already: nothing moves
    EXPECT_EQ(g_quickMenu->getSiteSelection(), 0);
    EXPECT_FLOAT_EQ(g_quickMenu->getSiteScroll(), 0);
    pilot.press(rightSwitch, 50);
    EXPECT_EQ(g_quickMenu->getSiteSelection(), 1);
    EXPECT_FLOAT_EQ(g_quickMenu->getSiteScroll(), 90);
    pilot.press(rightSwitch, 50);  // at the end: nothing moves
    EXPECT_EQ(g_quickMenu->getSiteSelection(), 1);
    EXPECT_FLOAT_EQ(g_quickMenu->getSiteScroll(), 90);
    pilot.idle(500);
    pilot.press(selectSwitch, 600);
    EXPECT_NE(pilot.sim->log().find("flying site not loaded"), std::string::npos);
    EXPECT_NE(pilot.sim->log().find(": Field\n"), std::string::npos);
    EXPECT_EQ(g_zarnOptions->default_flyingSite, "flyingField") << "the options keep the last site that loaded";
    EXPECT_FALSE(g_quickMenu->isOpen());
    EXPECT_TRUE(pilot.menuBarVisible());
    EXPECT_TRUE(collectionGone(vxQuickMenu::siteCollectionName));

    // With the options naming the user's site, the page starts on it, scrolled to it.
    g_zarnOptions->default_flyingSite = "Field";
    pilot.openMenu();
    pilot.press(rightSwitch, 50);
    pilot.idle(500);
    pilot.press(selectSwitch, 600);
    EXPECT_EQ(g_quickMenu->getSiteSelection(), 1);
    EXPECT_FLOAT_EQ(g_quickMenu->getSiteScroll(), 90);
    g_zarnOptions->default_flyingSite = "flyingField";
}

// Holding select on a browser page returns to the main page with nothing selected; next then
// selects Change Model.
TEST(QuickMenu, HoldingSelectOnABrowserPageGoesBack) {
    quickMenuPilot pilot;
    ASSERT_TRUE(pilot.ready());
    pilot.openMenu();
    pilot.press(leftSwitch, 50);  // Change Model
    pilot.idle(500);
    pilot.press(selectSwitch, 600);
    ASSERT_EQ(g_quickMenu->getPage(), vxQuickMenu::modelPage);
    pilot.idle(600);
    pilot.set(selectSwitch, true, 3000);
    EXPECT_TRUE(g_quickMenu->isOpen());
    EXPECT_EQ(g_quickMenu->getPage(), vxQuickMenu::mainPage);
    EXPECT_EQ(g_quickMenu->getMainSelection(), -1);
    pilot.set(selectSwitch, false, 50);
    EXPECT_EQ(g_quickMenu->getMainSelection(), -1) << "the release selects nothing";
    EXPECT_TRUE(collectionGone(vxQuickMenu::modelCollectionName));
    pilot.press(leftSwitch, 50);
    EXPECT_EQ(g_quickMenu->getMainSelection(), -1);
    pilot.press(rightSwitch, 50);
    EXPECT_EQ(g_quickMenu->getMainSelection(), 0);
}

// The model page: the current model's folder starts open with the model selected and the strip
// scrolled to it; collapsing a folder keeps the scroll inside the strip; a chosen model becomes
// pilot 1's model.
TEST(QuickMenu, ModelPageTreeSelectionCollapseAndChoice) {
    quickMenuPilot pilot;
    ASSERT_TRUE(pilot.ready());
    auto openModelPage = [&] {
        pilot.openMenu();
        pilot.press(leftSwitch, 50);
        pilot.idle(500);
        pilot.press(selectSwitch, 600);
    };
    openModelPage();
    ASSERT_EQ(g_quickMenu->getPage(), vxQuickMenu::modelPage);
    const auto& tree = g_quickMenu->getModelTree();
    ASSERT_FALSE(tree.empty());
    // The helicopters folder card holds kestrelHeli as a model card.
    const vxQuickMenu::modelNode* helicopters = nullptr;
    for (const auto& root : tree)
        if (root->name == "helicopters") helicopters = root.get();
    ASSERT_NE(helicopters, nullptr);
    bool heli = false;
    for (const auto& c : helicopters->children) heli |= c->name == "kestrelHeli" && !c->isFolder;
    EXPECT_TRUE(heli);
    // The flown model (the default options' pittsSpecial) is selected inside its open folder.
    const std::string flown = g_zarnOptions->default_model[0].modelName;
    const int index = g_quickMenu->getModelSelection();
    ASSERT_GE(index, 1);
    EXPECT_EQ(g_quickMenu->findVisibleNode(index)->name, flown);
    EXPECT_FLOAT_EQ(g_quickMenu->getModelScroll(), index * 70.0f);
    int expandedRoots = 0;
    for (const auto& root : tree) expandedRoots += root->expanded ? 1 : 0;
    EXPECT_EQ(expandedRoots, 1);

    // The last category's first model becomes the flown one; the page opened again starts there.
    const vxQuickMenu::modelNode* lastRoot = tree.back().get();
    ASSERT_FALSE(lastRoot->children.empty());
    const std::string lastCategory = lastRoot->name, lastModel = lastRoot->children.front()->name;
    pilot.idle(600);
    pilot.set(selectSwitch, true, 3000);
    pilot.set(selectSwitch, false, 50);
    g_quickMenu->back();
    ASSERT_FALSE(g_quickMenu->isOpen());
    g_zarnOptions->default_model[0].modelName = lastModel;
    openModelPage();
    const int v = g_quickMenu->countVisibleNodes();
    ASSERT_EQ(g_quickMenu->findVisibleNode(g_quickMenu->getModelSelection())->name, lastModel);
    // To the strip's end, then the mouse over the folder card picks it without scrolling.
    for (int i = 0; i < v; ++i) pilot.press(rightSwitch, 50);
    EXPECT_FLOAT_EQ(g_quickMenu->getModelScroll(), (v - 1) * 70.0f);
    // The strip reaches its target; the pilot acts within 3 s of the last select, or the
    // press goes back.
    pilot.idle(500);
    const int folderIndex = g_quickMenu->findVisibleIndex(lastCategory);
    const float w = g_graphics->window->renderWidth, h = g_graphics->window->renderHeight;
    postMouseMoveTo(static_cast<int>(w / 2 + (folderIndex - (v - 1)) * 70), static_cast<int>(h / 2));
    pilot.idle(100);
    ASSERT_EQ(g_quickMenu->getModelSelection(), folderIndex);
    postMouseMoveTo(0, 0);
    pilot.idle(500);
    pilot.press(selectSwitch, 600);
    const int collapsed = g_quickMenu->countVisibleNodes();
    EXPECT_LT(collapsed, v);
    EXPECT_EQ(g_quickMenu->getModelSelection(), folderIndex);
    EXPECT_FLOAT_EQ(g_quickMenu->getModelScroll(), (collapsed - 1) * 70.0f);

    // Opened again, its first model is chosen.
    pilot.idle(500);
    pilot.press(selectSwitch, 600);
    EXPECT_EQ(g_quickMenu->countVisibleNodes(), v);
    const int target = g_quickMenu->findVisibleIndex(lastModel);
    ASSERT_GE(target, 0);
    for (int i = 0; i < v && g_quickMenu->getModelSelection() != target; ++i)
        pilot.press(g_quickMenu->getModelSelection() < target ? rightSwitch : leftSwitch, 50);
    ASSERT_EQ(g_quickMenu->getModelSelection(), target);
    g_zarnOptions->default_model[0].modelName = flown;  // so that the choice is a change
    pilot.idle(500);
    pilot.press(selectSwitch, 600);
    EXPECT_FALSE(g_quickMenu->isOpen());
    EXPECT_EQ(g_zarnOptions->default_model[0].modelName, lastModel);
    EXPECT_EQ(g_zarnOptions->default_model[0].variantName, "Default");
    EXPECT_EQ(g_zarnOptions->default_model[0].schemeName, "Default");
}

// The main page and the flying-site page as the program draws them.
TEST(QuickMenu, Images) {
    quickMenuPilot pilot;
    ASSERT_TRUE(pilot.ready());
    auto expectPicture = [&pilot](const std::string& name) {
        pilot.sim->app->redraw();
        frameCapture::keep(frameCapture::lastFrame(), name + "_full");
        frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), name,
                                          "tests/app/screens/reference");
    };
    pilot.openMenu();
    pilot.press(rightSwitch, 50);
    pilot.idle(100);
    expectPicture("quickMenu");
    pilot.idle(500);
    pilot.press(selectSwitch, 600);
    pilot.idle(500);
    expectPicture("quickMenuSites");
}
