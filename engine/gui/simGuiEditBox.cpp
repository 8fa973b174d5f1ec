/*
 * Implements a one-line text field that keeps the accepted text apart from the buffer being
 * edited. A mouse release over a hovered box begins an edit, which copies the text into the buffer
 * and takes the manager's single focus; keys and characters then change only the buffer. Enter, a
 * click outside, Tab to another box or another box taking the focus copies the buffer back, gives
 * up the focus and calls the box's script function, while Esc leaves the old text. Numeric boxes
 * pass their result through the range and formatting code on the way. Several clocks and event
 * counts keep the input that began an edit from acting inside it.
 */
#include "engine/gui/simGuiEditBox.h"

#include <lua.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "platform/window/platformClipboard.h"

namespace {

// A single byte, the ellipsis of the Windows-1252 character set, so the font must use that
// encoding.
const char ellipsis = '\x85';

// Argument callbacks for callFunctionString: each pushes one value on the Lua stack. The context
// must point to the type cast to here, a std::string in this one and an int in the next. The
// length is passed along, so a zero byte does not cut the text short.
void pushText(void* context) {
    const std::string& s = *static_cast<const std::string*>(context);
    lua_pushlstring(g_scriptManager->getState(), s.data(), s.size());
}

void pushNumber(void* context) { lua_pushnumber(g_scriptManager->getState(), *static_cast<int*>(context)); }

// A number as the C library reads it, with "," taken as the decimal point (as the numeric
// filter lets both be typed); anything that is no finite number reads as 0.
double readNumber(std::string s) {
    std::replace(s.begin(), s.end(), ',', '.');
    // atof stops at the first character that does not fit, so "12-3" reads as 12 and an empty text
    // as 0. A very long row of digits overflows to infinity, which the check below turns into 0.
    double v = std::atof(s.c_str());
    return std::isfinite(v) ? v : 0.0;
}

float textWidth(simFont* font, const std::string& s) {
    if (s.empty()) return 0;
    float w, h;
    measureGuiText(font, s, w, h);
    return w;
}

void editSkinQuad(std::vector<simGuiQuad>& quads, float x1, float y1, float x2, float y2, uint32_t colour, float u1,
              float v1, float u2, float v2) {
    simGuiQuad q;
    q.setTextured(simVector2(x1, y1), simVector2(x2, y2), colour, u1 / 512.0f, v1 / 512.0f, u2 / 512.0f, v2 / 512.0f);
    quads.push_back(q);
}

// States 0 and 2 both count as a release; further down 1 is a first press and 3 a repeat.
bool keyReleased(const simInputEvent& e) { return e.keyState == 2 || e.keyState == 0; }

}  // namespace

simGuiEditBox::simGuiEditBox(const std::string& elementName, int px, int py, int w, int h,
                             const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), function(functionString) {
    editGuard.start();
    keyRepeat.start();
    caretClock.start();
}

simGuiEditBox::~simGuiEditBox() {
    // The manager holds a plain pointer to the focused box, which must not outlive it.
    if (g_guiManager && g_guiManager->focusedEditBox == this) g_guiManager->focusedEditBox = nullptr;
}

void simGuiEditBox::setValue(float newValue) {
    value = newValue;
    setNumber(newValue);
}

// Also runs the script function. showNumber is the way to change the number without that call.
void simGuiEditBox::setNumber(double number) {
    showNumber(number);
    activate();
}

void simGuiEditBox::showNumber(double number) {
    if (!std::isfinite(number)) number = 0;
    // Both limits at 0 mean no range at all.
    if (rangeLow != 0 || rangeHigh != 0) {
        if (number < rangeLow) number = rangeLow;
        if (number > rangeHigh) number = rangeHigh;
    }
    // Held to what the float value can hold, so that no text reads "inf".
    number = std::max(-static_cast<double>(FLT_MAX), std::min(static_cast<double>(FLT_MAX), number));
    value = static_cast<float>(number);
    std::string written;
    // value keeps the fraction while the text loses it: 2.7 gives value 2.7 and text "2", and -2.7
    // gives "-2". The limits come before the cast because converting a double outside the int
    // range is undefined.
    if (integer) {
        // Truncated toward zero; held to the integers a text of "%d" can hold.
        double t = std::trunc(number);
        if (t > 2147483647.0) t = 2147483647.0;
        if (t < -2147483648.0) t = -2147483648.0;
        char digits[32];
        std::snprintf(digits, sizeof digits, "%d", static_cast<int>(t));
        written = digits;
    } else {
        written = utils::floatToText(static_cast<float>(number));
    }
    // During an edit the number goes into the buffer and the accepted text is untouched. Code that
    // wants it in the text must leave the editing state first, as endEdit and _commit do.
    if (state == editing) {
        buffer = written;
        caret = std::min<int>(caret, static_cast<int>(buffer.size()));
    } else {
        text = written;
    }
}

