#pragma once
#include <cstdint>
#include <cstring>
#include <string>

// Little-endian reading and writing of the controls' binary files. The reader never reads
// past its end: each read says whether the value was there.
class vxByteReader {
public:
    explicit vxByteReader(const std::string& bytes) : data(bytes) {}
    size_t remaining() const { return data.size() - position; }
    bool readBytes(void* out, size_t n) {
        if (remaining() < n) return false;
        std::memcpy(out, data.data() + position, n);
        position += n;
        return true;
    }
    bool readInt32(int32_t& out) {
        uint8_t b[4];
        if (!readBytes(b, 4)) return false;
        out = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        return true;
    }
    bool readFloat(float& out) {
        int32_t bits;
        if (!readInt32(bits)) return false;
        std::memcpy(&out, &bits, 4);
        return true;
    }
    bool readByte(uint8_t& out) { return readBytes(&out, 1); }
    // A text field of fixed size: the text up to the first zero byte, or the whole field.
    bool readText(std::string& out, size_t size) {
        if (remaining() < size) return false;
        const char* p = data.data() + position;
        size_t n = 0;
        while (n < size && p[n] != 0) ++n;
        out.assign(p, n);
        position += size;
        return true;
    }

private:
    const std::string& data;
    size_t position = 0;
};

class vxByteWriter {
public:
    void writeInt32(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
        bytes.append(b, 4);
    }
    void writeFloat(float f) {
        int32_t bits;
        std::memcpy(&bits, &f, 4);
        writeInt32(bits);
    }
    void writeByte(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    // A text field of fixed size: at most size - 1 characters, then zero bytes.
    void writeText(const std::string& text, size_t size) {
        std::string field = text.substr(0, size - 1);
        field.resize(size, '\0');
        bytes += field;
    }
    std::string bytes;
};
