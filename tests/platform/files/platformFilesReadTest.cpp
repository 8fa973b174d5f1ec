#include <gtest/gtest.h>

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
