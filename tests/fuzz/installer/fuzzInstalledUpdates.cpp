// Reads arbitrary bytes as the installed-updates list ("installedUpdates.crv") and appends the
// lines of newly installed packages to it, as the installer does: the list read back holds the
// old entries followed by the new ones, whatever the old text was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "installer/installerManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ManifestEntry> old = installerManifest::parseManifest(bytes);
    const std::vector<ManifestEntry> added = {{"pack.crv", "01/02/09", "1234"}, {"second.crv", "00/00/00", "7"}};
    std::vector<ManifestEntry> after = installerManifest::parseManifest(installerManifest::appendLines(bytes, added));
    if (after.size() != old.size() + added.size()) __builtin_trap();
    for (size_t i = 0; i < after.size(); ++i) {
        const ManifestEntry& want = i < old.size() ? old[i] : added[i - old.size()];
        if (after[i].fileName != want.fileName || after[i].date != want.date || after[i].size != want.size)
            __builtin_trap();
    }
    return 0;
}