float simGuiEditBox::getNumber(bool fromBuffer) { return static_cast<float>(readNumber(fromBuffer ? buffer : text)); }

void simGuiEditBox::beginEdit() {
    // Remembered before the focus is overwritten below, since that box still has to be committed.
    simGuiElement* previous = g_guiManager ? g_guiManager->focusedEditBox : nullptr;
    state = editing;
    simRestartStopwatch(editGuard);
    // These two record which event began the edit, so that _takesTyping can refuse it and the
    // character that follows it.
    editBeganWith = g_input ? g_input->eventsPosted : 0;
    editBeganOnKeyPress =
        g_input && g_input->delivering.type == simInputEvent::key && g_input->delivering.keyState == 1;
    pressedWhileEditing.assign(pressedWhileEditing.size(), false);
    buffer = text;
    caret = static_cast<int>(buffer.size());
    // The first character typed replaces the whole old text.
    selectAll = true;
    if (g_guiManager) {
        g_guiManager->focusedEditBox = this;
        g_guiManager->bringToFront(this);
    }
    // One box takes the typing: the box that had it ends its edit as a click elsewhere ends it
    // (after the focus has moved here, so that its function cannot take the focus back).
    if (previous && previous != this && g_guiManager->isElement(previous) && previous->getTypeName() == "simGuiEditBox") {
        simGuiEditBox* other = static_cast<simGuiEditBox*>(previous);
        if (other->state == editing) other->_commit();
    }
}

// Clears the focus only while this box still holds it. When beginEdit commits the previous box,
// the focus already belongs to the new one and must survive.
void simGuiEditBox::_releaseFocus() {
    if (g_guiManager && g_guiManager->focusedEditBox == this) g_guiManager->clearFocusedEditBox();
}

void simGuiEditBox::endEdit() {
    text = buffer;
    // Idle before setNumber, which would otherwise write into the buffer; and the focus is given
    // up before the script function runs, so the function finds the edit finished.
    state = idle;
    _releaseFocus();
    if (numeric) setNumber(readNumber(buffer));
    activate();
}

void simGuiEditBox::_commit() {
    text = buffer;
    state = idle;
    _releaseFocus();
    if (numeric) setNumber(readNumber(text));
    activate();
}

// The text was never touched during the edit, so nothing needs restoring. The stale buffer is
// overwritten by the next beginEdit, and the script function is not called.
void simGuiEditBox::_cancel() {
    state = idle;
    _releaseFocus();
}

void simGuiEditBox::activate() {
    std::string current = getText();
    callFunctionString(function, false, &pushText, &current);
}

void simGuiEditBox::_callKeyHandler(int code) { callFunctionString(keyHandlerFunction, false, &pushNumber, &code); }

void simGuiEditBox::setAttribute(const std::string& attribute, const std::string& valueText) {
    simGuiElement::setAttribute(attribute, valueText);
    if (attribute == "numericOnlyInteger") {
        // Both numeric attributes share one flag, and whichever is set last decides between whole
        // and decimal numbers, even when its value is 0.
        numeric = readInteger(valueText) != 0;
        integer = true;
    } else if (attribute == "numericOnlyFloat") {
        numeric = readInteger(valueText) != 0;
        integer = false;
    } else if (attribute == "rangeLow") {
        // A new limit does not change the text already shown; it applies the next time a number is
        // set.
        rangeLow = readNumber(valueText);
    } else if (attribute == "rangeHigh") {
        rangeHigh = readNumber(valueText);
    } else if (attribute == "units") {
        setUnits(valueText);
    }
}

void simGuiEditBox::setVisible(bool show) {
    simGuiElement::setVisible(show);
    // Hiding gives up the focus without committing: the buffer is not copied and the script
    // function is not called.
    if (!show && g_guiManager && g_guiManager->focusedEditBox == this) g_guiManager->focusedEditBox = nullptr;
}

