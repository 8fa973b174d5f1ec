/*
 * Shows columns of cells under a 25-pixel title row and scrolls them by whole rows.
 * handleInputEvent changes scrollOffset, hoverRow and the selected row in value; draw paints the
 * frame, row bands, titles and scroll bar from them and has layoutCells move the cells' elements
 * to match. draw also sets scrollable, so the scroll bar takes input once a draw has found more
 * rows than fit. The table owns its columns and through them the cell records, while the elements
 * belong to a named collection; clear releases both.
 */
#include "engine/gui/simGuiTable.h"

#include <algorithm>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiScrollBar.h"
#include "engine/gui/simGuiSkinQuads.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

simGuiTable::simGuiTable(const std::string& elementName, int px, int py, int w, int h,
                         const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), function(functionString) {
    // The wheel scrolls the mouse element, so a new table can be scrolled before it is clicked.
    if (g_guiManager) g_guiManager->mouseElement = this;
}

// The table's deletion releases its cells too, whichever way it is deleted.
simGuiTable::~simGuiTable() { clear(); }

// Releasing any other named collection clears the table; the cells' own is left out, because clear
// itself destroys it.
void simGuiTable::release(const std::string& releasedCollection, bool anyCollection) {
    simGuiElement::release(releasedCollection, anyCollection);
    // When the whole cache goes, the cells' collection goes with it.
    if (!anyCollection && releasedCollection != collectionName()) clear();
}

// Takes ownership. A column listed twice would be deleted twice by clear, so a repeated pointer is
// not added.
simGuiTableColumn* simGuiTable::addColumn(simGuiTableColumn* column) {
    if (column && std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
    return column;
}

simGuiTableColumn* simGuiTable::getColumn(const std::string& columnName) const {
    for (simGuiTableColumn* c : columns)
        if (c->name == columnName) return c;
    return nullptr;
}

simGuiTableColumn* simGuiTable::getColumnAt(int index) const {
    return index >= 0 && index < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(index)] : nullptr;
}

std::string simGuiTable::getName(const simGuiTableColumn* column) const { return column ? column->name : std::string(); }

void simGuiTable::clear() {
    std::vector<simGuiTableColumn*> old;
    // The list is emptied before the deletions, so code that runs during them finds no dangling
    // columns. The cell records go before the elements they point at; rowHeight keeps its value.
    old.swap(columns);
    for (simGuiTableColumn* c : old) delete c;
    if (g_resources) g_resources->destroyCollection(collectionName());
    hoverRow = -1;
    value = -1;
    scrollOffset = 0;
    scrollable = false;
}

void simGuiTable::setVisible(bool show) {
    simGuiElement::setVisible(show);
    for (simGuiTableColumn* c : columns) {
        for (simGuiTableElement* cell : c->cells) {
            if (cell->visible == show) continue;
            cell->visible = show;
            // The cell does not own its element, which may be gone already, so the manager is
            // asked before the pointer is followed.
            if (cell->element && g_guiManager && g_guiManager->isElement(cell->element))
                cell->element->setVisible(show);
        }
    }
}

int simGuiTable::rowCount() const {
    int rows = 0;
    for (const simGuiTableColumn* c : columns) rows = std::max(rows, c->getCellCount());
    return rows;
}

int simGuiTable::visibleRows() const { return rowHeight > 0 ? (height - 25) / rowHeight : 0; }

void simGuiTable::clampOffset() {
    const int rows = rowCount(), shown = visibleRows();
    if (scrollOffset < 0) scrollOffset = 0;
    // 30 rows with 10 shown and an offset of 25 give 20, which puts the last row at the bottom.
    if (shown < rows && rows < shown + scrollOffset) scrollOffset = rows - shown;
}

