#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <memory>
#include <string>

#include "app/core/zarnApplication.h"
#include "app/model/zarnObject.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/site/vxFlyingSite.h"
#include "app/widgets/vxBinoculars.h"
#include "app/widgets/vxFlightInformation.h"
#include "app/widgets/vxInstrumentFeed.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxVariometer.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simRenderBindings.h"
#include "engine/scene/simGeometry.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "engine/sound/openal/simSoundeffectInstance_openAL.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/xaudio/simSoundeffectInstance_xaudio.h"
#include "platform/audio/xaudio/platformXAudio.h"
#include <AL/al.h>
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simTexture.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// The recorder as a pilot uses it in the running program: painted models, recordings with
// nothing in them, interruptions while recording, the rotor's downwash on the water.
namespace {

bool call(const char* function, const std::vector<std::string>& arguments = {}) {
    return g_scriptManager->callGlobalFunction(function, arguments);
}

bool heard(const zarnApplication& app, const std::string& text) {
    for (int i = 0; i < app.getMessageCount(); ++i)
        if (const simMessageLogEntry* m = app.getMessage(i))
            if (m->text.find(text) != std::string::npos) return true;
    return false;
}

// Loop playback ticked on the panel, as the check box calls its function.
void tickLoop() {
    simGuiElement* box = g_guiManager->getElement("flightRecorder_loop");
    ASSERT_NE(box, nullptr);
    box->setValue(1);
    ASSERT_TRUE(call("flightRecorder_loop", {"flightRecorder_loop"}));
    ASSERT_TRUE(g_flightRecorder->loopPlayback);
}

const char* const nothingToPlay = "The flight recorder has nothing to play";

}  // namespace

// A model flown in the colour scheme that ships with it, recorded with the panel and played back
// on the GL device: the played nodes are drawn with the scheme's texture.
TEST(RecorderInUse, APaintedModelPlaysBackInItsScheme) {
    testSupport::tempFolder user;
    flightRunOptions o =
        recorderProgram(user.path(), "options.default_model_1 = { \"pittsSpecial\", \"Default\", \"blue\" }\n", 50);
    o.transmitter = standardFlightScript();
    flightSession s(o);
    ASSERT_TRUE(s.started());
    ASSERT_NE(s.app->getModel(0), nullptr);
    ASSERT_EQ(s.app->getModel(0)->modelSelection.schemeName, "blue");
    ASSERT_TRUE(call("flightRecorder_open"));
    ASSERT_TRUE(call("flightRecorder_record"));
    s.frames(150);
    ASSERT_TRUE(call("flightRecorder_play"));
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_EQ(r->recordingState, vxFlightRecorder::playing);
    ASSERT_EQ(r->getModelCount(), 1);
    EXPECT_EQ(r->getModel(0)->modelSelection.schemeName, "blue");
    for (int i = 0; i < 10; ++i) s.frame(true);
    EXPECT_TRUE(r->getModel(0)->posed);
    auto* scheme = dynamic_cast<simTexture*>(g_resources->getResource("pittsSpecial#blue.bmp", false));
    ASSERT_NE(scheme, nullptr) << "playback loaded the scheme";
    EXPECT_EQ(zarnObject::schemeTextureOf("pittsSpecial", "blue"),
              reinterpret_cast<uintptr_t>(static_cast<simTextureBinding*>(scheme)));
    EXPECT_EQ(zarnObject::schemeTextureOf("pittsSpecial", "Default"), 0u);

    // A model script's own texture on a node reaches the renderer as the texture's binding too:
    // the pilot's model drawn with it after playback.
    r->stop();
    zarnObject* live = s.app->getModel(0);
    ASSERT_NE(live->geometry, nullptr);
    const std::string node = live->geometry->getNode(0)->name;
    g_scriptManager->runString("object_setNodeTexture(0, '" + node + "', 'pittsSpecial#blue.bmp')");
    std::vector<simSceneLeaf*> leaves;
    live->findLeaves(node, leaves);
    ASSERT_FALSE(leaves.empty());
    EXPECT_EQ(leaves[0]->textureOverride, reinterpret_cast<uintptr_t>(static_cast<simTextureBinding*>(scheme)));
    for (int i = 0; i < 3; ++i) s.frame(true);
}

