/*
 * Checks the site loader by encoding a fixture site to bytes, changing one field or byte range,
 * loading the result into a world and comparing the return code: 0 for a loaded site, 1 for
 * damaged content, 2 for an absent file. Where a load succeeds, the tests read back what reached
 * the site, its host and the weather. Byte patches rely on the offsets below, which fit the
 * fixture's own layout of three spots, so a change to the fixture or the writer moves them.
 * Several tests load repeatedly into one world, so a load must also cope with what the previous
 * one left.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/site/vxCollisionObject_area.h"
#include "app/site/vxCollisionObject_heightMap.h"
#include "tests/app/site/siteTestSupport.h"

using namespace siteTest;

namespace {
// Offsets of the fixed header (panorama kind 0).
constexpr size_t magicAt = 0, panoramaKindAt = 548, firstFaceAt = 553;
// Six names of 256 bytes follow, so this is 553 + 1536 = 2089. The later offsets build on it and
// hold while the six names are in the file.
constexpr size_t afterFacesAt = firstFaceAt + 6 * 256;  // the site vector
// The five blocks between add up to 392 bytes, which puts the spot count at 2089 + 392 = 2481.
constexpr size_t spotCountAt = afterFacesAt + 12 + 64 + 256 + 48 + 12;
}  // namespace

TEST(FlyingSiteLoad, FixtureSiteLoads) {
    world w;
    ASSERT_EQ(w.load(fixtureSite()), 0);
    vxFlyingSite& s = *w.site;
    EXPECT_EQ(s.getTitle(), "Fixture field");
    EXPECT_EQ(s.secondText, "A field for the tests");
    EXPECT_EQ(s.fileName, "fixture.vxf");
    EXPECT_EQ(s.faceNames[3], "face3.png");
    EXPECT_EQ(s.cubeMapName, "fixturecubemap.dds");
    EXPECT_EQ(s.spots.getSpots().size(), 3u);
    ASSERT_EQ(s.collision.objects.size(), 3u);
    EXPECT_EQ(s.collision.surfaceAreas.size(), 1u);
    // The length alone is compared, so the fixture may move the sun without breaking this check.
    EXPECT_NEAR(std::sqrt(s.sunVector.x * s.sunVector.x + s.sunVector.y * s.sunVector.y + s.sunVector.z * s.sunVector.z),
                5000.0f, 0.5f);
    ASSERT_TRUE(s.sunLight);
    EXPECT_EQ(s.sunLight->type, simLight::directionalLight);
    EXPECT_EQ(w.siteHost.site, w.site.get());
    EXPECT_TRUE(w.siteHost.menu["gui_menu_flyingsite_weather_useFieldWeather"]);
    // The site's wind blows along +z with the file's speed, at once.
    const vxWeatherConditions& c = w.weatherObject->siteConditions;
    EXPECT_FLOAT_EQ(c.baseSpeed, 3.0f);
    EXPECT_FLOAT_EQ(c.currentBaseSpeed, 3.0f);
    EXPECT_NEAR(c.baseDirection.z, 1.0f, 1e-6);
    EXPECT_NEAR(c.baseDirection.x, 0.0f, 1e-6);
    // The site leaves the application's slot when destroyed.
    w.site.reset();
    EXPECT_EQ(w.siteHost.site, nullptr);
}

TEST(FlyingSiteLoad, MissingFileGivesTwoAndChangesNothing) {
    world w;
    // The wind area is planted to show that an absent file is noticed before the weather is
    // cleared; a file with a wrong magic does clear it, as a later test shows. The file name is
    // recorded in spite of the failure.
    w.weatherObject->addWindArea(std::make_unique<vxWeather_windArea>(vxWeatherConditions(), std::vector<vxTriangle>()));
    vxFlyingSite site(&w.siteHost);
    EXPECT_EQ(site.load(w.folder.file("absent.vxf")), 2);
    EXPECT_EQ(w.weatherObject->windAreas.size(), 1u);
    EXPECT_EQ(site.fileName, "absent.vxf");
}

struct MagicCase {
    const char* text;
    // Given explicitly because the texts hold NUL bytes, at which a string length function would
    // stop.
    size_t length;
    int expected;
};
// The magic has 26 characters and its NUL; what comes after the NUL is ignored, but every byte up
// to it must match. The text that ends in SIT has 31 written bytes, and the literal's own
// terminator is the 32nd.
static const MagicCase magicCases[] = {
    {"VELMORASTANDEX FLYING SITE\0abcde", 32, 0},   // NUL then five arbitrary bytes
    {"VELMORASTANDEX FLYING SITEX\0bcde", 32, 1},   // an extra character before the NUL
    {"VELMORASTANDEX FLYING SIT\0\0\0\0\0\0", 32, 1},
    {"GEOMETRY FILE\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32, 1},
};

TEST(FlyingSiteLoad, ChecksTheMagic) {
    for (const auto& c : magicCases) {
        world w;
        std::string bytes = vxfWriter::encode(fixtureSite());
        // Just the first 32 bytes change, so the rest of the file stays valid and the magic alone
        // decides the result.
        std::memcpy(&bytes[magicAt], c.text, c.length);
        EXPECT_EQ(w.loadBytes(bytes), c.expected) << c.text;
    }
}

TEST(FlyingSiteLoad, WrongMagicStillClearsThermalsAndWindAreas) {
    world w;
    w.weatherObject->addWindArea(std::make_unique<vxWeather_windArea>(vxWeatherConditions(), std::vector<vxTriangle>()));
    new vxWeather_thermal(w.weatherObject.get(), simVector3(30000, 0, 0));
    // 600 bytes of x fail at the magic, so the clearing checked below must come before that check.
    EXPECT_EQ(w.loadBytes(std::string(600, 'x')), 1);
    EXPECT_TRUE(w.weatherObject->windAreas.empty());
    EXPECT_TRUE(w.weatherObject->thermals.empty());
}

TEST(FlyingSiteLoad, EveryTruncationGivesOne) {
    world w;
    vxfWriter::site s = fixtureSite();
    // The wind area, roughness image and water mask are added so that cuts fall inside these parts
    // too.
    s.objects.push_back(vxfWriter::makeRectangleArea("breeze", 2, 0, 0, 0, -3000, 2000, 2000, 0));
    s.objects.back().windSpeed = 4;
    s.roughnessImage = std::string(40, 'r');
    s.hasWater = true;
    s.waterPoint = {0, -50, 0};
    s.waterMask = std::string(16, 'm');
    const std::string bytes = vxfWriter::encode(s);
    // The whole file has to load first, or the failures of its prefixes would prove nothing.
    // Lengths then grow by 1 up to 2000 and by 97 beyond, a sample that keeps the run short.
    ASSERT_EQ(w.loadBytes(bytes), 0);
    // Every prefix short of the whole file lacks something the loader must read.
    for (size_t length = 0; length < bytes.size(); length += (length < 2000 ? 1 : 97))
        ASSERT_EQ(w.loadBytes(bytes.substr(0, length)), 1) << "length " << length;
    // A damaged file leaves no wind area of its own behind.
    EXPECT_TRUE(w.weatherObject->windAreas.empty());
}

TEST(FlyingSiteLoad, HugeCountsGiveOne) {
    world w;
    vxfWriter::site s = fixtureSite();
    const std::string good = vxfWriter::encode(s);
    // The spot count, then the object count that follows three 92-byte spots.
    const size_t objectCountAt = spotCountAt + 4 + 3 * 92;
    // The height map's n: after the object kind, the common record and six bounds floats.
    const size_t cellsAt = objectCountAt + 4 + 4 + 239 + 24;
    // With three spots the object count lies at 2481 + 4 + 276 = 2761 and the grid's n at 3032.
    // 46341 is the smallest n whose square, 2147488281, no longer fits a signed 32-bit integer.
    for (size_t at : {spotCountAt, objectCountAt, cellsAt})
        for (int32_t huge : {0x7FFFFFFF, 0x40000000, 0x10000000, 46341}) {  // 0x40000000: n * n * 48 wraps to 0
            std::string bytes = good;
            putInt(bytes, at, huge);
            EXPECT_EQ(w.loadBytes(bytes), 1) << "offset " << at << " count " << huge;
        }
    // The roughness image size is the int32 after the objects.
    s.objects.clear();
    std::string bytes = vxfWriter::encode(s);
    // With no objects the size follows the object count directly, at 2481 + 4 + 276 + 4 = 2765.
    putInt(bytes, spotCountAt + 4 + 3 * 92 + 4, 0x7FFFFFF0);
    EXPECT_EQ(w.loadBytes(bytes), 1);
}

TEST(FlyingSiteLoad, NonFiniteAndHugeValuesGiveOne) {
    world w;
    const std::string good = vxfWriter::encode(fixtureSite());
    const size_t firstSpotPositionAt = spotCountAt + 4 + 64 + 4;
    const size_t objectPositionAt = spotCountAt + 4 + 3 * 92 + 4 + 4 + 64 + 3 + 4 + 4 + 128;
    // 1e30 is finite, so it separates the two checks: a spot needs finite numbers, while an object
    // must also lie within range.
    for (float bad : {NAN, INFINITY, -INFINITY, 1e30f})
        for (size_t at : {firstSpotPositionAt, objectPositionAt}) {
            std::string bytes = good;
            putFloat(bytes, at, bad);
            int expected = (bad == 1e30f && at == firstSpotPositionAt) ? 0 : 1;  // a far spot is merely far
            EXPECT_EQ(w.loadBytes(bytes), expected) << bad << " at " << at;
        }
}

TEST(FlyingSiteLoad, PanoramaKindTwoReadsNoNames) {
    world w;
    vxfWriter::site s = fixtureSite();
    s.panoramaKind = 2;
    // Three spots read back show that the loader went on at the right byte; expecting names here
    // would put it 1536 bytes off.
    ASSERT_EQ(w.load(s), 0);
    EXPECT_EQ(w.site->faceNames[0], "[No image]");
    EXPECT_EQ(w.site->spots.getSpots().size(), 3u);
    s.panoramaKind = 1;
    s.image = "single.png";
    ASSERT_EQ(w.load(s), 0);
    EXPECT_EQ(w.site->imageName, "single.png");
}

TEST(FlyingSiteLoad, UnknownObjectKindConsumesOnlyItsKind) {
    world w;
    vxfWriter::site s = fixtureSite();
    vxfWriter::object unknown;
    unknown.kind = 7;
    // The unknown object goes first, so the three known ones are found only if the loader moves on
    // by exactly the four bytes of its kind.
    s.objects.insert(s.objects.begin(), unknown);
    // The writer writes a common record for every object; an unknown kind has none.
    std::string bytes = vxfWriter::encode(s);
    const size_t unknownAt = spotCountAt + 4 + 3 * 92 + 4;
    bytes.erase(unknownAt + 4, 239);
    ASSERT_EQ(w.loadBytes(bytes), 0);
    EXPECT_EQ(w.site->collision.objects.size(), 3u);
}

TEST(FlyingSiteLoad, NoSiteWeatherHandsADefaultRecordAndDisablesTheMenuItem) {
    world w;
    vxfWriter::site s = fixtureSite();
    s.hasWeather = false;
    vxWeatherConditions windy;
    windy.baseSpeed = 7;
    // A wind of 7 is set beforehand, so a loader that merely skipped the weather would leave 7 and
    // fail the check for 0.
    w.weatherObject->setFlyingSiteConditions(windy);
    ASSERT_EQ(w.load(s), 0);
    EXPECT_FALSE(w.siteHost.menu["gui_menu_flyingsite_weather_useFieldWeather"]);
    EXPECT_EQ(w.weatherObject->siteConditions.baseSpeed, 0.0f);
    EXPECT_FALSE(w.site->hasSiteWeather);
}

TEST(FlyingSiteLoad, SiteWindTurnsWithItsRotationAndIsKeptInRange) {
    world w;
    vxfWriter::site s = fixtureSite();
    // A quarter turn about y takes the unturned direction +z to +x. The speeds below, -12 and 1e9,
    // are brought to 0 and the maximum instead of failing the load.
    s.windRotation = {0, 1.5707964f, 0};
    ASSERT_EQ(w.load(s), 0);
    EXPECT_NEAR(w.weatherObject->siteConditions.baseDirection.x, 1.0f, 1e-5);
    EXPECT_NEAR(w.weatherObject->siteConditions.baseDirection.z, 0.0f, 1e-5);
    s.windSpeed = -12;
    ASSERT_EQ(w.load(s), 0);
    EXPECT_EQ(w.weatherObject->siteConditions.baseSpeed, 0.0f);
    s.windSpeed = 1e9f;
    ASSERT_EQ(w.load(s), 0);
    EXPECT_EQ(w.weatherObject->siteConditions.baseSpeed, vxWeatherConditions::maxSpeed);
}

struct DarkCase {
    int32_t diffuse[4];
    uint8_t dark;
};
// The first number has no influence, as 255 and 0 both come out dark. Of the rest, 74 is still
// dark and a single 75, in the second or the last place, is not.
static const DarkCase darkCases[] = {
    {{255, 74, 74, 74}, 1},
    {{255, 75, 0, 0}, 0},
    {{255, 0, 0, 75}, 0},
    {{0, 10, 20, 30}, 1},
};

TEST(FlyingSiteLoad, DarkFlagFollowsTheDiffuseColour) {
    for (const auto& c : darkCases) {
        world w;
        // With this option on, the host's glow must follow the site's dark flag.
        w.siteHost.options.glows = true;
        vxfWriter::site s = fixtureSite();
        std::memcpy(s.diffuse, c.diffuse, sizeof(c.diffuse));
        ASSERT_EQ(w.load(s), 0);
        EXPECT_EQ(w.site->dark, c.dark);
        EXPECT_EQ(w.siteHost.glow, c.dark);
    }
}

TEST(FlyingSiteLoad, PointLightWhenTheLightTypeIsSet) {
    world w;
    vxfWriter::site s = fixtureSite();
    s.lightType = 3;
    ASSERT_EQ(w.load(s), 0);
    EXPECT_EQ(w.site->sunLight->type, simLight::pointLight);
}

TEST(FlyingSiteLoad, CubeMapNamesThatLeaveTheFolderAreNotLoaded) {
    world w;
    vxfWriter::site s = fixtureSite();
    s.cubeMap = "../../etc/passwd";
    // The load still returns 0: a refused cube map costs the site that texture and nothing else.
    ASSERT_EQ(w.load(s), 0);
    EXPECT_EQ(w.site->cubeMap, nullptr);
}

TEST(FlyingSiteLoad, ARoughnessImageThatIsNoImageLeavesNoTexture) {
    world w;
    vxfWriter::site s = fixtureSite();
    s.roughnessImage = "not an image";
    ASSERT_EQ(w.load(s), 0);
    EXPECT_EQ(w.site->collision.roughnessTexture, nullptr);
    // The bytes are kept as read even though no texture came of them.
    EXPECT_EQ(w.site->collision.roughnessImage, "not an image");
}

TEST(FlyingSiteLoad, AGroundTurnedOutOfAnyPlaceGivesOne) {
    // One world takes all three loads, so the last one also shows that two refused sites leave it
    // usable.
    world w;
    vxfWriter::site s = fixtureSite();
    s.objects[0].rotationMatrix.m[0][0] = 1e30f;  // finite, but the grid lands beyond every place
    EXPECT_EQ(w.load(s), 1);
    s.objects[0].rotationMatrix.m[0][0] = 3e38f;
    s.objects[0].rotationMatrix.m[1][0] = 3e38f;  // the sum overflows to infinity
    EXPECT_EQ(w.load(s), 1);
    s.objects[0].rotationMatrix = vxfWriter::rotationY(0.3f);  // a turned ground is fine
    EXPECT_EQ(w.load(s), 0);
}
