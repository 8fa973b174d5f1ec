// Any "options.sim": the file is run (bounded in instructions and memory, without os, io or
// the loaders), every key is read by the loader, and the settings are written back and read
// again; nothing the file holds may crash the program or leave a value the writer cannot
// write back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/core/zarnOptions.h"
#include "engine/core/simApplication.h"
#include "platform/files/platformFiles.h"
#include "platform/window/platformMessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string settings = [] {
        platformMessageBox::installSink([](const platformMessageBox::request&) { return 1; });
        char folder[] = "/tmp/corvaneFuzzOptionsXXXXXX";
        std::string path = mkdtemp(folder) ? folder : "/tmp";
        platformFiles::createFolder(path + "/Settings");
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + path + "/");
        new simApplication(simVersion(2, 0, 'n'), "CorvaneFuzz", nullptr, true, 100.0f);
        return path + "/";
    }();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!platformFiles::writeFileAtomically(settings + "Settings/options.sim", bytes)) return 0;
    std::string first;
    {
        zarnOptions options;
        options.load("options.sim");
        first = "options = {}\n\n";
        options.writeValues(first);
        if (!options.save("options.sim")) __builtin_trap();
    }
    zarnOptions again;
    if (!again.load("options.sim")) __builtin_trap();
    std::string second = "options = {}\n\n";
    again.writeValues(second);
    // What was written reads back to the same file, whatever the first file held.
    if (first != second) __builtin_trap();
    return 0;
}
