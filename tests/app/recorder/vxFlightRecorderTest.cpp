/*
 * Drives a recorder object by hand, with no flight session: the tests write its public fields,
 * such as currentTime and recordingState, call a method and read the fields back. Where a result
 * depends on elapsed time, a manual clock is made before the recorder, and time passes when the
 * test advances it. The model tests call frame lookup, pose and sound mixing directly on a fixture
 * whose frames lie 100 ms apart, without a recorder. The last tests cover the message list, its
 * fades and the table of script functions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderScriptFunctions.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/support/testSupport.h"

namespace {

// A recorder holding a recording of the given length, paused in playback.
struct pausedRecorder {
    // The paused state is set directly instead of through play, so seeking and stepping can be
    // checked without adding a model.
    explicit pausedRecorder(float length) : recorder("flightRecorder_standard") {
        recorder.recordingLength = length;
        recorder.recordingState = vxFlightRecorder::paused;
    }
    vxFlightRecorder recorder;
};

}  // namespace

TEST(FlightRecorder, SeekKeeps200MsFromTheEnds) {
    struct row {
        float fraction, expected;
    };
    // In 10000 ms a fraction of 0.5 gives 5000, while 1.0 would give 10000 and is held to 10000 -
    // 200 = 9800. NaN has to end at the lower bound like 0, so that it does not get into
    // currentTime.
    for (const row& r : {row{0.5f, 5000}, row{1.0f, 9800}, row{0, 200}, row{NAN, 200}}) {
        pausedRecorder p(10000);
        p.recorder.currentTime = 200;
        p.recorder.seek(r.fraction);
        EXPECT_EQ(p.recorder.currentTime, r.expected) << r.fraction;
    }
    vxFlightRecorder idle("flightRecorder_standard");
    idle.recordingLength = 10000;
    idle.seek(0.5f);
    EXPECT_EQ(idle.currentTime, 0) << "no seek while idle";
}

TEST(FlightRecorder, InAndOutPointsStayInsideTheRecording) {
    pausedRecorder p(10000);
    // Setting the in point also moves the playback time to it. An out point before the in point is
    // pushed to 100 ms after it, so 1000 becomes 3000 + 100 = 3100.
    p.recorder.setIn(3000);
    EXPECT_EQ(p.recorder.currentTime, 3000);
    p.recorder.setOut(1000);
    EXPECT_EQ(p.recorder.outPoint, 3100);
    p.recorder.setIn(-50);
    EXPECT_EQ(p.recorder.inPoint, 0);
    p.recorder.setOut(20000);
    EXPECT_EQ(p.recorder.outPoint, 10000);
    // An out point of 0 means that none is set, and effectiveOut then falls back to the length of
    // the recording.
    p.recorder.clearOut();
    EXPECT_EQ(p.recorder.outPoint, 0);
    EXPECT_EQ(p.recorder.effectiveOut(), 10000);
}

TEST(FlightRecorder, FastForwardAndRewindWrapWhenLooping) {
    struct row {
        bool loop, forward;
        float from, expected;
    };
    // With the in point at 2000 and the out point at 8000, steps are held between 2200 and 7800.
    // The start at 9700 is already past that range, so a forward step from it must either wrap or
    // clamp.
    const row rows[] = {
        {true, true, 9700, 2200},   // past out - 200: in + 200
        {false, true, 9700, 7800},  // stays at out - 200
        {true, false, 2300, 7800},  // below in + 200: out - 200
        {false, false, 2300, 2200},
    };
    for (const row& r : rows) {
        pausedRecorder p(10000);
        p.recorder.setIn(2000);
        p.recorder.setOut(8000);
        p.recorder.setLoop(r.loop);
        // This comes after setIn, which moves currentTime itself and would overwrite the start of
        // the row.
        p.recorder.currentTime = r.from;
        if (r.forward) p.recorder.fastForwardStep(100);
        else p.recorder.rewindStep(100);
        EXPECT_EQ(p.recorder.currentTime, r.expected) << r.loop << r.forward << r.from;
        // The step functions themselves mark the button as held; the check accepts either flag
        // because the row decides the direction.
        EXPECT_TRUE(p.recorder.fastForwardHeld || p.recorder.rewindHeld);
    }
}

TEST(FlightRecorder, PlayingToTheEndStopsOrLoops) {
    testSupport::manualClock clock;
    for (bool loop : {false, true}) {
        vxFlightRecorder recorder("flightRecorder_standard");
        recorder.models.push_back(recordedModelFixture(11));  // 0 .. 1000 ms
        recorder.recordingLength = 1000;
        recorder.setIn(300);
        recorder.setLoop(loop);
        recorder.play();
        // Twelve steps of 100 ms make 1200 ms, more than the whole 1000 ms recording, so the end
        // is passed even from time 0. Each step also stays below the 300 ms that one update may
        // advance.
        for (int i = 0; i < 12; ++i) {
            clock.advanceMs(100);
            recorder.update();
        }
        if (loop) {
            EXPECT_EQ(recorder.recordingState, vxFlightRecorder::playing);
            EXPECT_GE(recorder.currentTime, 300);
        } else {
            EXPECT_EQ(recorder.recordingState, vxFlightRecorder::idle);
            EXPECT_EQ(recorder.currentTime, 300) << "idle at the in point";
        }
    }
}

TEST(FlightRecorder, AStepAdvancesAtMost300MsAndRecordsAtMostEvery100Ms) {
    testSupport::manualClock clock;
    vxFlightRecorder recorder("flightRecorder_standard");
    recorder.record();
    // 50 ms is less than the 100 ms between recorded frames, so this update leaves the time at 0.
    // The next one sees more than 5000 ms gone by but advances by 300, and the recording length
    // follows the time.
    clock.advanceMs(50);
    recorder.update();
    EXPECT_EQ(recorder.currentTime, 0);
    clock.advanceMs(5000);
    recorder.update();
    EXPECT_EQ(recorder.currentTime, 300);
    EXPECT_EQ(recorder.recordingLength, 300);
}

TEST(FlightRecorder, ARecordingStopsAtItsCap) {
    vxFlightRecorder recorder("flightRecorder_standard");
    recorder.record();
    // Placing the time 100 ms past the cap avoids recording up to it. The step must then end the
    // recording and cut its length back to the cap, not keep the overshoot.
    recorder.currentTime = vxFlightRecorder::maximumLength + 100;
    recorder.recordStep();
    EXPECT_EQ(recorder.recordingState, vxFlightRecorder::idle);
    EXPECT_EQ(recorder.recordingLength, vxFlightRecorder::maximumLength);
}

TEST(FlightRecorder, TimeLabels) {
    // The fields are minutes, seconds and hundredths: 125370 ms is 2 min, 5 s and 370 ms, shown as
    // 37. Minutes wrap at 60, so 62 minutes read 02, and hundredths are cut rather than rounded,
    // so 999 ms gives 99.
    EXPECT_EQ(vxFlightRecorder::timeLabel("REC", 125370), "[REC: 02:05:37]");
    EXPECT_EQ(vxFlightRecorder::timeLabel("REC", 3720000), "[REC: 02:00:00]");
    EXPECT_EQ(vxFlightRecorder::timeLabel("PLAY", 999), "[PLAY: 00:00:99]");
}

TEST(FlightRecorder, FlyingSitesAAThenBGiveTwoSpans) {
    vxFlightRecorder recorder("flightRecorder_standard");
    recorder.recordingState = vxFlightRecorder::recordingState_;
    // A span opens at time 0. Naming the same site again at 500 opens no second one; B at 900
    // closes the first span and opens the next, and stop closes that one at 1200.
    recorder.recordFlyingSite("A");
    recorder.currentTime = 500;
    recorder.recordFlyingSite("A");
    recorder.currentTime = 900;
    recorder.recordFlyingSite("B");
    recorder.currentTime = 1200;
    recorder.stop();
    ASSERT_EQ(recorder.getFlyingSiteCount(), 2);
    EXPECT_EQ(recorder.flyingSites[0].endTime, 900);
    EXPECT_EQ(recorder.flyingSites[1].startTime, 900);
    EXPECT_EQ(recorder.flyingSites[1].endTime, 1200);
    recorder.recordFlyingSite("C");
    EXPECT_EQ(recorder.getFlyingSiteCount(), 2) << "nothing is recorded while idle";
}

TEST(FlightRecorder, MinimiseIsRefusedWhileRecordingAndThePanelStates) {
    vxFlightRecorder recorder("flightRecorder_standard");
    recorder.open(false, "");
    recorder.record();
    recorder.minimise();
    EXPECT_EQ(recorder.panelState, vxFlightRecorder::open_);
    EXPECT_FALSE(recorder.isPlaybackCameraActive()) << "recording";
    recorder.stop();
    // View mode 1 turns the playback camera on once recording has stopped, even though nothing is
    // playing. Closing the panel turns it off again.
    recorder.setViewMode(1);
    EXPECT_TRUE(recorder.isPlaybackCameraActive());
    recorder.minimise();
    EXPECT_EQ(recorder.panelState, vxFlightRecorder::minimised);
    recorder.close();
    EXPECT_EQ(recorder.panelState, vxFlightRecorder::closed);
    EXPECT_FALSE(recorder.isPlaybackCameraActive());
}

TEST(RecordedModel, InterpolatesStateAndNodesAndFindsFramesByTime) {
    auto m = recordedModelFixture(5);
    struct row {
        float t;
        int frame;
    };
    // The result is the frame at or before the time, provided a following frame exists to mix
    // with. Five frames span 0 to 400 ms, so 399.9 gives frame 3, while 400 and times before the
    // start give -1.
    for (const row& r : {row{0, 0}, row{25, 0}, row{100, 1}, row{399.9f, 3}, row{400, -1}, row{-1, -1}})
        EXPECT_EQ(m->findFrame(r.t), r.frame) << r.t;
    // A quarter of the way from x = 0 to x = 10 is 2.5. In the node matrices, element (3, 0) holds
    // the same x translation.
    vxFlightRecorderFrame_objectState s = vxFlightRecorderModel::mixState(m->frames[0], m->frames[1], 0.25f);
    EXPECT_FLOAT_EQ(s.position.x, 2.5f);
    EXPECT_FLOAT_EQ(s.aircraftState.engine, 0.025f);
    std::vector<vxFlightRecorderModel::nodeEntry> out(2);
    vxFlightRecorderModel::poseNodes(m->frames[0], m->frames[1], 0.25f, {0, 0}, out);
    EXPECT_NEAR(out[0].matrix(3, 0), 2.5f, 1e-5f);
    EXPECT_EQ(out[0].colour.red, 10);
    EXPECT_EQ(out[1].colour.alpha, 255) << "an absent node is drawn untinted at the identity";
}

TEST(RecordedModel, SoundsFollowTheFramesAtHalfVolumeUnderACommentary) {
    auto m = recordedModelFixture(2);  // volume 80, pitch 100 then 101
    float volume = 0, pitch = 0;
    ASSERT_TRUE(vxFlightRecorderModel::mixSound(m->frames[0], m->frames[1], 0, 0.5f, false, volume, pitch));
    EXPECT_FLOAT_EQ(volume, 80);
    EXPECT_FLOAT_EQ(pitch, 100.5f);
    // Only the flag for a commentary has changed: it halves the volume from 80 to 40.
    ASSERT_TRUE(vxFlightRecorderModel::mixSound(m->frames[0], m->frames[1], 0, 0.5f, true, volume, pitch));
    EXPECT_FLOAT_EQ(volume, 40);
    m->frames[1].sounds.clear();  // frame a stands for both
    ASSERT_TRUE(vxFlightRecorderModel::mixSound(m->frames[0], m->frames[1], 0, 0.5f, false, volume, pitch));
    EXPECT_FLOAT_EQ(pitch, 100);
    // The first frame has no sound at index 1, so there is nothing to mix and the call reports
    // false.
    EXPECT_FALSE(vxFlightRecorderModel::mixSound(m->frames[0], m->frames[1], 1, 0.5f, false, volume, pitch));
}

TEST(RecordedModel, SlerpsTheRotationAboutThePivot) {
    vxFlightRecorderFrame_modelState a, b;
    a.nodes.resize(1);
    b.nodes.resize(1);
    a.nodes[0].present = b.nodes[0].present = 1;
    a.nodes[0].pivot = b.nodes[0].pivot = simVector3(1, 0, 0);
    a.nodes[0].matrix = simMatrix();
    b.nodes[0].matrix = simMatrixRotationY(float(M_PI / 2));
    std::vector<vxFlightRecorderModel::nodeEntry> out(1);
    vxFlightRecorderModel::poseNodes(a, b, 0.5f, {0}, out);
    // Halfway between no turn and 90 degrees is 45, so the x axis must come out as (cos 45, 0, sin
    // 45) with length 1; averaging the matrices would give 0.5 for both parts. Transforming as a
    // normal leaves out the translation, so the pivot has no part in this check.
    simVector3 axis = simVec3TransformNormal(simVector3(1, 0, 0), out[0].matrix);
    // The size of z is compared without its sign, which depends on the rotation's handedness.
    EXPECT_NEAR(axis.x, std::cos(M_PI / 4), 1e-4);
    EXPECT_NEAR(std::fabs(axis.z), std::sin(M_PI / 4), 1e-4);
}

TEST(RecordedModel, FramesWithMoreOrFewerNodesThanTheGeometryPlaySafely) {
    auto m = recordedModelFixture(2);  // two nodes per frame
    std::vector<vxFlightRecorderModel::nodeEntry> more(5), fewer(1);
    // The output decides how many nodes are wanted. Entries beyond the two recorded nodes become
    // the identity, and an output of one entry simply takes the first node.
    vxFlightRecorderModel::poseNodes(m->frames[0], m->frames[1], 0.5f, {0, 0, 0, 0, 0}, more);
    EXPECT_NEAR(more[0].matrix(3, 0), 5.0f, 1e-5f);
    EXPECT_EQ(more[4].matrix, simMatrix());
    vxFlightRecorderModel::poseNodes(m->frames[0], m->frames[1], 0.5f, {0}, fewer);
    EXPECT_NEAR(fewer[0].matrix(3, 0), 5.0f, 1e-5f);
    // Frame b has fewer nodes than frame a: frame a's node stands in.
    m->frames[1].nodes.resize(0);
    // The same output is used again, so the 0 expected below also shows that the earlier 5 was
    // overwritten.
    vxFlightRecorderModel::poseNodes(m->frames[0], m->frames[1], 0.5f, {0, 0}, more);
    EXPECT_NEAR(more[0].matrix(3, 0), 0.0f, 1e-5f);
}

TEST(RecorderMessages, ClearMessageMovesTheLastIntoItsPlace) {
    vxFlightRecorder recorder("flightRecorder_standard");
    recorder.currentTime = 100;
    // At time 100 the first message is over and the third has not begun, so index 1 is current.
    // Clearing it moves the last message into the gap, which means the list does not keep its
    // order.
    recorder.messages = {{"one", 0, 50, false, {}}, {"two", 50, 200, false, {}}, {"three", 150, 300, false, {}}};
    EXPECT_EQ(recorder.currentMessage(), 1);
    recorder.clearMessage();
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[1].text, "three");
    recorder.newMessage("open");
    recorder.currentTime = 400;
    // Ending the message opened above stamps it with the current time, 400.
    recorder.endMessage();
    EXPECT_EQ(recorder.messages.back().endTime, 400);
}

TEST(RecorderMessages, FadeInAndOutOver250Ms) {
    testSupport::manualClock clock;
    vxFlightRecorder recorder("flightRecorder_standard");
    recorder.messages = {{"m", 1000, 3000, false, {}}};
    vxFlightRecorderMessage& m = recorder.messages[0];
    recorder.currentTime = 500;
    EXPECT_LE(recorder.messageAlpha(m), 0);
    recorder.currentTime = 1000;
    // Fades run on the clock, not on currentTime, which stands still meanwhile. The values below
    // count from the clock at this check: 125 of 250 ms gives 0.5, and later the alpha stays at 1.
    EXPECT_NEAR(recorder.messageAlpha(m), 0, 1e-6);
    clock.advanceMs(125);
    EXPECT_NEAR(recorder.messageAlpha(m), 0.5, 1e-3);
    clock.advanceMs(1000);
    EXPECT_EQ(recorder.messageAlpha(m), 1);
    recorder.currentTime = 3000;
    // The fade out is counted from here in the same way: after 200 ms, 1 - 200 / 250 = 0.2. Past
    // 250 ms the value may fall below 0, hence the check for at most 0.
    EXPECT_NEAR(recorder.messageAlpha(m), 1, 1e-6);
    clock.advanceMs(200);
    EXPECT_NEAR(recorder.messageAlpha(m), 0.2, 1e-3);
    clock.advanceMs(100);
    EXPECT_LE(recorder.messageAlpha(m), 0);
}

TEST(RecorderScriptFunctions, TwentyFiveInOrder) {
    simScriptFunctionTable table = recorderScriptFunctions();
    // The test pins positions as well as names, so a function inserted anywhere but near the end
    // shifts the entries checked here, and one added anywhere changes the count.
    ASSERT_EQ(table.size(), 25u);
    EXPECT_STREQ(table[0].name, "flightRecorder_record");
    EXPECT_STREQ(table[3].name, "flightRecorder_status_onScrub");
    EXPECT_EQ(table[3].argumentCount, 2);
    EXPECT_STREQ(table[24].name, "flightRecorder_toggleCommentary");
}
