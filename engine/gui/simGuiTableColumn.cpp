/*
 * Keeps one column's place in its table and its cell records; the constructor reads the table's
 * columns but does not add itself.
 */
#include "engine/gui/simGuiTableColumn.h"

#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableElement.h"

simGuiTableColumn::simGuiTableColumn(const std::string& columnName, int columnWidth, simGuiTable* owner)
    : name(columnName), width(columnWidth), table(owner) {
    if (!owner) return;
    index = static_cast<int>(owner->columns.size());
    // Columns of 100 and 50 already added give 150, so add each column before constructing the
    // next.
    for (const simGuiTableColumn* c : owner->columns) offset += c->width;
}

simGuiTableColumn::~simGuiTableColumn() {
    for (simGuiTableElement* cell : cells) delete cell;
}

simGuiTableElement* simGuiTableColumn::addElement(simGuiTableElement* cell) {
    if (cell) cells.push_back(cell);
    return cell;
}

simGuiTableElement* simGuiTableColumn::getCell(int i) const {
    return i >= 0 && i < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(i)] : nullptr;
}
