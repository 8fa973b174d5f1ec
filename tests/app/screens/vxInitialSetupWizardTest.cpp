/*
 * Runs the program's first start and the start after it on an offscreen display, then checks two
 * set-up helpers on their own. A fixture owns the manual clock, the scripted bus and the
 * application, and its frame loop feeds channel values in before each update. The long test clicks
 * through nested wizards, ends that program, reads the options file and starts again on the same
 * folder. What the first run saved therefore decides what the second one shows. The short tests
 * need no running program: they pass slider positions, level names and unit schemes straight to
 * the functions and read the results.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnOptions.h"
#include "app/screens/vxInitialSetupWizard.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/app/core/languagePilot.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/support/testSupport.h"

namespace {

// The program started from a settings folder with a pilot at the language screen, a manual
// clock and a cable on a test bus whose transmitter sends the current channels every frame.
struct firstStart {
    testSupport::manualClock clock;
    platformHidScriptedBus bus;
    std::shared_ptr<platformHidScriptedDevice> cable;
    languagePilotFactory factory{"English"};
    zarnApplication* app = nullptr;
    uint8_t channels[8] = {128, 128, 128, 128, 128, 128, 128, 128};
    screenMouse mouse{[this](int n) { frames(n); }};

    // The cable, if wanted, is plugged in before the application starts, so the device is already
    // on the bus at start-up. Without it the pointer stays null and the frame loop sends no
    // channels.
    firstStart(const std::string& folder, bool plugged) {
        installScreenSystems();
        // The language screen's wait yields the processor: a yield lets the clock move on.
        clock.clock.yieldNanoseconds = 100000;
        // The drivers are chosen before the application starts because SDL and OpenAL read these
        // variables when they initialise. The last argument replaces a value already set in the
        // environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (plugged) cable = bus.plug(0x1781, 0x0898, "hidraw0");
        app = startWithLanguagePilot(folder, factory);
    }
    ~firstStart() {
        // The application goes first, while the console still exists. The clock, bus and factory
        // are members, so they are destroyed only after this body and outlast the application.
        delete app;
        delete g_console;
    }
    // One frame is 10 ms of manual time: channels in, clock on, update. The index restarts with
    // each call, so the first frame of a call is drawn and then every fifth: 20 frames draw at 0,
    // 5, 10 and 15, and a single frame is drawn too.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (cable) {
                cable->pushChannels(channels, i % 2 == 0);
                // The bus must be idle before the update, so that this frame's channels are not
                // still on their way when the application runs.
                cable->waitUntilIdle();
            }
            clock.advanceMs(10);
            app->update();
            if (i % 5 == 0) app->redraw();
        }
    }
    // Pass -1 for the click that ends a wizard, since there is then no stage to read; the caller
    // runs one more frame and checks that it is gone. A failed ASSERT here leaves only this
    // helper, not the test.
    void next(const char* wizard, int expectedStage) {
        ASSERT_TRUE(mouse.clickWizard(wizard, "next")) << wizard;
        if (expectedStage >= 0) {
            ASSERT_NE(openWizardNamed(wizard), nullptr) << wizard;
            ASSERT_EQ(openWizardNamed(wizard)->getCurrentStage(), expectedStage) << wizard;
        }
    }
};

}  // namespace

// The first start as a pilot meets it: the language, the initial set-up with the transmitter's
// set-up, its calibration and the stock "Mode 2" profile, the graphics and the units; then a
// second start goes straight to flying.
TEST(InitialSetup, TheFirstStartSetsEverythingUpAndTheNextStartFlies) {
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    installScreenSystems();
    const zarnApplicationServices saved = g_zarnServices;
    int updateChecks = 0;
    g_zarnServices.autoCheckForUpdates = [&updateChecks] { ++updateChecks; };
    std::string shadows;
    // Turns the call into one comparable string: a map of 512, enabled and high, gives "512 on
    // high".
    g_zarnServices.setShadowSettings = [&shadows](int mapSize, bool enabled, bool high) {
        shadows = std::to_string(mapSize) + (enabled ? " on" : " off") + (high ? " high" : " low");
    };
    {
        // The block's end destroys this run, so the first program is over before its options file
        // is read and before the second one starts.
        firstStart run(folder.path(), true);
        ASSERT_TRUE(run.app->getStatus());
        EXPECT_TRUE(run.factory.pilot && run.factory.pilot->seen);
        run.frames(5);
        ASSERT_NE(openWizardNamed("Initial Setup"), nullptr);
        EXPECT_FALSE(openWizardNamed("Initial Setup")->getCancelButton()->isEnabled());
        // No profile for the first pilot yet.
        g_controlProfileManager->setPilotProfile(0, nullptr);

        // The wizards nest: stage 1 here opens the transmitter set-up, whose stage 2 opens the
        // calibration and whose stage 3 opens the controls set-up. Each inner one must close
        // before the outer one is clicked on.
        run.next("Initial Setup", 1);
        ASSERT_NE(openWizardNamed("Setup New Transmitter"), nullptr);
        EXPECT_FALSE(openWizardNamed("Initial Setup")->getCancelButton()->isEnabled());
        run.next("Setup New Transmitter", 1);
        run.next("Setup New Transmitter", 2);
        ASSERT_NE(openWizardNamed("Calibrate Transmitter"), nullptr);
        run.next("Calibrate Transmitter", 1);
        run.next("Calibrate Transmitter", 2);
        run.next("Calibrate Transmitter", 3);
        // All eight channels go low, high and back to the middle, three frames at each value.
        // Ending on 128 leaves the sticks centred for the remaining stages.
        for (uint8_t v : {20, 235, 128}) {
            for (uint8_t& c : run.channels) c = v;
            run.frames(3);
        }
        run.next("Calibrate Transmitter", 4);
        run.next("Calibrate Transmitter", 5);
        run.next("Calibrate Transmitter", -1);
        run.frames(1);
        EXPECT_EQ(openWizardNamed("Calibrate Transmitter"), nullptr);
        EXPECT_TRUE(platformFiles::fileExists(folder.path() + "/CorvaneSim/Settings/controller_0.vxt"));

        run.next("Setup New Transmitter", 3);
        ASSERT_NE(openWizardNamed("Setup Controls"), nullptr);
        // The pilot picks "Mode 2" in the profile tree.
        auto* tree = static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("list_profiles"));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->getText(), "My transmitter is not listed here");
        ASSERT_NE(tree->selectItem("Mode 2", true, true), nullptr);
        run.next("Setup Controls", -1);
        run.frames(1);
        EXPECT_EQ(openWizardNamed("Setup Controls"), nullptr);
        ASSERT_NE(g_controlProfileManager->getPilotProfile(0), nullptr);
        EXPECT_EQ(g_controlProfileManager->getPilotProfile(0)->getName(), "Mode 2");
        run.next("Setup New Transmitter", -1);
        run.frames(1);
        EXPECT_EQ(openWizardNamed("Setup New Transmitter"), nullptr);

        // Graphics "High" on the slider, units "Imperial" in the list.
        g_scriptManager->runString("gui_setData('slider_graphicsQuality', 66.7) func_initialSetupWizard_graphicsQualityChanged()");
        run.next("Initial Setup", 2);
        EXPECT_EQ(g_zarnOptions->default_graphicsQuality_scheme, "High");
        EXPECT_TRUE(g_zarnOptions->default_glows);
        EXPECT_EQ(g_zarnOptions->default_shadowQuality, "High");
        EXPECT_EQ(shadows, "512 on high");
        g_scriptManager->runString("gui_setData('combo_units', 1) func_initialSetupWizard_unitsChanged()");
        run.next("Initial Setup", 3);
        // The flag is already off on reaching the last stage, but the update check waits for the
        // click that finishes the wizard.
        EXPECT_FALSE(g_zarnOptions->initialSetup);
        EXPECT_EQ(updateChecks, 0);
        run.next("Initial Setup", -1);
        run.frames(1);
        EXPECT_EQ(openWizardNamed("Initial Setup"), nullptr);
        EXPECT_EQ(updateChecks, 1);
    }
    const std::string options = testSupport::readFile(folder.path() + "/CorvaneSim/Settings/options.sim");
    EXPECT_NE(options.find("initialSetup = 0"), std::string::npos) << options;
    EXPECT_NE(options.find("\"Mode 2\""), std::string::npos);
    // The units are stored as single bytes, B2 and B0, not as UTF-8 pairs. The escaped quote after
    // each also ends the hex escape.
    EXPECT_NE(options.find("\"ft\xB2\""), std::string::npos);
    EXPECT_NE(options.find("\"\xB0\""), std::string::npos);
    EXPECT_NE(options.find("\"Imperial\""), std::string::npos);
    EXPECT_NE(options.find("\"High\""), std::string::npos);

    // The next start: no language question, no wizard; the prompt asks for the interface until
    // it is plugged in, then the model flies.
    {
        firstStart run(folder.path(), false);
        ASSERT_TRUE(run.app->getStatus());
        run.frames(20);
        EXPECT_FALSE(run.factory.pilot && run.factory.pilot->seen);
        EXPECT_TRUE(g_wizardList->all().empty());
        zarnGraphics::pilotLink pilots[8];
        // Only the first pilot's link is filled in: no interface but a saved profile, which must
        // give the prompt for the interface.
        pilots[0].hasInterface = g_usbInterfaceManager->getInterface(0) != nullptr;
        pilots[0].hasProfile = g_controlProfileManager->getPilotProfile(0) != nullptr;
        EXPECT_EQ(zarnGraphics::connectionPrompt(pilots), zarnGraphics::connectInterface);
        EXPECT_EQ(g_guiManager->modalDialog, nullptr);
        EXPECT_TRUE(run.app->decideHold());
        // Setting the run's cable also makes the frame loop send channels again. The device is on
        // the bus before the application is told of the change, and the hold must be gone 40
        // frames later.
        run.cable = run.bus.plug(0x1781, 0x0898, "hidraw0");
        run.app->onDeviceChange();
        run.frames(40);
        EXPECT_FALSE(run.app->decideHold());
    }
    g_zarnServices = saved;
}

// The second argument is the level to keep when the position is none of the four stops: 99.5 and
// 12 both return "Medium", and 99.5 is not rounded up to "Highest".
TEST(InitialSetup, SliderPositionsChooseLevels) {
    const struct {
        float value;
        const char* level;
    } cases[] = {{0, "Low"}, {33.3f, "Medium"}, {66.7f, "High"}, {99.5f, "Medium"}, {100, "Highest"}, {12, "Medium"}};
    for (const auto& c : cases) EXPECT_EQ(vxInitialSetup::levelOfSlider(c.value, "Medium"), c.level) << c.value;
}

TEST(InitialSetup, LevelRowsAndUnitSchemesGoIntoTheOptions) {
    const struct {
        const char* level;
        bool glows, sunGlow, reflections, antialiasing;
        const char* quality;
    } rows[] = {{"Low", false, false, true, false, "Low"},
                {"Medium", false, false, true, false, "Medium"},
                {"High", true, false, true, false, "High"},
                {"Highest", true, false, true, true, "High"}};
    for (const auto& r : rows) {
        zarnOptions o;
        // Starts on, against the value in each row, so the check proves that the level switches it
        // off.
        o.default_sunGlow = true;
        ASSERT_TRUE(vxInitialSetup::applyLevelToOptions(r.level, o));
        EXPECT_EQ(o.default_glows, r.glows) << r.level;
        EXPECT_EQ(o.default_sunGlow, r.sunGlow) << r.level;
        EXPECT_EQ(o.default_reflections, r.reflections) << r.level;
        EXPECT_EQ(o.default_antialiasing, r.antialiasing) << r.level;
        EXPECT_EQ(o.default_shadowQuality, r.quality) << r.level;
        EXPECT_EQ(o.default_particleQuality, r.quality) << r.level;
        EXPECT_EQ(o.default_waterQuality, r.quality) << r.level;
    }
    zarnOptions o;
    // A value that no level writes, so an unknown level that touched the options would show.
    o.default_shadowQuality = "Lowest";
    EXPECT_FALSE(vxInitialSetup::applyLevelToOptions("Ultra", o));
    EXPECT_EQ(o.default_shadowQuality, "Lowest");
    ASSERT_TRUE(vxInitialSetup::applyUnitsToOptions("Imperial", o));
    EXPECT_EQ(o.default_units_area, "ft\xB2");
    EXPECT_EQ(o.default_units_angle, "\xB0");
    EXPECT_EQ(o.default_units_velocity, "mph");
    // The refused name must leave the "Imperial" scheme from the call before in place.
    EXPECT_FALSE(vxInitialSetup::applyUnitsToOptions("metric", o));
    EXPECT_EQ(o.default_units_scheme, "Imperial");
}
