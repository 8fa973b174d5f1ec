// Started by the allocator's tests. Writes "start" when it starts, lets the allocator choose its
// settings, then writes the settings the environment named, whether the heap's reserve was
// advised for huge pages ("advised=yes"/"no"), where a 4 MiB block came from ("heap", as the
// settings ask; "mapped", a mapping of its own, glibc's default; "unknown" under a sanitizer,
// whose allocator is not glibc's) and whether the kernel's record of the mapping of that block's end carries
// the huge-page advice ("hugepages=yes"/"no").
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/memory/platformAllocator.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ownAllocator = true;
#else
constexpr bool ownAllocator = false;
#endif

namespace {
// Whether the mapping that holds `p` is advised for huge pages: its "VmFlags" in /proc/self/smaps
// carry "hg".
bool hugePageAdvice(const void* p) {
    FILE* smaps = fopen("/proc/self/smaps", "r");
    if (!smaps) return false;
    char line[512];
    bool inside = false, advised = false;
    while (fgets(line, sizeof line, smaps)) {
        unsigned long from = 0, to = 0;
        if (sscanf(line, "%lx-%lx ", &from, &to) == 2 && strchr(line, '-') < strchr(line, ' ')) {
            inside = uintptr_t(p) >= from && uintptr_t(p) < to;
        } else if (inside && strncmp(line, "VmFlags:", 8) == 0) {
            advised = strstr(line, " hg") != nullptr;
            break;
        }
    }
    fclose(smaps);
    return advised;
}
}  // namespace

int main() {
    if (write(1, "start\n", 6) != 6) return 1;
    const bool advised = platformAllocator::chooseSettings();
    const char* tunables = getenv("GLIBC_TUNABLES");
    printf("tunables=%s\n", tunables ? tunables : "(none)");
    printf("advised=%s\n", advised ? "yes" : "no");
    char* block = static_cast<char*>(malloc(4u << 20));
    const bool inHeap = block && block < static_cast<char*>(sbrk(0));
    printf("block=%s\n", ownAllocator ? "unknown" : inHeap ? "heap" : "mapped");
    // The block's last byte: its first may lie below the first whole huge page of the reserve.
    printf("hugepages=%s\n", block && hugePageAdvice(block + (4u << 20) - 1) ? "yes" : "no");
    free(block);
    return 0;
}
