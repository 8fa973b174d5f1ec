/*
 * Keeps time in platform clock counts: accumulatedCounts holds the finished stretches, already
 * scaled by speedFactor, and startCount marks the running one. Conversion to milliseconds happens
 * on reading.
 */
#include "engine/core/simStopwatch.h"

#include "engine/core/utils.h"
#include "platform/time/platformClock.h"

static double now() { return static_cast<double>(platformClock::counter()); }

void simStopwatch::start() {
    running = true;
    startCount = now();
}

void simStopwatch::stop() {
    if (!running) return;
    accumulatedCounts += (now() - startCount) * speedFactor;
    running = false;
}

void simStopwatch::reset() {
    running = false;
    startCount = 0;
    accumulatedCounts = 0;
    countdown = 0;
}

void simStopwatch::setElapsed(double ms) {
    // A running stopwatch begins a new stretch here, so it goes on from ms.
    if (running) {
        startCount = 0;
        accumulatedCounts = 0;
        countdown = 0;
        startCount = now();
    }
    accumulatedCounts = ms * static_cast<double>(platformClock::frequency()) / 1000.0;
}

double simStopwatch::getElapsed() const {
    double counts = accumulatedCounts + (running ? (now() - startCount) * speedFactor : 0.0);
    double elapsed = counts / static_cast<double>(platformClock::frequency()) * 1000.0;
    // A countdown of 0 means counting up. With 5000 set and 2000 elapsed this reads 3000, and it
    // turns negative once the time is over.
    return countdown == 0 ? elapsed : countdown - elapsed;
}

void simStopwatch::splitElapsed(int* hours, int* minutes, int* seconds, int* milliseconds) const {
    // Split as read, in double: a float holds whole milliseconds only up to about 4.6 hours.
    utils::splitMilliseconds(getElapsed(), hours, minutes, seconds, milliseconds);
}
