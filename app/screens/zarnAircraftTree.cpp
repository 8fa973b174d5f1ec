/*
 * Builds the tree of aircraft from the folders below "objects/aircraft" and from the stored
 * favourites, and answers questions about model folders. fillAircraftTree empties the tree, lists
 * the user's variant files once, adds the favourites and then lets fillAircraftCategory descend
 * through each category, deciding folder by folder between model and sub-category. The stored
 * choice is selected last, because that search goes by item text and needs the finished tree. The
 * shared list of user variants is valid only while the filling flag is set; a category filled on
 * its own lists those files afresh.
 */
#include "app/screens/zarnAircraftTree.h"

#include <cctype>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/screens/zarnScreens.h"
#include "app/screens/zarnVariantFiles.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simTexture.h"

namespace zarnAircraftTree {

namespace {

// Only textures that a collection holds: one waiting for release may go while an item shows it.
simTexture* cached(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, true)) : nullptr;
}

std::vector<std::string> subFolders(const std::string& folder, bool recursive) {
    std::vector<std::string> names;
    simResources::listFolder(folder, "DIR", names, recursive, 0);
    return names;
}

void expandAll(simGuiTreeViewBoxItem* item) {
    item->collapsed = false;
    for (simGuiTreeViewBoxItem* child : item->children) expandAll(child);
}

// Opens all ancestors first, so that the chosen item does not stay hidden in a collapsed branch.
// Null passes straight through, so callers can hand over a search result unchecked.
simGuiTreeViewBoxItem* select(simGuiTreeViewBox& tree, simGuiTreeViewBoxItem* item) {
    if (!item) return nullptr;
    for (simGuiTreeViewBoxItem* i = item->parent; i; i = i->parent) i->collapsed = false;
    return tree.setSelectedItem(item, true, true);
}

// The search starts at the children, so the item itself is not the answer even when its own text
// equals the one looked for.
simGuiTreeViewBoxItem* findBelow(simGuiTreeViewBoxItem* item, const std::string& text) {
    for (simGuiTreeViewBoxItem* child : item->children)
        if (simGuiTreeViewBoxItem* found = child->findItem(text)) return found;
    return nullptr;
}

// The first model item (slot 0 kind 2) of that name.
simGuiTreeViewBoxItem* findModelItem(simGuiTreeViewBoxItem* item, const std::string& name) {
    // Depth first: a child is tested before its descendants and the first hit ends the search.
    // addFavourites does not set slot 0, so a favourite showing the same name is passed over.
    for (simGuiTreeViewBoxItem* child : item->children) {
        if (child->data[0].kind == 2 && child->text == name) return child;
        if (simGuiTreeViewBoxItem* found = findModelItem(child, name)) return found;
    }
    return nullptr;
}

// The favourites branch from the stored list: folders open groups, models join the last one.
void addFavourites(simGuiTreeViewBox& tree, simGuiTreeViewBoxItem* branch) {
    // Without stored favourites the branch gets one placeholder item with no slots filled, so it
    // is not marked as a favourite.
    const std::list<zarnFavouriteModel>* list = g_zarnOptions ? &g_zarnOptions->favourites : nullptr;
    if (!list || list->empty()) {
        branch->addChild(new simGuiTreeViewBoxItem("No favourites chosen", nullptr, false, &tree));
        return;
    }
    // The group that receives the models: the branch itself until the first folder, then the
    // latest folder. Folders are added to the branch, so groups do not nest. For the list A,
    // folder F, B, the model A lies on the branch and B below F.
    simGuiTreeViewBoxItem* current = branch;
    for (const zarnFavouriteModel& f : *list) {
        simGuiTreeViewBoxItem* item = nullptr;
        if (f.folder) {
            item = branch->addChild(new simGuiTreeViewBoxItem(f.text, cached("icon_folder_medium.bmp"), false, &tree));
            item->data[2].text = "FOLDER";
            current = item;
        } else {
            const std::string& model = f.selection.modelName;
            simTexture* image = cachedPreview(model);
            // The name becomes part of a file name, so it is checked before loading. The cache is
            // asked again afterwards, so a failed load ends with the unknown picture.
            if (!image && g_resources && zarnVariantFiles::isUsableName(model)) {
                g_resources->loadResource(g_zarnApplication, "objects/aircraft", model + "_preview.bmp",
                                          "noMipmaps | noCompression", false, true, 0);
                image = cachedPreview(model);
            }
            if (!image) image = cached("unknown_preview.bmp");
            item = current->addChild(new simGuiTreeViewBoxItem(f.text, image, false, &tree));
            item->data[2].text = model;
        }
        // These slots are filled for folders too; only slot 2 tells a folder from a model.
        item->data[3].text = f.selection.variantName;
        item->data[4].text = f.selection.schemeName;
        item->data[5].text = "FAVOURITE";
        item->data[6].kind = f.randomNumber;
    }
}

