/*
 * Pins the exact results of the utils helpers, from path and number texts to compression and
 * folder walks. Text helpers are compared with literal strings, some of them in tables, while the
 * folder tests build small trees in a temporary folder and inspect what is left. Only the
 * short-buffer test needs a harness and a console, because it reads the error back from the log.
 * The tests share no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/simConsole.h"
#include "platform/files/platformFiles.h"
#include "engine/core/utils.h"
#include "tests/support/headlessHarness.h"

TEST(Utils, PathTexts) {
    struct pathCase {
        const char* in;
        const char* fileName;
        const char* folder;
        const char* extension;
        const char* withoutExtension;
    };
    // A folder comes back with forward slashes and a trailing one, or as "/" when the path has
    // none. A missing extension reads as two spaces, and a closing quote after ".exe" counts as
    // missing. Three-letter extensions are removed, but "fx" and "c" are reported and left in
    // place.
    static const pathCase cases[] = {
        {"model.geo", "model.geo", "/", "geo", "model"},
        {"effect.fx", "effect.fx", "/", "fx", "effect.fx"},
        {"README", "README", "/", "  ", "README"},
        {"a/b\\c.dds", "c.dds", "a/b/", "dds", "a/b\\c"},
        {"/c.dds", "c.dds", "/", "dds", "/c"},
        {"C:\\models\\a.geo", "a.geo", "C:/models/", "geo", "C:\\models\\a"},
        {"\"C:\\prog\\sim.exe\"", "sim.exe\"", "C:/prog/", "  ", "\"C:\\prog\\sim.exe\""},
        {"x.c", "x.c", "/", "c", "x.c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils::getFileName(c.in), c.fileName) << c.in;
        EXPECT_EQ(utils::getFolder(c.in), c.folder) << c.in;
        EXPECT_EQ(utils::getExtension(c.in), c.extension) << c.in;
        EXPECT_EQ(utils::removeExtension(c.in), c.withoutExtension) << c.in;
    }
}

TEST(Utils, TextOperations) {
    // Mode 0 lowers every letter, 1 raises the first and 2 raises all; an unknown mode such as 7
    // returns the text unchanged.
    EXPECT_EQ(utils::changeCase("AbC d", 0), "abc d");
    EXPECT_EQ(utils::changeCase("abc", 1), "Abc");
    EXPECT_EQ(utils::changeCase("\xe9t\xe9", 2), "\xe9T\xe9");  // only ASCII letters change
    EXPECT_EQ(utils::changeCase("abc", 7), "abc");
    // With true the first 2 characters are kept, with false they are dropped. A count beyond the
    // end leaves an empty string.
    EXPECT_EQ(utils::cutString("abcdef", 2, true), "ab");
    EXPECT_EQ(utils::cutString("abcdef", 2, false), "cdef");
    EXPECT_EQ(utils::cutString("abc", 10, false), "");
    EXPECT_EQ(utils::underscoresToSpaces("a_b_c"), "a b c");
    EXPECT_EQ(utils::newlinesToSpaces("a\nb"), "a b");
    // Here the space, the brackets and the exclamation mark each become one underscore while the
    // dot stays; the next call removes only the spaces.
    EXPECT_EQ(utils::filterCharacters("My Plane (v2)!.vxv", false, true), "My_Plane__v2__.vxv");
    EXPECT_EQ(utils::filterCharacters("My Plane (v2)!", true, false), "MyPlane(v2)!");
    EXPECT_EQ(utils::keyToCharacter(0x141, true), 'A');
}

TEST(Utils, FilterWordsMasksInsideWordsAndKeepsCase) {
    EXPECT_EQ(utils::filterWords("Scrapbooks are PISSing"), "Scrapbooks are ****ing");
    EXPECT_EQ(utils::filterWords("cockpit"), "****pit");
    std::vector<std::string> extra = {"kite"};
    // Extra words match regardless of case, and only the matched letters are masked, so the final
    // "s" survives.
    EXPECT_EQ(utils::filterWords("Kites", &extra), "****s");
    EXPECT_EQ(utils::filterWords("clean text"), "clean text");
}

TEST(Utils, MakeCopyName) {
    std::vector<std::string> names = {"Trainer"};
    EXPECT_EQ(utils::makeCopyName("Glider", names), "Glider");
    EXPECT_EQ(utils::makeCopyName("Trainer", names), "Trainer Copy");
    names.push_back("Trainer Copy");
    EXPECT_EQ(utils::makeCopyName("Trainer", names), "Trainer Copy 2");
    names.push_back("Trainer Copy 2");
    // A name that already ends in a copy number is counted up instead of gaining a second "Copy".
    EXPECT_EQ(utils::makeCopyName("Trainer Copy 2", names), "Trainer Copy 3");
    // Every name up to "A Copy 99" is taken. Numbering stops there, so the result can repeat a
    // name in the list.
    std::vector<std::string> full = {"A", "A Copy"};
    for (int i = 2; i <= 99; ++i) full.push_back("A Copy " + std::to_string(i));
    EXPECT_EQ(utils::makeCopyName("A", full), "A Copy 99");
}

TEST(Utils, NumberTexts) {
    struct floatCase {
        float value;
        const char* text;
    };
    // Surplus digits are cut, not rounded: 12.345678 gives "12.34". Yet 1.05f, stored slightly
    // below 1.05, must not drop to "1.04". Whole numbers keep one decimal and small values keep
    // two significant digits.
    static const floatCase cases[] = {{1.25f, "1.25"}, {2.0f, "2.0"},       {1.05f, "1.05"},
                                      {1.5f, "1.5"},   {12.345678f, "12.34"}, {0.001234f, "0.0012"}};
    for (const auto& c : cases) EXPECT_EQ(utils::floatToText(c.value), c.text) << c.value;
    // Wider ranges get fewer decimals: none for 0 to 200, one for 0 to 10, two for 0 to 0.5. The
    // value's own size counts too, so 150 shows none even in a range of 0 to 1.
    EXPECT_EQ(utils::formatForRange(5.55f, 0, 200), "6");
    EXPECT_EQ(utils::formatForRange(150.0f, 0, 1), "150");
    EXPECT_EQ(utils::formatForRange(5.25f, 0, 10), "5.2");
    EXPECT_EQ(utils::formatForRange(0.555f, 0, 0.5f), "0.56");
    // Values that round to zero read "0", never "-0".
    EXPECT_EQ(utils::formatForRange(-0.0f, 0, 360), "0");
    EXPECT_EQ(utils::formatForRange(-0.3f, 0, 360), "0");
    EXPECT_EQ(utils::formatForRange(-0.04f, 0, 10), "0.0");
    // The sign is dropped only when the rounded result is zero; -0.6 rounds to -1 and keeps it.
    EXPECT_EQ(utils::formatForRange(-0.6f, 0, 360), "-1");
    EXPECT_FALSE(utils::isValidNumber(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(utils::isValidNumber(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(utils::isValidNumber(-3.0f));
    int h, m, s, ms;
    // 3723456 is 3600000 + 2 * 60000 + 3 * 1000 + 456.
    utils::splitMilliseconds(3723456.0f, &h, &m, &s, &ms);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(ms, 456);
    utils::splitMilliseconds(-5000.0f, &h, &m, &s, &ms);
    EXPECT_EQ(s, -5);
    EXPECT_EQ(ms, -5000);
    utils::splitMilliseconds(999.0f, nullptr, nullptr, &s, &ms);  // outputs are optional
    EXPECT_EQ(s, 0);
    EXPECT_EQ(ms, 999);
}

TEST(Utils, DateAndTimeShapes) {
    std::string d = utils::getDate(), t = utils::getTime();
    // The sizes are asserted first because the indexing below would otherwise run past a shorter
    // string. Only the shape is checked, as the values depend on the clock.
    ASSERT_EQ(d.size(), 10u);
    EXPECT_EQ(d[2], '/');
    EXPECT_EQ(d[5], '/');
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
}

TEST(Utils, CompressionRoundTripsEvenIncompressibleInput) {
    std::vector<unsigned char> noise(4096);
    // A fixed seed gives the same noise on every run. The top byte is taken because the low bits
    // of such a generator repeat after short periods.
    uint32_t x = 12345;
    for (auto& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 24);
    }
    for (size_t size : {size_t(0), size_t(1), size_t(7), noise.size()}) {
        unsigned char* packed = nullptr;
        unsigned long packedLength = 0;
        ASSERT_TRUE(utils::compress(noise.data(), size, packed, packedLength, 9)) << size;
        unsigned char* unpacked = nullptr;
        // The length goes in as the room available and comes back as the bytes unpacked. Both
        // buffers are allocated by the calls and freed here with delete[].
        unsigned long length = size;
        ASSERT_TRUE(utils::uncompress(packed, packedLength, unpacked, length)) << size;
        EXPECT_EQ(length, size);
        EXPECT_EQ(0, memcmp(unpacked, noise.data(), size));
        delete[] packed;
        delete[] unpacked;
    }
}

TEST(Utils, UncompressReportsAShortBuffer) {
    testSupport::headlessHarness h;
    new simConsole(false, "diagnostic.log");
    std::string text(1000, 'a');
    unsigned char* packed = nullptr;
    unsigned long packedLength = 0;
    ASSERT_TRUE(utils::compress(reinterpret_cast<const unsigned char*>(text.data()), text.size(), packed, packedLength, 6));
    unsigned char* out = nullptr;
    unsigned long expected = 10;  // too small
    EXPECT_FALSE(utils::uncompress(packed, packedLength, out, expected));
    delete[] packed;
    delete[] out;
    // The console, reached through g_console, is deleted before its log is read, so nothing more
    // is written. The error name must be the very last text: "Z_BUF_ERROR" has 11 characters.
    delete g_console;
    std::string log = testSupport::readFile(h.settingsFolder() + "/diagnostic.log");
    EXPECT_EQ(log.substr(log.size() - 11), "Z_BUF_ERROR");
}

TEST(Utils, CopyAndDeleteFolders) {
    testSupport::tempFolder t;
    utils::createFolder(t.file("src/sub/deep"));
    testSupport::writeFile(t.file("src/a.txt"), "a");
    testSupport::writeFile(t.file("src/sub/b.txt"), "b");
    testSupport::writeFile(t.file("src/sub/deep/c.geo"), "c");
    utils::createFolder(t.file("dst"));
    // The contents of src land directly in dst, without a "src" level between.
    utils::copyFolder(t.file("src"), t.file("dst"), "*", true);
    EXPECT_EQ(testSupport::readFile(t.file("dst/sub/deep/c.geo")), "c");
    EXPECT_EQ(testSupport::readFile(t.file("dst/a.txt")), "a");
    utils::createFolder(t.file("flat"));
    utils::copyFolder(t.file("src"), t.file("flat"), "*", false);
    EXPECT_TRUE(utils::fileExists(t.file("flat/a.txt")));
    EXPECT_FALSE(utils::fileExists(t.file("flat/sub/b.txt")));
    // Deleting empties the folder, subfolders included, but keeps the folder itself.
    utils::deleteFolder(t.file("dst"), "*", true);
    EXPECT_TRUE(platformFiles::folderExists(t.file("dst")));
    EXPECT_FALSE(platformFiles::folderExists(t.file("dst/sub")));
    EXPECT_FALSE(utils::fileExists(t.file("dst/a.txt")));
    EXPECT_FALSE(utils::fileExists(t.file("missing")));
    EXPECT_FALSE(utils::changeFolder(t.file("missing")));
}

// A link inside a folder is copied or removed as an entry of its own and never entered: a delete
// through it would reach files outside the folder, and a link back up would never end.
TEST(Utils, FolderWalksNeverEnterLinks) {
    testSupport::tempFolder t;
    utils::createFolder(t.file("outside/sub"));
    testSupport::writeFile(t.file("outside/a.txt"), "a");
    testSupport::writeFile(t.file("outside/sub/b.txt"), "b");
    utils::createFolder(t.file("src/real"));
    testSupport::writeFile(t.file("src/real/r.txt"), "r");
    std::filesystem::create_directory_symlink(t.file("outside"), t.file("src/linked"));
    // This link leads back to its own ancestor, so a walk that entered it would recurse through
    // src again and again.
    std::filesystem::create_directory_symlink(t.file("src"), t.file("src/real/up"));
    std::filesystem::create_symlink(t.file("outside/a.txt"), t.file("src/file.txt"));
    utils::createFolder(t.file("dst"));
    utils::copyFolder(t.file("src"), t.file("dst"), "*", true);
    EXPECT_EQ(testSupport::readFile(t.file("dst/real/r.txt")), "r");
    // A link to a file is copied with the content of its target, while the two folder links do not
    // turn up as folders in the copy.
    EXPECT_EQ(testSupport::readFile(t.file("dst/file.txt")), "a");
    EXPECT_FALSE(platformFiles::folderExists(t.file("dst/linked")));
    EXPECT_FALSE(platformFiles::folderExists(t.file("dst/real/up")));
    utils::deleteFolder(t.file("src"), "*", true);
    std::vector<platformFiles::entry> left;
    // The listing itself must succeed, otherwise an empty result would prove nothing. Empty means
    // the links were removed too, and the checks after it show that their targets survived.
    ASSERT_TRUE(platformFiles::listFolder(t.file("src"), "*", left));
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(testSupport::readFile(t.file("outside/a.txt")), "a");
    EXPECT_EQ(testSupport::readFile(t.file("outside/sub/b.txt")), "b");
}
