/*
 * Runs the aircraft selection screen inside a simulated program and checks what it shows and
 * stores. A test starts a screenSimulator, puts the stored choice and variant files in place,
 * opens the screen through Lua, then selects tree or combo items and calls the Lua handlers.
 * Results are read back from the widgets, from zarnAircraftSelection::current() and from
 * g_zarnOptions. These are globals, as are the GUI, script and service objects, so the preparation
 * has to come before the screen opens. The favourites list is also tested by itself, without a
 * simulator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/screens/zarnAircraftFavourites.h"
#include "app/screens/zarnAircraftPreview.h"
#include "app/screens/zarnAircraftSelection.h"
#include "app/screens/zarnAircraftTree.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiImage.h"
#include "engine/scene/simTexture.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simScene.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"

// The aircraft selection screen in the running program on the staged content: the tree, what a
// chosen item shows, OK and Cancel, and deleting a user variant.
namespace {

// Looks the tree up by name on each call, giving null when there is no such element or it is of
// another type. A pointer from an earlier opening must not be kept: after closing and reopening,
// fetch the tree and its items again.
simGuiTreeViewBox* aircraftTree() { return dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft")); }

// Opens the screen through the Lua menu function and lets three steps pass before the caller looks
// for widgets. Anything the screen should start from, such as default_model[0], favourites or a
// variant file, has to be set before this call.
void openSelection(screenSimulator& sim) {
    g_scriptManager->runString("func_menu_selectAircraft('mainMenuBar', 'gui_menu_model_change')");
    sim.steps(3);
}

// Search base 1 is the folder under which the tests place the user's own variants, and where the
// deletion test expects the file to vanish.
std::string settingsFolder() { return simResources::getSearchBase(1); }

// The file name carries both model and variant: "pittsSpecial_Mine.vxv" appears as the item "Mine"
// of the model "pittsSpecial". ASSERT_TRUE needs a function returning void, and on failure it
// leaves this helper, not the calling test.
void writeUserVariant(const std::string& classFolder, const std::string& file, const std::string& text) {
    platformFiles::createFolder(settingsFolder() + "/variants/" + classFolder);
    ASSERT_TRUE(platformFiles::writeFileAtomically(settingsFolder() + "/variants/" + classFolder + "/" + file, text));
}

// Gives the direct children in tree order without descending further, so a folder contributes its
// own text but not its contents.
std::vector<std::string> childTexts(const simGuiTreeViewBoxItem* item) {
    std::vector<std::string> texts;
    for (const simGuiTreeViewBoxItem* c : item->children) texts.push_back(c->text);
    return texts;
}

}  // namespace

// Follows one choice from the stored options into the tree and the labels, then back into the
// options through OK. The user variant is written before the screen opens so that the tree can
// list it beside the shipped ones.
TEST(AircraftSelection, TheScreenShowsTheStoredModelAndOkStoresTheChosenVariant) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    writeUserVariant("fixedWing", "pittsSpecial_Mine.vxv", "function applyVariant() newObjectType.Wingspan = 2 end");
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openSelection(sim);
    simGuiTreeViewBox* tree = aircraftTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_GE(tree->root->getChildCount(), 2);
    EXPECT_EQ(tree->root->getChild(0)->text, "Favourites");
    // An empty favourites list still yields one child, a placeholder text. A child count of 1
    // therefore does not prove that a favourite exists.
    EXPECT_EQ(childTexts(tree->root->getChild(0)), std::vector<std::string>{"No favourites chosen"});
    // The category keeps its real folder; the model item lists the shipped and the user's variants.
    simGuiTreeViewBoxItem* model = tree->findItem("pittsSpecial");
    ASSERT_NE(model, nullptr);
    // Slot 0 of an item's data tells its level: kind 2 here for a model, kind 3 below for a
    // variant.
    EXPECT_EQ(model->data[0].kind, 2);
    EXPECT_EQ(model->parent->text, "FixedWing");
    // The shown text is capitalised ("FixedWing"), while the folder slot keeps the spelling on
    // disk ("fixedWing"). Paths must be built from the slot, since the two differ on a
    // case-sensitive file system.
    EXPECT_EQ(model->parent->data[zarnAircraftTree::folderSlot].text, "objects/aircraft/fixedWing");
    simGuiTreeViewBoxItem* clipped = tree->findItem("clipped");
    simGuiTreeViewBoxItem* mine = tree->findItem("Mine");
    ASSERT_NE(clipped, nullptr);
    ASSERT_NE(mine, nullptr);
    // Slot 3 carries the mark of a shipped variant.
    EXPECT_EQ(clipped->data[3].text, "system_variant");
    EXPECT_EQ(mine->data[0].kind, 3);
    // The stored model is selected and shown.
    EXPECT_EQ(tree->getSelectedItem(true, true), model);
    EXPECT_EQ(zarnAircraftSelection::current(), zarnModelSelection("pittsSpecial", "Default", "Default"));
    EXPECT_FALSE(g_guiManager->getElement("label_noneSelectedMessage")->isVisible());
    auto* description = dynamic_cast<simGuiTextBox*>(g_guiManager->getElement("textbox_aircraftDescription"));
    ASSERT_NE(description, nullptr);
    ASSERT_GE(description->lines.size(), 3u);
    // rfind with start position 0 can match at the very beginning and nowhere else, so a result of
    // 0 means the line starts with "Weight: "; any other line gives npos.
    EXPECT_EQ(description->lines[2]->text.rfind("Weight: ", 0), 0u);

    tree->setSelectedItem(mine, true, true);
    // Selecting the variant item changes the variant part of the current choice; the model name
    // comes from the item's place below "pittsSpecial", and the scheme is "Default".
    EXPECT_EQ(zarnAircraftSelection::current(), zarnModelSelection("pittsSpecial", "Mine", "Default"));
    EXPECT_EQ(g_guiManager->getElement("label_aircraftName")->getText().find("(Mine)") != std::string::npos, true);
    g_scriptManager->runString("func_selectAircraft_accept()");
    sim.steps(2);
    // The lookup comes after two steps, and a null result shows that the dialog is gone. The
    // choice checked next must outlive it in the options.
    EXPECT_EQ(g_guiManager->getElement("dialogSelectAircraft"), nullptr);
    EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("pittsSpecial", "Mine", "Default"));
}

// Every shipped model shows its own name and its kind, as "pittsSpecial" does ("Pitts Special",
// "Aerobatic biplane"); the glider, the helicopter and the boat showed their folder names and no
// kind.
TEST(AircraftSelection, EveryShippedModelShowsItsNameAndItsKind) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    openSelection(sim);
    simGuiTreeViewBox* tree = aircraftTree();
    ASSERT_NE(tree, nullptr);
    // The folder is the key by which the tree item is found; the name and kind are the texts
    // expected in the labels and again as the first two lines of the description.
    const struct {
        const char* folder;
        const char* name;
        const char* kind;
    } models[] = {{"pittsSpecial", "Pitts Special", "Aerobatic biplane"},
                  {"skylarkGlider", "Skylark", "Thermal glider"},
                  {"kestrelHeli", "Kestrel", "Collective-pitch helicopter"},
                  {"otterBoat", "Otter", "Electric boat"}};
    for (const auto& m : models) {
        simGuiTreeViewBoxItem* item = tree->findItem(m.folder);
        // The folder is added to the failure message because the same checks run for four models,
        // and a bare line number would not tell which one failed.
        ASSERT_NE(item, nullptr) << m.folder;
        tree->setSelectedItem(item, true, true);
        sim.steps(1);
        EXPECT_EQ(g_guiManager->getElement("label_aircraftName")->getText(), m.name) << m.folder;
        EXPECT_EQ(g_guiManager->getElement("label_aircraftClass")->getText(), m.kind) << m.folder;
        auto* description = dynamic_cast<simGuiTextBox*>(g_guiManager->getElement("textbox_aircraftDescription"));
        ASSERT_NE(description, nullptr);
        // The two lines below are indexed directly, so the count has to be settled by a fatal
        // check first.
        ASSERT_GE(description->lines.size(), 2u);
        EXPECT_EQ(description->lines[0]->text, m.name);
        EXPECT_EQ(description->lines[1]->text, m.kind);
    }
}

// A model's name and kind come from its files (a variant may change them): the description box
// shows them as they stand, whatever they say ("#CLEAR" empties the box only when the screen
// itself asks for it).
TEST(AircraftSelection, TheDescriptionShowsTheModelsTextsAsTheyStand) {
    const struct {
        // Names the Lua field that the variant overwrites. With "class", the model keeps its name,
        // so the expected pair is "Pitts Special", "#CLEAR"; with "name" the replaced text comes
        // first.
        const char* field;
        std::vector<std::string> shown;
    } cases[] = {{"name", {"#CLEAR", "Aerobatic biplane"}}, {"class", {"Pitts Special", "#CLEAR"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // A new simulator for each case, as the variant script writes into the shared objectType
        // table and the field changed by one case must not count in the next.
        screenSimulator sim;
        ASSERT_TRUE(sim.started());
        writeUserVariant("fixedWing", "pittsSpecial_Mine.vxv",
                         std::string("function applyVariant() objectType.pittsSpecial.") + c.field + " = '#CLEAR' end");
        g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Mine", "Default");
        openSelection(sim);
        // Makes sure the variant really is the current choice; otherwise the texts below would be
        // those of the plain model.
        ASSERT_EQ(zarnAircraftSelection::current().variantName, "Mine");
        // Checks the texts that the box draws, not its stored lines, so a "#CLEAR" swallowed on
        // the way to the screen would be noticed.
        const std::vector<std::string> drawn = textsDrawnBy(*sim.app, "textbox_aircraftDescription");
        ASSERT_GE(drawn.size(), 2u);
        // Compares the name and kind alone; further description lines may follow and are left out
        // of the comparison.
        EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + 2), c.shown);
    }
}

// Which file of a variant the screen shows: the shipped one; a copy of the pilot's own under the
// same name instead, so that his edits are not hidden; the shipped one again when his copy does
// not run.
TEST(AircraftSelection, AVariantShowsThePilotsOwnCopyBeforeTheShippedFile) {
    const struct {
        const char* own;  // the pilot's "pittsSpecial_clipped.vxv"; none when null
        // The value tells which file ran: 0.56 comes from the shipped variant and 0.7 from the
        // pilot's copy. The third case has a copy that does not parse, so 0.56 must appear again.
        double rollAuthority;
    } cases[] = {
        {nullptr, 0.56},
        {"function applyVariant() objectType.pittsSpecial.rollAuthority = 0.7 end", 0.7},
        {"function applyVariant( this is not Lua", 0.56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own ? c.own : "no copy of his own");
        screenSimulator sim;
        ASSERT_TRUE(sim.started());
        if (c.own) writeUserVariant("fixedWing", "pittsSpecial_clipped.vxv", c.own);
        // Starting from "Default" makes the later selection of "clipped" a real change, made
        // through the tree and not taken from the stored choice.
        g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
        openSelection(sim);
        simGuiTreeViewBox* tree = aircraftTree();
        ASSERT_NE(tree, nullptr);
        tree->setSelectedItem(tree->findItem("clipped"), true, true);
        ASSERT_EQ(zarnAircraftSelection::current().variantName, "clipped");
        // Copies the nested table value into a plain global, so that it can be read by a single
        // name. This has to follow the selection, which is what applies the variant.
        g_scriptManager->runString("shownRoll = objectType.pittsSpecial.rollAuthority");
        EXPECT_NEAR(screenLuaNumber("shownRoll"), c.rollAuthority, 1e-9);
        g_scriptManager->runString("func_selectAircraft_cancel()");
    }
}

// Covers what may and may not change the stored choice: browsing and cancelling leave it alone,
// while deleting the variant it names resets it.
TEST(AircraftSelection, CancelKeepsTheStoredChoiceAndDeletingTheChosenUserVariantStoresDefault) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    // An applyVariant with an empty body is enough here, as the test concerns the file and its
    // tree item, not any changed value.
    writeUserVariant("fixedWing", "pittsSpecial_Gone.vxv", "function applyVariant() end");
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Gone", "Default");
    openSelection(sim);
    simGuiTreeViewBox* tree = aircraftTree();
    ASSERT_NE(tree, nullptr);
    simGuiTreeViewBoxItem* gone = tree->getSelectedItem(true, true);
    ASSERT_NE(gone, nullptr);
    // The stored choice names a variant, so the variant item is selected on opening and not the
    // model item above it.
    EXPECT_EQ(gone->text, "Gone");
    tree->setSelectedItem(tree->findItem("clipped"), true, true);
    EXPECT_EQ(zarnAircraftSelection::current().variantName, "clipped");
    // A shipped variant is not deleted: the box says so.
    g_scriptManager->runString("func_selectAircraft_confirmDelete()");
    EXPECT_NE(g_guiManager->getElement("messageBox_dialog"), nullptr);
    // Calls the delete handler directly, past the confirmation, to show that the handler itself
    // also leaves a shipped variant in place.
    g_scriptManager->runString("func_selectAircraft_delete()");
    EXPECT_NE(tree->findItem("clipped"), nullptr);

    // Deletion acts on the current selection, which is still "clipped", so the user's variant has
    // to be selected again first.
    tree->setSelectedItem(tree->findItem("Gone"), true, true);
    g_scriptManager->runString("func_selectAircraft_delete()");
    EXPECT_EQ(tree->findItem("Gone"), nullptr);
    EXPECT_FALSE(platformFiles::fileExists(settingsFolder() + "/variants/fixedWing/pittsSpecial_Gone.vxv"));
    // The deleted variant was also the stored one. Without the reset to "Default" the options
    // would go on naming a variant whose file is gone.
    EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("pittsSpecial", "Default", "Default"));

    // Leaves the screen with a selection that differs from the stored choice, so that the last
    // check can tell a discarded selection from an accepted one.
    tree->setSelectedItem(tree->findItem("clipped"), true, true);
    g_scriptManager->runString("func_selectAircraft_cancel()");
    sim.steps(2);
    EXPECT_EQ(g_guiManager->getElement("dialogSelectAircraft"), nullptr);
    EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("pittsSpecial", "Default", "Default"));
}

// Goes through the Lua handlers for adding and removing, checking the stored list and the tree
// branch together, since both must change in step. The limit of fifteen is exercised on a bare
// list in ListOperations.
TEST(AircraftSelection, FavouritesAreAddedOnceKeptAtFifteenAndRemoved) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    g_zarnOptions->favourites.clear();
    openSelection(sim);
    simGuiTreeViewBox* tree = aircraftTree();
    ASSERT_NE(tree, nullptr);
    simGuiTreeViewBoxItem* branch = tree->findItem("Favourites");
    g_scriptManager->runString("func_selectAircraft_addFavourite()");
    // The second call adds the same choice again and must change nothing: the list stays at one
    // entry, and the placeholder has given way to a single "pittsSpecial".
    g_scriptManager->runString("func_selectAircraft_addFavourite()");
    EXPECT_EQ(g_zarnOptions->favourites.size(), 1u);
    EXPECT_EQ(childTexts(branch), std::vector<std::string>{"pittsSpecial"});

    // Reopened: the stored favourite carries its marks and is removed from list and tree.
    g_scriptManager->runString("func_selectAircraft_cancel()");
    openSelection(sim);
    // The reopened screen has its own tree, so both the tree and the branch are fetched afresh
    // before use.
    tree = aircraftTree();
    branch = tree->findItem("Favourites");
    ASSERT_EQ(branch->getChildCount(), 1);
    simGuiTreeViewBoxItem* favourite = branch->getChild(0);
    EXPECT_EQ(favourite->data[5].text, "FAVOURITE");
    EXPECT_EQ(tree->getSelectedItem(true, true), favourite);  // the favourite comes first in the tree
    g_scriptManager->runString("func_selectAircraft_removeFavourite()");
    EXPECT_TRUE(g_zarnOptions->favourites.empty());
    // Removing the last favourite brings the placeholder back into the branch.
    EXPECT_EQ(childTexts(branch), std::vector<std::string>{"No favourites chosen"});
    g_scriptManager->runString("func_selectAircraft_cancel()");
}

// Exercises the favourites functions on local lists: duplicates, the limit, the shown text, and
// moving entries in and out of folders.
TEST(AircraftFavourites, ListOperations) {
    std::list<zarnFavouriteModel> list;
    // Fills the list to its limit with "m0" to "m14". The last argument may be null when the
    // caller does not ask whether an entry was dropped.
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(zarnAircraftFavourites::add(list, zarnModelSelection("m" + std::to_string(i), "Default", "Default"), nullptr));
    bool dropped = false;
    // The same model, variant and scheme as an existing entry are refused even though the list is
    // full, so nothing is pushed out for a duplicate.
    EXPECT_FALSE(zarnAircraftFavourites::add(list, zarnModelSelection("m3", "Default", "Default"), &dropped));
    // The sixteenth distinct entry is accepted at the cost of the oldest: "m0" leaves the front,
    // "m15" joins the back, and the size stays 15.
    EXPECT_TRUE(zarnAircraftFavourites::add(list, zarnModelSelection("m15", "v", "s"), &dropped));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(list.size(), 15u);
    EXPECT_EQ(list.front().text, "m1");
    // The text is built as model, " - " and variant, then the scheme in brackets. Parts that are
    // "Default" are left out, which is why the front entry reads just "m1".
    EXPECT_EQ(list.back().text, "m15 - v (s)");

    // [A, folder F, B]: B moved up leaves F; the first entry does not move up.
    std::list<zarnFavouriteModel> groups = {
        zarnAircraftFavourites::favouriteOf(zarnModelSelection("A", "Default", "Default")),
        zarnAircraftFavourites::favouriteOf("F", true, zarnModelSelection("", "Default", "Default")),
        zarnAircraftFavourites::favouriteOf(zarnModelSelection("B", "Default", "Default")),
    };
    // The arguments are the index and the direction: entry 2 (B) changes places with entry 1 (F),
    // giving A, B, F.
    zarnAircraftFavourites::move(groups, 2, -1);
    std::vector<std::string> order;
    for (const auto& f : groups) order.push_back(f.text);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "F"}));
    zarnAircraftFavourites::move(groups, 0, -1);
    // The last entry moved down is the opposite edge case; like the first moved up, it must leave
    // the order as it was.
    zarnAircraftFavourites::move(groups, 2, 1);
    order.clear();
    for (const auto& f : groups) order.push_back(f.text);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "F"}));
}

// The selection screen as drawn on OpenGL offscreen: the tree, the turning model with its
// scheme and pilot, the description. After the preview has drawn, the scene's light and the
// model geometry's scale are as before.
TEST(AircraftSelectionImages, TheScreenWithItsPreview) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    // The mouse helper advances the program through this callback, so its movements are processed
    // by the same simulator as the rest of the test.
    screenMouse mouse([&sim](int n) { sim.steps(n); });
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openSelection(sim);
    // Puts the pointer at a fixed spot before the picture is taken, as its position could
    // otherwise affect what is drawn.
    mouse.moveTo(5, 5);
    auto* combo = dynamic_cast<simGuiComboBox*>(g_guiManager->getElement("combo_scheme"));
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->getItemCount(), 2);
    // Entry 1 is used because the scheme must differ from the first entry; the count check above
    // guarantees that it exists.
    combo->selectItem(combo->getItem(1)->text, true);
    EXPECT_EQ(zarnAircraftSelection::current().schemeName, combo->getItem(1)->text);
    EXPECT_FALSE(aircraftPreviewState.pilotGeometry.empty());
    auto* icon = dynamic_cast<simGuiImage*>(g_guiManager->getElement("image_aircraftIcon"));
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->frames.size(), 1u);
    EXPECT_NE(icon->frames[0], nullptr);
    simLight* light = g_scene ? g_scene->lights.getFirstLight() : nullptr;
    ASSERT_NE(light, nullptr);
    // Taken by value before further frames are drawn. A reference would follow the light and make
    // the later comparison meaningless.
    const simColour diffuse = light->diffuse;
    const simVector3 direction = light->direction;
    // A still model: the picture does not depend on the time the frames took.
    aircraftPreviewState.rotatedByUser = true;
    sim.steps(100);
    sim.app->redraw();
    EXPECT_EQ(light->diffuse, diffuse);
    EXPECT_EQ(light->direction.x, direction.x);
    EXPECT_EQ(light->direction.y, direction.y);
    auto* geometry = dynamic_cast<simGeometry*>(g_resources->getResource("pittsSpecial.geo", false));
    ASSERT_NE(geometry, nullptr);
    // The preview and the rest of the program share this geometry resource, so a scale left behind
    // by the preview would reach other users of the model.
    EXPECT_EQ(geometry->scale, 1.0);
    frameCapture::keep(frameCapture::lastFrame(), "selectAircraft_full");
    // The frame is reduced by a factor of 4 and compared for nearness, not for identity; the
    // full-size frame is kept separately under its own name.
    frameCapture::expectNearReference(frameCapture::downsized(frameCapture::lastFrame(), 4), "selectAircraftScreen",
                                      "tests/app/screens/reference");
    g_scriptManager->runString("func_selectAircraft_cancel()");
}

// The picture beside the description follows the colour scheme the pilot chooses: the scheme's
// own picture when the model ships one, the model's picture for "Default".
TEST(AircraftSelection, ThePictureShowsTheChosenScheme) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openSelection(sim);
    auto* combo = dynamic_cast<simGuiComboBox*>(g_guiManager->getElement("combo_scheme"));
    auto* icon = dynamic_cast<simGuiImage*>(g_guiManager->getElement("image_aircraftIcon"));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(icon, nullptr);
    const struct {
        const char* scheme;
        const char* picture;
    } cases[] = {{"blue", "pittsSpecial_preview#blue.bmp"}, {"Default", "pittsSpecial_preview.bmp"}};
    for (const auto& c : cases) {
        ASSERT_NE(combo->findItem(c.scheme), nullptr) << c.scheme;
        combo->selectItem(c.scheme, true);
        sim.steps(1);
        ASSERT_EQ(icon->frames.size(), 1u);
        ASSERT_NE(icon->frames[0], nullptr);
        // Compares the file name without its folder, so the check does not depend on where the
        // staged content lies.
        EXPECT_EQ(utils::getFileName(icon->frames[0]->getName()), c.picture) << c.scheme;
    }
    g_scriptManager->runString("func_selectAircraft_cancel()");
}

// Every aircraft-screen handler is a Lua function of the running program.
TEST(AircraftScreens, TheFortyTwoHandlersAreRegistered) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    const char* const names[] = {
        "func_renderAircraftPreview", "func_selectAircraft_init", "func_selectAircraft_aircraftSelected",
        "func_selectAircraft_changeScheme", "func_selectAircraft_cancel", "func_selectAircraft_confirmDelete",
        "func_selectAircraft_delete", "func_selectAircraft_addFavourite", "func_selectAircraft_removeFavourite",
        "func_selectAircraft_accept", "func_selectAircraft_organiseFavourites",
        "func_selectAircraft_organiseFavourites_moveDown", "func_selectAircraft_organiseFavourites_moveUp",
        "func_selectAircraft_organiseFavourites_addFolder", "func_selectAircraft_organiseFavourites_delete",
        "func_selectAircraft_organiseFavourites_itemSelected", "func_selectAircraft_organiseFavourites_finished",
        "func_selectAircraft_organiseFavourites_folderNameChanged", "func_editAircraft_init", "func_editAircraft_cancel",
        "func_editAircraft_selectVariant", "func_editAircraft_variantNameChanged", "func_editAircraft_delete",
        "func_editAircraft_confirmDelete", "func_editAircraft_apply", "func_editAircraft_valueChanged",
        "func_editAircraft_keyHandler", "func_editAircraft_headerSelected", "func_editAircraft_changeOrientation",
        "func_editAircraft_changeUnits", "func_editAircraft_newVariant", "func_editAircraft_schemeChanged",
        "func_editAircraft_colourClicked", "func_inflightTuning_itemChanged", "func_inflightTuning_itemEditChanged",
        "func_inflightTuning_closeItem", "func_inflightTuning_saveAll", "func_inflightTuning_clearAll",
        "func_editAircraft_populateAirfoilCombo", "func_editAircraft_populateCombo_tailDriveMode",
        "func_editAircraft_populateCombo_gyroMode", "func_editAircraft_populateCombo_pilot",
    };
    // Guards the table itself: an entry removed by mistake would otherwise just shorten the loop
    // below and go unnoticed. A new handler needs both its name and this number changed.
    EXPECT_EQ(sizeof names / sizeof names[0], 42u);
    for (const char* name : names) EXPECT_TRUE(g_scriptManager->hasGlobalFunction(name)) << name;
}

// The four choice lists in index order; a second fill appends again; without pilot files or
// airfoil data the lists hold only what the table gives.
TEST(AircraftScreens, TheChoiceLists) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    // The handlers receive an element name, not a pointer, and find this box as "choices".
    // Constructing it is enough to make it known under that name.
    auto* box = new simGuiComboBox("choices", 0, 0, 100, 20, "", "", "", "");
    // Reads the entries and then empties the box, so each call also prepares the next fill. Two
    // fills without a call between them add up, as the tail drive check uses.
    auto texts = [&] {
        std::vector<std::string> t;
        for (int i = 0; i < box->getItemCount(); ++i) t.push_back(box->getItem(i)->text);
        box->clear();
        return t;
    };
    g_scriptManager->callGlobalFunction("func_editAircraft_populateCombo_gyroMode", {"choices"});
    EXPECT_EQ(texts(), (std::vector<std::string>{"Rate", "Heading hold"}));
    g_scriptManager->callGlobalFunction("func_editAircraft_populateCombo_tailDriveMode", {"choices"});
    g_scriptManager->callGlobalFunction("func_editAircraft_populateCombo_tailDriveMode", {"choices"});
    EXPECT_EQ(texts(), (std::vector<std::string>{"Separate motor", "Engine driven", "Head driven", "Separate motor",
                                                 "Engine driven", "Head driven"}));
    g_scriptManager->callGlobalFunction("func_editAircraft_populateCombo_pilot", {"choices"});
    const std::vector<std::string> pilots = texts();
    ASSERT_GE(pilots.size(), 2u);
    EXPECT_EQ(pilots[0], "None");
    EXPECT_EQ(pilots[1], "Pat");  // "pilot_Pat.geo" less "pilot_" and its extension
    // The first value of each pair becomes the entry's text and the second names a picture. The
    // later nil case must leave the box empty and not raise an error.
    g_scriptManager->runString("airfoilData = { {'Flat bottom', 'airfoil_flatBottom.bmp'}, {'Symmetric', 'missing.bmp'} }");
    g_scriptManager->callGlobalFunction("func_editAircraft_populateAirfoilCombo", {"choices"});
    EXPECT_EQ(texts(), (std::vector<std::string>{"Flat bottom", "Symmetric"}));
    g_scriptManager->runString("airfoilData = nil");
    g_scriptManager->callGlobalFunction("func_editAircraft_populateAirfoilCombo", {"choices"});
    EXPECT_TRUE(texts().empty());
    // No element of that name: nothing happens.
    g_scriptManager->callGlobalFunction("func_editAircraft_populateCombo_gyroMode", {"missing"});
}

// As a session client with a local user the screen takes the user's model back while it is
// open and announces the new choice on OK; Cancel announces the stored one again.
TEST(AircraftSelection, ASessionClientAnnouncesItsChoices) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    // The services are global, and the replacement below holds a reference to the local vector, so
    // the saved copy is put back before that vector goes out of scope.
    const zarnApplicationServices saved = g_zarnServices;
    std::vector<zarnModelSelection> announced;
    g_zarnServices.isSessionClient = [] { return true; };
    g_zarnServices.localUserSlot = [] { return 0; };
    g_zarnServices.announceModelChange = [&](const zarnModelSelection& s) { announced.push_back(s); };
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openSelection(sim);
    ASSERT_EQ(announced.size(), 1u);
    // An empty model name is the announcement that takes the user's model back while he chooses.
    EXPECT_EQ(announced[0], zarnModelSelection("", "Default", "Default"));
    g_scriptManager->runString("func_selectAircraft_cancel()");
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1], zarnModelSelection("pittsSpecial", "Default", "Default"));
    openSelection(sim);
    simGuiTreeViewBox* tree = aircraftTree();
    ASSERT_NE(tree, nullptr);
    tree->setSelectedItem(tree->findItem("clipped"), true, true);
    g_scriptManager->runString("func_selectAircraft_accept()");
    // Four in all: an opening and a cancel, then a second opening and the OK. Entry 2 is the empty
    // model of the second opening, so the new choice is entry 3.
    ASSERT_EQ(announced.size(), 4u);
    EXPECT_EQ(announced[3], zarnModelSelection("pittsSpecial", "clipped", "Default"));
    EXPECT_EQ(g_zarnOptions->default_model[0], zarnModelSelection("pittsSpecial", "clipped", "Default"));
    g_zarnServices = saved;
}

// A favourite directly below "Favourites" brings its colour scheme back; one inside a favourite
// folder shows "Default".
TEST(AircraftSelection, AFavouriteRestoresItsSchemeOutsideFolders) {
    screenSimulator sim;
    ASSERT_TRUE(sim.started());
    auto& favourites = g_zarnOptions->favourites;
    favourites.clear();
    favourites.push_back(zarnAircraftFavourites::favouriteOf(zarnModelSelection("pittsSpecial", "Default", "blue")));
    favourites.push_back(zarnAircraftFavourites::favouriteOf("Folder", true, zarnModelSelection("", "Default", "Default")));
    // Placed after the folder entry, this favourite lies inside "Folder"; the first one, placed
    // before it, lies directly below "Favourites".
    favourites.push_back(zarnAircraftFavourites::favouriteOf(zarnModelSelection("pittsSpecial", "clipped", "blue")));
    g_zarnOptions->default_model[0] = zarnModelSelection("pittsSpecial", "Default", "Default");
    openSelection(sim);
    simGuiTreeViewBox* tree = aircraftTree();
    ASSERT_NE(tree, nullptr);
    auto* schemes = dynamic_cast<simGuiComboBox*>(g_guiManager->getElement("combo_scheme"));
    ASSERT_NE(schemes, nullptr);
    tree->setSelectedItem(tree->findItem("pittsSpecial (blue)"), true, true);
    EXPECT_EQ(zarnAircraftSelection::current(), zarnModelSelection("pittsSpecial", "Default", "blue"));
    EXPECT_EQ(schemes->getText(), "blue");
    tree->setSelectedItem(tree->findItem("pittsSpecial - clipped (blue)"), true, true);
    // The item's text still says "(blue)" and its variant is applied, yet the scheme becomes
    // "Default". The preceding selection had set "blue", so this also shows that the old scheme is
    // not carried over.
    EXPECT_EQ(zarnAircraftSelection::current(), zarnModelSelection("pittsSpecial", "clipped", "Default"));
    EXPECT_EQ(schemes->getText(), "Default");
    g_scriptManager->runString("func_selectAircraft_cancel()");
    favourites.clear();
}
