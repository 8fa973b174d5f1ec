/*
 * Implements one node of the menu tree, which serves as a title, a submenu or a plain entry,
 * depending on its children; an empty text makes it a divider. An open node handles an event for
 * its own rows and then passes it to its open child, giving that child its drawing position. Rows
 * are not stored anywhere: height, hit test and drawing each walk the children with the same steps
 * of 25 pixels per entry and 5 per divider, so these have to change together. activate() calls the
 * bar's function and then the entry's own, after which the tree may have been rebuilt.
 */
#include "engine/gui/simGuiMenuBarItem.h"

#include <lua.hpp>

#include <algorithm>

#include "engine/core/simInputEvent.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiSkinQuads.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

simGuiMenuBarItem::simGuiMenuBarItem(const std::string& itemName, const std::string& itemText, simTexture* itemIcon,
                                     bool itemChecked, const std::string& itemFunction, int itemAlignment)
    : icon(itemIcon), checked(itemChecked), name(itemName), text(itemText), function(itemFunction),
      alignment(itemAlignment) {}

// Deletes the whole subtree but does not take this entry out of its parent's list, so a single
// child must not be deleted while the parent still holds it.
simGuiMenuBarItem::~simGuiMenuBarItem() {
    for (simGuiMenuBarItem* child : children) delete child;
}

simGuiMenuBarItem* simGuiMenuBarItem::addItem(simGuiMenuBarItem* item) {
    if (!item) return nullptr;
    item->parent = this;
    // The bar pointer is copied at this moment and not passed on later. An entry therefore has to
    // be added to its bar or parent before it gets children of its own, or those children have no
    // bar and activate() does nothing for them.
    item->menuBar = menuBar;
    item->index = static_cast<int>(children.size());
    children.push_back(item);
    return item;
}

void simGuiMenuBarItem::clearItems() {
    for (simGuiMenuBarItem* child : children) delete child;
    children.clear();
    // The mark would otherwise point to a deleted child.
    highlightedChild = nullptr;
}

simGuiMenuBarItem* simGuiMenuBarItem::findItem(const std::string& key, bool recursive, bool byName) {
    for (simGuiMenuBarItem* child : children)
        if ((byName ? child->name : child->text) == key) return child;
    if (recursive)
        for (simGuiMenuBarItem* child : children)
            if (simGuiMenuBarItem* found = child->findItem(key, true, byName)) return found;
    return nullptr;
}

simGuiMenuBarItem* simGuiMenuBarItem::getChild(int i) const {
    return i >= 0 && i < static_cast<int>(children.size()) ? children[static_cast<size_t>(i)] : nullptr;
}

simGuiItemData simGuiMenuBarItem::getData(int slot) const {
    // There are ten slots, 0 to 9; any other number gives a default record.
    return slot >= 0 && slot < 10 ? data[slot] : simGuiItemData();
}

// Does nothing for an entry that is disabled, has no children or is already open, so callers need
// not check, and a repeated call does not restart the fade. It clears the mark, which is why the
// keyboard code marks the first child after calling it.
void simGuiMenuBarItem::open() {
    if (isOpen || children.empty() || !enabled) return;
    isOpen = true;
    simRestartStopwatch(openClock);
    highlightedChild = nullptr;
}

void simGuiMenuBarItem::close() {
    if (!isOpen) return;
    isOpen = false;
    highlightedChild = nullptr;
    // Closing runs down the tree, so that no submenu is still open when this one is opened again.
    for (simGuiMenuBarItem* child : children) child->close();
}

// Closes the nested submenus but leaves this one open, for when the pointer moves to another row.
void simGuiMenuBarItem::closeChildren() {
    highlightedChild = nullptr;
    for (simGuiMenuBarItem* child : children) child->close();
}

simGuiMenuBarItem* simGuiMenuBarItem::findOpenChild(bool recursive) {
    for (simGuiMenuBarItem* child : children)
        if (child->isOpen) return child;
    if (recursive)
        for (simGuiMenuBarItem* child : children)
            if (simGuiMenuBarItem* found = child->findOpenChild(true)) return found;
    return nullptr;
}

simGuiMenuBarItem* simGuiMenuBarItem::getHighlighted(bool recursive) {
    // The mark nearest to this entry wins; the children are searched only when nothing is marked
    // here.
    if (highlightedChild) return highlightedChild;
    if (recursive)
        for (simGuiMenuBarItem* child : children)
            if (simGuiMenuBarItem* found = child->getHighlighted(true)) return found;
    return nullptr;
}

