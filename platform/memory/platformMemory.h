#pragma once

// The process's use of the C library's heap.
namespace platformMemory {
// Blocks of 128 KiB and more get pages of their own that go back to the system when freed, and
// a heap gives back its free top beyond 1 MiB. By default the C library raises both limits each
// time such a block is freed (up to 32 and 64 MiB): the transient buffers of loading (file
// bytes, decoded images, texture uploads) then stay in the heap as resident free memory. The
// top is kept up to 1 MiB so that the GL driver's per-frame work (scene memory freed and made
// again each frame) is not given back and faulted in again every frame.
void returnLargeBlocks();
// The size from which a block has pages of its own, and the free top a heap keeps.
constexpr unsigned long largeBlockBytes = 128 * 1024;
constexpr unsigned long keptHeapTopBytes = 1024 * 1024;
}  // namespace platformMemory
