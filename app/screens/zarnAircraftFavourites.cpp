/*
 * Keeps the user's favourite models, an ordered list in g_zarnOptions that both the "Favourites"
 * branch of "treeAircraft" and the organiser dialog show. The script functions in the table change
 * that list first and then bring a tree into step with it: adding and removing patch the branch
 * item by item, while the organiser's move, folder and delete functions rebuild "tree_favourites"
 * with fillFavouritesTree. Folders are plain entries in the same flat list, so order alone decides
 * which folder a model is in. A tree item refers to its entry by position or random number, never
 * by pointer. Finishing the dialog refills the aircraft tree from the list.
 */
#include "app/screens/zarnAircraftFavourites.h"

#include <algorithm>
#include <iterator>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnRecentLists.h"
#include "app/screens/zarnAircraftSelection.h"
#include "app/screens/zarnAircraftTree.h"
#include "app/screens/zarnVariantFiles.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptArguments.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simTexture.h"
#include "platform/random/platformRandom.h"

namespace zarnAircraftFavourites {

namespace {

// Null until the options exist; callers test this before touching the list.
std::list<zarnFavouriteModel>* favourites() { return g_zarnOptions ? &g_zarnOptions->favourites : nullptr; }

// Null when there is no resource manager or the name belongs to something other than a texture.
simTexture* cached(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, true)) : nullptr;
}

simGuiTreeViewBox* treeNamed(const std::string& name) {
    return g_guiManager ? dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement(name)) : nullptr;
}

// Turns any position outside 0 to size - 1, including the -1 of selectedPosition, into end(), so
// callers have one case to test before they erase, swap or write.
std::list<zarnFavouriteModel>::iterator at(std::list<zarnFavouriteModel>& list, int position) {
    if (position < 0 || position >= int(list.size())) return list.end();
    return std::next(list.begin(), position);
}

// Removes an item from a tree and deletes it; its parent becomes the selection, without the
// tree's function.
void removeItem(simGuiTreeViewBox& tree, simGuiTreeViewBoxItem* item) {
    // Read first, because the item is deleted before the parent is needed.
    simGuiTreeViewBoxItem* parent = item->parent;
    tree.removeItem(item, false);
    delete item;
    if (parent && parent != tree.root) tree.setSelectedItem(parent, false, false);
}

// Adds the model currently selected on the aircraft screen. The list is the master: it is changed
// even when the tree is not there to show it, and a duplicate or an empty model name leaves both
// alone.
int addFavourite(lua_State*) {
    std::list<zarnFavouriteModel>* list = favourites();
    const zarnModelSelection& s = zarnAircraftSelection::current();
    bool dropped = false;
    if (!list || s.modelName.empty() || !add(*list, s, &dropped)) return 0;
    simGuiTreeViewBox* tree = treeNamed("treeAircraft");
    if (!tree) return 0;
    simGuiTreeViewBoxItem* branch = tree->findItem("Favourites");
    // add dropped the front of the list, so the first child goes too. This comes before the new
    // child is added, and only when the branch has a child.
    if (dropped && branch && branch->getChildCount() > 0) removeItem(*tree, branch->getChild(0));
    if (!branch) return 0;
    simTexture* image = zarnAircraftTree::cachedPreview(s.modelName);
    if (!image) image = cached("unknown_preview.bmp");
    auto* item = branch->addChild(new simGuiTreeViewBoxItem(zarnAircraftTree::treeText(s), image, false, tree));
    item->data[2].text = s.modelName;
    item->data[3].text = s.variantName;
    item->data[4].text = s.schemeName;
    // The placeholder goes once a real favourite is there. removeItem deletes the child and
    // changes the tree being walked, so the loop must stop right after it.
    for (simGuiTreeViewBoxItem* child : branch->children)
        if (child->text == "No favourites chosen") {
            removeItem(*tree, child);
            break;
        }
    return 0;
}

