#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/simScriptFunction.h"

// The scenery selection screen ("selectScenery.sim"): the installed flying sites in a tree
// (official ones below "environments", the user's below "Flying sites"), the selected site's
// name, description and preview, and loading the chosen site.
namespace zarnSceneryScreen {

// The name and description of a site file's header; false when the bytes are not a site file
// (wrong magic text, too short). Texts end at their first zero byte or at their field's end.
bool parseSiteHeader(const std::string& bytes, std::string& name, std::string& description);
// Finds the file below the folder (search base as the resource finder takes it) and reads its
// header; the full path goes to path.
bool readSiteFileHeader(const std::string& folder, int searchBase, const std::string& file, std::string& name,
                        std::string& description, std::string& path);
// The session-update message 92 of a site name and competition mode (72 bytes); empty when the
// name does not fit its 66 characters (a cut name would name another site).
std::vector<uint8_t> sessionUpdateMessage(const std::string& site, int competitionMode);

std::vector<simScriptFunction> screenFunctions();

}  // namespace zarnSceneryScreen
