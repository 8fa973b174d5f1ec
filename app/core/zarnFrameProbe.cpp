/*
 * Turns a running count of drawn frames into one measurement: a few frames settle, _begin records
 * the starting clocks and step count, and the last frame logs the differences. The clocks are
 * passed in as functions, so a caller can supply its own.
 */
#include "app/core/zarnFrameProbe.h"

#include <time.h>

#include <cstdlib>

#include "engine/core/utils.h"

namespace {
double readMs(clockid_t id) {
    // Zeroed, so a failed clock read gives 0 instead of garbage.
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}
}  // namespace

zarnFrameProbe::clocks zarnFrameProbe::systemClocks() {
    return {[] { return readMs(CLOCK_MONOTONIC); }, [] { return readMs(CLOCK_THREAD_CPUTIME_ID); },
            [] { return readMs(CLOCK_PROCESS_CPUTIME_ID); }};
}

zarnFrameProbe::zarnFrameProbe(const char* setting, std::function<void(const std::string&)> logLine, clocks c)
    : log(std::move(logLine)), clock(std::move(c)) {
    if (setting && *setting) {
        char* end = nullptr;
        long n = std::strtol(setting, &end, 10);
        // The whole text must be a number: "60x", "0" or an empty setting leaves frameCount at 0
        // and the probe inactive.
        if (end && *end == '\0' && n > 0 && n <= 1000000) frameCount = static_cast<int>(n);
    }
}

void zarnFrameProbe::_begin(long stepsRun) {
    startSteps = stepsRun;
    startWall = clock.wall();
    startThread = clock.thread();
    startProcess = clock.process();
}

bool zarnFrameProbe::frameDrawn(bool siteShown, long stepsRun) {
    if (!isActive() || done) return done;
    double now = clock.wall();
    if (!firstLogged) {
        firstLogged = true;
        log(utils::format("frame probe: first frame at %.3f ms, main thread CPU %.3f ms, process CPU %.3f ms\n", now,
                          clock.thread(), clock.process()));
    }
    if (siteShown && !siteLogged) {
        siteLogged = true;
        log(utils::format("frame probe: first frame showing the site at %.3f ms, main thread CPU %.3f ms, process CPU %.3f ms\n",
                          now, clock.thread(), clock.process()));
        // Drops a measurement already under way; this same frame then counts as the first.
        framesSinceStart = 0;  // settle and measure again, on frames that show the site
    }
    ++framesSinceStart;
    // With 60 frames asked for, the clocks start at the end of frame 10 and stop at frame 70, so
    // exactly 60 frames lie between.
    if (framesSinceStart == settlingFrames) _begin(stepsRun);
    if (framesSinceStart < settlingFrames + frameCount) return false;
    log(utils::format("frame probe: %d frames in %.3f ms, main thread CPU %.3f ms, process CPU %.3f ms\n", frameCount,
                      clock.wall() - startWall, clock.thread() - startThread, clock.process() - startProcess));
    log(utils::format("frame probe: %ld fixed steps run during the measured frames\n", stepsRun - startSteps));
    done = true;
    return true;
}