// Without a transmitter the simulation is held and a recording keeps its length of 0. Looped
// from the panel, and saved and started from the tuition browser (which always loops), it plays
// nothing, says so, and the program goes on.
TEST(RecorderInUse, AnEmptyRecordingLoopedFromThePanelOrTheBrowserPlaysNothing) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path()));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_TRUE(call("flightRecorder_open"));
    tickLoop();
    ASSERT_TRUE(call("flightRecorder_record"));
    s.frames(60);
    ASSERT_EQ(r->recordingState, vxFlightRecorder::recordingState_);
    EXPECT_EQ(r->recordingLength, 0) << "held: time does not pass";
    ASSERT_TRUE(call("flightRecorder_play"));
    EXPECT_EQ(r->recordingState, vxFlightRecorder::idle);
    EXPECT_TRUE(heard(*s.app, nothingToPlay));
    // A file whose length is 0 loaded into the panel does the same.
    testSupport::writeFile(user.file("zero.vxr"), [] {
        vxRecordingBody body = recordingFixture();
        body.length = 0;
        std::string bytes;
        vxRecordingFile::compose(body, {"Zero", "Pilot", ""}, simVersion(), bytes);
        return bytes;
    }());
    ASSERT_TRUE(r->load(user.file("zero.vxr")));
    ASSERT_TRUE(call("flightRecorder_play"));
    EXPECT_EQ(r->recordingState, vxFlightRecorder::idle);
    s.frames(10);
    EXPECT_EQ(r->recordingState, vxFlightRecorder::idle);
    const std::string path = user.file("empty.vxr");
    ASSERT_TRUE(r->save(path, {"Empty", "Test pilot", "Nothing"}));
    ASSERT_TRUE(call("flightRecorder_close"));

    ASSERT_TRUE(call("func_menu_tuitionVideoBrowser"));
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeVideos"));
    ASSERT_NE(tree, nullptr);
    simGuiTreeViewBoxItem* selected = tree->getSelectedItem(true, true);
    ASSERT_NE(selected, nullptr);
    // The selected video is the empty recording (its full path is what the start loads).
    selected->data[0].text = path;
    ASSERT_TRUE(call("func_tuitionVideoBrowser_start"));
    EXPECT_TRUE(r->tuitionMode);
    EXPECT_TRUE(r->loopPlayback);
    EXPECT_EQ(r->recordingState, vxFlightRecorder::idle);
    EXPECT_EQ(r->panelState, vxFlightRecorder::closed) << "the tuition bar closes, as for a video that cannot load";
    s.frames(10);
    EXPECT_EQ(r->recordingState, vxFlightRecorder::idle);
}

