/*
 * Drives the main loop headlessly, with frames of a chosen length, and checks how that time
 * becomes 10 ms simulation steps. Recorders installed as the physics service or as update objects
 * note what each step saw, and the tests compare those notes once the frame has returned. Each of
 * them is declared after its harness, so it is destroyed while the application still exists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/simEngineServices.h"
#include "engine/core/simOptions.h"
#include "engine/core/simUpdateObject.h"
#include "tests/support/headlessHarness.h"

namespace {

// Records what the frame asks of the physics world.
struct recordingPhysics : simPhysicsService {
    recordingPhysics() { g_services.physics = this; }
    ~recordingPhysics() override {
        // Clears the slot only while it still holds this object, so a service installed later
        // stays in place.
        if (g_services.physics == this) g_services.physics = nullptr;
    }
    void update() override {
        ++steps;
        // Sampled inside the step, because the hold may already be released when the frame
        // returns.
        if (g_application->isPausedOrHeld()) ++heldSteps;
    }
    void interpolate(double f) override { fractions.push_back(f); }
    int steps = 0;
    int heldSteps = 0;
    std::vector<double> fractions;
};

struct firstStepRecorder : simUpdateObject {
    void update() override { flags.push_back(g_application->isFirstStepOfFrame()); }
    std::string getTypeName() const override { return "firstStepRecorder"; }
    std::vector<bool> flags;
};

struct timingCase {
    double frameMs;
    int steps;
    double fraction;
};

}  // namespace

TEST(MainLoop, FrameTimeBecomesFixedSteps) {
    static const timingCase cases[] = {
        {25, 2, 0.5},    // two steps, 5 ms left over
        {9.5, 0, 0.95},  // less than a step: none runs
        {10, 1, 0.0},
        {250, 25, 0.0},  // exactly the limit is kept
        {300, 0, 0.0},   // beyond 250 ms the time is dropped
    };
    // A new harness per case starts with no leftover time, so the 5 ms kept from the 25 ms frame
    // cannot add to the next case.
    for (const auto& c : cases) {
        testSupport::headlessHarness h;
        recordingPhysics physics;
        h.frame(c.frameMs);
        EXPECT_EQ(physics.steps, c.steps) << "frame " << c.frameMs;
        // Interpolation runs once per frame even when no step did: 9.5 ms gives no step and the
        // fraction 9.5 / 10 = 0.95.
        ASSERT_EQ(physics.fractions.size(), 1u);
        EXPECT_NEAR(physics.fractions[0], c.fraction, 1e-9) << "frame " << c.frameMs;
        EXPECT_NEAR(h.app().getDynamicsTime(), c.steps * 10.0, 1e-9);
    }
}

TEST(MainLoop, HoldIsReleasedOnlyByMoreThanOneStep) {
    struct holdCase {
        double frameMs;
        bool heldAfter;
    };
    static const holdCase cases[] = {
        {10.0, true},     // exactly one step does not release the hold
        {10.001, false},  // just above releases it
        {300.0, true},    // dropped time runs no step and keeps the hold
    };
    for (const auto& c : cases) {
        testSupport::headlessHarness h;
        recordingPhysics physics;
        h.app().holdSimulation();
        h.frame(c.frameMs);
        EXPECT_EQ(h.app().isHeld(), c.heldAfter) << "frame " << c.frameMs;
        // Every step of the releasing update still saw the hold.
        EXPECT_EQ(physics.heldSteps, physics.steps);
    }
}

TEST(MainLoop, OnlyTheFirstStepOfAnUpdateIsFlagged) {
    testSupport::headlessHarness h;
    firstStepRecorder recorder;
    // 35 ms holds three whole steps with 5 ms left over, and the recorder is updated once in each.
    h.frame(35);
    ASSERT_EQ(recorder.flags.size(), 3u);
    EXPECT_TRUE(recorder.flags[0]);
    EXPECT_FALSE(recorder.flags[1]);
    EXPECT_FALSE(recorder.flags[2]);
}

TEST(MainLoop, UpdateObjectsRunInListOrderAndFrontInsertsFirst) {
    testSupport::headlessHarness h;
    std::vector<int> order;
    struct tagged : simUpdateObject {
        tagged(std::vector<int>& o, int t, bool front) : simUpdateObject(true, front), out(o), tag(t) {}
        void update() override { out.push_back(tag); }
        std::string getTypeName() const override { return "tagged"; }
        std::vector<int>& out;
        int tag;
    };
    // Construction alone puts the objects in the list: a and b at the back, c at the front, hence
    // 3, 1, 2 after a single step.
    tagged a(order, 1, false), b(order, 2, false), c(order, 3, true);
    h.frame(10);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

TEST(MainLoop, DeltaTimeFollowsSimulationSpeedAndClamps) {
    struct deltaCase {
        double speedPercent;
        double waitMs;
        double expected;
    };
    // The expected value is the wait times speed / 100, limited to 100 ms: 30 ms at 50 percent
    // gives 15, and 250 ms at full speed is cut to 100.
    static const deltaCase cases[] = {{100, 250, 100}, {50, 30, 15}, {100, 40, 40}};
    for (const auto& c : cases) {
        testSupport::headlessHarness h;
        struct probe : simUpdateObject {
            probe() : simUpdateObject(false, false) {}
            void update() override {}
            std::string getTypeName() const override { return "probe"; }
        } p;
        simOptions* options = new simOptions();
        options->default_simulationSpeed = static_cast<float>(c.speedPercent);
        h.clock().advanceMs(c.waitMs);
        p.updateDeltaTime();
        EXPECT_NEAR(p.getDeltaTime(), c.expected, 1e-6) << "speed " << c.speedPercent << " wait " << c.waitMs;
        delete options;
    }
}
