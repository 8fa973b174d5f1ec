#pragma once
#include <string>
#include <vector>

#include "engine/core/simStopwatch.h"
#include "engine/gui/simGuiElement.h"
#include "engine/render/simRenderer.h"

// The one-line text entry. Shows its committed text in a skinned frame; a click starts editing
// a private buffer with a blinking caret and the whole text selected; Enter or a click
// elsewhere commits and calls the function string with (name, text); Esc throws the buffer
// away. Offers the clipboard, a numeric mode with an optional range, a unit shown after the
// value, characters that typing refuses, tab stops to other edit boxes, a key handler and a
// masked mode for passwords.
class simGuiEditBox : public simGuiElement {
public:
    enum { idle = 0, hovered = 1, editing = 4 };

    simGuiEditBox(const std::string& name, int x, int y, int width, int height, const std::string& function);
    ~simGuiEditBox() override;

    std::string getTypeName() const override { return "simGuiEditBox"; }
    void handleInputEvent(const simInputEvent& event) override;
    void draw() override;
    void setText(const std::string& newText) override { text = newText; }
    std::string getText() override { return text; }
    void setValue(float newValue) override;
    void setAttribute(const std::string& attribute, const std::string& valueText) override;
    int getState() override { return state; }
    void activate() override;
    void setVisible(bool show) override;

    // Clamps to the range (when one is set), stores the value and writes the number as text
    // (into the buffer while editing), then activates.
    void setNumber(double number);
    // The same without activating: shows a number that another control already handled.
    void showNumber(double number);
    // The committed text or the buffer read as a number; "," counts as the decimal point.
    float getNumber(bool fromBuffer);
    void beginEdit();
    void endEdit();
    void setFunction(const std::string& name) { function = name; }
    void setKeyHandlerFunction(const std::string& name) { keyHandlerFunction = name; }
    void setTabStopElement(const std::string& name) { tabStopElement = name; }
    void setReverseTabStopElement(const std::string& name) { reverseTabStopElement = name; }
    void setUnits(const std::string& newUnits) { units = newUnits; }

    // Whether typing (or pasting) accepts the character.
    bool acceptsCharacter(unsigned char c) const;
    // The text drawn in the box: buffer or text (one '*' a character when masked), then the
    // units; ellipsised when not editing.
    std::string displayText();
    // The frame's nine quads for the current state and width.
    void buildQuads(std::vector<simGuiQuad>& quads, float frameWidth);

    std::string text;
    std::string buffer;
    int state = idle;
    int caret = 0;
    bool selectAll = false;
    std::string function;
    std::string keyHandlerFunction;
    std::string tabStopElement;
    std::string reverseTabStopElement;
    std::string units;
    bool numeric = false;
    bool integer = true;
    double rangeLow = 0, rangeHigh = 0;
    std::vector<char> excludedCharacters;
    // A password box: drawn as stars, and copy and cut give the clipboard nothing. The text
    // and the buffer keep what was typed.
    bool masked = false;
    simStopwatch editGuard, keyRepeat, caretClock;

private:
    // Whether the event, delivered while editing, is typing that the box takes: everything once
    // the edit guard has passed 100 ms; before that, the keys pressed after the event that began
    // the edit (with their characters, repeats and releases), so that nothing typed right after
    // the click is lost, also when a slow frame delivers the click and the keys together. The
    // event that began the edit and the character of a key press that began it (the Tab that
    // moved here) are not typing.
    bool _takesTyping(const simInputEvent& event);
    unsigned long long editBeganWith = 0;
    bool editBeganOnKeyPress = false;
    std::vector<bool> pressedWhileEditing = std::vector<bool>(256, false);

    // Commit from the mouse or Enter: text = buffer, idle, focus given up, number parsed.
    void _commit();
    void _cancel();
    void _releaseFocus();
    void _insert(const std::string& characters);
    void _emptyBuffer();
    void _paste();
    bool _copy();
    void _callKeyHandler(int code);
};
