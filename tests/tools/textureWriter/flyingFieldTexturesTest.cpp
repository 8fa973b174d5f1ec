#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/testSupport.h"
#include "tests/tools/textureWriter/storedTextureSupport.h"

namespace {

const std::string siteFolder = std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/";
const std::string pictureFolder = std::string(CORVANE_SITE_PICTURES) + "/";

}  // namespace

// The default site's panorama faces and cube map, as staged in the program folder, are the
// very textures the program made of the drawn pictures at load before they were stored.
TEST(FlyingFieldTextures, AreTheTexturesThePicturesMadeAtLoad) {
    renderTest::fixture f;
    simGraphics* graphics = f.createGraphics();
    ASSERT_NE(graphics, nullptr);
    struct Case {
        std::string picture, stored, options;
        uint32_t format;
    } cases[] = {
        {"flyingField_0.png", "flyingField_0.dds", "noMipmaps | managedResourcePool", gfxFmt::dxt1},
        {"flyingField_1.png", "flyingField_1.dds", "noMipmaps | managedResourcePool", gfxFmt::dxt1},
        {"flyingField_2.png", "flyingField_2.dds", "noMipmaps | managedResourcePool", gfxFmt::dxt1},
        {"flyingField_3.png", "flyingField_3.dds", "noMipmaps | managedResourcePool", gfxFmt::dxt1},
        {"flyingField_4.png", "flyingField_4.dds", "noMipmaps | managedResourcePool", gfxFmt::dxt1},
        {"flyingField_5.png", "flyingField_5.dds", "noMipmaps | managedResourcePool", gfxFmt::dxt1},
        {"flyingFieldcubemap.dds", "flyingFieldcubemap.dds", "noMipmaps | cubemap | managedResourcePool", gfxFmt::dxt1},
    };
    for (const auto& c : cases) {
        storedTextureTest::contents drawn = storedTextureTest::load(pictureFolder + c.picture, c.options);
        storedTextureTest::contents stored = storedTextureTest::load(siteFolder + c.stored, c.options);
        ASSERT_FALSE(drawn.faceLevels.empty()) << c.picture;
        EXPECT_EQ(stored.format, c.format) << c.stored;
        storedTextureTest::expectSame(stored, drawn, std::string(c.stored) + " against " + c.picture);
    }
    // The drawn faces are no longer part of the program folder.
    EXPECT_FALSE(std::filesystem::exists(siteFolder + "flyingField_0.png"));
}
