/*
 * Chooses where HID devices come from and passes listing and opening on to that source. An
 * installed scripted bus comes first in both functions. Otherwise, listing consults the
 * environment variable, while opening looks at the path prefix, so a path from findDevices leads
 * back to the source that produced it.
 */
#include "platform/hid/platformHid.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/hid/platformHidScriptedBus.h"
#include "platform/hid/platformHidScriptedDevice.h"
#include "platform/hid/platformHidrawDevice.h"

namespace {
// Not owned: whoever installs a bus must keep it alive until it is replaced or removed. The atomic
// lets threads read the pointer while another one sets it.
std::atomic<platformHidScriptedBus*> scriptedBus{nullptr};
const char* const scriptedPrefix = "scripted:";
}  // namespace

namespace platformHid {

const char* scriptedEnvironmentVariable() { return "CORVANE_SCRIPTED_USB"; }

std::string makeMatchText(uint16_t vendorId, uint16_t productId, const std::string& node) {
    char ids[32];
    // Four-digit padding keeps the text uniform: 0x0898 becomes pid_0898. Both ids take 17
    // characters, well within the buffer.
    std::snprintf(ids, sizeof(ids), "vid_%04x&pid_%04x", vendorId, productId);
    return std::string("hid#") + ids + "#" + node;
}

void installScriptedBus(platformHidScriptedBus* bus) { scriptedBus = bus; }
platformHidScriptedBus* getScriptedBus() { return scriptedBus; }

bool findDevices(std::vector<platformHidDeviceInfo>& out, std::string& error) {
    out.clear();
    // Reads the pointer once, so the test and the call use the same bus even if it is changed
    // meanwhile.
    if (platformHidScriptedBus* bus = scriptedBus) {
        if (!bus->list(out)) {
            error = "the device list cannot be obtained";
            return false;
        }
        return true;
    }
    const char* file = std::getenv(scriptedEnvironmentVariable());
    // An empty variable counts as unset and falls through to the hidraw search.
    if (file && *file) {
        // The scripted interface stands for the cable: it carries the cable's ids.
        platformHidDeviceInfo info;
        info.path = std::string(scriptedPrefix) + file;
        info.vendorId = 0x1781;
        info.productId = 0x0898;
        info.matchText = makeMatchText(info.vendorId, info.productId, "scripted");
        info.name = "Scripted USB interface";
        out.push_back(info);
        return true;
    }
    return platformHidrawDevice::enumerate(out, error);
}

std::unique_ptr<platformHidDevice> openDevice(const std::string& path, std::string& error) {
    if (platformHidScriptedBus* bus = scriptedBus) return bus->open(path, error);
    // The 9 is the length of scriptedPrefix, here and in the substr below, so all three must
    // change together.
    if (path.compare(0, 9, scriptedPrefix) == 0) {
        platformHidScript script;
        if (!script.load(path.substr(9))) {
            // Only the last of the script's problems is passed on, with a general text when it
            // lists none.
            error = script.errors.empty() ? "unreadable script" : script.errors.back();
            return nullptr;
        }
        auto device = std::make_shared<platformHidScriptedDevice>();
        device->startRealTime(script);
        return device->open(path);
    }
    return platformHidrawDevice::open(path, error);
}

}  // namespace platformHid
