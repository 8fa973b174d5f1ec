#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "platform/files/platformFiles.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "tests/support/testSupport.h"

// An application with a fresh settings folder, a log file, a manual clock and a bus of
// scripted USB interfaces, for the controls' tests.
class controlsTestEnvironment {
public:
    controlsTestEnvironment() {
        simApplication::setProcessCommandLine("CorvaneSim -SETTINGSPATH \"" + folder.path() + "\"");
        application = new simApplication(simVersion(1, 0, 'a'), "ControlsTest", nullptr, true, 100);
        console = new simConsole(false, "log.txt");
        platformFiles::createFolder(folder.path() + "/Settings/mappingProfiles/Custom");
    }
    ~controlsTestEnvironment() {
        delete g_usbInterfaceManager;
        delete console;
        delete application;
        simApplication::setProcessCommandLine("");
    }

    std::string settings() const { return folder.path() + "/Settings"; }
    std::string log() const { return testSupport::readFile(folder.path() + "/log.txt"); }

    // Plugs a cable and makes a manager that knows it.
    std::shared_ptr<platformHidScriptedDevice> plugCable(const std::string& node) {
        return bus.plug(0x1781, 0x0898, node);
    }
    vxUsbInterfaceManager* manager() {
        if (!g_usbInterfaceManager) {
            auto* m = new vxUsbInterfaceManager();
            m->addKnownDevice(0x0898, 0x1781);
        }
        return g_usbInterfaceManager;
    }

    // Sends one report with these eight channel values and waits until the reader stored it.
    static void send(platformHidScriptedDevice& device, const uint8_t values[8], bool channel8 = false) {
        device.pushChannels(values, channel8);
        device.waitUntilIdle();
    }
    static void sendAll(platformHidScriptedDevice& device, uint8_t value) {
        uint8_t v[8] = {value, value, value, value, value, value, value, value};
        send(device, v);
    }
    // A calibration of channels 1-8: min, max, centre.
    static void calibrate(vxUsbInterface& i, int min, int max, int centre) {
        i.lock();
        for (auto& r : i.calibration.active) r = {min, max, centre};
        i.unlock();
    }

    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder messageBoxes;
    platformHidScriptedBus bus;
    simApplication* application = nullptr;
    simConsole* console = nullptr;
};
