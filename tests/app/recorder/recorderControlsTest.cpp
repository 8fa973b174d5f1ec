#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "engine/render/simGraphics.h"
#include "app/core/zarnOptions.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecordingsDialogs.h"
#include "app/screens/vxQuickMenu.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/headlessSimulator.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/support/testSupport.h"
#include "tests/support/wavWriter.h"
#include "tools/flightRunner/flightRunner.h"

// The recorder's panel and tuition bar as a pilot works them in the running program: each
// control shows the state it controls, a tuition video plays as it was made, every site change
// is recorded, and a recording that cannot be opened is reported.
namespace {

bool callRecorder(const char* function, const std::vector<std::string>& arguments = {}) {
    return g_scriptManager->callGlobalFunction(function, arguments);
}

simGuiElement* recorderControl(const char* name) { return g_guiManager->getElement(name); }

float recorderValue(const char* name) {
    simGuiElement* e = recorderControl(name);
    return e ? e->getValue() : -1;
}

std::string recorderText(const char* name) {
    simGuiElement* e = recorderControl(name);
    return e ? e->getText() : "(missing)";
}

// The pilot's mouse on a control: a moment to reach it (buttons ignore clicks in their first
// 250 ms and the bars fade in), then a move to its middle and a click.
void clickControl(flightSession& s, const char* name) {
    simGuiElement* e = recorderControl(name);
    ASSERT_NE(e, nullptr) << name;
    postMouseMoveTo(int(e->getX() + e->getWidth() / 2), int(e->getY() + e->getHeight() / 2));
    s.frames(60);
    ASSERT_TRUE(g_guiManager->isElement(e) && e->isVisible()) << name;
    clickMouseButton([&s](int n) { s.frames(n); });
}

// A slider of the panel moved to a value, as a drag leaves it.
void slideTo(const char* name, int value) {
    simGuiElement* e = recorderControl(name);
    ASSERT_NE(e, nullptr) << name;
    e->setValueAndNotify(value, true);
}

bool heardMessage(const zarnApplication& app, const std::string& text) {
    for (int i = 0; i < app.getMessageCount(); ++i)
        if (const simMessageLogEntry* m = app.getMessage(i))
            if (m->text.find(text) != std::string::npos) return true;
    return false;
}

// A recording of `length` ms written into a file, with a commentary of 60 s beside it when
// `commentary` names one.
void writeRecordingFile(const std::string& path, float length, const std::string& commentary = std::string()) {
    vxRecordingBody body = recordingFixture();
    body.length = length;
    body.flyingSites.front().endTime = length;
    body.commentaryFolder.clear();
    body.commentaryFile = commentary;
    std::string bytes;
    ASSERT_TRUE(vxRecordingFile::compose(body, {"Lesson", "Instructor", "Watch"}, simVersion(), bytes));
    testSupport::writeFile(path, bytes);
    if (!commentary.empty())
        testSupport::writeFile(utils::getFolder(path) + commentary, wavWriter::file(1, 8000, 16, 8000 * 60));
}

}  // namespace

