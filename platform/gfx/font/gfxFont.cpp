/*
 * Draws Windows-1252 text as textured quads: fontconfig picks a font file, FreeType measures and
 * renders its characters, and the device draws them from one atlas. create loads the advances at
 * once, so measure needs no texture; _fill builds the atlas when draw, getAtlas or placeOf first
 * asks for it. Fonts with the same device, face, height and italic flag share one glyphSet, which
 * each font owns jointly while a static map only observes it, so the atlas is released with the
 * last of them. The static tables carry no lock, so create must not run on two threads at once.
 */
#include "platform/gfx/font/gfxFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/gfx/gfxDevice.h"

namespace {

// FreeType is started on first use and kept for the life of the process. A failed start is
// remembered as null and not tried again.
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
    // Both substitutions must precede the match: they apply the configured aliases and fill in the
    // properties left open. fontconfig answers with the nearest font it has, so an unknown name
    // can yield another family, and family reports the one really chosen.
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
        // The strings belong to match, so they are copied before it is destroyed.
        file = reinterpret_cast<const char*>(path);
        // The index picks one face out of a collection file that holds several.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            family = reinterpret_cast<const char*>(fam);
    }
    FcPatternDestroy(match);
    return ok;
}

// The field order and the size of 28 bytes must agree with the vertex format draw sets: position
// with rhw, diffuse colour, one pair of texture coordinates.
struct fontVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

}  // namespace

// Only 0x80 to 0x9F differ from Unicode's first 256 codes; 0x80, for example, takes high[0], the
// euro sign 0x20AC. A zero marks a byte without a character, which create skips.
uint32_t gfxCp1252ToUnicode(uint8_t b) {
    static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (b >= 0x80 && b < 0xA0) return high[b - 0x80];
    return b;
}

// ---------------------------------------------------------------------------------------------
// Glyph sets shared between fonts

// The glyphs of one face at one cell height and slant on one device: their metrics from the
// start, their atlas once a font of the set is first drawn.
struct gfxFont::glyphSet {
    gfxDevice* device = nullptr;
    std::string file, family;
    int index = 0, cellHeight = 0, ascent = 0;
    // In 1/64 of a point, which setSizeAndSlant makes equal to 1/64 of a pixel.
    FT_F26Dot6 charSize = 0;
    // filled says that building the atlas was attempted, not that it worked; a null atlas tells
    // the failure.
    bool shear = false, filled = false;
    glyph glyphs[256];
    bool loaded[256] = {};  // FreeType has the character
    gfxTexture* atlas = nullptr;
    ~glyphSet() {
        if (atlas) atlas->release();
    }
};

