// tuitionVideo <program folder>: flies the standard flight of "pittsSpecial"
// with the scripted transmitter in a headless simulator, records it with the flight recorder,
// adds the video's timed messages and saves it as the tuition recording
// resources/tutorials/English/#0001Basics/first_flight.vxr of the program folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    // A folder of its own for this run (settings and the runtime folder that holds the program's
    // one-instance lock), so that builds of several trees at once never share one.
    std::string scratch = (std::filesystem::temp_directory_path() / "corvaneTuitionVideo.XXXXXX").string();
    if (!::mkdtemp(&scratch[0])) {
        std::fprintf(stderr, "tuitionVideo: no scratch folder could be made in %s\n",
                     std::filesystem::temp_directory_path().c_str());
        return 1;
    }
    const std::filesystem::path user = std::filesystem::path(scratch) / "settings";
    const std::filesystem::path runtime = std::filesystem::path(scratch) / "runtime";
    std::filesystem::create_directories(user, error);
    std::filesystem::create_directory(runtime, error);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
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
            for (const timedMessage& m : messages) r->messages.push_back({m.text, m.start, m.end, false, {}});
            saved = r->save(target, {"First flight", "Corvane pilot",
                                     "The first flight of the Pitts Special: take-off, a gentle climb, a turn and "
                                     "level flight."});
        }
    };
    const flightRunResult run = runFlight(o);
    std::filesystem::remove_all(scratch, error);
    if (!run.started || !saved) {
        std::fprintf(stderr, "tuitionVideo: the flight could not be recorded (%s)\n%s\n",
                     run.started ? "the recording was not saved" : "the simulator did not start", run.log.c_str());
        return 1;
    }
    return 0;
}
