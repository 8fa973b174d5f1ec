/*
 * Drives the installer's dialog object without a real window: a recording view takes the screen's
 * place, a sandbox supplies the program, user and download folders, and the time is a plain number
 * handed to each update. Most tests put packages and a manifest into the downloads, run the dialog
 * from OnInitDialog through repeated OnUpdate calls until one returns false, then check the files
 * on disk, the recorded view and the dialog's result fields. The last test gives the dialog a
 * watch on a living process and so checks the waiting phase instead.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "installer/CcorvaneUpdateInstallerDlg.h"
#include "tests/installer/installerTestSupport.h"
#include "tests/installer/testPackageWriter.h"

namespace tpw = testPackageWriter;

namespace {

// Records what the dialog shows and answers its question as told.
class recordingView : public installerView {
public:
    void setBar(int control, int position) override { bars[control] = position; }
    void setText(int control, const std::string& text) override { texts[control] = text; }
    bool askYesNo(const std::string& text, const std::string& caption) override {
        questions.push_back(caption + ": " + text);
        return answer;
    }
    // The caption is dropped here, so checks on messages see the text alone, while a question is
    // stored as caption and text in one string.
    void showMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
    void restore() override { ++restores; }
    void redrawNow() override { ++redraws; }

    // Bars and texts keep just the last value for each control, so a test sees the state at the
    // end of a run; questions and messages are kept in order.
    std::map<int, int> bars;
    std::map<int, std::string> texts;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    // Has to be set before the run, because askYesNo returns it at once.
    bool answer = true;
    int restores = 0;
    int redraws = 0;
};

std::string goodPackage(const std::string& fileName, const std::string& data) {
    return tpw::package({"/Program Folder/models"}, {{"/Program Folder/models/" + fileName, data}});
}

// Runs the dialog from its start until it ends (the simulator has already ended).
void runToEnd(CcorvaneUpdateInstallerDlg& dialog) {
    // The clock moves 100 ms a call for 70 seconds, longer than the minute after which the dialog
    // gives up waiting, so a dialog that merely waits still ends inside the loop.
    dialog.OnInitDialog(1000);
    for (uint32_t t = 1000; t < 1000 + 70000; t += 100)
        if (!dialog.OnUpdate(t)) return;
    // FAIL leaves this function only; the calling test goes on to its own checks.
    FAIL() << "the dialog did not end";
}

// Members are built in the order they are declared, so box, view and ended must stay above dialog,
// whose initialiser uses them.
struct fixture {
    installerSandbox box;
    recordingView view;
    // No program has this path and the process id is 0, so the watch finds nothing running and the
    // installation can begin.
    simulatorWatch ended{"/nonexistent/CorvaneSim", 0};
    std::string trace;
    CcorvaneUpdateInstallerDlg dialog{box.program, box.user, ended, view};
    fixture() {
        // The callback holds this fixture's address, so a fixture must not be copied or moved.
        dialog.trace = [this](const std::string& t) { trace += t; };
    }
    std::string installedList() const { return testSupport::readFile(box.user + "/Settings/installedUpdates.crv"); }
};

}  // namespace

TEST(InstallerDialog, InstallsTheManifestAndReportsTheFailedPackage) {
    fixture f;
    f.box.putPackage("one.crv", goodPackage("one.txt", "one"));
    f.box.putPackage("bad.crv", "not a package at all, not even a header");
    f.box.putPackage("two.crv", goodPackage("two.txt", "two"));
    // The damaged package lies between two good ones, so two.crv shows that a failure does not
    // stop the rest. These lines end in CR LF, while the installed list is expected with plain LF.
    f.box.putPackage("update_manifest.crv", "one.crv;01/02/09;12;\r\nbad.crv;02/02/09;1;\r\ntwo.crv;03/02/09;7;\r\n");
    testSupport::writeFile(f.box.user + "/Settings/installedUpdates.crv", "old.crv;01/01/08;5;\n");
    runToEnd(f.dialog);

    EXPECT_EQ(testSupport::readFile(f.box.program + "models/one.txt"), "one");
    EXPECT_EQ(testSupport::readFile(f.box.program + "models/two.txt"), "two");
    // New records follow the one already there, in manifest order, and the failed package gets
    // none.
    EXPECT_EQ(f.installedList(), "old.crv;01/01/08;5;\none.crv;01/02/09;12;\ntwo.crv;03/02/09;7;\n");
    ASSERT_EQ(f.dialog.failedEntries.size(), 1u);
    EXPECT_EQ(f.dialog.failedEntries[0].entry.fileName, "bad.crv");
    ASSERT_EQ(f.view.messages.size(), 1u);
    EXPECT_NE(f.view.messages[0].find("bad.crv"), std::string::npos) << f.view.messages[0];
    // Every downloaded package and the manifest are deleted, the failed one included.
    std::vector<platformFiles::entry> left;
    platformFiles::listFolder(f.box.downloads, "*", left);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(f.view.restores, 1);
    // Comparing the position with 0 demands that the trace begins with this text, not just that it
    // contains it.
    EXPECT_EQ(f.trace.find("Waiting for executable to become accessible...\nStarting update installation...\n"
                           "loading manifest...checking updates...installing updates...install: "),
              0u)
        << f.trace;
    EXPECT_NE(f.trace.find("updating log...done..."), std::string::npos) << f.trace;
}

TEST(InstallerDialog, OverallProgressFollowsThePackages) {
    fixture f;
    f.box.putPackage("one.crv", goodPackage("one.txt", "one"));
    f.box.putPackage("two.crv", tpw::package({}, {{"/Program Folder/a", "a"}, {"/Program Folder/b", "b"}}));
    f.box.putPackage("update_manifest.crv", "one.crv;d;1;\ntwo.crv;d;1;\n");
    runToEnd(f.dialog);
    // Package two of two with two files: its current value ends at 15 + 85 * 1 / 2 = 57.5.
    EXPECT_EQ(f.view.bars[installerView::currentBar], 57);
    EXPECT_EQ(f.view.bars[installerView::allBar], 78);  // (0.575 + 1) / 2, below 100
    // The bars cut the fraction off while the texts keep one decimal: 78.75 becomes 78 in the bar
    // and 78.8 in the text.
    EXPECT_EQ(f.view.texts[installerView::currentText], "Current update: 57.5% completed");
    EXPECT_EQ(f.view.texts[installerView::allText], "All updates: 78.8% completed");
    EXPECT_GT(f.view.redraws, 8);
}

TEST(InstallerDialog, WithoutAManifestAsksAndInstallsWhatTheFolderHolds) {
    struct manualCase { bool answer; bool installs; };
    for (const manualCase c : {manualCase{true, true}, manualCase{false, false}}) {
        fixture f;
        f.view.answer = c.answer;
        std::string package = goodPackage("found.txt", std::string(2500, 'x'));
        f.box.putPackage("found.crv", package);
        runToEnd(f.dialog);
        ASSERT_EQ(f.view.questions.size(), 1u);
        EXPECT_EQ(f.view.questions[0], "Manual update install: Do you wish to install updates manually?");
        EXPECT_EQ(platformFiles::fileExists(f.box.program + "models/found.txt"), c.installs);
        // Found packages carry no date and their size in thousands of bytes.
        std::string expected = c.installs ? "found.crv;00/00/00;" + std::to_string(package.size() / 1000) + ";\n" : "";
        EXPECT_EQ(f.installedList(), expected);
        // "No" leaves the packages where they are.
        EXPECT_EQ(platformFiles::fileExists(f.box.downloads + "/found.crv"), !c.answer);
    }
}

TEST(InstallerDialog, AnEmptyManifestInstallsNothingAndDeletesThePackages) {
    fixture f;
    f.box.putPackage("left.crv", goodPackage("left.txt", "x"));
    // A manifest that lists nothing differs from having no manifest: the user is not asked, and
    // left.crv is deleted although it was not installed.
    f.box.putPackage("update_manifest.crv", "");
    runToEnd(f.dialog);
    EXPECT_TRUE(f.view.questions.empty());
    EXPECT_FALSE(platformFiles::fileExists(f.box.program + "models/left.txt"));
    EXPECT_FALSE(platformFiles::fileExists(f.box.downloads + "/left.crv"));
    EXPECT_FALSE(platformFiles::fileExists(f.box.user + "/Settings/installedUpdates.crv"));
    EXPECT_TRUE(f.view.messages.empty());
}

TEST(InstallerDialog, TheInstalledListIsWrittenEvenWithoutItsFolder) {
    fixture f;
    // The folder can be removed only once it is empty, so the file in it goes first.
    platformFiles::deleteFile(f.box.user + "/Settings/options.sim");
    platformFiles::removeEmptyFolder(f.box.user + "/Settings");
    f.box.putPackage("one.crv", goodPackage("one.txt", "one"));
    f.box.putPackage("update_manifest.crv", "one.crv;01/02/09;12");  // last line without LF or ';'
    runToEnd(f.dialog);
    // The last field counts only when a ';' closes it: the 12 is lost and the size is written
    // empty, yet the package is installed and recorded.
    EXPECT_EQ(f.installedList(), "one.crv;01/02/09;;\n");
}

// A list that cannot be replaced (a folder where the file should be) or cannot be read (a link
// that leads round in a circle) is reported and left as it was.
TEST(InstallerDialog, AnUnwritableInstalledListIsReported) {
    for (bool loop : {false, true}) {
        fixture f;
        const std::string list = f.box.user + "/Settings/installedUpdates.crv";
        if (loop) {
            // The relative target is looked up in the link's own folder, where it names the link
            // itself, so opening it fails with ELOOP.
            ASSERT_EQ(::symlink("installedUpdates.crv", list.c_str()), 0);
        } else {
            // This makes the list's own name a folder too; with x inside, it cannot be replaced by
            // a file or removed as an empty folder.
            platformFiles::createFolder(list + "/x");
        }
        f.box.putPackage("one.crv", goodPackage("one.txt", "one"));
        f.box.putPackage("update_manifest.crv", "one.crv;01/02/09;12;\n");
        runToEnd(f.dialog);
        EXPECT_TRUE(f.dialog.logFailed) << loop;
        ASSERT_EQ(f.view.messages.size(), 1u);
        EXPECT_NE(f.view.messages[0].find("could not be written"), std::string::npos);
        struct stat st {};
        // lstat looks at the link itself; stat would follow the circle and fail.
        ASSERT_EQ(::lstat(list.c_str(), &st), 0);
        EXPECT_TRUE(loop ? S_ISLNK(st.st_mode) : S_ISDIR(st.st_mode)) << "the list was replaced";
    }
}

TEST(InstallerDialog, WaitsForTheSimulatorAndGivesUpAfterAMinute) {
    installerSandbox box;
    recordingView view;
    // This test program stands for the simulator: it runs and it is its own program file.
    char self[4096] = {};
    // readlink writes no terminating zero; the zeroed array and the one byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    simulatorWatch running(self, getpid());
    box.putPackage("one.crv", goodPackage("one.txt", "one"));
    box.putPackage("update_manifest.crv", "one.crv;d;1;\n");
    CcorvaneUpdateInstallerDlg dialog(box.program, box.user, running, view);
    std::string trace;
    dialog.trace = [&](const std::string& t) { trace += t; };
    dialog.OnInitDialog(5000);
    EXPECT_TRUE(dialog.OnUpdate(5400));
    EXPECT_TRUE(view.texts.empty());  // nothing is tried in the first 500 ms
    EXPECT_TRUE(dialog.OnUpdate(5600));
    EXPECT_EQ(view.texts[installerView::currentText], "Waiting for executable to become accessible...");
    // Exactly 60000 ms after the start at 5000 the dialog still waits; one millisecond more and it
    // gives up.
    EXPECT_TRUE(dialog.OnUpdate(65000));
    EXPECT_FALSE(dialog.OnUpdate(65001));
    EXPECT_TRUE(dialog.timedOut);
    EXPECT_FALSE(dialog.installStarted);
    ASSERT_EQ(view.messages.size(), 1u);
    // Giving up leaves the downloads in place, unlike a finished run, which deletes them.
    EXPECT_TRUE(platformFiles::fileExists(box.downloads + "/one.crv"));
    EXPECT_FALSE(platformFiles::fileExists(box.program + "models/one.txt"));
}
