#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One update package read into memory: a 32-byte header text, the inflated size, the
// compressed length and one zlib stream whose inflated body lists the folders to create and
// the files to write. Reading checks every size and count against the bytes that are really
// there, so a damaged or hostile package is refused whole before anything is written.
//
// File: "CORVANE_UPDATE_FILE" + zero bytes (32), int32 inflated size, int32 compressed length N,
// N bytes of zlib stream. Body: int32 F, F x (int32 length, path), int32 G,
// G x (int32 length, name, int32 length, path, int32 length, data). Little-endian throughout.
class updatePackage {
public:
    struct fileRecord {
        std::string name;  // carried by the package, not used when installing
        std::string path;
        std::string data;
    };

    static const int headerSize = 32;
    static const char* headerText() { return "CORVANE_UPDATE_FILE"; }
    // The largest inflated body accepted (zlib cannot expand more than about 1032:1 anyway).
    static const uint32_t maximumInflatedSize = 1u << 30;

    // The text of the 32 header bytes, up to the first zero byte, equals the header text exactly.
    static bool isUpdatePackageHeader(const char* header32);
    // Inflates one zlib stream that must give exactly inflatedSize bytes.
    static bool uncompressBuffer(uint32_t inflatedSize, const std::string& compressed, std::string& out,
                                 std::string& error);

    // The three reading stages, in order; each returns false with a reason in error.
    bool readContainer(const std::string& fileBytes);  // header, sizes, compressed bytes
    bool inflate();                                    // the body
    bool parseBody();                                  // folder and file records
    // All three.
    bool read(const std::string& fileBytes);

    std::vector<std::string> folders;
    std::vector<fileRecord> files;
    std::string error;

private:
    uint32_t inflatedSize = 0;
    std::string compressed;
    std::string body;
};
