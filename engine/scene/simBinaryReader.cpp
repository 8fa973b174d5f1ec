/*
 * Decodes values from a byte string by moving a position forward, with one failure flag shared by
 * all reads. Callers can read several values and test failed() once afterwards.
 */
#include "engine/scene/simBinaryReader.h"

#include <cstring>

bool simBinaryReader::readBytes(void* out, size_t count) {
    if (failure || count > remaining()) {
        failure = true;
        // The output is zeroed so that callers never use uninitialised bytes.
        std::memset(out, 0, count);
        return false;
    }
    std::memcpy(out, data.data() + position, count);
    position += count;
    return true;
}

uint32_t simBinaryReader::readU32() {
    unsigned char b[4];
    readBytes(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

uint8_t simBinaryReader::readU8() {
    uint8_t b;
    readBytes(&b, 1);
    return b;
}

float simBinaryReader::readF32() {
    uint32_t bits = readU32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::string simBinaryReader::readText(size_t fieldSize) {
    if (failure || fieldSize > remaining()) {
        failure = true;
        return std::string();
    }
    const char* start = data.data() + position;
    size_t n = strnlen(start, fieldSize);
    // The whole field is skipped however short its text is, and a text filling the field needs no
    // terminator.
    position += fieldSize;
    return std::string(start, n);
}

bool simBinaryReader::canRead(uint64_t count, uint64_t recordSize) const {
    if (failure) return false;
    if (recordSize == 0) return true;
    // Dividing instead of multiplying avoids overflow with huge counts.
    return count <= remaining() / recordSize;
}
