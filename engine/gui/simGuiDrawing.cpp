/*
 * Turns GUI shapes into lists of textured quads and hands each list to the renderer in one call
 * with one texture. The build functions only append to the caller's list and need neither skin nor
 * renderer, while the draw functions first check that a skin is loaded. Source positions are given
 * in skin pixels and become texture coordinates when a quad is made. Stretchable shapes keep their
 * corners or end caps at a fixed size and scale the pieces between them.
 */
#include "engine/gui/simGuiDrawing.h"

#include <algorithm>

#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

namespace {

const float skinSize = 512.0f;

// One nine-patch in skin pixels. The corner size is used for the source and on the screen alike,
// so corners are not scaled.
struct frameKind {
    float corner;
    // left, top of each column and row of the cells: x of the left, middle and right cells,
    // with the width of the middle cell; likewise for y.
    float x0, x1, x2, middleW;
    float y0, y1, y2, middleH;
};

// Returns false for an unknown kind and leaves k unset, so the caller must not read it then.
bool kindCells(int kind, frameKind& k) {
    switch (kind) {
        case 0: k = {32, 0, 32, 64, 32, 0, 32, 64, 32}; return true;
        case 1:
        case 2: k = {16, 192, 208, 224, 16, 0, 16, 32, 16}; return true;
        // The middle and bottom rows both start at y = 9 here: the middle takes one pixel row of
        // the cells the bottom row uses.
        case 3: k = {9, 288, 297, 311, 1, 0, 9, 9, 1}; return true;
        default: return false;
    }
}

// Passing u1 greater than u2 shows the cell mirrored, which the tooltip relies on.
void addCell(std::vector<simGuiQuad>& quads, float x1, float y1, float x2, float y2, uint32_t colour, float u1,
             float v1, float u2, float v2) {
    simGuiQuad q;
    q.setTextured(simVector2(x1, y1), simVector2(x2, y2), colour, u1 / skinSize, v1 / skinSize, u2 / skinSize,
                  v2 / skinSize);
    quads.push_back(q);
}

}  // namespace

// Corners are placed first and the other pieces fill the gaps, so the rectangle should be at least
// two corners wide and high. For kind 0 from x = 100 to 400, the top piece runs from 132 to 368.
// With a top width of 100 the tab ends at 200 and its top piece runs from 132 to 168; the rest of
// that 32 pixel row stays undrawn while the body keeps its full width.
void buildGuiFrameQuads(const simVector2& topLeft, const simVector2& bottomRight, int kind,
                        std::vector<simGuiQuad>& quads, uint32_t colour, float topWidth) {
    frameKind k;
    if (!kindCells(kind, k)) return;
    const float c = k.corner;
    const float X1 = topLeft.x, Y1 = topLeft.y, X2 = bottomRight.x, Y2 = bottomRight.y;
    // The right end of the top row: the whole width, or a title tab for kind 0.
    const float topRight = (kind == 0 && topWidth > 0) ? X1 + topWidth : X2;
    // Skin rectangles of the right column and bottom row.
    const float rx = k.x2, rw = (kind == 3) ? 9 : c;
    const float by = k.y2, bh = (kind == 3) ? 9 : c;
    addCell(quads, X1, Y1, X1 + c, Y1 + c, colour, k.x0, k.y0, k.x0 + c, k.y0 + c);                    // top left
    addCell(quads, topRight - c, Y1, topRight, Y1 + c, colour, rx, k.y0, rx + rw, k.y0 + c);           // top right
    addCell(quads, X2 - c, Y2 - c, X2, Y2, colour, rx, by, rx + rw, by + bh);                           // bottom right
    addCell(quads, X1, Y2 - c, X1 + c, Y2, colour, k.x0, by, k.x0 + c, by + bh);                        // bottom left
    addCell(quads, X1 + c, Y1, topRight - c, Y1 + c, colour, k.x1, k.y0, k.x1 + k.middleW, k.y0 + c);  // top
    addCell(quads, X2 - c, Y1 + c, X2, Y2 - c, colour, rx, k.y1, rx + rw, k.y1 + k.middleH);           // right
    addCell(quads, X1 + c, Y2 - c, X2 - c, Y2, colour, k.x1, by, k.x1 + k.middleW, by + bh);            // bottom
    addCell(quads, X1, Y1 + c, X1 + c, Y2 - c, colour, k.x0, k.y1, k.x0 + c, k.y1 + k.middleH);         // left
    addCell(quads, X1 + c, Y1 + c, X2 - c, Y2 - c, colour, k.x1, k.y1, k.x1 + k.middleW, k.y1 + k.middleH);  // centre
}

void drawGuiFrame(const simVector2& topLeft, const simVector2& bottomRight, int kind, const simColour& colour,
                  float topWidth) {
    if (!g_guiManager || !g_guiManager->getSkin()) return;
    std::vector<simGuiQuad> quads;
    buildGuiFrameQuads(topLeft, bottomRight, kind, quads, colour.toD3DColor(), topWidth);
    // An unknown kind leaves the list empty, and nothing is drawn.
    if (!quads.empty()) drawGuiQuads(quads, g_guiManager->getSkin());
}

