/*
 * Forwards each clock call to the installed source, which is the system source until another one
 * is set. The pointer is atomic, so a source can be swapped while other threads read the time, but
 * a replaced source must outlive calls already running in it.
 */
#include "platform/time/platformClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class systemClockSource : public platformClockSource {
public:
    int64_t counter() override {
        // The steady clock does not jump when the wall time is set, so differences stay valid.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t frequency() override { return 1000000000; }
    uint32_t milliseconds() override {
        // The cast keeps the low 32 bits, so the value wraps after about 49.7 days; unsigned
        // subtraction still gives right differences across one wrap.
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    void sleep(uint32_t ms) override {
        if (ms == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

systemClockSource systemSource;
std::atomic<platformClockSource*> current{&systemSource};

}  // namespace

namespace platformClock {
int64_t counter() { return current.load()->counter(); }
int64_t frequency() { return current.load()->frequency(); }
uint32_t milliseconds() { return current.load()->milliseconds(); }
void sleep(uint32_t ms) { current.load()->sleep(ms); }
void install(platformClockSource* source) { current.store(source ? source : &systemSource); }
platformClockSource* systemClock() { return &systemSource; }
}  // namespace platformClock
