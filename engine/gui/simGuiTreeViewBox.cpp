/*
 * Draws and runs a scrollable tree of rows, in which one item can be selected and its label edited
 * in place. draw settles the scroll range, lays out the rows and stores each row's position in its
 * item; handleInputEvent then relies on that state, such as scrollable, rowTop and rowBottom, for
 * scrolling and key movement. Selection changes end in a script handler that may delete items, so
 * item pointers are checked again after such calls. Clicking only marks an item for editing; the
 * next draw opens the edit box, and later draws keep it on the item's row until the edit ends.
 */
#include "engine/gui/simGuiTreeViewBox.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiScrollBar.h"
#include "engine/gui/simGuiSkinQuads.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

simGuiTreeViewBox::simGuiTreeViewBox(const std::string& elementName, int px, int py, int w, int h,
                                     const std::string& text, const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), function(functionString), storedText(text) {
    root = new simGuiTreeViewBoxItem("", nullptr, false, this);
    // The label edit box is drawn and fed input by the tree while an edit is open, so the
    // element manager itself never sees it visible.
    labelEditBox = new simGuiEditBox(elementName + "_editBox", 0, 0, 0, 0, "simGuiTreeViewBox_onItemLabelEdited");
    labelEditBox->setVisible(false);
    labelEditBox->disable();
    // Wheel events scroll the tree only while it is the manager's mouseElement, so a new tree can
    // take the wheel at once.
    if (g_guiManager) g_guiManager->mouseElement = this;
}

simGuiTreeViewBox::~simGuiTreeViewBox() { delete root; }

simGuiEditBox* simGuiTreeViewBox::editor() const {
    // The box is an element of its own that can go away before the tree does, so the stored
    // pointer is looked up in the manager before use. Callers must handle a null result.
    return labelEditBox && g_guiManager && g_guiManager->isElement(labelEditBox) ? labelEditBox : nullptr;
}

void simGuiTreeViewBox::notifySelection(simGuiTreeViewBoxItem* item) {
    if (!item) return;
    // The handler gets a pointer to this copy, which stays valid even if the script deletes the
    // item during the call.
    std::string text = item->text;
    callFunctionString(function, false, &pushGuiString, &text);
}

// Reports the current selection again; clicks and arrow keys set selectedItem first and then come
// through here.
void simGuiTreeViewBox::activate() {
    if (selectedItem) notifySelection(selectedItem);
}

// Non-empty text adds one more top-level item and keeps the existing ones, so setting "A" and then
// "B" leaves two rows. Only an empty text removes anything.
void simGuiTreeViewBox::setText(const std::string& text) {
    if (text.empty()) clear();
    else root->addChild(new simGuiTreeViewBoxItem(text, nullptr, false, this));
}

std::string simGuiTreeViewBox::getText() { return selectedItem ? selectedItem->text : std::string(); }

simGuiTreeViewBoxItem* simGuiTreeViewBox::getItem(int index) const { return root->getChild(index); }
// The searches start below the hidden root, which is never found, selected or renamed (its
// text is empty and its id random, so a search for "" or for a number could otherwise hit it).
simGuiTreeViewBoxItem* simGuiTreeViewBox::findItem(const std::string& key) {
    for (simGuiTreeViewBoxItem* child : root->children)
        if (simGuiTreeViewBoxItem* found = child->findItem(key)) return found;
    return nullptr;
}

simGuiTreeViewBoxItem* simGuiTreeViewBox::findItemById(int key) {
    for (simGuiTreeViewBoxItem* child : root->children)
        if (simGuiTreeViewBoxItem* found = child->findItemById(key)) return found;
    return nullptr;
}

// Asks each top-level branch in turn and stops at the first that reports a match. A null result
// can also mean that the item was found but its handler removed it from the tree.
simGuiTreeViewBoxItem* simGuiTreeViewBox::selectItem(const std::string& key, bool expand, bool notify) {
    simGuiTreeViewBoxItem* found = nullptr;
    for (simGuiTreeViewBoxItem* child : root->children)
        if ((found = child->selectItem(key, expand, notify)) != nullptr) break;
    // The handler may have emptied the tree.
    if (found && holds(found)) scrollTo(found);
    else found = nullptr;
    return found;
}

