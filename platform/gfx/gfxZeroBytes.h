#pragma once
#include <cstddef>
#include <cstdint>

// A block of bytes that starts as zeros (a buffer's or a texture level's system copy). A large
// block is pages of its own from the system, resident only where written: a buffer of which
// only the start is ever used costs only that start.
class gfxZeroBytes {
public:
    gfxZeroBytes() = default;
    explicit gfxZeroBytes(size_t size);
    ~gfxZeroBytes();
    gfxZeroBytes(gfxZeroBytes&& other) noexcept;
    gfxZeroBytes& operator=(gfxZeroBytes&& other) noexcept;
    gfxZeroBytes(const gfxZeroBytes&) = delete;
    gfxZeroBytes& operator=(const gfxZeroBytes&) = delete;

    size_t size() const { return bytes; }
    bool empty() const { return bytes == 0; }
    uint8_t* data() { return block; }
    const uint8_t* data() const { return block; }
    uint8_t& operator[](size_t i) { return block[i]; }
    const uint8_t& operator[](size_t i) const { return block[i]; }
    void swap(gfxZeroBytes& other) noexcept;

private:
    uint8_t* block = nullptr;
    size_t bytes = 0;
};
