/*
 * Runs a menu strip whose top-level titles open trees of entries. Each event is first handled for
 * the strip itself, which marks, opens and switches titles, and is then passed to the items, of
 * which the open one handles its own submenu. Both input and drawing take the title positions from
 * layoutItems(), so what is clicked matches what is seen. A chosen entry reports back through
 * onItemActivated(), which calls the script function and closes the menus. Two stopwatches control
 * visibility: one measures idle time until hide(), the other drives the fade in either direction.
 */
#include "engine/gui/simGuiMenuBar.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/simInputEvent.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiSkinQuads.h"
#include "engine/render/simFont.h"

// The size given to the base class is not what callers see, since getWidth() and getHeight() are
// overridden. Restarting the fade clock makes a new bar fade in from alpha 0.
simGuiMenuBar::simGuiMenuBar(const std::string& elementName, simGuiElement* anchorElement,
                             const std::string& functionString)
    : simGuiElement(elementName, 0, 0, 800, 20), anchor(anchorElement), function(functionString) {
    simRestartStopwatch(fadeClock);
    simRestartStopwatch(idleClock);
}

simGuiMenuBar::~simGuiMenuBar() {
    // Each item deletes its own children, so this frees the whole menu tree. The anchor and the
    // companions belong to others and are left alone.
    for (simGuiMenuBarItem* item : items) delete item;
}

simFont* simGuiMenuBar::menuFont() { return g_guiManager ? g_guiManager->getFontInSlot(9) : nullptr; }

float simGuiMenuBar::screenWidth() {
    float w = 0, h = 0;
    getScreenSize(w, h);
    return w;
}

// The anchor is owned elsewhere: it is used only while the manager still knows it.
int simGuiMenuBar::getX() {
    if (anchor && g_guiManager && g_guiManager->isElement(anchor)) return anchor->getX();
    return 0;
}

int simGuiMenuBar::getY() {
    if (anchor && g_guiManager && g_guiManager->isElement(anchor)) return anchor->getY() + 26;
    return 0;
}

int simGuiMenuBar::getWidth() {
    if (anchor && g_guiManager && g_guiManager->isElement(anchor)) return anchor->getWidth();
    return static_cast<int>(screenWidth());
}

// Takes ownership of the item. The index stored here must match the place in the list, because
// keyboard stepping and the highlight in draw() use it to find the item. An item without text is
// disabled, so neither the mouse nor the arrow keys stop at it as a usable title.
simGuiMenuBarItem* simGuiMenuBar::addItem(simGuiMenuBarItem* item) {
    if (!item) return nullptr;
    item->menuBar = this;
    item->index = static_cast<int>(items.size());
    items.push_back(item);
    if (item->text.empty()) item->enabled = false;
    return item;
}

simGuiMenuBarItem* simGuiMenuBar::findItem(const std::string& key, bool recursive, bool byName) {
    // This level is searched completely before any submenu, so a title wins over an equally named
    // entry further down. Below that the search goes item by item, and the first match is
    // returned.
    for (simGuiMenuBarItem* item : items)
        if ((byName ? item->name : item->text) == key) return item;
    if (recursive)
        for (simGuiMenuBarItem* item : items)
            if (simGuiMenuBarItem* found = item->findItem(key, true, byName)) return found;
    return nullptr;
}

simGuiMenuBarItem* simGuiMenuBar::getItem(int i) const {
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : nullptr;
}

void simGuiMenuBar::closeAll() {
    for (simGuiMenuBarItem* item : items) item->close();
}

simGuiMenuBarItem* simGuiMenuBar::findOpenItem(bool recursive) {
    for (simGuiMenuBarItem* item : items)
        if (item->isOpen) return item;
    if (recursive)
        for (simGuiMenuBarItem* item : items)
            if (simGuiMenuBarItem* found = item->findOpenChild(true)) return found;
    return nullptr;
}

