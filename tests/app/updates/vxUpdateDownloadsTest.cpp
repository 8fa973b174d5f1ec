#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/core/simUpdateObject.h"
#include "tests/app/updates/updatesTestSupport.h"
#include "tests/installer/testPackageWriter.h"

using testSupport::httpRoute;
using testSupport::httpTestServer;

namespace {

updatesProgram::package packageNamed(const std::string& name, const std::string& description, const std::string& date,
                                     size_t bytes) {
    updatesProgram::package p;
    p.name = "models/" + name;
    p.body = httpTestServer::patternBody(bytes) + name;
    p.listingLine = "CLASS=MODEL;FILENAME=models/" + name + ";DESCRIPTION=" + description + ";DATE=" + date +
                    ";SIZE=" + std::to_string(p.body.size() / 1024 + 1);
    return p;
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code e;
    for (const auto& f : std::filesystem::directory_iterator(folder, e)) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Starts the program on three packages (the second as the case wants), opens the screen and
// presses install.
struct threePackages {
    updatesProgram p;
    updatesProgram::package a = packageNamed("a.crv", "Package A", "01/01/09", 3000);
    updatesProgram::package b = packageNamed("b.crv", "Package B", "02/01/09", 5000);
    updatesProgram::package c = packageNamed("c.crv", "Package C", "03/01/09", 2000);
    std::string downloads() const { return p.user() + "Downloaded updates"; }
    // Serves the three packages; change (optional) alters b's listing line before and its
    // route after.
    void start(const std::function<void(threePackages&)>& change = nullptr,
               const std::string& programFolder = std::string()) {
        if (change) change(*this);
        p.serve({a, b, c});
        if (change) change(*this);
        p.start(false, "01/01/01", std::string(), std::string(), programFolder);
        ASSERT_TRUE(p.sim->started());
        p.openScreen();
        ASSERT_NE(p.element("table_updates"), nullptr);
    }
};

}  // namespace

TEST(UpdateDownloads, KeepOnlyWholeVerifiedPackagesAndOfferTheHandOverForThem) {
    struct packageCase {
        const char* name;
        std::function<void(threePackages&)> change;  // of package b, or of its route
        bool bKept;
    };
    const std::string other = vxUpdatePackageCheck::sha256("x", 1);
    auto routeB = [](threePackages& t, httpRoute r) { t.p.server.route("/files/models/b.crv", r); };
    const packageCase cases[] = {
        {"good", [](threePackages&) {}, true},
        {"404", [&](threePackages& t) { routeB(t, {404, "<html>not here</html>"}); }, false},
        {"500 with a page", [&](threePackages& t) { routeB(t, {500, "<html><body>Server error</body></html>"}); }, false},
        {"wrong hash", [&](threePackages& t) { t.b.listedHash = other; }, false},
        {"missing hash", [](threePackages& t) { t.b.listHash = false; }, false},
        {"closed mid-body", [&](threePackages& t) { httpRoute r{200, t.b.body}; r.closeAfter = 2000; routeB(t, r); }, false},
        {"shorter than its length", [&](threePackages& t) { httpRoute r{200, t.b.body}; r.contentLength = 9000; routeB(t, r); }, false},
        {"no length", [&](threePackages& t) { httpRoute r{200, t.b.body}; r.contentLength = -2; routeB(t, r); }, true},
        {"huge length", [&](threePackages& t) { httpRoute r{200, t.b.body}; r.contentLength = 1000000000000LL; routeB(t, r); }, false},
        {"stalled", [&](threePackages& t) { httpRoute r; r.stall = true; routeB(t, r); }, false},
        {"longer than listed", [](threePackages& t) { t.b.listingLine += ";SIZE=1"; }, false},
        {"redirected", [&](threePackages& t) { httpRoute r{302, ""}; r.extraHeaders = "Location: /files/models/a.crv\r\n"; routeB(t, r); }, false},
    };
    for (const auto& pc : cases) {
        threePackages t;
        t.start(pc.change);
        ASSERT_EQ(updateListing.size(), 3u) << pc.name;
        t.p.call("func_updates_onInstall");
        std::string log = t.p.sim->log();
        std::vector<std::string> expectedFiles = {"a.crv"};
        std::string manifest = "a.crv;01/01/09;" + std::to_string(updateListing[0].size) + ";\n";
        if (pc.bKept) {
            expectedFiles.push_back("b.crv");
            manifest += "b.crv;02/01/09;" + std::to_string(updateListing[1].size) + ";\n";
        }
        expectedFiles.push_back("c.crv");
        manifest += "c.crv;03/01/09;" + std::to_string(updateListing[2].size) + ";\n";
        expectedFiles.push_back("update_manifest.crv");
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(folderNames(t.downloads()), expectedFiles) << pc.name << "\n" << log;
        EXPECT_EQ(testSupport::readFile(t.downloads() + "/update_manifest.crv"), manifest) << pc.name;
        EXPECT_EQ(testSupport::readFile(t.downloads() + "/a.crv"), t.a.body);
        EXPECT_EQ(countOf(log, "ERROR transferring file>>"), pc.bKept ? 0u : 1u) << pc.name << "\n" << log;
        EXPECT_NE(log.find("  Operation completed\n"), std::string::npos) << pc.name;
        // The completion box names the failed package and offers the hand-over.
        EXPECT_NE(t.p.element("messageBox_buttonB"), nullptr) << pc.name;
        EXPECT_EQ(log.find("Message:\n  Downloads complete\n") != std::string::npos, true) << pc.name;
        EXPECT_EQ(log.find("\nPackage B") != std::string::npos, !pc.bKept) << pc.name << "\n" << log;
        EXPECT_EQ(updateConnection, nullptr);
        EXPECT_FALSE(platformFiles::fileExists(t.p.user() + "Settings/installedUpdates.crv"));
    }
}

// A listing without SHA256 fields: over https, whose transfer is authenticated, its packages
// are downloaded and offered for installing; over plain http nothing would show a package
// changed on its way, so they are refused, and the box and the log say why. A hash that is
// given is checked either way.
TEST(UpdateDownloads, PackagesListedWithoutAHashComeOnlyOverHttps) {
    for (bool secure : {true, false}) {
        updatesProgram p(secure);
        updatesProgram::package a = packageNamed("a.crv", "Package A", "01/01/09", 3000);
        updatesProgram::package b = packageNamed("b.crv", "Package B", "02/01/09", 5000);
        updatesProgram::package c = packageNamed("c.crv", "Package C", "03/01/09", 2000);
        a.listHash = b.listHash = false;
        c.listedHash = vxUpdatePackageCheck::sha256("x", 1);
        p.serve({a, b, c});
        p.start(false, "01/01/01");
        ASSERT_TRUE(p.sim->started());
        ASSERT_EQ(p.server.address().compare(0, 8, "https://") == 0, secure);
        p.openScreen();
        ASSERT_EQ(updateListing.size(), 3u) << p.sim->log();
        p.call("func_updates_onInstall");
        const std::string log = p.sim->log();
        const std::string downloads = p.user() + "Downloaded updates";
        const char* refused = "ERROR transferring file>>the listing gives no SHA256 for it and the update server is plain http";
        if (secure) {
            EXPECT_EQ(folderNames(downloads), (std::vector<std::string>{"a.crv", "b.crv", "update_manifest.crv"})) << log;
            EXPECT_EQ(testSupport::readFile(downloads + "/b.crv"), b.body);
            EXPECT_EQ(countOf(log, refused), 0u) << log;
            EXPECT_NE(p.element("messageBox_buttonB"), nullptr) << "the hand-over is offered";
            EXPECT_EQ(log.find("nothing would show whether they were changed"), std::string::npos) << log;
        } else {
            EXPECT_EQ(folderNames(downloads), std::vector<std::string>{"update_manifest.crv"}) << log;
            EXPECT_EQ(testSupport::readFile(downloads + "/update_manifest.crv"), "");
            EXPECT_EQ(countOf(log, refused), 2u) << log;
            EXPECT_EQ(p.element("messageBox_buttonB"), nullptr) << "nothing to install";
            // The completion box names them and says why.
            EXPECT_NE(log.find("\nPackage A\nPackage B\n"), std::string::npos) << log;
            EXPECT_NE(log.find("nothing would show whether they were changed on the way"), std::string::npos) << log;
        }
        EXPECT_NE(log.find("ERROR transferring file>>its SHA-256 is "), std::string::npos) << "the given hash is checked";
        // Only the packages that are fetched were asked for: over http, c alone.
        EXPECT_EQ(p.server.requests().size(), secure ? 4u : 2u);
    }
}

TEST(UpdateDownloads, IgnoredEntriesAreRecordedAndNothingSelectedClosesTheScreen) {
    threePackages t;
    t.start();
    testSupport::writeFile(t.p.user() + "Settings/installedUpdates.crv", "old.crv;01/01/01;1;");
    t.p.call("func_updates_onClearAll");
    t.p.element("button_ignore_1")->setValue(1);
    t.p.call("func_updates_itemIgnore", {"button_ignore_1"});
    t.p.call("func_updates_onInstall");
    EXPECT_EQ(testSupport::readFile(t.p.user() + "Settings/installedUpdates.crv"),
              "old.crv;01/01/01;1;\nb.crv;02/01/09;" + std::to_string(updateListing[1].size) + ";\n");
    EXPECT_NE(t.p.sim->log().find("  Adding to installed update list...done\n  No updates selected\n"), std::string::npos);
    EXPECT_EQ(updateConnection, nullptr);
    t.p.sim->frames(2);
    EXPECT_EQ(t.p.element("table_updates"), nullptr);
    EXPECT_EQ(t.p.server.requests().size(), 1u) << "nothing was downloaded";
    // The ignored package is no longer offered: it matches the installed list now.
    t.p.openScreen();
    EXPECT_TRUE(updateListing[1].installed);
}

// An installed-updates list that is there but cannot be read is left as it was when ignored
// packages are added to it (written anew it would hold only them), and the pilot is told, both
// when nothing is downloaded and in the completion box.
TEST(UpdateDownloads, AnInstalledListThatCannotBeReadIsLeftAsItWasAndThePilotIsTold) {
    struct listCase {
        const char* name;
        bool linkLoop;      // a link that leads to itself; else a file without read permission
        bool downloadRest;  // the other packages stay selected
    };
    const listCase cases[] = {{"a link round in a circle, nothing selected", true, false},
                              {"a link round in a circle, two downloaded", true, true},
                              {"a file the pilot may not read", false, false}};
    for (const listCase& c : cases) {
        if (!c.linkLoop && ::geteuid() == 0) continue;  // every file is readable for root
        threePackages t;
        t.start();
        const std::string list = t.p.user() + "Settings/installedUpdates.crv";
        if (c.linkLoop) {
            ASSERT_EQ(::symlink("installedUpdates.crv", list.c_str()), 0);
        } else {
            testSupport::writeFile(list, "old.crv;01/01/01;1;\n");
            ASSERT_EQ(::chmod(list.c_str(), 0), 0);
        }
        if (!c.downloadRest) t.p.call("func_updates_onClearAll");
        t.p.element("button_ignore_1")->setValue(1);
        t.p.call("func_updates_itemIgnore", {"button_ignore_1"});
        t.p.call("func_updates_onInstall");
        const std::string log = t.p.sim->log();
        EXPECT_NE(log.find("  Adding to installed update list...failed: \"" + list + "\" cannot be read; it is left as it was\n"),
                  std::string::npos)
            << c.name << "\n" << log;
        EXPECT_NE(log.find("could not be read or written"), std::string::npos) << c.name << ": the pilot is told\n" << log;
        EXPECT_NE(t.p.element("messageBox_buttonA"), nullptr) << c.name;
        struct stat st {};
        ASSERT_EQ(::lstat(list.c_str(), &st), 0) << c.name;
        if (c.linkLoop) {
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name << ": the list was replaced";
        } else {
            ::chmod(list.c_str(), 0600);
            EXPECT_EQ(testSupport::readFile(list), "old.crv;01/01/01;1;\n") << c.name;
        }
        // An ignored package that stays selected is downloaded too.
        EXPECT_EQ(folderNames(t.downloads()).size(), c.downloadRest ? 4u : 0u) << c.name;
        ::unlink(list.c_str());
    }
}

namespace {

// Presses the progress box's cancel button while the second package downloads: the download
// runs the program's update from its progress callback, and this object is updated there.
class cancelDuringSecond : public simUpdateObject {
public:
    explicit cancelDuringSecond(testSupport::manualClock& clock) : clock(clock) {}
    void update() override {
        clock.advanceMs(10);  // the next update of the program runs a fixed step again
        simGuiElement* label = g_guiManager->getElement("label_progress");
        if (!pressed && label && label->getText().compare(0, 15, "Downloading 2/3") == 0) {
            // The screen's install button behind the box starts nothing while the downloads run.
            g_scriptManager->callGlobalFunction("func_updates_onInstall", {});
            g_scriptManager->callGlobalFunction("func_updates_onCancel", {});
            pressed = true;
            g_guiManager->getElement("messageBox_buttonA")->callFunctionString("func_updates_onCancelTransfer", true);
        }
    }
    std::string getTypeName() const override { return "cancelDuringSecond"; }
    testSupport::manualClock& clock;
    bool pressed = false;
};

}  // namespace

TEST(UpdateDownloads, CancelDuringTheSecondOfThreeEmptiesTheFolderAndKeepsTheScreen) {
    threePackages t;
    t.b = packageNamed("b.crv", "Package B", "02/01/09", 200000);
    t.start();
    cancelDuringSecond canceller(t.p.sim->clock);
    t.p.sim->clock.advanceMs(10);
    t.p.call("func_updates_onInstall");
    EXPECT_TRUE(canceller.pressed);
    std::string log = t.p.sim->log();
    EXPECT_EQ(countOf(log, "Installing selected updates:"), 1u);
    EXPECT_NE(log.find("  Operation was cancelled\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("c.crv..."), std::string::npos) << "the loop ends at once";
    EXPECT_TRUE(folderNames(t.downloads()).empty());
    EXPECT_NE(t.p.element("table_updates"), nullptr);
    EXPECT_EQ(t.p.element("messageBox_dialog"), nullptr);
    EXPECT_NE(updateConnection, nullptr) << "the screen keeps its connection for another try";
    // Installing again now works through to the end.
    t.p.call("func_updates_onInstall");
    EXPECT_EQ(folderNames(t.downloads()).size(), 4u);
}

TEST(UpdateDownloads, WhenNothingArrivesTheBoxSaysSoAndOffersNoHandOver) {
    struct noneCase {
        const char* name;
        bool folderWritable;
    };
    for (const noneCase nc : {noneCase{"every package missing", true}, noneCase{"download folder unwritable", false}}) {
        threePackages t;
        t.start([&](threePackages& s) {
            if (nc.folderWritable)
                for (const char* n : {"/files/models/a.crv", "/files/models/b.crv", "/files/models/c.crv"})
                    s.p.server.route(n, {404, "gone"});
        });
        if (!nc.folderWritable) {
            // A file where the folder should be: nothing can be written into it.
            testSupport::writeFile(t.downloads(), "not a folder");
        }
        t.p.call("func_updates_onInstall");
        std::string log = t.p.sim->log();
        EXPECT_EQ(countOf(log, "ERROR transferring file>>"), 3u) << nc.name << "\n" << log;
        EXPECT_NE(log.find("No update could be downloaded"), std::string::npos) << nc.name;
        ASSERT_NE(t.p.element("messageBox_buttonA"), nullptr);
        EXPECT_EQ(t.p.element("messageBox_buttonB"), nullptr) << nc.name << ": no hand-over";
        if (!nc.folderWritable) {
            EXPECT_NE(log.find("    No manifest located\n"), std::string::npos) << log;
        }
    }
}

TEST(UpdateDownloads, HandOverStartsTheInstallerAndEndsOrSaysWhyNot) {
    EXPECT_EQ(vxGui_updates::installerArguments("/tmp/a b", true, 42),
              (std::vector<std::string>{"-SETTINGSPATH", "/tmp/a b", "-PID", "42"}));
    EXPECT_EQ(vxGui_updates::installerArguments("NULL", false, 7), (std::vector<std::string>{"-PID", "7"}));

    // A program folder of its own: the program's resources, a stand-in installer that records
    // its arguments, and a stand-in simulator for the real installer to start again.
    testSupport::tempFolder programFolder;
    const std::string program = programFolder.path() + "/";
    std::filesystem::create_directory_symlink(std::string(CORVANE_PROGRAM_DIR) + "/resources", program + "resources");
    auto standIn = [&](const std::string& name, const std::string& record) {
        testSupport::writeArgumentRecorder(program + name, program + record);
    };
    standIn("CorvaneSim", "restarted.txt");

    // Without an installer the simulator stays and says so.
    {
        threePackages t;
        t.start(nullptr, programFolder.path());
        t.p.call("func_updates_onInstall");
        ASSERT_NE(t.p.element("messageBox_buttonB"), nullptr);
        t.p.element("messageBox_buttonB")->callFunctionString("func_updates_onCompleteProcess", true);
        EXPECT_EQ(t.p.sim->log().find("Update installer started"), std::string::npos);
        EXPECT_NE(t.p.sim->log().find("the update installer could not be started"), std::string::npos);
        EXPECT_NE(t.p.sim->log().find("Message:\n  Downloads complete\n  The update installer could not be started"),
                  std::string::npos);
    }

    standIn("corvaneUpdateInstaller", "installer.txt");
    threePackages t;
    namespace tpw = testPackageWriter;
    t.a.body = tpw::package({"/Personal Settings/fromA"}, {{"/Personal Settings/fromA/a.txt", "from A"}});
    t.c.body = tpw::package({}, {{"/Program Folder/fromC.txt", "from C"}});
    t.a.listingLine = "CLASS=MODEL;FILENAME=models/a.crv;DESCRIPTION=Package A;DATE=01/01/09;SIZE=1";
    t.c.listingLine = "CLASS=MODEL;FILENAME=models/c.crv;DESCRIPTION=Package C;DATE=03/01/09;SIZE=1";
    t.start([](threePackages& s) { s.p.server.route("/files/models/b.crv", {404, "gone"}); }, programFolder.path());
    t.p.call("func_updates_onInstall");
    ASSERT_NE(t.p.element("messageBox_buttonB"), nullptr);
    t.p.element("checkAutoCheck")->setValue(0);
    t.p.element("messageBox_buttonB")->callFunctionString("func_updates_onCompleteProcess", true);
    // The installer is started with the simulator's settings folder and process; the
    // simulator's loop ends and it shuts down normally, saving its options.
    EXPECT_EQ(testSupport::waitForFileText(program + "installer.txt", 10),
              "-SETTINGSPATH\n" + t.p.root.path() + "\n-PID\n" + std::to_string(getpid()) + "\n");
    EXPECT_NE(t.p.sim->log().find("Update installer started: " + program + "corvaneUpdateInstaller\n"), std::string::npos);
    t.p.sim->frames(2);
    EXPECT_EQ(t.p.element("table_updates"), nullptr);
    t.p.sim.reset();
    EXPECT_NE(testSupport::readFile(t.p.user() + "Settings/options.sim").find("options.default_showHelperDialogs = { 1, 1, 1, 0,  }"),
              std::string::npos);

    // The real installer, run as that stand-in was, installs the two packages.
    std::filesystem::remove(program + "corvaneUpdateInstaller");
    std::filesystem::copy_file(std::string(CORVANE_PROGRAM_DIR) + "/corvaneUpdateInstaller", program + "corvaneUpdateInstaller");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY CORVANE_INSTALLER_ANSWER=no '" + program +
                          "corvaneUpdateInstaller' -SETTINGSPATH '" + t.p.root.path() + "' > '" + program + "out.txt' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testSupport::readFile(program + "out.txt");
    EXPECT_EQ(testSupport::readFile(t.p.user() + "fromA/a.txt"), "from A");
    EXPECT_EQ(testSupport::readFile(program + "fromC.txt"), "from C");
    EXPECT_EQ(testSupport::readFile(t.p.user() + "Settings/installedUpdates.crv"), "a.crv;01/01/09;1;\nc.crv;03/01/09;1;\n");
    EXPECT_TRUE(folderNames(t.downloads()).empty());
    EXPECT_EQ(testSupport::waitForFileText(program + "restarted.txt", 10), "-SETTINGSPATH\n" + t.p.root.path() + "\n");
}

// While a package arrives it lies under a temporary name, and takes its own only once its hash
// is checked. A later entry with the same file name, and entries named like the download
// manifest or the installed-updates list, are refused with the reason and never fetched: the
// verified package and the manifest that names it stay as they were.
TEST(UpdateDownloads, APackageTakesItsNameOnlyOnceCheckedAndNoOtherEntryTakesIt) {
    updatesProgram p;
    updatesProgram::package a = packageNamed("a.crv", "Package A", "01/01/09", 3000);
    auto entry = [](const std::string& name, const std::string& line, const std::string& body) {
        updatesProgram::package e;
        e.name = name;
        e.body = body;
        e.listingLine = line;
        return e;
    };
    updatesProgram::package twin = entry("extras/a.crv", "CLASS=EXTRA;FILENAME=extras/a.crv;DESCRIPTION=Twin;DATE=02/01/09;SIZE=1", "twin");
    twin.listedHash = vxUpdatePackageCheck::sha256("x", 1);  // it would fail its check
    updatesProgram::package manifestLike = entry(
        "models/update_manifest.crv", "CLASS=MODEL;FILENAME=models/update_manifest.crv;DESCRIPTION=M;DATE=03/01/09;SIZE=1",
        "evil.crv;01/01/09;1;\n");
    updatesProgram::package listLike = entry(
        "models/installedUpdates.crv", "CLASS=MODEL;FILENAME=models/installedUpdates.crv;DESCRIPTION=L;DATE=04/01/09;SIZE=1",
        "evil.crv;01/01/09;1;\n");
    p.serve({a, twin, manifestLike, listLike});
    httpRoute slow{200, a.body};
    slow.dripBytes = 1024;
    slow.dripPauseMs = 100;
    p.server.route("/files/models/a.crv", slow);
    p.start(false, "01/01/01");
    ASSERT_TRUE(p.sim->started());
    p.openScreen();
    ASSERT_EQ(updateListing.size(), 4u);
    const std::string downloads = p.user() + "Downloaded updates/";
    bool sawPartial = false, sawBoth = false;
    drawWatcher::add([&] {
        const bool partial = platformFiles::fileExists(downloads + "a.crv.download");
        sawPartial = sawPartial || partial;
        sawBoth = sawBoth || (partial && platformFiles::fileExists(downloads + "a.crv"));
    });
    p.call("func_updates_onInstall");
    EXPECT_TRUE(sawPartial) << "the package was not seen arriving under its temporary name";
    EXPECT_FALSE(sawBoth);
    EXPECT_EQ(folderNames(downloads), (std::vector<std::string>{"a.crv", "update_manifest.crv"}));
    EXPECT_EQ(testSupport::readFile(downloads + "a.crv"), a.body);
    EXPECT_EQ(testSupport::readFile(downloads + "update_manifest.crv"),
              "a.crv;01/01/09;" + std::to_string(updateListing[0].size) + ";\n");
    const std::string log = p.sim->log();
    EXPECT_EQ(countOf(log, "ERROR transferring file>>another entry of the listing has the same file name \"a.crv\""), 1u) << log;
    EXPECT_EQ(countOf(log, "is that of the download manifest or the installed-updates list"), 2u) << log;
    for (const auto& r : p.server.requests())
        EXPECT_TRUE(r.path == "/files/update_file_listing.crv" || r.path == "/files/models/a.crv") << r.path;
}

// Links left in the download folder (by the pilot, another program or an old run) are removed
// when the previous updates are cleared; what they point to, outside the folder, is untouched.
TEST(UpdateDownloads, ClearingPreviousUpdatesRemovesLinksAndNeverDeletesWhereTheyPoint) {
    threePackages t;
    t.start();
    testSupport::tempFolder outside;
    platformFiles::createFolder(outside.file("elsewhere/deeper"));
    testSupport::writeFile(outside.file("elsewhere/keep.crv"), "keep");
    testSupport::writeFile(outside.file("elsewhere/deeper/keep.dat"), "deep");
    testSupport::writeFile(outside.file("single.crv"), "single");
    const std::string d = t.downloads() + "/";
    platformFiles::createFolder(d + "old.run");
    testSupport::writeFile(d + "old.run/stale.crv", "stale");
    testSupport::writeFile(d + "old.crv", "old");
    std::filesystem::create_directory_symlink(outside.file("elsewhere"), d + "linked.folder");
    std::filesystem::create_symlink(outside.file("single.crv"), d + "linked.crv");
    std::filesystem::create_symlink(outside.file("nothing.crv"), d + "dangling.crv");
    std::filesystem::create_directory_symlink(d, d + "loop.back");
    t.p.call("func_updates_onInstall");
    EXPECT_EQ(folderNames(t.downloads()), (std::vector<std::string>{"a.crv", "b.crv", "c.crv", "update_manifest.crv"}))
        << t.p.sim->log();
    EXPECT_EQ(testSupport::readFile(outside.file("elsewhere/keep.crv")), "keep");
    EXPECT_EQ(testSupport::readFile(outside.file("elsewhere/deeper/keep.dat")), "deep");
    EXPECT_EQ(testSupport::readFile(outside.file("single.crv")), "single");
    EXPECT_NE(t.p.sim->log().find("  Clearing previous updates...done\n"), std::string::npos);
}
