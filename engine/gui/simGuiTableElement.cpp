/*
 * Builds a cell that takes its column's next row, raises the table's row height and hands its
 * element to the table's parent and collection.
 */
#include "engine/gui/simGuiTableElement.h"

#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"

simGuiTableElement::simGuiTableElement(simGuiElement* cellElement, int cellHeight, simGuiTableColumn* owner)
    : element(cellElement), height(cellHeight), column(owner) {
    colour.set(255, 255, 255, 255);
    simGuiTable* table = owner ? owner->table : nullptr;
    // Counts the cells added so far, so add each before building the next.
    if (owner) row = owner->getCellCount();
    if (table && table->rowHeight < height) table->rowHeight = height;
    if (element && table) {
        if (simGuiElement* dialog = table->getParent()) dialog->addChild(element);
        element->joinCollection(table->collectionName());
    }
}
