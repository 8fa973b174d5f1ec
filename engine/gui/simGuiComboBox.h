#pragma once
#include <string>
#include <vector>

#include "engine/gui/simGuiElement.h"

class simTexture;

// One item of a combo box: its text, columns kept for the application, a level bar fraction
// drawn behind it in the open list, bold text, an enabled flag and an optional image.
struct simGuiComboBoxItem {
    std::string text;
    std::string columnTexts[10];
    int columnNumbers[10] = {};
    int index = 0;
    float barFraction = 0;
    bool bold = false;
    bool enabled = true;
    simTexture* image = nullptr;
};

// The drop-down selector: a closed box showing the selected item and an arrow, and a list of
// at most ten items (with a scroll bar beyond) that opens below the box, or above it when there
// is no room. Choosing another item calls the function string with the element's name.
class simGuiComboBox : public simGuiElement {
public:
    static constexpr int itemHeight = 30;

    simGuiComboBox(const std::string& name, int x, int y, int width, int height, const std::string& text1,
                   const std::string& text2, const std::string& text3, const std::string& function);
    ~simGuiComboBox() override = default;

    std::string getTypeName() const override { return "simGuiComboBox"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string& newText) override;
    std::string getText() override;
    int getState() override { return state; }
    void activate() override;

    simGuiComboBoxItem* addItem(const std::string& text, bool bold, simTexture* image, float barFraction);
    int getItemCount() const { return static_cast<int>(items.size()); }
    simGuiComboBoxItem* getItem(int index);
    void setItemValue(int index, float fraction);
    simGuiComboBoxItem* findItem(const std::string& text);
    int selectItem(const std::string& text, bool notify);
    void removeItem(int index);
    void removeItemByText(const std::string& text);
    void clear();
    void setFunction(const std::string& name) { function = name; }

    // The open list's layout for the current screen: the page's rows, visible items, upward
    // opening, list top, and the corrected offset. Run by every draw.
    void layout();
    // The drawn size of an item image (held to 25 pixels high and the box's width less 35).
    void imageSize(const simTexture* image, float& w, float& h);

    std::vector<simGuiComboBoxItem> items;
    int state = 0;
    bool open = false;
    bool opensUpward = false;
    int hoverItem = -1;
    int previousValue = 0;
    int maximumVisible = 10;
    // The rows of the open list's page: the maximum, or fewer where the window has no room for
    // them on either side of the box. Set by layout.
    int pageRows = 10;
    int visibleItems = 0;
    int listTop = 0;
    int offset = 0;
    int offsetAtPress = 0;
    bool scrollableList = false;
    int partStates[3] = {};
    bool scrolled = false, scrolledBefore = false;
    std::string function;
};
