#pragma once
#include <string>
#include <vector>

#include "engine/core/simStopwatch.h"
#include "engine/gui/simGuiItemData.h"
#include "platform/gfx/math/simVector.h"

struct simInputEvent;
class simGuiMenuBar;
class simTexture;

// One entry of the menu bar: a top-level menu or an entry of a submenu, with its own entries.
// Not a GUI element: the bar lays it out, draws it and passes it input. An empty text makes a
// divider. Owns its children.
class simGuiMenuBarItem {
public:
    simGuiMenuBarItem(const std::string& name, const std::string& text, simTexture* icon, bool checked,
                      const std::string& function, int alignment);
    ~simGuiMenuBarItem();
    simGuiMenuBarItem(const simGuiMenuBarItem&) = delete;
    simGuiMenuBarItem& operator=(const simGuiMenuBarItem&) = delete;

    simGuiMenuBarItem* addItem(simGuiMenuBarItem* item);
    void clearItems();
    simGuiMenuBarItem* findItem(const std::string& key, bool recursive, bool byName);
    simGuiMenuBarItem* getChild(int index) const;
    int getChildCount() const { return static_cast<int>(children.size()); }
    const std::string& getName() const { return name; }
    const std::string& getText() const { return text; }
    void setText(const std::string& newText) { text = newText; }
    int getIndex() const { return index; }
    simGuiItemData getData(int slot) const;

    void open();
    void close();
    void closeChildren();
    simGuiMenuBarItem* findOpenChild(bool recursive);
    simGuiMenuBarItem* getHighlighted(bool recursive);

    // Measured in the theme's menu font: the text width + 20.
    int getWidth() const;
    int getWidestChildWidth() const;
    int getSubmenuHeight() const;
    // The submenu's left edge and width for an item whose submenu opens at pos.
    void submenuPlacement(const simVector2& pos, float& left, float& width) const;

    void activate();
    // Input for the open submenu at pos (the item's box position for a top-level item).
    void handleInputEvent(const simInputEvent& event, const simVector2& pos);
    // Draws the open submenu at pos; topLevel tells whether the tab joining it to the bar is drawn.
    void drawSubmenu(const simVector2& pos, bool topLevel, float itemWidth);

    bool enabled = true;
    simGuiMenuBarItem* parent = nullptr;
    simGuiMenuBar* menuBar = nullptr;
    simGuiMenuBarItem* highlightedChild = nullptr;
    simTexture* icon = nullptr;
    bool checked = false;
    bool isOpen = false;
    bool bold = false;
    int index = 0;
    std::string name;
    std::string text;
    std::string function;
    int alignment = 0;
    simStopwatch openClock;
    std::vector<simGuiMenuBarItem*> children;
    simGuiItemData data[10];

private:
    // Steps from the highlighted child forwards (+1) or backwards (-1), wrapping, at most ten
    // steps, to the first child with a text that is enabled.
    void stepHighlight(int direction);
};