// A pause, a hold (the transmitter stops sending) and a modal dialog while recording, each for a
// second and followed by 3 s more flight: time stands still while they last, and the recording
// goes on afterwards, so its length is the time flown while recording.
TEST(RecorderInUse, RecordingGoesOnAfterAPauseAHoldOrAModalDialog) {
    enum interruption { pauseKey, hold, modalDialog };
    for (interruption kind : {pauseKey, hold, modalDialog}) {
        testSupport::tempFolder user;
        flightRunOptions o = recorderProgram(user.path(), "", 50);
        o.transmitter = standardFlightScript();
        flightSession s(o);
        ASSERT_TRUE(s.started());
        s.frames(200);
        ASSERT_FALSE(s.app->isPausedOrHeld());
        vxFlightRecorder* r = g_flightRecorder;
        ASSERT_TRUE(call("flightRecorder_open"));
        ASSERT_TRUE(call("flightRecorder_record"));
        // The time flown while recording: the frames in which time passed.
        int flownFrames = 0;
        auto fly = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                s.frames(1);
                if (!s.app->isPausedOrHeld() && !g_guiManager->modalDialog) ++flownFrames;
            }
        };
        fly(100);
        switch (kind) {
            case pauseKey: s.app->executeHotkeyAction(0); break;
            case hold: s.stopTransmitter(); break;
            case modalDialog:
                ASSERT_NE(simGuiMessageBox::showWarningBox("Interrupted", "recorderInterruption"), nullptr);
                ASSERT_NE(g_guiManager->modalDialog, nullptr);
                break;
        }
        fly(100);
        EXPECT_TRUE(s.app->isPausedOrHeld() || g_guiManager->modalDialog) << kind;
        switch (kind) {
            case pauseKey: s.app->executeHotkeyAction(0); break;
            case hold: s.startTransmitter(); break;
            case modalDialog: g_resources->destroyCollection("recorderInterruption"); break;
        }
        fly(300);
        ASSERT_EQ(r->recordingState, vxFlightRecorder::recordingState_) << kind;
        ASSERT_TRUE(call("flightRecorder_record"));  // stops
        ASSERT_TRUE(r->save(user.file("interrupted.vxr"), {"Interrupted", "Test pilot", ""}));
        ASSERT_TRUE(r->load(user.file("interrupted.vxr")));
        EXPECT_GT(flownFrames, 350) << kind;
        EXPECT_NEAR(r->recordingLength, 10.0 * flownFrames, 100) << kind;
    }
}

// The rotor's downwash on the water is recorded with the site's own ripples and made again in
// playback as the larger, faster ripple it was.
TEST(RecorderInUse, TheDownwashRippleIsRecordedAndReplayed) {
    testSupport::tempFolder user;
    flightRunOptions o = recorderProgram(user.path(), "options.default_waterQuality = \"High\"\n", 50);
    o.transmitter = standardFlightScript();
    flightSession s(o);
    ASSERT_TRUE(s.started());
    s.frames(100);
    ASSERT_TRUE(s.app->waterDrawsItsOwnEffects());
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_TRUE(call("flightRecorder_open"));
    ASSERT_TRUE(call("flightRecorder_record"));
    s.frames(50);
    zarnObject* model = s.app->getModel(0);
    ASSERT_NE(model, nullptr);
    const simDynamicMath::vec3 at(300, s.app->flyingSite->water.waterPoint.y + 1, 400);
    s.app->addWaterRipple(model, at, 2.5f, 0.01f);
    s.frames(50);
    ASSERT_TRUE(call("flightRecorder_record"));  // stops
    ASSERT_EQ(r->getModelCount(), 1);
    const vxFlightRecorderWaterEffect* recorded = nullptr;
    for (const auto& w : r->getModel(0)->waterEffects)
        if (w.kind == 0 && w.first.x == 300 && w.first.z == 400) recorded = &w;
    ASSERT_NE(recorded, nullptr) << "the downwash ripple was recorded";
    EXPECT_GT(recorded->startTime, 0);
    EXPECT_GT(std::fabs(recorded->second.y), 100) << "kept as the downwash's ripple";
    // Played back: the ripple is made again where it was, at the downwash's size.
    ASSERT_TRUE(call("flightRecorder_play"));
    const vxFlyingSite_waterRipple* replayed = nullptr;
    for (int i = 0; i < 150 && !replayed; ++i) {
        s.frames(1);
        replayed = recorded->replayedRipple;
    }
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(replayed->position.x, 300);
    EXPECT_EQ(replayed->size, 2.5f);
}

