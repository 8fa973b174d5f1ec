#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/memory/platformAllocator.h"

namespace {
// Runs the probe through the shell with `environment` (env(1)'s "-u NAME" options, then assignments).
std::string runProbe(const std::string& environment) {
    std::string command = "env " + environment + " '" + std::string(ALLOCATOR_PROBE) + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool has(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }
}  // namespace

// The settings apply within the process, which starts once: large blocks come from the heap, and
// the heap's reserve is advised for huge pages. A user's own GLIBC_TUNABLES are kept, and then
// none of ours is applied.
TEST(platformAllocator, theSettingsApplyInTheProcessUnlessTheUserSetTheirOwn) {
    struct row {
        const char* name;
        std::string environment;
        bool ours;
    };
    const row rows[] = {
        {"no settings", "-u GLIBC_TUNABLES", true},
        {"the user's settings", "GLIBC_TUNABLES=glibc.malloc.perturb=0", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string out = runProbe(r.environment);
        EXPECT_EQ(out.find("start\n"), out.rfind("start\n")) << out;
        EXPECT_EQ(has(out, "tunables=(none)"), r.ours) << out;
        if (has(out, "block=unknown")) continue;
        EXPECT_TRUE(has(out, r.ours ? "block=heap" : "block=mapped")) << out;
        if (!r.ours) {
            EXPECT_TRUE(has(out, "advised=no")) << out;
        }
        // A kernel without transparent huge pages refuses the advice; where it was taken, the
        // heap's mapping carries it.
        if (has(out, "advised=yes")) {
            EXPECT_TRUE(has(out, "hugepages=yes")) << out;
        }
    }
}

namespace {
// Resident pages of this process, from /proc/self/statm.
long residentPages() {
    long size = 0, resident = 0;
    if (FILE* f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        fclose(f);
    }
    return resident;
}
}  // namespace

// Blocks freed in the middle of the heap stay resident until the free memory is given back;
// the blocks still in use keep their bytes.
TEST(platformAllocator, freeMemoryGoesBackAndBlocksInUseKeepTheirBytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator is not glibc's";
#endif
    // 100 KiB blocks lie below glibc's default mapping threshold, so they come from the heap.
    constexpr size_t blockSize = 100 * 1024, count = 200;
    std::vector<char*> blocks;
    for (size_t i = 0; i < count; ++i) {
        blocks.push_back(static_cast<char*>(malloc(blockSize)));
        ASSERT_NE(blocks.back(), nullptr);
        memset(blocks.back(), int(i % 251) + 1, blockSize);
    }
    // Every block but every tenth is freed; the last ones keep the heap's top in use.
    for (size_t i = 0; i < count; ++i)
        if (i % 10 != 9) {
            free(blocks[i]);
            blocks[i] = nullptr;
        }
    const long before = residentPages();
    EXPECT_TRUE(platformAllocator::releaseFreeMemory());
    const long after = residentPages();
    const long pageSize = sysconf(_SC_PAGESIZE);
    // About 180 blocks, 18 MB, were free; at least half of that must have gone back.
    EXPECT_GT((before - after) * pageSize, long(count * 9 / 10 * blockSize / 2)) << before << " -> " << after;
    for (size_t i = 9; i < count; i += 10) {
        EXPECT_EQ(blocks[i][0], char(i % 251 + 1));
        EXPECT_EQ(blocks[i][blockSize - 1], char(i % 251 + 1));
        free(blocks[i]);
    }
}
