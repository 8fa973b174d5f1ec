#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tools/geoWriter/geoAircraft.h"

namespace {

const geoWriter::node* findNode(const std::vector<geoWriter::node>& nodes, const std::string& name) {
    for (const auto& n : nodes) {
        if (n.name == name) return &n;
        if (const geoWriter::node* inner = findNode(n.children, name)) return inner;
    }
    return nullptr;
}

}  // namespace

// The model script places its forces relative to the fuselage body, whose centre is the centre
// of the fuselage node's box: the box must stay where the script expects it.
TEST(GeoAircraft, DefaultAircraftHasItsNamedNodesAndTheBoxTheScriptExpects) {
    geoWriter::model m = geoWriter::makePittsSpecial();
    const char* roots[] = {"fuselage", "aileronLeft", "aileronRight", "elevator", "rudder",
                           "propeller", "wheelLeft", "wheelRight", "tailWheel"};
    for (const char* name : roots) {
        bool found = false;
        for (const auto& r : m.roots) found = found || r.name == name;
        EXPECT_TRUE(found) << name;
    }
    for (const char* name : {"upperWing", "lowerWing", "tailplane", "fin", "fuselageBox__col", "__helper_canopy"})
        EXPECT_NE(findNode(m.roots[0].children, name), nullptr) << name;
    const geoWriter::box& b = findNode(m.roots, "fuselage")->bounds;
    EXPECT_FLOAT_EQ((b.v[0] + b.v[3]) / 2, 0);
    EXPECT_FLOAT_EQ((b.v[1] + b.v[4]) / 2, 25.75f);
    EXPECT_FLOAT_EQ((b.v[2] + b.v[5]) / 2, -5);
    EXPECT_FLOAT_EQ(b.v[3] - b.v[0], 120);  // 1.2 m span
    // The wheels touch y = 0: the model's origin is on the ground.
    EXPECT_FLOAT_EQ(findNode(m.roots, "wheelLeft")->bounds.v[1], 0);
    EXPECT_NEAR(findNode(m.roots, "tailWheel")->bounds.v[1], 8, 1e-4);
}

TEST(GeoAircraft, BitmapHasItsHeaderAndPaddedRowsAndThePreviewShowsTheModel) {
    std::vector<uint32_t> pixels(5 * 3, 0x102030);
    std::string bmp = geoWriter::encodeBitmap(5, 3, pixels);
    ASSERT_EQ(bmp.size(), 54u + 16u * 3u);  // 15 bytes a row padded to 16
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[54]), 0x30);  // blue first
    EXPECT_EQ(static_cast<unsigned char>(bmp[56]), 0x10);

    std::vector<uint32_t> preview = geoWriter::previewImage(geoWriter::makePittsSpecial(), 80, 60, 0xC8202A);
    size_t painted = 0;
    for (uint32_t p : preview) painted += p != 0xE8EEF4;
    EXPECT_GT(painted, preview.size() / 10);
    EXPECT_LT(painted, preview.size() * 9 / 10);
}
