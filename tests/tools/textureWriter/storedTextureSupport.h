#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/gfxTexture.h"
#include "tests/support/renderTestFixture.h"

// Loading an image file the way the program does (simTexture on the recording device) and
// reading back what the texture holds, to compare a stored texture with the image it was made
// from.
namespace storedTextureTest {

// Every face's every level, rows packed at the format's pitch.
struct contents {
    uint32_t format = 0, levels = 0, width = 0, height = 0;
    int hasAlpha = -1;
    bool cube = false;
    std::vector<std::vector<uint8_t>> faceLevels;
};

inline contents read(simTexture& t) {
    contents c;
    gfxTexture* d = t.isCubemap ? t.getD3DCubeTexture() : t.getD3DTexture();
    if (!d) return c;
    c.format = d->getFormat();
    c.levels = d->getLevelCount();
    c.width = d->getWidth(0);
    c.height = d->getHeight(0);
    c.hasAlpha = t.hasAlpha;
    c.cube = d->isCube();
    for (uint32_t face = 0; face < d->getFaceCount(); ++face)
        for (uint32_t level = 0; level < c.levels; ++level) {
            gfxLockedRect locked;
            if (d->lockRect(face, level, locked, nullptr, gfxLock::readOnly) != gfxOk) return contents();
            std::vector<uint8_t> bytes;
            uint32_t rows = gfxFormat::rows(c.format, d->getHeight(level));
            uint32_t rowBytes = gfxFormat::pitch(c.format, d->getWidth(level));
            for (uint32_t r = 0; r < rows; ++r) {
                const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(r) * locked.pitch;
                bytes.insert(bytes.end(), row, row + rowBytes);
            }
            d->unlockRect(face, level);
            c.faceLevels.push_back(std::move(bytes));
        }
    return c;
}

// The texture the program makes of the file at path, loaded with the option words.
inline contents load(const std::string& path, const std::string& options) {
    simTexture t(nullptr, path, options);
    return read(t);
}

// The stored texture loads as the same texture as the picture it was made from: the same
// description and the same bytes in every face and level.
inline void expectSame(const contents& stored, const contents& picture, const std::string& label) {
    EXPECT_EQ(stored.format, picture.format) << label;
    EXPECT_EQ(stored.levels, picture.levels) << label;
    EXPECT_EQ(stored.width, picture.width) << label;
    EXPECT_EQ(stored.height, picture.height) << label;
    EXPECT_EQ(stored.hasAlpha, picture.hasAlpha) << label;
    EXPECT_EQ(stored.cube, picture.cube) << label;
    EXPECT_TRUE(stored.faceLevels == picture.faceLevels) << label << ": the stored levels differ";
}

}  // namespace storedTextureTest