simGuiMenuBarItem* simGuiMenuBar::getHighlightedItem(bool recursive) {
    if (highlightedItem) return highlightedItem;
    if (recursive)
        for (simGuiMenuBarItem* item : items)
            if (simGuiMenuBarItem* found = item->getHighlighted(true)) return found;
    return nullptr;
}

void simGuiMenuBar::hide() {
    // draw() calls this on each frame once the bar is idle. Without the early return the fade
    // clock would restart each time and the fade would never finish.
    if (hidden) return;
    int mx, my;
    getMousePosition(mx, my);
    // The pointer position is kept so that handleInputEvent() can tell a real movement from a
    // repeated move event at the same spot.
    hidePosition = simVector2(static_cast<float>(mx), static_cast<float>(my));
    simRestartStopwatch(fadeClock);
    for (simGuiElement* companion : companions)
        if (g_guiManager && g_guiManager->isElement(companion)) companion->fadeOut(250, false);
    hidden = true;
}

void simGuiMenuBar::show() {
    // The fade starts again only when the bar was hidden, because draw() calls this on each frame
    // while a menu is in use. The idle clock restarts on every call, which keeps the bar from
    // timing out meanwhile.
    if (hidden) {
        simRestartStopwatch(fadeClock);
        for (simGuiElement* companion : companions)
            if (g_guiManager && g_guiManager->isElement(companion)) companion->fadeIn(250);
    }
    hidden = false;
    simRestartStopwatch(idleClock);
}

int simGuiMenuBar::getBarAlpha() const {
    const double t = fadeClock.getElapsed();
    // 100 ms into a fade the alpha is 255 * 0.6 = 153 when hiding and 102 when showing. Only the
    // upper end is clamped: long after hiding the result is negative, and draw() skips anything
    // below 1.
    int a = hidden ? static_cast<int>(255.0 * (1.0 - t / 250.0)) : static_cast<int>(255.0 * t / 250.0);
    return std::min(a, 255);
}

// Called by an entry's activate(). The item is not touched after the script call, as the handler
// may have deleted it. The saved stack top is restored whether or not the global turned out to be
// a function, so nothing is left on the Lua stack.
void simGuiMenuBar::onItemActivated(simGuiMenuBarItem* item) {
    if (!function.empty() && g_scriptManager) {
        lua_State* L = g_scriptManager->getState();
        const int top = lua_gettop(L);
        g_scriptManager->getGlobal(function);
        if (lua_isfunction(L, -1)) {
            lua_pushlstring(L, name.data(), name.size());
            lua_pushlstring(L, item->name.data(), item->name.size());
            g_scriptManager->callFunction(2, 0, function);
        }
        lua_settop(L, top);
    }
    closeAll();
    highlightedItem = nullptr;
}

std::vector<float> simGuiMenuBar::layoutItems() {
    std::vector<float> positions;
    positions.reserve(items.size());
    float x = static_cast<float>(getX()) + 5;
    const float screen = screenWidth();
    for (simGuiMenuBarItem* item : items) {
        const float w = static_cast<float>(item->getWidth());
        // An item with alignment 1 is set against the right edge of the window, less 2 pixels: at
        // a window width of 800 and an item width of 70 it starts at 728. The others follow one
        // another from 5 pixels inside the bar, so widths 60 and 50 start at 5 and 65.
        if (item->alignment == 1) x = (screen - 2) - w;
        positions.push_back(x);
        x += w;
    }
    return positions;
}

simGuiMenuBarItem* simGuiMenuBar::stepToEnabled(int fromIndex, int direction) {
    const int count = static_cast<int>(items.size());
    if (count == 0) return nullptr;
    int i = fromIndex;
    for (int step = 0; step < 10; ++step) {
        // Adding count before the second remainder keeps the index from going negative: with 3
        // items, stepping back from 0 gives (-1 + 3) % 3 = 2.
        i = ((i + direction) % count + count) % count;
        if (items[static_cast<size_t>(i)]->enabled) break;
    }
    return items[static_cast<size_t>(i)];
}

