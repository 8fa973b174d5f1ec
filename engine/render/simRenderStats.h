#pragma once
#include <list>

#include "engine/core/simStopwatch.h"

// The renderer's per-frame counters and frame rate.
class simRenderStats {
public:
    simRenderStats();
    virtual ~simRenderStats() = default;
    // Counts one presented frame; rolls the count over once a second.
    void updateFrameRate();
    void resetCounters();

    float timings[3] = {};  // [1]: the scene render time of the last frame, in ms
    int framesLastSecond = 0;
    int framesThisSecond = 0;
    int averageFramesPerSecond = 0;
    simStopwatch secondStopwatch;
    std::list<int> history;  // per-second counts, oldest first, at most 20

    enum counter { trianglesDrawn, textureChanges, particlesDrawn, vertexBufferChanges, counterCount };
    int counters[counterCount] = {};
    static const char* const counterNames[counterCount];
};
