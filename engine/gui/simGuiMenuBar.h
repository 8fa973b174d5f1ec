#pragma once
#include <string>
#include <vector>

#include "engine/core/simStopwatch.h"
#include "engine/gui/simGuiElement.h"
#include "platform/gfx/math/simVector.h"

class simGuiMenuBarItem;
class simFont;

// The drop-down menu bar: a strip across the top of the screen (or under an anchor element)
// with top-level menus whose submenus hold entries, nested submenus and dividers; driven by the
// mouse and by the keyboard (Alt, arrows, Enter, Esc). Activating an entry calls the bar's and
// the entry's function with the bar's name and the entry's name. The bar fades out after three
// seconds without mouse movement and back in when the mouse moves. The keys it answers are
// taken (see the README's differences), so controls behind it do not act on them. Owns its items.
class simGuiMenuBar : public simGuiElement {
public:
    simGuiMenuBar(const std::string& name, simGuiElement* anchor, const std::string& function);
    ~simGuiMenuBar() override;

    std::string getTypeName() const override { return "simGuiMenu"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string&) override {}
    std::string getText() override { return ""; }
    int getX() override;
    int getY() override;
    int getWidth() override;
    int getHeight() override { return 22; }

    simGuiMenuBarItem* addItem(simGuiMenuBarItem* item);
    void addCompanion(simGuiElement* element) { companions.push_back(element); }
    simGuiMenuBarItem* findItem(const std::string& key, bool recursive, bool byName);
    simGuiMenuBarItem* getItem(int index) const;
    int getItemCount() const { return static_cast<int>(items.size()); }
    void closeAll();
    simGuiMenuBarItem* findOpenItem(bool recursive);
    simGuiMenuBarItem* getHighlightedItem(bool recursive);
    void show();
    void hide();
    void onItemActivated(simGuiMenuBarItem* item);

    // The bar's own alpha 0..255 from the fade stopwatch.
    int getBarAlpha() const;
    // The box x of each top-level item, in list order (the layout shared by input and drawing).
    std::vector<float> layoutItems();
    // The theme's menu font, or none.
    static simFont* menuFont();
    // The render width of the window.
    static float screenWidth();

    simGuiElement* anchor = nullptr;
    std::string function;
    std::vector<simGuiMenuBarItem*> items;
    simGuiMenuBarItem* highlightedItem = nullptr;
    std::vector<simGuiElement*> companions;
    bool hidden = false;
    simStopwatch fadeClock;
    simStopwatch idleClock;
    simVector2 hidePosition{0, 0};
    // Set when an entry is activated during the current event: the walk over the items stops,
    // since the handlers may have rebuilt them.
    bool activationHappened = false;

private:
    // Steps from index forwards or backwards, wrapping, at most ten steps, to the first enabled
    // item; the item reached by the tenth step when none is enabled.
    simGuiMenuBarItem* stepToEnabled(int fromIndex, int direction);
};
