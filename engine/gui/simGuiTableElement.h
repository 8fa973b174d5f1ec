#pragma once
#include "engine/core/simColour.h"

class simGuiElement;
class simGuiTableColumn;

// One cell of a table column: the GUI element shown in it (not owned; the table's collection
// releases it), the height it asks of its row and the row's background colour (white: none).
class simGuiTableElement {
public:
    simGuiTableElement(simGuiElement* element, int height, simGuiTableColumn* column);
    virtual ~simGuiTableElement() = default;

    simGuiElement* element = nullptr;
    int height = 0;
    int row = 0;
    simGuiTableColumn* column = nullptr;
    simColour colour;
    bool visible = true;
};