namespace {

// The face fontconfig chose for a requested name, weight and slant.
struct resolvedFace {
    std::string file, family;
    int index = 0;
};

// Remembers successful choices so that fontconfig's search runs once per name, weight and slant. A
// failure is not stored and is searched for again on the next request.
bool resolveFace(const std::string& name, bool bold, bool italic, resolvedFace& out) {
    static std::map<std::tuple<std::string, bool, bool>, resolvedFace> resolved;
    auto key = std::make_tuple(name, bold, italic);
    auto it = resolved.find(key);
    if (it != resolved.end()) {
        out = it->second;
        return true;
    }
    if (!findFace(name, bold, italic, out.file, out.index, out.family)) return false;
    resolved.emplace(key, out);
    return true;
}

using setKey = std::tuple<gfxDevice*, std::string, int, int, bool>;  // device, file, index, height, italic

// Holding weak pointers keeps the map from prolonging a set's life. An expired entry stays until
// create needs the same key and overwrites it.
std::map<setKey, std::weak_ptr<gfxFont::glyphSet>>& glyphSets() {
    static std::map<setKey, std::weak_ptr<gfxFont::glyphSet>> sets;
    return sets;
}

void setSizeAndSlant(FT_Face face, const gfxFont::glyphSet& set) {
    // At 72 dots per inch a point is a pixel, and a width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, set.charSize, 72, 72);
    if (set.shear) {
        // 0x366A / 0x10000 is about 0.2126, the tangent of 12 degrees, so a point 100 pixels above
        // the baseline moves 21 to the right. The transform stays with the face and acts on glyphs
        // loaded afterwards.
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // a 12-degree slant
        FT_Set_Transform(face, &shear, nullptr);
    }
}

// Opens the set's face at its size and slant.
FT_Face openFace(const gfxFont::glyphSet& set) {
    // The caller closes the face with FT_Done_Face.
    FT_Face face = nullptr;
    if (!library() || FT_New_Face(library(), set.file.c_str(), set.index, &face) != 0) return nullptr;
    setSizeAndSlant(face, set);
    return face;
}

}  // namespace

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
    resolvedFace resolved;
    // Weights from 600 up ask for bold and the rest for regular, so 400 and 500 resolve alike. The
    // key below needs no weight, because the chosen file and index already reflect it.
    if (!lib || !resolveFace(faceName, weight >= 600, italic, resolved)) {
        error = "no face for \"" + faceName + "\"";
        return nullptr;
    }
    setKey key{device, resolved.file, resolved.index, height, italic};
    // The lookup inserts an empty entry for a new key; lock returns null for that as well as for a
    // set whose fonts are all gone.
    std::shared_ptr<glyphSet> set = glyphSets()[key].lock();
    if (!set) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, resolved.file.c_str(), resolved.index, &face) != 0) {
            error = "cannot open " + resolved.file;
            return nullptr;
        }
        // A cell of `height` pixels: the em is scaled so that the Windows ascent and descent fill it.
        double up = face->units_per_EM ? face->units_per_EM : 2048;
        // FreeType gives the descender as a negative number below the baseline; here both values
        // count as positive distances.
        double asc = face->ascender, desc = -face->descender;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                asc = os2->usWinAscent;
                desc = os2->usWinDescent;
            }
        }
        // A face without usable vertical metrics gets assumed proportions, which also keeps the
        // division below from meeting zero.
        if (asc + desc <= 0) {
            asc = up * 0.9;
            desc = up * 0.2;
        }
        // With height 22, 1000 units per em, ascent 900 and descent 200, em is 22 * 1000 / 1100 =
        // 20 pixels. The baseline then lies 18 pixels below the cell's top, and charSize is 20 *
        // 64 = 1280.
        double em = height * up / (asc + desc);
        set = std::make_shared<glyphSet>();
        set->device = device;
        set->file = resolved.file;
        set->index = resolved.index;
        set->family = resolved.family;
        set->cellHeight = height;
        set->ascent = static_cast<int>(std::lround(asc * em / up));
        set->charSize = static_cast<FT_F26Dot6>(std::lround(em * 64.0));
        // A face that is italic by design must not be slanted a second time.
        set->shear = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
        setSizeAndSlant(face, *set);
        // The advances measure texts; the bitmaps wait for the first draw.
        for (int c = 32; c < 256; ++c) {
            uint32_t code = gfxCp1252ToUnicode(static_cast<uint8_t>(c));
            if (!code || FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0) continue;
            // Rounds 1/64 pixels to whole ones: 600 gives 632 >> 6 = 9, and 608 gives 640 >> 6 =
            // 10. Characters that are skipped keep an advance of 0 and take no room in a line.
            set->glyphs[c].advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
            set->loaded[c] = true;
        }
        FT_Done_Face(face);
        glyphSets()[key] = set;
    }
    auto* font = new gfxFont();
    font->device = device;
    font->set = std::move(set);
    return font;
}

