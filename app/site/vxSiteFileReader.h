#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/math/simMatrix.h"
#include "platform/gfx/math/simVector.h"

// Reads a flying-site file held in memory field by field, little-endian. Every read checks
// what remains: a read past the end, a count whose records cannot fit in the rest of the file
// or a number that is not finite fails, and the failure sticks, so a reader can test once at
// the end of a block.
class vxSiteFileReader {
public:
    explicit vxSiteFileReader(std::string bytes) : data(std::move(bytes)) {}

    bool readBytes(void* out, size_t count);
    bool skip(size_t count);
    bool readByte(uint8_t& value);
    bool readInt(int32_t& value);
    // A finite float32; NaN and infinities fail.
    bool readFloat(float& value);
    bool readFloat3(simVector3& value);
    bool readMatrix(simMatrix& value);
    // A NUL-terminated text in a field of fieldSize bytes; the bytes after the first NUL are
    // ignored. A field without NUL is taken whole.
    bool readText(std::string& value, size_t fieldSize);
    // An int32 count of records of recordSize bytes each: a negative count reads as 0; a count
    // whose records cannot all fit in what remains fails.
    bool readCount(int32_t& count, size_t recordSize);
    // An int32 byte size followed by that many bytes.
    bool readBlob(std::string& value);

    size_t remaining() const { return failed ? 0 : data.size() - offset; }
    size_t position() const { return offset; }
    bool ok() const { return !failed; }
    // Marks the file damaged (for checks made by a block reader).
    void fail() { failed = true; }

private:
    std::string data;
    size_t offset = 0;
    bool failed = false;
};
