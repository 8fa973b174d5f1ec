/*
 * Builds update files in memory as byte strings, from the inside out: body lays out the counted
 * records, compress deflates them, and container puts 40 bytes of header and sizes in front.
 * package runs all three with sizes that agree. Tests that need a mismatch call the stages
 * themselves and pass container a header, size or stream of their own.
 */
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// Writes update packages for tests: a good package from folders and files, and the pieces
// (body, header, sizes) to build damaged ones.
namespace testPackageWriter {

// Least significant byte first, whatever the host's byte order. Going through unsigned keeps the
// shifts well defined for negative values: -1 becomes four 0xFF bytes.
inline void putInt(std::string& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

inline void putText(std::string& out, const std::string& text) {
    putInt(out, static_cast<int32_t>(text.size()));
    out += text;
}

struct file {
    std::string path;
    std::string data;
    // Last, with a default, so that {path, data} is enough; body still writes it first.
    std::string name = "file";
};

inline std::string body(const std::vector<std::string>& folders, const std::vector<file>& files) {
    std::string out;
    putInt(out, static_cast<int32_t>(folders.size()));
    for (const std::string& f : folders) putText(out, f);
    putInt(out, static_cast<int32_t>(files.size()));
    for (const file& f : files) {
        putText(out, f.name);
        putText(out, f.path);
        putText(out, f.data);
    }
    return out;
}

inline std::string compress(const std::string& raw) {
    // compressBound gives the worst case, so the buffer cannot be too small; compress then sets
    // length to the bytes used.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::string out(length, '\0');
    ::compress(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(raw.data()),
               static_cast<uLong>(raw.size()));
    out.resize(length);
    return out;
}

// The whole file: header text padded with zero bytes to 32, the two sizes, the stream.
inline std::string container(const std::string& headerText, int32_t inflatedSize, int32_t compressedLength,
                             const std::string& stream) {
    // Longer text is cut, which keeps the sizes at offsets 32 and 36.
    std::string out = headerText.substr(0, 32);
    out.resize(32, '\0');
    putInt(out, inflatedSize);
    putInt(out, compressedLength);
    return out + stream;
}

inline std::string package(const std::string& rawBody) {
    std::string stream = compress(rawBody);
    return container("CORVANE_UPDATE_FILE", static_cast<int32_t>(rawBody.size()), static_cast<int32_t>(stream.size()),
                     stream);
}

inline std::string package(const std::vector<std::string>& folders, const std::vector<file>& files) {
    return package(body(folders, files));
}

}  // namespace testPackageWriter
