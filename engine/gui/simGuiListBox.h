#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiItemData.h"

class simTexture;

// The scrolling single-selection list: text rows, each with an optional icon and an
// application record; an empty text is a separator row. The selected row's index is the
// element's value (-1 for none); choosing a row calls the function string with (name, row
// text). Every text it is given becomes a row, except "#CLEAR", which removes every row.
class simGuiListBox : public simGuiElement {
public:
    simGuiListBox(const std::string& name, int x, int y, int width, int height, const std::string& storedText,
                  const std::string& function);
    ~simGuiListBox() override = default;

    std::string getTypeName() const override { return "simGuiListBox"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    // Appends a row; "#CLEAR" removes every row instead (the selection and the offset stay).
    void setText(const std::string& newText) override;
    std::string getText() override;
    int getState() override { return partStates[0]; }
    void activate() override;

    int addItem(const std::string& text);
    int getTextCount() const { return static_cast<int>(rows.size()); }
    void clear();
    // Moves the last row into the removed row's place; returns the row count before the call.
    int removeItem(int index);
    void setSelectedIndex(int index);
    void selectItem(const std::string& text);
    void setItemPointer(simTexture* pointer, int index);
    void setItemData(int index, const simGuiItemData& data);
    simGuiItemData getItemData(int index) const;

    // Row height and text indent: larger when the first row has an icon.
    int rowHeight() const;
    int textIndent() const;
    int visibleRows() const;
    // Whether this list is the one the Up and Down keys move: the last one clicked, while no
    // edit box has the keyboard.
    bool hasKeyboardFocus() const;

    std::vector<std::string> rows;
    std::vector<simTexture*> rowPointers;
    std::vector<simGuiItemData> rowData;
    int offset = 0;
    int offsetAtPress = 0;
    int hoverRow = -1;
    int partStates[3] = {};
    bool scrollable = false;
    int imageSize = 25;
    std::string function;
    std::string storedText;

private:
    void _scrollToShow(int index);
};
