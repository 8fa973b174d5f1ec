/*
 * Wraps text into lines as it is added and draws those that fit inside the box, shifted up by
 * offset pixels. Lines keep the wrapping they got from the box's width and the font at that time.
 * draw compares contentHeight with the box and sets scrollable; handleInputEvent then lets wheel,
 * thumb and arrows change offset and holds it to the content. A box without a frame has no scroll
 * bar and ignores such input.
 */
#include "engine/gui/simGuiTextBox.h"

#include <cmath>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"

namespace {

float widthOf(simFont* font, const std::string& s) {
    float w, h;
    measureGuiText(font, s, w, h);
    return w;
}

simColour black() {
    simColour c;
    c.set(255, 0, 0, 0);
    return c;
}

// An integer offset from a float, held to a range no arithmetic on it overflows.
int toOffset(double v) {
    // Converting NaN or a value outside the range of int is undefined, so these cases leave before
    // the cast.
    if (std::isnan(v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<int>(v);
}

}  // namespace

simGuiTextLine::simGuiTextLine(const std::string& lineText, simFont* lineFont, const simColour& lineColour)
    : text(lineText), colour(lineColour) {
    setFont(lineFont);
}

void simGuiTextLine::setFont(simFont* newFont) {
    font = newFont;
    // Empty text, or no font, keeps a height of 10, so blank lines still take up room.
    height = 10;
    if (font && !text.empty()) {
        float w, h;
        measureGuiText(font, text, w, h);
        height = h;
    }
}

simGuiTextBox::simGuiTextBox(const std::string& elementName, int px, int py, int w, int h, const std::string& fontId,
                             const std::string& initialText, const std::string& alignmentName)
    : simGuiElement(elementName, px, py, w, h), alignment(alignmentName) {
    colour = black();
    // The font is settled before addLine, because wrapping measures with it.
    font = g_guiManager ? g_guiManager->getFont(fontId) : nullptr;
    if (!font && g_guiManager) font = g_guiManager->getFontInSlot(0);
    addLine(simGuiTextLine(initialText, font, black()));
}

// Cuts at line breaks first, then at spaces where a piece is wider than M pixels. A blank line in
// the middle is kept: a, two breaks and b give three lines, while a single break at the end of a
// text adds none.
std::vector<std::string> simGuiTextBox::wrap(const std::string& text, simFont* lineFont, float M) {
    std::vector<std::string> out;
    if (text.empty()) {
        out.emplace_back();
        return out;
    }
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    for (const std::string& piece : pieces) {
        if (widthOf(lineFont, piece) <= M) {
            out.push_back(piece);
            continue;
        }
        // Two spaces in a row give an empty word, which adds one space back when the words are
        // joined; spaces at the start of a piece split this way are lost.
        std::vector<std::string> words;
        size_t wordStart = 0;
        for (size_t i = 0; i < piece.size(); ++i) {
            if (piece[i] == ' ') {
                words.push_back(piece.substr(wordStart, i - wordStart));
                wordStart = i + 1;
            }
        }
        if (wordStart < piece.size()) words.push_back(piece.substr(wordStart));
        std::string current;
        for (const std::string& word : words) {
            if (widthOf(lineFont, current + word) <= M) {
                if (!current.empty()) current += ' ';
                current += word;
            } else {
                // A word wider than the box on a line of its own stays one line.
                if (!current.empty()) out.push_back(current);
                current = word;
            }
        }
        if (!current.empty()) out.push_back(current);
    }
    return out;
}

// Text equal to the clear command empties the box and returns null; addLineAsText shows the same
// text as a line.
simGuiTextLine* simGuiTextBox::addLine(const simGuiTextLine& line) {
    if (line.text == simGuiClearCommand) {
        clear();
        return nullptr;
    }
    return addLineAsText(line);
}

simGuiTextLine* simGuiTextBox::addLineAsText(const simGuiTextLine& line) {
    simFont* lineFont = line.font ? line.font : font;
    // The 10 is the 5-pixel margin that draw keeps at the left, doubled.
    for (const std::string& piece : wrap(line.text, lineFont, static_cast<float>(getWidth() - 10)))
        lines.push_back(std::make_unique<simGuiTextLine>(piece, lineFont, line.colour));
    return lines.empty() ? nullptr : lines.back().get();
}

// Uses font slot 0; the font chosen at construction steps in when the slot gives none. Without
// replaceOnSetText the text is added after the existing lines.
void simGuiTextBox::setText(const std::string& newText) {
    if (replaceOnSetText) clear();
    addLine(simGuiTextLine(newText, g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr, black()));
}

void simGuiTextBox::setAttribute(const std::string& attribute, const std::string& valueText) {
    if (attribute == "clipText") clipText = valueText != "false";
    if (attribute == "style") {
        if (valueText == "simGuiTextBoxStyle_frame") noFrame = false;
        else if (valueText == "simGuiTextBoxStyle_noFrame") noFrame = true;
    }
}

float simGuiTextBox::contentHeight() const {
    // The 5 matches the gap above the first line in draw, and keeps the sum above zero for the
    // divisions by it.
    float sum = 5;
    for (const auto& line : lines) sum += line->height;
    return sum;
}

void simGuiTextBox::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || queued || inputTaken()) return;
    simGuiElement::handleInputEvent(event);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float content = contentHeight();
    if (scrollable && !noFrame) {
        if (event.type == simInputEvent::mouseWheel && g_guiManager && g_guiManager->mouseElement == this)
            offset += event.wheelBackward ? 32 : -32;
        simMouse* mouse = g_input ? g_input->mouse : nullptr;
        // A drag moves the content by the same share of its height as the pointer moves of the
        // box: content 400, H 100, a press at 50, a move to 75 and an offset at press of 40 give
        // 400 * 0.25 + 40 = 140.
        if (event.type == simInputEvent::mouseMove && partStates[2] == 2 && mouse && mouse->dragging[0] && H > 0)
            offset = toOffset(content * ((event.y - mouse->pressY[0]) / H) + offsetAtPress);
        simGuiScrollParts parts;
        parts.left = X + W - 16;
        parts.right = X + W;
        parts.top[0] = Y;
        parts.bottom[0] = Y + 16;
        parts.top[1] = Y + H - 16;
        parts.bottom[1] = Y + H;
        // With H 100 the track is 68 pixels; content 400 and offset 100 put the thumb from Y + 33
        // to Y + 50.
        parts.top[2] = Y + 16 + (H - 32) * static_cast<float>(offset) / content;
        parts.bottom[2] = parts.top[2] + (H - 32) * H / content;
        bool pressed;
        int released;
        handleGuiScrollBarParts(event, parts, partStates, pressed, released);
        if (pressed) offsetAtPress = offset;
        if (released == 0) offset -= 20;
        if (released == 1) offset += 20;
    }
    // Content shorter than the box can give a negative offset here, which the next line turns into
    // 0, so the order matters. This runs without a scroll bar too, as the lines may have changed
    // since the last event.
    if (content < H + static_cast<float>(offset)) offset = toOffset(content - H);
    if (offset < 0) offset = 0;
}

