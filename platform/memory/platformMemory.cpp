#include "platform/memory/platformMemory.h"

#include <malloc.h>

namespace platformMemory {
void returnLargeBlocks() {
    // Setting either limit stops the C library moving both.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBlockBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(keptHeapTopBytes));
}
}  // namespace platformMemory
