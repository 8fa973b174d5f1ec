#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiItemData.h"

class simGuiTreeViewBox;
class simTexture;

// One item of a tree view: a text with an optional image, its children (owned) and the
// collapsed flag that hides them. The draw walk writes the row's extent and label rectangle.
class simGuiTreeViewBoxItem {
public:
    simGuiTreeViewBoxItem(const std::string& text, simTexture* image, bool bold, simGuiTreeViewBox* tree);
    virtual ~simGuiTreeViewBoxItem();
    simGuiTreeViewBoxItem(const simGuiTreeViewBoxItem&) = delete;
    simGuiTreeViewBoxItem& operator=(const simGuiTreeViewBoxItem&) = delete;

    void setExpanderImages(const std::string& expanded, const std::string& collapsed);
    simGuiTreeViewBoxItem* addChild(simGuiTreeViewBoxItem* child);
    simGuiTreeViewBoxItem* getChild(int index) const;
    int getChildCount() const { return static_cast<int>(children.size()); }
    simGuiTreeViewBoxItem* findItem(const std::string& key);
    simGuiTreeViewBoxItem* findItemById(int key);
    simGuiTreeViewBoxItem* selectItem(const std::string& key, bool expandFound, bool notify);
    void expand();
    void collapse() { collapsed = true; }
    void collapseAll();
    // Unlinks a descendant (not deleted: the caller owns it then); true when found.
    bool removeItem(simGuiTreeViewBoxItem* item, bool selectParent);
    int getIndexInParent() const;
    // iconSize + 2 with an image, else 20.
    int rowHeight() const;
    // Whether an item is this one or below it.
    bool contains(const simGuiTreeViewBoxItem* item) const;
    // Whether a collapsed ancestor hides the row.
    bool isHidden() const;

    std::string text;
    simTexture* image = nullptr;
    bool bold = false;
    bool collapsed = false;
    bool hoverable = true;
    bool drawn = false;
    std::vector<simGuiTreeViewBoxItem*> children;
    simGuiTreeViewBoxItem* parent = nullptr;
    simGuiTreeViewBox* tree = nullptr;
    int id = 0;
    simGuiItemData data[10];
    std::string collapsedImageName, expandedImageName;
    float rowTop = 0, rowBottom = 0;
    float labelRect[4] = {};
};