bool simGuiEditBox::acceptsCharacter(unsigned char c) const {
    if (c == 0) return false;
    // Checks single characters, not the shape of the number, so "1-2" can be typed; readNumber
    // makes a number of it when the edit ends.
    if (numeric && !((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-')) return false;
    return std::find(excludedCharacters.begin(), excludedCharacters.end(), static_cast<char>(c)) ==
           excludedCharacters.end();
}

void simGuiEditBox::_emptyBuffer() {
    selectAll = false;
    caret = 0;
    buffer.clear();
}

void simGuiEditBox::_insert(const std::string& characters) {
    // Returning here keeps the selection when a paste had all its characters filtered out;
    // otherwise it would erase the text and insert nothing.
    if (characters.empty()) return;
    if (selectAll) _emptyBuffer();
    // The buffer may have been replaced since the caret was set, so the caret is brought back into
    // range. Inserting "5" at caret 1 of "120" gives "1520" with the caret at 2.
    caret = std::max(0, std::min<int>(caret, static_cast<int>(buffer.size())));
    buffer.insert(static_cast<size_t>(caret), characters);
    caret += static_cast<int>(characters.size());
}

void simGuiEditBox::_paste() {
    std::string clip;
    if (!platformClipboard::getText(clip)) return;
    // Pasted text passes the filter typed text passes; line breaks and the keys the keyboard
    // never types as characters (Backspace, Esc) are dropped as well.
    std::string accepted;
    for (char c : clip) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u == 8 || u == 10 || u == 13 || u == 27) continue;
        if (acceptsCharacter(u)) accepted += c;
    }
    _insert(accepted);
}

// A password box gives the clipboard nothing (and so a cut keeps its text).
bool simGuiEditBox::_copy() { return !masked && platformClipboard::setText(buffer); }

// For the first 100 on editGuard, accepts only input that began after the edit did. A key's repeat
// or release counts only if its press was seen since then, so releasing the Enter or Tab held at
// the start does nothing. If a key press numbered 41 began the edit, character 42 is refused as
// that key's own and 43 is taken. The list must have 256 entries, since the code is masked to one
// byte.
bool simGuiEditBox::_takesTyping(const simInputEvent& event) {
    if (editGuard.getElapsed() > 100) return true;
    const unsigned long long number = g_input ? g_input->eventsPosted : 0;
    if (number <= editBeganWith) return false;
    const size_t code = static_cast<size_t>(event.code & 0xFF);
    if (event.type == simInputEvent::key) {
        if (event.keyState == 1) pressedWhileEditing[code] = true;
        return pressedWhileEditing[code];
    }
    if (event.type == simInputEvent::character) return !(editBeganOnKeyPress && number == editBeganWith + 1);
    return false;
}

void simGuiEditBox::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || queued) return;
    const int X = getX(), Y = getY(), W = getWidth(), H = getHeight();
    auto inside = [&](int mx, int my) { return X < mx && mx < X + W && Y < my && my < Y + H; };
    if (inputTaken()) {
        // A press on a control in front (the dialog's OK button) still ends the edit first, so
        // that what was typed is committed before that control acts on its release.
        if (state == editing && editGuard.getElapsed() > 100 && event.type == simInputEvent::mouseButton &&
            event.button == 0 && event.buttonState == 1 && !inside(event.x, event.y))
            _commit();
        return;
    }
    // The base class sees an event only when no element in front has taken it.
    simGuiElement::handleInputEvent(event);

    if (event.type == simInputEvent::mouseMove && (state == idle || state == hovered)) {
        if (inside(event.x, event.y)) {
            state = hovered;
        } else if (state == hovered && editGuard.getElapsed() > 100) {
            state = idle;
            _releaseFocus();
        }
    }

    // A release that ends a mouse drag is ignored, so dragging across the box neither starts nor
    // commits an edit. Presses still pass.
    if (event.type == simInputEvent::mouseButton && event.button == 0 &&
        !(g_input && g_input->mouse && g_input->mouse->dragEnded[0] && event.buttonState != 1)) {
        if (state == hovered && event.buttonState == 2) {
            beginEdit();
            keyRepeat.setElapsed(0);
            return;
        }
        // The guard keeps the click that began the edit from also toggling the selection or
        // committing.
        if (state == editing && editGuard.getElapsed() > 100) {
            if (inside(event.x, event.y)) {
                if (event.buttonState == 2) selectAll = !selectAll;
            } else {
                _commit();
                return;
            }
        }
    }

    // _takesTyping also records key presses, so it has to run for each event that arrives while
    // editing, before the focus test.
    if (state != editing || !_takesTyping(event)) return;
    // Keys and characters go to the box that has the focus only.
    if (g_guiManager && g_guiManager->focusedEditBox != this) return;
    // Read before the clock is restarted below. A first press sets it to 0, so repeating starts
    // after 900; each accepted repeat sets it to 850, so the next ones follow after about 50.
    const bool repeat = keyRepeat.getElapsed() > 900;

    if (event.type == simInputEvent::key && keyReleased(event)) {
        // Enter, Esc and the clipboard keys act on release, the editing keys further down on
        // press. Copy and cut take the whole buffer, whether or not it is highlighted.
        switch (event.code) {
            case 13: _commit(); return;
            case 27: _cancel(); return;
            case 36: caret = 0; break;
            case 35: caret = static_cast<int>(buffer.size()); break;
            case 86:
                if (event.control) _paste();
                break;
            case 67:
                if (event.control) _copy();
                break;
            case 88:
                // A cut whose copy failed keeps the text.
                if (event.control && _copy()) _emptyBuffer();
                break;
            default: break;
        }
        // Releases end here, so they never reach the key handler.
        return;
    }

    if (event.type == simInputEvent::character) {
        unsigned char c = static_cast<unsigned char>(event.code & 0xFF);
        // Typed text arrives as character events apart from the key events, and so does not call
        // the key handler either.
        if (acceptsCharacter(c)) _insert(std::string(1, static_cast<char>(c)));
        return;
    }

    if (event.type != simInputEvent::key || !(event.keyState == 1 || (event.keyState == 3 && repeat))) return;
    const bool firstPress = event.keyState == 1;
    // Starts the blink anew, so the caret shows while keys are being used.
    simRestartStopwatch(caretClock);
    simRestartStopwatch(keyRepeat);
    keyRepeat.setElapsed(firstPress || event.code == 9 ? 0 : 850);
    const int size = static_cast<int>(buffer.size());
    caret = std::max(0, std::min(caret, size));
    switch (event.code) {
        case 9:
            // Only a first press moves on, so holding Tab does not run through the boxes. This
            // edit is ended before the next begins, and the return skips the key handler.
            if (firstPress && g_guiManager) {
                const std::string& target = event.shift ? reverseTabStopElement : tabStopElement;
                simGuiElement* next = target.empty() ? nullptr : g_guiManager->getElement(target);
                if (next && next != this && next->getTypeName() == "simGuiEditBox") {
                    endEdit();
                    static_cast<simGuiEditBox*>(next)->beginEdit();
                    return;
                }
            }
            break;
        case 46:
            if (selectAll) _emptyBuffer();
            else if (size > 0 && caret < size) buffer.erase(static_cast<size_t>(caret), 1);
            break;
        case 8:
            if (selectAll) {
                _emptyBuffer();
            } else if (size > 0 && caret > 0) {
                buffer.erase(static_cast<size_t>(caret - 1), 1);
                --caret;
            }
            break;
        case 37: caret = std::max(0, caret - 1); selectAll = false; break;
        case 39: caret = std::min(size, caret + 1); selectAll = false; break;
        case 36: caret = 0; selectAll = false; break;
        case 35: caret = size; selectAll = false; break;
        default: break;
    }
    // Reached for other keys too, and after the buffer has changed, so the handler sees the result
    // of the key.
    _callKeyHandler(event.code);
}

