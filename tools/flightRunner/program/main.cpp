// Runs the simulator headless for a number of simulated seconds with a scripted transmitter and
// writes the first model's state per fixed step as CSV, and screenshots at given times.
//
//     flightRunner <seconds> <transmitter script file | "standard"> <csv file>
//                  [<screenshot prefix> <time s> ...]
//
// CORVANE_FLIGHT_OPTIONS may hold extra lines for the options file of the run,
// CORVANE_FLIGHT_DRAW_EVERY every how many frames the picture is drawn (default: every frame),
// CORVANE_FLIGHT_UNCALIBRATED=1 leaves the interface's calibration out of the user folder
// (as a fresh one is: the script's own calibration, if it names one, is then used),
// CORVANE_FLIGHT_SESSION names a multiplayer session to fly in ("host", "join:<address>:<port>",
// "join-facilitated:<address>:<port>"; the frames then keep to the real clock),
// CORVANE_FLIGHT_SESSION_CSV where the eight slots' models are written per frame, and
// CORVANE_FLIGHT_LOG where the run's diagnostic log is copied (with the message log at its end),
// CORVANE_FLIGHT_CHAT a chat line to type: "<time s>:<text>", CORVANE_FLIGHT_SPECTATE times (s,
// comma-separated) at which the pilot switches between flying and spectating, and
// CORVANE_FLIGHT_USERS_AT the time (s) at which the session's pilots are written to the log,
// CORVANE_FLIGHT_TIMES_FROM a moment of the monotonic clock (ms, as steadyClockMs gives it) from
// which those times and the run's seconds are counted instead of from the program's start,
// CORVANE_FLIGHT_STEPS a file of what the pilot does with the dialogs (flightSteps.h; its
// screenshots take the shot prefix) and CORVANE_FLIGHT_REAL_CLOCK=1 keeps the frames to the
// real clock without a session given (the steps start one through the dialogs). A run whose
// steps fail exits with 3. A program in a session writes "flightRunner: in the session as pilot
// <slot>" to its output once it first has its place in one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/zarnApplicationServices.h"
#include "platform/files/platformFiles.h"
#include "platform/window/platformDriverResidency.h"
#include "tools/flightRunner/flightRunner.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: flightRunner <seconds> <script file|standard> <csv file> [<shot prefix> <s>...]\n");
        return 2;
    }
    platformDriverResidency::keepGraphicsDriversLoaded();
    flightRunOptions options;
    std::string self = argv[0];
    options.programFolder = self.find('/') == std::string::npos ? "." : self.substr(0, self.rfind('/'));
    options.seconds = std::atof(argv[1]);
    std::string script = argv[2];
    if (script == "standard") options.transmitter = standardFlightScript();
    else if (!platformFiles::readFile(script, options.transmitter)) {
        std::fprintf(stderr, "flightRunner: cannot read %s\n", script.c_str());
        return 1;
    }
    // Extra option lines for the run (Lua assignments to `options`).
    if (const char* extra = std::getenv("CORVANE_FLIGHT_OPTIONS")) options.extraOptions = extra;
    // Every how many frames the picture is drawn (screenshots are always drawn).
    if (const char* every = std::getenv("CORVANE_FLIGHT_DRAW_EVERY")) options.drawEvery = std::max(1, std::atoi(every));
    if (const char* fresh = std::getenv("CORVANE_FLIGHT_UNCALIBRATED")) options.calibrated = std::atoi(fresh) == 0;
    if (const char* session = std::getenv("CORVANE_FLIGHT_SESSION")) {
        options.session = session;
        options.realClock = !options.session.empty();
    }
    if (const char* chat = std::getenv("CORVANE_FLIGHT_CHAT")) {
        std::string line = chat;
        size_t colon = line.find(':');
        if (colon != std::string::npos) options.chat.emplace_back(std::atof(line.c_str()), line.substr(colon + 1));
    }
    if (const char* toggles = std::getenv("CORVANE_FLIGHT_SPECTATE")) {
        std::string list = toggles;
        for (size_t at = 0; at < list.size();) {
            options.spectateToggles.push_back(std::atof(list.c_str() + at));
            size_t comma = list.find(',', at);
            at = comma == std::string::npos ? list.size() : comma + 1;
        }
    }
    if (const char* at = std::getenv("CORVANE_FLIGHT_USERS_AT")) options.sessionUsersAt = std::atof(at);
    if (const char* from = std::getenv("CORVANE_FLIGHT_TIMES_FROM")) options.timesFromMs = std::atof(from);
    // Whoever started the program may wait for it to be in a session (given, or started through
    // the dialogs) before starting the next.
    options.onFrame = [announced = false](double, zarnApplication&) mutable {
        if (announced || !g_zarnServices.localUserSlot) return;
        const int slot = g_zarnServices.localUserSlot();
        if (slot < 0) return;
        announced = true;
        std::printf("flightRunner: in the session as pilot %d\n", slot);
        std::fflush(stdout);
    };
    if (const char* steps = std::getenv("CORVANE_FLIGHT_STEPS")) {
        if (!platformFiles::readFile(steps, options.steps)) {
            std::fprintf(stderr, "flightRunner: cannot read %s\n", steps);
            return 1;
        }
    }
    if (const char* real = std::getenv("CORVANE_FLIGHT_REAL_CLOCK")) options.realClock = options.realClock || std::atoi(real) != 0;
    if (argc > 4) options.screenshotPrefix = argv[4];
    for (int i = 5; i < argc; ++i) options.screenshotTimes.push_back(std::atof(argv[i]));
    char folder[] = "/tmp/flightRunnerXXXXXX";
    if (!mkdtemp(folder)) return 1;
    options.userFolder = folder;
    flightRunResult result = runFlight(options);
    // The settings folder served this flight only.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (const char* log = std::getenv("CORVANE_FLIGHT_LOG")) {
        std::string text = result.log + "\nSession users: " + result.sessionUsers + "\nMessage log:\n";
        for (const std::string& m : result.messages) text += m + "\n";
        platformFiles::writeFileAtomically(log, text);
    }
    if (const char* csv = std::getenv("CORVANE_FLIGHT_SESSION_CSV"))
        platformFiles::writeFileAtomically(csv, flightSessionCsv(result.sessionRows));
    if (!result.started) {
        std::fprintf(stderr, "flightRunner: the simulator did not start\n");
        return 1;
    }
    if (!platformFiles::writeFileAtomically(argv[3], flightRowsCsv(result.rows))) {
        std::fprintf(stderr, "flightRunner: cannot write %s\n", argv[3]);
        return 1;
    }
    if (result.stepsFailed) {
        std::fprintf(stderr, "flightRunner: the dialog steps were not all carried out\n");
        return 3;
    }
    std::printf("site %s, model %s, %zu steps, %zu screenshots, state hash %016llx\n", result.siteName.c_str(),
                result.modelName.c_str(), result.rows.size(), result.screenshots.size(),
                static_cast<unsigned long long>(result.stateHash));
    return 0;
}
