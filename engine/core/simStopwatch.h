#pragma once

// The engine's high-resolution stopwatch: counts milliseconds of real time (optionally at a
// speed factor), or counts down from a set time. Embedded by value in every timed object.
class simStopwatch {
public:
    simStopwatch() = default;

    void start();
    void stop();
    void reset();
    void setElapsed(double ms);
    double getElapsed() const;
    // Any output may be null.
    void splitElapsed(int* hours, int* minutes, int* seconds, int* milliseconds) const;

    bool isRunning() const { return running; }

    bool running = false;
    double startCount = 0;
    double accumulatedCounts = 0;
    double countdown = 0;
    double speedFactor = 1.0;
};
