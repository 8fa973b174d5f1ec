#pragma once
#include <string>

// Names of models, variants and schemes become file names that are searched below a folder;
// a name that could reach outside it (a folder separator, "..", a control byte) or is empty is
// not a usable name.
namespace zarnModelNames {
bool isUsable(const std::string& name);
}  // namespace zarnModelNames
