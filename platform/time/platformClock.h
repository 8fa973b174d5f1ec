#pragma once
#include <cstdint>

// The program's clocks: a high-resolution counter with its frequency (for stopwatches),
// a millisecond timer (for coarse times) and a sleep. Everything reads time through here,
// so tests can install a clock they advance by hand.
class platformClockSource {
public:
    virtual ~platformClockSource() = default;
    virtual int64_t counter() = 0;        // ticks of the high-resolution counter
    virtual int64_t frequency() = 0;      // ticks per second
    virtual uint32_t milliseconds() = 0;  // the millisecond timer (wraps like a 32-bit count)
    virtual void sleep(uint32_t ms) = 0;  // 0 yields the processor
};

namespace platformClock {
int64_t counter();
int64_t frequency();
uint32_t milliseconds();
void sleep(uint32_t ms);

// Replaces the clock; nullptr restores the system clock. The caller keeps ownership.
void install(platformClockSource* source);
platformClockSource* systemClock();
}

// A clock that only moves when told: counter ticks are nanoseconds, and sleeping advances it
// by the slept time (a yield advances it by yieldNanoseconds).
class platformManualClock : public platformClockSource {
public:
    int64_t counter() override { return now; }
    int64_t frequency() override { return 1000000000; }
    uint32_t milliseconds() override { return static_cast<uint32_t>((now / 1000000) + baseMilliseconds); }
    void sleep(uint32_t ms) override { now += ms ? int64_t(ms) * 1000000 : yieldNanoseconds; }

    void advanceMs(double ms) { now += static_cast<int64_t>(ms * 1000000.0 + (ms >= 0 ? 0.5 : -0.5)); }
    void advanceNs(int64_t ns) { now += ns; }

    int64_t now = 0;
    int64_t yieldNanoseconds = 0;
    uint32_t baseMilliseconds = 0;
};

// Installs a manual clock for the lifetime of the object (tests).
class platformScopedClock {
public:
    explicit platformScopedClock(platformClockSource* source) { platformClock::install(source); }
    ~platformScopedClock() { platformClock::install(nullptr); }
    platformScopedClock(const platformScopedClock&) = delete;
    platformScopedClock& operator=(const platformScopedClock&) = delete;
};
