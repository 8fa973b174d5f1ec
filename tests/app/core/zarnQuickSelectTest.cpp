#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnQuickSelect.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "tests/app/core/headlessSimulator.h"

namespace {

// A favourites list from a compact description: "A" a model, "/" a folder.
std::list<zarnFavouriteModel> favouritesOf(const std::vector<std::string>& names) {
    std::list<zarnFavouriteModel> list;
    for (const std::string& n : names) {
        zarnFavouriteModel f;
        f.folder = n == "/";
        f.text = f.folder ? "Folder" : n;
        f.selection = f.folder ? zarnModelSelection("", "", "") : zarnModelSelection(n, "Default", "Default");
        list.push_back(f);
    }
    return list;
}

}  // namespace

// Stepping: from the highlighted position to the next entry that is not a folder, wrapping
// round; a selection not among the favourites counts as past the end; of equal entries the
// first is the one highlighted; ten folders in a row end the search.
TEST(QuickSelect, StepsOverFoldersAndWrapsRound) {
    struct stepCase {
        std::vector<std::string> favourites;
        const char* flown;       // the selection highlighted
        std::vector<int> steps;  // positions after each Tab
    };
    const stepCase cases[] = {
        {{"A", "/", "B"}, "A", {2, 0, 2}},
        {{"A", "/", "B"}, "B", {0, 2}},
        {{"A", "/", "/", "B", "C"}, "C", {0, 3, 4, 0}},
        {{"A", "B", "A", "C"}, "A", {1, 2, 1}},  // the second A is highlighted as the first
        {{"A", "/", "B"}, "Z", {0, 2, 0}},        // not a favourite: the search starts past the end
        {{"/", "/", "A"}, "Z", {2, 2}},
        {{"A"}, "A", {0, 0}},
    };
    for (const stepCase& c : cases) {
        const std::list<zarnFavouriteModel> list = favouritesOf(c.favourites);
        zarnModelSelection selection(c.flown, "Default", "Default");
        std::vector<int> got;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const int p = zarnQuickSelect::stepFrom(list, zarnQuickSelect::indexOf(list, selection));
            got.push_back(p);
            selection = zarnQuickSelect::at(list, p)->selection;
        }
        EXPECT_EQ(got, c.steps) << "favourites " << c.favourites.size() << " from " << c.flown;
    }
    // Twelve folders: the search gives up after ten steps, on a folder.
    const std::list<zarnFavouriteModel> folders = favouritesOf(std::vector<std::string>(12, "/"));
    EXPECT_EQ(zarnQuickSelect::stepFrom(folders, 0), 10);
    EXPECT_EQ(zarnQuickSelect::at(folders, 12), nullptr);
    EXPECT_EQ(zarnQuickSelect::at(folders, -1), nullptr);
    EXPECT_EQ(zarnQuickSelect::stepFrom({}, 0), 0);
}

TEST(QuickSelect, PlacesSlotsAroundTheMiddle) {
    struct slotCase {
        float width;
        int count, i, left;
    };
    const slotCase cases[] = {
        {1024, 5, 0, 337}, {1024, 5, 1, 407}, {1024, 5, 4, 617}, {800, 1, 0, 365}, {801, 2, 1, 400},
    };
    for (const slotCase& c : cases) EXPECT_EQ(zarnQuickSelect::slotLeft(c.width, c.count, c.i), c.left) << c.width;
}

