// tuitionVideo <program folder>: flies the standard flight of "pittsSpecial"
// with the scripted transmitter in a headless simulator, records it with the flight recorder,
// adds the video's timed messages and saves it as the tuition recording
// resources/tutorials/English/#0001Basics/first_flight.vxr of the program folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/widgets/vxWidgetServices.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

struct timedMessage {
    float start, end;
    const char* text;
};

// What the video says, and when (ms after the recording starts).
const timedMessage messages[] = {
    {500, 3500, "Open the throttle smoothly and keep the model straight with the rudder"},
    {4000, 7500, "Let it gather speed, then ease the elevator back to lift off"},
    {8000, 12000, "Climb gently; bank a little to turn and level the wings again"},
    {12500, 16500, "Hold level flight with small corrections"},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tuitionVideo <program folder>\n");
        return 2;
    }
    const std::string target = std::string(argv[1]) + "/resources/tutorials/English/#0001Basics/first_flight.vxr";
    std::error_code error;
    // A folder of this run's own: builds of several trees may record at the same time.
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / ("corvaneTuitionVideo-" + std::to_string(getpid()));
    std::filesystem::remove_all(user, error);
    std::filesystem::create_directories(user, error);
    // The simulator runs once per runtime folder: this run takes its own, so that a simulator or
    // a test running beside the build does not keep it from starting.
    setenv("XDG_RUNTIME_DIR", user.c_str(), 1);
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    installWidgetServices();
    installRecorderServices();
    flightRunOptions o;
    o.programFolder = argv[1];
    o.userFolder = user.string();
    o.transmitter = standardFlightScript();
    o.seconds = 19;
    o.drawEvery = 50;
    bool saved = false;
    o.onFrame = [&](double ms, zarnApplication&) {
        vxFlightRecorder* r = g_flightRecorder;
        if (!r) return;
        if (ms == 1000) r->record();
        if (ms == 18500 && r->recordingState == vxFlightRecorder::recordingState_) {
            r->stop();
            for (const timedMessage& m : messages) r->messages.push_back({m.text, m.start, m.end});
            saved = r->save(target, {"First flight", "Corvane pilot",
                                     "The first flight of the Pitts Special: take-off, a gentle climb, a turn and "
                                     "level flight."});
        }
    };
    const flightRunResult run = runFlight(o);
    std::filesystem::remove_all(user, error);
    if (!run.started || !saved) {
        std::fprintf(stderr, "tuitionVideo: the flight could not be recorded (%s)\n%s\n",
                     run.started ? "the recording was not saved" : "the simulator did not start", run.log.c_str());
        return 1;
    }
    return 0;
}
