// The GUI theme's fonts at start-up: the ten fonts of the default theme made and the main one
// drawn once, as the program starts. Ours: gfxFont (fonts of one face, size and slant share
// their glyphs; an atlas is rasterised when its font is first drawn, as high as its rows, two
// bytes a texel). Baseline: every font renders all its glyphs at once into its own
// power-of-two square ARGB atlas. Prints milliseconds per start, atlas bytes and the ratios.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchRounds.h"
#include "engine/core/simApplication.h"
#include "engine/core/simOptions.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "platform/gfx/font/gfxFont.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gl/gfxGLInterface.h"

namespace {

// Both contenders read the same table: points goes through cellHeight, and bold picks weight 700
// or 400 for gfxFont and the matching fontconfig weight for the plain way.
struct themeFont {
    const char* face;
    int points;
    bool bold;
};
// The default theme's fonts.
const themeFont themeFonts[] = {{"Arial", 10, false}, {"Arial", 10, true},  {"Arial", 10, true},
                                {"Arial", 8, false},  {"Courier New", 10, false}, {"Arial", 12, false},
                                {"Arial", 14, true},  {"Arial", 18, true},  {"Arial", 26, true},
                                {"Arial", 10, false}};

// Points to pixels at 96 dpi, where adding half of 72 rounds to the nearest: 10 points give 996 /
// 72 = 13, 8 points give 804 / 72 = 11.
int cellHeight(int points) { return (points * 96 + 36) / 72; }

// The caller passes the bytes per texel, 2 for ours and 4 for ARGB. A null texture counts as 0, so
// a font that failed to load adds nothing.
size_t bytesOf(gfxTexture* t, size_t texel) { return t ? size_t(t->getWidth()) * t->getHeight() * texel : 0; }

// The plain way: the face found by fontconfig, every glyph rendered, one square atlas each.
gfxTexture* plainFont(gfxDevice* device, FT_Library lib, const themeFont& f) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.face));
    FcPatternAddInteger(pattern, FC_WEIGHT, f.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Both substitutions have to run before FcFontMatch: they apply the configured aliases and
    // fill in the properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    FT_Face face = nullptr;
    // The file name belongs to match, so match is destroyed only after FreeType has opened the
    // face, on the failure path as well.
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch ||
        FT_New_Face(lib, reinterpret_cast<const char*>(file), 0, &face) != 0) {
        if (match) FcPatternDestroy(match);
        return nullptr;
    }
    FcPatternDestroy(match);
    // A width of 0 means the same as the height. Ten points give a cell of 13, and 13 * 0.85 is
    // cut to 11 pixels.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(cellHeight(f.points) * 0.85));
    struct bitmap {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0, x = 0, y = 0;
    };
    // Indexed by character code, so the first 32 entries stay unused. A character that fails to
    // load keeps a size of 0 and draws nothing.
    std::vector<bitmap> glyphs(256);
    for (int c = 32; c < 256; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) continue;
        bitmap& b = glyphs[c];
        b.width = static_cast<int>(face->glyph->bitmap.width);
        b.height = static_cast<int>(face->glyph->bitmap.rows);
        b.pixels.resize(static_cast<size_t>(b.width) * b.height);
        // Copied because the next FT_Load_Char overwrites the glyph slot, and row by row because
        // the pitch may differ from the width.
        for (int y = 0; y < b.height; ++y)
            std::memcpy(&b.pixels[static_cast<size_t>(y) * b.width],
                        face->glyph->bitmap.buffer + y * face->glyph->bitmap.pitch, static_cast<size_t>(b.width));
    }
    FT_Done_Face(face);
    int size = 256;
    // Tries 256, 512 and so on, laying out all glyphs afresh each time. The break below leaves
    // before size is doubled, so size remains the one that fitted.
    for (bool fits = false; !fits && size <= 2048; size *= 2) {
        int x = 1, y = 1, row = 0;
        fits = true;
        for (int c = 32; c < 256 && fits; ++c) {
            bitmap& b = glyphs[c];
            // Glyphs fill rows from left to right with one texel between them. At size 256, a
            // glyph 8 wide at x = 250 would need 259, so it starts a new row below the tallest
            // glyph of the current one.
            if (x + b.width + 1 > size) x = 1, y += row + 1, row = 0;
            if (y + b.height + 1 > size) fits = false;
            b.x = x, b.y = y;
            x += b.width + 1;
            row = std::max(row, b.height);
        }
        if (fits) break;
    }
    gfxTexture* atlas = nullptr;
    if (device->createTexture(size, size, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &atlas) != gfxOk) return nullptr;
    gfxLockedRect locked;
    if (atlas->lockRect(0, 0, locked, nullptr, 0) == gfxOk) {
        for (int c = 32; c < 256; ++c)
            for (int y = 0; y < glyphs[c].height; ++y) {
                // The pitch is in bytes, so the row offset is added to a byte pointer before the
                // cast to texels.
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) +
                                                        static_cast<size_t>(glyphs[c].y + y) * locked.pitch);
                // The glyph's coverage goes into alpha over white: a coverage of 128 becomes
                // 0x80FFFFFF.
                for (int x = 0; x < glyphs[c].width; ++x)
                    row[glyphs[c].x + x] =
                        (uint32_t(glyphs[c].pixels[static_cast<size_t>(y) * glyphs[c].width + x]) << 24) | 0xFFFFFFu;
            }
        atlas->unlockRect(0, 0);
    }
    return atlas;
}

}  // namespace

