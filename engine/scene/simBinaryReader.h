#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Reads little-endian values from a file held in memory. Every read checks what remains: a
// read past the end reads nothing, gives zero and sets the failed flag, which stays set.
class simBinaryReader {
public:
    explicit simBinaryReader(const std::string& bytes) : data(bytes) {}

    uint32_t readU32();
    uint8_t readU8();
    float readF32();
    // A fixed-size field holding a zero-terminated text.
    std::string readText(size_t fieldSize);
    bool readBytes(void* out, size_t count);
    // True when count records of recordSize bytes each can still be read.
    bool canRead(uint64_t count, uint64_t recordSize) const;

    size_t remaining() const { return data.size() - position; }
    size_t getPosition() const { return position; }
    bool failed() const { return failure; }
    // Marks the data as unusable (a count that cannot fit, a structure too deep).
    void fail() { failure = true; }

private:
    const std::string& data;
    size_t position = 0;
    bool failure = false;
};
