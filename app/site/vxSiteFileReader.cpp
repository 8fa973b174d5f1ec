/*
 * Decodes little-endian numbers, fixed-width text and length-prefixed blobs in order from a byte
 * buffer in memory. Reads share one offset and one failed flag: running short or meeting a
 * non-finite float sets the flag, and later reads then return false.
 */
#include "app/site/vxSiteFileReader.h"

#include <cmath>
#include <cstring>

bool vxSiteFileReader::readBytes(void* out, size_t count) {
    // Comparing with the bytes left avoids the overflow that offset + count could have.
    if (failed || count > data.size() - offset) {
        failed = true;
        return false;
    }
    if (count) std::memcpy(out, data.data() + offset, count);
    offset += count;
    return true;
}

bool vxSiteFileReader::skip(size_t count) {
    if (failed || count > data.size() - offset) {
        failed = true;
        return false;
    }
    offset += count;
    return true;
}

bool vxSiteFileReader::readByte(uint8_t& value) { return readBytes(&value, 1); }

bool vxSiteFileReader::readInt(int32_t& value) {
    unsigned char b[4];
    if (!readBytes(b, 4)) return false;
    // Bytes 01 02 00 00 give 1 + 2 * 256 = 513 on any host.
    value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool vxSiteFileReader::readFloat(float& value) {
    int32_t bits;
    if (!readInt(bits)) return false;
    float f;
    std::memcpy(&f, &bits, 4);
    if (!std::isfinite(f)) {
        failed = true;
        return false;
    }
    value = f;
    return true;
}

bool vxSiteFileReader::readFloat3(simVector3& value) {
    return readFloat(value.x) && readFloat(value.y) && readFloat(value.z);
}

bool vxSiteFileReader::readMatrix(simMatrix& value) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!readFloat(value.m[r][c])) return false;
    return true;
}

bool vxSiteFileReader::readText(std::string& value, size_t fieldSize) {
    if (failed || fieldSize > data.size() - offset) {
        failed = true;
        return false;
    }
    const char* start = data.data() + offset;
    // Text ends at the first NUL or fills the field; offset passes the whole field either way.
    const void* nul = std::memchr(start, 0, fieldSize);
    value.assign(start, nul ? static_cast<const char*>(nul) - start : fieldSize);
    offset += fieldSize;
    return true;
}

bool vxSiteFileReader::readCount(int32_t& count, size_t recordSize) {
    int32_t n;
    if (!readInt(n)) return false;
    // A negative count is read as zero, not as damage.
    if (n < 0) n = 0;
    // With 100 bytes left and 40-byte records, 2 passes and 3 fails.
    if (recordSize && uint64_t(n) * recordSize > uint64_t(data.size() - offset)) {
        failed = true;
        return false;
    }
    count = n;
    return true;
}

bool vxSiteFileReader::readBlob(std::string& value) {
    int32_t n;
    // Record size 1 ensures n bytes remain for the copy.
    if (!readCount(n, 1)) return false;
    value.assign(data.data() + offset, size_t(n));
    offset += size_t(n);
    return true;
}
