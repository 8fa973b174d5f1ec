/*
 * Checks that profiler timers have unique, non-empty names matched by exact letter case, and that
 * each newFrame turns the measured time into a bounded history.
 */
#include <gtest/gtest.h>

#include "engine/core/simProfiler.h"
#include "tests/support/testSupport.h"

TEST(Profiler, TimersAreUniqueAndNamed) {
    simProfiler p;
    p.createTimer("Update");
    p.createTimer("Update");
    p.createTimer("");
    EXPECT_EQ(p.getTimers().size(), 1u);
    EXPECT_EQ(p.findTimer(""), nullptr);
    EXPECT_EQ(p.findTimer("update"), nullptr);
}

TEST(Profiler, FramesRollIntoTheLastTenValues) {
    testSupport::manualClock clock;
    simProfiler p;
    p.createTimer("Physics");
    for (int frame = 1; frame <= 11; ++frame) {
        p.begin("Physics");
        clock.advanceMs(frame);
        p.end("Physics");
        p.begin("Physics");  // sections entered twice add up
        clock.advanceMs(1);
        p.end("Physics");
        p.newFrame();
    }
    auto* t = p.findTimer("Physics");
    // Frame n measures n + 1 ms, so eleven frames give 2 to 12. Ten values are kept, so the 2 has
    // dropped out and 3 is the oldest.
    ASSERT_EQ(t->history.size(), 10u);
    EXPECT_FLOAT_EQ(t->history.front(), 3.0f);
    EXPECT_FLOAT_EQ(t->lastValue, 12.0f);
    p.end("Physics");  // end without begin changes nothing
    p.begin("missing");
    p.newFrame();
    EXPECT_FLOAT_EQ(t->lastValue, 0.0f);
}
