#include <gtest/gtest.h>

#include "app/core/zarnApplicationServices.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/site/vxFlyingSite_wakeParticle.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/app/site/siteTestSupport.h"

// Ripples and wakes of a recording re-created on the water of a site while playback is inside
// their spans, on the manual clock.
namespace {

struct pondPlayback {
    pondPlayback() {
        vxfWriter::site s = siteTest::fixtureSite();
        s.hasWater = true;
        s.waterPoint = {0, 50, 0};
        EXPECT_EQ(w.load(s), vxFlyingSite::loaded);
        g_zarnServices.getFlyingSite = [this] { return w.site.get(); };
        // The fixture's model: frames from 0 to 200 ms, a wake from 20 to 80 ms; a ripple from 30
        // to 150 ms joins it.
        auto m = recordedModelFixture(3);
        vxFlightRecorderWaterEffect ripple;
        ripple.startTime = 30;
        ripple.endTime = 150;
        ripple.kind = 0;
        ripple.first = simVector3(100, 50, 100);
        m->waterEffects.push_back(ripple);
        recorder.models.push_back(std::move(m));
        recorder.recordingLength = 200;
        recorder.recordingState = vxFlightRecorder::playing;
    }
    ~pondPlayback() {
        recorder.clear();
        w.frame(10);
        g_zarnServices.getFlyingSite = nullptr;
    }
    // One playback step from the last time to t, then one frame of the application (the water
    // ages its effects and the deletion queue runs).
    void stepTo(float t) {
        recorder.currentTime = t;
        model().updatePlayback(t);
        recorder.previousTime = t;
        w.frame(10);
    }
    vxFlightRecorderModel& model() { return *recorder.models[0]; }
    vxFlightRecorderWaterEffect& wake() { return model().waterEffects[0]; }
    vxFlightRecorderWaterEffect& ripple() { return model().waterEffects[1]; }
    size_t wakes() const { return w.site->water.wakes.size(); }
    size_t ripples() const { return w.site->water.ripples.size(); }

    siteTest::world w;
    vxFlightRecorder recorder{"flightRecorder_standard"};
};

}  // namespace

TEST(RecorderWaterEffects, ReplayedRipplesAndWakesLeaveTheWaterWithTheirSpan) {
    pondPlayback p;
    ASSERT_TRUE(p.w.site->water.hasWater);
    struct row {
        float t;
        size_t wakes, ripples;
    };
    // In at 40 ms (both starts crossed), the wake's span ends at 80 ms and the ripple's at 150 ms.
    // Rewound to 25 ms, inside the wake's span, only the ripple's start is crossed again; from
    // 5 ms both are made once more.
    const row rows[] = {{10, 0, 0}, {40, 1, 1}, {60, 1, 1}, {90, 0, 1}, {160, 0, 0}, {25, 0, 0},
                        {40, 0, 1}, {5, 0, 0},  {45, 1, 1}, {50, 1, 1}, {190, 0, 0}};
    for (const row& r : rows) {
        p.stepTo(r.t);
        EXPECT_EQ(p.wakes(), r.wakes) << r.t;
        EXPECT_EQ(p.ripples(), r.ripples) << r.t;
        EXPECT_EQ(p.wake().replayedWake != nullptr, r.wakes == 1) << r.t;
        EXPECT_EQ(p.ripple().replayedRipple != nullptr, r.ripples == 1) << r.t;
    }
}

// A re-created effect that ends by itself (its two seconds are over) is forgotten by its record;
// paused playback holds it, and one still alive when the recording goes leaves the water with it.
TEST(RecorderWaterEffects, AReplayedRippleEndsPausesAndGoesWithTheRecording) {
    pondPlayback p;
    p.ripple().endTime = 100000;
    p.stepTo(10);
    p.stepTo(40);
    ASSERT_NE(p.ripple().replayedRipple, nullptr);
    p.recorder.pause();
    const float age = p.ripple().replayedRipple->age;
    for (int i = 0; i < 10; ++i) p.w.frame(10);
    EXPECT_EQ(p.ripple().replayedRipple->age, age) << "held while paused";
    p.recorder.recordingState = vxFlightRecorder::playing;
    p.model().resumePlayback();
    for (int i = 0; i < 250 && p.ripple().replayedRipple; ++i) p.w.frame(10);
    EXPECT_EQ(p.ripple().replayedRipple, nullptr);
    EXPECT_EQ(p.ripples(), 0u);

    p.stepTo(25);
    p.stepTo(45);
    ASSERT_EQ(p.ripples(), 1u);
    p.recorder.clear();  // the recording goes while its ripple lives
    p.w.frame(10);
    EXPECT_EQ(p.ripples(), 0u);
}
