#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/model/zarnObject.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simWindow.h"
#include "tests/app/core/frameCapture.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

flightRunOptions programOptions(const std::string& userFolder, bool transmitter) {
    installWidgetServices();
    installRecorderServices();
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = userFolder;
    if (transmitter) o.transmitter = standardFlightScript();
    o.drawEvery = 25;
    o.extraOptions = "options.default_showController = 1\noptions.default_showVariometer = 1\n";
    return o;
}

// The live model at each recorded frame: position and control record.
struct liveSample {
    simVector3 position;
    vxAircraftState state;
};

std::string bodyOf(const std::string& file) {
    vxRecordingHeader h;
    size_t offset = 0;
    h.read(file, offset);
    return file.substr(offset);
}

}  // namespace

// The standard flight recorded through the panel's record button and saved; a fresh program
// without a transmitter loads it, plays it in spectate view, and the played model is where the
// live one was, the camera follows it and the instruments show what was recorded.
TEST(RecorderInTheProgram, ARecordedFlightSavedAndLoadedPlaysBackWhereItFlew) {
    testSupport::tempFolder first, second;
    std::map<float, liveSample> live;
    const std::string path = first.file("standard.vxr");
    {
        flightRunOptions o = programOptions(first.path(), true);
        o.seconds = 12;
        // The live model is read right after each recorder step (a frame may run two fixed steps,
        // and the recorder takes at most one frame every 100 ms).
        size_t seen = 0;
        std::function<void()> recorderStep = g_zarnServices.recorderStep;
        g_zarnServices.recorderStep = [&, recorderStep] {
            recorderStep();
            vxFlightRecorder* r = g_flightRecorder;
            zarnObject* model = g_zarnApplication ? g_zarnApplication->getModel(0) : nullptr;
            if (model && r && !r->models.empty() && r->models[0]->frames.size() > seen) {
                seen = r->models[0]->frames.size();
                const auto& f = r->models[0]->frames.back();
                live[f.time] = {simVector3(float(model->position.x), float(model->position.y), float(model->position.z)),
                                model->controlState};
            }
        };
        o.onFrame = [&](double ms, zarnApplication& app) {
            vxFlightRecorder* r = g_flightRecorder;
            ASSERT_NE(r, nullptr);
            if (ms == 1000) {
                ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
                ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_record", {}));
            }
            if (ms == 11000) {
                ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_record", {}));  // stops
                EXPECT_TRUE(r->save(path, {"Standard", "Test pilot", "The standard flight"}));
            }
        };
        flightRunResult run = runFlight(o);
        g_zarnServices.recorderStep = recorderStep;
        ASSERT_TRUE(run.started) << run.log;
    }
    ASSERT_GT(live.size(), 90u);
    const std::string saved = testSupport::readFile(path);
    ASSERT_FALSE(saved.empty());

    flightRunOptions o = programOptions(second.path(), false);
    flightSession s(o);
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->load(path));
    EXPECT_EQ(r->getPilotName(), "Test pilot");
    ASSERT_EQ(r->getModelCount(), 1);
    r->open(false, "");
    r->setViewMode(1);
    r->play();
    vxFlightRecorderModel* played = r->getModel(0);
    int checked = 0;
    double worst = 0;
    for (int i = 0; i < 1100 && r->recordingState == vxFlightRecorder::playing; ++i) {
        s.frame(i % 25 == 0);
        if (i == 500) frameCapture::keep(frameCapture::lastFrame(), "playback");
        float t = r->currentTime;
        if (r->recordingState != vxFlightRecorder::playing || played->findFrame(t) < 0) continue;
        auto after = live.upper_bound(t);
        if (after == live.begin() || after == live.end()) continue;
        auto before = std::prev(after);
        float f = (t - before->first) / (after->first - before->first);
        simVector3 expected = simVec3Lerp(before->second.position, after->second.position, f);
        simVector3 shown = played->getPosition();
        double d = std::sqrt(double((shown.x - expected.x) * (shown.x - expected.x) +
                                    (shown.y - expected.y) * (shown.y - expected.y) +
                                    (shown.z - expected.z) * (shown.z - expected.z)));
        worst = std::max(worst, d);
        float engine = (1 - f) * before->second.state.engine + f * after->second.state.engine;
        EXPECT_NEAR(played->currentState.aircraftState.engine, engine, 1e-5) << t;
        ++checked;
        // The camera follows the played model; the instruments show its recorded values.
        ASSERT_NE(s.app->playerCameras[0], nullptr);
        EXPECT_EQ(s.app->playerCameras[0]->getTrackingTarget(), played);
        if (g_transmitterDisplay) { EXPECT_EQ(g_transmitterDisplay->controls.engine, played->currentState.aircraftState.engine); }
        if (g_variometer) { EXPECT_EQ(g_variometer->modelPosition.y, played->currentState.position.y); }
    }
    EXPECT_GT(checked, 500);
    EXPECT_LT(worst, 0.1) << "cm";
    // Saving it again gives the same body.
    r->stop();
    ASSERT_TRUE(r->save(second.file("again.vxr"), {"Standard", "Test pilot", "The standard flight"}));
    EXPECT_EQ(bodyOf(testSupport::readFile(second.file("again.vxr"))), bodyOf(saved));
}

// A flight recorded and played back in the same program: while the recorder's camera shows the
// recording the pilot's own model is put away and not built again; nothing holds the playback
// (a minimised window or an open question); once the panel closes the model comes back.
TEST(RecorderInTheProgram, PlaybackPutsTheLiveModelAwayAndIsNeverHeld) {
    testSupport::tempFolder folder;
    flightRunOptions o = programOptions(folder.path(), true);
    flightSession s(o);
    ASSERT_TRUE(s.started());
    s.frames(50);
    ASSERT_NE(s.app->getModel(0), nullptr);
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_record", {}));
    s.frames(200);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_record", {}));  // stops
    ASSERT_EQ(r->getModelCount(), 1);
    r->setViewMode(1);
    r->play();
    s.frames(3);
    ASSERT_TRUE(r->isPlaybackCameraActive());
    EXPECT_EQ(s.app->getModel(0), nullptr) << "the live model is put away";
    s.frames(50);
    EXPECT_EQ(s.app->getModel(0), nullptr) << "and not built again";
    ASSERT_TRUE(r->isPlayingBack());
    g_graphics->window->setWindowState(0);
    EXPECT_FALSE(s.app->decideHold()) << "a minimised window does not hold the playback";
    g_graphics->window->setWindowState(1);
    s.app->showQuitConfirmation();
    ASSERT_NE(g_guiManager->modalDialog, nullptr);
    EXPECT_FALSE(s.app->decideHold()) << "an open question does not hold the playback";
    g_resources->destroyCollection("quitMessageBox");
    r->stop();
    r->setViewMode(0);
    s.frames(200);
    EXPECT_NE(s.app->getModel(0), nullptr) << "the pilot's model is back";
}
