// Reads arbitrary bytes as a user's weather set-up file (".vxw"): the file runs in globals of
// its own, text only and bounded, and a set-up that reads must hold a name and conditions
// within their ranges; whatever the file holds, the script state goes on working.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/site/vxWeatherSetup.h"
#include "engine/core/simApplication.h"
#include "engine/core/simScriptManager.h"
#include "platform/files/platformFiles.h"
#include "platform/window/platformMessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string setups = [] {
        platformMessageBox::installSink([](const platformMessageBox::request&) { return 1; });
        char folder[] = "/tmp/corvaneFuzzWeatherSetupXXXXXX";
        std::string path = mkdtemp(folder) ? folder : "/tmp";
        platformFiles::createFolder(path + "/" + vxWeatherSetup::userFolder);
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + path + "/");
        new simApplication(simVersion(2, 0, 'n'), "CorvaneFuzz", nullptr, true, 100.0f);
        return path + "/" + vxWeatherSetup::userFolder + "/";
    }();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!platformFiles::writeFileAtomically(setups + "fuzz.vxw", bytes)) return 0;
    vxWeatherSetup entry;
    if (readWeatherSetup(vxWeatherSetup::userFolder, "fuzz.vxw", entry, true)) {
        if (entry.fileName != "fuzz.vxw" || !entry.isUserSetup) std::abort();
        if (!entry.conditions.isValid()) std::abort();
    }
    // The budgets are lifted again and nothing of the file is left in the program's globals.
    if (g_scriptManager->runString("assert(weatherSetup == nil) local n = 0 for i = 1, 200000 do n = n + i end") != 0)
        std::abort();
    return 0;
}
