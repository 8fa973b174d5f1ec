#pragma once
#include <cstddef>

// The C library allocator's settings the simulator runs with. Start-up loads tens of megabytes
// of images, geometry and driver storage through short-lived buffers; with the allocator's
// defaults each large buffer is a mapping of its own, returned to the system when freed, so the
// next one faults every page in again. On a virtual machine a page fault costs microseconds,
// and those faults were a quarter of the main thread's start-up. The settings below keep large
// buffers in the heap, where freed memory is used again, keep the heap's free top instead of
// giving it back, and let the kernel back the heap with transparent huge pages, one fault per
// 2 MiB.
namespace platformAllocator {
// Blocks up to this size come from the heap (glibc's largest allowed value).
extern const size_t mappingThreshold;
// Up to this much free heap top stays with the process.
extern const size_t keptTop;
// The heap grows by this much address space at a time; the first reserve is advised for huge
// pages. Address space only: a page is backed when it is first used.
extern const size_t heapReserve;

// Applies the settings, first thing in main, before the program has started a thread or made
// its large allocations. A process whose environment sets GLIBC_TUNABLES keeps the user's
// settings and the allocator's defaults otherwise. True when the heap's reserve was advised for
// huge pages (false also when the system refused the advice; the other settings then still hold).
bool chooseSettings();

// Gives the pages of the heap's free blocks back to the system. Loading frees megabytes of
// buffers that the settings above keep for reuse while it runs; once a load is over and its
// first frame drawn, the program calls this so that they do not stay resident. True when pages
// went back.
bool releaseFreeMemory();
}  // namespace platformAllocator
