/*
 * Times named sections with one stopwatch each. A name has to be given to createTimer before begin
 * and end have any effect on it; newFrame then stores each reading and resets the stopwatch for
 * the next frame.
 */
#include "engine/core/simProfiler.h"

simProfiler* g_profiler = nullptr;

simProfiler::simProfiler() { g_profiler = this; }

simProfiler::~simProfiler() {
    for (auto* t : timers) delete t;
    timers.clear();
    if (g_profiler == this) g_profiler = nullptr;
}

void simProfiler::createTimer(const std::string& name) {
    if (name.empty() || findTimer(name)) return;
    auto* t = new simProfilerTimer;
    t->name = name;
    timers.push_back(t);
}

simProfilerTimer* simProfiler::findTimer(const std::string& name) {
    if (name.empty()) return nullptr;
    for (auto* t : timers)
        if (t->name == name) return t;
    return nullptr;
}

void simProfiler::begin(const std::string& name) {
    if (auto* t = findTimer(name)) t->stopwatch.start();
}

void simProfiler::end(const std::string& name) {
    if (auto* t = findTimer(name)) t->stopwatch.stop();
}

void simProfiler::newFrame() {
    for (auto* t : timers) {
        t->lastValue = static_cast<float>(t->stopwatch.getElapsed());
        t->history.push_back(t->lastValue);
        // Keeps the ten newest readings: the eleventh pushes out the oldest, at the front.
        if (t->history.size() > 10) t->history.pop_front();
        t->stopwatch.reset();
    }
}

void simProfiler::clear() {
    // Code that goes through g_profiler finds no profiler from here on.
    g_profiler = nullptr;
    for (auto* t : timers) delete t;
    timers.clear();
}
