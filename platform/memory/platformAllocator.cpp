#include "platform/memory/platformAllocator.h"

#include <malloc.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platformAllocator {
namespace {
constexpr size_t mebibyte = size_t(1) << 20;
constexpr size_t hugePage = 2 * mebibyte;

char* alignUp(char* p, size_t to) { return reinterpret_cast<char*>((uintptr_t(p) + to - 1) & ~uintptr_t(to - 1)); }
char* alignDown(char* p, size_t to) { return reinterpret_cast<char*>(uintptr_t(p) & ~uintptr_t(to - 1)); }
}  // namespace

const size_t mappingThreshold = 32 * mebibyte;
const size_t keptTop = 128 * mebibyte;
const size_t heapReserve = 256 * mebibyte;

bool chooseSettings() {
    if (getenv("GLIBC_TUNABLES")) return false;
    if (mallopt(M_MMAP_THRESHOLD, int(mappingThreshold)) != 1 || mallopt(M_TRIM_THRESHOLD, int(keptTop)) != 1 ||
        mallopt(M_TOP_PAD, int(heapReserve)) != 1)
        return false;
    // One block above what the heap has free makes it grow now, by the reserve: the whole
    // reserve is then one range of addresses, advised for huge pages before a page of it is used.
    void* grow = malloc(mebibyte);
    if (!grow) return false;
    char* from = alignUp(static_cast<char*>(grow), hugePage);
    char* to = alignDown(static_cast<char*>(sbrk(0)), hugePage);
    const bool advised = to > from && madvise(from, size_t(to - from), MADV_HUGEPAGE) == 0;
    free(grow);
    return advised;
}

bool releaseFreeMemory() { return malloc_trim(0) != 0; }
}  // namespace platformAllocator