namespace {

// A file of 20 kB whose body (5 MB inflated) holds frames of absent nodes only: one byte each in
// the file, a whole node each in memory.
std::string absentNodesFile() {
    vxRecordingBody body;
    body.length = 100;
    auto m = std::make_unique<vxFlightRecorderModel>();
    m->modelSelection = zarnModelSelection("pittsSpecial", "Default", "Default");
    m->geometryName = "pittsSpecial.geo";
    m->endTime = 100;
    body.models.push_back(std::move(m));
    std::string plain = vxRecordingFile::writeBody(body);
    // The model's frame count (none) is followed by its particle and water-effect counts: the
    // frames go in between.
    const size_t frameCountAt = 16 + 32 * 4 + 4 + 4 + 12;
    const int frames = 5000, nodes = 1000;
    std::string framesBytes;
    for (int f = 0; f < frames; ++f) {
        vxFlightRecorderFrame_modelState frame;
        frame.time = float(f) / 50;
        framesBytes.append(reinterpret_cast<const char*>(&frame.time), 4);
        framesBytes.append(reinterpret_cast<const char*>(&nodes), 4);
        framesBytes.append(size_t(nodes), '\0');
        framesBytes.append(4, '\0');  // sounds
        framesBytes.append(vxAircraftState::packedSize + 38, '\0');
    }
    std::memcpy(&plain[frameCountAt], &frames, 4);
    plain.insert(frameCountAt + 4, framesBytes);
    std::string file;
    vxRecordingFile::packBody(plain, vxRecordingHeader(), file);
    return file;
}

}  // namespace

// Loading such a file in the program is refused with a message; the recording held before stays.
TEST(RecorderInUse, AFileThatWouldTakeGigabytesIsRefusedAndTheRecordingKept) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path()));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    testSupport::writeFile(user.file("kept.vxr"), [] {
        std::string bytes;
        vxRecordingFile::compose(recordingFixture(), {"Kept", "Pilot", ""}, simVersion(), bytes);
        return bytes;
    }());
    ASSERT_TRUE(r->load(user.file("kept.vxr")));
    const std::string hostile = absentNodesFile();
    EXPECT_LT(hostile.size(), 40000u);
    testSupport::writeFile(user.file("hostile.vxr"), hostile);
    EXPECT_FALSE(r->load(user.file("hostile.vxr")));
    EXPECT_TRUE(heard(*s.app, "The recording could not be loaded"));
    ASSERT_EQ(r->getModelCount(), 1);
    EXPECT_EQ(r->getModel(0)->frames.size(), 3u);
    EXPECT_EQ(r->recordingLength, 200);
    s.frames(5);

    // A recording whose colour scheme and sound are not installed plays without them and says so.
    testSupport::writeFile(user.file("uninstalled.vxr"), [] {
        vxRecordingBody body = recordingFixture();
        body.models[0]->modelSelection.schemeName = "green";
        // The sound not installed comes first: the installed one after it still plays with its
        // own states (volume 70, pitch 120), not with those of the missing one (10, 50).
        body.models[0]->soundNames = {"missing.wav", "pittsWind.wav"};
        for (vxFlightRecorderFrame_modelState& f : body.models[0]->frames) f.sounds = {{0, 10, 50}, {1, 70, 120}};
        std::string bytes;
        vxRecordingFile::compose(body, {"Uninstalled", "Pilot", ""}, simVersion(), bytes);
        return bytes;
    }());
    ASSERT_TRUE(r->load(user.file("uninstalled.vxr")));
    r->play();
    s.frames(3);
    EXPECT_TRUE(heard(*s.app, "Not installed, played without it: sound missing.wav, colour scheme green"));
    EXPECT_TRUE(r->getModel(0)->resourcesLoaded);
    const auto& sounds = r->getModel(0)->soundInstances;
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_FALSE(*sounds[0]);
    ASSERT_TRUE(*sounds[1]);
    EXPECT_FLOAT_EQ((*sounds[1])->getVolume(), 70);
    EXPECT_FLOAT_EQ((*sounds[1])->getPitch(), 120);
}

