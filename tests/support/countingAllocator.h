// Counts the allocations made through operator new by the test's own thread while armed.
//
// Include this header in exactly one source file of a test program: it replaces the global
// allocation functions. Every replaceable form is replaced (plain, array, sized, nothrow and
// aligned), so that memory always comes from malloc and goes back to free: a library that
// allocates with one form and frees with another (the GL driver's shader compiler does) would
// otherwise mix the runtime's own operator new with this free, which the address sanitizer
// reports as a mismatch.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace countingAllocator {
// Armed by the test around the code that must not allocate.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

inline void* allocate(std::size_t n, std::size_t alignment) {
    if (counting) ++allocations;
    if (n == 0) n = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(n);
    } else {
        // aligned_alloc wants a size that is a multiple of the alignment.
        std::size_t rounded = (n + alignment - 1) / alignment * alignment;
        p = std::aligned_alloc(alignment, rounded);
    }
    return p;
}

inline void* allocateOrThrow(std::size_t n, std::size_t alignment) {
    if (void* p = allocate(n, alignment)) return p;
    throw std::bad_alloc();
}
}  // namespace countingAllocator

void* operator new(std::size_t n) { return countingAllocator::allocateOrThrow(n, 0); }
void* operator new[](std::size_t n) { return countingAllocator::allocateOrThrow(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return countingAllocator::allocate(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return countingAllocator::allocate(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return countingAllocator::allocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return countingAllocator::allocateOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return countingAllocator::allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return countingAllocator::allocate(n, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