simGuiTreeViewBoxItem* simGuiTreeViewBox::setSelectedItem(simGuiTreeViewBoxItem* item, bool expand, bool notify) {
    if (!item || item == root || !root->contains(item)) return nullptr;
    // The selection is stored before the handler runs, so a script that asks for the selected item
    // gets the new one. Scrolling comes last because both the expansion and the handler can change
    // the row positions.
    selectedItem = item;
    if (expand) item->expand();
    if (notify) notifySelection(item);
    if (!holds(item)) return nullptr;
    scrollTo(item);
    return item;
}

simGuiTreeViewBoxItem* simGuiTreeViewBox::getSelectedItem(bool withChildren, bool withoutChildren) const {
    if (!selectedItem) return nullptr;
    const bool hasChildren = !selectedItem->children.empty();
    // With both flags false any selected item is returned, and so it is with both true. A single
    // flag limits the result to items that have children, or to items that have none.
    if ((withChildren && hasChildren) || (withoutChildren && !hasChildren) || (!withChildren && !withoutChildren))
        return selectedItem;
    return nullptr;
}

// Clears each of the tree's four item pointers that lies in the given branch, so that none
// outlives its item. With itemToEdit gone, the next draw also closes an open label editor.
void simGuiTreeViewBox::forget(simGuiTreeViewBoxItem* item) {
    if (item->contains(selectedItem)) selectedItem = nullptr;
    if (item->contains(hoverItem)) hoverItem = nullptr;
    if (item->contains(itemToEdit)) itemToEdit = nullptr;
    if (item->contains(itemBeingEdited)) itemBeingEdited = nullptr;
}

void simGuiTreeViewBox::removeItem(simGuiTreeViewBoxItem* item, bool selectParent) {
    if (!item || item == root) return;
    // forget walks the item's own branch after it has left the root, so the removal must leave the
    // item itself alive.
    if (root->removeItem(item, selectParent)) forget(item);
}

void simGuiTreeViewBox::clear() {
    for (simGuiTreeViewBoxItem* child : root->children) delete child;
    root->children.clear();
    // All four may point at items just deleted. The root stays, so the tree can be filled again at
    // once.
    selectedItem = hoverItem = itemToEdit = itemBeingEdited = nullptr;
}

void simGuiTreeViewBox::collapseAll() { root->collapseAll(); }

namespace {

int shownHeight(const simGuiTreeViewBoxItem* item) {
    int h = 0;
    // A collapsed child counts with its own row but not its descendants. Two 20-pixel rows, the
    // first open with one 20-pixel child, give 60; with the first collapsed they give 40.
    for (const simGuiTreeViewBoxItem* child : item->children) {
        h += child->rowHeight();
        if (!child->collapsed) h += shownHeight(child);
    }
    return h;
}

// Adds the rows shown before target to above; true once the target is reached.
bool heightBefore(const simGuiTreeViewBoxItem* item, const simGuiTreeViewBoxItem* target, int& above) {
    for (const simGuiTreeViewBoxItem* child : item->children) {
        // Returning before the target's own height is added leaves above at the target's top edge.
        // The true result also stops the callers up the recursion from adding the rows that
        // follow.
        if (child == target) return true;
        above += child->rowHeight();
        if (!child->collapsed && heightBefore(child, target, above)) return true;
    }
    return false;
}

}  // namespace

namespace {

// Searches collapsed branches as well, so a hidden item still counts as part of the tree.
bool holdsBelow(const simGuiTreeViewBoxItem* item, const void* pointer) {
    for (const simGuiTreeViewBoxItem* child : item->children)
        if (child == pointer || holdsBelow(child, pointer)) return true;
    return false;
}

}  // namespace

bool simGuiTreeViewBox::holds(const void* item) const { return item && holdsBelow(root, item); }

int simGuiTreeViewBox::contentHeight() const { return 20 + (root->collapsed ? 0 : shownHeight(root)); }

int simGuiTreeViewBox::contentAbove(const simGuiTreeViewBoxItem* item) const {
    if (!item || item == root || !root->contains(item) || item->isHidden()) return -1;
    // Starts from the same 20 pixels as contentHeight, so the first row gives 20 and a row after
    // one 20-pixel row gives 40.
    int above = 20;
    heightBefore(root, item, above);
    return above;
}