// A played model's sounds come from where it flies and move with it: each playing sound has the
// model's position and velocity of the moment, whether the live model had loaded the sound (the
// Pitts's wind) or the recording brought it (the Otter's motor).
TEST(RecorderInUse, PlayedSoundsFlyWithTheirModel) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path()));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    testSupport::writeFile(user.file("sounds.vxr"), [] {
        vxRecordingBody body = recordingFixture();
        body.length = 2000;
        body.flyingSites.front().endTime = 2000;
        vxFlightRecorderModel& m = *body.models[0];
        m.soundNames = {"pittsWind.wav", "otterMotor.wav"};
        m.endTime = 2000;
        for (size_t i = 0; i < m.frames.size(); ++i) {
            vxFlightRecorderFrame_modelState& f = m.frames[i];
            f.time = 1000.0f * float(i);
            f.sounds = {{0, 80, 100}, {1, 80, 100}};
            f.objectState.position = simVector3(3000.0f * float(i), 500, 2000);
            f.objectState.velocity = simVector3(3000, 0, 0);
        }
        std::string bytes;
        vxRecordingFile::compose(body, {"Sounds", "Pilot", ""}, simVersion(), bytes);
        return bytes;
    }());
    ASSERT_TRUE(r->load(user.file("sounds.vxr")));
    r->play();
    s.frames(50);
    ASSERT_EQ(r->recordingState, vxFlightRecorder::playing);
    const float t = r->currentTime;
    ASSERT_GT(t, 200);
    const auto& sounds = r->getModel(0)->soundInstances;
    ASSERT_EQ(sounds.size(), 2u);
    for (size_t j = 0; j < sounds.size(); ++j) {
        ASSERT_TRUE(*sounds[j]) << j;
        simSoundeffectInstance* instance = sounds[j]->get();
        // Placed in the scene (a 3-D sound), not heard at the listener whatever the distance.
        ASSERT_TRUE(instance->getEffect() && instance->getEffect()->is3D()) << j;
        // Where the back-end has the sound, in metres: the model 3 m along x per second.
        float p[3] = {}, v[3] = {};
        if (auto* xaudio = dynamic_cast<simSoundeffectInstance_xaudio*>(instance)) {
            const platformXAudio::emitter& e = xaudio->getEmitter();
            p[0] = e.position.x, p[1] = e.position.y, p[2] = e.position.z;
            v[0] = e.velocity.x, v[1] = e.velocity.y, v[2] = e.velocity.z;
        } else if (auto* openAL = dynamic_cast<simSoundeffectInstance_openAL*>(instance)) {
            alGetSource3f(openAL->getSource(), AL_POSITION, &p[0], &p[1], &p[2]);
            alGetSource3f(openAL->getSource(), AL_VELOCITY, &v[0], &v[1], &v[2]);
        } else {
            FAIL() << "a sound of no back-end";
        }
        EXPECT_NEAR(p[0], 30 * t / 1000, 3) << j;
        EXPECT_NEAR(p[1], 5, 0.01) << j;
        EXPECT_NEAR(p[2], 20, 0.01) << j;
        EXPECT_NEAR(v[0], 30, 0.01) << j;
        EXPECT_NEAR(v[1], 0, 0.01) << j;
        EXPECT_NEAR(v[2], 0, 0.01) << j;
    }
}