// Acts only on an item marked "FAVOURITE", whose data[6] carries the random number of its list
// entry. Matching on that number keeps working when other entries have come or gone, which a
// stored position would not.
int removeFavourite(lua_State*) {
    simGuiTreeViewBox* tree = treeNamed("treeAircraft");
    std::list<zarnFavouriteModel>* list = favourites();
    simGuiTreeViewBoxItem* item = tree ? tree->getSelectedItem(true, true) : nullptr;
    if (!item || !list || item->data[5].text != "FAVOURITE") return 0;
    auto found = std::find_if(list->begin(), list->end(),
                              [&](const zarnFavouriteModel& f) { return f.randomNumber == item->data[6].kind; });
    if (found == list->end()) return 0;
    list->erase(found);
    simGuiTreeViewBoxItem* branch = tree->findItem("Favourites");
    // The list entry is already erased here; this test only decides whether the tree item goes as
    // well.
    if (!branch || !branch->contains(item)) return 0;
    removeItem(*tree, item);
    // The text must stay the same as the one addFavourite searches for, or the placeholder would
    // remain beside real favourites.
    if (list->empty()) branch->addChild(new simGuiTreeViewBoxItem("No favourites chosen", nullptr, false, tree));
    return 0;
}

// Width also picks the height: 100 gives a 26 high text button, any other width a 30 high one.
simGuiButton* organiserButton(const char* name, int x, int y, int w, const char* text, const char* image, const char* function) {
    auto* b = new simGuiButton(name, x, y, w, w == 100 ? 26 : 30, text, function);
    if (image) b->setAttribute("image", image);
    return b;
}

// Builds the dialog once; a second call while it exists does nothing. Previews are loaded before
// the tree is filled, because fillFavouritesTree only looks up textures that are already cached.
int organise(lua_State*) {
    if (!g_guiManager || !g_resources || g_guiManager->getElement("dialog_organiseFavourites")) return 0;
    // finished destroys the collection by this same name, so the two strings must match. The
    // current collection goes back to "general" at the end.
    g_resources->setCurrentCollection("dialog_organiseFavourites");
    if (std::list<zarnFavouriteModel>* list = favourites())
        for (const zarnFavouriteModel& f : *list)
            if (!f.folder && zarnVariantFiles::isUsableName(f.selection.modelName))
                g_resources->loadResource(g_zarnApplication, "objects/aircraft", f.selection.modelName + "_preview.bmp",
                                          "noCompression | noMipmaps", false, true, 0);
    auto* dialog = new simGuiDialogBox("dialog_organiseFavourites", 0, 0, 400, 400, "Organise favourites", "centre",
                                       cached("icon_favourites.bmp"));
    dialog->dialogStyle = simGuiDialogBox::divider;
    // The tree and buttons below are not handed the dialog, so they have to be made between this
    // line and the reset of the current form.
    g_guiManager->currentDialogForm = dialog;
    dialog->setModal(true);
    auto* tree = new simGuiTreeViewBox("tree_favourites", 5, 35, 340, 295, "", "func_selectAircraft_organiseFavourites_itemSelected");
    tree->setAttribute("alignment", "left");
    tree->labelEditing = true;
    tree->labelEditedFunction = "func_selectAircraft_organiseFavourites_folderNameChanged";
    organiserButton("button_finished", 290, 355, 100, "Finished", nullptr, "func_selectAircraft_organiseFavourites_finished");
    organiserButton("button_deleteVariant", 350, 100, 30, "", "icon_removeVariant.bmp", "func_selectAircraft_organiseFavourites_delete");
    organiserButton("button_addFolder", 350, 135, 30, "", "icon_folder.bmp", "func_selectAircraft_organiseFavourites_addFolder");
    organiserButton("button_moveUp", 350, 190, 30, "", "icon_up.bmp", "func_selectAircraft_organiseFavourites_moveUp");
    organiserButton("button_modeDown", 350, 225, 30, "", "icon_down.bmp", "func_selectAircraft_organiseFavourites_moveDown");
    // This also clears the current form, so further controls belong above it.
    fillFavouritesTree();
    g_guiManager->currentDialogForm = nullptr;
    g_resources->setCurrentCollection("general");
    return 0;
}

