#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Flies the whole program at random: starts the real simulator headless (offscreen GL, silent
// audio) on the flight runner's manual clock with a scripted transmitter, and for a number of
// steps picks what a pilot might do from a generator seeded by a number: main-menu entries,
// hotkeys and the keys that move through dialogs, typed text, clicks and drags on the elements
// of the dialogs and in the flight view, the transmitter's sticks and switches, the interface
// pulled out and plugged in, a second interface for a second pilot in split screen, the
// flight recorder through its panel and the pause hotkey, and a second pilot's program (the
// flight runner) joining a session the program hosts. Every step is one line of text, written (and flushed) before it is
// carried out, so that a crash leaves the steps that led to it; a steps file is replayed exactly
// (the clock and the program's generators are the run's own), so a failure can be cut down to
// the few steps that cause it.
//
// A run fails on: an "ERROR" line in the diagnostic log that no entry of the expected list
// explains; a modal dialog that stays after every way out of it was tried; a frame slower than
// the limit; the process's memory grown past its bound. A crash or a sanitizer report ends the
// process itself, with the steps written so far.
struct explorerOptions {
    std::string programFolder;  // the staged program folder (executables and resources/)
    std::string userFolder;     // the folder given as -SETTINGSPATH (made empty when missing)
    uint32_t seed = 1;
    long steps = 1000;          // at most this many steps
    double seconds = 0;         // and at most this long on the real clock (0: no limit)
    // "returning": the folder holds a returning pilot's settings (default settings, calibrated
    // interface, language chosen); "fresh": the folder starts empty, as at the first start.
    std::string start = "returning";
    std::string stepsFile;       // where the steps are written as they are taken (empty: nowhere)
    std::string replayFile;      // replay these steps instead of picking new ones
    // A fault planted in the running program to try the explorer on: "closeless" (a modal dialog
    // whose Close does nothing), "overread" (a button whose handler reads past its list), "error"
    // (a button whose handler logs an ERROR line); and their sound twins, which the explorer must
    // pass: "closeable", "inbounds", "quiet". Empty: none.
    std::string plant;
    double frameLimitMs = 2000;  // a frame slower than this fails the run (0: not checked)
    double memoryLimitMb = 1024; // growth of the resident memory past the warmed-up figure
    bool verbose = false;        // every step to stdout as it is taken
};

struct explorerResult {
    uint32_t seed = 0;         // the run's (a replay's: the one its steps were picked with)
    bool started = false;
    bool failed = false;
    std::string failure;       // what failed, on one line
    long steps = 0;            // steps carried out
    long frames = 0;           // frames run
    long restarts = 0;         // times the program quit and was started again
    double peakRssMb = 0;
    double slowestFrameMs = 0;
};

explorerResult runExplorer(const explorerOptions& options);

// Whether an ERROR line of the diagnostic log is one of the expected ones, given the verb of the
// step that was carried out when it was logged and the model loader's last ">> " line before it;
// reason receives why it is expected.
bool explorerExpectedError(const std::string& line, const std::string& stepVerb, std::string& reason,
                           const std::string& loaderReason = std::string());

// Text typed by a step, escaped for its line (bytes outside printable ASCII, spaces, "%" and
// "#" as %XX), and back.
std::string explorerEscape(const std::string& text);
std::string explorerUnescape(const std::string& text);
