#pragma once
#include <string>
#include <vector>

class simGuiTable;
class simGuiTableElement;

// A named column of a table: its width, its x inside the table and its cells in row order
// (owned: the cell records, not their elements).
class simGuiTableColumn {
public:
    simGuiTableColumn(const std::string& name, int width, simGuiTable* table);
    virtual ~simGuiTableColumn();
    simGuiTableColumn(const simGuiTableColumn&) = delete;
    simGuiTableColumn& operator=(const simGuiTableColumn&) = delete;

    simGuiTableElement* addElement(simGuiTableElement* cell);
    int getCellCount() const { return static_cast<int>(cells.size()); }
    simGuiTableElement* getCell(int index) const;

    std::string name;
    int width = 0;
    int index = 0;
    int offset = 0;
    std::vector<simGuiTableElement*> cells;
    simGuiTable* table = nullptr;
};
