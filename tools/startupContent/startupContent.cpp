// Writes the start-up content into a program folder's resources: the loading-screen pictures,
// the language flag and the stock control profiles of the default settings.
//
//     startupContent <program folder>/resources
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/controls/vxControlProfile.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxControlGroups.h"
#include "platform/files/platformFiles.h"
#include "tools/startupContent/startupImages.h"

namespace {

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

struct binding {
    const char* control;
    int channel;
};

// The controls every stock profile shares: right stick aileron or cyclic roll (channel 1) and
// elevator or cyclic pitch (2), left stick throttle (3) and rudder or tail rotor (4), the gear
// switch on 5. A stick to the right raises channels 1 and 4: the simple aileron row, the right
// aileron, the cyclic roll, the rudder and the tail rotor read it as it comes (positive to the
// right). "left_aileron" is the left aileron's own throw, which moves against the right one: it
// is reversed, as the profile editor and the create-profile wizard make it from the simple row,
// so that copying the simple rows into the detailed ones changes nothing.
const binding sharedBindings[] = {
    {"engine", 3},        {"simple_engine", 3},  {"left_aileron", 1},   {"right_aileron", 1},
    {"cyclic_roll", 1},   {"simple_aileron", 1}, {"left_elevator", 2},  {"right_elevator", 2},
    {"cyclic_pitch", 2},  {"simple_elevator", 2}, {"rudder", 4},        {"tail_rotor", 4},
    {"simple_rudder", 4}, {"retract_gear", 5},
};

vxControlProfile stockProfile(const char* name) {
    vxControlProfile profile;
    profile.setName(name);
    profile.setFolder("Stock");
    for (const auto& b : sharedBindings)
        if (vxControlProfileMapping* m = profile.findMapping(b.control)) {
            m->setInput("Controller channel " + std::to_string(b.channel));
            m->reverse = vxControlGroup::invertsReverse(b.control);
        }
    return profile;
}

void bind(vxControlProfile& profile, const char* control, int channel, const float (*curve)[7] = nullptr) {
    vxControlProfileMapping* m = profile.findMapping(control);
    if (!m) return;
    m->setInput("Controller channel " + std::to_string(channel));
    if (curve)
        for (int i = 0; i < 7; ++i) m->curve.points[i].y = (*curve)[i];
}

// "Mode 2": the shared sticks, with collective pitch on channel 6, as the common transmitters
// send them. The gear switch (channel 5) is also the simple view's "Gear/Functions" row, so
// the glider's spoilers and the biplane's smoke work out of the box; the bomb drop is on the
// switch of channel 7, each flip dropping one bomb.
std::string modeTwo() {
    vxControlProfile profile = stockProfile("Mode 2");
    for (const char* c : {"collective_pitch", "simple_collective_pitch"}) bind(profile, c, 6);
    bind(profile, "simple_functions", 5);
    bind(profile, "bomb_drop", 7);
    return profile.toBytes();
}

// "Mode 2 Helicopter": the left stick's travel is the collective stick. It sets the blade pitch
// through a pitch curve from a little negative pitch at the bottom (to keep the head's speed in
// a descent) through the hover's pitch at the centre to full pitch at the top, and the throttle
// through a throttle curve: off at the very bottom (the head stands still on the ground), rising
// steeply to where a governor holds the head speed from a third of the way up, then a little on
// to full stick, never falling on the way. The gear switch is the throttle hold: the engine
// stops and the head autorotates.
std::string modeTwoHelicopter() {
    static const float pitchCurve[7] = {-0.25f, -0.04f, 0.17f, 0.37f, 0.58f, 0.79f, 1.0f};
    static const float throttleCurve[7] = {-1.0f, 0.4f, 0.7f, 0.8f, 0.85f, 0.9f, 1.0f};
    vxControlProfile profile = stockProfile("Mode 2 Helicopter");
    for (const char* c : {"collective_pitch", "simple_collective_pitch"}) bind(profile, c, 3, &pitchCurve);
    for (const char* c : {"engine", "simple_engine"}) bind(profile, c, 3, &throttleCurve);
    bind(profile, "throttle_hold", 5);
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
    ok = writeBytes(profiles + "/Mode_2.vxc", modeTwo()) && ok;
    ok = writeBytes(profiles + "/Mode_2_Helicopter.vxc", modeTwoHelicopter()) && ok;
    std::string settings = resources + "/defaultSettings";
    // The folders the program and its screens expect in a user's settings folder.
    for (const char* folder : {"Settings/mappingProfiles/Custom", "Weather Setups", "Recordings", "Schemes"})
        fs::create_directories(settings + "/" + folder, error);
    ok = platformFiles::writeFileAtomically(settings + "/Settings/options.sim", defaultOptions(), 0600) && ok;
    if (!ok) std::fprintf(stderr, "startupContent: could not write every file below %s\n", resources.c_str());
    return ok ? 0 : 1;
}