int main(int argc, char** argv) {
    int starts = 40;
    // The value after --starts is consumed by ++i. Anything below 4, including text that atoi
    // reads as 0, becomes 4.
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--starts") && i + 1 < argc) starts = std::max(4, std::atoi(argv[++i]));
    // The final 0 keeps a driver already set in the environment. This has to precede the creation
    // of the window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    simApplication::setProcessCommandLine("bench -SETTINGSPATH /tmp");
    auto* app = new simApplication(simVersion(1, 0, 'a'), "CorvaneFontBench", nullptr, true, 100.0f);
    new simOptions();
    app->createWindow(nullptr);
    gfxGLInterface::install();
    new simGraphics(0, 0, 800, 600, 800, 600, 60, false, false, false, 1, 0, 1);
    if (!app->getStatus()) {
        std::fprintf(stderr, "renderer did not start: %s\n", app->getStatusReason().c_str());
        return 1;
    }
    gfxDevice* device = g_graphics->renderer->getDevice();
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    FcInit();

    size_t oursBytes = 0, plainBytes = 0;
    auto ours = [&] {
        std::vector<gfxFont*> fonts;
        std::string error;
        // Cell heights and weights match those of the plain way, so both make the same ten fonts.
        for (const themeFont& f : themeFonts)
            fonts.push_back(gfxFont::create(device, cellHeight(f.points), f.bold ? 700 : 400, false, f.face, error));
        if (fonts[0]) fonts[0]->draw("Initialising...", -1, gfxRect{0, 0, 200, 20}, 0, 0xFFFFFFFFu);
        // Read before the fonts are deleted. Only the first font is drawn, so only its atlas is
        // counted.
        oursBytes = fonts[0] ? bytesOf(fonts[0]->getAtlas(), 2) : 0;
        for (gfxFont* f : fonts) delete f;
    };
    auto plain = [&] {
        std::vector<gfxTexture*> atlases;
        // Reset on each start because the loop adds to it; otherwise the total would grow with the
        // number of starts.
        plainBytes = 0;
        for (const themeFont& f : themeFonts) {
            atlases.push_back(plainFont(device, lib, f));
            plainBytes += bytesOf(atlases.back(), 4);
        }
        // Releasing is part of the timed work, as deleting the fonts is in ours.
        for (gfxTexture* t : atlases)
            if (t) t->release();
    };
    benchRounds::figures figures = benchRounds::alternate(starts, ours, plain);
    std::printf("font bench: the default theme's %zu fonts made, the main one drawn once; %d starts\n",
                sizeof(themeFonts) / sizeof(themeFonts[0]), starts);
    std::printf("  gfxFont (shared, lazy, tight):  %.3f ms per start, %zu atlas bytes\n", figures.ours, oursBytes);
    std::printf("  plain (one square ARGB atlas each): %.3f ms per start, %zu atlas bytes\n", figures.baseline,
                plainBytes);
    // If no plain atlas could be made, the byte ratio prints as 0 instead of dividing by zero.
    std::printf("  ratio: time %.2f, atlas bytes %.3f\n", figures.ratio(),
                plainBytes ? double(oursBytes) / double(plainBytes) : 0.0);
    // plainFont closes each face it opens, so none is still open when the library goes.
    FT_Done_FreeType(lib);
    delete app;
    return 0;
}
