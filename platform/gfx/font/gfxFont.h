#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfxTypes.h"

class gfxDevice;
class gfxTexture;

// A screen font drawn by the device: a face found by name through fontconfig (so "Arial"
// gives its metric-compatible face, and an unknown name the system's default face), rendered
// by FreeType into a glyph atlas texture for the 8-bit Windows-1252 characters. Texts are
// Windows-1252 bytes; "\n" starts a new line.
//
// Fonts of the same face, cell height and slant on one device share their glyphs: the face is
// measured once, and its glyphs are rasterised into one atlas, packed to their own size, when
// the first of those fonts is drawn.
class gfxFont {
public:
    enum format : uint32_t { center = 0x1, noClip = 0x100, calcRect = 0x400 };

    // height: the character cell height in pixels; weight 400 normal, 700 bold.
    static gfxFont* create(gfxDevice* device, int height, int weight, bool italic, const std::string& faceName,
                           std::string& error);
    ~gfxFont();

    // The extent of the first count characters (-1: all): the widest line without its trailing
    // blanks, and the number of lines times the cell height.
    void measure(const std::string& text, int count, int& width, int& height) const;
    // Draws the first count characters at the rectangle's top-left (center: each line centred
    // between left and right), in the ARGB colour. States it changes are put back.
    void draw(const std::string& text, int count, const gfxRect& rect, uint32_t flags, uint32_t colour);
    void onLostDevice() {}
    void onResetDevice() {}

    const std::string& getFamily() const;
    int getHeight() const;
    // The glyph atlas (rasterised now if no font of this face has been drawn yet); null when
    // the texture cannot be made.
    gfxTexture* getAtlas();

    // Where a character's glyph lies in the atlas, in texels (all zero for a blank).
    struct atlasPlace {
        int x = 0, y = 0, width = 0, height = 0;
    };
    atlasPlace placeOf(uint8_t character);

    // The glyphs of one face, cell height and slant on one device, shared by their fonts.
    struct glyphSet;

private:
    struct glyph {
        int advance = 0, left = 0, top = 0, width = 0, height = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    gfxFont() = default;
    int _lineWidth(const std::string& text, size_t begin, size_t end) const;
    bool _fill();

    gfxDevice* device = nullptr;
    std::shared_ptr<glyphSet> set;
    std::vector<uint8_t> vertexScratch;
};

// The Unicode code point of a Windows-1252 byte (0 for the five unassigned bytes).
uint32_t gfxCp1252ToUnicode(uint8_t byte);