// In the running program: Ctrl+Tab opens the bar on the model flown, Tab steps, releasing Ctrl
// makes the highlighted model pilot 1's and puts it first in the recent models; releasing on
// the model flown or on a folder changes nothing; no favourites or an open modal dialog keep
// the bar shut. The previews are loaded into their own collection only while the bar is open.
TEST(QuickSelect, CtrlTabChangesPilotOnesModel) {
    headlessSimulator sim("options.default_model_1 = { \"alpha\", \"Default\", \"Default\" }\n"
                      "options.favouriteModel1 = { \"Alpha\", 0, \"alpha\", \"Default\", \"Default\" }\n"
                      "options.favouriteModel2 = { \"Gliders\", 1, \"\", \"\", \"\" }\n"
                      "options.favouriteModel3 = { \"Bravo\", 0, \"bravo\", \"Default\", \"Default\" }\n");
    ASSERT_TRUE(sim.started());
    ASSERT_EQ(g_zarnOptions->favourites.size(), 3u);
    ASSERT_EQ(g_zarnOptions->default_model[0].modelName, "alpha");
    std::vector<int> destroyed;
    g_zarnServices.hasModel = [](int slot) { return slot == 0; };
    g_zarnServices.destroyModel = [&destroyed](int slot) { destroyed.push_back(slot); };

    simKeyboard* keyboard = g_input->keyboard;
    auto ctrlTab = [&] {
        keyboard->down[17] = 1;
        sim.key(9, 1);
        sim.frames(1);
    };
    auto releaseCtrl = [&] {
        keyboard->down[17] = 0;
        sim.key(17, 2);
        sim.frames(1);
    };

    ctrlTab();
    EXPECT_TRUE(sim.app->quickSelectOpen);
    EXPECT_EQ(sim.app->getQuickSelectIndex(), 0);
    ctrlTab();
    EXPECT_EQ(sim.app->getQuickSelectIndex(), 2);  // the folder skipped
    ctrlTab();
    EXPECT_EQ(sim.app->getQuickSelectIndex(), 0);  // round again
    releaseCtrl();
    EXPECT_FALSE(sim.app->quickSelectOpen);
    EXPECT_EQ(g_zarnOptions->default_model[0].modelName, "alpha");
    EXPECT_TRUE(destroyed.empty());

    ctrlTab();
    ctrlTab();
    releaseCtrl();
    EXPECT_EQ(g_zarnOptions->default_model[0].modelName, "bravo");
    EXPECT_EQ(destroyed, std::vector<int>{0});
    ASSERT_FALSE(g_zarnOptions->recentModels.empty());
    EXPECT_EQ(g_zarnOptions->recentModels.front().modelName, "bravo");
    simGuiMenuBarItem* recent = sim.app->mainMenuBar->findItem("gui_menu_model_recent", true, true);
    EXPECT_EQ(recent->getChild(0)->getText(), "bravo");
    EXPECT_EQ(g_resources->getCollection(zarnQuickSelect::collectionName), nullptr);

    // Releasing on the folder: the folder names no model, so nothing changes.
    sim.app->openQuickSelect();
    sim.app->quickSelectModel = g_zarnOptions->favourites.begin()->selection;
    sim.app->quickSelectModel = std::next(g_zarnOptions->favourites.begin())->selection;
    sim.app->closeQuickSelect();
    EXPECT_EQ(g_zarnOptions->default_model[0].modelName, "bravo");
    EXPECT_EQ(destroyed.size(), 1u);

    // A modal dialog keeps the bar shut.
    auto* dialog = new simGuiDialogBox("modalTest", 10, 10, 100, 100, "Test", "centre", nullptr);
    dialog->setModal(true);
    sim.frames(1);
    ctrlTab();
    EXPECT_FALSE(sim.app->quickSelectOpen);
    releaseCtrl();
    dialog->safeDelete();
    sim.frames(2);

    // No favourites: nothing opens.
    g_zarnOptions->favourites.clear();
    ctrlTab();
    EXPECT_FALSE(sim.app->quickSelectOpen);
    releaseCtrl();
    g_zarnServices.hasModel = nullptr;
    g_zarnServices.destroyModel = nullptr;
}

// In a session the change also goes to the session host, for the local user's slot.
TEST(QuickSelect, InASessionTheChangeIsAnnounced) {
    headlessSimulator sim("options.default_model_1 = { \"alpha\", \"Default\", \"Default\" }\n"
                      "options.favouriteModel1 = { \"Alpha\", 0, \"alpha\", \"Default\", \"Default\" }\n"
                      "options.favouriteModel2 = { \"" + std::string(200, 'B') +
                      "\", 0, \"bravo\", \"Light\", \"Red\" }\n");
    ASSERT_TRUE(sim.started());
    std::vector<int> destroyed;
    std::vector<zarnModelSelection> announced;
    g_zarnServices.isSessionClient = [] { return true; };
    g_zarnServices.localUserSlot = [] { return 3; };
    g_zarnServices.hasModel = [](int slot) { return slot == 3; };
    g_zarnServices.destroyModel = [&destroyed](int slot) { destroyed.push_back(slot); };
    g_zarnServices.announceModelChange = [&announced](const zarnModelSelection& s) { announced.push_back(s); };
    sim.app->openQuickSelect();
    sim.app->quickSelectNext();
    sim.frames(1);  // the long name is drawn cut, not past the screen
    sim.app->closeQuickSelect();
    g_zarnServices.isSessionClient = nullptr;
    g_zarnServices.localUserSlot = nullptr;
    g_zarnServices.hasModel = nullptr;
    g_zarnServices.destroyModel = nullptr;
    g_zarnServices.announceModelChange = nullptr;
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], zarnModelSelection("bravo", "Light", "Red"));
    ASSERT_FALSE(destroyed.empty());
    // Only the local user's model goes; slot 0 holds another pilot's model in a session.
    for (int slot : destroyed) EXPECT_EQ(slot, 3);
    EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("bravo", "Light", "Red"));
}