std::string simGuiEditBox::displayText() {
    std::string shown = state == editing ? buffer : text;
    // A star a character: the caret and the highlight measured on it still fall where typed.
    if (masked) shown.assign(shown.size(), '*');
    // Added after the masking, so the units of a password box stay readable.
    if (!units.empty()) shown += " " + units;
    if (state == editing || !g_guiManager) return shown;
    simFont* f = g_guiManager->getFontInSlot(0);
    const float W = static_cast<float>(getWidth());
    // The 8 pixels are a margin of 4 on each side, matching the X + 4 at which draw puts the text.
    // A text being edited is not shortened; draw widens the box instead.
    if (!f || textWidth(f, shown) + 8 < W) return shown;
    // The longest start of the text that fits with the ellipsis after it (found by halving, so
    // a very long text costs a few measurements, not one per character).
    size_t low = 0, high = shown.size();
    while (low < high) {
        // Rounded up so that the search moves on: with low 3 and high 4, rounding down would try 3
        // again and never end if it fits. If nothing fits, low stays 0 and only the ellipsis is
        // shown.
        size_t mid = (low + high + 1) / 2;
        if (textWidth(f, shown.substr(0, mid) + ellipsis) <= W - 8) low = mid;
        else high = mid - 1;
    }
    return shown.substr(0, low) + ellipsis;
}

