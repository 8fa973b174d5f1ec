#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/simColour.h"
#include "engine/render/simRenderer.h"
#include "platform/gfx/math/simVector.h"

class simFont;
class simTexture;

// The GUI's shared drawing: nine-patch frames and the floating tooltip from the theme's skin
// texture (a 512 x 512 atlas; the texture coordinate of pixel p is p / 512), cell pictures
// with 12-pixel borders, and text measuring. Every control batches its look as simGuiQuad
// records drawn with one texture.

// Appends the nine quads of a frame kind (0 dialog, 1 and 2 panel, 3 thin border) in the order
// top-left, top-right, bottom-right, bottom-left, top, right, bottom, left, centre. Kind 0 with
// a top width above 0 shows a title tab that wide. Other kinds append nothing.
void buildGuiFrameQuads(const simVector2& topLeft, const simVector2& bottomRight, int kind,
                        std::vector<simGuiQuad>& quads, uint32_t colour, float topWidth);
// Draws a frame with the skin texture; nothing when no skin texture is loaded.
void drawGuiFrame(const simVector2& topLeft, const simVector2& bottomRight, int kind, const simColour& colour,
                  float topWidth);
// The floating tooltip at (x, y) with opacity 0..255; nothing without a skin, text or opacity.
void drawGuiTooltip(const simVector2& position, const std::string& text, int opacity);
// Appends the tooltip's three quads for a text of the given width; returns where the text
// starts. Extends to the right of the anchor, or mirrored to its left when the screen is too
// narrow.
float buildGuiTooltipQuads(const simVector2& position, float textWidth, float screenWidth, uint32_t colour,
                           std::vector<simGuiQuad>& quads);
// Appends the nine pieces of a 32 x 32 skin cell with corner (cx, cy) drawn over the rectangle
// with 12-pixel borders (the look of buttons and other boxed controls).
void buildGuiCellQuads(float x, float y, float w, float h, float cx, float cy, uint32_t colour,
                       std::vector<simGuiQuad>& quads);
// Appends one textured quad over (x1, y1)..(x2, y2) showing the skin pixels (u1, v1)..(u2, v2).
void addGuiSkinQuad(std::vector<simGuiQuad>& quads, float x1, float y1, float x2, float y2, uint32_t colour, float u1,
                    float v1, float u2, float v2);
// Draws a quad list with a texture through the renderer (nothing without a renderer).
void drawGuiQuads(const std::vector<simGuiQuad>& quads, const simTexture* texture);
// The width and height of a text in a font; 0 x 0 without a font.
void measureGuiText(simFont* font, const std::string& text, float& width, float& height);
// White with the given alpha (clamped to 0..255).
uint32_t guiWhite(int alpha);
// An ARGB colour word from an alpha and a colour's red, green and blue.
uint32_t guiColour(int alpha, const simColour& colour);
