#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"

class simGuiTableColumn;

// The grid: named columns under a title row and rows of cells whose GUI elements the table
// positions, shows and hides every frame as it scrolls. Rows are selected by mouse and by the
// Up and Down keys; the selected row is the value (-1 after clear). The cells' elements join
// the collection "table_<name>_collection", which clear releases.
class simGuiTable : public simGuiElement {
public:
    simGuiTable(const std::string& name, int x, int y, int width, int height, const std::string& function);
    ~simGuiTable() override;

    std::string getTypeName() const override { return "simGuiTable"; }
    void release(const std::string& collectionName, bool anyCollection) override;
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string&) override {}
    std::string getText() override { return ""; }
    int getState() override { return partStates[0]; }
    void setVisible(bool show) override;

    simGuiTableColumn* addColumn(simGuiTableColumn* column);
    simGuiTableColumn* getColumn(const std::string& columnName) const;
    simGuiTableColumn* getColumnAt(int index) const;
    std::string getName(const simGuiTableColumn* column) const;
    void clear();

    std::string collectionName() const { return "table_" + name + "_collection"; }
    // The largest number of cells in any column.
    int rowCount() const;
    // (height - 25) / row height; 0 without a row height.
    int visibleRows() const;
    // Lays out, shows and hides the cells' elements for the current offset.
    void layoutCells();

    std::vector<simGuiTableColumn*> columns;
    int rowHeight = 0;
    int scrollOffset = 0;
    int scrollOffsetAtPress = 0;
    int hoverRow = -1;
    int partStates[3] = {};
    bool scrollable = false;
    // Whether the row under the mouse is drawn highlighted.
    bool drawRowHighlight = true;
    std::string function;

private:
    void clampOffset();
};
