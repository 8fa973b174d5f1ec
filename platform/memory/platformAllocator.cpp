#include "platform/memory/platformAllocator.h"

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

namespace platformAllocator {
// hugetlb=1: heaps and large blocks are advised for transparent huge pages.
// mmap_threshold: blocks up to 32 MiB (glibc's largest allowed value) come from the heap.
// trim_threshold: up to 128 MiB of free heap top stay with the process.
const char* const tunables =
    "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=134217728";

bool wantsRestart(const char* currentTunables) { return currentTunables == nullptr; }

void chooseSettings(char** argv, const char* image) {
    if (!argv || !argv[0] || !wantsRestart(getenv("GLIBC_TUNABLES"))) return;
    // The real path, not /proc/self/exe: a process is named after the file it executes.
    char own[4096];
    if (!image) {
        ssize_t n = readlink("/proc/self/exe", own, sizeof own - 1);
        if (n <= 0 || n >= ssize_t(sizeof own - 1)) return;
        own[n] = 0;
        image = own;
    }
    if (setenv("GLIBC_TUNABLES", tunables, 1) != 0) return;
    execv(image, argv);
    // Not executed (no /proc, no permission): go on as started.
    unsetenv("GLIBC_TUNABLES");
}

bool releaseFreeMemory() { return malloc_trim(0) != 0; }
}  // namespace platformAllocator