// Renders the 224 printable characters, packs them in rows and uploads them as one atlas: as
// wide as the smallest power-of-two square they fit, as high as the rows they fill.
bool gfxFont::_fill() {
    glyphSet& s = *set;
    // Later calls repeat the outcome of the first, so a failure is not retried on each draw.
    if (s.filled) return s.atlas != nullptr;
    s.filled = true;
    // create closed its face after measuring, so it is opened again at the same size and slant.
    FT_Face face = openFace(s);
    if (!face) return false;
    struct bitmap {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
    };
    std::vector<bitmap> bitmaps(256);
    for (int c = 32; c < 256; ++c) {
        glyph& out = s.glyphs[c];
        if (!s.loaded[c]) continue;
        uint32_t code = gfxCp1252ToUnicode(static_cast<uint8_t>(c));
        // A character that cannot be rendered keeps its empty size but also its advance, so it
        // leaves a gap in the text.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        out.left = g->bitmap_left;
        out.top = g->bitmap_top;
        out.width = static_cast<int>(g->bitmap.width);
        out.height = static_cast<int>(g->bitmap.rows);
        bitmap& b = bitmaps[c];
        b.width = out.width;
        b.height = out.height;
        b.pixels.resize(static_cast<size_t>(b.width) * b.height);
        // Rows are copied one at a time because FreeType's pitch may be larger than the width,
        // while the copy is packed tightly.
        for (int y = 0; y < b.height; ++y)
            std::memcpy(&b.pixels[static_cast<size_t>(y) * b.width], g->bitmap.buffer + y * g->bitmap.pitch,
                        static_cast<size_t>(b.width));
    }
    FT_Done_Face(face);

    int size = 256, used = 0;
    // Tries squares of 256, 512, 1024 and 2048 texels, starting the layout afresh each time. Until
    // the division further down, u0 and v0 hold texel positions. One free texel separates
    // neighbours: a glyph 10 wide at x = 1 puts the next at 12.
    for (;;) {
        int x = 1, y = 1, row = 0;
        bool fits = true;
        for (int c = 32; c < 256 && fits; ++c) {
            glyph& g = s.glyphs[c];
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
        // Only the rows in use are kept: a last row at y = 101 with a tallest glyph of 20 needs
        // 101 + 20 + 1 = 122.
        used = std::min(y + row + 1, size);
        if (fits || size >= 2048) break;
        size *= 2;
    }
    // Coverage as alpha over white: two bytes a texel, sampled as the white ARGB texel would be.
    bool twoBytes = true;
    if (s.device->createTexture(size, used, 1, 0, gfxFmt::a8l8, gfxPool::managed, &s.atlas) != gfxOk) {
        twoBytes = false;
        // A device that refuses the two-byte format gets four bytes a texel; twoBytes later
        // selects the matching way to write.
        if (s.device->createTexture(size, used, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &s.atlas) != gfxOk) {
            s.atlas = nullptr;
            return false;
        }
    }
    gfxLockedRect locked;
    if (s.atlas->lockRect(0, 0, locked, nullptr, 0) == gfxOk) {
        auto* base = static_cast<uint8_t*>(locked.bits);
        for (int c = 32; c < 256; ++c) {
            glyph& g = s.glyphs[c];
            const bitmap& b = bitmaps[c];
            int gx = static_cast<int>(g.u0), gy = static_cast<int>(g.v0);
            for (int y = 0; y < b.height; ++y) {
                uint8_t* line = base + static_cast<size_t>(gy + y) * locked.pitch;
                const uint8_t* coverage = &b.pixels[static_cast<size_t>(y) * b.width];
                if (twoBytes) {
                    // Alpha sits in the high byte and luminance in the low one, so a coverage of
                    // 0x80 is stored as 0x80FF. The four-byte form of the same texel is
                    // 0x80FFFFFF.
                    auto* row = reinterpret_cast<uint16_t*>(line) + gx;
                    for (int x = 0; x < b.width; ++x) row[x] = static_cast<uint16_t>((coverage[x] << 8) | 0xFFu);
                } else {
                    auto* row = reinterpret_cast<uint32_t*>(line) + gx;
                    for (int x = 0; x < b.width; ++x) row[x] = (static_cast<uint32_t>(coverage[x]) << 24) | 0x00FFFFFFu;
                }
            }
            float w = static_cast<float>(size), h = static_cast<float>(used);
            // The far corner has to be computed while u0 and v0 are still in texels. At 12 with
            // width 10 in a 256 atlas, u1 is 22 / 256, and only then does u0 become 12 / 256.
            g.u1 = (g.u0 + g.width) / w;
            g.v1 = (g.v0 + g.height) / h;
            g.u0 /= w;
            g.v0 /= h;
        }
        s.atlas->unlockRect(0, 0);
    }
    return true;
}

gfxFont::~gfxFont() = default;

const std::string& gfxFont::getFamily() const { return set->family; }

int gfxFont::getHeight() const { return set->cellHeight; }

gfxTexture* gfxFont::getAtlas() { return _fill() ? set->atlas : nullptr; }

gfxFont::atlasPlace gfxFont::placeOf(uint8_t character) {
    atlasPlace place;
    // This must come before the glyph is read, since _fill supplies its size and coordinates. A
    // character without an image, such as a space, returns the default place.
    gfxTexture* atlas = getAtlas();
    const glyph& g = set->glyphs[character];
    if (!atlas || g.width <= 0 || g.height <= 0) return place;
    // Multiplying by the atlas size undoes the division in _fill, and rounding removes the
    // floating-point error: 12 / 256 * 256 gives 12 again.
    place.x = static_cast<int>(std::lround(g.u0 * atlas->getWidth()));
    place.y = static_cast<int>(std::lround(g.v0 * atlas->getHeight()));
    place.width = g.width;
    place.height = g.height;
    return place;
}

int gfxFont::_lineWidth(const std::string& text, size_t begin, size_t end) const {
    // Trailing blanks of the line do not count.
    while (end > begin && text[end - 1] == ' ') --end;
    int w = 0;
    // The cast matters where char is signed: byte 0xE9 would otherwise become a negative index.
    for (size_t i = begin; i < end; ++i) w += set->glyphs[static_cast<uint8_t>(text[i])].advance;
    return w;
}

void gfxFont::measure(const std::string& text, int count, int& width, int& height) const {
    // A negative count, or one beyond the end, means the whole text.
    size_t n = (count < 0 || static_cast<size_t>(count) > text.size()) ? text.size() : static_cast<size_t>(count);
    width = 0;
    height = 0;
    size_t begin = 0;
    // Running up to n inclusive closes the last line, which has no newline of its own. Empty text
    // therefore measures one line of width 0, and "a\n" measures two lines.
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || text[i] == '\n') {
            width = std::max(width, _lineWidth(text, begin, i));
            height += set->cellHeight;
            begin = i + 1;
        }
    }
}

