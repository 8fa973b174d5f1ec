#include "platform/gfx/font/gfxFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/gfxDevice.h"

namespace {

FT_Library library() {
    static FT_Library lib = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    return lib;
}

// The font file fontconfig chooses for a family, weight and slant.
bool findFace(const std::string& name, bool bold, bool italic, std::string& file, int& index, std::string& family) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    FcChar8* fam = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (ok) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            family = reinterpret_cast<const char*>(fam);
    }
    FcPatternDestroy(match);
    return ok;
}

struct fontVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

}  // namespace

uint32_t gfxCp1252ToUnicode(uint8_t b) {
    static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (b >= 0x80 && b < 0xA0) return high[b - 0x80];
    return b;
}

gfxFont* gfxFont::create(gfxDevice* device, int height, int weight, bool italic, const std::string& faceName,
                         std::string& error) {
    if (!device) {
        error = "no device";
        return nullptr;
    }
    if (height <= 0) {
        error = "invalid height";
        return nullptr;
    }
    FT_Library lib = library();
    std::string file, family;
    int index = 0;
    if (!lib || !findFace(faceName, weight >= 600, italic, file, index, family)) {
        error = "no face for \"" + faceName + "\"";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), index, &face) != 0) {
        error = "cannot open " + file;
        return nullptr;
    }
    // A cell of `height` pixels: the em is scaled so that the Windows ascent and descent fill it.
    double up = face->units_per_EM ? face->units_per_EM : 2048;
    double asc = face->ascender, desc = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            asc = os2->usWinAscent;
            desc = os2->usWinDescent;
        }
    }
    if (asc + desc <= 0) {
        asc = up * 0.9;
        desc = up * 0.2;
    }
    double em = height * up / (asc + desc);
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64.0)), 72, 72);
    if (italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC)) {
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // a 12-degree slant
        FT_Set_Transform(face, &shear, nullptr);
    }

    auto* font = new gfxFont();
    font->device = device;
    font->cellHeight = height;
    font->ascent = static_cast<int>(std::lround(asc * em / up));
    font->family = family;

    // Render the 224 printable characters and pack them in rows.
    struct bitmap {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
    };
    std::vector<bitmap> bitmaps(256);
    for (int c = 32; c < 256; ++c) {
        uint32_t code = gfxCp1252ToUnicode(static_cast<uint8_t>(c));
        if (!code || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        glyph& out = font->glyphs[c];
        out.advance = static_cast<int>((g->advance.x + 32) >> 6);
        out.left = g->bitmap_left;
        out.top = g->bitmap_top;
        out.width = static_cast<int>(g->bitmap.width);
        out.height = static_cast<int>(g->bitmap.rows);
        bitmap& b = bitmaps[c];
        b.width = out.width;
        b.height = out.height;
        b.pixels.resize(static_cast<size_t>(b.width) * b.height);
        for (int y = 0; y < b.height; ++y)
            std::memcpy(&b.pixels[static_cast<size_t>(y) * b.width], g->bitmap.buffer + y * g->bitmap.pitch,
                        static_cast<size_t>(b.width));
    }
    FT_Done_Face(face);

    int size = 256;
    for (;;) {
        int x = 1, y = 1, row = 0;
        bool fits = true;
        for (int c = 32; c < 256 && fits; ++c) {
            glyph& g = font->glyphs[c];
            if (x + g.width + 1 > size) {
                x = 1;
                y += row + 1;
                row = 0;
            }
            if (y + g.height + 1 > size) fits = false;
            g.u0 = static_cast<float>(x);
            g.v0 = static_cast<float>(y);
            x += g.width + 1;
            row = std::max(row, g.height);
        }
        if (fits || size >= 2048) break;
        size *= 2;
    }
    if (device->createTexture(size, size, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &font->atlas) != gfxOk) {
        error = "no glyph texture";
        delete font;
        return nullptr;
    }
    gfxLockedRect locked;
    if (font->atlas->lockRect(0, 0, locked, nullptr, 0) == gfxOk) {
        auto* base = static_cast<uint8_t*>(locked.bits);
        for (int c = 32; c < 256; ++c) {
            glyph& g = font->glyphs[c];
            const bitmap& b = bitmaps[c];
            int gx = static_cast<int>(g.u0), gy = static_cast<int>(g.v0);
            for (int y = 0; y < b.height; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(gy + y) * locked.pitch) + gx;
                for (int x = 0; x < b.width; ++x)
                    row[x] = (static_cast<uint32_t>(b.pixels[static_cast<size_t>(y) * b.width + x]) << 24) | 0x00FFFFFFu;
            }
            float s = static_cast<float>(size);
            g.u1 = (g.u0 + g.width) / s;
            g.v1 = (g.v0 + g.height) / s;
            g.u0 /= s;
            g.v0 /= s;
        }
        font->atlas->unlockRect(0, 0);
    }
    return font;
}

gfxFont::~gfxFont() {
    if (atlas) atlas->release();
}