// The user's variant files, listed once per fill of the tree (every model looks through them).
std::vector<std::string> userVariantFiles;
// Tells addVariants that userVariantFiles is current and may be used instead of a new listing.
bool filling = false;

// System variants come from the listing of the model's own folder, user variants from the
// "variants" folder. The two are marked in different slots: text in slot 3 for the system's, kind
// 3 in slot 0 for the user's.
void addVariants(simGuiTreeViewBox& tree, simGuiTreeViewBoxItem* model, const std::string& name,
                 const std::vector<std::string>& files) {
    std::vector<std::string> systemFiles;
    for (const std::string& f : files)
        if (utils::getExtension(f) == "vxv") systemFiles.push_back(f);
    for (const std::string& variant : zarnVariantFiles::variantsAmong(name, systemFiles))
        model->addChild(new simGuiTreeViewBoxItem(variant, nullptr, false, &tree))->data[3].text = "system_variant";
    std::vector<std::string> ownList;
    if (!filling) simResources::listFolder("variants", "vxv", ownList, true, 1);
    for (const std::string& variant : zarnVariantFiles::variantsAmong(name, filling ? userVariantFiles : ownList))
        model->addChild(new simGuiTreeViewBoxItem(variant, nullptr, false, &tree))->data[0].kind = 3;
}

// Selects the pilot's stored model: its tree text first (a favourite comes first), else the
// model item and below it the variant.
void selectStored(simGuiTreeViewBox& tree) {
    if (!g_zarnOptions || setupPilot < 0 || setupPilot >= 8) return;
    // Taken as a copy, so the names used below stay the same even if selecting an item changes the
    // stored choice.
    const zarnModelSelection s = g_zarnOptions->default_model[setupPilot];
    if (simGuiTreeViewBoxItem* item = tree.findItem(treeText(s))) {
        select(tree, item);
    } else if (s.variantName == "Default") {
        // With the default variant this differs from the first search only when a scheme is set,
        // as treeText then added it to the name.
        select(tree, tree.findItem(s.modelName));
    } else if (simGuiTreeViewBoxItem* model = findModelItem(tree.root, s.modelName)) {
        // The variant is looked for below the model's own item: a favourite of the model's name
        // comes first in the tree but holds no variants.
        select(tree, model);
        // When the variant is not found, null passes through select and the model selected just
        // before stays selected.
        select(tree, findBelow(model, s.variantName));
    }
    if (s.schemeName == "Default" || !g_guiManager) return;
    if (auto* combo = dynamic_cast<simGuiComboBox*>(g_guiManager->getElement("combo_scheme")))
        if (combo->findItem(s.schemeName)) combo->selectItem(s.schemeName, true);
}

}  // namespace

std::string categoryText(const std::string& folder) {
    std::string text = utils::replaceCharacter(folder, '_', ' ');
    // The cast keeps the argument within the range toupper accepts; a plain char may be negative
    // for letters outside ASCII.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Model M with the default variant and the scheme Red gives "M - Red". The text alone therefore
// does not tell a variant from a scheme.
std::string treeText(const zarnModelSelection& s) {
    std::string text = s.modelName;
    if (s.variantName != "Default") text += " - " + s.variantName;
    if (s.schemeName != "Default") text += " - " + s.schemeName;
    return text;
}

simTexture* cachedPreview(const std::string& model) { return cached(model + "_preview.bmp"); }

namespace {

// Whether a listing of a folder's files holds the model's three files.
bool holdsModel(const std::string& name, const std::vector<std::string>& files) {
    if (!zarnVariantFiles::isUsableName(name)) return false;
    bool script = false, geometry = false, picture = false;
    for (const std::string& f : files) {
        script = script || f == name + ".vxm";
        geometry = geometry || f == name + ".geo";
        picture = picture || f == name + ".bmp";
    }
    return script && geometry && picture;
}

std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    simResources::listFolder(folder, "*.*", files, true, 0);
    return files;
}

}  // namespace

