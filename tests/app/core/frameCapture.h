#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxSurface.h"
#include "tests/support/testSupport.h"

// The picture the running program drew last, read from its back buffer, and its comparison
// with a small reference picture kept beside the tests.
namespace frameCapture {

// A picture as R, G, B bytes, top row first.
struct picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// The back buffer of the program's renderer; empty when there is none.
inline picture lastFrame() {
    picture out;
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    gfxSurface* back = nullptr;
    if (!r || !r->getDevice() || r->getDevice()->getBackBuffer(0, &back) != gfxOk || !back) return out;
    gfxLockedRect locked;
    if (back->lockRect(locked, nullptr, gfxLock::readOnly) == gfxOk) {
        out.width = int(back->getWidth());
        out.height = int(back->getHeight());
        out.rgb.resize(size_t(out.width) * out.height * 3);
        for (int y = 0; y < out.height; ++y) {
            const auto* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
            for (int x = 0; x < out.width; ++x) {
                uint8_t* p = &out.rgb[(size_t(y) * out.width + x) * 3];
                p[0] = row[x * 4 + 2];
                p[1] = row[x * 4 + 1];
                p[2] = row[x * 4];
            }
        }
        back->unlockRect();
    }
    back->release();
    return out;
}

// A rectangle of a 24-bit BMP (as the renderer saves screenshots) as R, G, B bytes; empty when
// the file is not such a picture or is smaller.
inline std::vector<uint8_t> cropBitmap(const std::string& path, int x0, int y0, int w, int h) {
    std::string b = testSupport::readFile(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
    auto u32 = [&b](size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[at + k]);
        return v;
    };
    const int width = static_cast<int>(u32(18)), height = static_cast<int>(u32(22));
    const size_t offset = u32(10), row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    if (x0 + w > width || y0 + h > height || b.size() < offset + row * height) return {};
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(w) * h * 3);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + offset +
                            static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * 3;
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
    return out;
}

// With CORVANE_KEEP_FRAMES=1 the picture is written as <name>.ppm in the working folder, to be
// looked at.
inline void keep(const picture& p, const std::string& name) {
    const char* on = std::getenv("CORVANE_KEEP_FRAMES");
    if (!on || *on != '1') return;
    testSupport::writeFile(name + ".ppm", "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) +
                                              "\n255\n" + std::string(p.rgb.begin(), p.rgb.end()));
}

// The picture made smaller by averaging blocks of block x block pixels.
inline picture downsized(const picture& full, int block) {
    picture small;
    small.width = full.width / block;
    small.height = full.height / block;
    std::vector<int> sum(size_t(small.width) * small.height * 3, 0);
    for (int y = 0; y < small.height * block; ++y)
        for (int x = 0; x < small.width * block; ++x)
            for (int k = 0; k < 3; ++k) sum[(size_t(y / block) * small.width + x / block) * 3 + k] += full.at(x, y)[k];
    small.rgb.resize(sum.size());
    for (size_t i = 0; i < sum.size(); ++i) small.rgb[i] = uint8_t(sum[i] / (block * block));
    return small;
}

// Compares with <referenceFolder>/<name>.ppm (the folder relative to the source tree): the mean difference per channel stays
// below 4 and under 1 % of the channels differ by more than 40 (another Mesa build draws edges a
// little differently). With CORVANE_WRITE_REFERENCES=1 the reference is written instead; the
// picture is always left as <name>_actual.ppm in the working folder.
inline void expectNearReference(const picture& p, const std::string& name,
                                const std::string& referenceFolder = "tests/app/core/reference") {
    ASSERT_FALSE(p.rgb.empty()) << name;
    const std::string header = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    const std::string ppm = header + std::string(p.rgb.begin(), p.rgb.end());
    testSupport::writeFile(name + "_actual.ppm", ppm);
    const std::string reference = std::string(CORVANE_SOURCE_DIR) + "/" + referenceFolder + "/" + name + ".ppm";
    if (const char* write = std::getenv("CORVANE_WRITE_REFERENCES"); write && *write == '1') {
        testSupport::writeFile(reference, ppm);
        return;
    }
    const std::string expected = testSupport::readFile(reference);
    ASSERT_EQ(expected.size(), ppm.size()) << reference;
    long total = 0;
    int differing = 0;
    for (size_t i = header.size(); i < ppm.size(); ++i) {
        int d = std::abs(int(uint8_t(ppm[i])) - int(uint8_t(expected[i])));
        total += d;
        if (d > 40) ++differing;
    }
    const double channels = double(p.rgb.size());
    EXPECT_LT(double(total) / channels, 4.0) << name;
    EXPECT_LT(differing, int(channels / 100)) << name;
}

// The mean colour of a block of a picture.
inline void meanColour(const picture& p, int x0, int y0, int x1, int y1, double out[3]) {
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int k = 0; k < 3; ++k) sum[k] += p.at(x, y)[k];
    for (int k = 0; k < 3; ++k) out[k] = n ? sum[k] / n : 0;
}

}  // namespace frameCapture
