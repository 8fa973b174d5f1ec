#include <gtest/gtest.h>

#include <string>

#include "app/core/zarnOptions.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/recorder/vxTuitionVideoBrowser.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/support/testSupport.h"
#include "tests/support/wavWriter.h"
#include "platform/audio/openal/platformOpenAL.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

flightRunOptions tuitionProgram(const std::string& userFolder) {
    return recorderProgram(userFolder, "options.default_showController = 0\n");
}

bool callTuitionScript(const char* function) { return g_scriptManager->callGlobalFunction(function, {}); }

// A recording of 100 s with a commentary of 60 s (a generated sound in the user's folder).
void attachCommentaryOf60s(const testSupport::tempFolder& user, vxFlightRecorder* r) {
    testSupport::writeFile(user.file("commentary.wav"), wavWriter::file(1, 8000, 16, 8000 * 60));
    r->recordingsFolder = user.path();
    r->models.push_back(recordedModelFixture(2));
    r->recordingLength = 100000;
    r->attachCommentary("anywhere", "commentary.wav");
}

}  // namespace

TEST(TuitionBrowser, FolderTitlesAndPreviousNextWrap) {
    EXPECT_EQ(vxTuitionVideoBrowser::folderTitle("tutorials/English/#0001Basics"), "Basics");
    EXPECT_EQ(vxTuitionVideoBrowser::folderTitle("tutorials/English/#abc"), "");
    EXPECT_EQ(vxTuitionVideoBrowser::folderTitle("tutorials/English/Loops"), "Loops");
    const std::vector<std::string> titles = {"a", "b", "c", "b"};
    struct row {
        std::string last;
        int step, expected;
    };
    for (const row& r : {row{"a", -1, 3}, row{"c", 1, 3}, row{"b", 1, 0}, row{"b", -1, 2}, row{"none", -1, 3},
                         row{"none", 1, 1}})
        EXPECT_EQ(vxTuitionVideoBrowser::stepIndex(titles, r.last, r.step), r.expected) << r.last << r.step;
    EXPECT_EQ(vxTuitionVideoBrowser::stepIndex({"only"}, "only", 1), 0);
}

// Browser, start, looping spectated playback with the transmitter display on, stop back to the
// browser with the show option restored, all without a transmitter.
TEST(TuitionBrowser, AVideoPlaysFromTheBrowserAndStopReturnsToIt) {
    testSupport::tempFolder user;
    flightSession s(tuitionProgram(user.path()));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(callTuitionScript("flightRecorder_open"));  // the standard panel was open before
    ASSERT_TRUE(callTuitionScript("func_menu_tuitionVideoBrowser"));
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeVideos"));
    ASSERT_NE(tree, nullptr);
    ASSERT_GE(tree->root->getChildCount(), 1);
    EXPECT_EQ(tree->root->getChild(0)->text, "Basics");
    ASSERT_FALSE(vxTuitionVideoBrowser::tuitionVideoList.empty());
    EXPECT_EQ(g_guiManager->getElement("label_videoName")->getText(), "First flight");
    EXPECT_EQ(g_zarnOptions->default_lastTuitionVideoPlayed, "First flight");
    ASSERT_TRUE(callTuitionScript("func_tuitionVideoBrowser_start"));
    EXPECT_EQ(g_guiManager->getElement("treeVideos"), nullptr) << "the browser closed";
    vxFlightRecorder* r = g_flightRecorder;
    EXPECT_TRUE(r->tuitionMode);
    EXPECT_EQ(r->viewMode, 1);
    EXPECT_TRUE(r->loopPlayback);
    EXPECT_TRUE(g_zarnOptions->default_showController);
    EXPECT_EQ(g_guiManager->getElement("flightRecorder_tuitionMode_title")->getText(), "First flight");
    EXPECT_TRUE(g_guiManager->getElement("flightRecorder_tuitionMode_dialog")->isVisible());
    EXPECT_FALSE(g_guiManager->getElement("flightRecorderDialog")->isVisible()) << "the tuition bar replaces the panel";
    ASSERT_EQ(r->messages.size(), 4u);
    // Past the end it plays again from the start.
    const float length = r->recordingLength;
    ASSERT_GT(length, 10000);
    bool wrapped = false;
    float before = 0;
    for (int i = 0; i < int(length / 10) + 300; ++i) {
        s.frame(i % 20 == 0);
        if (r->currentTime < before) wrapped = true;
        before = r->currentTime;
        ASSERT_EQ(r->recordingState, vxFlightRecorder::playing) << "at " << r->currentTime;
    }
    EXPECT_TRUE(wrapped);
    ASSERT_TRUE(callTuitionScript("flightRecorder_stop"));
    EXPECT_EQ(r->panelState, vxFlightRecorder::closed);
    EXPECT_FALSE(g_zarnOptions->default_showController) << "restored";
    EXPECT_NE(g_guiManager->getElement("treeVideos"), nullptr) << "the browser opened again";
    ASSERT_TRUE(callTuitionScript("func_tuitionVideoBrowser_finished"));
    EXPECT_EQ(g_guiManager->getElement("treeVideos"), nullptr);
}

