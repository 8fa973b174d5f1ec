// Started by the allocator's tests. Writes "start" each time its image starts, lets the allocator
// choose its settings (ALLOCATOR_PROBE_IMAGE, when set, names the image to execute instead of
// its own), then writes its process name, the settings in force, its arguments, and where a 4 MiB block came from:
// "heap" (the program's heap, as the settings ask), "mapped" (a mapping of its own, glibc's
// default) or "unknown" under a sanitizer, whose allocator is not glibc's.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/memory/platformAllocator.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ownAllocator = true;
#else
constexpr bool ownAllocator = false;
#endif

int main(int argc, char** argv) {
    if (write(1, "start\n", 6) != 6) return 1;
    const char* image = getenv("ALLOCATOR_PROBE_IMAGE");
    platformAllocator::chooseSettings(argv, image);
    char name[64] = "";
    if (FILE* comm = fopen("/proc/self/comm", "r")) {
        if (!fgets(name, sizeof name, comm)) name[0] = 0;
        fclose(comm);
    }
    printf("name=%s", name);
    const char* tunables = getenv("GLIBC_TUNABLES");
    printf("tunables=%s\n", tunables ? tunables : "(none)");
    for (int i = 1; i < argc; ++i) printf("arg=%s\n", argv[i]);
    void* block = malloc(4u << 20);
    const bool inHeap = block && static_cast<char*>(block) < static_cast<char*>(sbrk(0));
    printf("block=%s\n", ownAllocator ? "unknown" : inHeap ? "heap" : "mapped");
    free(block);
    return 0;
}
