#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simColour.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiScrollBar.h"
#include "engine/render/simRenderer.h"

class simFont;

// One line of a text box: its text (no line breaks), font, colour and measured height (10 when
// the text is empty or there is no font).
struct simGuiTextLine {
    simGuiTextLine(const std::string& text, simFont* font, const simColour& colour);
    void setFont(simFont* newFont);

    std::string text;
    simFont* font = nullptr;
    simColour colour;
    float height = 10;
};

// The text that empties a text box (as a line) or a list box (as its text) instead of being
// shown; screens clear their boxes with it.
inline constexpr char simGuiClearCommand[] = "#CLEAR";

// The multi-line read-only text area: lines are word-wrapped to the width less 10 pixels when
// added, and the box scrolls with the wheel and a scroll bar when they are taller than it.
// A line whose text is exactly "#CLEAR" empties the box instead of being shown.
class simGuiTextBox : public simGuiElement {
public:
    simGuiTextBox(const std::string& name, int x, int y, int width, int height, const std::string& fontId,
                  const std::string& text, const std::string& alignment);
    ~simGuiTextBox() override = default;

    std::string getTypeName() const override { return "simGuiTextBox"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string& newText) override;
    std::string getText() override { return lines.empty() ? std::string() : lines.front()->text; }
    void setAttribute(const std::string& attribute, const std::string& valueText) override;

    // Wraps the line and appends the pieces; the text "#CLEAR" empties the box instead. Returns
    // the box's last line, or none when it is empty.
    simGuiTextLine* addLine(const simGuiTextLine& line);
    // The same, but the text is only ever shown, "#CLEAR" included: for texts that come from
    // files, models or peers, which must not empty the box.
    simGuiTextLine* addLineAsText(const simGuiTextLine& line);
    void clear() { lines.clear(); }
    std::string getAlignment() const { return alignment; }
    // The sum of the line heights plus 5.
    float contentHeight() const;
    // The texts a line wraps into at a maximum width in a font.
    static std::vector<std::string> wrap(const std::string& text, simFont* font, float maximumWidth);

    std::vector<std::unique_ptr<simGuiTextLine>> lines;
    int offset = 0;
    int offsetAtPress = 0;
    int partStates[3] = {};
    bool scrollable = false;
    bool noFrame = false;
    bool clipText = true;
    bool replaceOnSetText = false;
    std::string alignment;
};