void simGuiTreeViewBox::scrollTo(simGuiTreeViewBoxItem* item) {
    const float H = static_cast<float>(getHeight());
    const int T = contentAbove(item);
    // Nothing to do when the whole content fits, or when the item has no shown row to scroll to.
    if (H > static_cast<float>(contentHeight()) || T < 0) return;
    // The offset moves in steps of 2 pixels until the row is in view; the number of steps is
    // computed rather than walked, so that no offset (however far off) makes a long loop.
    const double t = T, h = item->rowHeight(), height = H;
    double o = offset;
    // t - 15 is the row's top as draw lays it out, since the first row has t = 20 and is drawn at
    // 5. With t = 40 and an offset of 60, the row starts 35 pixels above the view; 18 steps of 2
    // bring the offset to 24, just above the row's top at 25.
    if (t - o - 15 < 0) {
        o -= 2 * std::ceil((o - (t - 15)) / 2);
        if (o < 0) o = 0;
    }
    if (t - o - 15 + h + 2 > height) {
        // For a box 100 high, t = 100 and a 20-pixel row at offset 0, the row's end plus 2 spare
        // pixels lies at 107. The 7 pixels too many round up to 4 steps, giving an offset of 8.
        o += 2 * std::ceil((t - 15 + h + 2 - height - o) / 2);
        if (o > height) o = height;
    }
    offset = static_cast<float>(o);
}

void simGuiTreeViewBox::onItemLabelEdited(simGuiTreeViewBoxItem* item, const std::string& newText) {
    if (!item || !root->contains(item) || item == root) return;
    item->text = newText;
    // Cleared before the script runs, so the next draw closes the editor even when no handler is
    // set or the handler fails.
    itemToEdit = nullptr;
    if (labelEditedFunction.empty() || !g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    // The stack is cut back to this height at the end, which also drops the looked-up global when
    // it is not a function and the call is skipped.
    const int top = lua_gettop(L);
    g_scriptManager->getGlobal(labelEditedFunction);
    if (lua_isfunction(L, -1)) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushnumber(L, item->id);
        lua_pushlstring(L, newText.data(), newText.size());
        // Protected: a failing handler is reported by the script host, never fatal.
        g_scriptManager->callFunction(3, 0, labelEditedFunction);
    }
    lua_settop(L, top);
}

void simGuiTreeViewBox::clampOffset() {
    // A NaN offset would pass both comparisons below unchanged, so it is reset first.
    if (!std::isfinite(offset)) offset = 0;
    const float content = static_cast<float>(contentHeight()), H = static_cast<float>(getHeight());
    // The lower end is handled first and zero last: content 300 in a box of 200 limits the offset
    // to 100, while content 100 gives -100 here, which the next line turns into 0.
    if (content < H + offset) offset = content - H;
    if (offset < 0) offset = 0;
}

simGuiTreeViewBoxItem* simGuiTreeViewBox::itemAt(float mouseY) {
    const float Y = static_cast<float>(getY());
    // Must match the layout in draw: the same starting pen of 5, the same row heights and the same
    // order, or the pointer would pick a different row from the one shown.
    float pen = 5;
    simGuiTreeViewBoxItem* found = nullptr;
    // Depth-first over the shown rows.
    std::vector<simGuiTreeViewBoxItem*> stack(root->children.rbegin(), root->children.rend());
    while (!stack.empty() && !found) {
        simGuiTreeViewBoxItem* item = stack.back();
        stack.pop_back();
        const float h = static_cast<float>(item->rowHeight());
        const float top = Y + pen - offset;
        // Both edges are exclusive, so a pointer exactly on the line between two rows hits
        // neither. A row that is not hoverable still ends the search, with no item found.
        if (top < mouseY && mouseY < top + h) {
            if (item->hoverable) found = item;
            break;
        }
        pen += h;
        // Children go on the stack in reverse so that the first is popped next, ahead of the
        // parent's following sibling.
        if (!item->collapsed) stack.insert(stack.end(), item->children.rbegin(), item->children.rend());
    }
    return found;
}

