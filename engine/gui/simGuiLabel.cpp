/*
 * Draws one line of text in a font looked up at construction, placed by alignment within the
 * element's rectangle. draw asks displayText for the string to show, which may be shortened, and
 * measures that result to position it.
 */
#include "engine/gui/simGuiLabel.h"

#include "engine/core/simResources.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"

simGuiLabel::simGuiLabel(const std::string& elementName, int px, int py, int w, int h, const std::string& fontId,
                         const std::string& labelText, const std::string& labelAlignment)
    : simGuiElement(elementName, px, py, w, h), text(labelText), alignment(labelAlignment) {
    if (!fontId.empty() && g_guiManager) {
        font = g_guiManager->getFont(fontId);
        if (!font && g_resources) font = dynamic_cast<simFont*>(g_resources->getResource(fontId, false));
    }
    textColour.set(255, 0, 0, 0);
}

std::string simGuiLabel::displayText() {
    float tw, th;
    measureGuiText(font, text, tw, th);
    if (!shortenToFit || tw <= static_cast<float>(width)) return text;
    std::string shown = text;
    float w = tw;
    // Drops characters from the end until the rest fits with its dots. If each character is 10
    // wide and the width is 60, "abcdefgh" ends as "abc...". When nothing fits, the dots alone
    // remain.
    while (!shown.empty() && w > static_cast<float>(width)) {
        shown.pop_back();
        measureGuiText(font, shown + "...", w, th);
    }
    return shown + "...";
}

void simGuiLabel::draw() {
    if (!visible || !font) return;
    updateState();
    std::string shown = displayText();
    float tw, th;
    measureGuiText(font, shown, tw, th);
    const int X = getX(), Y = getY(), W = getWidth(), H = getHeight();
    // Centres the text vertically: Y 100, height 30 and text height 16 give 107. Without a
    // positive height the text starts at Y.
    int ty = H <= 0 ? Y : static_cast<int>(static_cast<float>(Y) + static_cast<float>(H) / 2 - th / 2);
    simColour c = textColour;
    c.alpha = static_cast<int>(static_cast<float>(textColour.alpha) * getAlpha());
    // An alignment other than the four tested here draws nothing.
    if (alignment == "centre")
        font->drawTextCentred(shown, static_cast<float>(static_cast<int>(X + W / 2.0f)),
                              static_cast<float>(static_cast<int>(Y + H / 2.0f)), c, -1);
    else if (alignment == "left")
        font->drawText(shown, static_cast<float>(X + 5), static_cast<float>(ty), c, -1);
    else if (alignment == "right")
        font->drawText(shown, static_cast<float>(X + W) - tw, static_cast<float>(ty), c, -1);
    else if (alignment == "topleft")
        font->drawText(shown, static_cast<float>(X + 5), static_cast<float>(Y + 2), c, -1);
}
