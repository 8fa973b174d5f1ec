#pragma once
#include <functional>
#include <string>

// A test seam for the frame benchmark (bench/app), not a feature of the program. With
// CORVANE_FRAME_PROBE=N in the environment the program logs when it drew its first frame and
// its first frame showing the flying site (milliseconds on the monotonic clock, which the
// benchmark that started it shares, and the CPU time the main thread and the whole process had
// used by then: the start-up's own cost, less sensitive to a busy machine), then measures the next N frames after a settling period of
// ten (the main thread's own CPU time, the whole process's CPU time and the wall time), logs
// them and asks the program to quit. A site that appears after the measurement began starts it
// again, so the figures are always those of frames showing the site when there is one. It also
// logs how many fixed steps the simulation ran (was not held or paused) during the measured
// frames: without a transmitter the program holds the simulation, and its frames step nothing.
// Without the variable (or with a value below 1) it does nothing.
class zarnFrameProbe {
public:
    // The clocks read, in milliseconds; the defaults read the system's.
    struct clocks {
        std::function<double()> wall, thread, process;
    };
    static clocks systemClocks();

    zarnFrameProbe(const char* frameCountSetting, std::function<void(const std::string&)> log,
                   clocks c = systemClocks());

    bool isActive() const { return frameCount > 0; }
    // One frame was drawn; siteShown tells whether it showed the flying site, stepsRun how many
    // fixed steps the simulation has run so far (a running count). True once the measured
    // frames are done: the program should quit.
    bool frameDrawn(bool siteShown, long stepsRun = 0);

    static const int settlingFrames = 10;

private:
    void _begin(long stepsRun);
    int frameCount = 0;
    std::function<void(const std::string&)> log;
    clocks clock;
    bool firstLogged = false, siteLogged = false, done = false;
    int framesSinceStart = 0;  // frames since the probe began or the site first showed
    double startWall = 0, startThread = 0, startProcess = 0;
    long startSteps = 0;
};
