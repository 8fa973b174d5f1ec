/*
 * Keeps a list of items, tracks the pointer over the closed box or the open list, and draws both.
 * The selection is the inherited value, a float that holds an item index and is negative when
 * nothing is selected; toIndex turns it back into an index. The draw step runs layout, which
 * settles listTop, pageRows, visibleItems and the offset, and input handling then tests the
 * pointer against those numbers, so it works on the geometry of the last draw. A click on a
 * different item stores the new value first and then runs the function string.
 */
#include "engine/gui/simGuiComboBox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

namespace {

// Takes the texture corners in skin pixels and divides by 512, so a u of 128 becomes 0.25.
void skinQuad(std::vector<simGuiQuad>& quads, float x1, float y1, float x2, float y2, uint32_t colour, float u1,
              float v1, float u2, float v2) {
    simGuiQuad q;
    q.setTextured(simVector2(x1, y1), simVector2(x2, y2), colour, u1 / 512.0f, v1 / 512.0f, u2 / 512.0f, v2 / 512.0f);
    quads.push_back(q);
}

// Converting a NaN or an out-of-range double to int is undefined in C++, so NaN becomes 0 and
// large values stop at one billion either way. The cast truncates toward zero: -0.5 gives 0, which
// is why callers also test the sign of value itself.
int toIndex(double v) {
    if (std::isnan(v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<int>(v);
}

}  // namespace

simGuiComboBox::simGuiComboBox(const std::string& elementName, int px, int py, int w, int h, const std::string&,
                               const std::string&, const std::string&, const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), function(functionString) {}

// The returned pointer points into the items vector, so it holds only until the list next grows or
// shrinks. Use it at once to fill in columns or flags, and do not store it.
simGuiComboBoxItem* simGuiComboBox::addItem(const std::string& text, bool bold, simTexture* image, float barFraction) {
    simGuiComboBoxItem item;
    item.text = text;
    item.bold = bold;
    item.image = image;
    item.barFraction = barFraction;
    item.index = getItemCount();
    items.push_back(item);
    return &items.back();
}

simGuiComboBoxItem* simGuiComboBox::getItem(int index) {
    return index >= 0 && index < getItemCount() ? &items[static_cast<size_t>(index)] : nullptr;
}

// An index outside the list is ignored. The fraction is stored as given; draw skips a bar at 0 or
// below and caps it at full width above 1.
void simGuiComboBox::setItemValue(int index, float fraction) {
    if (simGuiComboBoxItem* item = getItem(index)) item->barFraction = fraction;
}

simGuiComboBoxItem* simGuiComboBox::findItem(const std::string& text) {
    for (auto& item : items)
        if (item.text == text) return &item;
    return nullptr;
}

// With duplicate texts the first match wins. When nothing matches, -1 is returned and the old
// selection stays.
int simGuiComboBox::selectItem(const std::string& text, bool notify) {
    int found = -1;
    for (int i = 0; i < getItemCount(); ++i) {
        if (items[static_cast<size_t>(i)].text == text) {
            found = i;
            break;
        }
    }
    if (found >= 0) value = static_cast<float>(found);
    if (notify) activate();
    return found;
}

// The last item is moved into the gap instead of shifting the rest, so the order of the list
// changes. The list is closed and the hover dropped because both refer to the old positions.
void simGuiComboBox::removeItem(int index) {
    if (index < 0 || index >= getItemCount()) return;
    const int last = getItemCount() - 1;
    items[static_cast<size_t>(index)] = items.back();
    items.pop_back();
    open = false;
    state = 0;
    hoverItem = -1;
    // The last item now sits in the removed one's place: a selection of it follows it there. A
    // removed selection falls back to the first item, or to none when the list is empty.
    const int count = getItemCount();
    // With A, B, C, D and index 1 removed, D moves to place 1: a selection of 3 becomes 1, a
    // selection of 1 becomes removedSelection, and 0 or 2 stay. The removed index is tested first,
    // so that removing the last item itself counts as a removed selection and not as a move.
    auto follow = [&](int selection, int removedSelection) {
        if (selection == index) return count > 0 ? removedSelection : -1;
        if (selection == last) return index;
        return selection < 0 || selection >= count ? -1 : selection;
    };
    // A negative value means no selection and is left alone, so removing an item never creates
    // one.
    if (value >= 0) value = static_cast<float>(follow(toIndex(value), 0));
    // The item shown before the pilot's last choice, which a cancelled choice returns to.
    previousValue = follow(previousValue, -1);
}

// Searches from the end, so among duplicates the last one goes, while findItem and selectItem take
// the first.
void simGuiComboBox::removeItemByText(const std::string& text) {
    for (int i = getItemCount() - 1; i >= 0; --i) {
        if (items[static_cast<size_t>(i)].text == text) {
            removeItem(i);
            return;
        }
    }
}

// An empty text empties the list; other text is appended as a plain item, without replacing or
// selecting anything.
void simGuiComboBox::setText(const std::string& newText) {
    if (newText.empty()) items.clear();
    else addItem(newText, false, nullptr, 0);
}

// The sign is checked on value and not on index, since a fraction just below zero truncates to
// index 0. An index past the end gives an empty string.
std::string simGuiComboBox::getText() {
    const int index = toIndex(value);
    return (value >= 0 && index < getItemCount()) ? items[static_cast<size_t>(index)].text : std::string();
}

// The row limit goes back to 10 as well, so a caller that wants another maximumVisible must set it
// again afterwards. The value is not touched, and getText returns an empty string until the list
// has an item at that index again.
void simGuiComboBox::clear() {
    items.clear();
    state = 0;
    open = false;
    hoverItem = -1;
    maximumVisible = 10;
    offset = 0;
    scrollableList = false;
    partStates[0] = partStates[1] = partStates[2] = 0;
}

void simGuiComboBox::activate() { callFunctionString(function, false); }

void simGuiComboBox::layout() {
    const int count = getItemCount();
    float screenW, screenH;
    getScreenSize(screenW, screenH);
    const int Y = getY(), H = getHeight();
    pageRows = std::max(1, maximumVisible);
    visibleItems = std::min(count, pageRows);
    // The 20 extra pixels leave room for the list frame's margins. A box at Y 500 with H 25 and
    // ten rows needs 500 + 25 + 20 + 300 = 845, so on a 768-pixel screen it opens upward, with
    // listTop at 500 + 12.5 - 300 - 45, cut to 167.
    opensUpward = static_cast<float>(Y + H + 20 + visibleItems * itemHeight) > screenH;
    if (opensUpward && Y + H / 2.0f - static_cast<float>(visibleItems * itemHeight) - 45 < 0) {
        // Neither below nor above the box is there room for the whole list (a box at the middle
        // of a low window): it opens on the side with more room, with as many rows as fit there
        // and a scroll bar, so that no row lies outside the window where it could not be chosen.
        const int below = static_cast<int>(std::floor((screenH - static_cast<float>(Y + H + 20)) / itemHeight));
        const int above = static_cast<int>(std::floor((Y + H / 2.0f - 45) / itemHeight));
        // On a 400-pixel screen with Y 180 and H 26, below is 174 / 30 = 5 rows and above is 148 /
        // 30 = 4, so the list opens downward with a page of 5. Equal room also opens downward, and
        // the page never drops under one row.
        opensUpward = above > below;
        pageRows = std::max(1, std::min(pageRows, std::max(above, below)));
        visibleItems = std::min(count, pageRows);
    }
    // Input handling changes offset without limits, and these lines bring it back into range. With
    // 12 items and a page of 10, an offset of 5 becomes 2, which leaves the last page full.
    if (offset < 0) offset = 0;
    if (count > pageRows && offset + pageRows > count) offset = count - pageRows;
    if (count <= pageRows) offset = 0;
    listTop = opensUpward ? static_cast<int>(Y + H / 2.0f - visibleItems * itemHeight - 45) : Y + H;
    scrollableList = count > pageRows;
}

void simGuiComboBox::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || queued || inputTaken()) {
        state = 0;
        return;
    }
    simGuiElement::handleInputEvent(event);
    // The flag of the previous event is kept for one more event, so that a button event arriving
    // right after a scroll is not taken as a click on an item.
    scrolledBefore = scrolled;
    scrolled = false;
    const int X = getX(), Y = getY(), W = getWidth(), H = getHeight();
    const int count = getItemCount();
    simMouse* mouse = g_input ? g_input->mouse : nullptr;
    if (scrollableList && count > 0) {
        if (event.type == simInputEvent::mouseWheel && g_guiManager && g_guiManager->mouseElement == this)
            offset += event.wheelBackward ? 1 : -1;
        if (event.type == simInputEvent::mouseMove && partStates[2] == 2 && mouse && mouse->dragging[0]) {
            // The drag is measured from the press and added to the offset saved then, so rounding
            // does not build up from move to move. With 20 items and a page of 10, dragging 30
            // pixels gives 30 / 300 * 20 = 2 rows.
            offset = toIndex(static_cast<double>(event.y - mouse->pressY[0]) / (pageRows * itemHeight) * count +
                             offsetAtPress);
            scrolled = true;
        }
        // Part 0 is the arrow at the top, part 1 the arrow at the bottom and part 2 the thumb
        // between them. The thumb covers the share of the list on the page: with 20 items, 10 rows
        // and offset 5, it runs from 65 to 195 of the 260-pixel track.
        simGuiScrollParts parts;
        parts.left = static_cast<float>(X + W - 16);
        parts.right = static_cast<float>(X + W + 10);
        parts.top[0] = static_cast<float>(listTop);
        parts.bottom[0] = static_cast<float>(listTop + 16);
        parts.top[1] = static_cast<float>(listTop + visibleItems * itemHeight + 14);
        parts.bottom[1] = static_cast<float>(listTop + visibleItems * itemHeight + 30);
        const float T = static_cast<float>(listTop + 16), L = static_cast<float>(pageRows * itemHeight - 40);
        parts.top[2] = T + L * static_cast<float>(offset) / count;
        parts.bottom[2] = T + L * static_cast<float>(pageRows + offset) / count;
        bool pressed;
        int released;
        handleGuiScrollBarParts(event, parts, partStates, pressed, released);
        if (pressed) offsetAtPress = offset;
        if (released == 0) offset -= 1;
        if (released == 1) offset += 1;
        if (released >= 0) scrolled = true;
    }
    // The first row starts 16 pixels below listTop. The frame is one row height taller than the
    // rows, which leaves the other 14 pixels under the last one.
    const int listItemsTop = listTop + 16, listItemsBottom = listTop + 16 + visibleItems * itemHeight;
    if (event.type == simInputEvent::mouseMove) {
        const bool overX = X < event.x && event.x < X + W;
        const bool overBox = !open && Y < event.y && event.y < Y + H;
        const bool overList = open && listItemsTop < event.y && event.y < listItemsBottom;
        state = overX && (overBox || overList) ? 1 : 0;
        if (open) {
            hoverItem = -1;
            // The rows stop 16 pixels earlier when there is a scroll bar, so pointing at the bar
            // highlights no item.
            const int right = X + W - 16 * (scrollableList ? 1 : 0) - 5;
            if (X + 5 < event.x && event.x < right && listItemsTop < event.y && event.y < listItemsBottom) {
                // With listTop 200, offset 3 and the pointer at y 290, this is 74 / 30 = 2, plus
                // 3, so item 5. The range test is needed because offset may be out of bounds until
                // the next layout. A disabled item leaves hoverItem at -1, so clicking it closes
                // the list without choosing.
                int item = (event.y - listTop - 16) / itemHeight + offset;
                if (item >= 0 && item < count && items[static_cast<size_t>(item)].enabled) hoverItem = item;
            }
        }
    }
    // An arrow in state 1 or 2, or a thumb in state 2, counts as scrolling, which keeps a click on
    // the bar from choosing an item or closing the list.
    if (open && scrollableList && (partStates[0] == 2 || partStates[1] == 2 || partStates[2] == 2 ||
                                   partStates[0] == 1 || partStates[1] == 1))
        scrolled = true;
    const bool endsDrag = mouse && mouse->dragEnded[0];
    bool clickTaken = false;
    // A release that ends a drag is ignored, but a press always counts. While the list is open a
    // click anywhere is handled here, so one outside the list closes it.
    if (event.type == simInputEvent::mouseButton && event.button == 0 && !scrolled && !scrolledBefore &&
        !(endsDrag && event.buttonState != 1) && (state == 1 || state == 3 || open)) {
        clickTaken = true;
        if (event.buttonState == 1) {
            if (g_guiManager) g_guiManager->bringToFront(this);
            state = 3;
        } else if (event.buttonState == 2) {
            state = 0;
            if (open && hoverItem >= 0 && hoverItem < count) {
                const int old = toIndex(value);
                value = static_cast<float>(hoverItem);
                // Choosing the item already selected only closes the list: previousValue stays and
                // the function is not called.
                if (hoverItem != old) {
                    previousValue = old;
                    activate();
                }
            }
            open = !open;
            if (open && g_guiManager) g_guiManager->bringToFront(this);
        }
    }
    // The click that closes the list belongs to the combo box too: nothing behind the list
    // reacts to it.
    if (state == 1 || open || clickTaken) setInputTaken();
}