// rect gives the starting corner and the width used for centring; text is neither wrapped nor
// clipped to it.
void gfxFont::draw(const std::string& text, int count, const gfxRect& rect, uint32_t flags, uint32_t colour) {
    size_t n = (count < 0 || static_cast<size_t>(count) > text.size()) ? text.size() : static_cast<size_t>(count);
    if (!device || n == 0 || !_fill()) return;
    const glyph* glyphs = set->glyphs;
    const int ascent = set->ascent, cellHeight = set->cellHeight;
    // A first pass counts the characters that have an image, so the buffer gets its final size
    // before v points into it. The loop below uses the same test and so writes exactly six
    // vertices for each one counted.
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
                // Two triangles, a-b-c and a-c-d, share the diagonal of the quad.
                v[written++] = a;
                v[written++] = b;
                v[written++] = c;
                v[written++] = a;
                v[written++] = c;
                v[written++] = d;
            }
            // The pen moves on for characters without an image too, which is how spaces take up
            // room.
            x += g.advance;
        }
        y += cellHeight;
        begin = i + 1;
    }

    gfxDevice::stateSnapshot saved;
    // The state is captured before the first change and restored after the draw, so the caller's
    // settings survive.
    device->captureState(saved);
    device->setRenderState(gfxRS::alphaBlendEnable, 1);
    device->setRenderState(gfxRS::srcBlend, gfxBlend::srcAlpha);
    device->setRenderState(gfxRS::destBlend, gfxBlend::invSrcAlpha);
    device->setRenderState(gfxRS::blendOp, gfxBlendOp::add);
    device->setRenderState(gfxRS::alphaTestEnable, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    // Text ignores depth and leaves it unchanged, so it covers what was drawn before it.
    device->setRenderState(gfxRS::zEnable, 0);
    device->setRenderState(gfxRS::zWriteEnable, 0);
    device->setRenderState(gfxRS::fogEnable, 0);
    device->setRenderState(gfxRS::stencilEnable, 0);
    device->setRenderState(gfxRS::fillMode, gfxFill::solid);
    device->setRenderState(gfxRS::colorWriteEnable, 0xf);
    device->setRenderState(gfxRS::specularEnable, 0);
    device->setTexture(0, set->atlas);
    // The atlas is white, so multiplying by the vertex colour yields the text colour; the alpha
    // stage likewise scales coverage by the colour's alpha.
    device->setTextureStageState(0, gfxTSS::colorOp, gfxTop::modulate);
    device->setTextureStageState(0, gfxTSS::colorArg1, gfxTA::texture);
    device->setTextureStageState(0, gfxTSS::colorArg2, gfxTA::diffuse);
    device->setTextureStageState(0, gfxTSS::alphaOp, gfxTop::modulate);
    device->setTextureStageState(0, gfxTSS::alphaArg1, gfxTA::texture);
    device->setTextureStageState(0, gfxTSS::alphaArg2, gfxTA::diffuse);
    device->setTextureStageState(0, gfxTSS::texCoordIndex, 0);
    device->setTextureStageState(1, gfxTSS::colorOp, gfxTop::disable);
    device->setTextureStageState(1, gfxTSS::alphaOp, gfxTop::disable);
    // Texels and pixels coincide one to one, so filtering could only blur the glyphs.
    device->setSamplerState(0, gfxSamp::magFilter, gfxTexF::point);
    device->setSamplerState(0, gfxSamp::minFilter, gfxTexF::point);
    device->setSamplerState(0, gfxSamp::mipFilter, gfxTexF::none);
    device->setSamplerState(0, gfxSamp::addressU, gfxTAddr::clamp);
    device->setSamplerState(0, gfxSamp::addressV, gfxTAddr::clamp);
    // Positions with rhw are already in screen pixels and bypass the world, view and projection
    // transforms.
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse | gfxFvf::tex1);
    device->drawPrimitiveUP(gfxPT::triangleList, static_cast<uint32_t>(quads * 2), v, sizeof(fontVertex));
    device->restoreState(saved);
}