// The panel left at twice the speed in red; a tuition video then plays in real time, untinted,
// with its commentary; its bar's play box offers the pause while it plays; back on the panel,
// the loop box, the speed box and the colour are those in force.
TEST(RecorderControls, ATuitionVideoPlaysAsItWasMadeAndThePanelShowsWhatIsInForce) {
    testSupport::tempFolder user;
    flightRunOptions o = recorderProgram(user.path(), "options.default_showController = 0\n", 10);
    o.transmitter = standardFlightScript();
    o.frameMs = 20;
    flightSession s(o);
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_TRUE(callRecorder("flightRecorder_open"));
    slideTo("flightRecorder_slider_speed", 200);
    slideTo("flightRecorder_colour_G", 0);
    slideTo("flightRecorder_colour_B", 0);
    ASSERT_FLOAT_EQ(r->playbackSpeed, 2.0f);
    EXPECT_EQ(recorderText("flightRecorder_speed"), "2.0");
    const simColour red = r->playbackColour;
    ASSERT_EQ(red.green, 0);

    const std::string video = user.file("lesson.vxr");
    writeRecordingFile(video, 20000, "lesson.wav");
    ASSERT_TRUE(callRecorder("func_menu_tuitionVideoBrowser"));
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(recorderControl("treeVideos"));
    ASSERT_NE(tree, nullptr);
    simGuiTreeViewBoxItem* selected = tree->getSelectedItem(true, true);
    ASSERT_NE(selected, nullptr);
    selected->data[0].text = video;  // the selected video is the one written above
    ASSERT_TRUE(callRecorder("func_tuitionVideoBrowser_start"));
    ASSERT_EQ(r->recordingState, vxFlightRecorder::playing);
    EXPECT_FLOAT_EQ(r->playbackSpeed, 1.0f);
    EXPECT_TRUE(bool(r->commentaryInstance)) << "the commentary plays";
    const simColour drawn = r->drawnTint();
    EXPECT_EQ(drawn.red, 255);
    EXPECT_EQ(drawn.green, 255);
    EXPECT_EQ(drawn.blue, 255);
    EXPECT_EQ(drawn.alpha, 255);
    const float before = r->currentTime;
    s.frames(100);
    EXPECT_NEAR(r->currentTime - before, 2000, 200) << "two seconds of playback in two seconds";
    EXPECT_EQ(recorderValue("flightRecorder_tuitionMode_play"), 1) << "playing: the box offers the pause";

    clickControl(s, "flightRecorder_tuitionMode_play");
    EXPECT_EQ(r->recordingState, vxFlightRecorder::paused);
    EXPECT_EQ(recorderValue("flightRecorder_tuitionMode_play"), 0);
    clickControl(s, "flightRecorder_tuitionMode_play");
    EXPECT_EQ(r->recordingState, vxFlightRecorder::playing);
    EXPECT_EQ(recorderValue("flightRecorder_tuitionMode_play"), 1);

    clickControl(s, "flightRecorder_tuitionMode_stop");
    EXPECT_EQ(r->panelState, vxFlightRecorder::closed);
    ASSERT_TRUE(callRecorder("func_tuitionVideoBrowser_finished"));
    ASSERT_TRUE(callRecorder("flightRecorder_open"));
    EXPECT_EQ(recorderValue("flightRecorder_loop"), r->loopPlayback ? 1 : 0);
    EXPECT_FLOAT_EQ(r->playbackSpeed, 1.0f);
    EXPECT_EQ(recorderText("flightRecorder_speed"), "1.0");
    EXPECT_EQ(recorderValue("flightRecorder_slider_speed"), 100);
    EXPECT_TRUE(r->drawnTint() == red) << "the panel's colour is the pilot's again";
}

// Without a transmitter the simulation is held: Record still records, and the label says so;
// a scrub pauses and the play box offers play; a click on it plays on.
TEST(RecorderControls, EveryControlShowsTheStateItControls) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "", 10));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_TRUE(callRecorder("flightRecorder_open"));

    clickControl(s, "flightRecorder_record");
    ASSERT_EQ(r->recordingState, vxFlightRecorder::recordingState_);
    s.frames(30);
    EXPECT_EQ(r->recordingLength, 0) << "held: time stands still";
    EXPECT_EQ(recorderValue("flightRecorder_record"), 1);
    EXPECT_EQ(recorderText("flightRecorder_label"), "[REC: 00:00:00]");
    clickControl(s, "flightRecorder_record");
    EXPECT_EQ(r->recordingState, vxFlightRecorder::idle);
    EXPECT_EQ(recorderValue("flightRecorder_record"), 0);
    EXPECT_EQ(recorderText("flightRecorder_label"), "[idle]");

    writeRecordingFile(user.file("flight.vxr"), 20000);
    ASSERT_TRUE(r->load(user.file("flight.vxr")));
    clickControl(s, "flightRecorder_play");
    ASSERT_EQ(r->recordingState, vxFlightRecorder::playing);
    EXPECT_EQ(recorderValue("flightRecorder_play"), 1);
    ASSERT_TRUE(callRecorder("flightRecorder_status_onScrub", {"flightRecorder_status", "0.5"}));
    EXPECT_EQ(r->recordingState, vxFlightRecorder::paused);
    EXPECT_NEAR(r->currentTime, 10000, 1);
    EXPECT_EQ(recorderValue("flightRecorder_play"), 0) << "paused: the box offers play";
    s.frames(20);
    EXPECT_EQ(recorderValue("flightRecorder_play"), 0);
    clickControl(s, "flightRecorder_play");
    EXPECT_EQ(r->recordingState, vxFlightRecorder::playing);
    EXPECT_EQ(recorderValue("flightRecorder_play"), 1);
}

