// Reads arbitrary bytes as the update server's listing and, split at the first NUL byte, as the
// installed-updates list; then sorts the listing for the screen. Every entry that is kept has a
// file name that may become a request and a local file, a size within range and a real date;
// an entry is marked installed only when a record matches it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/updates/vxGui_updates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    size_t split = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size;
    std::vector<vxInstalledUpdate> installed = vxGui_updates::readInstalledList(std::string(bytes, split));
    std::vector<vxUpdateEntry> entries;
    std::vector<std::string> refusals;
    vxGui_updates::parseListing(bytes, size, installed, entries, refusals);
    for (const vxUpdateEntry& e : entries) {
        std::string reason;
        bool emptyLine = e.fileName.empty() && e.updateClass == 4 && e.date.empty();
        if (!emptyLine && !vxGui_updates::checkPackageName(e.fileName, reason)) __builtin_trap();
        if (e.size < 0 || e.size > vxUpdateEntry::maximumSizeKB) __builtin_trap();
        if (e.installed) {
            bool found = false;
            for (const vxInstalledUpdate& r : installed) found = found || vxGui_updates::matches(r, e);
            if (!found || e.selected) __builtin_trap();
        }
        if (!emptyLine) {
            std::string path = vxGui_updates::requestPath(e.fileName) + "/";
            if (path.compare(0, 7, "/files/") != 0 || path.find("/../") != std::string::npos ||
                path.find("/./") != std::string::npos || path.find("//") != std::string::npos)
                __builtin_trap();
        }
    }
    for (const std::string& r : refusals)
        for (unsigned char c : r)
            if (c < 0x20 || c > 0x7e) __builtin_trap();
    vxGui_updates::sortEntries(entries);
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].updateClass < entries[i - 1].updateClass ||
            (entries[i].updateClass == entries[i - 1].updateClass &&
             vxGui_updates::compareDates(entries[i - 1].date, entries[i].date) > 0))
            __builtin_trap();
    return 0;
}