void simGuiTextBox::draw() {
    if (!visible) return;
    updateState();
    if (!visible) return;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    simColour white;
    white.set(255, 255, 255, 255);
    if (!noFrame) drawGuiFrame(simVector2(X, Y), simVector2(X + W, Y + H), 2, white, 0);
    const float content = contentHeight();
    scrollable = H < content;
    const float penX = X + 5;
    float penY = Y + 5 - static_cast<float>(offset);
    for (const auto& line : lines) {
        if (penY > Y + H) break;  // every further line lies below the box
        // A line that would cross the top or bottom edge is left out whole, since nothing here
        // clips it.
        if (Y < penY && penY + line->height <= Y + H && line->font && !line->text.empty()) {
            if (alignment == "centre")
                line->font->drawTextCentred(line->text, static_cast<float>(static_cast<int>(penX + W / 2)),
                                            static_cast<float>(static_cast<int>(penY)), line->colour);
            else
                line->font->drawText(line->text, static_cast<float>(static_cast<int>(penX)),
                                     static_cast<float>(static_cast<int>(penY)), line->colour);
        }
        penY += line->height;
    }
    if (scrollable && !noFrame && g_guiManager && g_guiManager->getSkin()) {
        std::vector<simGuiQuad> quads;
        // Content 400, H 100 and offset 100 give a thumb from 0.25 to 0.5 of the track.
        const float start = static_cast<float>(offset) / content;
        drawGuiScrollBar(simVector2(X, Y), simVector2(X + W, Y + H), partStates[0], partStates[1], partStates[2],
                         start, start + H / content, quads);
        drawGuiQuads(quads, g_guiManager->getSkin());
    }
}