void simGuiTreeViewBox::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || queued || inputTaken()) return;
    simGuiElement::handleInputEvent(event);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const simMouse* mouse = g_input ? g_input->mouse : nullptr;
    const float content = static_cast<float>(contentHeight());
    if (scrollable) {
        if (event.type == simInputEvent::mouseWheel && g_guiManager && g_guiManager->mouseElement == this)
            offset += event.wheelBackward ? 32 : -32;
        // The drag is measured from the press point and added to the offset saved at the press, so
        // errors do not build up over many moves. With content 600 in a box of 200, each pixel of
        // drag scrolls 3.
        if (event.type == simInputEvent::mouseMove && partStates[2] == 2 && mouse && mouse->dragging[0] && H > 0)
            offset = content * (static_cast<float>(event.y) - static_cast<float>(mouse->pressY[0])) / H + offsetAtPress;
        // The thumb runs in the H - 32 pixels between the two 16-pixel end buttons. For H = 232,
        // content 400 and offset 100 it starts 66 pixels below Y and is 116 long.
        const float thumbTop = Y + 16 + (H - 32) * offset / content;
        const simGuiScrollParts parts = {
            X + W - 16, X + W, {Y, Y + H - 16, thumbTop}, {Y + 16, Y + H, thumbTop + (H - 32) * H / content}};
        bool pressed;
        int released;
        handleGuiScrollBarParts(event, parts, partStates, pressed, released);
        if (pressed) offsetAtPress = offset;
        if (released == 0) offset -= 20;
        if (released == 1) offset += 20;
        if (event.type == simInputEvent::mouseMove && X + W - 16 < event.x && event.x < X + W) hoverItem = nullptr;
    }
    // The wheel, drag and button steps above may overshoot, and itemAt needs the corrected offset
    // to find the row under the pointer.
    clampOffset();
    // While the thumb is held, moving over the rows neither changes the hover item nor selects
    // anything.
    if (partStates[2] != 2) {
        if (event.type == simInputEvent::mouseMove) {
            hoverItem = nullptr;
            const float right = X + W - 16 * (scrollable ? 1.0f : 0.0f);
            const float mx = static_cast<float>(event.x), my = static_cast<float>(event.y);
            if (X < mx && mx < right && Y < my && my < Y + H) hoverItem = itemAt(my);
        }
        if (event.type == simInputEvent::mouseButton && event.button == 0 && event.buttonState == 2 && hoverItem &&
            !(mouse && mouse->dragEnded[0])) {
            simGuiTreeViewBoxItem* item = hoverItem;
            bool expanded = false;
            if (!item->children.empty()) {
                if (item->collapsed) {
                    item->expand();
                    expanded = true;
                } else {
                    item->collapseAll();
                }
            }
            selectedItem = item;
            activate();
            // The handler may have changed the tree: the hover item is cleared with its item.
            if (expanded && hoverItem && !hoverItem->collapsed) hoverItem->expand();
            // Reads hoverItem rather than item, which the handler may have deleted; clear and
            // forget reset hoverItem in that case. The editor itself opens in the next draw.
            if (labelEditing && hoverItem) itemToEdit = hoverItem;
        }
    }
    // The arrow keys belong to an edit box while one has the focus, the tree's own label
    // editor included (Left and Right move its caret).
    const bool editing = g_guiManager && g_guiManager->isTextInputFocused();
    if (event.type == simInputEvent::key && event.keyState == 2 && selectedItem && !editing) {
        simGuiTreeViewBoxItem* s = selectedItem;
        const int code = event.code;
        if ((code == 38 || code == 40) && s->parent) {
            if (code == 38) {
                const int i = s->getIndexInParent();
                if (i > 0) {
                    // The row above is the last shown descendant of the previous sibling: if that
                    // sibling is open with children B and C, and C is closed, C is selected. A
                    // first child moves to its parent instead, but never to the hidden root.
                    s = s->parent->children[static_cast<size_t>(i - 1)];
                    while (!s->collapsed && !s->children.empty()) s = s->children.back();
                } else if (s->parent != root) {
                    s = s->parent;
                }
            } else {
                if (!s->collapsed && !s->children.empty()) {
                    s = s->children.front();
                } else {
                    simGuiTreeViewBoxItem* a = s;
                    simGuiTreeViewBoxItem* next = nullptr;
                    // Climbs until an ancestor has a following sibling, which is the next row
                    // shown. From the last child of A, where B follows A, this selects B.
                    while (a && a != root && !next) {
                        const int i = a->getIndexInParent();
                        if (a->parent && i + 1 < static_cast<int>(a->parent->children.size()))
                            next = a->parent->children[static_cast<size_t>(i + 1)];
                        else a = a->parent;
                    }
                    if (next) {
                        s = next;
                    } else {
                        while (s->parent && s->parent != root) s = s->parent;
                    }
                }
            }
            selectedItem = s;
            activate();
            // The handler called by activate may have emptied the tree or changed the selection,
            // so s is no longer used from here on.
            if (selectedItem && root->contains(selectedItem)) {
                simGuiTreeViewBoxItem* v = selectedItem;
                // rowTop and rowBottom are layout positions saved by drawItem without the scroll
                // offset, so the offset is subtracted to compare them with the view.
                if (v->rowTop - offset < 0) offset = v->rowTop - 5;
                if (v->rowBottom - offset > H) {
                    if (code == 38) offset += H - (v->rowTop - offset);
                    else offset += static_cast<float>(v->rowHeight());
                }
                if (offset < 0) offset = 0;
            }
        } else if (code == 39 || code == 37) {
            // Only this item's flag changes; its descendants keep theirs and reappear as they
            // were. The handler is called even when the flag already had this value.
            s->collapsed = code == 37;
            activate();
        }
    }
    if (labelEditing && itemBeingEdited) {
        if (simGuiEditBox* e = editor()) {
            // Shown only for the call; hidden again through the element's own setVisible, which
            // keeps the edit box's key focus (the edit box's would give it up).
            e->simGuiElement::setVisible(true);
            e->handleInputEvent(event);
            // The event may have run a script that removed the edit box, so it is looked up again
            // before being touched.
            if (g_guiManager && g_guiManager->isElement(e)) e->simGuiElement::setVisible(false);
        }
    }
}

