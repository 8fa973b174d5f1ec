/*
 * Checks that gfxZeroBytes hands out zeroed blocks, passes them on by move and swap, and uses
 * physical memory only for pages that were written. The memory test reads the kernel's own figures
 * from /proc/self/smaps and compares them before and after writing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "platform/gfx/gfxZeroBytes.h"

namespace {
// The resident KiB of the mapping holding the address (/proc/self/smaps). The kernel may have
// merged neighbouring mappings into this one, so callers compare figures.
size_t residentKiB(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    while (std::getline(smaps, line)) {
        unsigned long from = 0, to = 0;
        // Tells a mapping's header line from its fields. In a header the first space comes before
        // the first colon, while a field such as "Rss:" has its colon first. The flag then holds
        // for the fields up to the next header.
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
            inside = a >= from && a < to;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return static_cast<size_t>(std::strtoul(line.c_str() + 4, nullptr, 10));
        }
    }
    ADD_FAILURE() << "no mapping holds the block";
    return 0;
}
bool allZero(const gfxZeroBytes& b) { return std::all_of(b.data(), b.data() + b.size(), [](uint8_t v) { return v == 0; }); }
}  // namespace

TEST(gfxZeroBytes, BlocksOfEverySizeStartAsZerosAndMoveTheirBytes) {
    // The sizes lie on both sides of 64 KiB, and the largest is no whole number of pages.
    for (size_t n : {size_t(1), size_t(100), size_t(64 * 1024 - 1), size_t(64 * 1024), size_t(3 << 20) + 5}) {
        SCOPED_TRACE(n);
        gfxZeroBytes b(n);
        ASSERT_EQ(b.size(), n);
        ASSERT_NE(b.data(), nullptr);
        EXPECT_TRUE(allZero(b));
        std::fill(b.data(), b.data() + n, uint8_t(0xA5));
        b[n - 1] = 1;
        gfxZeroBytes moved(std::move(b));
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(b.data(), nullptr);
        EXPECT_EQ(moved.size(), n);
        // In a block of one byte the first byte is also the last, which was set to 1.
        EXPECT_EQ(moved[0], n == 1 ? 1 : 0xA5);
        EXPECT_EQ(moved[n - 1], 1);
        gfxZeroBytes other(7);
        other.swap(moved);
        EXPECT_EQ(other.size(), n);
        EXPECT_EQ(moved.size(), 7u);
        EXPECT_TRUE(allZero(moved));
        moved = std::move(other);
        EXPECT_EQ(moved.size(), n);
        EXPECT_EQ(moved[n - 1], 1);
    }
    gfxZeroBytes none(0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.data(), nullptr);
}

TEST(gfxZeroBytes, ALargeBlockIsResidentOnlyWhereWritten) {
    const size_t bytes = 4 << 20;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t before = 0;
    {
        // An unwritten block of the same size gives the baseline, since the figure may include
        // merged neighbours.
        gfxZeroBytes probe(bytes);
        before = residentKiB(probe.data());
    }
    gfxZeroBytes b(bytes);
    size_t made = residentKiB(b.data());
    EXPECT_LE(made, before + 64) << "made as zeros without writing them";
    // Three pages at the start and one in the middle become resident, 16 KiB with 4096-byte pages.
    // The exact count relies on the block starting at a page boundary.
    std::fill(b.data(), b.data() + 3 * page, uint8_t(1));
    b[bytes / 2] = 2;
    EXPECT_EQ(residentKiB(b.data()), made + 4 * page / 1024);
}
