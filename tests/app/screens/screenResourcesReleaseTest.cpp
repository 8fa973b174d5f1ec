#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/zarnOptions.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simResource.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simTexture.h"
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

// The copy's panorama at high quality as well: the same pictures again in the "high" folder
// beside its file, under the names such faces have there (the face's name less its last five
// characters, then "#high" and the face's number counted from 1).
std::string plainFace(int i) { return "flyingField_" + std::to_string(i) + ".dds"; }
std::string highFace(int i) { return "flyingField_#high" + std::to_string(i + 1) + ".dds"; }
void installHighFaces() {
    const std::string from = simResources::getSearchBase(0) + "/environments/flyingField/";
    const std::string high = simResources::getSearchBase(1) + "/Flying sites/high/";
    platformFiles::createFolder(high);
    for (int i = 0; i < 6; ++i) platformFiles::copyFile(from + plainFace(i), high + highFace(i));
}

// The pilot chooses the scenery's quality on the settings screen's display page and clicks OK.
void chooseSceneryQuality(screenMouse& mouse, screenSimulator& sim, const char* quality) {
    g_scriptManager->runString("func_menu_systemSettings('mainMenuBar', 'gui_menu_system_programSetup')");
    sim.steps(1);
    simGuiElement* pages = g_guiManager->getElement("list_settingsGroups");
    ASSERT_NE(pages, nullptr);
    pages->setValueAndNotify(1, true);
    auto* scenery = dynamic_cast<simGuiComboBox*>(g_guiManager->getElement("combo_scenery"));
    ASSERT_NE(scenery, nullptr);
    scenery->selectItem(quality, true);
    ASSERT_TRUE(mouse.clickOn("button_settingsOk"));
    ASSERT_EQ(g_guiManager->getElement("dialog_systemSettings"), nullptr);
    EXPECT_EQ(g_zarnOptions->default_flyingSiteQuality, quality);
}

// Flies the named site from Flying site > Recently used.
void openFromRecentSites(screenSimulator& sim, const std::string& site) {
    const auto& recent = g_zarnOptions->recentFlyingSites;
    const auto at = std::find(recent.begin(), recent.end(), site);
    ASSERT_NE(at, recent.end());
    const std::string item = "recentFlyingSite" + std::to_string(std::distance(recent.begin(), at));
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_onRecentFlyingSite", {"mainMenuBar", item}));
    sim.steps(2);
    ASSERT_NE(sim.app->flyingSite, nullptr);
    ASSERT_EQ(sim.app->flyingSite->fileName, site + ".vxf");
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

// The scenery's quality changed on the settings screen: the panorama's faces of the quality left
// behind are let go, and gone by the time the click on OK is over; the site draws the faces of
// the chosen quality. Changed back, the same the other way.
TEST(ScreenResources, TheFacesOfTheSceneryQualityLeftBehindAreReleased) {
    screenSimulator sim("options.default_flyingSiteQuality = \"Medium\"\noptions.recentFlyingSite1 = \"copyField\"");
    ASSERT_TRUE(sim.started());
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    sim.steps(screenSimulator::framesUntilSettled);
    installCopyOfTheSite();
    installHighFaces();
    openFromRecentSites(sim, "copyField");
    if (HasFatalFailure()) return;
    vxFlyingSite* site = sim.app->flyingSite;
    for (int i = 0; i < 6; ++i) ASSERT_NE(g_resources->getResource(plainFace(i), false), nullptr) << plainFace(i);

    struct qualityCase {
        const char* quality;
        std::string (*drawn)(int);
        std::string (*leftBehind)(int);
    };
    const qualityCase cases[] = {{"High", highFace, plainFace}, {"Medium", plainFace, highFace}};
    for (const qualityCase& c : cases) {
        SCOPED_TRACE(c.quality);
        chooseSceneryQuality(mouse, sim, c.quality);
        if (HasFatalFailure()) return;
        ASSERT_EQ(sim.app->flyingSite, site);
        for (int i = 0; i < 6; ++i) {
            ASSERT_NE(site->faceTextures[i], nullptr) << i;
            EXPECT_EQ(site->faceTextures[i]->getName(), c.drawn(i));
            EXPECT_EQ(g_resources->getResource(c.leftBehind(i), false), nullptr) << c.leftBehind(i);
        }
    }
}

// A site replaced by another lets go of what it loaded from its own folder, also the faces it
// loaded when the scenery's quality was changed (the settings screen had another collection
// current then): once the field chosen from the recently used sites flies, the copy's faces
// are gone and the field draws its own.
TEST(ScreenResources, AReplacedSiteLetsGoOfTheFacesItLoaded) {
    screenSimulator sim("options.default_flyingSiteQuality = \"Medium\"\noptions.recentFlyingSite1 = \"copyField\"");
    ASSERT_TRUE(sim.started());
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    sim.steps(screenSimulator::framesUntilSettled);
    installCopyOfTheSite();
    installHighFaces();
    openFromRecentSites(sim, "copyField");
    if (HasFatalFailure()) return;
    chooseSceneryQuality(mouse, sim, "High");
    if (HasFatalFailure()) return;
    for (int i = 0; i < 6; ++i) ASSERT_NE(g_resources->getResource(highFace(i), false), nullptr) << highFace(i);

    openFromRecentSites(sim, "flyingField");
    if (HasFatalFailure()) return;
    vxFlyingSite* site = sim.app->flyingSite;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g_resources->getResource(highFace(i), false), nullptr) << highFace(i);
        ASSERT_NE(site->faceTextures[i], nullptr) << i;
        EXPECT_EQ(site->faceTextures[i]->getName(), plainFace(i));
    }
}