void simGuiEditBox::buildQuads(std::vector<simGuiQuad>& quads, float W) {
    // The looks lie 32 skin pixels apart: idle at 256, hovered at 288, editing at 320. Flashing
    // borrows the hovered look, and a disabled box shows the idle one whatever its state.
    float offset = state == hovered ? 32.0f : state == editing ? 64.0f : 0.0f;
    if (flashing && flashPhase && state != editing) offset = 32;
    if (!enabled) offset = 0;
    const uint32_t c = guiWhite(static_cast<int>(getAlpha() * 255));
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY()), H = static_cast<float>(getHeight());
    const float u = offset;
    // Corners are 8 pixels and the pieces between them stretch strips one pixel thick. W comes
    // from the caller because draw may widen the box.
    editSkinQuad(quads, X, Y, X + 8, Y + 8, c, 256 + u, 64, 264 + u, 72);
    editSkinQuad(quads, X + W - 8, Y, X + W, Y + 8, c, 280 + u, 64, 288 + u, 72);
    editSkinQuad(quads, X + W - 8, Y + H - 8, X + W, Y + H, c, 280 + u, 78, 288 + u, 86);
    editSkinQuad(quads, X, Y + H - 8, X + 8, Y + H, c, 256 + u, 78, 264 + u, 86);
    editSkinQuad(quads, X + 8, Y, X + W - 8, Y + 8, c, 264 + u, 64, 265 + u, 72);
    editSkinQuad(quads, X + W - 8, Y + 8, X + W, Y + H - 8, c, 280 + u, 78, 288 + u, 79);
    editSkinQuad(quads, X + 8, Y + H - 8, X + W - 8, Y + H, c, 264 + u, 78, 265 + u, 86);
    editSkinQuad(quads, X, Y + 8, X + 8, Y + H - 8, c, 256 + u, 78, 264 + u, 79);
    editSkinQuad(quads, X + 8, Y + 8, X + W - 8, Y + H - 8, c, 264 + u, 72, 265 + u, 73);
}

void simGuiEditBox::draw() {
    if (!visible) return;
    updateState();
    // Asked again because updateState may have hidden the box.
    if (!visible) return;
    const float alpha = getAlpha();
    simFont* f = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
    const std::string shown = displayText();
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY()), H = static_cast<float>(getHeight());
    float W = static_cast<float>(getWidth());
    if (state == editing) W = std::max(W, textWidth(f, shown) + 8);
    std::vector<simGuiQuad> quads;
    buildQuads(quads, W);
    if (g_guiManager && g_guiManager->getSkin()) drawGuiQuads(quads, g_guiManager->getSkin());
    if (f && !shown.empty()) {
        float tw, th;
        measureGuiText(f, shown, tw, th);
        const int a = static_cast<int>(alpha * (enabled ? 255 : 100));
        f->drawText(shown, X + 4, static_cast<float>(static_cast<int>(Y + H / 2 - th / 2)),
                    static_cast<uint32_t>(std::max(0, std::min(255, a))) << 24);
    }
    if (state != editing || !g_graphics || !g_graphics->renderer) return;
    simRenderer* r = g_graphics->renderer;
    const uint32_t black = static_cast<uint32_t>(static_cast<int>(alpha * 255)) << 24;
    // The sine is positive for about 628 on the clock and then not for as long, which makes the
    // blink.
    if (std::sin(caretClock.getElapsed() / 200.0) > 0) {
        // Measured on the shown text, so in a masked box the caret follows the stars. A caret
        // beyond the end is harmless, as substr stops at the end.
        const float w = textWidth(f, shown.substr(0, static_cast<size_t>(std::max(0, caret))));
        r->drawRectangle(simVector2(X + 4 + w, Y + 4), simVector2(X + 5 + w, Y + H - 4), black, nullptr);
    }
    if (selectAll) {
        // The highlight is a translucent black over the whole shown text, units included.
        const float w = textWidth(f, shown);
        r->drawRectangle(simVector2(X + 4, Y + 4), simVector2(X + 4 + w, Y + H - 4),
                         static_cast<uint32_t>(static_cast<int>(alpha * 75)) << 24, nullptr);
    }
}
