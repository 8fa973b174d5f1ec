#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/zarnFrameProbe.h"

namespace {

// Clocks moved by the test: each frame takes 10 ms of wall time, 2 ms of the main thread's CPU
// and 7 ms of the process's.
struct fakeClocks {
    double wall = 1000, thread = 0, process = 0;
    zarnFrameProbe::clocks get() {
        return {[this] { return wall; }, [this] { return thread; }, [this] { return process; }};
    }
    void frame() {
        wall += 10;
        thread += 2;
        process += 7;
    }
};

struct probeRun {
    std::vector<std::string> lines;
    int framesUntilQuit = -1;
};

// Draws up to 200 frames; the site shows from frame siteFrame on (-1: never); each frame runs
// stepsPerFrame fixed steps.
probeRun drive(const char* setting, int siteFrame, int stepsPerFrame) {
    fakeClocks c;
    probeRun out;
    zarnFrameProbe probe(setting, [&](const std::string& t) { out.lines.push_back(t); }, c.get());
    long steps = 0;
    for (int f = 0; f < 200; ++f) {
        c.frame();
        steps += stepsPerFrame;
        if (probe.frameDrawn(siteFrame >= 0 && f >= siteFrame, steps)) {
            out.framesUntilQuit = f + 1;
            break;
        }
    }
    return out;
}

}  // namespace

TEST(zarnFrameProbe, measuresTheFramesAfterSettlingAndQuits) {
    struct testCase {
        const char* setting;
        int siteFrame;
        int stepsPerFrame;
        std::vector<std::string> lines;
        int framesUntilQuit;
    };
    const std::vector<testCase> cases = {
        // No site: measured from the first frame on; a held simulation runs no step.
        {"5", -1, 0,
         {"frame probe: first frame at 1010.000 ms, main thread CPU 2.000 ms, process CPU 7.000 ms\n",
          "frame probe: 5 frames in 50.000 ms, main thread CPU 10.000 ms, process CPU 35.000 ms\n",
          "frame probe: 0 fixed steps run during the measured frames\n"},
         15},
        // A site from the first frame: both first-frame lines at once.
        {"3", 0, 2,
         {"frame probe: first frame at 1010.000 ms, main thread CPU 2.000 ms, process CPU 7.000 ms\n", "frame probe: first frame showing the site at 1010.000 ms, main thread CPU 2.000 ms, process CPU 7.000 ms\n",
          "frame probe: 3 frames in 30.000 ms, main thread CPU 6.000 ms, process CPU 21.000 ms\n",
          "frame probe: 6 fixed steps run during the measured frames\n"},
         13},
        // The site appears at frame 12, after measuring began: settling and measuring start again.
        {"4", 12, 3,
         {"frame probe: first frame at 1010.000 ms, main thread CPU 2.000 ms, process CPU 7.000 ms\n", "frame probe: first frame showing the site at 1130.000 ms, main thread CPU 26.000 ms, process CPU 91.000 ms\n",
          "frame probe: 4 frames in 40.000 ms, main thread CPU 8.000 ms, process CPU 28.000 ms\n",
          "frame probe: 12 fixed steps run during the measured frames\n"},
         26},
        // Unset, zero, negative or not a number: the probe does nothing and never quits.
        {nullptr, 0, 1, {}, -1},
        {"0", 0, 1, {}, -1},
        {"-3", 0, 1, {}, -1},
        {"12x", 0, 1, {}, -1},
    };
    for (const testCase& t : cases) {
        SCOPED_TRACE(t.setting ? t.setting : "(unset)");
        probeRun r = drive(t.setting, t.siteFrame, t.stepsPerFrame);
        EXPECT_EQ(r.lines, t.lines);
        EXPECT_EQ(r.framesUntilQuit, t.framesUntilQuit);
    }
}
