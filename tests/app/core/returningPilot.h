#pragma once
#include <string>

#include "platform/files/platformFiles.h"
#include "tests/support/testSupport.h"

// The user folder of a returning pilot: the program's default options with a chosen language,
// the first-run set-up done and no frame limiter, so start-up goes straight on (no language
// choice waiting for a click) and frames do not wait on the manual clock, which only the test
// moves. The start-up update check is off: no test reaches beyond the computer.
inline void writeReturningPilotOptions(const std::string& user) {
    platformFiles::createFolder(user + "/Settings");
    std::string defaults;
    platformFiles::readFile(std::string(CORVANE_PROGRAM_DIR) + "/resources/defaultSettings/Settings/options.sim",
                            defaults);
    testSupport::writeFile(user + "/Settings/options.sim",
                           defaults + "\noptions.language = \"English\"\noptions.initialSetup = 0\noptions.default_vsync = 0\n"
                                        "options.default_showHelperDialogs = { 1, 1, 1, 0 }\n");
}
