/*
 * Counts presented frames into a per-second figure, averages the latest of those figures, and
 * clears the drawing counters on request.
 */
#include "engine/render/simRenderStats.h"

const char* const simRenderStats::counterNames[simRenderStats::counterCount] = {
    "trianglesDrawn", "textureChanges", "particlesDrawn", "vertexBufferChanges"};

simRenderStats::simRenderStats() { secondStopwatch.start(); }

void simRenderStats::resetCounters() {
    for (int& c : counters) c = 0;
}

void simRenderStats::updateFrameRate() {
    ++framesThisSecond;
    if (secondStopwatch.getElapsed() <= 1000.0) return;
    framesLastSecond = framesThisSecond;
    framesThisSecond = 0;
    secondStopwatch.reset();
    secondStopwatch.start();
    history.push_back(framesLastSecond);
    if (history.size() > 20) history.pop_front();
    int sum = 0;
    for (int n : history) sum += n;
    // The push above keeps the divisor at 1 or more; counts of 60, 58 and 62 average 180 / 3 = 60.
    averageFramesPerSecond = sum / static_cast<int>(history.size());
}