// The recorder stops by itself, and says so, before its body would pass the largest one a reader
// inflates, and what it recorded saves and loads. At the real cap, eight models of the size of the
// one flown here fit for the whole hour a recording may last.
TEST(RecorderInUse, RecordingStopsBeforeItsFileWouldBeTooLargeToLoad) {
    testSupport::tempFolder user;
    flightRunOptions o = recorderProgram(user.path(), "", 50);
    o.transmitter = standardFlightScript();
    flightSession s(o);
    ASSERT_TRUE(s.started());
    s.frames(200);
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_TRUE(call("flightRecorder_open"));
    ASSERT_TRUE(call("flightRecorder_record"));
    s.frames(100);
    ASSERT_EQ(r->getModelCount(), 1);
    ASSERT_FALSE(r->getModel(0)->frames.empty());
    const size_t frame = vxRecordingFile::frameSize(r->getModel(0)->frames.back());
    const size_t framesPerHour = size_t(vxFlightRecorder::maximumLength / 100) + 1;
    const size_t eightForAnHour = 8 * (framesPerHour * frame + 160 + 32 * r->getModel(0)->soundNames.size());
    EXPECT_LT(eightForAnHour + vxFlightRecorder::bodyReserve, size_t(vxRecordingFile::maximumBodySize))
        << "frame " << frame << " bytes";

    // A cap 40 frames away.
    r->bodySizeCap = int64_t(r->recordedBodySize() + vxFlightRecorder::bodyReserve + 40 * frame);
    s.frames(800);
    EXPECT_EQ(r->recordingState, vxFlightRecorder::idle);
    EXPECT_TRUE(heard(*s.app, "as large as a recording file can hold"));
    const size_t frames = r->getModel(0)->frames.size();
    EXPECT_GT(frames, 40u);
    EXPECT_LT(frames, 60u);
    EXPECT_LE(r->recordedBodySize(), size_t(r->bodySizeCap));
    ASSERT_TRUE(r->save(user.file("capped.vxr"), {"Capped", "Test pilot", ""}));
    ASSERT_TRUE(r->load(user.file("capped.vxr")));
    EXPECT_EQ(r->getModel(0)->frames.size(), frames);
}

