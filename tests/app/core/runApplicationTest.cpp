/*
 * Drives runApplication with an application that fails, once in its first update and once before
 * the loop begins, and checks who deletes it. Each test sets a command line naming a temporary
 * settings folder just for the construction, then clears it. A flag set by the destructor shows
 * afterwards whether the application was deleted.
 */
#include <gtest/gtest.h>

#include "app/core/zarnApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "tests/support/testSupport.h"

namespace {

// Kept outside the object, so it can still be read once the application is gone.
bool destroyed = false;

// An application whose first frame fails after start-up, as a texture that cannot be created
// would, and then quits.
struct failingLater : simApplication {
    failingLater() : simApplication(simVersion(1, 0, 'a'), "CorvaneTest", nullptr, true, 100.0f) {}
    ~failingLater() override { destroyed = true; }
    void update() override {
        setStatus(false, "simTexture - creation failed");
        quit();
    }
    void redraw() override {}
};

}  // namespace

TEST(RunApplication, FailureAfterStartUpStillShutsDown) {
    testSupport::tempFolder settings;
    testSupport::manualClock clock;
    simApplication::setProcessCommandLine("prog -SETTINGSPATH " + settings.path());
    auto* app = new failingLater();
    simApplication::setProcessCommandLine("");
    new simConsole(false, "diagnostic.log");
    // Both tests share the flag, so each clears it before its run.
    destroyed = false;
    EXPECT_EQ(runApplication(app), 0);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(g_console, nullptr);
    std::string log = testSupport::readFile(settings.file("diagnostic.log"));
    EXPECT_NE(log.find("failed: simTexture - creation failed\n"), std::string::npos);
    EXPECT_NE(log.find("Engine destroyed\n"), std::string::npos);
}

TEST(RunApplication, FailedStartUpRunsNoLoopAndKeepsTheApplication) {
    testSupport::tempFolder settings;
    testSupport::manualClock clock;
    simApplication::setProcessCommandLine("prog -SETTINGSPATH " + settings.path());
    auto* app = new failingLater();
    simApplication::setProcessCommandLine("");
    app->setStatus(false, "simRenderer::_createDevice - failed");
    destroyed = false;
    EXPECT_EQ(runApplication(app), 0);
    EXPECT_FALSE(destroyed);  // a failed start-up neither runs nor deletes the application
    // Ownership stayed with the test here; after the first test's run this would be a second
    // delete.
    delete app;
}