int gfxFont::_lineWidth(const std::string& text, size_t begin, size_t end) const {
    // Trailing blanks of the line do not count.
    while (end > begin && text[end - 1] == ' ') --end;
    int w = 0;
    for (size_t i = begin; i < end; ++i) w += glyphs[static_cast<uint8_t>(text[i])].advance;
    return w;
}

void gfxFont::measure(const std::string& text, int count, int& width, int& height) const {
    size_t n = (count < 0 || static_cast<size_t>(count) > text.size()) ? text.size() : static_cast<size_t>(count);
    width = 0;
    height = 0;
    size_t begin = 0;
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || text[i] == '\n') {
            width = std::max(width, _lineWidth(text, begin, i));
            height += cellHeight;
            begin = i + 1;
        }
    }
}

void gfxFont::draw(const std::string& text, int count, const gfxRect& rect, uint32_t flags, uint32_t colour) {
    size_t n = (count < 0 || static_cast<size_t>(count) > text.size()) ? text.size() : static_cast<size_t>(count);
    if (!device || !atlas || n == 0) return;
    size_t quads = 0;
    for (size_t i = 0; i < n; ++i) {
        const glyph& g = glyphs[static_cast<uint8_t>(text[i])];
        if (g.width > 0 && g.height > 0) ++quads;
    }
    if (quads == 0) return;
    vertexScratch.resize(quads * 6 * sizeof(fontVertex));
    auto* v = reinterpret_cast<fontVertex*>(vertexScratch.data());
    size_t written = 0;
    int y = rect.top;
    size_t begin = 0;
    for (size_t i = 0; i <= n; ++i) {
        if (i != n && text[i] != '\n') continue;
        int x = rect.left;
        if (flags & center) x = rect.left + (rect.right - rect.left - _lineWidth(text, begin, i)) / 2;
        for (size_t k = begin; k < i; ++k) {
            const glyph& g = glyphs[static_cast<uint8_t>(text[k])];
            if (g.width > 0 && g.height > 0) {
                // Corners half a pixel back: each texel lands on one whole pixel.
                float x0 = static_cast<float>(x + g.left) - 0.5f, y0 = static_cast<float>(y + ascent - g.top) - 0.5f;
                float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
                fontVertex a{x0, y0, 0.0f, 1.0f, colour, g.u0, g.v0}, b{x1, y0, 0.0f, 1.0f, colour, g.u1, g.v0};
                fontVertex c{x1, y1, 0.0f, 1.0f, colour, g.u1, g.v1}, d{x0, y1, 0.0f, 1.0f, colour, g.u0, g.v1};
                v[written++] = a;
                v[written++] = b;
                v[written++] = c;
                v[written++] = a;
                v[written++] = c;
                v[written++] = d;
            }
            x += g.advance;
        }
        y += cellHeight;
        begin = i + 1;
    }

    gfxDevice::stateSnapshot saved;
    device->captureState(saved);
    device->setRenderState(gfxRS::alphaBlendEnable, 1);
    device->setRenderState(gfxRS::srcBlend, gfxBlend::srcAlpha);
    device->setRenderState(gfxRS::destBlend, gfxBlend::invSrcAlpha);
    device->setRenderState(gfxRS::blendOp, gfxBlendOp::add);
    device->setRenderState(gfxRS::alphaTestEnable, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setRenderState(gfxRS::zEnable, 0);
    device->setRenderState(gfxRS::zWriteEnable, 0);
    device->setRenderState(gfxRS::fogEnable, 0);
    device->setRenderState(gfxRS::stencilEnable, 0);
    device->setRenderState(gfxRS::fillMode, gfxFill::solid);
    device->setRenderState(gfxRS::colorWriteEnable, 0xf);
    device->setRenderState(gfxRS::specularEnable, 0);
    device->setTexture(0, atlas);
    device->setTextureStageState(0, gfxTSS::colorOp, gfxTop::modulate);
    device->setTextureStageState(0, gfxTSS::colorArg1, gfxTA::texture);
    device->setTextureStageState(0, gfxTSS::colorArg2, gfxTA::diffuse);
    device->setTextureStageState(0, gfxTSS::alphaOp, gfxTop::modulate);
    device->setTextureStageState(0, gfxTSS::alphaArg1, gfxTA::texture);
    device->setTextureStageState(0, gfxTSS::alphaArg2, gfxTA::diffuse);
    device->setTextureStageState(0, gfxTSS::texCoordIndex, 0);
    device->setTextureStageState(1, gfxTSS::colorOp, gfxTop::disable);
    device->setTextureStageState(1, gfxTSS::alphaOp, gfxTop::disable);
    device->setSamplerState(0, gfxSamp::magFilter, gfxTexF::point);
    device->setSamplerState(0, gfxSamp::minFilter, gfxTexF::point);
    device->setSamplerState(0, gfxSamp::mipFilter, gfxTexF::none);
    device->setSamplerState(0, gfxSamp::addressU, gfxTAddr::clamp);
    device->setSamplerState(0, gfxSamp::addressV, gfxTAddr::clamp);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse | gfxFvf::tex1);
    device->drawPrimitiveUP(gfxPT::triangleList, static_cast<uint32_t>(quads * 2), v, sizeof(fontVertex));
    device->restoreState(saved);
}
