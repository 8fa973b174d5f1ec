#pragma once
#include <list>
#include <string>

#include "engine/core/simStopwatch.h"

// One named section of the frame: its time this frame, last frame and the last ten frames.
struct simProfilerTimer {
    std::string name;
    simStopwatch stopwatch;
    float lastValue = 0;
    std::list<float> history;
};