// While the shipped tuition video plays, the flight-information panel, the variometer and the
// transmitter display show the played model's recorded values and the binoculars show it; after
// the video the pilot's own model is built again and they show it.
TEST(RecorderInUse, TheInstrumentsFollowTheTuitionVideoAndThePilotAfterIt) {
    testSupport::tempFolder user;
    flightRunOptions o = recorderProgram(user.path(),
                                         "options.default_showController = 1\noptions.default_showVariometer = 1\n"
                                         "options.default_showFlightInfo = 1\noptions.default_showBinoculars = 1\n",
                                         10);
    o.transmitter = standardFlightScript();
    flightSession s(o);
    ASSERT_TRUE(s.started());
    s.frames(300);
    ASSERT_NE(g_flightInformation, nullptr);
    ASSERT_NE(g_variometer, nullptr);
    ASSERT_NE(g_binoculars, nullptr);
    ASSERT_NE(g_transmitterDisplay, nullptr);
    ASSERT_TRUE(call("func_menu_tuitionVideoBrowser"));
    ASSERT_TRUE(call("func_tuitionVideoBrowser_start"));
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_EQ(r->recordingState, vxFlightRecorder::playing);
    int compared = 0, binocularFrames = 0, binocularsShowed = 0;
    for (int i = 0; i < 1500 && r->recordingState == vxFlightRecorder::playing; ++i) {
        const bool draw = i % 10 == 0;
        s.frame(draw);
        vxFlightRecorderModel* played = nullptr;
        for (auto& m : r->models)
            if (m->isInSpan(r->currentTime) && m->posed) played = m.get();
        if (!played) continue;
        const vxFlightRecorderFrame_objectState& state = played->currentState;
        EXPECT_EQ(g_variometer->modelPosition.y, state.position.y);
        EXPECT_EQ(g_flightInformation->flightData.position[1], state.position.y) << "at " << r->currentTime;
        EXPECT_EQ(g_flightInformation->flightData.velocity[0], state.velocity.x);
        EXPECT_EQ(g_transmitterDisplay->controls.engine, state.aircraftState.engine);
        ++compared;
        if (draw) {
            ++binocularFrames;
            if (g_binoculars->drewTarget) ++binocularsShowed;
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(binocularFrames, 50);
    EXPECT_EQ(binocularsShowed, binocularFrames) << "the binoculars show the played model";

    ASSERT_TRUE(call("flightRecorder_stop"));
    ASSERT_TRUE(call("func_tuitionVideoBrowser_finished"));
    // The pilot's model was put away while the video's camera showed it; it is built again.
    EXPECT_EQ(s.app->getModel(0), nullptr);
    for (int i = 0; i < 30; ++i) s.frame(i % 10 == 0);
    zarnObject* live = s.app->getModel(0);
    ASSERT_NE(live, nullptr);
    for (int i = 0; i < 30; ++i) s.frame(i % 10 == 0);
    EXPECT_EQ(s.app->playerCameras[0]->getTrackingTarget(), s.app->cameraTargets[0].get());
    EXPECT_TRUE(g_binoculars->drewTarget) << "the pilot's model, not \"No target\"";
    // Each instrument takes the model's state at its own point of the step: within a step's flight.
    EXPECT_NEAR(g_variometer->modelPosition.y, float(live->getPosition().y), 50.0f);
    EXPECT_NEAR(g_flightInformation->flightData.position[1], float(live->getPosition().y), 50.0f);
}

// Played back, the flight-information panel shows what it showed while the flight was flown:
// the model script's throttle (0 % at idle, where the stick itself reads -100 %), the model's
// heading and its gear, beside the altitude. Each played row lies within what the panel showed
// at the recorded steps around the played moment.
TEST(RecorderInUse, ThePlayedFlightInformationShowsWhatTheLiveModelShowed) {
    testSupport::tempFolder user;
    flightRunOptions o = recorderProgram(user.path(), "options.default_showFlightInfo = 1\n", 50);
    o.transmitter = standardFlightScript();
    flightSession s(o);
    ASSERT_TRUE(s.started());
    ASSERT_NE(g_flightInformation, nullptr);
    for (bool& row : g_zarnOptions->default_flightInfo_showData) row = false;
    for (int row : {2, 4, 7, 8}) g_zarnOptions->default_flightInfo_showData[row] = true;
    // The panel's rows in its order: altitude, heading, throttle, gear.
    auto shown = [] {
        std::vector<vxFlightInformationRow> rows;
        g_flightInformation->buildRows(rows);
        std::vector<std::string> values;
        for (const auto& row : rows) values.push_back(row.value);
        return values;
    };
    ASSERT_TRUE(call("flightRecorder_open"));
    ASSERT_TRUE(call("flightRecorder_record"));
    vxFlightRecorder* r = g_flightRecorder;
    // What the panel showed at each recorded step (the recorder takes one every 100 ms).
    std::vector<std::pair<float, std::vector<std::string>>> live;
    for (int i = 0; i < 800; ++i) {
        s.frames(1);
        if (!live.empty() && live.back().first == r->currentTime) continue;
        live.push_back({r->currentTime, shown()});
        ASSERT_EQ(live.back().second.size(), 4u);
    }
    ASSERT_EQ(live.front().second[2], "0") << "the model at idle shows 0 %";
    ASSERT_TRUE(std::any_of(live.begin(), live.end(), [](const auto& l) { return l.second[2] == "100"; }))
        << "and at full throttle 100 %";
    ASSERT_TRUE(call("flightRecorder_stop"));
    ASSERT_TRUE(call("flightRecorder_changeMode", {"flightRecorder_fly"}));
    ASSERT_TRUE(call("flightRecorder_play"));
    ASSERT_EQ(r->recordingState, vxFlightRecorder::playing);
    int compared = 0, idle = 0;
    for (int i = 0; i < 900 && r->recordingState == vxFlightRecorder::playing; ++i) {
        s.frames(1);
        const float t = r->currentTime;
        if (!r->getModel(0)->isInSpan(t) || !r->getModel(0)->posed) continue;
        size_t k = 0;
        while (k + 1 < live.size() && live[k + 1].first <= t) ++k;
        if (k + 1 >= live.size()) break;
        // The recorded steps around the played moment, one more on each side.
        const size_t first = k > 0 ? k - 1 : 0, last = std::min(k + 2, live.size() - 1);
        const std::vector<std::string> played = shown();
        ASSERT_EQ(played.size(), 4u);
        for (size_t row : {size_t(0), size_t(2)}) {
            double low = 1e9, high = -1e9;
            for (size_t j = first; j <= last; ++j) {
                low = std::min(low, std::atof(live[j].second[row].c_str()));
                high = std::max(high, std::atof(live[j].second[row].c_str()));
            }
            const double value = std::atof(played[row].c_str());
            EXPECT_TRUE(value >= low - 1 && value <= high + 1)
                << "row " << row << " at " << t << ": played " << played[row] << ", live " << low << " .. " << high;
        }
        // The heading (whole degrees) within the turn of those steps, the shorter way round.
        double nearest = 360;
        for (size_t j = first; j <= last; ++j) {
            double d = std::fabs(std::atof(live[j].second[1].c_str()) - std::atof(played[1].c_str()));
            nearest = std::min(nearest, std::min(d, 360 - d));
        }
        EXPECT_LE(nearest, 2) << "heading at " << t << ": played " << played[1];
        EXPECT_EQ(played[3], live[k].second[3]) << "gear at " << t;
        if (live[k].second[2] == "0") ++idle;
        ++compared;
    }
    EXPECT_GT(compared, 600);
    EXPECT_GT(idle, 50) << "the idle start was played";
}

// The binoculars draw the played model of the tuition video: their picture differs from the
// same frame with the model left out.
TEST(RecorderInUse, TheBinocularsShowThePlayedTuitionModel) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "options.default_showBinoculars = 1\n", 20));
    ASSERT_TRUE(s.started());
    s.frames(100);
    ASSERT_NE(g_binoculars, nullptr);
    ASSERT_TRUE(call("func_menu_tuitionVideoBrowser"));
    ASSERT_TRUE(call("func_tuitionVideoBrowser_start"));
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_EQ(r->recordingState, vxFlightRecorder::playing);
    s.frames(300);
    r->pause();
    s.frame(true);
    ASSERT_TRUE(g_binoculars->drewTarget);
    const frameCapture::picture with = frameCapture::lastFrame();
    // The same list of played models, drawn as nothing.
    auto list = [](bool drawn) {
        std::vector<vxInstrumentFeed::recordedModel> out;
        for (auto& m : g_flightRecorder->models) {
            vxFlightRecorderModel* model = m.get();
            vxInstrumentFeed::recordedModel e;
            e.target = model;
            e.position = model->getPosition();
            e.scale = model->geometryScale;
            e.draw = drawn ? std::function<void()>([model] { model->renderBothPasses(); }) : [] {};
            out.push_back(e);
        }
        return out;
    };
    vxInstrumentFeed::setRecordedModels([list] { return list(false); });
    s.frame(true);
    ASSERT_TRUE(g_binoculars->drewTarget);
    const frameCapture::picture without = frameCapture::lastFrame();
    vxInstrumentFeed::setRecordedModels([list] { return list(true); });
    ASSERT_EQ(with.width, without.width);
    const int x0 = int(g_binoculars->position.x) + 4, y0 = int(g_binoculars->position.y) + 4;
    const int x1 = int(g_binoculars->position.x + g_binoculars->size.x) - 4,
              y1 = int(g_binoculars->position.y + g_binoculars->size.y) - 20;
    int differing = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, with.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, with.width); ++x) {
            const uint8_t *a = with.at(x, y), *b = without.at(x, y);
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30) ++differing;
        }
    frameCapture::keep(with, "binoculars_played");
    EXPECT_GT(differing, 200) << "of " << (x1 - x0) * (y1 - y0);
}
