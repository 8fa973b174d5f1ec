/*
 * Exercises saving, listing, loading and deleting recordings through the two dialogs, and the text
 * and header helpers behind them. The dialog tests start the program on a temporary user folder,
 * call the dialogs' script functions by name, fill edit boxes or select a tree item, and then
 * check the tree, the files on disk and the recorder. Both dialogs keep their list in an element
 * called tree_files, so a null tree() tells that neither is open. The long test is one chain: the
 * file it saves is later copied, listed and offered again by the save dialog.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/recorder/vxRecordingFile.h"
#include "app/recorder/vxRecordingsDialogs.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/core/loadingScreenTrace.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/engine/gui/guiImageTest.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

// Looked up afresh on each call, as a closed dialog takes its tree with it; a missing element and
// one of another type both give null.
simGuiTreeViewBox* tree() { return dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("tree_files")); }

void setText(const char* name, const std::string& text) {
    simGuiElement* e = g_guiManager->getElement(name);
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
}

bool callDialogScript(const char* function) { return g_scriptManager->callGlobalFunction(function, {}); }

std::vector<std::string> childTexts(const simGuiTreeViewBoxItem* item) {
    std::vector<std::string> out;
    for (const simGuiTreeViewBoxItem* c : item->children) out.push_back(c->text);
    return out;
}

}  // namespace

TEST(RecordingsTree, TextsOfTimesSizesAndFileNames) {
    // treeTime shows minutes, seconds and hundredths: 3723456 ms is 1 h 2 min 3.456 s and gives
    // 02:03:45, without the hour and the last 6 ms. Sizes are cut to whole KB of 1024 bytes, so
    // 2047 gives 1 and 1023 gives 0. In file names spaces and the slash become underscores, so
    // "../up" yields no path separator.
    EXPECT_EQ(vxRecordingsDialogs::treeTime(3723456), "02:03:45");
    EXPECT_EQ(vxRecordingsDialogs::treeTime(0), "00:00:00");
    EXPECT_EQ(vxRecordingsDialogs::sizeText(2047), "Size: 1 KB");
    EXPECT_EQ(vxRecordingsDialogs::sizeText(1023), "Size: 0 KB");
    EXPECT_EQ(vxRecordingsDialogs::recordingFileName("Flight #1 (new)"), "Flight_#1_(new).vxr");
    EXPECT_EQ(vxRecordingsDialogs::recordingFileName("My recording"), "My_recording.vxr");
    EXPECT_EQ(vxRecordingsDialogs::recordingFileName("../up"), ".._up.vxr");
}

// The header as the dialogs read it: a fresh one is empty and of the running program's version;
// a model or flying-site index out of range gives an empty selection (variant and scheme
// "Default") or an empty name. A save without texts of its own has the save's defaults.
TEST(RecordingsTree, HeaderAccessorsAndTheSaveDefaults) {
    vxRecordingHeader fresh;
    EXPECT_EQ(fresh.getTitle(), "");
    EXPECT_EQ(fresh.getPilotName(), "");
    EXPECT_EQ(fresh.getDescription(), "");
    EXPECT_EQ(fresh.getModelCount(), 0);
    EXPECT_EQ(fresh.length, 0.0f);
    EXPECT_EQ(fresh.uncompressedSize, 0);

    vxRecordingBody body;
    body.models.push_back(recordedModelFixture());
    body.models.push_back(recordedModelFixture());
    body.models.back()->modelSelection = zarnModelSelection("kestrelHeli", "Trainer", "red");
    body.flyingSites.push_back({"flyingField", 0, 100});
    vxRecordingHeader h = vxRecordingFile::makeHeader(body, {"Loops", "Ann", "Two loops"}, simVersion(2, 0, 'a'));
    EXPECT_EQ(h.getTitle(), "Loops");
    EXPECT_EQ(h.getPilotName(), "Ann");
    EXPECT_EQ(h.getDescription(), "Two loops");
    ASSERT_EQ(h.getModelCount(), 2);
    EXPECT_EQ(h.getModel(1), zarnModelSelection("kestrelHeli", "Trainer", "red"));
    EXPECT_EQ(h.getModel(0).modelName, "pittsSpecial");
    // With two models the valid indices are 0 and 1, so 2 is the first past the end; for the
    // single site below it is 1.
    for (int outside : {-1, 2, 1000}) EXPECT_EQ(h.getModel(outside), zarnModelSelection("", "Default", "Default")) << outside;
    EXPECT_EQ(h.getFlyingSite(0), "flyingField");
    for (int outside : {-1, 1, 1000}) EXPECT_EQ(h.getFlyingSite(outside), "") << outside;

    const vxRecordingSaveInfo defaults;
    EXPECT_EQ(defaults.title, "My recording");
    EXPECT_EQ(defaults.pilotName, "Corvane pilot");
    EXPECT_EQ(defaults.description, "No description");
}

// Saving through the save dialog, listing and loading through the load dialog, sub-folders kept,
// deleting with the question, in the running program.
TEST(RecordingsDialogs, SaveListLoadAndDeleteInTheProgram) {
    testSupport::tempFolder user;
    // Every frame is drawn, so lastFrame() below holds the dialog as it stands after the latest
    // s.frames call.
    flightSession s(recorderProgram(user.path(), "", 1));
    ASSERT_TRUE(s.started());
    s.frames(60);  // past the loading screen's fade-out: a pilot opens the dialogs from the menu
    vxFlightRecorder* r = g_flightRecorder;
    r->models.push_back(recordedModelFixture());
    r->flyingSites.push_back({"flyingField", 0, 200});
    // Set by hand, as the fixture's frames end at 200 ms: 20000 ms is the 00:20:00, twenty
    // seconds, expected in the list.
    r->recordingLength = 20000;

    ASSERT_TRUE(callDialogScript("flightRecorder_save"));
    ASSERT_NE(tree(), nullptr);
    EXPECT_EQ(g_guiManager->getElement("edit_filename")->getText(), "New recording");
    setText("edit_filename", "");
    ASSERT_TRUE(callDialogScript("func_saveRecording_save"));
    EXPECT_NE(tree(), nullptr) << "an empty name is refused and the dialog stays";
    setText("edit_filename", "Flight #1 (new)");
    setText("edit_pilot", "Test pilot");
    setText("edit_description", "Two loops");
    ASSERT_TRUE(callDialogScript("func_saveRecording_save"));
    EXPECT_EQ(tree(), nullptr) << "the dialog closed";
    const std::string folder = vxRecordingsDialogs::recordingsFolder();
    ASSERT_TRUE(platformFiles::fileExists(folder + "Flight_#1_(new).vxr"));
    EXPECT_FALSE(platformFiles::fileExists(folder + ".vxr"));
    platformFiles::createFolder(folder + "club");
    // A byte-for-byte copy has the same header and so the same title; only the path tells the two
    // entries apart.
    testSupport::writeFile(folder + "club/copy.vxr", testSupport::readFile(folder + "Flight_#1_(new).vxr"));

    s.frames(2);
    ASSERT_TRUE(callDialogScript("flightRecorder_load"));
    ASSERT_NE(tree(), nullptr);
    ASSERT_EQ(tree()->root->getChildCount(), 2);
    const simGuiTreeViewBoxItem* first = tree()->root->getChild(0);
    // The entry shows the title as typed, with its spaces, while data[0] carries the path below
    // the recordings folder, with underscores and, for the copy, the sub-folder.
    EXPECT_EQ(first->text, "Flight #1 (new) | 00:20:00 | Test pilot");
    EXPECT_EQ(first->data[0].text, "Flight_#1_(new).vxr");
    std::vector<std::string> lines = childTexts(first);
    // One model and one site take a line each, so the list has at least ten lines, as the damaged
    // file's does further down; the fixed indices below rely on that layout.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Filename: Flight_#1_(new)");
    EXPECT_EQ(lines[1], "Size: 0 KB");
    EXPECT_EQ(lines[2], "Pilot: Test pilot");
    EXPECT_EQ(lines[5], "Model: pittsSpecial");
    EXPECT_EQ(lines[6], "Flying site: flyingField");
    EXPECT_EQ(lines[8], "Two loops");
    EXPECT_EQ(tree()->root->getChild(1)->data[0].text, "club/copy.vxr");
    s.frames(2);
    EXPECT_EQ(loadingScreenDrawn(*s.app), std::vector<std::string>());
    frameCapture::keep(frameCapture::lastFrame(), "loadDialog");
    guiTest::compareWithReferenceFile(frameCapture::lastFrame().rgb, 800, 600,
                                      std::string(CORVANE_SOURCE_DIR) + "/tests/app/recorder/reference/load_dialog.png",
                                      "load_dialog");

    // The sub-folder's recording loads.
    tree()->setSelectedItem(tree()->root->getChild(1), false, false);
    // Emptied first, so that the one model counted afterwards can only have come from the file.
    r->clear();
    ASSERT_TRUE(callDialogScript("func_loadRecording_load"));
    EXPECT_EQ(tree(), nullptr);
    EXPECT_EQ(r->getModelCount(), 1);
    EXPECT_EQ(r->currentFileName, "copy.vxr");
    EXPECT_EQ(r->getDescription(), "Two loops");

    // Delete with the question. A damaged recording beside them is listed with a fresh header.
    testSupport::writeFile(folder + "zz_damaged.vxr", "not a recording");
    ASSERT_TRUE(callDialogScript("flightRecorder_load"));
    ASSERT_EQ(tree()->root->getChildCount(), 3);
    const simGuiTreeViewBoxItem* damaged = tree()->root->getChild(2);
    EXPECT_EQ(damaged->text, " | 00:00:00 | ");
    EXPECT_EQ(childTexts(damaged), (std::vector<std::string>{"Filename: zz_damaged", "Size: 0 KB", "Pilot: ",
                                                              "Time: 00:00:00", "", "No models", "No flying sites", "",
                                                              "", ""}));
    tree()->setSelectedItem(tree()->root->getChild(1), false, false);
    // Deleting takes two calls: the first asks, the second removes the file and its item. The test
    // calls the second itself instead of answering the question box.
    ASSERT_TRUE(callDialogScript("func_loadRecording_delete"));
    ASSERT_TRUE(callDialogScript("func_loadRecording_deleteConfirmed"));
    EXPECT_FALSE(platformFiles::fileExists(folder + "club/copy.vxr"));
    EXPECT_EQ(tree()->root->getChildCount(), 2);
    platformFiles::deleteFile(folder + "zz_damaged.vxr");
    // Loading closed its dialog by itself, but after a delete it stays open, so it is destroyed
    // here before the save dialog brings a tree of the same name.
    g_scriptManager->runString("destroyCollection(\"loadRecordingCollection\")");

    // The save dialog selects the recording last loaded and offers its texts.
    r->currentFileName = "Flight_#1_(new).vxr";
    ASSERT_TRUE(callDialogScript("flightRecorder_save"));
    // The title from the header is offered, not the file name with its underscores.
    EXPECT_EQ(g_guiManager->getElement("edit_filename")->getText(), "Flight #1 (new)");
    EXPECT_EQ(g_guiManager->getElement("edit_pilot")->getText(), "Test pilot");
    s.frames(2);
    EXPECT_EQ(loadingScreenDrawn(*s.app), std::vector<std::string>());
    frameCapture::keep(frameCapture::lastFrame(), "saveDialog");
    guiTest::compareWithReferenceFile(frameCapture::lastFrame().rgb, 800, 600,
                                      std::string(CORVANE_SOURCE_DIR) + "/tests/app/recorder/reference/save_dialog.png",
                                      "save_dialog");
}

// Deleting from the load dialog: a recording removed outside the program after the question was
// asked leaves the list all the same.
TEST(RecordingsDialogs, AConfirmedDeleteTakesTheItemOfARecordingAlreadyGone) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "", 1));
    ASSERT_TRUE(s.started());
    s.frames(60);
    const std::string folder = vxRecordingsDialogs::recordingsFolder();
    // Nothing has been saved in this session, so the folder is made here before files are written
    // into it.
    platformFiles::createFolder(folder);
    std::string bytes;
    ASSERT_TRUE(vxRecordingFile::compose(recordingFixture(), {"Kept", "Pilot", ""}, simVersion(), bytes));
    // Both files get the same bytes, so their titles are equal and select() has to go by file
    // name.
    for (const char* name : {"gone.vxr", "kept.vxr"}) testSupport::writeFile(folder + name, bytes);

    ASSERT_TRUE(callDialogScript("flightRecorder_load"));
    ASSERT_EQ(tree()->root->getChildCount(), 2);
    // False means no entry has that path, which stops the test before a delete could act on
    // another selection.
    auto select = [](const std::string& file) {
        for (int i = 0; i < tree()->root->getChildCount(); ++i)
            if (tree()->root->getChild(i)->data[0].text == file) {
                tree()->setSelectedItem(tree()->root->getChild(i), false, false);
                return true;
            }
        return false;
    };
    ASSERT_TRUE(select("gone.vxr"));
    ASSERT_TRUE(callDialogScript("func_loadRecording_delete"));
    ASSERT_NE(g_guiManager->getElement("messageBox_dialog"), nullptr) << "the question is asked";
    // The file goes while the question is open, so the tree still lists it; the confirmed step
    // must then drop the item though there is no file left to delete.
    ASSERT_TRUE(platformFiles::deleteFile(folder + "gone.vxr"));
    ASSERT_TRUE(callDialogScript("func_loadRecording_deleteConfirmed"));
    ASSERT_EQ(tree()->root->getChildCount(), 1);
    EXPECT_EQ(tree()->root->getChild(0)->data[0].text, "kept.vxr");
}
