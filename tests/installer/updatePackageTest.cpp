/*
 * Checks how update packages are read and installed, using real files in a fresh sandbox for
 * nearly every installation. A package is built as bytes, put into the download folder and
 * installed by name; the result is then judged by the return value, the error text and a
 * comparison of snapshots taken before and after. The central rule is all or nothing: a refused
 * package must leave the program and user folders exactly as they were. Smaller tests cover the
 * header check, the mapping of package paths to disk paths, and the progress values without going
 * through damaged packages.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "installer/updatePackage.h"
#include "installer/updatePackageInstaller.h"
#include "tests/installer/installerTestSupport.h"
#include "tests/installer/testPackageWriter.h"

namespace tpw = testPackageWriter;

namespace {

// Parents stand before their children. Against the sandbox, models and models/pack are new
// folders, while Settings is already there. Of the files below, pack.vxm and file.txt are new and
// CorvaneSim.txt replaces an existing one, so a full installation adds four entries to a snapshot.
const std::vector<std::string> goodFolders = {"/Program Folder/models", "/Program Folder/models/pack",
                                              "/Personal Settings/Settings"};
const std::vector<tpw::file> goodFiles = {{"/Program Folder/models/pack/pack.vxm", "model data"},
                                          {"/Personal Settings/Settings/file.txt", "settings text"},
                                          {"/Program Folder/CorvaneSim.txt", "new program file"}};

std::string goodPackage() { return tpw::package(goodFolders, goodFiles); }

// Overwrites one 4-byte number and keeps the length, so everything after it stays in place. In a
// whole package, offset 32 is the inflated size and 36 the compressed length. The bytes come in by
// value, so the caller's good package is not altered.
std::string withInt(std::string bytes, size_t offset, int32_t value) {
    std::string v;
    tpw::putInt(v, value);
    bytes.replace(offset, 4, v);
    return bytes;
}

// A damaged body packed into an otherwise correct file.
std::string bodyWith(const std::string& raw) { return tpw::package(raw); }

// One package file and whether it must install. The text in what labels failures, and it also
// selects the row whose installed contents are checked: if "good package" is reworded here, the
// same text in the installing test must change too, or those checks silently stop running.
struct packageCase {
    const char* what;
    std::string bytes;
    bool installs;
};

std::vector<packageCase> packageCases() {
    // The same package at three stages: whole file, plain body and compressed stream. size and
    // length are the values the good file carries, so a row that changes one of them, or the
    // header text, is wrong in that one respect only.
    std::string good = goodPackage();
    std::string rawBody = tpw::body(goodFolders, goodFiles);
    std::string stream = tpw::compress(rawBody);
    int32_t size = static_cast<int32_t>(rawBody.size());
    int32_t length = static_cast<int32_t>(stream.size());
    std::string negativeFolderCount, negativePathLength, negativeDataLength, pastTheEnd, hugeCount, trailing;
    // Folder count -1, then a file count of 0.
    tpw::putInt(negativeFolderCount, -1);
    tpw::putInt(negativeFolderCount, 0);
    // One folder whose path claims a length of -5, then no files.
    tpw::putInt(negativePathLength, 1);
    tpw::putInt(negativePathLength, -5);
    tpw::putInt(negativePathLength, 0);
    // No folders and one file with a valid name and path; only its data length, -1, is wrong.
    tpw::putInt(negativeDataLength, 0);
    tpw::putInt(negativeDataLength, 1);
    tpw::putText(negativeDataLength, "n");
    tpw::putText(negativeDataLength, "/Program Folder/x.txt");
    tpw::putInt(negativeDataLength, -1);
    // The same record, but it announces 100 bytes of data and only 16 follow.
    tpw::putInt(pastTheEnd, 0);
    tpw::putInt(pastTheEnd, 1);
    tpw::putText(pastTheEnd, "n");
    tpw::putText(pastTheEnd, "/Program Folder/x.txt");
    tpw::putInt(pastTheEnd, 100);
    pastTheEnd += "only a few bytes";
    // The count is the whole body. A reader that reserved memory for the announced number of
    // folders before looking at the bytes left would ask for a huge block.
    tpw::putInt(hugeCount, 0x7FFFFFFF);
    trailing = rawBody + "extra";
    // Some rows differ in which check they reach. The plain truncated stream is shorter than its
    // length field says, while the one "with its length" has a field that agrees with the bytes
    // present, so only inflating can show that the end is missing. The last row begins with two
    // valid files, which must not be installed when the third fails. Rows marked true hold odd but
    // permitted input: no records at all, a marker that is not at the start, and one marker below
    // the other.
    return {
        {"good package", good, true},
        {"empty package", tpw::package({}, {}), true},
        {"wrong header", tpw::container("CORVANE_UPDATE_FILX", size, length, stream), false},
        {"header with an extra character", tpw::container("CORVANE_UPDATE_FILEX", size, length, stream), false},
        {"shorter header", tpw::container("CORVANE_UPDATE_FIL", size, length, stream), false},
        {"file shorter than a header", good.substr(0, 20), false},
        {"truncated stream", good.substr(0, good.size() - 5), false},
        {"truncated stream with its length", tpw::container("CORVANE_UPDATE_FILE", size, length - 5, stream.substr(0, stream.size() - 5)), false},
        {"bytes after the stream", good + "xyz", false},
        {"inflated size too small", withInt(good, 32, size - 1), false},
        {"inflated size too large", withInt(good, 32, size + 1), false},
        {"inflated size huge", withInt(good, 32, 0x7FFFFFF0), false},
        {"negative inflated size", withInt(good, 32, -1), false},
        {"negative compressed length", withInt(good, 36, -1), false},
        {"compressed length past the end", withInt(good, 36, length + 100), false},
        {"garbage stream", tpw::container("CORVANE_UPDATE_FILE", 10, 6, "abcdef"), false},
        {"negative folder count", bodyWith(negativeFolderCount), false},
        {"huge folder count", bodyWith(hugeCount), false},
        {"negative path length", bodyWith(negativePathLength), false},
        {"negative data length", bodyWith(negativeDataLength), false},
        {"record past the end", bodyWith(pastTheEnd), false},
        {"body ends before the file count", bodyWith(std::string(4, '\0')), false},
        {"bytes after the last record", bodyWith(trailing), false},
        {"parent folder", tpw::package({}, {{"/Program Folder/../escape.txt", "x"}}), false},
        {"parent folder deeper", tpw::package({"/Personal Settings/a"}, {{"/Personal Settings/a/../../../escape.txt", "x"}}), false},
        {"parent folder in a folder record", tpw::package({"/Program Folder/../escaped"}, {}), false},
        {"current folder", tpw::package({}, {{"/Program Folder/./x.txt", "x"}}), false},
        {"empty component", tpw::package({}, {{"/Program Folder//x.txt", "x"}}), false},
        {"backslashes", tpw::package({}, {{"/Program Folder/..\\..\\x.txt", "x"}}), false},
        {"control character", tpw::package({}, {{std::string("/Program Folder/x\x01.txt"), "x"}}), false},
        {"NUL inside a path", tpw::package({}, {{std::string("/Program Folder/x\0/y", 19), "x"}}), false},
        {"marker after a folder", tpw::package({}, {{"/models/Program Folder/x.txt", "x"}}), true},
        {"parent folder after a marker inside a folder record", tpw::package({"/x/Personal Settings/../../y"}, {}), false},
        {"parent folder after a marker inside a path", tpw::package({}, {{"stage/Program Folder/../x.txt", "x"}}), false},
        {"marker as a prefix of a name", tpw::package({}, {{"/Program Folderx/x.txt", "x"}}), false},
        {"user marker as a prefix of a name", tpw::package({}, {{"/Personal Settingsx/x.txt", "x"}}), false},
        {"program marker below the user marker", tpw::package({}, {{"/Personal Settings/Program Folder/x", "x"}}), true},
        {"file path that names a root", tpw::package({}, {{"/Program Folder/", "x"}}), false},
        {"file whose folder is not listed", tpw::package({}, {{"/Program Folder/missing/x.txt", "x"}}), false},
        {"good files then one into a missing folder",
         tpw::package(goodFolders, {goodFiles[0], goodFiles[1], {"/Personal Settings/none/x.txt", "x"}}), false},
    };
}

}  // namespace

// The longer and shorter texts rule out a comparison by prefix, in either direction. The row of 32
// C characters fills the field with no zero byte inside it, so the check must not depend on
// finding a terminator there.
TEST(UpdatePackage, HeaderTextMustMatchExactly) {
    struct headerCase { std::string text; bool ok; };
    const headerCase cases[] = {{"CORVANE_UPDATE_FILE", true},  {"CORVANE_UPDATE_FILEX", false},
                                {"CORVANE_UPDATE_FIL", false},  {"corvane_update_file", false},
                                {"", false},                    {std::string(32, 'C'), false}};
    for (const headerCase& c : cases) {
        // The function gets a pointer without a length, so the buffer is brought to the full 32
        // bytes, padded the way container does it.
        std::string header = c.text.substr(0, 32);
        header.resize(32, '\0');
        EXPECT_EQ(updatePackage::isUpdatePackageHeader(header.data()), c.ok) << c.text;
    }
}

TEST(UpdatePackage, ReadsRecordsInOrder) {
    updatePackage p;
    ASSERT_TRUE(p.read(goodPackage())) << p.error;
    EXPECT_EQ(p.folders, goodFolders);
    // Stops the test on a wrong count, because the lines below index up to files[2].
    ASSERT_EQ(p.files.size(), 3u);
    EXPECT_EQ(p.files[0].path, goodFiles[0].path);
    EXPECT_EQ(p.files[0].data, "model data");
    EXPECT_EQ(p.files[2].data, "new program file");
}

// Runs every row through a complete installation. Each row has its own sandbox, since folders left
// by one package could let a later one succeed that should fail for a missing folder.
TEST(UpdatePackage, InstallsGoodPackagesAndRefusesDamagedOnesWhole) {
    for (const packageCase& c : packageCases()) {
        installerSandbox box;
        box.putPackage("pack.crv", c.bytes);
        auto before = box.snapshot();
        updatePackageInstaller installer(box.program, box.user);
        bool ok = installer.installPackage(box.downloads, {"pack.crv", "01/02/09", "12"});
        EXPECT_EQ(ok, c.installs) << c.what << ": " << installer.error;
        auto after = box.snapshot();
        if (!c.installs) {
            // A refusal has to give a reason, and the snapshots must match in names and contents,
            // which shows overwritten files as well as leftover ones. Snapshots leave out the
            // download folder, so changes there would not be noticed.
            EXPECT_FALSE(installer.error.empty()) << c.what;
            EXPECT_EQ(after, before) << c.what << ": a refused package changed files";
        }
        // Contents are compared for this row only. options.sim is not in the package and must
        // survive beside the new file.txt.
        if (c.installs && std::string(c.what) == "good package") {
            EXPECT_EQ(testSupport::readFile(box.program + "models/pack/pack.vxm"), "model data");
            EXPECT_EQ(testSupport::readFile(box.user + "/Settings/file.txt"), "settings text");
            EXPECT_EQ(testSupport::readFile(box.program + "CorvaneSim.txt"), "new program file");
            EXPECT_EQ(testSupport::readFile(box.user + "/Settings/options.sim"), "original options");
            // Only the three written files and the two new folders are new; no temporary files stay.
            EXPECT_EQ(after.size(), before.size() + 4) << c.what;
        }
        // Where the escaping rows would land if ".." were followed: program/../escape.txt and
        // CorvaneSim/a/../../../escape.txt both end up directly in the temporary folder.
        EXPECT_FALSE(platformFiles::fileExists(box.temp.path() + "/escape.txt")) << c.what;
        EXPECT_FALSE(platformFiles::fileExists(box.settings + "/escape.txt")) << c.what;
    }
}

// The two roots are given differently on purpose of coverage: the program folder ends in a slash
// and the user folder does not, yet the targets must have exactly one slash at the join.
TEST(UpdatePackage, MapsPathsBelowTheirRoots) {
    updatePackageInstaller installer("/opt/corvane/", "/home/p/Documents/CorvaneSim");
    using m = updatePackageInstaller::mappedPath;
    // install carries a target. skip means the record is passed over without failing the package,
    // and reject is for paths that must not be used; both leave the target empty.
    struct mapCase { const char* path; bool folder; m::kind kind; const char* target; };
    // The folder flag can decide the result: "/Program Folder/models/" is a folder once its last
    // slash is dropped, but as a file it has no name and is rejected. Markers are matched with
    // their case, so "/program folder/x" has none and is skipped, while "/Program Folderx/x" is
    // rejected. Backslashes and ".." do no harm before the marker, as that text is dropped; after
    // it, ".." is rejected even if the path would stay below the root.
    const mapCase cases[] = {
        {"/Personal Settings/Settings/x", false, m::install, "/home/p/Documents/CorvaneSim/Settings/x"},
        {"/Program Folder/models/pack/pack.vxm", false, m::install, "/opt/corvane/models/pack/pack.vxm"},
        {"/Program Folder/models/", true, m::install, "/opt/corvane/models"},
        {"/Program Folder", false, m::skip, ""},
        {"/Personal Settings", true, m::skip, ""},
        {"/Program Folder/", true, m::skip, ""},
        {"/elsewhere/x.txt", false, m::skip, ""},
        {"relative.txt", false, m::skip, ""},
        {"/Program Folder/models/", false, m::reject, ""},
        // A marker anywhere: the text before it is dropped; the program folder's is looked for first.
        {"/a/Program Folder/x", false, m::install, "/opt/corvane/x"},
        {"C:\\stage\\..\\x/Program Folder/models/a.vxm", false, m::install, "/opt/corvane/models/a.vxm"},
        {"stage/Personal Settings/Settings/x", false, m::install, "/home/p/Documents/CorvaneSim/Settings/x"},
        {"/Personal Settings/Program Folder/x", false, m::install, "/opt/corvane/x"},
        {"/Program Folder/Personal Settings/x", false, m::install, "/opt/corvane/Personal Settings/x"},
        {"/Program Folder/models/Program Folder", true, m::install, "/opt/corvane/models/Program Folder"},
        {"/a/Personal Settings", true, m::skip, ""},
        {"/a/Personal Settings/", false, m::reject, ""},
        {"/Program Folderx/x", false, m::reject, ""},
        {"/Personal Settingsx/x", false, m::reject, ""},
        {"/a/Program Folder/../x", false, m::reject, ""},
        {"/program folder/x", false, m::skip, ""},
        {"/Program Folder/a/../../x", false, m::reject, ""},
        {"/Program Folder/a/..", true, m::reject, ""},
    };
    for (const mapCase& c : cases) {
        m r = installer.mapInstallPath(c.path, c.folder);
        EXPECT_EQ(r.what, c.kind) << c.path;
        EXPECT_EQ(r.target, c.target) << c.path;
    }
}

// Bare roots and unmarked paths, each as a folder and as a file, share a package with one usable
// file. They must be passed over while y.txt is still written.
TEST(UpdatePackage, SkipsPathsWithoutAMarkerWithoutFailing) {
    installerSandbox box;
    box.putPackage("pack.crv", tpw::package({"/Program Folder", "/nowhere"},
                                            {{"/Program Folder", "x"}, {"/nowhere/x.txt", "x"}, {"/Program Folder/y.txt", "y"}}));
    updatePackageInstaller installer(box.program, box.user);
    EXPECT_TRUE(installer.installPackage(box.downloads, {"pack.crv", "", ""})) << installer.error;
    EXPECT_EQ(testSupport::readFile(box.program + "y.txt"), "y");
    // Looks at the real root of the file system: an unmarked path must not be taken as an absolute
    // path on disk.
    EXPECT_FALSE(platformFiles::folderExists("/nowhere"));
}

// Progress starts with 0, 5, 10 and 15. The files then share the remaining 85: with four, the
// values are 15 + 85 * i / 4 for i from 0 to 3, which gives 15, 36.25, 57.5 and 78.75. That is why
// 15 appears twice. A package without files stops at 15, and 100 is not expected from
// installPackage in either case.
TEST(UpdatePackage, ProgressRunsThroughTheFixedSteps) {
    struct progressCase { int files; std::vector<float> expected; };
    const progressCase cases[] = {
        {0, {0, 5, 10, 15}},
        {4, {0, 5, 10, 15, 15, 36.25f, 57.5f, 78.75f}},
    };
    for (const progressCase& c : cases) {
        installerSandbox box;
        std::vector<tpw::file> files;
        for (int i = 0; i < c.files; ++i) files.push_back({"/Program Folder/f" + std::to_string(i), "data"});
        box.putPackage("pack.crv", tpw::package({}, files));
        updatePackageInstaller installer(box.program, box.user);
        std::vector<float> seen;
        installer.onProgress = [&](float p) { seen.push_back(p); };
        ASSERT_TRUE(installer.installPackage(box.downloads, {"pack.crv", "", ""})) << installer.error;
        // Must come before the loop, which uses the same index for both lists.
        ASSERT_EQ(seen.size(), c.expected.size()) << c.files;
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], c.expected[i]) << c.files << " step " << i;
    }
}

TEST(UpdatePackage, AFailedRenamePutsBackWhatItReplaced) {
    installerSandbox box;
    testSupport::writeFile(box.program + "a.txt", "old a");
    // The file inside keeps this folder from being empty, so it cannot be cleared away by a plain
    // remove to make room for the package's file of the same name.
    platformFiles::createFolder(box.program + "blocker");
    testSupport::writeFile(box.program + "blocker/inside", "keep");
    // The third file's target is a folder: its rename fails after the first two are in place.
    box.putPackage("pack.crv", tpw::package({"/Program Folder/new"},
                                            {{"/Program Folder/a.txt", "new a"},
                                             {"/Program Folder/new/b.txt", "new b"},
                                             {"/Program Folder/blocker", "not a folder"}}));
    auto before = box.snapshot();
    updatePackageInstaller installer(box.program, box.user);
    EXPECT_FALSE(installer.installPackage(box.downloads, {"pack.crv", "", ""}));
    // The name in the error shows that the installation got as far as the third file and did not
    // fail earlier for another reason.
    EXPECT_NE(installer.error.find("blocker"), std::string::npos) << installer.error;
    // One comparison covers the whole undoing: a.txt has its old text, the folder new and its
    // b.txt are gone, and no temporary file is left.
    EXPECT_EQ(box.snapshot(), before);
    EXPECT_EQ(testSupport::readFile(box.program + "a.txt"), "old a");
}

TEST(UpdatePackage, AnUnwritableProgramFolderFailsThePackageAndWritesNothing) {
    installerSandbox box;
    // The program folder is a file: nothing can be created below it.
    std::string notAFolder = box.temp.path() + "/notAFolder";
    // A regular file in the folder's place makes creation fail for every user, whereas removed
    // write permission would not stop a test run as root.
    testSupport::writeFile(notAFolder, "x");
    box.putPackage("pack.crv", goodPackage());
    auto before = box.snapshot();
    updatePackageInstaller installer(notAFolder + "/", box.user);
    EXPECT_FALSE(installer.installPackage(box.downloads, {"pack.crv", "", ""}));
    EXPECT_FALSE(installer.error.empty());
    // The good package also holds a file for the user folder, which is writable here. It must not
    // be left behind when the program part fails.
    EXPECT_EQ(box.snapshot(), before);
}

// The package path contains no "..", so its text alone looks fine; only the state of the disk
// shows that it leads out of the program folder.
TEST(UpdatePackage, AFolderLinkedOutsideTheRootIsRefused) {
    installerSandbox box;
    testSupport::tempFolder outside;
    std::filesystem::create_directory_symlink(outside.path(), box.program + "link");
    box.putPackage("pack.crv", tpw::package({}, {{"/Program Folder/link/x.txt", "x"}}));
    updatePackageInstaller installer(box.program, box.user);
    EXPECT_FALSE(installer.installPackage(box.downloads, {"pack.crv", "", ""}));
    // Checked in the other temporary folder directly, because a snapshot covers only the sandbox
    // and does not descend into linked folders.
    EXPECT_FALSE(platformFiles::fileExists(outside.file("x.txt")));
    // The same link with a folder record: here the installer would have to create something behind
    // the link, not just write into a folder that exists.
    box.putPackage("folder.crv", tpw::package({"/Program Folder/link/made"}, {}));
    EXPECT_FALSE(installer.installPackage(box.downloads, {"folder.crv", "", ""}));
    EXPECT_FALSE(platformFiles::folderExists(outside.file("made")));
}

// The download folder holds a link to a good package outside it, a link to one inside it, a
// folder and a pipe under package names: none is installed, nothing is written, and the reason
// is given. A plain file beside them still installs.
TEST(UpdatePackage, OnlyRegularFilesInTheDownloadFolderAreInstalled) {
    installerSandbox box;
    testSupport::tempFolder outside;
    testSupport::writeFile(outside.file("evil.crv"), goodPackage());
    std::filesystem::create_symlink(outside.file("evil.crv"), box.downloads + "/outside.crv");
    box.putPackage("real.crv", goodPackage());
    // Points to the same package that installs at the end of the test, so the refusal can only
    // come from the link and not from the contents.
    std::filesystem::create_symlink(box.downloads + "/real.crv", box.downloads + "/inside.crv");
    std::filesystem::create_directory(box.downloads + "/folder.crv");
    // Nobody writes to this pipe. An ordinary open for reading would wait for a writer, so the
    // installer has to look at the kind of file first; otherwise the test hangs instead of
    // failing.
    ASSERT_EQ(::mkfifo((box.downloads + "/pipe.crv").c_str(), 0600), 0);
    const auto before = box.snapshot();
    updatePackageInstaller installer(box.program, box.user);
    // reason is a part of the expected error text, which tells a refused link from a refused file
    // kind.
    struct refusedCase {
        const char* name;
        const char* reason;
    };
    const refusedCase refused[] = {
        {"outside.crv", "link"}, {"inside.crv", "link"}, {"folder.crv", "not a regular file"},
        {"pipe.crv", "not a regular file"},
    };
    for (const refusedCase& c : refused) {
        EXPECT_FALSE(installer.installPackage(box.downloads, {c.name, "", ""})) << c.name;
        EXPECT_NE(installer.error.find(c.reason), std::string::npos) << c.name << ": " << installer.error;
        EXPECT_EQ(box.snapshot(), before) << c.name;
    }
    // Uses the same installer after four refusals, so a refusal must not leave anything in it that
    // spoils the next installation.
    EXPECT_TRUE(installer.installPackage(box.downloads, {"real.crv", "", ""})) << installer.error;
    EXPECT_NE(box.snapshot(), before);
}

TEST(UpdatePackage, PackageNamesFromTheManifestArePlainFileNames) {
    installerSandbox box;
    // Lies one level above the download folder, so "../evil.crv" leads to a real, well-formed
    // package and must be refused for its name. The other names have no package behind them.
    testSupport::writeFile(box.user + "/evil.crv", goodPackage());
    updatePackageInstaller installer(box.program, box.user);
    for (const char* name : {"../evil.crv", "", "..", "a/b.crv", "a\\b.crv"}) {
        EXPECT_FALSE(installer.installPackage(box.downloads, {name, "", ""})) << name;
        // Fails only if the program file exists with other text: goodPackage would have replaced
        // it with "new program file".
        EXPECT_FALSE(platformFiles::fileExists(box.program + "CorvaneSim.txt") &&
                     testSupport::readFile(box.program + "CorvaneSim.txt") != "original program file")
            << name;
    }
    // An acceptable name with no file behind it must also end in false.
    EXPECT_FALSE(installer.installPackage(box.downloads, {"missing.crv", "", ""}));
}

// The flag selects the side: true keeps the first count characters, false returns what follows
// them. A count beyond the end gives the whole text or an empty one, where a bare substr starting
// at 10 in "abc" would throw.
TEST(UpdatePackage, CutStringKeepsOrDropsTheFirstCharacters) {
    EXPECT_EQ(updatePackageInstaller::cutString("abcdef", 2, true), "ab");
    EXPECT_EQ(updatePackageInstaller::cutString("abcdef", 2, false), "cdef");
    EXPECT_EQ(updatePackageInstaller::cutString("abc", 10, true), "abc");
    EXPECT_EQ(updatePackageInstaller::cutString("abc", 10, false), "");
}