// Draws one row and then its open children. pen is the next row's top before scrolling and is
// shared by the whole recursion, while stopped ends the walk for all remaining rows.
void simGuiTreeViewBox::drawItem(simGuiTreeViewBoxItem* item, float& pen, float indent, bool& stopped) {
    if (stopped) return;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float h = static_cast<float>(item->rowHeight());
    item->drawn = false;
    // Rows only go downwards, so once one starts at or below the bottom edge, none after it can be
    // seen.
    if (pen - offset >= H) {
        stopped = true;
        return;
    }
    // Rows above the view skip the drawing but still advance pen and visit their children, which
    // may reach into view.
    if (offset <= pen + h) {
        item->drawn = true;
        const float R = Y + pen - offset, M = R + h / 2;
        const float U = W - (scrollable ? 32.0f : 0.0f);
        const float icon = static_cast<float>(iconSize);
        // The label's left edge, counted from the box. A top-level row (indent 2) with a 32-pixel
        // image and children gets 2 + 7 + 35 + 22 = 66.
        float t = indent + 7;
        if (item->image) t += icon + 3;
        if (!item->children.empty()) t += 22;
        if (item == selectedItem || item == hoverItem)
            drawGuiFrame(simVector2(X + indent + 3, R), simVector2(X + U - 2, R + h), 3, guiWhiteColour(), 0);
        simFont* f = g_guiManager ? g_guiManager->getFontInSlot(item->bold ? 1 : 0) : nullptr;
        if (f && !item->text.empty()) {
            // Cut to the row's room: the longest start of the text that fits (the same cut as
            // dropping the last character while too wide, found in a few measurements even for
            // very long texts).
            float tw = 0, th = 0;
            measureGuiText(f, item->text, tw, th);
            // Kept because the measurements below overwrite th; the label is centred by the height
            // of its full text, however much is cut off.
            const float fullHeight = th;
            size_t count = item->text.size();
            if (tw + t > U) {
                size_t lo = 0, hi = count - 1;  // lo fits (or is 0), hi + 1 does not
                while (lo < hi) {
                    // Rounds up so that lo = mid always makes progress: with lo = 3 and hi = 4,
                    // rounding down would give 3 again and the loop would not end.
                    const size_t mid = (lo + hi + 1) / 2;
                    measureGuiText(f, item->text.substr(0, mid), tw, th);
                    if (tw + t > U) hi = mid - 1;
                    else lo = mid;
                }
                count = lo;
            }
            if (count > 0)
                f->drawText(item->text.substr(0, count), static_cast<float>(static_cast<int>(X + t)),
                            static_cast<float>(static_cast<int>(M - fullHeight / 2)), 0xFF000000u);
        }
        // Relative to the box and already scrolled; draw uses it to lay the edit box over the
        // label.
        item->labelRect[0] = t - 3;
        item->labelRect[1] = pen - offset;
        item->labelRect[2] = W - t;
        item->labelRect[3] = h;
        simRenderer* renderer = g_graphics ? g_graphics->renderer : nullptr;
        if (item->image && renderer)
            renderer->drawRectangle(simVector2(X + t - icon - 5, M - icon / 2), simVector2(X + t - 5, M + icon / 2),
                                    0xFFFFFFFFu, item->image);
        if (!item->children.empty()) {
            const std::string& imageName = item->collapsed ? item->collapsedImageName : item->expandedImageName;
            // A resource that is not a texture becomes null in the cast, so the expander falls
            // back to the skin's symbol, as it does when no image name is set.
            simTexture* expander =
                !imageName.empty() && g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(imageName, false))
                                                  : nullptr;
            if (expander && renderer) {
                renderer->drawRectangle(simVector2(X + indent, M - 10), simVector2(X + indent + 20, M + 10), 0xFFFFFFFFu,
                                        expander);
            } else if (g_guiManager && g_guiManager->getSkin()) {
                std::vector<simGuiQuad> q;
                const float u = item->collapsed ? 432.0f : 416.0f;
                appendSkinQuad(q, X + indent + 6, M - 5, X + indent + 18, M + 7, u, 16, u + 12, 28, 0xFFFFFFFFu);
                drawGuiQuads(q, g_guiManager->getSkin());
            }
        }
    }
    item->rowTop = pen;
    item->rowBottom = pen + h;
    pen += h;
    if (!item->collapsed)
        for (simGuiTreeViewBoxItem* child : item->children) drawItem(child, pen, indent + 20, stopped);
}

