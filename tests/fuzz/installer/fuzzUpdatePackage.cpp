// Reads arbitrary bytes as an update package and maps every path it holds. Inputs whose first
// byte is 'B' are taken as an inflated body and packed correctly first, so that the record
// parser is reached without the fuzzer having to produce a valid zlib stream.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "installer/updatePackage.h"
#include "installer/updatePackageInstaller.h"

namespace {

void putInt(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string packBody(const std::string& body) {
    uLongf length = compressBound(static_cast<uLong>(body.size()));
    std::string stream(length, '\0');
    if (compress(reinterpret_cast<Bytef*>(&stream[0]), &length, reinterpret_cast<const Bytef*>(body.data()),
                 static_cast<uLong>(body.size())) != Z_OK)
        return std::string();
    stream.resize(length);
    std::string out = updatePackage::headerText();
    out.resize(updatePackage::headerSize, '\0');
    putInt(out, static_cast<uint32_t>(body.size()));
    putInt(out, static_cast<uint32_t>(stream.size()));
    return out + stream;
}

// A path that is installed lands below one of the two roots, with no part that leads out.
void staysInside(const updatePackageInstaller::mappedPath& m) {
    if (m.what != updatePackageInstaller::mappedPath::install) return;
    const std::string& t = m.target;
    const bool below = t.compare(0, 13, "/opt/corvane/") == 0 || t.compare(0, 33, "/home/pilot/Documents/CorvaneSim/") == 0;
    if (!below || t.find("/../") != std::string::npos || t.find("//") != std::string::npos ||
        (t.size() >= 3 && t.compare(t.size() - 3, 3, "/..") == 0))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty() && bytes[0] == 'B') bytes = packBody(bytes.substr(1));
    updatePackage package;
    if (package.read(bytes)) {
        updatePackageInstaller installer("/opt/corvane/", "/home/pilot/Documents/CorvaneSim");
        for (const std::string& f : package.folders) staysInside(installer.mapInstallPath(f, true));
        for (const updatePackage::fileRecord& f : package.files) staysInside(installer.mapInstallPath(f.path, false));
    }
    return 0;
}
