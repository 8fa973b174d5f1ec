// Reads arbitrary bytes as the download manifest ("update_manifest.crv"): every line gives an
// entry whose fields hold no separator, the entries written back read as the same entries, and
// a package name that is not a plain file name is never opened.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "installer/installerManifest.h"
#include "installer/updatePackageInstaller.h"

namespace {

bool same(const ManifestEntry& a, const ManifestEntry& b) {
    return a.fileName == b.fileName && a.date == b.date && a.size == b.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ManifestEntry> entries = installerManifest::parseManifest(bytes);
    std::string written;
    for (const ManifestEntry& e : entries) {
        for (const std::string* field : {&e.fileName, &e.date, &e.size})
            if (field->find(';') != std::string::npos || field->find('\n') != std::string::npos) __builtin_trap();
        written += installerManifest::formatLine(e);
    }
    std::vector<ManifestEntry> again = installerManifest::parseManifest(written);
    if (again.size() != entries.size()) __builtin_trap();
    for (size_t i = 0; i < entries.size(); ++i)
        if (!same(again[i], entries[i])) __builtin_trap();
    // Installing from a folder that does not exist: every entry fails, none is opened elsewhere.
    updatePackageInstaller installer("/nonexistent-corvane-program/", "/nonexistent-corvane-user");
    for (const ManifestEntry& e : entries) {
        if (installer.installPackage("/nonexistent-corvane-downloads", e)) __builtin_trap();
        if (!installerManifest::isPlainFileName(e.fileName) && installer.error.find("plain file name") == std::string::npos)
            __builtin_trap();
    }
    return 0;
}
