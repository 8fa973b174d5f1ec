// Writes the start-up content into a program folder's resources: the loading-screen pictures,
// the language flag and the stock control profile of the default settings.
//
//     startupContent <program folder>/resources
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/controls/vxControlProfile.h"
#include "app/core/zarnOptions.h"
#include "platform/files/platformFiles.h"
#include "tools/startupContent/startupImages.h"

namespace {

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// "Mode 2": right stick aileron (channel 1) and elevator (2), left stick throttle (3) and
// rudder (4), gear on 5 and collective pitch on 6, as the common transmitters send them.
std::string stockProfile() {
    vxControlProfile profile;
    profile.setName("Mode 2");
    profile.setFolder("Stock");
    struct binding {
        const char* control;
        int channel;
    };
    const binding bindings[] = {
        {"engine", 3},           {"simple_engine", 3},        {"left_aileron", 1},  {"right_aileron", 1},
        {"cyclic_roll", 1},      {"simple_aileron", 1},       {"left_elevator", 2}, {"right_elevator", 2},
        {"cyclic_pitch", 2},     {"simple_elevator", 2},      {"rudder", 4},        {"tail_rotor", 4},
        {"simple_rudder", 4},    {"retract_gear", 5},         {"collective_pitch", 6},
        {"simple_collective_pitch", 6},
    };
    for (const auto& b : bindings)
        if (vxControlProfileMapping* m = profile.findMapping(b.control))
            m->setInput("Controller channel " + std::to_string(b.channel));
    return profile.toBytes();
}

// The default "options.sim": every key at its default, written by the options' own writer, with
// the stock profile for pilot 1.
std::string defaultOptions() {
    zarnOptions options;
    options.default_mappingProfile_Player[0] = "Mode 2";
    std::string text = "options = {}\n\n";
    options.writeValues(text);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: startupContent <resources folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::string resources = argv[1];
    std::string overlays = resources + "/textures/overlays";
    std::string profiles = resources + "/defaultSettings/Settings/mappingProfiles/Stock";
    std::error_code error;
    fs::create_directories(overlays, error);
    fs::create_directories(profiles, error);
    bool ok = makeLoadingScreen().writeBmp(overlays + "/loadingScreen.bmp");
    ok = makeChevron().writeBmp(overlays + "/loadingScreen_chevron.bmp") && ok;
    ok = makeBlack().writeBmp(overlays + "/black.bmp") && ok;
    ok = makeEnglishFlag().writeBmp(overlays + "/flag_english.bmp") && ok;
    fs::create_directories(resources + "/GUI", error);
    ok = makeWorldIcon().writeBmp(resources + "/GUI/icon_world.bmp") && ok;
    ok = writeBytes(profiles + "/Mode_2.vxc", stockProfile()) && ok;
    std::string settings = resources + "/defaultSettings";
    // The folders the program and its screens expect in a user's settings folder.
    for (const char* folder : {"Settings/mappingProfiles/Custom", "Weather Setups", "Recordings", "Schemes"})
        fs::create_directories(settings + "/" + folder, error);
    ok = platformFiles::writeFileAtomically(settings + "/Settings/options.sim", defaultOptions(), 0600) && ok;
    if (!ok) std::fprintf(stderr, "startupContent: could not write every file below %s\n", resources.c_str());
    return ok ? 0 : 1;
}