// The list position that fillFavouritesTree stored in the item, or -1 with no tree or no
// selection. It holds only until the list changes, which is why each change is followed by a
// refill.
int selectedPosition() {
    simGuiTreeViewBox* tree = treeNamed("tree_favourites");
    simGuiTreeViewBoxItem* item = tree ? tree->getSelectedItem(true, true) : nullptr;
    return item ? item->data[0].kind : -1;
}

int moveUp(lua_State*) {
    const int p = selectedPosition();
    if (p < 0) return 0;
    if (std::list<zarnFavouriteModel>* list = favourites()) move(*list, p, -1);
    fillFavouritesTree();
    return 0;
}

int moveDown(lua_State*) {
    const int p = selectedPosition();
    if (p < 0) return 0;
    if (std::list<zarnFavouriteModel>* list = favourites()) move(*list, p, 1);
    fillFavouritesTree();
    return 0;
}

// The folder goes to the end of the list, so it starts empty: models belong to the nearest folder
// before them.
int addFolder(lua_State*) {
    if (std::list<zarnFavouriteModel>* list = favourites())
        list->push_back(favouriteOf("New folder", true, zarnModelSelection("", "Default", "Default")));
    fillFavouritesTree();
    return 0;
}

// Erases one entry only. Deleting a folder keeps its models, which on the refill fall to the
// folder before it, or to the root if there is none.
int deleteEntry(lua_State*) {
    const int p = selectedPosition();
    std::list<zarnFavouriteModel>* list = favourites();
    if (p >= 0 && list) {
        auto it = at(*list, p);
        if (it != list->end()) list->erase(it);
    }
    fillFavouritesTree();
    return 0;
}

// Selecting needs no action here, but the tree is created with this function's name.
int itemSelected(lua_State*) { return 0; }

// Arguments are the tree's name, the item's id and the new text. The id finds the item, and the
// position in data[0] then finds the list entry.
int folderNameChanged(lua_State* L) {
    simScriptArguments args(L, 3);
    simGuiTreeViewBox* tree = treeNamed(args.getString(0));
    simGuiTreeViewBoxItem* item = tree ? tree->findItemById(int(args.getNumber(1))) : nullptr;
    std::list<zarnFavouriteModel>* list = favourites();
    if (!item || !list) return 0;
    auto it = at(*list, item->data[0].kind);
    if (it != list->end()) it->text = args.getString(2);
    return 0;
}

int finished(lua_State*) {
    if (g_resources) g_resources->destroyCollection("dialog_organiseFavourites");
    zarnAircraftTree::fillAircraftTree();
    if (simGuiTreeViewBox* tree = treeNamed("treeAircraft")) {
        // A std::function, since the lambda has to call itself for the children.
        std::function<void(simGuiTreeViewBoxItem*)> expand = [&](simGuiTreeViewBoxItem* i) {
            i->collapsed = false;
            for (simGuiTreeViewBoxItem* c : i->children) expand(c);
        };
        expand(tree->root);
        tree->selectItem("Favourites", true, true);
    }
    return 0;
}

// The names are repeated as strings where organise creates the controls, so a rename must be made
// in both places.
const simScriptFunction table[] = {
    {"func_selectAircraft_addFavourite", &addFavourite, 0},
    {"func_selectAircraft_removeFavourite", &removeFavourite, 0},
    {"func_selectAircraft_organiseFavourites", &organise, 0},
    {"func_selectAircraft_organiseFavourites_moveDown", &moveDown, 0},
    {"func_selectAircraft_organiseFavourites_moveUp", &moveUp, 0},
    {"func_selectAircraft_organiseFavourites_addFolder", &addFolder, 0},
    {"func_selectAircraft_organiseFavourites_delete", &deleteEntry, 0},
    {"func_selectAircraft_organiseFavourites_itemSelected", &itemSelected, 0},
    {"func_selectAircraft_organiseFavourites_finished", &finished, 0},
    {"func_selectAircraft_organiseFavourites_folderNameChanged", &folderNameChanged, 3},
};

}  // namespace

