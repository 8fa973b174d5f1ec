/*
 * Drives the aircraft selection screen in a headless simulator and compares its tree, the stored
 * favourites and the pilot's default model with what the folders on disk and the option list
 * should give. fixtureProgram lays out a program folder and a user folder, which must be complete
 * before the simulator is built from their paths. The tests then open the screen through its Lua
 * handler, let some frames pass so that it is built, and read the tree with texts and child. The
 * favourites are a flat list in the global options, shared by the screen and the tests, so the
 * tests that use it empty it before filling it and again at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/zarnOptions.h"
#include "app/screens/zarnAircraftFavourites.h"
#include "app/screens/zarnAircraftSelection.h"
#include "app/screens/zarnAircraftTree.h"
#include <lua.hpp>

#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/returningPilot.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"

// The aircraft tree from fixture folders in a program folder of the test (the staged one's
// resources copied, then models added): categories, models, sub-categories, both kinds of
// variant, the favourites and the first selection.
namespace {

// Needs a path with a forward slash: the part before the last one becomes the folder. The content
// is a Lua comment, so a model or variant script made this way runs and does nothing, while the
// .geo and .bmp files only have to exist.
void touch(const std::string& path) {
    platformFiles::createFolder(path.substr(0, path.rfind('/')));
    testSupport::writeFile(path, "-- fixture\n");
}

// Declared before the simulator in both tests that use it, so the folders are ready when the
// simulator starts and this object is destroyed after it.
struct fixtureProgram {
    testSupport::tempFolder folder;
    std::string program, root;
    fixtureProgram() {
        program = folder.path() + "/program";
        root = folder.path() + "/user";
        // A recursive copy creates its target folder but not that folder's missing parents, so the
        // program folder has to exist first.
        std::filesystem::create_directories(program);
        std::filesystem::copy(std::string(CORVANE_PROGRAM_DIR) + "/resources", program + "/resources",
                              std::filesystem::copy_options::recursive);
        const std::string aircraft = program + "/resources/objects/aircraft";
        // A complete model has a .vxm, a .geo and a .bmp named after its folder. The variants take
        // their shown name from the part after the underscore: alpha_Race beside the model gives
        // "Race", and alpha_Slow one folder deeper gives "Slow".
        for (const char* f : {"alpha.vxm", "alpha.geo", "alpha.bmp", "alpha_Race.vxv", "parts/alpha_Slow.vxv"})
            touch(aircraft + "/fixed_wing/alpha/" + f);
        // No picture: not a model; its sub-folder makes it a sub-category.
        for (const char* f : {"edge540.vxm", "edge540.geo", "acro/extra/extra.vxm", "acro/extra/extra.geo", "acro/extra/extra.bmp"})
            touch(aircraft + "/fixed_wing/edge540/" + f);
        // Files but no sub-folder: not shown.
        for (const char* f : {"loose.vxm", "loose.geo", "loose.bmp"}) touch(aircraft + "/loose/" + f);
        // Hostile and faulty models: a name with a dash, one without applyDefaults, one whose
        // script raises, and a folder whose name holds a quote.
        const std::string gliders = aircraft + "/gliders/";
        // Makes just the .geo and .bmp of the four gliders; their .vxm scripts follow one by one,
        // because their content is what the tests look at.
        for (const char* name : {"2-seater", "noDefaults", "raises", "q\"uote"})
            for (const char* ending : {".geo", ".bmp"}) touch(gliders + name + "/" + name + ending);
        // The bracketed key is needed because 2-seater is not a Lua identifier. "objectType or {}"
        // keeps the entries that other model scripts have already put in the shared table. The
        // name "Two seats" differs from the folder's name, so a test can tell which of them the
        // screen shows.
        testSupport::writeFile(gliders + "2-seater/2-seater.vxm",
                               "objectType = objectType or {}\nobjectType['2-seater'] = { Weight = 3, name = 'Two seats', "
                               "applyDefaults = function() objectType['2-seater'].ready = 1 end }\n");
        testSupport::writeFile(gliders + "noDefaults/noDefaults.vxm",
                               "objectType = objectType or {}\nobjectType.noDefaults = { Wingspan = 2 }\n");
        // Raises before it sets anything, so this model has no entry in objectType.
        testSupport::writeFile(gliders + "raises/raises.vxm", "error('a faulty model script')\n");
        // Sets a global that nothing else here sets; a test reads it afterwards to learn whether
        // this script ran.
        testSupport::writeFile(gliders + "q\"uote/q\"uote.vxm", "evilRan = 1\n");
        writeReturningPilotOptions(root + "/CorvaneSim");
        // Lies in the user's folder and directly under fixed_wing, not in a folder of alpha, so
        // the file name is what ties it to the model: "alpha" before the underscore, "Mine" after
        // it.
        touch(root + "/CorvaneSim/variants/fixed_wing/alpha_Mine.vxv");
    }
};

// Lists the direct children in tree order, not their descendants, so a comparison checks order as
// well as content. The item must not be null.
std::vector<std::string> texts(const simGuiTreeViewBoxItem* item) {
    std::vector<std::string> t;
    for (const simGuiTreeViewBoxItem* c : item->children) t.push_back(c->text);
    return t;
}

// Matches the whole text among the direct children and gives the first match, or null when there
// is none. The item itself must not be null, so a nested call relies on the inner one finding its
// entry.
const simGuiTreeViewBoxItem* child(const simGuiTreeViewBoxItem* item, const std::string& text) {
    for (const simGuiTreeViewBoxItem* c : item->children)
        if (c->text == text) return c;
    return nullptr;
}

}  // namespace

TEST(AircraftTree, FixtureFoldersFavouritesAndTheFirstSelection) {
    fixtureProgram fixture;
    // Stands before the simulator so that the screens are in place when it starts.
    screensInstalled screens;
    headlessSimulator sim(headlessSimulator::restart{fixture.root, fixture.program});
    ASSERT_TRUE(sim.started());
    auto& favourites = g_zarnOptions->favourites;
    favourites.clear();
    // The list is flat: a folder owns the entries after it up to the next folder. Here alpha comes
    // before the first folder and stays at the top, F gets pittsSpecial and the blue alpha, and G,
    // being last, gets nothing.
    favourites.push_back(zarnAircraftFavourites::favouriteOf(zarnModelSelection("alpha", "Default", "Default")));
    favourites.push_back(zarnAircraftFavourites::favouriteOf("F", true, zarnModelSelection("", "Default", "Default")));
    favourites.push_back(zarnAircraftFavourites::favouriteOf(zarnModelSelection("pittsSpecial", "Default", "Default")));
    favourites.push_back(zarnAircraftFavourites::favouriteOf(zarnModelSelection("alpha", "Race", "blue")));
    favourites.push_back(zarnAircraftFavourites::favouriteOf("G", true, zarnModelSelection("", "Default", "Default")));
    // Set before the screen opens, because the screen takes its first selection from it.
    g_zarnOptions->default_model[0] = zarnModelSelection("alpha", "Race", "Default");
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.frames(2);
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft"));
    // The cast gives null both for a missing element and for one of another type, so this one
    // check covers both cases.
    ASSERT_NE(tree, nullptr);
    // The favourites are the first branch under the root; the categories are looked up by their
    // text instead.
    const simGuiTreeViewBoxItem* branch = tree->root->getChild(0);
    EXPECT_EQ(texts(branch), (std::vector<std::string>{"alpha", "F", "G"}));
    // An entry's text leaves out the parts that are "Default": pittsSpecial shows its name alone,
    // while alpha with Race and blue becomes "alpha - Race (blue)".
    EXPECT_EQ(texts(child(branch, "F")), (std::vector<std::string>{"pittsSpecial", "alpha - Race (blue)"}));
    EXPECT_TRUE(child(branch, "G")->children.empty());
    EXPECT_EQ(child(branch, "F")->data[2].text, "FOLDER");
    EXPECT_EQ(child(branch, "alpha")->data[5].text, "FAVOURITE");
    // Slot 6 carries the favourite's own number, which links the tree item to its entry in the
    // list without going by the text.
    EXPECT_EQ(child(branch, "alpha")->data[6].kind, favourites.front().randomNumber);

    // "fixed_wing" is shown "Fixed wing" and keeps its folder; "loose" has no sub-folder.
    const simGuiTreeViewBoxItem* fixedWing = child(tree->root, "Fixed wing");
    ASSERT_NE(fixedWing, nullptr);
    // The shown text is changed for reading, so the real folder has to travel with the item. It is
    // kept relative to the resources folder.
    EXPECT_EQ(fixedWing->data[zarnAircraftTree::folderSlot].text, "objects/aircraft/fixed_wing");
    EXPECT_EQ(child(tree->root, "Loose"), nullptr);
    // Models first, then sub-categories; edge540 has no picture, so it is a sub-category.
    EXPECT_EQ(texts(fixedWing), (std::vector<std::string>{"alpha", "Edge540"}));
    const simGuiTreeViewBoxItem* alpha = child(fixedWing, "alpha");
    // Slot 0 tells the levels apart: 1 for the category, 2 for the model, and 3 for the variant
    // checked below.
    EXPECT_EQ(alpha->data[0].kind, 2);
    EXPECT_EQ(fixedWing->data[0].kind, 1);
    std::vector<std::string> variants = texts(alpha);
    // The order in which a folder lists its files is not fixed, so the two program variants are
    // sorted first. The last entry stays out of the sort, because the user's variant must come
    // after them; a full sort would move "Mine" to the front and hide its place.
    std::sort(variants.begin(), variants.end() - 1);
    EXPECT_EQ(variants, (std::vector<std::string>{"Race", "Slow", "Mine"}));
    EXPECT_EQ(child(alpha, "Race")->data[3].text, "system_variant");
    EXPECT_EQ(child(alpha, "Mine")->data[0].kind, 3);
    // Sub-categories get a capital first letter, as in "Edge540" and "Acro", while the models
    // alpha and extra keep their names as they are on disk.
    const simGuiTreeViewBoxItem* acro = child(child(fixedWing, "Edge540"), "Acro");
    ASSERT_NE(acro, nullptr);
    EXPECT_EQ(texts(acro), std::vector<std::string>{"extra"});

    // The pilot's (alpha, Race) has no favourite of that text: the model's child Race is chosen.
    EXPECT_EQ(tree->getSelectedItem(true, true), child(alpha, "Race"));
    // The selection's text would be "alpha - Race", and the list holds just "alpha" and "alpha -
    // Race (blue)", so no favourite stands for it.
    EXPECT_EQ(zarnAircraftSelection::current(), zarnModelSelection("alpha", "Race", "Default"));
    g_scriptManager->runString("func_selectAircraft_cancel()");
    favourites.clear();
}

// The organiser: folders added and renamed, entries moved across a folder and deleted; the list
// goes through "options.sim" with quotes in its texts.
TEST(AircraftTree, TheOrganiserChangesTheStoredList) {
    screensInstalled screens;
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    auto& favourites = g_zarnOptions->favourites;
    favourites.clear();
    // Two plain models and no folder, so the folder added below lands at the end with index 2 and
    // owns nothing yet.
    favourites.push_back(zarnAircraftFavourites::favouriteOf(zarnModelSelection("pittsSpecial", "Default", "Default")));
    favourites.push_back(zarnAircraftFavourites::favouriteOf(zarnModelSelection("pittsSpecial", "clipped", "Default")));
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.steps(2);
    g_scriptManager->runString("func_selectAircraft_organiseFavourites()");
    auto* organiser = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("tree_favourites"));
    ASSERT_NE(organiser, nullptr);
    g_scriptManager->runString("func_selectAircraft_organiseFavourites_addFolder()");
    ASSERT_EQ(favourites.size(), 3u);
    EXPECT_TRUE(favourites.back().folder);
    // Renamed through the tree's label editing: a text with quotes.
    simGuiTreeViewBoxItem* folderItem = organiser->findItem("New folder");
    ASSERT_NE(folderItem, nullptr);
    // Calls the tree's edit handler directly, as if the pilot had finished typing; the new text
    // must reach the stored entry and not just the item.
    organiser->onItemLabelEdited(folderItem, "My \"best\" ones");
    EXPECT_EQ(favourites.back().text, "My \"best\" ones");
    // The folder moved up twice: both models now belong to it.
    organiser->setSelectedItem(organiser->findItem("My \"best\" ones"), false, false);
    // The order goes from model, clipped, folder to model, folder, clipped with this move, and to
    // folder, model, clipped with the second. The item is looked up by its text again before the
    // second move, so the test does not depend on an item pointer surviving the first.
    g_scriptManager->runString("func_selectAircraft_organiseFavourites_moveUp()");
    organiser->setSelectedItem(organiser->findItem("My \"best\" ones"), false, false);
    g_scriptManager->runString("func_selectAircraft_organiseFavourites_moveUp()");
    EXPECT_EQ(favourites.front().text, "My \"best\" ones");
    EXPECT_EQ(texts(organiser->root), std::vector<std::string>{"My \"best\" ones"});
    organiser->setSelectedItem(organiser->findItem("pittsSpecial - clipped"), false, false);
    g_scriptManager->runString("func_selectAircraft_organiseFavourites_delete()");
    // The folder and the plain pittsSpecial remain; deleting an entry inside a folder leaves the
    // folder in place.
    EXPECT_EQ(favourites.size(), 2u);
    g_scriptManager->runString("func_selectAircraft_organiseFavourites_finished()");
    EXPECT_EQ(g_guiManager->getElement("dialog_organiseFavourites"), nullptr);
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft"));
    ASSERT_NE(tree, nullptr);
    // The aircraft screen is still open under the closed organiser, and its favourites branch
    // already shows the changed list.
    EXPECT_EQ(texts(tree->root->getChild(0)), std::vector<std::string>{"My \"best\" ones"});

    // Through the options file and back.
    std::string written;
    // The options are written as Lua text. The list is emptied before that text runs, so what load
    // brings back can come only from the text; a quote written without its escape would break the
    // chunk.
    g_zarnOptions->writeValues(written);
    favourites.clear();
    ASSERT_EQ(g_scriptManager->runString(written), 0);
    g_zarnOptions->load("");
    ASSERT_EQ(favourites.size(), 2u);
    EXPECT_EQ(favourites.front().text, "My \"best\" ones");
    EXPECT_TRUE(favourites.front().folder);
    EXPECT_EQ(favourites.back().selection, zarnModelSelection("pittsSpecial", "Default", "Default"));
    g_scriptManager->runString("func_selectAircraft_cancel()");
    favourites.clear();
}

// Models with odd names and faulty scripts: each shows what its type table holds, nothing runs
// from a name, and the screen goes on.
TEST(AircraftTree, OddAndFaultyModelsLeaveTheScreenWorking) {
    fixtureProgram fixture;
    screensInstalled screens;
    headlessSimulator sim(headlessSimulator::restart{fixture.root, fixture.program});
    ASSERT_TRUE(sim.started());
    // The first selection is a model outside the faulty ones, so their scripts are met when the
    // loop below picks them.
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.frames(2);
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft"));
    ASSERT_NE(tree, nullptr);
    const simGuiTreeViewBoxItem* gliders = child(tree->root, "Gliders");
    ASSERT_NE(gliders, nullptr);
    EXPECT_EQ(child(gliders, "q\"uote"), nullptr);
    for (const char* name : {"2-seater", "noDefaults", "raises"}) {
        simGuiTreeViewBoxItem* item = tree->findItem(name);
        ASSERT_NE(item, nullptr) << name;
        // The selection must follow the pick even when the model's script raises or lacks a
        // function, so the name is checked after each one.
        tree->setSelectedItem(item, true, true);
        EXPECT_EQ(zarnAircraftSelection::current().modelName, name);
    }
    // Picked once more after the two faulty models, to show that a good model still fills the
    // label, with the name from its type table and not its folder's name.
    tree->setSelectedItem(tree->findItem("2-seater"), true, true);
    EXPECT_EQ(g_guiManager->getElement("label_aircraftName")->getText(), "Two seats");
    lua_State* L = g_scriptManager->getState();
    // A global that was never set reads as nil. The value is popped afterwards, which leaves the
    // shared Lua stack as it was.
    lua_getglobal(L, "evilRan");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    EXPECT_NE(sim.log().find("ERROR (zarnAircraftSelection::runModelScripts): the model \"noDefaults\" has no applyDefaults"),
              std::string::npos);
    g_scriptManager->runString("func_selectAircraft_accept()");
    // Accept stores the selection in the options; until then the default was still pittsSpecial.
    EXPECT_EQ(g_zarnOptions->default_model[0].modelName, "2-seater");
}
