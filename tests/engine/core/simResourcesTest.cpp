/*
 * Checks how the engine finds files on disk, lists folders, loads resources through loaders chosen
 * by file extension, and keeps them cached while collections hold them. The searches run on small
 * trees that makeTree writes into temporary folders. The png loads go through a loaderScope, whose
 * loader makes a countingResource, so filesRead tells a real read from a cache hit. A resource
 * whose last holder lets go waits in pendingRelease until collectGarbage deletes it. The counter
 * and the loaders are shared by the whole program, so tests reset the counter before use and
 * loaderScope takes its loader out again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>

#include "engine/core/simApplication.h"
#include "engine/core/simCollectionObject.h"
#include "engine/core/simCollection.h"
#include "engine/core/simResource.h"
#include "engine/core/utils.h"
#include "tests/engine/core/coreTestHelpers.h"

namespace {

// A resource kind that counts how often a file of its kind was read.
int filesRead = 0;
struct countingResource : simResource {
    countingResource(simResourceParent* parent, const std::string& path, const std::string& options)
        : simResource(parent, path, options) {
        // Building the object is what counts as a read. The cache tests therefore build one
        // directly with a path such as /x/own.png, without a file on disk.
        ++filesRead;
    }
    std::string getTypeName() const override { return "countingResource"; }
};

// Registers a loader for one extension for as long as the scope lives, and sets it back to null at
// the end so that later tests do not inherit it. The loader drops the pointer it creates: the
// tests reach the resource afterwards through getResource, by its file name.
struct loaderScope {
    explicit loaderScope(const std::string& extension) : extension(extension) {
        simResources::registerLoader(extension, [](simResourceParent* p, const std::string& path, const std::string& o) {
            new countingResource(p, path, o);
        });
    }
    ~loaderScope() { simResources::registerLoader(extension, nullptr); }
    std::string extension;
};

// Writes each listed file with the content "x" under root. The folder has to be created before its
// file, so a nested entry such as "a/deep/target.txt" needs no entry for its folders.
void makeTree(const std::string& root, const std::vector<std::string>& files) {
    for (const auto& f : files) {
        platformFiles::createFolder(utils::getFolder(root + "/" + f));
        testSupport::writeFile(root + "/" + f, "x");
    }
}

}  // namespace

TEST(ResourceSearch, FindsTheFolderItselfBeforeSubfoldersAndMatchesNamesExactly) {
    scriptFixture f;
    const std::string root = f.folder.path() + "/data";
    // target.txt exists at three levels, with the deeper ones listed first here, so finding the
    // top one shows that the folder itself is looked at before its subfolders.
    makeTree(root, {"a/deep/target.txt", "b/target.txt", "target.txt", "a/only.txt", "b/only.txt",
                    ".hidden/secret.txt", "a/Case.txt"});
    struct findCase { std::string folder, name, expected; };
    // Base 3 puts a "/" before the folder. As root already starts with one, the expected paths
    // begin with a doubled "/". A failed search returns the text "NULL", not an empty string.
    const findCase cases[] = {
        {root, "target.txt", "/" + root + "/target.txt"},
        {root + "/a", "target.txt", "/" + root + "/a/deep/target.txt"},
        {root, "only.txt", "/" + root + "/a/only.txt"},  // first listed subfolder wins
        {root, "case.txt", "NULL"},                      // letter case counts
        {root, "a/only.txt", "NULL"},                    // a folder part is never found
        {root, "secret.txt", "NULL"},                    // folders starting with "." are skipped
        {root + "/missing", "target.txt", "NULL"},
    };
    for (const auto& c : cases) EXPECT_EQ(simResources::findFile(c.folder, c.name, 3), c.expected) << c.name;
}

// Folder listings are kept between searches while their folders are unchanged (the folders
// here are dated well in the past, so their listings are kept): a file added, removed or moved
// afterwards shows in the next search.
TEST(ResourceSearch, ChangesAfterASearchShowInTheNextSearch) {
    // One change on disk: the files present at first, the change made to the root folder it is
    // given, and whether the named file is found before and after it.
    struct changeCase {
        const char* what;
        std::vector<std::string> before;
        std::function<void(const std::string&)> change;
        const char* name;
        bool foundBefore, foundAfter;
    };
    const changeCase cases[] = {
        {"file added", {"other.txt"}, [](const std::string& r) { testSupport::writeFile(r + "/new.txt", "x"); },
         "new.txt", false, true},
        {"file removed", {"old.txt"}, [](const std::string& r) { platformFiles::deleteFile(r + "/old.txt"); },
         "old.txt", true, false},
        {"subfolder added", {"other.txt"}, [](const std::string& r) { makeTree(r, {"sub/inner.txt"}); },
         "inner.txt", false, true},
        {"file added in a subfolder", {"sub/other.txt"},
         [](const std::string& r) { testSupport::writeFile(r + "/sub/late.txt", "x"); }, "late.txt", false, true},
        {"file renamed", {"first.txt"},
         [](const std::string& r) { std::rename((r + "/first.txt").c_str(), (r + "/second.txt").c_str()); },
         "second.txt", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testSupport::tempFolder tmp;
        const std::string root = tmp.path() + "/data";
        platformFiles::createFolder(root);
        makeTree(root, c.before);
        // Date every folder an hour back: their listings are kept from the first search on.
        for (const std::string& folder : {root, root + "/sub"}) {
            // This has to follow makeTree, because creating files would set the folder times back
            // to now. Both the access and the modification time are set. Cases without a "sub"
            // folder make the call fail for that path, which does no harm, so the result is not
            // checked.
            struct timespec old[2];
            old[0].tv_sec = old[1].tv_sec = time(nullptr) - 3600;
            old[0].tv_nsec = old[1].tv_nsec = 0;
            utimensat(AT_FDCWD, folder.c_str(), old, 0);
        }
        // The first search reads the folders and the second can use the kept listings; both must
        // give the same answer.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(simResources::findFile(root, c.name, 3) != "NULL", c.foundBefore);
        // The change moves the modification time of the folder it touches from an hour ago to now.
        // For late.txt that is only "sub", not root, so looking at the root's time alone would
        // miss the new file.
        c.change(root);
        EXPECT_EQ(simResources::findFile(root, c.name, 3) != "NULL", c.foundAfter);
    }
}

TEST(ResourceSearch, SearchBasesComeFromTheApplicationFolders) {
    testSupport::tempFolder tmp;
    testSupport::messageBoxRecorder boxes;
    makeTree(tmp.path(), {"program/resources/scripts/start.sim", "program/top.txt", "settings/Settings/options.sim"});
    // The command line must be set before the application is built, since the constructor takes
    // the program and settings folders from it.
    simApplication::setProcessCommandLine("\"" + tmp.path() + "/program/CorvaneSim\" -SETTINGSPATH \"" + tmp.path() +
                                          "/settings/\"");
    {
        simApplication app(simVersion(1, 0, 'a'), "ResourceBases", nullptr, true, 100);
        // The folders have been taken over by now, so clearing the process-wide command line does
        // not affect the searches below.
        simApplication::setProcessCommandLine(std::string());
        // The program folder ends with "/": joining leaves the doubled "/" in place.
        EXPECT_EQ(simResources::findFile("scripts", "start.sim", 0), tmp.path() + "/program//resources/scripts/start.sim");
        // Base 1 starts at the settings folder given after -SETTINGSPATH, which also ends with "/"
        // and so gives a doubled one.
        EXPECT_EQ(simResources::findFile("Settings", "options.sim", 1), tmp.path() + "/settings//Settings/options.sim");
        // Base 2 is the program folder itself. With an empty folder name the parts are "program/",
        // "/", nothing, "/" and "top.txt", which makes three slashes in a row.
        EXPECT_EQ(simResources::findFile("", "top.txt", 2), tmp.path() + "/program///top.txt");
        // Base 7 only puts "/" before the folder, so the leading "/" of the path is cut off first
        // and the result has no doubled one.
        EXPECT_EQ(simResources::findFile(tmp.path().substr(1) + "/program", "top.txt", 7), tmp.path() + "/program/top.txt");
    }
    simApplication::setProcessCommandLine(std::string());
}

TEST(ResourceSearch, ListsFilesAndFoldersByFilter) {
    scriptFixture f;
    const std::string root = f.folder.path() + "/list";
    makeTree(root, {"one.geo", "two.geo", "three.dds", "sub/four.geo", "sub/inner/five.geo", ".dot/six.geo", "x.GEO"});
    struct listCase { std::string filter; bool recursive; std::vector<std::string> expected; };
    // A plain filter is a file extension matched by exact letter case, so x.GEO is missing from
    // the "geo" lists. "DIR" lists folders instead of files, and "*.*" lists files of every
    // extension but no folders. Recursive lists hold bare names without their folder, and .dot is
    // never entered.
    const listCase cases[] = {
        {"geo", false, {"one.geo", "two.geo"}},
        {"geo", true, {"one.geo", "two.geo", "four.geo", "five.geo"}},
        {"DIR", false, {"sub"}},
        {"DIR", true, {"sub", "inner"}},
        {"*.*", false, {"one.geo", "three.dds", "two.geo", "x.GEO"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list;
        simResources::listFolder("/" + root, c.filter, list, c.recursive, 3);  // base 3: the folder's own folder
        std::vector<std::string> viaRelative;
        simResources::listFolder(root.substr(1), c.filter, viaRelative, c.recursive, 4);  // base "" + "/" + folder
        std::sort(list.begin(), list.end());
        // The order of a listing is not part of what is checked, so both sides are sorted before
        // they are compared.
        std::sort(viaRelative.begin(), viaRelative.end());
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(viaRelative, expected) << c.filter << " " << c.recursive;
        // The counting variant must agree with the length of the list for the same filter and
        // depth.
        EXPECT_EQ(simResources::listFolderContents(root.substr(1), c.filter, c.recursive, 4),
                  static_cast<int>(expected.size()));
    }
    // listFolder appends to the list it is given and does not clear it: two geo files listed twice
    // give 4 entries. A caller reusing a list must empty it first.
    std::vector<std::string> twice;
    simResources::listFolder(root.substr(1), "geo", twice, false, 4);
    simResources::listFolder(root.substr(1), "geo", twice, false, 4);
    EXPECT_EQ(twice.size(), 4u);
    std::vector<std::string> none;
    // A folder that does not exist gives an empty list and a count of 0.
    simResources::listFolder("nowhere/at/all", "*.*", none, true, 4);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(simResources::listFolderContents("nowhere/at/all", "*.*", true, 4), 0);
}

TEST(ResourceSearch, BaseThreeSearchCoversTheTreeAndEnds) {
    scriptFixture f;
    loaderScope png("png");
    const std::string root = f.folder.path() + "/tree";
    makeTree(root, {"a/b/c/deep.png", "z.png"});
    // A link back to the tree's root makes an endless tree; the search still ends.
    ASSERT_EQ(symlink(root.c_str(), (root + "/a/loop").c_str()), 0);
    filesRead = 0;
    // With base 3 and an empty folder, the search starts in the folder part of the file name.
    // deep.png is not in root itself, so it is found three levels down, in a/b/c.
    EXPECT_TRUE(f.resources->loadResource(nullptr, "", root + "/deep.png", "", true, true, 3));
    // The link offers further paths to the same file, yet just one of them is loaded.
    EXPECT_EQ(filesRead, 1);
    ASSERT_NE(f.resources->getResource("deep.png", false), nullptr);
    EXPECT_EQ(f.resources->getResource("deep.png", false)->getPath(), root + "/a/b/c/deep.png");
    EXPECT_TRUE(f.resources->loadResource(nullptr, "", root + "/z.png", "", true, true, 3));
    EXPECT_EQ(f.resources->getResource("z.png", false)->getPath(), root + "/z.png");
    EXPECT_FALSE(f.resources->loadResource(nullptr, "", "deep.png", "", true, true, 3));  // no folder of its own
    EXPECT_FALSE(f.resources->loadResource(nullptr, "", root + "/absent.png", "", true, true, 3));
    EXPECT_NE(f.log().find("Resource not found: " + root + "/absent.png\n"), std::string::npos);
    std::vector<std::string> list;
    simResources::listFolder(root + "/", "png", list, true, 3);
    // Only a lower limit is checked, because deep.png and z.png may be listed again through the
    // link.
    EXPECT_GE(list.size(), 2u);
}

TEST(ResourceLoading, CachedFilesAreNotReadAgainAndJoinTheCurrentCollection) {
    scriptFixture f;
    loaderScope png("png");
    const std::string root = f.folder.path() + "/res";
    makeTree(root, {"tex/grass.png", "tex/.hidden/sky.png"});
    simResourceParent owner1, owner2;
    filesRead = 0;
    // The current collection at the time of a load becomes a holder of the resource, so it is set
    // before each of the two loads.
    f.resources->setCurrentCollection("screen1");
    EXPECT_TRUE(f.resources->loadResource(&owner1, root.substr(1), "grass.png", "noMipmaps", true, true, 4));
    f.resources->setCurrentCollection("screen2");
    EXPECT_TRUE(f.resources->loadResource(&owner2, root.substr(1), "grass.png", "", true, true, 4));
    EXPECT_EQ(filesRead, 1);
    simResource* r = f.resources->getResource("grass.png", true);
    ASSERT_NE(r, nullptr);
    // The second load read nothing but still added its collection as a holder and its owner as a
    // parent. The options stay those of the first load: the empty string passed the second time
    // does not remove noMipmaps.
    EXPECT_EQ(r->getHolders(), (std::vector<std::string>{"screen1", "screen2"}));
    EXPECT_TRUE(r->hasOption("noMipmaps"));
    EXPECT_EQ(owner2.getChildren().size(), 1u);
    EXPECT_EQ(f.log().find("Loading resource: grass.png...done\n"), f.log().rfind("Loading resource: grass.png"));
    // loadResource searches folders starting with "." too.
    EXPECT_TRUE(f.resources->loadResource(nullptr, root.substr(1), "sky.png", "", true, true, 4));
    EXPECT_EQ(filesRead, 2);

    // The disk search comes first: a cached file no longer on disk is not found.
    platformFiles::deleteFile(root + "/tex/grass.png");
    // The log is emptied so that the comparisons below cover only the failing loads.
    f.clearLog();
    EXPECT_FALSE(f.resources->loadResource(nullptr, root.substr(1), "grass.png", "", true, true, 4));
    EXPECT_EQ(f.log(), "Resource not found: grass.png\n");
    // A failed load leaves the cached object and its holders as they were.
    EXPECT_EQ(r->getHolders().size(), 2u);
    EXPECT_FALSE(f.resources->loadResource(nullptr, root.substr(1), "NULL", "", true, true, 4));
    EXPECT_FALSE(f.resources->loadResource(nullptr, root.substr(1), "", "", true, true, 4));
    EXPECT_FALSE(f.resources->loadResource(nullptr, "no/such/folder", "grass.png", "", true, true, 4));
    // The log still has the single line from the missing grass.png: the name "NULL", an empty name
    // and an unknown folder all fail without a message.
    EXPECT_EQ(f.log(), "Resource not found: grass.png\n");
}

TEST(ResourceLoading, UnknownExtensionsAreSeriousErrors) {
    scriptFixture f;
    const std::string root = f.folder.path() + "/res";
    makeTree(root, {"model.xyz", "TEX.DDS", "beep.wav"});
    // A loader can only be registered for an extension the engine knows; for others registerLoader
    // returns false.
    EXPECT_FALSE(simResources::registerLoader("xyz", [](simResourceParent*, const std::string&, const std::string&) {}));
    // The result tells whether the file was found, not whether a resource was made. Both calls
    // return true, and the bad extension shows only as a serious error. Upper-case DDS counts as
    // unknown too.
    EXPECT_TRUE(f.resources->loadResource(nullptr, root.substr(1), "model.xyz", "", true, true, 4));
    EXPECT_TRUE(f.resources->loadResource(nullptr, root.substr(1), "TEX.DDS", "", true, true, 4));
    EXPECT_EQ(f.seriousErrors(), (std::vector<std::string>{"simResources::loadUnknownResource-file extension invalid (model.xyz)",
                                                           "simResources::loadUnknownResource-file extension invalid (TEX.DDS)"}));
    f.clearLog();
    EXPECT_TRUE(f.resources->loadResource(nullptr, root.substr(1), "beep.wav", "", true, true, 4));
    EXPECT_EQ(f.log(), "Loading resource: beep.wav...done\n");  // no sound system: nothing made, nothing said
    EXPECT_EQ(f.resources->resourceCount, 0);
}

TEST(ResourceCache, CollectionsHoldResourcesUntilTheLastLetsGo) {
    testSupport::manualClock clock;
    scriptFixture f;
    f.resources->setCurrentCollection("site");
    auto* shared = new countingResource(nullptr, "/x/shared.png", "");
    f.resources->setCurrentCollection("model");
    shared->joinCollection("model");
    auto* own = new countingResource(nullptr, "/x/own.png", "");
    EXPECT_EQ(f.resources->resourceCount, 2);

    // This takes "model" from both resources. shared is still held by "site" and stays in use,
    // while own has no holder left and goes into pendingRelease.
    f.resources->destroyCollection("model");
    EXPECT_EQ(shared->getHolders(), std::vector<std::string>{"site"});
    EXPECT_TRUE(own->getHolders().empty());
    EXPECT_EQ(f.resources->pendingRelease.size(), 1u);
    // With true, getResource ignores resources waiting for release; with false it returns them as
    // well.
    EXPECT_EQ(f.resources->getResource("own.png", true), nullptr);
    EXPECT_EQ(f.resources->getResource("own.png", false), own);

    // A queued resource is deleted once 2000 ms have passed, so at 1999 ms it must still be there.
    clock.advanceMs(1999);
    f.resources->collectGarbage(false);
    EXPECT_EQ(f.resources->resourceCount, 2);
    // Taken again within the interval: out of the release queue, never reloaded.
    f.resources->setCurrentCollection("model2");
    own->joinCollection("model2");
    EXPECT_TRUE(f.resources->pendingRelease.empty());
    f.resources->destroyCollection("model2");
    clock.advanceMs(1999);  // every queueing restarts the interval
    f.resources->collectGarbage(false);
    EXPECT_EQ(f.resources->resourceCount, 2);
    // This brings the time since the second queueing to exactly 2000 ms. Counted from the first
    // queueing it would be 3999 ms, so the check before this one shows that the wait started anew.
    clock.advanceMs(1);
    f.resources->collectGarbage(false);
    EXPECT_EQ(f.resources->resourceCount, 1);
    EXPECT_EQ(f.resources->getResource("own.png", false), nullptr);
    EXPECT_EQ(f.resources->getCollection("model"), nullptr);  // emptied collections are deleted
    EXPECT_NE(f.resources->getCollection("site"), nullptr);

    // A release from any collection removes only the first holder.
    shared->joinCollection("extra");
    shared->release("", true);
    EXPECT_EQ(shared->getHolders(), std::vector<std::string>{"extra"});

    // From here on, collectGarbage(false) deletes waiting resources at once: the clock does not
    // move between the last release and the check.
    f.resources->setCollectEveryUpdate();
    f.resources->destroyCollection("extra");
    f.resources->collectGarbage(false);
    EXPECT_EQ(f.resources->resourceCount, 0);
}

TEST(ResourceCache, ParentsAndChildrenForgetDeletedObjects) {
    scriptFixture f;
    auto* parent = new simResourceParent();
    auto* r = new countingResource(parent, "/x/child.png", "");
    simResourceParent other;
    other.addChild(r);
    // Deleting a resource takes it out of its parent and also out of every other object it was
    // added to; otherwise those lists would keep dangling pointers.
    delete r;
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_TRUE(other.getChildren().empty());
    auto* r2 = new countingResource(parent, "/x/child2.png", "");
    // The other way round, a deleted parent does not delete its children. It only clears their
    // parent pointer, so r2 lives on.
    delete parent;
    EXPECT_EQ(r2->getParent(), nullptr);
    other.addChild(r2);
    // r2 was made without a current collection being set and is held by the one with the empty
    // name. Passing true to collectGarbage deletes it without the 2000 ms wait.
    f.resources->destroyCollection("");
    f.resources->collectGarbage(true);
    EXPECT_TRUE(other.getChildren().empty());
}

TEST(ResourceLoading, ScriptFunctionLoadsBelowTheResourcesFolder) {
    testSupport::tempFolder tmp;
    testSupport::messageBoxRecorder boxes;
    loaderScope png("png");
    makeTree(tmp.path(), {"program/resources/textures/sub/wood.png"});
    simApplication::setProcessCommandLine("\"" + tmp.path() + "/program/CorvaneSim\" -SETTINGSPATH \"" + tmp.path() + "/\"");
    {
        simApplication app(simVersion(1, 0, 'a'), "ResourceScript", nullptr, true, 100);
        simApplication::setProcessCommandLine(std::string());
        filesRead = 0;
        // The script function takes folder, name and options, and searches from base 0, the
        // program's resources folder, including subfolders: wood.png lies in textures/sub. The
        // application becomes the parent of what a script loads.
        EXPECT_EQ(g_scriptManager->runString("loadResource('textures', 'wood.png', 'noCompression')"), 0);
        EXPECT_EQ(filesRead, 1);
        simResource* r = g_resources->getResource("wood.png", true);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getParent(), &app);
        EXPECT_EQ(r->getPath(), tmp.path() + "/program//resources/textures/sub/wood.png");
        EXPECT_EQ(r->getOptions(), "noCompression");
        EXPECT_TRUE(boxes.shown.empty());
    }
    simApplication::setProcessCommandLine(std::string());
}

namespace {
// A member that, when released, makes a new member of the same collection (as a screen that
// builds a replacement while it is torn down).
struct spawningMember : simCollectionObject {
    // The number of generations still to come: a member built with 2 makes one with 1, which makes
    // one with 0, and that one makes none.
    explicit spawningMember(int spawns) : simCollectionObject("screen"), spawns(spawns) {}
    void release(const std::string& collectionName, bool anyCollection) override {
        simCollectionObject::release(collectionName, anyCollection);
        ++released;
        // The new member joins "screen" while that collection is being released, so the release
        // loop must cope with a members list that grows under it.
        if (spawns > 0) made.push_back(new spawningMember(spawns - 1));
    }
    int spawns;
    static int released;
    static std::vector<spawningMember*> made;
};
int spawningMember::released = 0;
std::vector<spawningMember*> spawningMember::made;
}  // namespace

TEST(ResourceCache, CollectionMembershipOperations) {
    scriptFixture f;
    spawningMember::released = 0;
    auto* first = new spawningMember(2);
    f.resources->destroyCollection("screen");  // members joining while it is released go too
    // One release each for the members built with 2, 1 and 0.
    EXPECT_EQ(spawningMember::released, 3);
    EXPECT_TRUE(f.resources->getCollection("screen")->members.empty());
    // Releasing a plain collection member does not delete it, so the test has to delete all three
    // itself.
    for (auto* m : spawningMember::made) delete m;
    spawningMember::made.clear();
    delete first;

    simCollectionObject object("a");
    object.joinCollection("b");
    object.joinCollection("a");
    object.moveToCollection("c");  // leaves the members lists, keeps the names
    // Names are kept in the order of joining, and joining "a" again adds it a second time.
    EXPECT_EQ(object.getCollectionNames(), (std::vector<std::string>{"a", "b", "a", "c"}));
    EXPECT_TRUE(f.resources->getCollection("a")->members.empty());
    EXPECT_EQ(f.resources->getCollection("c")->members.size(), 1u);
    // Leaving removes every entry of the name, here both "a" entries.
    object.leaveCollection("a");
    EXPECT_EQ(object.getCollectionNames(), (std::vector<std::string>{"b", "c"}));
    // Leaving or destroying a collection that does not exist does nothing.
    object.leaveCollection("nowhere");
    f.resources->destroyCollection("nowhere");

    f.clearLog();
    f.resources->printResources();
    EXPECT_NE(f.log().find("Printing resources:\n  collections:\n"), std::string::npos);
    EXPECT_NE(f.log().find("simCollection::outputContents: c\n   simCollectionObject\n"), std::string::npos);
}

TEST(ResourceCache, ShutDownDeletesResourcesThatSeveralCollectionsHold) {
    // Static because a local struct cannot use an automatic variable of the function around it. It
    // keeps its value between runs, hence the reset below.
    static int alive = 0;
    struct tracked : simResource {
        tracked(const std::string& path) : simResource(nullptr, path, "") { ++alive; }
        ~tracked() override { --alive; }
    };
    alive = 0;
    {
        scriptFixture f;
        f.resources->setCurrentCollection("menu");
        auto* r = new tracked("/x/beep.wav");
        r->joinCollection("site");
        r->joinCollection("model");
        new tracked("/x/single.wav");
        EXPECT_EQ(alive, 2);
    }
    // The first resource has three holders and the second has one. A count of 0 means that each
    // was destroyed once; one left behind would keep it above 0.
    EXPECT_EQ(alive, 0);
}