// A square image larger than 25 shrinks on both sides, so 64 x 64 becomes 25 x 25. Other shapes
// are limited on each axis separately and may be squeezed: 100 x 50 in a box 120 wide becomes 85 x
// 25. The image must not be null.
void simGuiComboBox::imageSize(const simTexture* image, float& w, float& h) {
    w = static_cast<float>(image->width);
    h = static_cast<float>(image->height);
    if (w == h && w > 25) w = h = 25;
    if (h > 25) h = 25;
    if (w > static_cast<float>(getWidth() - 35)) w = static_cast<float>(getWidth() - 35);
}

void simGuiComboBox::draw() {
    if (!visible) return;
    updateState();
    // Tested again because updateState may have changed the visibility.
    if (!visible) return;
    layout();
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float top = static_cast<float>(listTop);
    simColour white;
    white.set(255, 255, 255, 255);
    simTexture* skin = g_guiManager ? g_guiManager->getSkin() : nullptr;
    simRenderer* renderer = g_graphics ? g_graphics->renderer : nullptr;
    if (open) {
        simDrawTrace::add(simDrawTrace::reach, "drop-down", X + 3, top, X + W - 3, top + (visibleItems + 1) * itemHeight);
        drawGuiFrame(simVector2(X + 3, top), simVector2(X + W - 3, top + (visibleItems + 1) * itemHeight), 2, white,
                     0);
    }
    // U and V pick the skin cell, and later tests override earlier ones: disabled beats flashing,
    // which beats pressed or open, which beats hovered.
    float U = 128, V = 96;
    if (state == 1) U = 192;
    if (state == 3 || open) U = 256;
    if (flashing && flashPhase) U = 32, V = 0;
    if (!enabled) U = 320, V = 96;
    std::vector<simGuiQuad> quads;
    const uint32_t c = 0xFFFFFFFFu;
    // The box is nine pieces: corners of fixed size, and edges and centre stretched from strips
    // one skin pixel thick, so any width or height keeps its borders sharp.
    skinQuad(quads, X, Y, X + 16, Y + 12, c, U, V, U + 16, V + 12);
    skinQuad(quads, X, Y + H - 12, X + 16, Y + H, c, U, V + 12, U + 16, V + 23);
    skinQuad(quads, X, Y + 12, X + 16, Y + H - 12, c, U, V + 12, U + 16, V + 13);
    skinQuad(quads, X + W - 32, Y, X + W, Y + 12, c, U + 32, V, U + 64, V + 12);
    skinQuad(quads, X + W - 32, Y + H - 12, X + W, Y + H, c, U + 32, V + 12, U + 64, V + 23);
    skinQuad(quads, X + W - 32, Y + 12, X + W, Y + H - 12, c, U + 32, V + 12, U + 64, V + 13);
    skinQuad(quads, X + 16, Y, X + W - 32, Y + 12, c, U + 15, V, U + 16, V + 12);
    skinQuad(quads, X + 16, Y + H - 12, X + W - 32, Y + H, c, U + 15, V + 12, U + 16, V + 23);
    skinQuad(quads, X + 16, Y + 12, X + W - 32, Y + H - 12, c, U + 15, V + 12, U + 16, V + 13);
    const float arrowU = open ? 400.0f : 384.0f;
    skinQuad(quads, X + W - 18, Y + H / 2 - 6, X + W - 6, Y + H / 2 + 6, c, arrowU, 96, arrowU + 12, 108);
    if (skin) drawGuiQuads(quads, skin);
    // The button that opens the list: the face right of X + W - 32, its arrow drawn on it.
    simDrawTrace::add(simDrawTrace::control, "drop-down button", X + W - 32, Y, X + W, Y + H);

    const int count = getItemCount();
    auto itemFont = [](const simGuiComboBoxItem& item) {
        return g_guiManager ? g_guiManager->getFontInSlot(item.bold ? 1 : 0) : nullptr;
    };
    const int selected = toIndex(value);
    if (count > 0 && value >= 0 && selected < count) {
        const simGuiComboBoxItem& item = items[static_cast<size_t>(selected)];
        float pen = X + 10;
        if (item.image && renderer) {
            float iw, ih;
            imageSize(item.image, iw, ih);
            renderer->drawRectangle(simVector2(X + 8, Y + 13 - ih / 2), simVector2(X + 8 + iw, Y + 13 + ih / 2), c,
                                    item.image);
            pen += iw;
        }
        if (simFont* f = itemFont(item)) {
            float tw, th;
            measureGuiText(f, item.text, tw, th);
            f->drawText(item.text, static_cast<float>(static_cast<int>(pen)),
                        static_cast<float>(static_cast<int>(Y + 13 - th / 2)), enabled ? 0xFF000000u : 0x64000000u);
        }
    }
    if (!open) return;
    const float Wi = std::max(W, 78.0f) - (scrollableList ? 10.0f : 0.0f);
    std::vector<simGuiQuad> bars;
    // Highlights and bars go in a first pass and images and texts in a second, so that no bar
    // covers a text. The bars are collected and drawn in one call without a texture.
    for (int k = 0; k < visibleItems && offset + k < count; ++k) {
        const int index = offset + k;
        const simGuiComboBoxItem& item = items[static_cast<size_t>(index)];
        const float R = top + 16 + static_cast<float>(itemHeight * k);
        if (index == hoverItem) drawGuiFrame(simVector2(X + 5, R), simVector2(X + Wi - 5, R + itemHeight), 3, white, 0);
        if (item.barFraction > 0) {
            simGuiQuad q;
            // For a box 150 wide without a scroll bar, a fraction of 0.5 gives a bar of 140 * 0.5
            // = 70 pixels.
            q.setTextured(simVector2(X + 5, R), simVector2(X + 5 + (Wi - 10) * std::min(item.barFraction, 1.0f), R + itemHeight),
                          0x9BFF0000u, 0, 0, 0, 0);
            bars.push_back(q);
        }
    }
    if (!bars.empty() && renderer) renderer->drawRectangles(bars, nullptr);
    for (int k = 0; k < visibleItems && offset + k < count; ++k) {
        const simGuiComboBoxItem& item = items[static_cast<size_t>(offset + k)];
        const float R = top + 16 + static_cast<float>(itemHeight * k);
        float pen = X + 15;
        if (item.image && renderer) {
            float iw, ih;
            imageSize(item.image, iw, ih);
            renderer->drawRectangle(simVector2(X + 8, R + 15 - ih / 2), simVector2(X + 8 + iw, R + 15 + ih / 2), c,
                                    item.image);
            pen += iw;
        }
        if (simFont* f = itemFont(item)) {
            float tw, th;
            measureGuiText(f, item.text, tw, th);
            const bool dim = !enabled || !item.enabled;
            f->drawText(item.text, static_cast<float>(static_cast<int>(pen)),
                        static_cast<float>(static_cast<int>(R + 15 - th / 2)), dim ? 0x64000000u : 0xFF000000u);
        }
    }
    if (scrollableList && skin) {
        std::vector<simGuiQuad> scroll;
        // scrollableList means count is greater than pageRows, so the divisions never meet a zero
        // count.
        drawGuiScrollBar(simVector2(X, top), simVector2(X + W, top + (pageRows + 1) * itemHeight), partStates[0],
                         partStates[1], partStates[2], static_cast<float>(offset) / count,
                         static_cast<float>(pageRows + offset) / count, scroll);
        drawGuiQuads(scroll, skin);
    }
}
