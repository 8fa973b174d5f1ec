/*
 * Keeps the rows of a tree view as a linked hierarchy that can be searched, opened, closed and
 * taken apart. Searches, collapseAll and deletion recurse down through the children, while
 * contains and isHidden follow the parent links up. The tree pointer leads to what the rows share:
 * root, selection, icon size and the single expansion setting. It may be null, and the methods
 * then do without it.
 */
#include "engine/gui/simGuiTreeViewBoxItem.h"

#include <algorithm>
#include <cstdlib>

#include "engine/gui/simGuiTreeViewBox.h"

simGuiTreeViewBoxItem::simGuiTreeViewBoxItem(const std::string& itemText, simTexture* itemImage, bool itemBold,
                                             simGuiTreeViewBox* owner)
    : text(itemText), image(itemImage), bold(itemBold), tree(owner), id(std::rand()) {
    if (owner) setExpanderImages(owner->defaultExpandedImageName, owner->defaultCollapsedImageName);
}

// Deletes the whole subtree but does not unlink this item from its parent, so an item deleted
// alone must go through removeItem first.
simGuiTreeViewBoxItem::~simGuiTreeViewBoxItem() {
    for (simGuiTreeViewBoxItem* child : children) delete child;
}

void simGuiTreeViewBoxItem::setExpanderImages(const std::string& expanded, const std::string& collapsedName) {
    expandedImageName = expanded;
    collapsedImageName = collapsedName;
}

// Returns the child even when it was refused, so the result does not tell whether ownership passed
// to this item.
simGuiTreeViewBoxItem* simGuiTreeViewBoxItem::addChild(simGuiTreeViewBoxItem* child) {
    // An item that is already in a tree, or this item or one of its ancestors, is not taken:
    // it would be owned twice or make a cycle.
    if (!child || child->parent || child->contains(this)) return child;
    child->parent = this;
    child->tree = tree;
    children.push_back(child);
    return child;
}

simGuiTreeViewBoxItem* simGuiTreeViewBoxItem::getChild(int index) const {
    return index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<size_t>(index)] : nullptr;
}

// Exact match, depth first with this item tested before its children; of several equal texts the
// first in that order wins.
simGuiTreeViewBoxItem* simGuiTreeViewBoxItem::findItem(const std::string& key) {
    if (text == key) return this;
    for (simGuiTreeViewBoxItem* child : children)
        if (simGuiTreeViewBoxItem* found = child->findItem(key)) return found;
    return nullptr;
}

simGuiTreeViewBoxItem* simGuiTreeViewBoxItem::findItemById(int key) {
    if (id == key) return this;
    for (simGuiTreeViewBoxItem* child : children)
        if (simGuiTreeViewBoxItem* found = child->findItemById(key)) return found;
    return nullptr;
}

simGuiTreeViewBoxItem* simGuiTreeViewBoxItem::selectItem(const std::string& key, bool expandFound, bool notify) {
    simGuiTreeViewBoxItem* found = findItem(key);
    if (!found) return nullptr;
    if (tree) tree->selectedItem = found;
    if (expandFound)
        for (simGuiTreeViewBoxItem* i = found; i; i = i->parent) i->expand();
    // The selection is already stored here, so a handler that reads it sees the new item.
    if (notify && tree) tree->notifySelection(found);
    return found;
}

void simGuiTreeViewBoxItem::expand() {
    // collapseAll on the parent reaches this item too, which is why its own flag is cleared
    // afterwards.
    if (tree && tree->singleExpansion == 1 && parent) parent->collapseAll();
    collapsed = false;
}

void simGuiTreeViewBoxItem::collapseAll() {
    // The tree's root keeps its flag, since a collapsed root would hide every other row.
    if (!tree || tree->root != this) collapsed = true;
    for (simGuiTreeViewBoxItem* child : children) child->collapseAll();
}

bool simGuiTreeViewBoxItem::removeItem(simGuiTreeViewBoxItem* item, bool selectParent) {
    auto it = std::find(children.begin(), children.end(), item);
    if (it != children.end()) {
        children.erase(it);
        // With the parent cleared, addChild accepts the item again.
        item->parent = nullptr;
        if (selectParent && tree) tree->selectedItem = this;
        return true;
    }
    for (simGuiTreeViewBoxItem* child : children)
        if (child->removeItem(item, true)) return true;
    return false;
}

int simGuiTreeViewBoxItem::getIndexInParent() const {
    if (!parent) return -1;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return it == parent->children.end() ? -1 : static_cast<int>(it - parent->children.begin());
}

int simGuiTreeViewBoxItem::rowHeight() const {
    // An icon size of 16 gives a row of 18; an image without a tree counts as 32 and gives 34.
    return image ? (tree ? tree->iconSize : 32) + 2 : 20;
}

bool simGuiTreeViewBoxItem::contains(const simGuiTreeViewBoxItem* item) const {
    for (const simGuiTreeViewBoxItem* i = item; i; i = i->parent)
        if (i == this) return true;
    return false;
}

bool simGuiTreeViewBoxItem::isHidden() const {
    // Starts at the parent because an item's own flag hides only what is below it.
    for (const simGuiTreeViewBoxItem* i = parent; i; i = i->parent)
        if (i->collapsed) return true;
    return false;
}
