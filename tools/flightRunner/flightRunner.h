#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"

// Runs the real simulator headless (offscreen GL, silent audio) on a manual clock for a given
// number of simulated seconds, flown by a scripted transmitter: the sticks come from a
// transmitter script (platform/hid/platformHidScript.h) replayed on the simulated clock. It
// records the local pilot's model once per fixed step and can write screenshots at given
// times. A test seam: tests and benchmarks call it in-process, tools/flightRunner runs it from
// the command line.
struct flightRunOptions {
    std::string programFolder;   // the staged program folder (executables and resources/)
    std::string userFolder;      // an empty folder for the settings (-SETTINGSPATH)
    std::string transmitter;     // the transmitter script's text; empty: no interface at all
    double seconds = 10;         // simulated time to run
    double frameMs = 10;         // clock step of one frame
    int width = 1024, height = 768;
    // Every how many frames the picture is drawn (1: every frame, as the program does); a frame
    // with a screenshot due is always drawn. Drawing costs most of a frame's time headless.
    int drawEvery = 1;
    std::string site = "flyingField";
    std::string model = "pittsSpecial";
    // Extra lines appended to the options file (Lua assignments to `options`).
    std::string extraOptions;
    // Screenshots: at these simulated times (s), written as <screenshotPrefix><ms>.bmp.
    std::vector<double> screenshotTimes;
    std::string screenshotPrefix;
    // Called after every frame (simulated ms since the start); may change the run.
    std::function<void(double ms, zarnApplication& app)> onFrame;
    // The pilot's hands on the transmitter: when set, it is given the channel values (raw
    // 0..255) of every report before it is sent, as the script holds them for that time, and may
    // move them from what it sees of the program.
    std::function<void(double ms, zarnApplication& app, uint8_t channels[8])> sticks;
    // A second pilot beside the first in split screen: its transmitter's script, replayed on a
    // second interface (calibrated as the first), with pilot 2 enabled, flying the same model with
    // the stock "Mode 2" profile. Empty: one pilot.
    std::string secondTransmitter;
    // The second pilot's hands on its transmitter, as `sticks` for the first.
    std::function<void(double ms, zarnApplication& app, uint8_t channels[8])> secondSticks;
    // Pilots 3 and 4, in this order, beside the first two: each as the second, a transmitter's
    // script replayed on an interface of its own (calibrated as the first), the pilot enabled
    // with the stock "Mode 2" profile and the same model. Used only with a second transmitter.
    std::vector<std::string> furtherTransmitters;
    // Their pilots' hands, in the same order, as `sticks` for the first (none: as scripted).
    std::vector<std::function<void(double ms, zarnApplication& app, uint8_t channels[8])>> furtherSticks;
    // The transmitter stops sending at this simulated time (s); negative: never.
    double transmitterStopsAt = -1;
    // Quit through the application's quit at the end (the options are then saved).
    bool quitAtEnd = true;
    // Prepare the user folder (below); false starts the program on the folder as an earlier
    // run left it, as a pilot starts it again.
    bool prepareUserFolder = true;
    // The user folder gets a calibration of the interface (the full range 0..255 around 128);
    // without it the folder holds none, as a fresh one does.
    bool calibrated = true;
    // A multiplayer session to fly in, as the create and join dialogs start one: "host" hosts a
    // session on the options' server port; "join:<address>:<port>" joins one on the LAN;
    // "join-facilitated:<address>:<port>" joins through the facilitator (the options' master
    // server address). "host-listed" hosts a session listed on the master server, as the create
    // dialog's "List the session on the internet" does; "join-listed:<address>:<port>" joins
    // such a session as one the search found there, whose master-server link stays (it asks the
    // host to connect back when the direct way is closed). Empty: none.
    std::string session;
    // The frames keep to the real clock (the run meets other programs); otherwise the clock is
    // a manual one that each frame advances. On the real clock the transmitter's script is
    // replayed in real time by the interface's reader, as the program replays
    // CORVANE_SCRIPTED_USB (unless the pilot's hands hold the sticks: their reports are handed
    // over frame by frame), and it cannot be stopped.
    bool realClock = false;
    // Chat lines the pilot types during the run: at a simulated time (s), the text.
    std::vector<std::pair<double, std::string>> chat;
    // Simulated times (s) at which the pilot switches between flying and spectating.
    std::vector<double> spectateToggles;
    // When (s) the session's pilots are written down; negative: at the end of the run.
    double sessionUsersAt = -1;
    // A moment of the system's monotonic clock (steadyClockMs) from which the chat lines, the
    // spectate toggles, the writing down of the pilots and the end of the run are counted,
    // instead of from this run's start. Programs of one session started one after another then
    // act at the same moments of the real clock, however long each took to start. Negative:
    // from the run's start.
    double timesFromMs = -1;
    // What the pilot does with the dialogs, one step a line (tools/flightRunner/flightSteps.h);
    // its "quit" ends the run early. Screenshots of its "shot" go to screenshotPrefix.
    std::string steps;
};

