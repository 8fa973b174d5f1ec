#pragma once
#include <string>

#include "engine/core/simColour.h"
#include "engine/gui/simGuiElement.h"

// One line of text in a rectangle, aligned "left", "right", "centre" or "topleft", optionally
// shortened with "..." to fit its width.
class simGuiLabel : public simGuiElement {
public:
    simGuiLabel(const std::string& name, int x, int y, int width, int height, const std::string& fontId,
                const std::string& text, const std::string& alignment);
    ~simGuiLabel() override = default;

    std::string getTypeName() const override { return "simGuiLabel"; }
    void draw() override;
    void setText(const std::string& newText) override { text = newText; }
    std::string getText() override { return text; }
    // Recolours the text (not the element's base colour).
    void setColour(const simColour& newColour) override { textColour = newColour; }

    // The text as drawn: shortened with "..." when shortening is on and it is too wide.
    std::string displayText();

    std::string text;
    std::string alignment;
    simColour textColour;
    bool shortenToFit = false;
};
