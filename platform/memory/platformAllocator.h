#pragma once

// The C library allocator's settings the simulator runs with. Start-up loads tens of megabytes
// of images, geometry and driver storage through short-lived buffers; with the allocator's
// defaults each large buffer is a mapping of its own, returned to the system when freed, so the
// next one faults every page in again. On a virtual machine a page fault costs microseconds,
// and those faults were a quarter of the main thread's start-up. The settings below keep large
// buffers in the heap, where freed memory is used again, keep the heap's free top instead of
// giving it back, and let the kernel back the heap with transparent huge pages, one fault per
// 2 MiB.
//
// glibc reads these settings (GLIBC_TUNABLES) only when a process starts, so a program that
// wants them sets the variable and executes its own image once more, first thing in main,
// before it has started a thread or opened a file.
namespace platformAllocator {
// The settings, in GLIBC_TUNABLES' form.
extern const char* const tunables;

// True when the process should start again with the settings: the environment holds no
// GLIBC_TUNABLES at all. A value the user set is kept as it is, and a process that was started
// with the settings never starts again.
bool wantsRestart(const char* currentTunables);

// Sets GLIBC_TUNABLES and executes `image` with the same arguments, when wantsRestart says so.
// Without an image it is the program's own file, by its real path, so that the process keeps
// its name. It returns only when nothing was to be done or the execution failed; then the
// environment is as it was and the program goes on with the allocator's defaults.
void chooseSettings(char** argv, const char* image = nullptr);

// Gives the pages of the heap's free blocks back to the system. Loading frees megabytes of
// buffers that the settings above keep for reuse while it runs; once a load is over and its
// first frame drawn, the program calls this so that they do not stay resident. True when pages
// went back.
bool releaseFreeMemory();
}  // namespace platformAllocator
