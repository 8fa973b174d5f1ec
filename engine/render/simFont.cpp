/*
 * Measures and draws text through a device font that the constructor makes from face, size, weight
 * and slant. The public draw calls measure the text, build a pixel box from the result and hand it
 * to _draw, which records the visible part in an installed trace before drawing. Without a device
 * font they draw nothing, and a measured rectangle keeps its starting size.
 */
#include "engine/render/simFont.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "platform/gfx/font/gfxFont.h"
#include "platform/gfx/gfxDevice.h"

simFont::simFont(simResourceParent* parent, const std::string& fontName, const std::string& face, float size,
                 bool isBold, bool isItalic)
    : simResource(parent, fontName, face), simDeviceDependantObject(false) {
    // The cell height in pixels at 96 pixels per inch, rounded as MulDiv rounds.
    int points = static_cast<int>(size);
    // Adding or subtracting half the divisor rounds to nearest instead of truncating: 11 points
    // give (1056 + 36) / 72 = 15 pixels, where 14.67 would be cut to 14. A fraction in the size is
    // already gone.
    int height = (points * 96 + (points >= 0 ? 36 : -36)) / 72;
    gfxDevice* device = (g_graphics && g_graphics->renderer) ? g_graphics->renderer->getDevice() : nullptr;
    std::string error;
    font = gfxFont::create(device, height, isBold ? 700 : 400, isItalic, face, error);
    if (!font) {
        if (g_console) g_console->print("ERROR: (simFont) - D3DXCreateFont failed");
        return;
    }
    bold = isBold;
    italic = isItalic;
    pointSize = size;
    faceName = face;
    // The width of a blank is the difference between two texts that both end in a letter, so
    // getTextRect's loop over trailing blanks, which needs blankWidth, does not run here.
    gfxRect spaced, joined;
    getTextRect("a a", -1, spaced);
    getTextRect("aa", -1, joined);
    blankWidth = static_cast<float>(spaced.right - joined.right);
}

simFont::~simFont() { delete font; }

void simFont::onDeviceReset() {
    // The flag pairs the two hooks, so a repeated call of either reaches the device font only once
    // per reset.
    if (resetDone) return;
    resetDone = true;
    if (font) font->onLostDevice();
}

void simFont::onDeviceRestore() {
    if (!resetDone) return;
    resetDone = false;
    if (font) font->onResetDevice();
}

void simFont::getTextRect(const std::string& text, int count, gfxRect& out) const {
    out = {0, 0, 1, 1};
    if (text.empty() || count == 0 || !font) return;
    int width = 0, height = 0;
    font->measure(text, count, width, height);
    out.right = width;
    out.bottom = height;
    size_t n = (count < 0 || static_cast<size_t>(count) > text.size()) ? text.size() : static_cast<size_t>(count);
    // With blankWidth 4, a text measured as 20 wide that ends in two blanks becomes 28 wide.
    for (size_t i = n; i > 0 && text[i - 1] == ' '; --i)
        out.right = static_cast<int32_t>(static_cast<float>(out.right) + blankWidth);
}

void simFont::_draw(const std::string& text, const gfxRect& rect, uint32_t flags, uint32_t colour, int count) {
    // Fully transparent text is drawn but not recorded, as its alpha byte is zero.
    if (simDrawTrace::current && (colour >> 24) != 0) {
        // What is seen: the drawn characters' extent, centred or from the left as drawn.
        int w = 0, h = 0;
        font->measure(text, count, w, h);
        if (w > 0) {
            // A text 40 wide centred in a box from 100 to 200 starts at 150 - 20 = 130.
            float left = (flags & gfxFont::center) ? (rect.left + rect.right) / 2.0f - w / 2.0f : float(rect.left);
            float x0 = left, y0 = float(rect.top), x1 = left + float(w), y1 = float(rect.top + h);
            // A viewport that clips what is drawn (a list scrolled in its box) shows the part
            // inside it.
            if (gfxDevice* d = g_graphics && g_graphics->renderer ? g_graphics->renderer->getDevice() : nullptr) {
                const gfxViewport& v = d->getViewport();
                x0 = std::max(x0, float(v.x)), y0 = std::max(y0, float(v.y));
                x1 = std::min(x1, float(v.x + v.width)), y1 = std::min(y1, float(v.y + v.height));
            }
            // Text wholly outside the viewport leaves an empty rectangle and is not recorded. Both
            // callers have reduced count to -1 or a length within the text, so the cut is valid.
            if (x0 < x1 && y0 < y1)
                simDrawTrace::add(simDrawTrace::text, count < 0 ? text : text.substr(0, size_t(count)), x0, y0, x1, y1);
        }
    }
    font->draw(text, count, rect, flags, colour);
}

void simFont::drawText(const std::string& text, float x, float y, uint32_t colour, int count) {
    if (!font || count == 0) return;
    if (g_graphics && g_graphics->window && g_graphics->window->state == 0) return;
    if (count < 0 || static_cast<size_t>(count) > text.size()) count = -1;
    gfxRect r;
    // The box is sized for the whole text even when count draws only its beginning.
    getTextRect(text, -1, r);
    gfxRect box{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + r.right),
                static_cast<int32_t>(y + r.bottom)};
    _draw(text, box, gfxFont::noClip, colour, count);
}

void simFont::drawTextCentred(const std::string& text, float cx, float cy, uint32_t colour, int count) {
    if (!font || count == 0) return;
    if (g_graphics && g_graphics->window && g_graphics->window->state == 0) return;
    if (count < 0 || static_cast<size_t>(count) > text.size()) count = -1;
    gfxRect r;
    getTextRect(text, -1, r);
    float w = static_cast<float>(r.right), h = static_cast<float>(r.bottom);
    // Casting cuts the fractions: a text 41 wide centred on 100 gets a box from 79 to 120.
    gfxRect box{static_cast<int32_t>(cx - w / 2), static_cast<int32_t>(cy - h / 2), static_cast<int32_t>(cx + w / 2),
                static_cast<int32_t>(cy + h / 2)};
    _draw(text, box, gfxFont::noClip | gfxFont::center, colour, count);
}