void simGuiTable::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || queued) return;
    simGuiElement::handleInputEvent(event);
    const int X = getX(), Y = getY(), W = getWidth(), H = getHeight();
    const int rows = rowCount(), shown = visibleRows();
    const simMouse* mouse = g_input ? g_input->mouse : nullptr;
    // Scrolling comes before the hover test, so that the row is found with the new offset. The
    // test on rows guards the divisions below.
    if (scrollable && rows > 0) {
        if (event.type == simInputEvent::mouseWheel && g_guiManager && g_guiManager->mouseElement == this)
            scrollOffset += event.wheelBackward ? 1 : -1;
        const float track = static_cast<float>(H - 52);
        if (event.type == simInputEvent::mouseMove && partStates[2] == 2 && mouse && mouse->dragging[0] && track > 0) {
            // g is how far below the thumb's top it was gripped, so the thumb does not jump to the
            // pointer. With Y 0, track 200, 40 rows and an offset at press of 10, the top was at
            // 76; a press at 80 gives 4, and a move to 100 gives 40 * (74 - 4) / 200 = 14.
            const float g = static_cast<float>(mouse->pressY[0]) -
                            (static_cast<float>(Y + 26) + track * static_cast<float>(scrollOffsetAtPress) / rows);
            scrollOffset = static_cast<int>(static_cast<float>(rows) * (static_cast<float>(event.y - Y - 26) - g) / track);
        }
        const float thumbTop = static_cast<float>(Y + 26) + track * static_cast<float>(scrollOffset) / rows;
        const float thumbBottom = static_cast<float>(Y + 26) + track * static_cast<float>(shown + scrollOffset) / rows;
        // The index is the same in parts, partStates and released: 0 is the upper arrow, 1 the
        // lower arrow and 2 the thumb.
        const simGuiScrollParts parts = {static_cast<float>(X + W - 26),
                                         static_cast<float>(X + W),
                                         {static_cast<float>(Y), static_cast<float>(Y + H - 26), thumbTop},
                                         {static_cast<float>(Y + 26), static_cast<float>(Y + H), thumbBottom}};
        bool pressed;
        int released;
        handleGuiScrollBarParts(event, parts, partStates, pressed, released);
        if (pressed) scrollOffsetAtPress = scrollOffset;
        if (released == 0) --scrollOffset;
        if (released == 1) ++scrollOffset;
        clampOffset();
    }
    // rowHeight is 0 until a cell or other code raises it, and the row computation below divides
    // by it.
    if (rowHeight < 1 || columns.empty()) return;
    if (event.type == simInputEvent::mouseMove) {
        hoverRow = -1;
        // Rows are counted from the bottom of the 25-pixel title row, where they are drawn, so
        // the row under the pointer is the one highlighted and chosen; the title row is none.
        if (partStates[2] != 2 && X < event.x && event.x < X + W - 25 && Y + 25 < event.y && event.y < Y + H) {
            // With Y 100, 20-pixel rows and an offset of 3, a pointer at 170 gives 45 / 20 = 2,
            // and adding 3 makes row 5. Space below the last row gives -1.
            const int row = (event.y - Y - 25) / rowHeight + scrollOffset;
            hoverRow = row >= 0 && row < rows ? row : -1;
        }
    }
    // The row comes from the last mouse move, not from this event; letting go of a dragged thumb
    // selects nothing.
    if (event.type == simInputEvent::mouseButton && event.button == 0 && event.buttonState == 2 && hoverRow >= 0 &&
        partStates[2] != 2) {
        setValue(static_cast<float>(hoverRow));
        activate();
    }
    // The arrow keys belong to an edit box while one has the focus.
    const bool editing = g_guiManager && g_guiManager->isTextInputFocused();
    if (event.type == simInputEvent::key && event.keyState == 2 && !editing) {
        // 38 is Up and 40 is Down. After clear the value is -1, so Down selects row 0 if there is
        // one.
        if (event.code == 38 && value > 0) {
            setValue(value - 1);
            activate();
        } else if (event.code == 40 && value < static_cast<float>(rows - 1)) {
            setValue(value + 1);
            activate();
        }
    }
}

void simGuiTable::layoutCells() {
    const int tableHeight = getHeight();
    for (simGuiTableColumn* c : columns) {
        for (simGuiTableElement* cell : c->cells) {
            simGuiElement* e = cell->element;
            if (!e || !g_guiManager || !g_guiManager->isElement(e)) continue;
            // Set from the table's own x and y, not getX and getY, because the cell's constructor
            // puts the element under the table's parent.
            e->x = x + c->offset + 5;
            // Centres the element in its row: row 5, 20-pixel rows, element height 10 and offset 3
            // give 100 + 10 - 5 - 60 = 45 below the title row.
            const int d = static_cast<int>(static_cast<float>(cell->row * rowHeight) + rowHeight / 2.0f -
                                           static_cast<float>(e->getHeight()) / 2.0f -
                                           static_cast<float>(rowHeight * scrollOffset));
            e->y = y + 25 + d;
            const bool inView = 0 <= d && d + rowHeight < tableHeight - 25;
            // setVisible shows cells that are scrolled out of view too; this hides them again at
            // the next draw.
            e->setVisible(inView && cell->visible && visible);
        }
    }
}

