/*
 * Checks how control profiles travel to disk and back, and what a load makes of damaged or foreign
 * content. The fixtures build file images byte by byte with recordBytes and profileBytes instead
 * of the class's own writer, so a mistake made alike in saving and loading still shows. The usual
 * path is to write an image below the settings folder of a controlsTestEnvironment, load it into a
 * vxControlProfile, then compare mappings and log text. Tests that touch files create the
 * environment first, because its settings folder and log are what they inspect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/controls/vxByteStream.h"
#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "tests/app/controls/controlsTestEnvironment.h"

namespace {

// The 35 controls of a default profile, simple table first.
const char* const controlOrder[35] = {
    "simple_engine", "simple_collective_pitch", "simple_elevator", "simple_aileron", "simple_rudder",
    "simple_flaps", "simple_functions", "engine", "retract_gear", "wheel_brake", "bomb_drop",
    "collective_pitch", "cyclic_pitch", "cyclic_roll", "tail_rotor", "throttle_hold", "idle_up", "gyro_mode",
    "governor_control", "left_engine", "right_engine", "left_elevator", "right_elevator", "left_aileron",
    "right_aileron", "rudder", "flaps", "air_brake", "activate_smoke", "tilt_rotor_engines", "reset_model",
    "pause", "quick_menu_select", "quick_menu_left", "quick_menu_right"};

// An independent writer of profile files for the fixtures.
struct recordSpec {
    // The brace lists in the tests depend on this member order: {"rudder", 3, 2, 0, -1, 100} is
    // type 3, a 2, b 0, low -1, high 100. A list that stops early takes the defaults, so a name
    // alone gives an unmapped control with end points 0 and 100.
    std::string name;
    int32_t type = 0, a = 0, b = 0, low = 0, high = 100;
    uint8_t reverse = 0;
};
void putInt(std::string& out, uint32_t v) {
    // Lowest byte first whatever the host's own order, so 35 becomes the hex bytes 23 00 00 00 and
    // a negative number its two's complement, -1 being four times ff.
    for (int k = 0; k < 4; ++k) out.push_back(char((v >> (8 * k)) & 0xFF));
}
void putFloat(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putInt(out, bits);
}
std::string field64(const std::string& text) {
    // Cutting at 63 leaves at least one zero byte, so a name that is too long is still ended: 70
    // characters give 63 and one zero. Shorter names are filled with zeros, which keeps later
    // offsets fixed.
    std::string f = text.substr(0, 63);
    f.resize(64, '\0');
    return f;
}
std::string recordBytes(const recordSpec& r) {
    std::string out = field64(r.name);
    // After the 64 name bytes come five integers and the reverse byte, 64 + 20 + 1 = 85, then
    // seven curve points of 8 bytes each: 141 in all. The sizes and patch offsets in the tests
    // rest on this sum.
    for (int32_t v : {r.type, r.a, r.b, r.low, r.high}) putInt(out, uint32_t(v));
    out.push_back(char(r.reverse));
    // The straight line y = 2x - 1 at x = k / 6; k = 4 gives 2/3 and 1/3. The default profile is
    // compared byte for byte, so rounding these fractions to short decimals would break that test.
    const float line[7][2] = {{0.0f, -1.0f},      {1.0f / 6.0f, -2.0f / 3.0f}, {1.0f / 3.0f, -1.0f / 3.0f}, {0.5f, 0.0f},
                              {2.0f / 3.0f, 1.0f / 3.0f}, {5.0f / 6.0f, 2.0f / 3.0f},  {1.0f, 1.0f}};
    for (const auto& p : line) {
        putFloat(out, p[0]);
        putFloat(out, p[1]);
    }
    return out;
}
std::string profileBytes(const std::string& name, int32_t count, const std::vector<recordSpec>& records) {
    std::string out = field64(name);
    // The count is a parameter rather than records.size(), so a fixture can declare 50 records and
    // hold two, or declare -4.
    putInt(out, uint32_t(count));
    for (const recordSpec& r : records) out += recordBytes(r);
    return out;
}

}  // namespace

TEST(ControlProfile, FileNameKeepsLettersDigitsAndDots) {
    vxControlProfile p;
    p.setName("Dad's heli #2");
    EXPECT_EQ(p.getFileName(), "Dad_s_heli__2.vxc");
    p.setName("../../etc/passwd");
    EXPECT_EQ(p.getFileName(), ".._.._etc_passwd.vxc");  // no separator survives
    EXPECT_EQ(p.getName(), "../../etc/passwd");
}

TEST(ControlProfile, DefaultProfileFileIsExact) {
    controlsTestEnvironment env;
    vxControlProfile p;
    std::vector<recordSpec> records;
    for (const char* name : controlOrder) records.push_back({name});
    std::string expected = profileBytes("New profile", 35, records);
    ASSERT_EQ(expected.size(), 5003u);
    ASSERT_TRUE(p.save());
    EXPECT_EQ(testSupport::readFile(env.settings() + "/mappingProfiles/Custom/New_profile.vxc"), expected);

    vxControlProfile loaded;
    // A name unlike the one in the file shows that load replaces it with the content of the name
    // field.
    loaded.setName("Something else");
    ASSERT_TRUE(loaded.load("New_profile.vxc", "Custom"));
    EXPECT_EQ(loaded.getName(), "New profile");
    EXPECT_EQ(loaded.toBytes(), expected);
}

TEST(ControlProfile, RoundTripKeepsEveryField) {
    controlsTestEnvironment env;
    vxControlProfile p;
    p.setName(std::string(70, 'x'));  // the name field keeps 63 characters
    vxControlProfileMapping* m = p.findMapping("tail_rotor");
    ASSERT_NE(m, nullptr);
    // The edits go through the pointer into p itself, which is why save writes them. m is read
    // again in the last comparison, so p must keep its mappings until then.
    m->setInput("Keyboard 'J'-'L'");
    m->reverse = true;
    m->lowEndPoint = 15;
    m->highEndPoint = 85;
    m->curve.points[4].y = 0.9f;
    ASSERT_TRUE(p.save());
    vxControlProfile q;
    ASSERT_TRUE(q.load(p.getFileName(), "Custom"));
    EXPECT_EQ(q.getName(), std::string(63, 'x'));
    vxControlProfileMapping* n = q.findMapping("tail_rotor");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getInputText(), "Keyboard 'J'-'L'");
    EXPECT_TRUE(n->reverse);
    EXPECT_EQ(n->lowEndPoint, 15);
    EXPECT_EQ(n->highEndPoint, 85);
    EXPECT_TRUE(n->curve == m->curve);
}

TEST(ControlProfile, LoadingReplacesKnownAndKeepsUnknownControls) {
    controlsTestEnvironment env;
    std::string folder = env.settings() + "/mappingProfiles/Custom/";
    testSupport::writeFile(folder + "one.vxc", profileBytes("One", 1, {{"rudder", 3, 3}}));
    testSupport::writeFile(folder + "extra.vxc", profileBytes("Extra", 1, {{"water_cannon", 4, 75}}));
    // The header claims 50 records but two follow, so load has to stop where the data ends and
    // keep what it has read.
    testSupport::writeFile(folder + "short.vxc", profileBytes("Short", 50, {{"engine", 3, 0}, {"rudder", 3, 1}}));

    vxControlProfile one;
    ASSERT_TRUE(one.load("one.vxc", "Custom"));
    EXPECT_EQ(one.mappings.size(), 35u);
    int mapped = 0;
    for (const vxControlProfileMapping& m : one.mappings) mapped += m.inputType != 0;
    EXPECT_EQ(mapped, 1);
    EXPECT_EQ(one.findMapping("rudder")->getInputText(), "Controller channel 4");

    vxControlProfile extra;
    ASSERT_TRUE(extra.load("extra.vxc", "Custom"));
    // An unknown control is appended after the 35 defaults instead of being dropped, and the next
    // save writes it too. The file grows from 68 + 141 = 209 bytes to 68 + 36 * 141 = 5144, and it
    // is still extra.vxc although the name field says "Extra".
    ASSERT_EQ(extra.mappings.size(), 36u);
    EXPECT_EQ(extra.mappings.back().controlName, "water_cannon");
    ASSERT_TRUE(extra.save());
    EXPECT_EQ(testSupport::readFile(folder + "extra.vxc").size(), 68u + 36u * 141u);

    vxControlProfile shortFile;
    ASSERT_TRUE(shortFile.load("short.vxc", "Custom"));
    EXPECT_EQ(shortFile.findMapping("engine")->a, 0);
    EXPECT_EQ(shortFile.findMapping("engine")->inputType, 3);
    EXPECT_EQ(shortFile.findMapping("rudder")->a, 1);
}

TEST(ControlProfile, DamagedFilesAreLoggedAndDefaulted) {
    controlsTestEnvironment env;
    std::string folder = env.settings() + "/mappingProfiles/Custom/";
    std::string nanCurve = profileBytes("Bent", 1, {{"rudder", 3, 2}});
    putFloat(nanCurve, 0);  // a stray byte run after the record: an incomplete second record
    // The offset is 68 header bytes, 85 bytes of the record before its curve and 4 for P0.x,
    // together 157.
    std::memcpy(&nanCurve[68 + 85 + 4], "\xff\xff\xff\x7f", 4);  // P0.y is not a number
    // The count goes from 1 to 2; otherwise the stray bytes would lie behind the last declared
    // record and nothing would be incomplete. The explicit length is needed because the literal
    // holds zero bytes, at which a plain conversion to std::string stops.
    nanCurve.replace(64, 4, std::string("\x02\x00\x00\x00", 4));
    testSupport::writeFile(folder + "bent.vxc", nanCurve);
    testSupport::writeFile(folder + "tiny.vxc", std::string(30, 'a'));
    testSupport::writeFile(folder + "negative.vxc", profileBytes("Negative", -4, {{"rudder", 3, 2}}));

    vxControlProfile bent;
    ASSERT_TRUE(bent.load("bent.vxc", "Custom"));
    // A bad curve point costs the record its curve, which falls back to the straight line, but not
    // its input.
    EXPECT_TRUE(bent.findMapping("rudder")->curve.isLinear());
    EXPECT_EQ(bent.findMapping("rudder")->a, 2);
    EXPECT_NE(env.log().find("Incomplete mapping record dropped:"), std::string::npos);

    vxControlProfile tiny;
    EXPECT_FALSE(tiny.load("tiny.vxc", "Custom"));
    EXPECT_NE(env.log().find("ERROR (vxControlProfile::load): Damaged profile:"), std::string::npos);

    vxControlProfile negative;
    // A negative count means no records: the load succeeds, and the rudder record that does follow
    // is not read.
    ASSERT_TRUE(negative.load("negative.vxc", "Custom"));
    EXPECT_EQ(negative.findMapping("rudder")->inputType, 0);

    vxControlProfile missing;
    EXPECT_FALSE(missing.load("nothing.vxc", "Custom"));
    EXPECT_NE(env.log().find("ERROR (vxControlProfile::load): Could not open profile:"), std::string::npos);
    EXPECT_EQ(missing.mappings.size(), 35u);  // keeps its mappings
}

TEST(ControlProfile, RefusesNamesThatLeaveTheirFolder) {
    controlsTestEnvironment env;
    testSupport::writeFile(env.settings() + "/mappingProfiles/outside.vxc", profileBytes("Out", 0, {}));
    for (const char* folder : {"..", "../Custom", "a/b", "a\\b", "", "bad\x01"}) {
        vxControlProfile p;
        EXPECT_FALSE(p.load("outside.vxc", folder)) << folder;
        // No setFolder call precedes this. A default profile can be saved into Custom, so a
        // refusal here means that load leaves its folder argument in the profile even when it
        // returns false.
        EXPECT_FALSE(p.save()) << folder;
        EXPECT_FALSE(p.deleteFile()) << folder;
    }
    vxControlProfile p;
    // Seen from Custom this path leads to the outside.vxc written above, so the refusal has to
    // come from the name and not from a missing file.
    EXPECT_FALSE(p.load("../outside.vxc", "Custom"));
    EXPECT_TRUE(platformFiles::fileExists(env.settings() + "/mappingProfiles/outside.vxc"));
    EXPECT_FALSE(vxControlProfile::isSafePathName("."));
    EXPECT_TRUE(vxControlProfile::isSafePathName("Version_2..vxc"));
}

TEST(ControlProfile, SaveIntoAMissingFolderFails) {
    controlsTestEnvironment env;
    vxControlProfile p;
    p.setFolder("Gone");
    EXPECT_FALSE(p.save());
    EXPECT_NE(env.log().find("ERROR (vxControlProfile::save): Could not save profile:"), std::string::npos);
}

TEST(ControlProfile, FindsMappingsAndCopies) {
    vxControlProfile p;
    p.findMapping("flaps")->setInput("Keyboard 'A'-'D'");
    // 'A' is 65 and 'D' is 68. A pair matches at its two keys and not between them, so 66 finds
    // nothing.
    EXPECT_EQ(p.findMappingByKey(68), p.findMapping("flaps"));
    EXPECT_EQ(p.findMappingByKey(65), p.findMapping("flaps"));
    EXPECT_EQ(p.findMappingByKey(66), nullptr);
    EXPECT_EQ(p.findMapping("Flaps"), nullptr);
    // The case of the folder name matters here. The copy made below is custom all the same, so the
    // copying constructor does not take over the folder of its source.
    p.setFolder("custom");
    EXPECT_FALSE(p.isCustom());

    vxControlProfile copy("My copy", p);
    EXPECT_TRUE(copy.isCustom());
    EXPECT_EQ(copy.getFileName(), "My_copy.vxc");
    EXPECT_EQ(copy.findMapping("flaps")->getInputText(), "Keyboard 'A'-'D'");

    vxControlProfileMapping replacement("flaps", "Static 25%", false, 0, 100, vxControlCurve());
    copy.setMapping(replacement);
    EXPECT_EQ(copy.mappings.size(), 35u);
    EXPECT_EQ(copy.findMapping("flaps")->getInputText(), "Static 25%");
}

TEST(ControlProfileFolder, LoadsItsFilesAndSkipsBrokenOnes) {
    controlsTestEnvironment env;
    std::string folder = env.settings() + "/mappingProfiles/Stock/";
    platformFiles::createFolder(folder);
    testSupport::writeFile(folder + "b.vxc", profileBytes("Beta", 0, {}));
    testSupport::writeFile(folder + "a.vxc", profileBytes("Alpha", 0, {}));
    testSupport::writeFile(folder + "c.vxc", "broken");
    testSupport::writeFile(folder + "notes.txt", "not a profile");
    // The constructor does the loading, so the files have to exist before this line. Alpha is
    // expected at index 0 although b.vxc was written first.
    vxControlProfileFolder f("Stock");
    EXPECT_EQ(f.getName(), "Stock");
    ASSERT_EQ(f.getProfileCount(), 2);
    EXPECT_EQ(f.getProfile(0)->getName(), "Alpha");
    EXPECT_EQ(f.getProfile(2), nullptr);
    EXPECT_EQ(f.findProfile("Beta"), f.getProfile(1));
    vxControlProfile* alpha = f.getProfile(0);
    f.addProfile(alpha);
    EXPECT_EQ(f.getProfile(1), alpha);  // moved to the end, not doubled
    EXPECT_EQ(f.getProfileCount(), 2);
    // removeProfile takes the profile off the list without deleting it. From here on the test owns
    // alpha, hence the delete at the end.
    f.removeProfile(alpha);
    EXPECT_EQ(f.getProfileCount(), 1);
    delete alpha;
}

struct BadRecordCase {
    const char* what;
    recordSpec record;
};
// Several values lie one step past a limit: channel index 8, key code 256, percent 101, end points
// -1 and 101. The control is rudder throughout because the test looks it up by that name. The last
// case already has input type 0, so there the end points and the log show the reset.
const BadRecordCase badRecords[] = {
    {"unknown input type", {"rudder", 6, 0}},
    {"negative input type", {"rudder", -1, 0}},
    {"channel above 8", {"rudder", 3, 8}},
    {"negative channel", {"rudder", 3, -1}},
    {"key code above 255", {"rudder", 1, 256}},
    {"negative key code", {"rudder", 1, -5}},
    {"second key of a pair out of range", {"rudder", 2, 'J', 1000}},
    {"static percent above 100", {"rudder", 4, 101}},
    {"negative static percent", {"rudder", 4, -25}},
    {"low end point below 0", {"rudder", 3, 2, 0, -1, 100}},
    {"high end point above 100", {"rudder", 3, 2, 0, 0, 101}},
    {"low end point far out", {"rudder", 0, 0, 0, 5000, 100}},
};

TEST(ControlProfile, InvalidRecordsAreUnmappedAndLogged) {
    for (const BadRecordCase& c : badRecords) {
        controlsTestEnvironment env;
        std::string folder = env.settings() + "/mappingProfiles/Custom/";
        recordSpec good{"engine", 3, 1, 0, 10, 90};
        testSupport::writeFile(folder + "bad.vxc", profileBytes("Bad", 2, {c.record, good}));
        vxControlProfile p;
        ASSERT_TRUE(p.load("bad.vxc", "Custom")) << c.what;
        const vxControlProfileMapping* m = p.findMapping("rudder");
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->inputType, 0) << c.what;
        EXPECT_EQ(m->getInputText(), "Unmapped") << c.what;
        EXPECT_EQ(m->lowEndPoint, 0) << c.what;
        EXPECT_EQ(m->highEndPoint, 100) << c.what;
        EXPECT_NE(env.log().find("ERROR (vxControlProfile::load): Invalid mapping record unmapped (rudder"),
                  std::string::npos)
            << c.what;
        // The valid record after it is kept as it was.
        const vxControlProfileMapping* engine = p.findMapping("engine");
        EXPECT_EQ(engine->getInputText(), "Controller channel 2") << c.what;
        EXPECT_EQ(engine->lowEndPoint, 10) << c.what;
        // The next save writes the record back unmapped.
        ASSERT_TRUE(p.save()) << c.what;
        vxControlProfile again;
        ASSERT_TRUE(again.load(p.getFileName(), "Custom")) << c.what;
        EXPECT_EQ(again.findMapping("rudder")->inputType, 0) << c.what;
        std::string log = env.log();
        size_t first = log.find("Invalid mapping record");
        // The first load logged one message, and a search from one character past it must find no
        // second. The saved file holds a valid record by then, so reloading it adds nothing to the
        // log.
        EXPECT_EQ(log.find("Invalid mapping record", first + 1), std::string::npos) << c.what;
    }
}

TEST(ControlProfile, ValidRecordsAtTheEdgesOfTheirRangesAreKept) {
    // The last record has low 100 and high 0. End points are held to 0 to 100 one by one and not
    // compared with each other, so a reversed pair is kept.
    const recordSpec edges[] = {
        {"rudder", 3, 7}, {"rudder", 3, 0},          {"rudder", 1, 255},          {"rudder", 2, 0, 255},
        {"rudder", 4, 0}, {"rudder", 4, 100},        {"rudder", 5, 0},            {"rudder", 0, 0, 0, 100, 0},
    };
    for (const recordSpec& r : edges) {
        controlsTestEnvironment env;
        std::string folder = env.settings() + "/mappingProfiles/Custom/";
        testSupport::writeFile(folder + "edge.vxc", profileBytes("Edge", 1, {r}));
        vxControlProfile p;
        ASSERT_TRUE(p.load("edge.vxc", "Custom"));
        const vxControlProfileMapping* m = p.findMapping("rudder");
        EXPECT_EQ(m->inputType, r.type) << r.type << " " << r.a;
        EXPECT_EQ(m->a, r.a) << r.type << " " << r.a;
        EXPECT_EQ(m->lowEndPoint, r.low) << r.type << " " << r.a;
        EXPECT_EQ(env.log().find("Invalid mapping record"), std::string::npos) << r.type << " " << r.a;
    }
}