// Choosing the recorder from the menu while its panel is open leaves the panel as the pilot set
// it: the view mode, the playback speed and the open speed drop-down stay.
TEST(RecorderControls, OpeningTheOpenPanelAgainKeepsItsSettings) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "", 10));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    ASSERT_TRUE(callRecorder("flightRecorder_open"));
    ASSERT_EQ(r->viewMode, 0);
    clickControl(s, "flightRecorder_fly");
    ASSERT_EQ(r->viewMode, 1);
    clickControl(s, "flightRecorder_speed");
    slideTo("flightRecorder_slider_speed", 200);
    ASSERT_EQ(r->playbackSpeed, 2.0f);
    simGuiElement* speedSlider = recorderControl("flightRecorder_slider_speed");
    ASSERT_TRUE(speedSlider && speedSlider->isVisible());

    ASSERT_TRUE(callRecorder("flightRecorder_open"));
    s.frames(30);
    EXPECT_EQ(r->panelState, vxFlightRecorder::open_);
    EXPECT_EQ(r->viewMode, 1);
    EXPECT_EQ(r->playbackSpeed, 2.0f);
    EXPECT_TRUE(speedSlider->isVisible()) << "the speed drop-down closed";
    EXPECT_TRUE(recorderControl("flightRecorder_spectate")->isVisible());
}

// A recording that went from the folder after the Load dialog listed it: the pilot is told, the
// recording held before stays.
TEST(RecorderControls, ARecordingThatCannotBeOpenedIsReportedAndTheHeldOneKept) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "", 10));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    writeRecordingFile(user.file("held.vxr"), 20000);
    ASSERT_TRUE(r->load(user.file("held.vxr")));
    const std::string folder = vxRecordingsDialogs::recordingsFolder();
    platformFiles::createFolder(folder);
    writeRecordingFile(folder + "gone.vxr", 5000);
    ASSERT_TRUE(callRecorder("flightRecorder_open"));
    clickControl(s, "flightRecorder_load");
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(recorderControl("tree_files"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->root->getChildCount(), 1);
    ASSERT_TRUE(platformFiles::deleteFile(folder + "gone.vxr"));
    clickControl(s, "button_loadRecording_load");
    EXPECT_TRUE(heardMessage(*s.app, "The recording could not be opened: " + folder + "gone.vxr"));
    EXPECT_EQ(r->currentFileName, "held.vxr");
    EXPECT_FLOAT_EQ(r->recordingLength, 20000);
}

// Files in Recordings that are not recordings, loaded from the Load dialog: the log and the
// pilot's message give one reason, the same in both (a header with no body, or a body that does
// not inflate, is "Decompression failed"; a name's control bytes are blanks), and the recording
// held before stays.
TEST(RecorderControls, AFileThatIsNoRecordingGivesOneReasonInTheLogAndOnTheScreen) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "", 10));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    writeRecordingFile(user.file("held.vxr"), 20000);
    ASSERT_TRUE(r->load(user.file("held.vxr")));
    std::string recording;
    {
        vxRecordingBody body = recordingFixture();
        ASSERT_TRUE(vxRecordingFile::compose(body, {"Lesson", "Instructor", "Watch"}, simVersion(), recording));
    }
    // A model name holding a line break and a forged log line: the reason names it on one line.
    std::string forged;
    {
        vxRecordingBody body = recordingFixture();
        body.models[0]->modelSelection.modelName = "P\nLoading model: forged-done\r";
        ASSERT_TRUE(vxRecordingFile::compose(body, {"Lesson", "Instructor", "Watch"}, simVersion(), forged));
    }
    std::string headerOnly;
    vxRecordingHeader().write(headerOnly);
    std::string garbled = recording;
    for (size_t i = garbled.size() - 24; i < garbled.size(); ++i) garbled[i] = char(0xA5);
    const struct {
        const char* file;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"notes.vxr", "My flying notes: a calm evening, three landings.\n",
         "the header ends early or holds an impossible count"},
        {"headerOnly.vxr", headerOnly, "decompression failed"},
        {"garbled.vxr", garbled, "decompression failed"},
        {"forged.vxr", forged, "a name leaves its folder: P Loading model: forged-done "},
    };
    const std::string folder = vxRecordingsDialogs::recordingsFolder();
    platformFiles::createFolder(folder);
    ASSERT_TRUE(callRecorder("flightRecorder_open"));
    for (const auto& c : cases) {
        testSupport::writeFile(folder + c.file, c.bytes);
        const size_t logged = testSupport::readFile(g_console->getPath()).size();
        clickControl(s, "flightRecorder_load");
        ASSERT_NE(recorderControl("tree_files"), nullptr) << c.file;
        clickControl(s, "button_loadRecording_load");
        const std::string log = testSupport::readFile(g_console->getPath()).substr(logged);
        std::string capitalised = c.reason;
        capitalised[0] = char(std::toupper(static_cast<unsigned char>(capitalised[0])));
        EXPECT_NE(log.find("ERROR: " + capitalised + "\n"), std::string::npos) << c.file << ":\n" << log;
        EXPECT_EQ(log.find("ERROR: ", log.find("ERROR: ") + 1), std::string::npos) << c.file << " has one reason:\n" << log;
        EXPECT_EQ(log.find("\nLoading model"), std::string::npos) << c.file << ":\n" << log;
        EXPECT_TRUE(heardMessage(*s.app, std::string("The recording could not be loaded (") + c.reason + "): " + folder +
                                             c.file))
            << c.file;
        EXPECT_EQ(r->currentFileName, "held.vxr") << c.file;
        EXPECT_FLOAT_EQ(r->recordingLength, 20000) << c.file;
        ASSERT_TRUE(platformFiles::deleteFile(folder + c.file));
    }
}

