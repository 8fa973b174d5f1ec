#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/memory/platformMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_OWN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_OWN_MALLOC 1
#endif
#endif

namespace {
// Keeps the compiler from leaving out a block made and freed unseen.
void* used(void* block) {
    asm volatile("" : : "r"(block) : "memory");
    return block;
}
// Whether a block of this size, made after a much larger block was freed, gets pages of its own
// (by default the C library would then keep blocks up to the freed one's size in the heap).
bool mappedAfterLargerBlockFreed(size_t bytes) {
    void* large = used(std::malloc(8 << 20));
    std::memset(large, 1, 4096);
    std::free(used(large));
    size_t mappedBefore = mallinfo2().hblks;
    void* block = used(std::malloc(bytes));
    std::memset(block, 1, 4096);
    bool mapped = mallinfo2().hblks == mappedBefore + 1;
    std::free(used(block));
    return mapped;
}
}  // namespace

TEST(platformMemory, LargeBlocksKeepPagesOfTheirOwnAfterLargerOnesWereFreed) {
#ifdef CORVANE_OWN_MALLOC
    GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
#else
    platformMemory::returnLargeBlocks();
    const struct {
        size_t bytes;
        bool mapped;
    } cases[] = {
        // (A block the heap's kept free top can hold comes from there.)
        {platformMemory::largeBlockBytes / 2, false},
        {platformMemory::keptHeapTopBytes + platformMemory::largeBlockBytes, true},
        {3 << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(mappedAfterLargerBlockFreed(c.bytes), c.mapped);
    }
#endif
}
