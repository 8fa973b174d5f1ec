/*
 * Drives the flight recorder through its Lua functions, then checks how playback re-creates
 * recorded effects. The first test works on the running program and reads results from
 * g_flightRecorder and the GUI elements; its steps form a chain, as each call starts from the
 * state the last one left. The effect tests fill a recorder with recordedModelFixture and play it,
 * two of them on a manual clock without a session. Those two use the shared smoke list, so they
 * clear it before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/model/vxModelSmokeList.h"
#include "app/recorder/vxFlightRecorder.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/support/testSupport.h"

namespace {

// runString gives 0 on success; what the call did is read from the recorder and the elements
// afterwards.
bool run(const std::string& lua) { return g_scriptManager->runString(lua) == 0; }

}  // namespace

// The flightRecorder_* functions as the panel's controls call them, in the running program.
TEST(RecorderScriptFunctions, ThePanelsControlsInTheProgram) {
    testSupport::tempFolder user;
    flightRunOptions o = recorderProgram(user.path());
    o.transmitter = standardFlightScript();
    flightSession s(o);
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;

    run("flightRecorder_minimise()");
    EXPECT_EQ(r->panelState, vxFlightRecorder::closed) << "minimise does nothing while closed";
    run("flightRecorder_open()");
    EXPECT_EQ(r->panelState, vxFlightRecorder::open_);
    EXPECT_EQ(r->viewMode, 0);

    // The modes are taken as 2, 1, 0 from a start of 0, so each call has to change the value and
    // one that did nothing would fail.
    run("flightRecorder_changeMode('flightRecorder_spectate')");
    EXPECT_EQ(r->viewMode, 2);
    run("flightRecorder_changeMode('flightRecorder_fly')");
    EXPECT_EQ(r->viewMode, 1);
    run("flightRecorder_changeMode('flightRecorder_freeLook')");
    EXPECT_EQ(r->viewMode, 0);

    run("flightRecorder_speedChanged('flightRecorder_slider_speed', 50)");
    EXPECT_FLOAT_EQ(r->playbackSpeed, 0.5f);
    EXPECT_EQ(g_guiManager->getElement("flightRecorder_speed")->getText(), "0.5");
    // 0/0 is NaN in Lua, and every ordered comparison with NaN is false, so testing for too small
    // or too large would not catch it.
    run("flightRecorder_speedChanged('flightRecorder_slider_speed', 0/0)");
    EXPECT_FLOAT_EQ(r->playbackSpeed, 0.5f) << "not a number: no change";

    // The sliders run in per cent and the colour from 0 to 255: 50 gives 127.5, cut to 127, and 20
    // gives 51. The script call names alpha alone, so all four sliders get their values before it.
    g_guiManager->getElement("flightRecorder_colour_A")->setValue(50);
    g_guiManager->getElement("flightRecorder_colour_R")->setValue(100);
    g_guiManager->getElement("flightRecorder_colour_G")->setValue(0);
    g_guiManager->getElement("flightRecorder_colour_B")->setValue(20);
    run("flightRecorder_colourChanged('flightRecorder_colour_A', 50)");
    EXPECT_EQ(r->playbackColour.alpha, 127);
    EXPECT_EQ(r->playbackColour.red, 255);
    EXPECT_EQ(r->playbackColour.blue, 51);

    run("flightRecorder_speed()");
    EXPECT_TRUE(r->speedDropDown[0]->isVisible());
    // The two drop-downs exclude each other: opening the colour one must hide the speed one opened
    // just before.
    run("flightRecorder_colour()");
    EXPECT_FALSE(r->speedDropDown[0]->isVisible());
    EXPECT_TRUE(r->colourDropDown[0]->isVisible());

    // Record, then play while recording: the recording stops and plays from the start.
    run("flightRecorder_record()");
    EXPECT_EQ(r->recordingState, vxFlightRecorder::recordingState_);
    s.frames(150);
    EXPECT_GT(r->recordingLength, 1000);
    run("flightRecorder_play()");
    EXPECT_EQ(r->recordingState, vxFlightRecorder::playing);
    EXPECT_LT(r->currentTime, 100);
    // The same function acts by state: it ended a recording above, and while playing it pauses.
    run("flightRecorder_play()");
    EXPECT_EQ(r->recordingState, vxFlightRecorder::paused);
    run("flightRecorder_status_onScrub('flightRecorder_status', 0.5)");
    EXPECT_NEAR(r->currentTime, r->recordingLength / 2, 1);
    run("flightRecorder_setIn()");
    EXPECT_EQ(r->inPoint, r->currentTime);
    EXPECT_TRUE(g_guiManager->getElement("flightRecorder_clearIn")->isVisible());
    run("flightRecorder_clearIn()");
    EXPECT_EQ(r->inPoint, 0);
    run("flightRecorder_stop()");
    EXPECT_EQ(r->recordingState, vxFlightRecorder::idle);
    EXPECT_EQ(g_guiManager->getElement("flightRecorder_label")->getText(), "[idle]");
    run("flightRecorder_minimise()");
    EXPECT_EQ(r->panelState, vxFlightRecorder::minimised);
    run("flightRecorder_minimise()");
    EXPECT_EQ(r->panelState, vxFlightRecorder::open_);
    run("flightRecorder_close()");
    EXPECT_EQ(r->panelState, vxFlightRecorder::closed);
    EXPECT_EQ(r->getModelCount(), 0) << "closing clears the recording";
}

// A smoke puff recorded from 50 to 150 ms is re-created once, when playback crosses its start; an
// effect that starts at 0 is not re-created on the first step.
TEST(RecorderEffects, AReplayedPuffIsCreatedOnceWhenItsStartIsCrossed) {
    testSupport::manualClock clock;
    vxModelSmokeList::current().clear();
    vxFlightRecorder recorder("flightRecorder_standard");
    recorder.models.push_back(recordedModelFixture(3));
    vxFlightRecorderParticle atStart;
    atStart.startTime = 0;
    atStart.endTime = 150;
    atStart.numbers[1] = 3000;
    recorder.models[0]->particles.push_back(atStart);
    recorder.recordingLength = 200;
    recorder.play();
    EXPECT_EQ(vxModelSmokeList::current().getPuffs().size(), 0u);
    size_t most = 0;
    // Six steps of 30 ms reach 180 ms, inside the 200 ms recording; the second, from 30 to 60 ms,
    // crosses the start at 50. The peak is kept because the puff may be gone by the last step,
    // past its end at 150.
    for (int i = 0; i < 6; ++i) {
        clock.advanceMs(30);
        recorder.update();
        most = std::max(most, vxModelSmokeList::current().getPuffs().size());
    }
    EXPECT_EQ(most, 1u) << "the puff from 50 ms, once";
    EXPECT_EQ(recorder.models[0]->particles[1].replayed, nullptr);
    recorder.stop();
    vxModelSmokeList::current().clear();
}

// A recorded flying site that cannot be loaded is reported once, not loaded again every step.
TEST(RecorderEffects, AMissingSiteIsReportedOnce) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path()));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    r->models.push_back(recordedModelFixture(3));
    r->flyingSites.push_back({"noSuchSite", 0, 0});
    r->recordingLength = 10000;
    // Starting the program may leave messages of its own, so only those added after this point are
    // searched.
    const int before = g_application->getMessageCount();
    r->play();
    s.frames(50);
    int reports = 0;
    for (int i = before; i < g_application->getMessageCount(); ++i)
        if (g_application->getMessage(i)->text.find("noSuchSite") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

// A replayed puff stands still while playback is paused and moves again, at the playback speed,
// when it resumes.
TEST(RecorderEffects, AReplayedPuffPausesAndResumesWithPlayback) {
    testSupport::manualClock clock;
    vxModelSmokeList::current().clear();
    vxFlightRecorder recorder("flightRecorder_standard");
    recorder.models.push_back(recordedModelFixture(3));
    recorder.recordingLength = 200;
    recorder.play();
    clock.advanceMs(60);
    recorder.update();
    ASSERT_EQ(vxModelSmokeList::current().getPuffs().size(), 1u);
    // The list owns the puff; this pointer is borrowed and is not used after the stop and clear
    // below.
    const vxModelSmokeParticle* puff = vxModelSmokeList::current().getPuffs()[0].get();
    recorder.pause();
    EXPECT_EQ(puff->timeScale, 0);
    // The speed changes while paused, so resuming must give the puff the new 0.5, not the speed it
    // had before.
    recorder.setSpeed(0.5f);
    recorder.play();
    EXPECT_EQ(puff->timeScale, 0.5f);
    recorder.stop();
    vxModelSmokeList::current().clear();
}
