/*
 * Checks the random generator, named mutex, clock and thread wrappers. The lock and thread tests
 * join their threads before reading results, so the outcome does not depend on scheduling.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/random/platformRandom.h"
#include "platform/thread/platformThread.h"
#include "platform/time/platformClock.h"

TEST(PlatformRandom, ClassicSequenceInRange) {
    platformRandom::seed(1);
    // The classic generator's first draws from seed 1.
    EXPECT_EQ(platformRandom::next(), 41);
    EXPECT_EQ(platformRandom::next(), 18467);
    EXPECT_EQ(platformRandom::next(), 6334);
    platformRandom::seed(987654321);
    for (int i = 0; i < 10000; ++i) {
        int v = platformRandom::next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platformRandom::maxValue);
    }
}

TEST(PlatformNamedMutex, SameNameIsOneReentrantLock) {
    platformNamedMutex a("vxUsbInterface_readMutex_0");
    platformNamedMutex b("vxUsbInterface_readMutex_0");
    platformNamedMutex other("vxUsbInterface_readMutex_1");
    a.lock();
    a.lock();  // re-entrant on the same thread
    std::atomic<int> result{-1};
    // The attempt needs a second thread, as this one could simply re-enter the lock. The result is
    // 0 if the shared name is held and the other free, 1 if the lock was obtained, 2 if the other
    // name was blocked too.
    std::thread t([&] {
        result = b.tryLock() ? 1 : 0;
        if (result == 1) b.unlock();
        bool otherFree = other.tryLock();
        if (otherFree) other.unlock();
        if (!otherFree) result = 2;
    });
    t.join();
    EXPECT_EQ(result, 0);  // held by this thread under the same name, free under another
    // Two locks need two unlocks before another thread can get in.
    a.unlock();
    a.unlock();
    std::thread t2([&] {
        result = b.tryLock() ? 1 : 0;
        if (result == 1) b.unlock();
    });
    t2.join();
    EXPECT_EQ(result, 1);
}

TEST(PlatformClock, ManualClockMovesOnlyWhenTold) {
    platformManualClock manual;
    platformScopedClock scope(&manual);
    int64_t before = platformClock::counter();
    EXPECT_EQ(platformClock::counter(), before);
    manual.advanceMs(1.5);
    EXPECT_EQ(platformClock::counter() - before, 1500000);
    // Sleeping moves the manual clock instead of waiting: 1.5 + 3 = 4.5 ms, reported as 4 whole
    // milliseconds.
    platformClock::sleep(3);
    EXPECT_EQ(platformClock::milliseconds(), 4u);
}

TEST(PlatformThread, JoinsOnDestruction) {
    std::atomic<bool> ran{false};
    {
        // The inner scope ends the thread object, whose destructor must wait until ran is set.
        platformThread t([&] { ran = true; });
    }
    EXPECT_TRUE(ran);
}
