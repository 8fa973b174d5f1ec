/*
 * Keeps rows of text, each with an icon pointer and a data record, in three parallel vectors that
 * have to stay the same length, and lets the user scroll them and choose one. Input and drawing
 * depend on each other: draw() clamps the offset and decides whether the list is scrollable, and
 * handleInputEvent() relies on that result for the wheel and the thumb drag, moving the offset
 * without clamping it. A mouse move records the hovered row, and a later left release turns it
 * into the selection. Choosing a row ends in activate(), which hands the row text to the script
 * function.
 */
#include "engine/gui/simGuiListBox.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

namespace {

// Pushes the argument that activate() supplies through the context pointer. A null context means
// that no valid row is selected, and the script gets nil.
void pushRowText(void* context) {
    lua_State* L = g_scriptManager->getState();
    const std::string* text = static_cast<const std::string*>(context);
    if (text) lua_pushlstring(L, text->data(), text->size());
    else lua_pushnil(L);
}

int toRow(double v) {
    if (std::isnan(v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<int>(v);
}

}  // namespace

simGuiListBox::simGuiListBox(const std::string& elementName, int px, int py, int w, int h, const std::string& stored,
                             const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), function(functionString), storedText(stored) {
    if (g_guiManager) {
        g_guiManager->mouseElement = this;
        g_guiManager->keyFocusList = this;
    }
}

int simGuiListBox::addItem(const std::string& text) {
    rows.push_back(text);
    // The other two vectors grow with the rows, so a new row starts with no icon and a default
    // record.
    rowPointers.resize(rows.size(), nullptr);
    rowData.resize(rows.size());
    return static_cast<int>(rows.size()) - 1;
}

void simGuiListBox::setText(const std::string& newText) {
    if (newText != simGuiClearCommand) {
        addItem(newText);
        return;
    }
    rows.clear();
    rowPointers.clear();
    rowData.clear();
    hoverRow = -1;
}

std::string simGuiListBox::getText() {
    int index = toRow(value);
    if (value >= 0 && index >= 0 && index < getTextCount()) return rows[static_cast<size_t>(index)];
    return std::string();
}

void simGuiListBox::clear() {
    rows.clear();
    rowPointers.clear();
    rowData.clear();
    value = -1;
    hoverRow = -1;
    offset = 0;
    scrollable = false;
}

// Fills the gap with the last row instead of shifting, so the row order changes: removing index 1
// from A, B, C, D leaves A, D, C and returns 4. The selection goes to row 0 without a call to the
// script function. An index out of range changes nothing.
int simGuiListBox::removeItem(int index) {
    const int count = getTextCount();
    if (index < 0 || index >= count) return count;
    const size_t i = static_cast<size_t>(index), last = rows.size() - 1;
    rows[i] = rows[last];
    rowPointers[i] = rowPointers[last];
    rowData[i] = rowData[last];
    rows.pop_back();
    rowPointers.pop_back();
    rowData.pop_back();
    hoverRow = -1;
    value = 0;
    return count;
}

void simGuiListBox::_scrollToShow(int index) {
    const int visible = visibleRows();
    // With 5 visible rows and offset 0, showing index 7 gives 7 - 5 + 1 = 3, so rows 3 to 7 are in
    // view.
    if (index >= offset + visible) offset = index - visible + 1;
}

void simGuiListBox::setSelectedIndex(int index) {
    // The value is stored before activate(), which reads it to find the row text. An index outside
    // the rows is stored as well, and the script then receives nil.
    value = static_cast<float>(index);
    activate();
    _scrollToShow(index);
}

void simGuiListBox::selectItem(const std::string& text) {
    // The loop goes on after a match, so with duplicate texts each matching row is activated in
    // turn. The count is read again on each pass because the script function may change the rows.
    for (int i = 0; i < getTextCount(); ++i) {
        if (rows[static_cast<size_t>(i)] != text) continue;
        value = static_cast<float>(i);
        activate();
        _scrollToShow(i);
    }
}

void simGuiListBox::setItemPointer(simTexture* pointer, int index) {
    if (index >= 0 && index < getTextCount()) rowPointers[static_cast<size_t>(index)] = pointer;
}

void simGuiListBox::setItemData(int index, const simGuiItemData& data) {
    if (index >= 0 && index < getTextCount()) rowData[static_cast<size_t>(index)] = data;
}

simGuiItemData simGuiListBox::getItemData(int index) const {
    if (index >= 0 && index < getTextCount()) return rowData[static_cast<size_t>(index)];
    return simGuiItemData();
}

void simGuiListBox::activate() {
    int index = toRow(value);
    const bool valid = value >= 0 && index >= 0 && index < getTextCount();
    // The text is copied so that the pointer handed on stays good even if the script function
    // removes the row.
    std::string text = valid ? rows[static_cast<size_t>(index)] : std::string();
    callFunctionString(function, false, &pushRowText, valid ? &text : nullptr);
}

int simGuiListBox::rowHeight() const {
    // The first row's icon decides the height for the whole list: 25 + 4 = 29 with the default
    // image size, otherwise 20. The floor of 1 matters because visibleRows() and the hover
    // calculation divide by this.
    int h = (!rowPointers.empty() && rowPointers[0]) ? imageSize + 4 : 20;
    return h > 0 ? h : 1;
}

int simGuiListBox::textIndent() const { return (!rowPointers.empty() && rowPointers[0]) ? imageSize + 10 : 5; }

int simGuiListBox::visibleRows() const { return height / rowHeight(); }

bool simGuiListBox::hasKeyboardFocus() const {
    return g_guiManager && g_guiManager->keyFocusList == this && !g_guiManager->focusedEditBox;
}

void simGuiListBox::handleInputEvent(const simInputEvent& event) {
    const int X = getX(), Y = getY(), W = getWidth(), H = getHeight();
    // A left press inside takes the arrow keys; one anywhere else gives them up.
    if (g_guiManager && event.type == simInputEvent::mouseButton && event.button == 0 && event.buttonState == 1) {
        // This runs ahead of the early return below, so that a hidden or disabled list still gives
        // up the arrow keys on a press.
        const bool inside = X < event.x && event.x < X + W && Y < event.y && event.y < Y + H;
        if (inside && visible && enabled && !queued && !inputTaken()) g_guiManager->keyFocusList = this;
        else if (g_guiManager->keyFocusList == this) g_guiManager->keyFocusList = nullptr;
    }
    if (!visible || !enabled || queued || inputTaken()) {
        // The pointer is over something else: no row stays hovered for a later click.
        if (event.type == simInputEvent::mouseMove) hoverRow = -1;
        return;
    }
    simGuiElement::handleInputEvent(event);
    const int count = getTextCount();
    simMouse* mouse = g_input ? g_input->mouse : nullptr;
    if (scrollable && count > 0) {
        if (event.type == simInputEvent::mouseWheel && g_guiManager && g_guiManager->mouseElement == this)
            offset += event.wheelBackward ? 1 : -1;
        if (event.type == simInputEvent::mouseMove && partStates[2] == 2 && mouse && mouse->dragging[0] && H > 64) {
            // The grab is the distance from the thumb's top to the press, which keeps the thumb
            // from jumping to the pointer. With H 264, 50 rows and offset 10 at the press, the
            // thumb's top is 32 + 200 * 10 / 50 = 72 below Y. A press at 80 gives a grab of 8, and
            // moving to 120 gives offset 50 * (120 - 32 - 8) / 200 = 20.
            const double grab = mouse->pressY[0] - (Y + 32 + static_cast<double>(H - 64) * offsetAtPress / count);
            offset = toRow(count * (event.y - Y - 32 - grab) / (H - 64));
        }
    }
    // Part 0 is the upper arrow, part 1 the lower arrow and part 2 the thumb. The arrows take 32
    // pixels each, which leaves a track of H - 64.
    simGuiScrollParts parts;
    parts.left = static_cast<float>(X + W - 26);
    parts.right = static_cast<float>(X + W);
    parts.top[0] = static_cast<float>(Y);
    parts.bottom[0] = static_cast<float>(Y + 32);
    parts.top[1] = static_cast<float>(Y + H - 32);
    parts.bottom[1] = static_cast<float>(Y + H);
    // An empty list counts as one row here, so that the thumb position does not divide by zero.
    const float rowsShown = count > 0 ? static_cast<float>(count) : 1.0f;
    parts.top[2] = static_cast<float>(Y + 32) + static_cast<float>(H - 64) * static_cast<float>(offset) / rowsShown;
    parts.bottom[2] =
        static_cast<float>(Y + 64) + static_cast<float>(H - 64) * static_cast<float>(H / 32 + offset) / rowsShown;
    bool pressed;
    int released;
    handleGuiScrollBarParts(event, parts, partStates, pressed, released);
    if (pressed) offsetAtPress = offset;
    if (released == 0) offset -= 1;
    if (released == 1) offset += 1;

    // While the thumb is held, rows are neither hovered nor chosen, even when the pointer strays
    // over them.
    if (partStates[2] != 2) {
        if (event.type == simInputEvent::mouseMove) {
            hoverRow = -1;
            if (X < event.x && event.x < X + W - 25 && Y < event.y && event.y < Y + H) {
                // Rows start 8 pixels below the top edge. With row height 20 and offset 3, a
                // pointer 50 pixels below Y gives (50 - 8) / 20 = 2, so row 5. Separators are left
                // out, which also makes them impossible to click.
                int row = (event.y - Y - 8) / rowHeight() + offset;
                if (row >= 0 && row < count && !rows[static_cast<size_t>(row)].empty()) hoverRow = row;
            }
        }
        // A release that finishes a drag is not a click and must not choose a row. The hovered row
        // comes from an earlier event, so its range is tested again below.
        const bool endsDrag = mouse && mouse->dragEnded[0];
        const bool overRows = X < event.x && event.x < X + W - 25 && Y < event.y && event.y < Y + H;
        if (event.type == simInputEvent::mouseButton && event.button == 0 && event.buttonState == 2 && !endsDrag &&
            overRows && hoverRow >= 0 && hoverRow < count) {
            value = static_cast<float>(hoverRow);
            setValue(value);
            activate();
        }
    }
    // Up and Down move only the list the user last clicked, and none while an edit box is
    // taking the keys.
    if (event.type == simInputEvent::key && (event.keyState == 2 || event.keyState == 0) && hasKeyboardFocus()) {
        // The selection stops at both ends. Down from -1 reaches row 0, while in an empty list -1
        // is not below count - 1 and nothing happens.
        if (event.code == 38 && value > 0) {
            setValue(value - 1);
            activate();
        } else if (event.code == 40 && value < count - 1) {
            setValue(value + 1);
            activate();
        }
    }
}

void simGuiListBox::draw() {
    if (!visible) return;
    updateState();
    if (!visible) return;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    simColour white;
    white.set(255, 255, 255, 255);
    drawGuiFrame(simVector2(X, Y), simVector2(X + W, Y + H), 2, white, 0);
    const int count = getTextCount();
    const int visible = visibleRows();
    // The offset stays within the rows: a list emptied and refilled with fewer rows than a page
    // starts at its first row again (it cannot be scrolled back, having no scroll bar).
    if (offset > std::max(0, count - visible)) offset = std::max(0, count - visible);
    if (offset < 0) offset = 0;
    scrollable = count > visible;
    if (scrollable && g_guiManager && g_guiManager->getSkin()) {
        std::vector<simGuiQuad> quads;
        // The thumb covers the visible share of the rows: with 50 rows, 5 visible and offset 10 it
        // runs from 0.2 to 0.3 of the track.
        drawGuiScrollBar(simVector2(X, Y), simVector2(X + W, Y + H), partStates[0], partStates[1], partStates[2],
                         static_cast<float>(offset) / count, static_cast<float>(visible + offset) / count, quads);
        drawGuiQuads(quads, g_guiManager->getSkin());
    }
    const float rh = static_cast<float>(rowHeight());
    const int selected = toRow(value);
    const float right = scrollable ? X + W - 34 : X + W - 2;
    // The frames get a pass of their own before the icons and texts, so that they lie behind them.
    for (int k = 0; k < visible && offset + k < count; ++k) {
        const int row = offset + k;
        const float top = Y + 8 + static_cast<float>(k) * rh;
        if (row == selected || row == hoverRow)
            drawGuiFrame(simVector2(X + 2, top), simVector2(right, top + rh), 3, white, 0);
    }
    simRenderer* renderer = g_graphics ? g_graphics->renderer : nullptr;
    simFont* f = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
    const float indent = static_cast<float>(textIndent());
    const float size = static_cast<float>(imageSize);
    for (int k = 0; k < visible && offset + k < count; ++k) {
        const size_t row = static_cast<size_t>(offset + k);
        const float top = Y + 8 + static_cast<float>(k) * rh;
        if (rowPointers[row] && renderer)
            renderer->drawRectangle(simVector2(X + 5, top + rh / 2 - size / 2),
                                    simVector2(X + 5 + size, top + rh / 2 + size / 2), 0xFFFFFFFFu, rowPointers[row]);
        if (rows[row].empty()) {
            if (renderer)
                renderer->drawRectangle(simVector2(X + 4, top + rh / 2), simVector2(X + W - 4, top + rh / 2 + 1),
                                        0x9B000000u, nullptr);
            continue;
        }
        if (f) {
            float tw, th;
            measureGuiText(f, rows[row], tw, th);
            // The vertical position is cut to a whole pixel, since half the height difference is
            // often fractional.
            f->drawText(rows[row], X + indent, static_cast<float>(static_cast<int>(top + rh / 2 - th / 2)),
                        0xFF000000u);
        }
    }
}