zarnFavouriteModel favouriteOf(const zarnModelSelection& selection) {
    return favouriteOf(zarnRecentLists::displayText(selection), false, selection);
}

// Each entry gets its own random number, which serves as the tree item's id and travels with the
// entry when it is moved.
zarnFavouriteModel favouriteOf(const std::string& text, bool folder, const zarnModelSelection& selection) {
    zarnFavouriteModel f;
    f.text = text;
    f.folder = folder;
    f.selection = selection;
    f.randomNumber = static_cast<int>(platformRandom::next());
    return f;
}

// Returns false, with the list unchanged, when the same selection is already there; folders are
// not compared. Otherwise the entry goes to the end, and if that takes the size over addedLimit
// the front entry is removed and reported through dropped, which may be null. Folders count
// towards the size.
bool add(std::list<zarnFavouriteModel>& list, const zarnModelSelection& selection, bool* dropped) {
    if (dropped) *dropped = false;
    for (const zarnFavouriteModel& f : list)
        if (!f.folder && f.selection == selection) return false;
    list.push_back(favouriteOf(selection));
    if (int(list.size()) > addedLimit) {
        list.pop_front();
        if (dropped) *dropped = true;
    }
    return true;
}

// Swaps the entries' contents. A step past either end does nothing: position 0 with step -1 asks
// for -1, which at turns into end().
void move(std::list<zarnFavouriteModel>& list, int position, int step) {
    auto a = at(list, position), b = at(list, position + step);
    if (a != list.end() && b != list.end()) std::iter_swap(a, b);
}

// Rebuilds the organiser tree from the flat list. A folder takes the models after it until the
// next folder: A, folder F, B, C shows A at the root and B and C under F, at positions 0 to 3.
// Moving B up swaps it with F, giving A, B, F, C, so B leaves the folder.
void fillFavouritesTree() {
    simGuiTreeViewBox* tree = treeNamed("tree_favourites");
    std::list<zarnFavouriteModel>* list = favourites();
    if (tree && list) {
        tree->clear();
        simGuiTreeViewBoxItem* folder = nullptr;
        // The first model equal to this stored default becomes the selection after the refill,
        // whatever was selected before.
        const zarnModelSelection stored = g_zarnOptions->default_model[0];
        int position = 0;
        simGuiTreeViewBoxItem* chosen = nullptr;
        for (const zarnFavouriteModel& f : *list) {
            simGuiTreeViewBoxItem* item = nullptr;
            if (f.folder) {
                item = folder = tree->root->addChild(new simGuiTreeViewBoxItem(f.text, cached("icon_folder_medium.bmp"), false, tree));
            } else {
                simGuiTreeViewBoxItem* parent = folder ? folder : tree->root;
                item = parent->addChild(new simGuiTreeViewBoxItem(f.text, zarnAircraftTree::cachedPreview(f.selection.modelName), false, tree));
            }
            // Folders are counted as well, so the number is a true index into the list.
            item->data[0].kind = position++;
            item->id = f.randomNumber;
            if (!chosen && !f.folder && f.selection == stored) chosen = item;
        }
        if (chosen) {
            // Opens every folder above the chosen item so that it can be seen.
            for (simGuiTreeViewBoxItem* i = chosen->parent; i; i = i->parent) i->collapsed = false;
            tree->setSelectedItem(chosen, true, true);
        }
    }
    if (g_guiManager) g_guiManager->currentDialogForm = nullptr;
}

std::vector<simScriptFunction> functions() { return {std::begin(table), std::end(table)}; }

}  // namespace zarnAircraftFavourites
