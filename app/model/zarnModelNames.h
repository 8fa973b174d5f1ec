#pragma once
#include <string>

// Names of models, variants, schemes and their files become file names that are searched below
// a resource folder. A name that could reach outside it (a folder separator, "..", a control
// byte) or is empty is not usable; a file found for a usable name must also resolve (links
// followed) to a place inside the folder.
namespace zarnModelNames {
bool isUsable(const std::string& name);
// The file of that name below the resource folder (simResources::findFile, search base 0) when
// the name is usable and the file resolves inside the folder; otherwise "NULL".
std::string findInside(const std::string& folder, const std::string& name);
// The same below another search base (1: the user's settings folder).
std::string findInside(const std::string& folder, const std::string& name, int searchBase);
}  // namespace zarnModelNames
