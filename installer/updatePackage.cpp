/*
 * Reads an update package from memory in three stages that must run in order: the container check
 * fills the size and compressed bytes, inflating turns these into the body, and parsing the body
 * fills the folder and file lists. A byte cursor shared by the first and last stage refuses reads
 * past the end. Each stage stops at its first failure and leaves the reason in the error text.
 * Lists may be partly filled after a failed parse, so callers must use them only when the result
 * is true.
 */
#include "installer/updatePackage.h"

#include <zlib.h>

#include <cstring>

namespace {

// Reads little-endian 32-bit values and length-prefixed texts from a byte range, refusing any
// read that would run past its end.
class byteReader {
public:
    // Keeps a reference, not a copy: the string must outlive the reader and stay unchanged while
    // it reads.
    explicit byteReader(const std::string& b) : bytes(b) {}
    size_t remaining() const { return bytes.size() - at; }
    void skip(size_t n) { at += n < remaining() ? n : remaining(); }
    bool readInt(int32_t& value) {
        if (remaining() < 4) return false;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more
        // shifted by 24 would overflow a signed int. Bytes 05 01 00 00 give 5 + 256 = 261; four FF
        // bytes give -1, which callers must refuse as a length or count.
        value = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        at += 4;
        return true;
    }
    // A text of a stored length; false for a negative length or one past the end.
    bool readText(std::string& text, const char* what, std::string& error) {
        int32_t length = 0;
        if (!readInt(length)) {
            error = std::string("the body ends before the length of a ") + what;
            return false;
        }
        if (length < 0) {
            error = std::string("negative length of a ") + what;
            return false;
        }
        if (static_cast<size_t>(length) > remaining()) {
            error = std::string("a ") + what + " runs past the end of the body";
            return false;
        }
        // Copies by length, so zero bytes inside a file's data are kept.
        text.assign(bytes, at, static_cast<size_t>(length));
        at += static_cast<size_t>(length);
        return true;
    }

private:
    const std::string& bytes;
    size_t at = 0;
};

}  // namespace

bool updatePackage::isUpdatePackageHeader(const char* header32) {
    // The search for the zero byte stops at 32, so a header with no zero byte is not read past its
    // end; its length of 32 then differs from the text's 19 and it is refused.
    size_t length = strnlen(header32, headerSize);
    return length == std::strlen(headerText()) && std::memcmp(header32, headerText(), length) == 0;
}

bool updatePackage::uncompressBuffer(uint32_t size, const std::string& input, std::string& out, std::string& error) {
    out.clear();
    if (size > maximumInflatedSize) {
        error = "the inflated size is too large";
        return false;
    }
    // zlib's deflate expands at most about 1032:1; a larger claim cannot be true, and refusing
    // it keeps a small hostile file from asking for a huge buffer.
    if (uint64_t(size) > uint64_t(input.size()) * 1032u + 64u) {
        error = "the inflated size does not fit the compressed length";
        return false;
    }
    out.resize(size);
    z_stream stream;
    // Zeroed allocator fields make zlib use its own default allocation functions.
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit(&stream) != Z_OK) {
        error = "zlib cannot start";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    // One byte more than claimed, so that a body longer than its stored size is noticed.
    unsigned char spare = 0;
    stream.next_out = size ? reinterpret_cast<Bytef*>(&out[0]) : &spare;
    stream.avail_out = size ? size : 1;
    // The leading :: selects zlib's function; without it the name would find this class's own
    // member.
    int result = ::inflate(&stream, Z_FINISH);
    // The claimed size is filled but the stream has not ended. A second call with one spare byte
    // lets zlib finish a stream of exactly that size, or produce one byte too many and so expose a
    // longer one. With size 0 the first call already used the spare byte.
    if (result == Z_BUF_ERROR && size && stream.avail_out == 0) {
        stream.next_out = &spare;
        stream.avail_out = 1;
        result = ::inflate(&stream, Z_FINISH);
    }
    uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        error = produced > size ? "the body is longer than its stored size" : "the body does not inflate";
        out.clear();
        return false;
    }
    // A stream can also end properly at the wrong size: claimed 100, it may stop at 80, or at 101
    // with its last byte in the spare.
    if (produced != size) {
        error = produced > size ? "the body is longer than its stored size" : "the body is shorter than its stored size";
        out.clear();
        return false;
    }
    return true;
}

bool updatePackage::readContainer(const std::string& fileBytes) {
    // The later stages append without clearing, so this is what lets one object read several
    // packages.
    folders.clear();
    files.clear();
    error.clear();
    if (fileBytes.size() < size_t(headerSize)) {
        error = "the file is too short for a header";
        return false;
    }
    if (!isUpdatePackageHeader(fileBytes.data())) {
        error = "not an update package (wrong header)";
        return false;
    }
    byteReader reader(fileBytes);
    reader.skip(headerSize);
    int32_t size = 0;
    int32_t length = 0;
    if (!reader.readInt(size) || !reader.readInt(length)) {
        error = "the file ends inside its header";
        return false;
    }
    if (size < 0) {
        error = "negative inflated size";
        return false;
    }
    if (length < 0) {
        error = "negative compressed length";
        return false;
    }
    if (static_cast<size_t>(length) > reader.remaining()) {
        error = "the file is shorter than its compressed length";
        return false;
    }
    // The stored length must match exactly: a 140-byte file has 40 bytes of header and sizes, so
    // only 100 is accepted.
    if (static_cast<size_t>(length) < reader.remaining()) {
        error = "bytes follow the compressed body";
        return false;
    }
    inflatedSize = static_cast<uint32_t>(size);
    compressed.assign(fileBytes, headerSize + 8, static_cast<size_t>(length));
    return true;
}

bool updatePackage::inflate() {
    bool ok = uncompressBuffer(inflatedSize, compressed, body, error);
    // Freed on failure too, so inflating again needs the container read again first.
    compressed.clear();
    compressed.shrink_to_fit();
    return ok;
}

bool updatePackage::parseBody() {
    byteReader reader(body);
    int32_t count = 0;
    if (!reader.readInt(count)) {
        error = "the body ends before the folder count";
        return false;
    }
    // Every record takes at least four bytes: a count larger than that allows is false.
    if (count < 0 || static_cast<size_t>(count) > reader.remaining() / 4) {
        error = "the folder count does not fit the body";
        return false;
    }
    folders.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string path;
        if (!reader.readText(path, "folder path", error)) return false;
        folders.push_back(path);
    }
    if (!reader.readInt(count)) {
        error = "the body ends before the file count";
        return false;
    }
    // A file record holds three lengths, at least 12 bytes, so 30 remaining bytes allow at most 2
    // files. This bounds the reserve below before any record is read.
    if (count < 0 || static_cast<size_t>(count) > reader.remaining() / 12) {
        error = "the file count does not fit the body";
        return false;
    }
    files.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        fileRecord f;
        if (!reader.readText(f.name, "file name", error) || !reader.readText(f.path, "file path", error) ||
            !reader.readText(f.data, "file's data", error))
            return false;
        files.push_back(std::move(f));
    }
    if (reader.remaining() != 0) {
        error = "bytes follow the last file record";
        return false;
    }
    // The records hold their own copies, so the body's memory can go.
    body.clear();
    body.shrink_to_fit();
    return true;
}

bool updatePackage::read(const std::string& fileBytes) {
    return readContainer(fileBytes) && inflate() && parseBody();
}