float buildGuiTooltipQuads(const simVector2& position, float textWidth, float screenWidth, uint32_t colour,
                           std::vector<simGuiQuad>& quads) {
    // The 44 extra pixels are 32 on the anchor's side of the text and 12 on the far side.
    const float X = position.x, Y = position.y, W = textWidth + 44;
    // With X = 1200, a text 100 wide and a screen of 1280, the right end would be 1344, so the
    // tooltip is mirrored to run from 1056 to 1200 with its text at 1068.
    if (screenWidth >= X + W) {
        addCell(quads, X, Y, X + 32, Y + 32, colour, 0, 160, 32, 192);
        addCell(quads, X + W - 32, Y, X + W, Y + 32, colour, 32, 160, 64, 192);
        addCell(quads, X + 32, Y, X + W - 32, Y + 32, colour, 32, 160, 33, 192);
        return X + 32;
    }
    // Too close to the right edge: mirrored, extending to the left of the anchor.
    addCell(quads, X - 32, Y, X, Y + 32, colour, 32, 160, 0, 192);
    addCell(quads, X - W, Y, X - W + 32, Y + 32, colour, 64, 160, 32, 192);
    addCell(quads, X - W + 32, Y, X - 32, Y + 32, colour, 33, 160, 32, 192);
    return X - W + 12;
}

void drawGuiTooltip(const simVector2& position, const std::string& text, int opacity) {
    if (!g_guiManager || !g_guiManager->getSkin() || text.empty() || opacity <= 0) return;
    simFont* font = g_guiManager->getFontInSlot(0);
    float T, H;
    measureGuiText(font, text, T, H);
    float screenW, screenH;
    simGuiElement::getScreenSize(screenW, screenH);
    std::vector<simGuiQuad> quads;
    float textX = buildGuiTooltipQuads(position, T, screenW, guiWhite(opacity), quads);
    if (simDrawTrace::current && !quads.empty()) {
        // The first quad is the end at the anchor, which is the right end when mirrored, so the
        // bounds have to be gathered over all the quads.
        simGuiQuad body = quads[0];
        for (const simGuiQuad& q : quads) {
            body.left = std::min(body.left, q.left);
            body.top = std::min(body.top, q.top);
            body.right = std::max(body.right, q.right);
            body.bottom = std::max(body.bottom, q.bottom);
        }
        simDrawTrace::add(simDrawTrace::reach, "tooltip", body.left, body.top, body.right, body.bottom);
    }
    drawGuiQuads(quads, g_guiManager->getSkin());
    if (font)
        font->drawText(text, textX, static_cast<float>(static_cast<int>(position.y + 16 - H / 2)),
                       static_cast<uint32_t>(opacity & 0xFF) << 24);
}

void buildGuiCellQuads(float X, float Y, float W, float H, float cx, float cy, uint32_t colour,
                       std::vector<simGuiQuad>& quads) {
    // The 32 pixel cell splits into 12, 8 and 12, and the 8 pixel middle is what stretches: 76
    // pixels for a width of 100. A box narrower or lower than 24 has overlapping corners.
    addCell(quads, X, Y, X + 12, Y + 12, colour, cx, cy, cx + 12, cy + 12);
    addCell(quads, X + W - 12, Y, X + W, Y + 12, colour, cx + 20, cy, cx + 32, cy + 12);
    addCell(quads, X + W - 12, Y + H - 12, X + W, Y + H, colour, cx + 20, cy + 20, cx + 32, cy + 32);
    addCell(quads, X, Y + H - 12, X + 12, Y + H, colour, cx, cy + 20, cx + 12, cy + 32);
    addCell(quads, X + 12, Y, X + W - 12, Y + 12, colour, cx + 12, cy, cx + 20, cy + 12);
    addCell(quads, X + W - 12, Y + 12, X + W, Y + H - 12, colour, cx + 20, cy + 12, cx + 32, cy + 20);
    addCell(quads, X + 12, Y + H - 12, X + W - 12, Y + H, colour, cx + 12, cy + 20, cx + 20, cy + 32);
    addCell(quads, X, Y + 12, X + 12, Y + H - 12, colour, cx, cy + 12, cx + 12, cy + 20);
    addCell(quads, X + 12, Y + 12, X + W - 12, Y + H - 12, colour, cx + 12, cy + 12, cx + 20, cy + 20);
}

void drawGuiQuads(const std::vector<simGuiQuad>& quads, const simTexture* texture) {
    if (!g_graphics || !g_graphics->renderer || quads.empty()) return;
    g_graphics->renderer->drawRectangles(quads, texture);
}

void measureGuiText(simFont* font, const std::string& text, float& width, float& height) {
    // Set before the font check, so callers without a font still get usable numbers.
    width = height = 0;
    if (!font) return;
    gfxRect r;
    font->getTextRect(text, -1, r);
    width = static_cast<float>(r.right - r.left);
    height = static_cast<float>(r.bottom - r.top);
}

uint32_t guiWhite(int alpha) {
    // Clamped before the shift, since 256 moved into the top byte would wrap to 0 and turn opaque
    // into invisible.
    if (alpha < 0) alpha = 0;
    if (alpha > 255) alpha = 255;
    return (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
}

uint32_t guiColour(int alpha, const simColour& c) {
    if (alpha < 0) alpha = 0;
    if (alpha > 255) alpha = 255;
    // Unlike the alpha, the channels are masked rather than clamped: 300 becomes 44.
    return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(c.red & 0xFF) << 16) |
           (static_cast<uint32_t>(c.green & 0xFF) << 8) | static_cast<uint32_t>(c.blue & 0xFF);
}

void addGuiSkinQuad(std::vector<simGuiQuad>& quads, float x1, float y1, float x2, float y2, uint32_t colour, float u1,
                    float v1, float u2, float v2) {
    simGuiQuad q;
    q.setTextured(simVector2(x1, y1), simVector2(x2, y2), colour, u1 / 512.0f, v1 / 512.0f, u2 / 512.0f, v2 / 512.0f);
    quads.push_back(q);
}