void simGuiMenuBar::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || inputTaken() || queued) return;
    simGuiElement::handleInputEvent(event);
    // Cleared before the items see the event, so that a flag left from an earlier activation does
    // not stop the walk at the end.
    activationHappened = false;
    // The keys the bar answers while a menu is marked or open are taken, so that the controls
    // behind it (a tree's or a list's selection, a dialog's OK and Cancel elements) do not act
    // on the same key.
    if (event.type == simInputEvent::altKey && event.keyState == 2) setInputTaken();
    if (event.type == simInputEvent::key && (highlightedItem || findOpenItem(false)) &&
        (event.code == 13 || event.code == 27 || (event.code >= 37 && event.code <= 40)))
        setInputTaken();
    if (event.type == simInputEvent::altKey && event.keyState == 2) {
        // Alt works as a toggle: it marks the first title when nothing is marked or open, and
        // otherwise closes and unmarks everything.
        if (!highlightedItem && !findOpenItem(false)) {
            highlightedItem = getItem(0);
        } else {
            closeAll();
            highlightedItem = nullptr;
        }
    }
    if (event.type == simInputEvent::key && event.keyState == 2) {
        simGuiMenuBarItem* open = findOpenItem(false);
        switch (event.code) {
        case 13:
            if (highlightedItem && !highlightedItem->isOpen) {
                // The first entry is marked after open(), because open() clears the mark.
                // Returning keeps this same Enter from reaching the opened menu, where it would
                // activate that entry at once.
                highlightedItem->open();
                highlightedItem->highlightedChild = highlightedItem->getChild(0);
                return;
            }
            break;
        case 27:
            if (open) {
                // Esc closes one level at a time. If a nested submenu is open, the items close the
                // innermost one further down. With only the top menu open, this closes it but may
                // leave its title marked, and the next Esc removes the mark.
                if (!open->findOpenChild(false)) closeAll();
            } else {
                highlightedItem = nullptr;
            }
            break;
        case 37:
        case 39: {
            const int direction = event.code == 37 ? -1 : 1;
            if (open) {
                if (direction > 0) {
                    simGuiMenuBarItem* deepest = open->getHighlighted(true);
                    // Right belongs to the submenu when the marked entry has children to open or a
                    // nested menu is already open. In those cases the key goes on to the items
                    // instead of switching titles.
                    if ((deepest && !deepest->children.empty()) || open->findOpenChild(false)) break;
                } else if (open->findOpenChild(false)) {
                    break;
                }
                simGuiMenuBarItem* next = stepToEnabled(open->index, direction);
                highlightedItem = next;
                // Closing comes before opening because the step may wrap round to the same item,
                // and open() does nothing on an item that is still open.
                open->close();
                next->open();
                next->highlightedChild = next->getChild(0);
                return;
            }
            if (highlightedItem) {
                highlightedItem = stepToEnabled(highlightedItem->index, direction);
                return;
            }
            break;
        }
        case 38:
        case 40:
            if (highlightedItem && !highlightedItem->isOpen) {
                highlightedItem->open();
                highlightedItem->highlightedChild = highlightedItem->getChild(0);
                return;
            }
            break;
        default:
            break;
        }
    }
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    std::vector<float> positions = layoutItems();
    if (event.type == simInputEvent::mouseMove) {
        const float px = static_cast<float>(event.x), py = static_cast<float>(event.y);
        const float W = static_cast<float>(getWidth());
        if (X < px && px < X + W && Y < py && py < Y + 22) setInputTaken();
        // Only a move of more than one pixel from the place where the bar was hidden counts, so a
        // resting mouse does not bring it back.
        if (std::abs(px - hidePosition.x) > 1 || std::abs(py - hidePosition.y) > 1) show();
        highlightedItem = nullptr;
        for (size_t i = 0; i < items.size(); ++i) {
            simGuiMenuBarItem* item = items[i];
            if (!item->enabled) continue;
            const float x = positions[i], w = static_cast<float>(item->getWidth());
            if (x < px && px < x + w && Y < py && py < Y + 22) {
                simGuiMenuBarItem* open = findOpenItem(false);
                // With a menu open, moving to another title switches menus at once, and the old
                // one is closed first so that only one stays open. With none open the title is
                // just marked and waits for a press.
                if (open) {
                    if (open != item) {
                        closeAll();
                        item->open();
                    }
                } else {
                    highlightedItem = item;
                }
                break;
            }
        }
    }
    if (event.type == simInputEvent::mouseButton && event.button == 0 && event.buttonState == 1) {
        // A press with nothing marked at any level, such as one outside the menus, closes them
        // all.
        if (!getHighlightedItem(true)) closeAll();
        if (highlightedItem) highlightedItem->open();
    }
    // Both sizes are tested because the positions were computed before the event was handled, and
    // the list may have changed since.
    for (size_t i = 0; i < items.size() && i < positions.size(); ++i) {
        items[i]->handleInputEvent(event, simVector2(positions[i], Y));
        if (activationHappened) break;
    }
}

