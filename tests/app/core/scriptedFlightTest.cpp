#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbCalibration.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simScriptManager.h"
#include "platform/files/platformFiles.h"
#include "tests/support/testSupport.h"

// The simulator's own application object, with the scripted transmitter selected by the
// environment variable: a model script's getControl reads the replayed stick through the
// calibration and the pilot's profile named in the options.
TEST(ScriptedFlight, GetControlReadsTheReplayedStick) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    const std::string user = folder.path() + "/CorvaneSim";

    // Channel 1 at 72 and the others centred, sent every 10 ms.
    testSupport::writeFile(folder.file("transmitter.txt"), "interval 10\n0 72 125 125 125 125 125 0 0\n");
    setenv("CORVANE_SCRIPTED_USB", folder.file("transmitter.txt").c_str(), 1);

    // Calibration 20 / 125 / 230 for every channel.
    vxUsbCalibration calibration(nullptr);
    for (auto& r : calibration.active) r = {20, 230, 125};
    platformFiles::createFolder(user + "/Settings/mappingProfiles/Custom");
    ASSERT_TRUE(platformFiles::writeFileAtomically(user + "/Settings/controller_0.vxt", calibration.write()));
    testSupport::writeFile(user + "/Settings/options.sim",
                           "options = {}\noptions.default_mappingProfile_Player1 = \"stick\"\n");

    // Write the pilot's profile: "engine" from controller channel 1.
    {
        // Profiles find their folder through the application's settings folder.
        simApplication::setProcessCommandLine("prog -SETTINGSPATH " + user);
        simApplication frame(simVersion(2, 0, 'n'), "ProfileWriter", nullptr, true, 100.0f);
        vxControlProfile profile;
        profile.setName("stick");
        profile.setFolder("Custom");
        vxControlProfileMapping* engine = profile.findMapping("engine");
        ASSERT_NE(engine, nullptr);
        engine->setInput("Controller channel 1");
        ASSERT_TRUE(profile.save());
    }

    installEngineSystems();
    simApplication::setProcessCommandLine("\"" + std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim\" -SETTINGSPATH " +
                                          folder.path());
    auto* app = new zarnApplication(simVersion(2, 0, 'n'), nullptr);
    simApplication::setProcessCommandLine("");
    ASSERT_TRUE(app->getStatus());
    ASSERT_NE(g_usbInterfaceManager, nullptr);
    // The control-profile manager receives the input events.
    ASSERT_NE(g_input, nullptr);
    ASSERT_NE(g_controlProfileManager, nullptr);
    const auto& receivers = g_input->inputObjects;
    EXPECT_NE(std::find(receivers.begin(), receivers.end(), static_cast<simInputObject*>(g_controlProfileManager)),
              receivers.end());
    for (int i = 0; i < 300 && g_usbInterfaceManager->getDeviceState(0) != 2; ++i) {
        app->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(g_usbInterfaceManager->getDeviceState(0), 2);
    app->update();
    EXPECT_FALSE(app->isHeld());  // a receiving transmitter lets the simulation run

    ASSERT_EQ(g_scriptManager->runString("stickValue = getControl(0, \"engine\")\n"), 0);
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, "stickValue");
    double stick = lua_tonumber(L, -1);
    lua_pop(L, 1);
    EXPECT_NEAR(stick, (72.0 - 125.0) / (125.0 - 20.0), 1e-4);  // below centre, proportional

    delete app;
    if (g_console) delete g_console;
    unsetenv("CORVANE_SCRIPTED_USB");
}
