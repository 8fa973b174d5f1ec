#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"

class simGuiEditBox;
class simGuiTreeViewBoxItem;

// The hierarchical list: items with children under a hidden root, each row with an optional
// image and an expander, scrolled with a scroll bar. Selection by mouse and keys calls the
// function string with the tree's name and the item's text; with labelEditing a click opens a
// label edit box (an edit box named after the tree with "_editBox") on the item, whose commit
// renames it and calls the label-edited function; Esc closes it and keeps the name.
class simGuiTreeViewBox : public simGuiElement {
public:
    simGuiTreeViewBox(const std::string& name, int x, int y, int width, int height, const std::string& storedText,
                      const std::string& function);
    ~simGuiTreeViewBox() override;

    std::string getTypeName() const override { return "simGuiTreeViewBox"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string& text) override;
    std::string getText() override;
    int getState() override { return partStates[0]; }
    void activate() override;

    simGuiTreeViewBoxItem* getItem(int index) const;
    simGuiTreeViewBoxItem* findItem(const std::string& key);
    simGuiTreeViewBoxItem* findItemById(int key);
    simGuiTreeViewBoxItem* selectItem(const std::string& key, bool expand, bool notify);
    simGuiTreeViewBoxItem* setSelectedItem(simGuiTreeViewBoxItem* item, bool expand, bool notify);
    simGuiTreeViewBoxItem* getSelectedItem(bool withChildren, bool withoutChildren) const;
    void removeItem(simGuiTreeViewBoxItem* item, bool selectParent);
    void clear();
    void collapseAll();
    void scrollTo(simGuiTreeViewBoxItem* item);
    void onItemLabelEdited(simGuiTreeViewBoxItem* item, const std::string& newText);
    // Calls the function string with the tree's name and an item's text (selection).
    void notifySelection(simGuiTreeViewBoxItem* item);

    // The root's 20 pixels plus every row not hidden by a collapsed ancestor.
    int contentHeight() const;
    // The content height above an item's row (the root's 20 included); -1 when hidden.
    int contentAbove(const simGuiTreeViewBoxItem* item) const;
    // Whether an item pointer is still one of the tree's items (compared, never followed: a
    // handler may have deleted the item it names).
    bool holds(const void* item) const;
    // The label edit box while it exists.
    simGuiEditBox* editor() const;

    simGuiTreeViewBoxItem* root = nullptr;
    simGuiTreeViewBoxItem* selectedItem = nullptr;
    simGuiTreeViewBoxItem* hoverItem = nullptr;
    float offset = 0;
    float offsetAtPress = 0;
    int partStates[3] = {};
    bool scrollable = false;
    int singleExpansion = 0;
    int iconSize = 32;
    bool labelEditing = false;
    simGuiEditBox* labelEditBox = nullptr;
    simGuiTreeViewBoxItem* itemToEdit = nullptr;
    simGuiTreeViewBoxItem* itemBeingEdited = nullptr;
    std::string function;
    std::string labelEditedFunction;
    std::string storedText;
    std::string defaultExpandedImageName, defaultCollapsedImageName;

private:
    void clampOffset();
    // The pointer's item: walks the shown rows from 5 pixels below the top.
    simGuiTreeViewBoxItem* itemAt(float mouseY);
    // Forgets references to an item and its descendants.
    void forget(simGuiTreeViewBoxItem* item);
    void drawItem(simGuiTreeViewBoxItem* item, float& pen, float indent, bool& stopped);
};