bool isModelFolder(const std::string& folder) { return holdsModel(utils::getFileName(folder), filesBelow(folder)); }

// Weaker than isModelFolder: the script alone is enough here, without geometry or picture.
bool isModelInstalled(const std::string& name) {
    if (name.empty()) return false;
    std::vector<std::string> files;
    simResources::listFolder("objects/aircraft", "vxm", files, true, 0);
    for (const std::string& f : files)
        if (f == name + ".vxm") return true;
    return false;
}

bool folderHasSubfolders(const std::string& folder) {
    for (const std::string& n : subFolders(folder, false))
        if (!n.empty() && n[0] != '.') return true;
    return false;
}

// Models are added during the walk and sub-categories are collected and added after it, so a
// category's own models come first. A folder that is neither a model nor has sub-folders gets no
// item, and the recursion ends there.
void fillAircraftCategory(simGuiTreeViewBoxItem* category, const std::string& folder) {
    if (!category || !category->tree) return;
    simGuiTreeViewBox& tree = *category->tree;
    std::vector<std::string> subCategories;
    for (const std::string& n : subFolders(folder, false)) {
        const std::string path = folder + "/" + n;
        // One listing of the folder's files answers whether it is a model and gives its variants.
        const std::vector<std::string> files = filesBelow(path);
        if (holdsModel(n, files)) {
            // Set as soon as one model is found. A top-level category without models of its own is
            // not marked, while sub-categories are marked below in either case.
            category->data[0].kind = 1;
            auto* model = category->addChild(new simGuiTreeViewBoxItem(n, cachedPreview(n), false, &tree));
            model->data[0].kind = 2;
            model->data[1].kind = 0;
            model->data[folderSlot].text = path;
            addVariants(tree, model, n, files);
        } else if (folderHasSubfolders(path)) {
            subCategories.push_back(n);
        }
    }
    for (const std::string& n : subCategories) {
        auto* sub = category->addChild(new simGuiTreeViewBoxItem(categoryText(n), nullptr, false, &tree));
        sub->data[0].kind = 1;
        sub->data[folderSlot].text = folder + "/" + n;
        fillAircraftCategory(sub, folder + "/" + n);
    }
}

void fillAircraftTree() {
    // Stays the current collection during the whole fill, because favourites may load preview
    // pictures on the way. Afterwards "general" is set, whatever was current before.
    if (g_resources) g_resources->setCurrentCollection("aircraftSelectionScreen");
    auto* tree = g_guiManager ? dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeAircraft")) : nullptr;
    if (tree) {
        tree->clear();
        userVariantFiles.clear();
        simResources::listFolder("variants", "vxv", userVariantFiles, true, 1);
        filling = true;
        auto* favourites = tree->root->addChild(new simGuiTreeViewBoxItem("Favourites", nullptr, false, tree));
        addFavourites(*tree, favourites);
        for (const std::string& n : subFolders("objects/aircraft", false)) {
            const std::string folder = "objects/aircraft/" + n;
            // A model needs a folder of its own, so a category without sub-folders cannot hold one
            // and is left out.
            if (subFolders(folder, true).empty()) continue;
            auto* category = tree->root->addChild(new simGuiTreeViewBoxItem(categoryText(n), nullptr, false, tree));
            category->data[folderSlot].text = folder;
            fillAircraftCategory(category, folder);
        }
        // Dropped together with the list: a category filled later must list the user's files
        // itself instead of reading an emptied list.
        filling = false;
        userVariantFiles.clear();
        expandAll(tree->root);
        selectStored(*tree);
    }
    if (g_resources) g_resources->setCurrentCollection("general");
}

}  // namespace zarnAircraftTree
