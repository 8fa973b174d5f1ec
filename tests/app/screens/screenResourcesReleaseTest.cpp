#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/core/zarnOptions.h"
#include "engine/core/simResource.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"
#include "tests/app/screens/screenTestSupport.h"

// The screens that let go of a whole model or flying site (the scenery screen, the aircraft
// selection and the aircraft editor): what only the screen held is released at the update after
// it closes, also when that update deletes the models or the site the screen replaced.
namespace {

// The names of the loaded resources that no collection but the screen's holds.
std::vector<std::string> heldOnlyBy(const std::vector<std::string>& collections) {
    std::vector<std::string> names;
    for (const auto& bucket : g_resources->buckets) {
        for (simResource* r : bucket) {
            const auto& holders = r->getHolders();
            const bool screenOnly = !holders.empty() && std::all_of(holders.begin(), holders.end(), [&](const std::string& h) {
                return std::find(collections.begin(), collections.end(), h) != collections.end();
            });
            if (screenOnly) names.push_back(r->getName());
        }
    }
    return names;
}

// A second flying site in the pilot's folder: the program's own under another name.
void installCopyOfTheSite() {
    const std::string from = simResources::getSearchBase(0) + "/environments/flyingField/";
    const std::string to = simResources::getSearchBase(1) + "/Flying sites/";
    platformFiles::createFolder(to);
    std::vector<platformFiles::entry> files;
    platformFiles::listFolder(from, "*", files);
    for (const platformFiles::entry& f : files) {
        std::string target = f.name;
        if (target.rfind("flyingField", 0) == 0 && target.find('_') == std::string::npos)
            target = "copyField" + target.substr(11);
        platformFiles::copyFile(from + f.name, to + target);
    }
}

void openScenery(screenSimulator& sim) {
    installCopyOfTheSite();
    g_scriptManager->runString("func_menu_selectScenery('mainMenuBar', 'gui_menu_flyingsite_change')");
    sim.steps(2);
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("tree_flyingSites"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->root->getChildCount(), 2);
    tree->setSelectedItem(tree->root->getChild(1)->getChild(0), true, true);
    sim.steps(2);
}

void openSelection(screenSimulator& sim) {
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.steps(3);
}

void openEditor(screenSimulator& sim) {
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    g_scriptManager->runString("func_menu_editAircraft('mainMenuBar', 'gui_menu_model_edit')");
    sim.steps(3);
}

}  // namespace

// The pilot closes the screen with its own button; what only the screen held is gone by the
// time the click is over. From then on the cache collects at every update: a dialog's icon let
// go later (here one that a screen script loads into a collection of its own) goes at the very
// next update instead of waiting for the cache's interval.
TEST(ScreenResources, AClosedScreenReleasesWhatOnlyItHeldAtTheNextUpdate) {
    struct screenCase {
        const char* name;
        std::function<void(screenSimulator&)> open;
        const char* button;
        std::vector<std::string> collections;
        const char* dialog;
    };
    const std::vector<std::string> selection = {"aircraftSelectionPreview", "aircraftSelectionScreen"};
    const std::vector<std::string> editor = {"editAircraftCollection", "editAircraft_attributeCollection"};
    const screenCase cases[] = {
        {"scenery OK on another site", openScenery, "button_sceneryOk", {"selectionScreen_sceneryPreview", "selectionScreen"},
         "dialogSelectScenery"},
        {"aircraft selection OK", openSelection, "button_aircraftOk", selection, "dialogSelectAircraft"},
        {"aircraft selection Cancel", openSelection, "button_aircraftCancel", selection, "dialogSelectAircraft"},
        {"aircraft editor Finished", openEditor, "buttonFinished", editor, "dialogEditAircraft"},
        {"aircraft editor Cancel", openEditor, "buttonCancel", editor, "dialogEditAircraft"},
    };
    const std::string laterIcon = "curve_flipV.bmp";
    for (const screenCase& c : cases) {
        SCOPED_TRACE(c.name);
        screenSimulator sim;
        ASSERT_TRUE(sim.started());
        screenMouse mouse([&sim](int n) { sim.steps(n); });
        sim.steps(screenSimulator::framesUntilSettled);
        c.open(sim);
        if (HasFatalFailure()) return;
        ASSERT_NE(g_guiManager->getElement(c.dialog), nullptr);
        const std::vector<std::string> screenOnly = heldOnlyBy(c.collections);
        ASSERT_FALSE(screenOnly.empty());

        ASSERT_TRUE(mouse.clickOn(c.button));
        EXPECT_EQ(g_guiManager->getElement(c.dialog), nullptr);
        int gone = 0;
        for (const std::string& name : screenOnly) {
            simResource* r = g_resources->getResource(name, false);
            if (!r) ++gone;
            // Still loaded only when something took it again.
            else EXPECT_FALSE(r->getHolders().empty()) << name;
        }
        EXPECT_GT(gone, 0);
        EXPECT_TRUE(g_resources->pendingRelease.empty());

        ASSERT_EQ(g_resources->getResource(laterIcon, false), nullptr);
        g_scriptManager->runString("setCollection('laterBox') loadResource('GUI', '" + laterIcon + "', '') setCollection('')");
        sim.steps(1);
        ASSERT_NE(g_resources->getResource(laterIcon, false), nullptr);
        g_scriptManager->runString("destroyCollection('laterBox')");
        sim.steps(1);
        EXPECT_EQ(g_resources->getResource(laterIcon, false), nullptr);
    }
}
