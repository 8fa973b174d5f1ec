#include "app/core/zarnOptions.h"

#include "app/controls/vxControlProfileManager.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptionsReader.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"

zarnOptions* g_zarnOptions = nullptr;

zarnOptions::zarnOptions() {
    g_zarnOptions = this;
    // The control-profile manager keeps the pilots' profile names here.
    vxControlProfileManager::readPilotProfileName = [](int pilot) {
        return g_zarnOptions && pilot >= 0 && pilot < 8 ? g_zarnOptions->mappingProfile[pilot] : std::string();
    };
    vxControlProfileManager::writePilotProfileName = [](int pilot, const std::string& name) {
        if (g_zarnOptions && pilot >= 0 && pilot < 8) g_zarnOptions->mappingProfile[pilot] = name;
    };
}

zarnOptions::~zarnOptions() {
    if (g_zarnOptions == this) g_zarnOptions = nullptr;
}

bool zarnOptions::load(const std::string& fileName) {
    if (!g_scriptManager) return false;
    // A missing or broken file keeps every default, as the engine's own load does.
    if (!runFile(fileName)) return false;
    if (g_scriptManager->pushGlobalTable("options")) {
        simOptionsReader reader(*g_scriptManager);
        for (int i = 0; i < 4; ++i) {
            std::string key = utils::format("default_mappingProfile_Player%d", i + 1);
            reader.text(key.c_str(), mappingProfile[i], nullptr, false);
        }
    }
    g_scriptManager->pop(1);
    return simOptions::load(std::string());
}

void zarnOptions::writeValues(std::string& out) {
    simOptions::writeValues(out);
    out += "--###########################\n--zarn Options\n\n";
    for (int i = 0; i < 4; ++i)
        out += utils::format("options.default_mappingProfile_Player%d = ", i + 1) +
               simScriptManager::quoteText(mappingProfile[i]) + "\n";
}
