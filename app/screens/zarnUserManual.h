#pragma once
#include <string>
#include <vector>

#include "engine/core/simScriptFunction.h"

// The user manual: documents below "resources/manual/" of the program folder, chosen by the
// current language and shown by the desktop's viewer (xdg-open), outside the simulator's window.
// A page name never leaves the manual folder and never reaches a shell.
namespace zarnUserManual {

// The path below "resources/manual/" is acceptable: not empty, not absolute, no "..", no
// backslash and no control bytes.
bool isAcceptablePage(const std::string& relative);
// The document's full path when the page is acceptable, resolves (links followed) to a regular
// file with a document extension inside the manual folder; empty otherwise. missing tells a
// page that does not exist from one that is refused.
std::string resolvePage(const std::string& programFolder, const std::string& relative, bool& missing);

// func_menu_userManual, func_userManualConfirmed, func_openManualPage, func_openManualPageConfirmed.
std::vector<simScriptFunction> menuFunctions();

}  // namespace zarnUserManual