void simGuiTreeViewBox::draw() {
    if (!visible) return;
    updateState();
    // updateState may hide the element, so visibility is tested a second time.
    if (!visible) return;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    drawGuiFrame(simVector2(X, Y), simVector2(X + W, Y + H), 2, guiWhiteColour(), 0);
    clampOffset();
    const float content = static_cast<float>(contentHeight());
    // Kept for input handling, which uses this value until the next draw.
    scrollable = H < content;
    if (scrollable) {
        std::vector<simGuiQuad> q;
        // The thumb is passed as fractions of the content: for content 400, a box of 100 and
        // offset 100 it spans 0.25 to 0.5.
        drawGuiScrollBar(simVector2(X, Y), simVector2(X + W, Y + H), partStates[0], partStates[1], partStates[2],
                         offset / content, H / content + offset / content, q);
        if (g_guiManager && g_guiManager->getSkin()) drawGuiQuads(q, g_guiManager->getSkin());
    } else {
        offset = 0;
    }
    simRenderer* renderer = g_graphics ? g_graphics->renderer : nullptr;
    // Confines the rows to the area inside the 2-pixel frame, since partly scrolled rows are drawn
    // whole. The lower limit of 0 keeps a very small box from asking for a negative size.
    if (renderer) renderer->setViewport(getX() + 2, getY() + 2, std::max(0, getWidth() - 4), std::max(0, getHeight() - 4));
    float pen = 5;
    bool stopped = false;
    for (simGuiTreeViewBoxItem* item : root->children) drawItem(item, pen, 2, stopped);
    if (renderer) {
        float sw = 0, sh = 0;
        getScreenSize(sw, sh);
        // Goes back to the full screen so that the edit box and whatever is drawn next are not
        // confined to the tree.
        renderer->setViewport(0, 0, static_cast<int>(sw), static_cast<int>(sh));
    }
    simGuiEditBox* e = editor();
    // An edit that ended without a commit (Esc) closes the box and keeps the name; a commit has
    // already cleared itemToEdit through onItemLabelEdited.
    if (itemToEdit && itemToEdit == itemBeingEdited && e && e->getState() != simGuiEditBox::editing)
        itemToEdit = nullptr;
    if (itemToEdit) {
        // Runs once per edit, when the marked item changes: the box gets the item's current text
        // before editing begins. On later draws the user's typing must not be overwritten.
        if (itemToEdit != itemBeingEdited) {
            itemBeingEdited = itemToEdit;
            if (e) {
                e->enable();
                e->setVisible(true);
                e->setText(itemBeingEdited->text);
                e->beginEdit();
            }
        }
        if (e) {
            // The rows were laid out earlier in this same draw, so the box follows its row when
            // the tree scrolls.
            const float* r = itemBeingEdited->labelRect;
            e->x = x + static_cast<int>(r[0]);
            e->y = y + static_cast<int>(r[1]);
            e->width = static_cast<int>(r[2]) - (scrollable ? 24 : 0);
            e->height = static_cast<int>(r[3]);
            // When the row is scrolled out of view the box is not drawn, but the edit stays open.
            if (itemBeingEdited->drawn) {
                e->simGuiElement::setVisible(true);
                e->draw();
            }
            e->simGuiElement::setVisible(false);
        }
    } else {
        if (e) {
            e->setVisible(false);
            e->disable();
        }
        // Forgetting the item lets a later click on the same one count as a new edit and fill the
        // box again.
        itemBeingEdited = nullptr;
    }
}