// Sites changed through the quick menu and Recently used while recording are recorded, and
// playback shows each where it was flown.
TEST(RecorderControls, EverySiteChangeIsRecordedWhicheverPathMadeIt) {
    testSupport::tempFolder user;
    flightRunOptions o = recorderProgram(user.path(), "", 10);
    o.transmitter = standardFlightScript();
    flightSession s(o);
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    // The user's copy of the program's site, with the preview the quick menu shows it by.
    const std::string sites = simResources::getSearchBase(1) + "/Flying sites/";
    const std::string field = std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/flyingField";
    platformFiles::createFolder(sites);
    ASSERT_TRUE(platformFiles::copyFile(field + ".vxf", sites + "copyField.vxf"));
    ASSERT_TRUE(platformFiles::copyFile(field + "preview.dds", sites + "copyFieldpreview.dds"));
    ASSERT_EQ(s.app->currentFlyingSiteName, "flyingField");
    ASSERT_NE(g_quickMenu, nullptr);
    ASSERT_TRUE(callRecorder("flightRecorder_open"));
    clickControl(s, "flightRecorder_record");
    ASSERT_EQ(r->recordingState, vxFlightRecorder::recordingState_);
    s.frames(100);
    // The quick menu: open, Change flying site, the next card, select.
    g_quickMenu->select();
    g_quickMenu->next();
    g_quickMenu->select();
    ASSERT_EQ(g_quickMenu->getPage(), vxQuickMenu::sitePage);
    g_quickMenu->next();
    g_quickMenu->select();
    ASSERT_EQ(s.app->currentFlyingSiteName, "copyField");
    s.frames(100);
    // Recently used: the site before it.
    ASSERT_TRUE(callRecorder("func_menu_onRecentFlyingSite", {"mainMenuBar", "recentFlyingSite1"}));
    ASSERT_EQ(s.app->currentFlyingSiteName, "flyingField");
    s.frames(100);
    clickControl(s, "flightRecorder_record");
    ASSERT_EQ(r->recordingState, vxFlightRecorder::idle);
    ASSERT_EQ(r->getFlyingSiteCount(), 3);
    EXPECT_EQ(r->flyingSites[0].name, "flyingField");
    EXPECT_EQ(r->flyingSites[1].name, "copyField");
    EXPECT_EQ(r->flyingSites[2].name, "flyingField");

    clickControl(s, "flightRecorder_play");
    ASSERT_EQ(r->recordingState, vxFlightRecorder::playing);
    std::vector<std::string> shown;
    for (int i = 0; i < 600 && r->recordingState == vxFlightRecorder::playing; ++i) {
        s.frame(i % 10 == 0);
        if (shown.empty() || shown.back() != s.app->currentFlyingSiteName) shown.push_back(s.app->currentFlyingSiteName);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"flyingField", "copyField", "flyingField"}));
}
