#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/memory/platformAllocator.h"

namespace {
// Runs the probe through the shell with `environment` (env(1)'s "-u NAME" options, then assignments)
// and the arguments "-SETTINGSPATH" and "/tmp/a folder/with 'quotes'".
std::string runProbe(const std::string& environment) {
    std::string command = "env " + environment + " '" ALLOCATOR_PROBE "' -SETTINGSPATH \"/tmp/a folder/with 'quotes'\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

// Only a process whose environment names no settings at all starts again.
TEST(platformAllocator, restartsOnlyWhenTheEnvironmentNamesNoSettings) {
    EXPECT_TRUE(platformAllocator::wantsRestart(nullptr));
    for (const char* kept : {"", "glibc.malloc.perturb=0", platformAllocator::tunables}) {
        SCOPED_TRACE(kept);
        EXPECT_FALSE(platformAllocator::wantsRestart(kept));
    }
}

// The program starts once more with the settings in force, its name and its arguments unchanged; the
// user's own settings are kept; an image that cannot be executed leaves the program going on as
// it started.
TEST(platformAllocator, theProgramStartsAgainWithTheSettingsOnlyWhenItShould) {
    const std::string ours = std::string("tunables=") + platformAllocator::tunables + "\n";
    struct row {
        const char* name;
        std::string environment;
        int starts;
        std::string tunables;
        const char* block;
    };
    const row rows[] = {
        {"no settings", "-u GLIBC_TUNABLES -u ALLOCATOR_PROBE_IMAGE", 2, ours, "heap"},
        {"the user's settings", "-u ALLOCATOR_PROBE_IMAGE GLIBC_TUNABLES=glibc.malloc.perturb=0", 1,
         "tunables=glibc.malloc.perturb=0\n", "mapped"},
        {"an image that cannot run", "-u GLIBC_TUNABLES ALLOCATOR_PROBE_IMAGE=/nonexistent/program", 1,
         "tunables=(none)\n", "mapped"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string out = runProbe(r.environment);
        EXPECT_EQ(count(out, "start\n"), r.starts) << out;
        EXPECT_NE(out.find("name=allocatorProbe\n"), std::string::npos) << out;
        EXPECT_NE(out.find(r.tunables), std::string::npos) << out;
        EXPECT_NE(out.find("arg=-SETTINGSPATH\narg=/tmp/a folder/with 'quotes'\nblock="), std::string::npos) << out;
        const bool known = out.find("block=unknown") == std::string::npos;
        if (known) EXPECT_NE(out.find(std::string("block=") + r.block), std::string::npos) << out;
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