TEST(TuitionBrowser, AVideoThatCannotLoadStopsAndSaysSo) {
    testSupport::tempFolder user;
    flightSession s(tuitionProgram(user.path()));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(callTuitionScript("func_menu_tuitionVideoBrowser"));
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("treeVideos"));
    ASSERT_NE(tree, nullptr);
    simGuiTreeViewBoxItem* video = tree->getSelectedItem(true, true);
    ASSERT_NE(video, nullptr);
    video->data[0].text = user.file("missing.vxr");
    ASSERT_TRUE(callTuitionScript("func_tuitionVideoBrowser_start"));
    EXPECT_EQ(g_flightRecorder->recordingState, vxFlightRecorder::idle);
    EXPECT_EQ(g_flightRecorder->panelState, vxFlightRecorder::closed);
    EXPECT_FALSE(g_zarnOptions->default_showController);
}

// A commentary of 60 s: started at 30 s it plays, at 70 s not at all; speed 0.5 stops it and 1.0
// starts it again.
TEST(TuitionCommentary, PlaysInStepWithTheRecordingAtSpeedOne) {
    testSupport::tempFolder user;
    flightSession s(tuitionProgram(user.path()));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    attachCommentaryOf60s(user, r);
    ASSERT_NE(r->commentarySound, nullptr);
    r->recordingState = vxFlightRecorder::paused;
    r->currentTime = 30000;
    r->play();
    ASSERT_TRUE(r->commentaryInstance);
    r->setSpeed(0.5f);
    EXPECT_FALSE(r->commentaryInstance);
    s.frames(20);  // a sound does not start twice within 100 ms
    r->setSpeed(1.0f);
    EXPECT_TRUE(r->commentaryInstance);
    r->pause();
    EXPECT_FALSE(r->commentaryInstance);
    r->currentTime = 70000;
    r->play();
    EXPECT_FALSE(r->commentaryInstance);
    r->attachCommentary("", "../escape.wav");
    EXPECT_EQ(r->commentarySound, nullptr);
}

// The program on OpenAL Soft's loopback device, which plays only as far as a test renders it,
// with a recording of 100 s and a commentary of 60 s attached.
class commentaryOnLoopback : public ::testing::Test {
protected:
    struct loopback {
        loopback() { platformOpenAL::useLoopback(true, 22050); }
        ~loopback() { platformOpenAL::useLoopback(false); }
    } device;
    testSupport::tempFolder user;
    flightSession s{recorderProgram(user.path(), "options.default_soundLibrary = \"OpenAL\"\n")};
    vxFlightRecorder* r = g_flightRecorder;

    void SetUp() override {
        ASSERT_TRUE(s.started());
        ASSERT_NE(platformOpenAL::currentDevice(), nullptr);
        r = g_flightRecorder;
        attachCommentaryOf60s(user, r);
        ASSERT_NE(r->commentarySound, nullptr);
    }
    // Plays from the time given, the recorder paused there before.
    void playFrom(float t) {
        r->recordingState = vxFlightRecorder::paused;
        r->currentTime = t;
        r->play();
    }
    // Renders that many milliseconds of the loopback device.
    void render(int ms) {
        const int frames = 22050 * ms / 1000;
        std::vector<float> out(2 * size_t(frames));
        ASSERT_TRUE(platformOpenAL::currentDevice()->render(out.data(), frames));
    }
};

// The commentary starts at the playback time: its play position is where the recording is when
// it starts, and it plays on from there. A commentary of 60 s starts from 0 to 59.9 s, and not
// after.
TEST_F(commentaryOnLoopback, StartsAtThePlaybackTimeAndPlaysOnFromThere) {
    struct row {
        float start;
        bool plays;
    };
    for (const row& w : {row{0, true}, row{30000, true}, row{59900, true}, row{60000, false}, row{70000, false}}) {
        r->stop();
        s.frames(11);  // a sound does not start twice within 100 ms
        playFrom(w.start);
        ASSERT_EQ(bool(r->commentaryInstance), w.plays) << w.start;
        if (w.plays) { EXPECT_NEAR(r->commentaryInstance->getPlayPosition(), w.start, 1.0f) << w.start; }
    }
    r->stop();
    s.frames(11);
    playFrom(30000);
    ASSERT_TRUE(r->commentaryInstance);
    render(1000);
    EXPECT_NEAR(r->commentaryInstance->getPlayPosition(), 31000, 5.0f);
    r->stop();
}

// While the program is paused the commentary waits where it is, and the next playback step
// resumes it from there.
TEST_F(commentaryOnLoopback, WaitsWhileTheProgramIsPaused) {
    playFrom(30000);
    ASSERT_TRUE(r->commentaryInstance);
    render(500);
    g_application->pause();
    s.frames(2);
    ASSERT_TRUE(r->commentaryInstance);
    EXPECT_TRUE(r->commentaryInstance->isPaused());
    const float recorderTime = r->currentTime;
    s.frames(10);
    EXPECT_EQ(r->currentTime, recorderTime) << "the recording waits too";
    g_application->unpause();
    s.frames(1);
    ASSERT_TRUE(r->commentaryInstance);
    EXPECT_FALSE(r->commentaryInstance->isPaused());
    EXPECT_NEAR(r->commentaryInstance->getPlayPosition(), 30500, 5.0f);
    r->stop();
}
