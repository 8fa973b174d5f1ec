/*
 * Declares the frame profiler, which looks up its section timers by name and owns them.
 */
#pragma once
#include <list>
#include <string>

#include "engine/core/simProfilerTimer.h"

// Measures how long named sections of each frame take.
class simProfiler {
public:
    simProfiler();
    ~simProfiler();

    void createTimer(const std::string& name);
    simProfilerTimer* findTimer(const std::string& name);
    void begin(const std::string& name);
    void end(const std::string& name);
    void newFrame();
    void clear();

    const std::list<simProfilerTimer*>& getTimers() const { return timers; }

private:
    // Pointers handed out by findTimer and getTimers stay valid until clear or the destructor.
    std::list<simProfilerTimer*> timers;
};

extern simProfiler* g_profiler;