int simGuiMenuBarItem::getWidth() const {
    float tw = 0, th = 0;
    measureGuiText(simGuiMenuBar::menuFont(), text, tw, th);
    // The 20 pixels are the padding, 10 on either side of the text.
    return static_cast<int>(tw) + 20;
}

int simGuiMenuBarItem::getWidestChildWidth() const {
    int widest = 0;
    for (const simGuiMenuBarItem* child : children) widest = std::max(widest, child->getWidth());
    return widest;
}

int simGuiMenuBarItem::getSubmenuHeight() const {
    // Three entries and one divider give 5 + 3 * 25 + 5 = 85. The first 5 are the margin above the
    // first row.
    int h = 5;
    for (const simGuiMenuBarItem* child : children) h += child->text.empty() ? 5 : 25;
    return h;
}

void simGuiMenuBarItem::submenuPlacement(const simVector2& pos, float& left, float& width) const {
    width = static_cast<float>(getWidestChildWidth() + 30);
    left = pos.x;
    const float screen = simGuiMenuBar::screenWidth();
    // The drop-down's shadow (2 pixels right of it) stays inside the window too.
    if (screen < pos.x + width + 2) left = screen - width - 2;
}

void simGuiMenuBarItem::activate() {
    // A greyed entry cannot be chosen: not by a click, nor by Enter on the entry the keyboard
    // marked when it opened the menu (the first one, which may be greyed).
    if (!children.empty() || !enabled) return;
    // An entry that belongs to no bar calls nothing.
    simGuiMenuBar* bar = menuBar;
    if (!bar) return;
    // Set before any script runs, so that the loops over items and children stop as soon as
    // control returns to them.
    bar->activationHappened = true;
    // The handlers may rebuild the submenu that holds this entry (the recent lists do), so
    // everything needed after the first call is copied first.
    const std::string ownFunction = function, ownName = name, barName = bar->getName();
    // From here on only the local copies are used, because this object may have been deleted by
    // the handler.
    bar->onItemActivated(this);
    if (ownFunction.empty() || !g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    g_scriptManager->getGlobal(ownFunction);
    // A name that is no function is passed over silently, and the stack is restored in either
    // case.
    if (lua_isfunction(L, -1)) {
        lua_pushlstring(L, barName.data(), barName.size());
        lua_pushlstring(L, ownName.data(), ownName.size());
        // Protected: a failing handler is reported by the script host, never fatal.
        g_scriptManager->callFunction(2, 0, ownFunction);
    }
    lua_settop(L, top);
}

void simGuiMenuBarItem::stepHighlight(int direction) {
    const int count = static_cast<int>(children.size());
    if (count == 0) return;
    // With nothing marked the count starts from the first child, although handleInputEvent() marks
    // that child directly in this case.
    int i = highlightedChild ? highlightedChild->index : 0;
    for (int step = 0; step < 10; ++step) {
        // Adding count once is enough for a step of 1 either way: from 0 up among 5 children gives
        // (0 - 1 + 5) % 5 = 4. Dividers and greyed entries are passed over, and the limit of ten
        // steps ends the loop when there is nothing else.
        i = (i + direction + count) % count;
        const simGuiMenuBarItem* c = children[static_cast<size_t>(i)];
        if (!c->text.empty() && c->enabled) break;
    }
    highlightedChild = children[static_cast<size_t>(i)];
}

// The position is the top left corner from which the submenu hangs; its first row starts 25 pixels
// below. The drawing code has to be given the same position.
void simGuiMenuBarItem::handleInputEvent(const simInputEvent& event, const simVector2& pos) {
    if (!isOpen) return;
    float L = 0, W = 0;
    submenuPlacement(pos, L, W);
    if (event.type == simInputEvent::key && event.keyState == 2) {
        simGuiMenuBarItem* h = highlightedChild;
        switch (event.code) {
        case 13:
            // Enter acts on the innermost open menu: if the marked entry is already open, the key
            // goes on to it through the loop at the end. After opening, the return keeps the same
            // key from activating the newly marked child.
            if (h && !h->isOpen) {
                if (!h->children.empty()) {
                    h->open();
                    h->highlightedChild = h->getChild(0);
                    return;
                }
                h->activate();
                // Activation may have rebuilt or closed the menus: nothing more for this event.
                return;
            }
            break;
        case 27: {
            simGuiMenuBarItem* c = findOpenChild(false);
            // Only the parent of the innermost open submenu closes it. With two nested levels
            // open, the outer one leaves the key to the inner one.
            if (c && !c->findOpenChild(false)) c->close();
            break;
        }
        case 38:
        case 40:
            // The arrows move the mark only in the innermost open menu, so an outer menu keeps its
            // mark while a nested one is in use.
            if (!findOpenChild(false)) {
                if (!h) highlightedChild = getChild(0);
                else stepHighlight(event.code == 38 ? -1 : 1);
            }
            break;
        case 39:
            if (h && !h->children.empty() && !h->isOpen) {
                h->open();
                h->highlightedChild = h->getChild(0);
                return;
            }
            break;
        case 37:
            // In a nested menu, Left closes this level when a plain entry or nothing is marked,
            // and returns to the parent menu. For a top-level menu with no nested one open, the
            // bar has already switched titles before this runs.
            if (!h || (h->children.empty() && parent)) {
                close();
                return;
            }
            break;
        default:
            break;
        }
    }
    if (event.type == simInputEvent::mouseMove) {
        // The mark follows the pointer and is found again on each move. A child whose submenu is
        // open stays open while the pointer is outside these rows, which lets the pointer travel
        // into that submenu.
        highlightedChild = nullptr;
        float r = pos.y + 25;
        const float px = static_cast<float>(event.x), py = static_cast<float>(event.y);
        for (simGuiMenuBarItem* child : children) {
            const bool inside = L < px && px < L + W && r < py && py < r + 25;
            if (inside) simGuiElement::setInputTaken();
            if (child->text.empty()) {
                r += 5;
                continue;
            }
            if (inside) {
                simGuiMenuBarItem* openChild = findOpenChild(false);
                // closeChildren() also clears the mark, so the new one has to be set afterwards.
                if (openChild && openChild != child) closeChildren();
                highlightedChild = child;
                break;
            }
            r += 25;
        }
    }
    if (event.type == simInputEvent::mouseButton && event.button == 0) {
        if (event.buttonState == 1) {
            if (!getHighlighted(true)) closeChildren();
            // A submenu opens on the press, while a plain entry acts on the release. For a plain
            // entry this open() has no effect.
            if (highlightedChild && highlightedChild->enabled) highlightedChild->open();
        } else if (event.buttonState == 2) {
            simGuiMenuBarItem* h = highlightedChild;
            if (h && h->enabled && h->children.empty()) {
                h->activate();
                return;
            }
        }
    }
    // Nested submenus: the child whose row starts at r opens at (L + W, r - 20).
    float r = pos.y + 25;
    for (simGuiMenuBarItem* child : children) {
        if (child->text.empty()) {
            r += 5;
            continue;
        }
        if (child->isOpen) {
            // The nested menu's first row starts 25 below the position passed, so at r + 5, just
            // under the top of the row it belongs to.
            child->handleInputEvent(event, simVector2(L + W, r - 20));
            // After an activation the menus are closed and may have been rebuilt.
            if (menuBar && menuBar->activationHappened) return;
        }
        r += 25;
    }
}

void simGuiMenuBarItem::drawSubmenu(const simVector2& pos, bool topLevel, float itemWidth) {
    if (!isOpen) return;
    simTexture* skin = g_guiManager ? g_guiManager->getSkin() : nullptr;
    float L = 0, W = 0;
    submenuPlacement(pos, L, W);
    const float H = static_cast<float>(getSubmenuHeight());
    const float x0 = pos.x, y0 = pos.y;
    // The menu fades in over 250 ms from the time it was opened: after 100 ms the alpha is 102. It
    // does not depend on the bar's own alpha.
    int P = static_cast<int>(255.0 * openClock.getElapsed() / 250.0);
    P = std::min(255, std::max(0, P));
    const uint32_t white = guiWhite(P);
    std::vector<simGuiQuad> q;
    float a = 0, b = W;
    if (topLevel) {
        // The top edge leaves a gap where the title stands, so that title and menu look like one
        // shape. The gap is on the right for alignment 1, otherwise on the left.
        if (alignment == 1) b = W - itemWidth;
        else a = itemWidth;
    }
    if (simDrawTrace::current) simDrawTrace::add(simDrawTrace::reach, "drop-down " + text, L, y0 + 19, L + W + 2, y0 + H + 22);
    appendSkinQuad(q, L + a, y0 + 19, L + b, y0 + 20, 480, 496, 496, 512, white);
    appendSkinQuad(q, L, y0 + 19, L + 1, y0 + H + 20, 480, 496, 496, 512, white);
    appendSkinQuad(q, L + W - 1, y0 + 19, L + W, y0 + H + 20, 480, 496, 496, 512, white);
    appendSkinQuad(q, L, y0 + H + 19, L + W, y0 + H + 20, 480, 496, 496, 512, white);
    // Two strips, each one pixel wide, form the shadow on the right and at the bottom; at full
    // alpha they have 63 and 38.
    const uint32_t inner = guiWhite(static_cast<int>(P * 0.25f)), outer = guiWhite(static_cast<int>(P * 0.15f));
    appendSkinQuad(q, L + W, y0 + 20, L + W + 1, y0 + H + 21, 480, 496, 496, 512, inner);
    appendSkinQuad(q, L + W + 1, y0 + 20, L + W + 2, y0 + H + 22, 480, 496, 496, 512, outer);
    appendSkinQuad(q, L + 1, y0 + H + 20, L + W, y0 + H + 21, 480, 496, 496, 512, inner);
    appendSkinQuad(q, L + 2, y0 + H + 21, L + W + 1, y0 + H + 22, 480, 496, 496, 512, outer);
    appendSkinQuad(q, L + 1, y0 + 20, L + W - 1, y0 + H + 19, 496, 496, 512, 512,
                   (static_cast<uint32_t>(P) << 24) | 0xF4F4F4u);
    appendSkinQuad(q, L + 1, y0 + 20, L + 21, y0 + H + 19, 352, 16, 372, 32, white);
    if (topLevel) {
        const float w = itemWidth;
        appendSkinQuad(q, x0, y0, x0 + 16, y0 + 20, 320, 0, 336, 20, white);
        appendSkinQuad(q, x0 + w - 16, y0, x0 + w, y0 + 20, 336, 0, 352, 20, white);
        appendSkinQuad(q, x0 + 16, y0, x0 + w - 16, y0 + 20, 335, 0, 337, 20, white);
    }
    float r = y0 + 25;
    for (simGuiMenuBarItem* child : children) {
        if (child->text.empty()) {
            appendSkinQuad(q, L + 25, r + 1.5f, L + W - 3, r + 3.5f, 448, 0, 480, 2, white);
            r += 5;
            continue;
        }
        // An open child stays highlighted even without the mark, which is lost when the pointer
        // moves into its submenu.
        if ((child == highlightedChild || child->isOpen) && child->enabled) {
            appendSkinQuad(q, L + 2, r, L + 18, r + 23, 384, 0, 400, 23, white);
            appendSkinQuad(q, L + W - 18, r, L + W - 2, r + 23, 400, 0, 416, 23, white);
            appendSkinQuad(q, L + 18, r, L + W - 18, r + 23, 399, 0, 401, 23, white);
        }
        if (!child->children.empty()) appendSkinQuad(q, L + W - 14, r + 6, L + W - 2, r + 18, 416, 0, 428, 12, white);
        // The tick shares the left column with the icon, so it is drawn only for entries without
        // one.
        if (child->checked && !child->icon)
            appendSkinQuad(q, L + 5, r + 6, L + 17, r + 18, 432, 0, 444, 12, child->enabled ? white : guiWhite(100));
        r += 25;
    }
    // The collected skin pieces are drawn before icons and texts, so that these end up on top.
    if (skin) drawGuiQuads(q, skin);
    simFont* menu = simGuiMenuBar::menuFont();
    simFont* boldFont = g_guiManager ? g_guiManager->getFontInSlot(1) : nullptr;
    simRenderer* renderer = g_graphics ? g_graphics->renderer : nullptr;
    r = y0 + 25;
    for (simGuiMenuBarItem* child : children) {
        if (child->text.empty()) {
            r += 5;
            continue;
        }
        if (child->icon && renderer)
            renderer->drawRectangle(simVector2(L + 3, r + 3), simVector2(L + 19, r + 19), white, child->icon);
        // This is the same position that handleInputEvent() passes to the child; changing one
        // without the other would separate the visible rows from the clickable ones.
        if (child->isOpen) child->drawSubmenu(simVector2(L + W, r - 20), false, 0);
        simFont* f = child->bold ? boldFont : menu;
        if (f)
            f->drawText(child->text, static_cast<float>(static_cast<int>(L + 25)), static_cast<float>(static_cast<int>(r + 4)),
                        static_cast<uint32_t>(child->enabled ? P : 100) << 24);
        r += 25;
    }
}
