#include "platform/gfx/gfxZeroBytes.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace {
// From this size a block is mapped pages of its own, which the system hands out as zeros that
// become resident only where written. Smaller blocks share the heap (calloc).
constexpr size_t pageBlockBytes = 64 * 1024;
}  // namespace

gfxZeroBytes::gfxZeroBytes(size_t size) : bytes(size) {
    if (size == 0) return;
    if (size < pageBlockBytes) {
        block = static_cast<uint8_t*>(std::calloc(size, 1));
        if (!block) throw std::bad_alloc();
        return;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    block = static_cast<uint8_t*>(p);
}

gfxZeroBytes::~gfxZeroBytes() {
    if (!block) return;
    if (bytes < pageBlockBytes) std::free(block);
    else munmap(block, bytes);
}

gfxZeroBytes::gfxZeroBytes(gfxZeroBytes&& other) noexcept { swap(other); }

gfxZeroBytes& gfxZeroBytes::operator=(gfxZeroBytes&& other) noexcept {
    gfxZeroBytes(std::move(other)).swap(*this);
    return *this;
}

void gfxZeroBytes::swap(gfxZeroBytes& other) noexcept {
    std::swap(block, other.block);
    std::swap(bytes, other.bytes);
}