void simGuiMenuBar::draw() {
    if (!visible) return;
    updateState();
    if (fadingOut || !visible) return;
    // This comes before the idle test, so a bar with a marked or open menu does not hide.
    if (getHighlightedItem(true) || findOpenItem(true)) show();
    if (idleClock.getElapsed() > 3000) hide();
    const int A = getBarAlpha();
    if (A < 1) return;
    if (g_guiManager) {
        g_guiManager->bringToFront(this);
        for (simGuiElement* companion : companions) {
            if (!g_guiManager->isElement(companion)) continue;
            g_guiManager->bringToFront(companion);
            // Companions fade out and back in with the bar: a companion is made visible only
            // when it is not, so that its fade-in runs to the end.
            if (!hidden && !fadingOut && !companion->isVisible()) companion->setVisible(true);
        }
    }
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY()), W = static_cast<float>(getWidth());
    const uint32_t white = guiWhite(A);
    std::vector<simGuiQuad> q;
    // The strip is made of two fixed end pieces of 16 pixels and a middle part stretched between
    // them, so the ends keep their shape at any width.
    appendSkinQuad(q, X, Y, X + 16, Y + 25, 240, 0, 256, 25, white);
    appendSkinQuad(q, X + W - 16, Y, X + W, Y + 25, 272, 0, 288, 25, white);
    appendSkinQuad(q, X + 16, Y, X + W - 16, Y + 25, 256, 0, 272, 25, white);
    std::vector<float> positions = layoutItems();
    if (highlightedItem && highlightedItem->enabled && highlightedItem->index >= 0 &&
        highlightedItem->index < static_cast<int>(positions.size())) {
        const float x = positions[static_cast<size_t>(highlightedItem->index)];
        const float w = static_cast<float>(highlightedItem->getWidth());
        appendSkinQuad(q, x, Y + 2, x + 16, Y + 20, 288, 0, 304, 18, white);
        appendSkinQuad(q, x + w - 16, Y + 2, x + w, Y + 20, 304, 0, 320, 18, white);
        appendSkinQuad(q, x + 16, Y + 2, x + w - 16, Y + 20, 303, 0, 305, 18, white);
    }
    if (g_guiManager && g_guiManager->getSkin()) drawGuiQuads(q, g_guiManager->getSkin());
    simFont* menu = menuFont();
    for (size_t i = 0; i < items.size(); ++i) {
        simGuiMenuBarItem* item = items[i];
        const float x = positions[i];
        // The submenu is drawn before the title text, because it paints a background behind the
        // title that would otherwise cover it.
        if (item->isOpen) item->drawSubmenu(simVector2(x, Y), true, static_cast<float>(item->getWidth()));
        // The text starts 10 pixels in, half of the 20 that getWidth() adds. The colour is black
        // with only the alpha set, a third of it for a disabled title: 84 when the bar is at 255.
        if (menu)
            menu->drawText(item->text, static_cast<float>(static_cast<int>(x + 10)),
                           static_cast<float>(static_cast<int>(Y + 3)),
                           static_cast<uint32_t>(item->enabled ? A : static_cast<int>(A * 0.333f)) << 24);
    }
}
