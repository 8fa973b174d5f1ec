/*
 * Tests the stopwatch against a manual clock, whose time moves only when a test advances it, so
 * elapsed times can be predicted exactly. The cases cover restarting, counting down, splitting
 * into units and scaling by a speed factor.
 */
#include <gtest/gtest.h>

#include "engine/core/simStopwatch.h"
#include "tests/support/testSupport.h"

TEST(Stopwatch, NeverStartedReadsZero) {
    testSupport::manualClock clock;
    simStopwatch s;
    clock.advanceMs(50);
    EXPECT_EQ(s.getElapsed(), 0.0);
}

TEST(Stopwatch, StartingAgainDiscardsEarlierTime) {
    testSupport::manualClock clock;
    simStopwatch s;
    s.start();
    clock.advanceMs(100);
    // Drops the first 100 ms. After the stop, the later 500 ms do not count either, which leaves
    // 30.
    s.start();
    clock.advanceMs(30);
    s.stop();
    clock.advanceMs(500);
    EXPECT_NEAR(s.getElapsed(), 30.0, 1e-9);
}

TEST(Stopwatch, CountdownRunsPastZero) {
    testSupport::manualClock clock;
    simStopwatch s;
    s.countdown = 5000;
    s.start();
    clock.advanceMs(7000);
    // 5000 - 7000: a countdown goes on into negative values instead of stopping at zero.
    EXPECT_NEAR(s.getElapsed(), -2000.0, 1e-6);
    int h, m, sec, ms;
    s.splitElapsed(&h, &m, &sec, &ms);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(sec, -2);
    EXPECT_EQ(ms, -2000);
}

// Five hours and 125 ms: past the whole milliseconds a float holds, the split keeps them.
TEST(Stopwatch, LongTimesSplitToTheMillisecond) {
    testSupport::manualClock clock;
    simStopwatch s;
    s.start();
    // 18000125 ms lies above 2^24 = 16777216, from where a float holds only even numbers and would
    // lose the last millisecond.
    clock.advanceMs(5 * 3600000.0 + 125);
    int h, m, sec, ms;
    s.splitElapsed(&h, &m, &sec, &ms);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(sec, 0);
    EXPECT_EQ(ms, 125);
}

TEST(Stopwatch, SpeedFactorScalesRunningTime) {
    testSupport::manualClock clock;
    simStopwatch s;
    s.speedFactor = 0.5;
    s.start();
    clock.advanceMs(100);
    EXPECT_NEAR(s.getElapsed(), 50.0, 1e-6);
    // Replaces the running total of 50 without being scaled itself; only the 10 ms that follow are
    // halved, so 20 + 5 = 25.
    s.setElapsed(20);
    clock.advanceMs(10);
    EXPECT_NEAR(s.getElapsed(), 25.0, 1e-6);
}