void simGuiTable::draw() {
    if (!visible) return;
    updateState();
    if (!visible) return;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    simTexture* skin = g_guiManager ? g_guiManager->getSkin() : nullptr;
    const uint32_t white = 0xFFFFFFFFu;
    std::vector<simGuiQuad> q;
    // Nine pieces fit the frame to the table's size: the corners keep their pixels, while edges
    // and centre stretch strips one or two pixels wide from the skin.
    appendSkinQuad(q, X, Y, X + 16, Y + 18, 128, 128, 144, 146, white);
    appendSkinQuad(q, X + W - 18, Y, X + W, Y + 18, 146, 128, 164, 146, white);
    appendSkinQuad(q, X + 16, Y, X + W - 18, Y + 18, 143, 128, 144, 146, white);
    appendSkinQuad(q, X, Y + H - 18, X + 16, Y + H, 128, 146, 144, 164, white);
    appendSkinQuad(q, X + W - 18, Y + H - 18, X + W, Y + H, 146, 146, 164, 164, white);
    appendSkinQuad(q, X + 16, Y + H - 18, X + W - 18, Y + H, 143, 146, 144, 164, white);
    appendSkinQuad(q, X, Y + 18, X + 16, Y + H - 18, 128, 146, 144, 147, white);
    appendSkinQuad(q, X + W - 18, Y + 18, X + W, Y + H - 18, 146, 146, 164, 147, white);
    appendSkinQuad(q, X + 16, Y + 18, X + W - 18, Y + H - 18, 142, 146, 144, 148, white);
    if (skin) drawGuiQuads(q, skin);
    const int rows = rowCount(), shown = visibleRows();
    if (!columns.empty() && rowHeight != 0) {
        std::vector<simGuiQuad> bands;
        // The value is any float a script sets: only a row number selects a row.
        const int selected = value >= 0 && value < static_cast<float>(rows) ? static_cast<int>(value) : -1;
        const float rh = static_cast<float>(rowHeight);
        for (int r = std::max(0, scrollOffset), k = 0; r < rows && k < shown; ++r, ++k) {
            const float top = Y + 25 + static_cast<float>(k) * rh, bottom = top + rh;
            // The first column's cell colours the whole row; the colours of other columns are not
            // read. Opaque white means no band.
            if (simGuiTableElement* first = columns.front()->getCell(r)) {
                const simColour& c = first->colour;
                if (c.red != 255 || c.green != 255 || c.blue != 255 || c.alpha != 255)
                    appendPlainQuad(bands, X + 2, top, X + W - 2, bottom, c.toD3DColor());
            }
            const float right = scrollable ? X + W - 34 : X + W - 2;
            if (r == selected) appendPlainQuad(bands, X + 2, top, right, bottom, 0x9B5CBEFFu);
            else if (r == hoverRow && drawRowHighlight) appendPlainQuad(bands, X + 2, top, right, bottom, 0x4B5CBEFFu);
        }
        if (!bands.empty() && g_graphics && g_graphics->renderer) g_graphics->renderer->drawRectangles(bands, nullptr);
    }
    simFont* f = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
    simRenderer* renderer = g_graphics ? g_graphics->renderer : nullptr;
    for (size_t i = 0; i < columns.size(); ++i) {
        const simGuiTableColumn* c = columns[i];
        const float edge = X + static_cast<float>(c->offset + c->width);
        if (i + 1 < columns.size() && renderer && skin) {
            const float s = 1.0f / 512.0f;
            renderer->drawRectangleTexRect(simVector2(edge + 1, Y + 2), simVector2(edge + 3, Y + 17), white, skin,
                                           simVector2(144 * s, 130 * s), simVector2(146 * s, 132 * s));
            renderer->drawRectangleTexRect(simVector2(edge + 1, Y + 20), simVector2(edge + 3, Y + H - 4), white, skin,
                                           simVector2(144 * s, 147 * s), simVector2(146 * s, 149 * s));
        }
        if (f) f->drawText(c->name, X + static_cast<float>(c->offset + 10), Y, white);
    }
    layoutCells();
    // The highlight above still used the previous frame's value; the bar below uses the new one.
    scrollable = shown < rows;
    if (scrollable && rows > 0) {
        std::vector<simGuiQuad> bar;
        // The thumb's ends are fractions of all rows: 40 rows with 10 shown and an offset of 10
        // give 0.25 and 0.5.
        drawGuiScrollBar(simVector2(X, Y), simVector2(X + W, Y + H), partStates[0], partStates[1], partStates[2],
                         static_cast<float>(scrollOffset) / rows, static_cast<float>(scrollOffset + shown) / rows, bar);
        if (skin) drawGuiQuads(bar, skin);
    }
}
