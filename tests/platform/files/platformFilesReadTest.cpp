#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files/platformFiles.h"
#include "tests/support/testSupport.h"

// readFile returns a file's bytes exactly, whatever their size and content.
TEST(platformFilesReadFile, returnsTheBytesOfFilesOfEverySize) {
    testSupport::tempFolder folder;
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    std::string large;
    for (int i = 0; i < 70000; ++i) large += static_cast<char>('a' + i % 26);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"one", "x"},
        {"binary", binary},           // NUL and every other byte value
        {"large", large},             // more than one read chunk
        {"crlf", "line 1\r\nline 2\r\n"},  // no text-mode conversion
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        testSupport::writeFile(folder.file(c.first), c.second);
        std::string out = "left over";
        ASSERT_TRUE(platformFiles::readFile(folder.file(c.first), out));
        EXPECT_EQ(out, c.second);
    }
}

// A file the system reports with no length (as /proc files are) is read to its end, and a
// missing file fails without touching the output.
TEST(platformFilesReadFile, readsFilesOfUnknownLengthAndFailsOnMissingOnes) {
    std::string status;
    ASSERT_TRUE(platformFiles::readFile("/proc/self/status", status));
    EXPECT_NE(status.find("VmRSS"), std::string::npos);

    testSupport::tempFolder folder;
    std::string out = "kept";
    EXPECT_FALSE(platformFiles::readFile(folder.file("missing"), out));
    EXPECT_EQ(out, "kept");
}

// readFileIfPresent tells "no file" (read as nothing) from "a file that cannot be read".
TEST(platformFilesReadFile, tellsAMissingFileFromOneThatCannotBeRead) {
    testSupport::tempFolder folder;
    testSupport::writeFile(folder.file("list"), "a;b;1;\n");
    ASSERT_EQ(::symlink("loop", folder.file("loop").c_str()), 0);
    ASSERT_EQ(::symlink("missing", folder.file("dangling").c_str()), 0);
    platformFiles::createFolder(folder.file("folder"));
    struct presentCase {
        const char* name;
        bool readable;
        std::string text;
    };
    const presentCase cases[] = {{"list", true, "a;b;1;\n"},
                                 {"missing", true, ""},
                                 {"dangling", true, ""},  // a link to nothing: no file
                                 {"loop", false, ""},
                                 {"folder", false, ""}};
    for (const presentCase& c : cases) {
        std::string out = "left over";
        EXPECT_EQ(platformFiles::readFileIfPresent(folder.file(c.name), out), c.readable) << c.name;
        if (c.readable) EXPECT_EQ(out, c.text) << c.name;
    }
}
