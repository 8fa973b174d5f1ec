#include "app/core/zarnOptions.h"

#include "engine/core/simConsole.h"
#include "engine/core/simOptionsReader.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"

zarnOptions* g_zarnOptions = nullptr;

namespace {
// The pilot (0..7) whose profile name the key holds, -1 for any other key.
int pilotOfKey(const std::string& key) {
    for (int i = 0; i < 8; ++i)
        if (key == utils::format("default_mappingProfile_Player%d", i + 1)) return i;
    return -1;
}
}  // namespace

zarnOptions::zarnOptions() { g_zarnOptions = this; }

bool zarnOptions::getApplicationText(const std::string& key, std::string& value) const {
    int pilot = pilotOfKey(key);
    if (pilot < 0) return false;
    value = mappingProfile[pilot];
    return true;
}

bool zarnOptions::setApplicationText(const std::string& key, const std::string& value) {
    int pilot = pilotOfKey(key);
    if (pilot < 0) return false;
    mappingProfile[pilot] = value;
    return true;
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
