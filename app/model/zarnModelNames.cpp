/*
 * Guards file lookups by name twice: isUsable checks the text before the search, and findInside
 * checks where the found file really lies. Failures come back as the text "NULL", not as an empty
 * string.
 */
#include "app/model/zarnModelNames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/simResources.h"

namespace zarnModelNames {

bool isUsable(const std::string& name) {
    if (name.empty()) return false;
    // Two dots are refused anywhere, so "a..b" fails too.
    if (name.find("..") != std::string::npos) return false;
    // With a signed char, bytes from 0x80 up would be negative and fail as control bytes; unsigned
    // lets UTF-8 names pass.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

std::string findInside(const std::string& folder, const std::string& name) { return findInside(folder, name, 0); }

std::string findInside(const std::string& folder, const std::string& name, int searchBase) {
    if (!isUsable(name)) return "NULL";
    std::string path = simResources::findFile(folder, name, searchBase);
    if (path == "NULL") return path;
    std::error_code error;
    std::filesystem::path base =
        std::filesystem::weakly_canonical(simResources::getSearchBase(searchBase) + "/" + folder, error);
    if (error) return "NULL";
    std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    if (error) return "NULL";
    // Compares whole path components, so a folder "models" does not match a file under "models2".
    auto mismatch = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    return mismatch.first == base.end() ? path : std::string("NULL");
}

}  // namespace zarnModelNames