// One frame of a session run: the session clock and where the model of each of the eight
// slots is (a slot without a model has none).
struct flightSessionRow {
    double timeMs = 0;
    double sessionMs = 0;
    int localSlot = -1;
    bool has[8] = {};
    double position[8][3] = {};
};

// One fixed step of the first pilot's model.
struct flightRow {
    double timeMs = 0;
    double position[3] = {};
    double velocity[3] = {};
    // Radians: heading atan2(x, z) of the nose (it falls as the model turns to its right: the
    // world is right-handed with y up), pitch nose up, roll positive with the right wing down.
    double heading = 0, pitch = 0, roll = 0;
    // The controls the model's script last got from getControl (-1..1; before it first asked,
    // what its pilot's profile gives); aileron is the roll asked, positive to the right.
    double throttle = 0, aileron = 0, elevator = 0, rudder = 0;
    bool held = false;
    bool hasModel = false;
};

struct flightRunResult {
    bool started = false;         // the application started
    std::string siteName;         // the site loaded at start ("" when none)
    std::string modelName;        // the model of slot 0 at start ("" when none)
    std::vector<flightRow> rows;  // one per fixed step
    std::vector<std::string> screenshots;
    bool optionsWritten = false;  // "options.sim" was written at quit
    int modelsCreated = 0;        // how many different model objects slot 0 held
    uint64_t stateHash = 0;       // of every row, bit for bit
    std::string log;              // the diagnostic log of the run
    std::vector<flightSessionRow> sessionRows;  // in a session or with steps: one per frame
    std::vector<std::string> messages;         // the message log at the end: "<type> <text>"
    std::string sessionUsers;                  // in a session at the end: its pilots, by slot
    bool stepsFailed = false;                  // a dialog step could not be carried out
};

flightRunResult runFlight(const flightRunOptions& options);

// The system's monotonic clock (ms), the same in every process: the clock of timesFromMs.
double steadyClockMs();

// The running program of a flight, for tests that drive it frame by frame: prepares the user
// folder, plugs the scripted interface, installs the manual clock and starts the application;
// its destructor deletes the application (the options are saved) and the console.
class flightSession {
public:
    explicit flightSession(const flightRunOptions& options);
    ~flightSession();
    flightSession(const flightSession&) = delete;
    flightSession& operator=(const flightSession&) = delete;

    bool started() const { return app && app->getStatus(); }
    // One frame: the clock moves by the frame time, the transmitter sends what is due, the
    // program updates and, when `draw` is set, redraws.
    void frame(bool draw = true);
    // n frames, drawn every options' drawEvery frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(options.drawEvery <= 1 || ++framesRun % options.drawEvery == 0);
    }
    // The transmitter stops sending (its reports stop; the interface stays plugged in).
    void stopTransmitter() { transmitterStopped = true; }
    // The transmitter sends again (what it would have sent meanwhile arrives at once).
    void startTransmitter() { transmitterStopped = false; }
    // The first interface's reader thread gets no processor time (a loaded machine): the
    // transmitter goes on sending, but its reports wait in the device until the reader runs
    // again; then it takes them all.
    void holdReader(bool held);
    // The interface cable pulled out, and plugged in again (a new device that replays the same
    // script); the program hears of each as of a system device change.
    void unplugInterface();
    void plugInterface();
    // A second interface plugged in beside the first while the program runs (a pilot's second
    // transmitter for split screen), and pulled out again: it sends the second transmitter's
    // script (the first's when none is given) from the moment it is plugged in, moved by the
    // second pilot's hands when they are given.
    void plugSecondInterface();
    void unplugSecondInterface();
    double elapsedMs() const { return ms; }

    zarnApplication* app = nullptr;

private:
    struct parts;
    std::unique_ptr<parts> p;
    flightRunOptions options;
    double ms = 0;
    long framesRun = 0;
    bool transmitterStopped = false;
    bool readerHeld = false;
};

// Prepares a user folder for a flight: the default settings, a calibrated interface (unless the
// options ask for none), the language chosen, no frame limiter, no question at quit, the site, model and window asked for.
bool prepareFlightUserFolder(const flightRunOptions& options);

// The rows as CSV with a header line: time, position, velocity, attitude, controls, held, and
// whether the local pilot's model was there.
std::string flightRowsCsv(const std::vector<flightRow>& rows);
// The session rows as CSV: time, session time, the local slot, then per slot a flag and x, y, z.
std::string flightSessionCsv(const std::vector<flightSessionRow>& rows);
// 64-bit FNV-1a over the rows' values.
uint64_t flightStateHash(const std::vector<flightRow>& rows);
// A standard flight's transmitter script (Mode 2 channels: 1 aileron, 2 elevator, 3 throttle,
// 4 rudder): idle, full throttle for the take-off run, a gentle climb, a turn, level flight.
std::string standardFlightScript();
