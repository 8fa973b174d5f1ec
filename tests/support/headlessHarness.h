#pragma once
#include <memory>
#include <string>

#include "engine/core/simApplication.h"
#include "tests/support/testSupport.h"

namespace testSupport {

// Runs the real engine frame without a window, on a manual clock: builds an application whose
// settings folder is a fresh temporary folder and advances the clock frame by frame.
class headlessHarness {
public:
    // extraArguments are appended to the command line after "-SETTINGSPATH <folder>".
    explicit headlessHarness(const std::string& extraArguments = std::string(), double fixedStepRate = 100);
    ~headlessHarness();

    simApplication& app() { return *application; }
    platformManualClock& clock() { return clockSource.clock; }
    const std::string& settingsFolder() const { return folder.path(); }

    // One frame of the main loop after msPerFrame of real time: update, then redraw.
    void frame(double msPerFrame);
    // N frames of msPerFrame each (10 ms runs one fixed step per frame at 100 steps per second).
    void runFrames(int frames, double msPerFrame = 10.0);

private:
    tempFolder folder;
    manualClock clockSource;
    std::unique_ptr<simApplication> application;
};

}  // namespace testSupport
