/*
 * Checks how the engine shuts down. The first test fills the engine with substitute systems whose
 * destructors append their names to the shared list order, deletes the application and compares
 * that list, the cleared global pointers and the end of the log. The second test takes an
 * application through creating, initialising and running its systems and looks for the expected
 * log lines in sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simOptions.h"
#include "engine/core/simProfiler.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "tests/support/headlessHarness.h"

namespace {

// Shared by all the destructors below, so a test must clear it before it creates anything.
std::vector<std::string> order;

// Adds logging to any service type. The name is recorded in the derived destructor, which runs
// before that of Base, so the list shows when each deletion begins.
template <class Base>
struct logged : Base {
    explicit logged(std::string n) : name(std::move(n)) {}
    ~logged() override { order.push_back(name); }
    std::string name;
};

// Registers itself on construction, so a bare new is enough to hand it over; the application then
// deletes it.
struct loggedGui : logged<simGuiService> {
    loggedGui() : logged("gui") { g_services.gui = this; }
    bool setElementValue(const std::string&, float) override { return false; }
    void fadeOutElements(const std::vector<simGuiElement*>&, float) override {}
};
struct loggedNetwork : logged<simNetworkService> {
    loggedNetwork() : logged("network") { g_services.network = this; }
    void update() override {}
    void disconnect() override {}
    bool hasClient() const override { return false; }
};
struct loggedPhysics : logged<simPhysicsService> {
    loggedPhysics() : logged("physics") { g_services.physics = this; }
    void update() override {}
    void interpolate(double) override {}
};
struct loggedSound : logged<simSoundService> {
    loggedSound() : logged("sound") { g_services.sound = this; }
    void update() override {}
};
// Derives from the real input class, so the real destructor still runs after the name is recorded
// and writes its part of the log.
struct loggedInput : simInput {
    ~loggedInput() override { order.push_back("input"); }
};
struct loggedOptions : simOptions {
    ~loggedOptions() override { order.push_back("options"); }
};

}  // namespace

TEST(Shutdown, EngineSystemsAreDeletedInTheirOrder) {
    order.clear();
    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    // Must be set before the application is constructed; it sends diagnostic.log to the temporary
    // folder. It is emptied again right after construction so that the setting does not carry
    // over.
    simApplication::setProcessCommandLine("prog -SETTINGSPATH " + folder.path());
    auto* app = new simApplication(simVersion(1, 0, 'a'), "CorvaneTest", nullptr, true, 100.0f);
    simApplication::setProcessCommandLine("");
    new simConsole(false, "diagnostic.log");
    new loggedSound();
    new loggedPhysics();
    new loggedOptions();
    new loggedInput();
    new loggedNetwork();
    new loggedGui();
    delete app;
    // The reverse of the order in which the systems were created above.
    EXPECT_EQ(order, (std::vector<std::string>{"gui", "network", "input", "options", "physics", "sound"}));
    EXPECT_EQ(g_profiler, nullptr);
    EXPECT_EQ(g_resources, nullptr);
    EXPECT_EQ(g_scriptManager, nullptr);
    EXPECT_EQ(g_application, nullptr);
    EXPECT_NE(g_console, nullptr);  // the console outlives the application
    // The application leaves the console alone, so the test has to delete it.
    delete g_console;
    std::string log = testSupport::readFile(folder.file("diagnostic.log"));
    // Only the text from this line onwards is compared, whatever was logged before. If the line
    // were absent, substr would throw and fail the test.
    auto tail = log.substr(log.find("Destroying engine:\n"));
    EXPECT_EQ(tail, "Destroying engine:\n[~simInput~simInput]Engine destroyed\n");
}

TEST(Shutdown, FullRunLogsTheSpecifiedLines) {
    testSupport::headlessHarness h;
    new simConsole(false, "diagnostic.log");
    h.app().createSystems();
    h.app().initialise();
    // Quitting before run means the loop has nothing to wait for; the lines for entering and
    // leaving it must be logged even so.
    h.app().quit();
    h.app().run();
    delete g_console;
    std::string log = testSupport::readFile(h.settingsFolder() + "/diagnostic.log");
    const char* lines[] = {"Creating engine systems:\n", "Engine systems created\n\n", "Initialising engine:\n",
                           "Engine initialised\n\n", "Entering program runtime...\n", "Exiting program runtime...\n"};
    // Each search starts where the last line was found, so the lines must appear in this order,
    // though other text may stand between them.
    size_t at = 0;
    for (const char* l : lines) {
        size_t p = log.find(l, at);
        ASSERT_NE(p, std::string::npos) << l;
        at = p;
    }
}
