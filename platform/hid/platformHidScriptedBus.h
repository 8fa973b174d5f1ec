#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/platformHid.h"
#include "platform/hid/platformHidScriptedDevice.h"

// A set of scripted HID devices that replaces the system's devices while it is installed
// (platformHid::installScriptedBus): the search lists them and openDevice opens them.
// Tests plug and unplug devices, deny read access and count opens.
class platformHidScriptedBus {
public:
    platformHidScriptedBus();   // installs itself
    ~platformHidScriptedBus();  // removes itself

    // Adds a device; its path is "scripted:<node>", its match text built from the ids.
    std::shared_ptr<platformHidScriptedDevice> plug(uint16_t vendorId, uint16_t productId,
                                                    const std::string& node, bool readable = true);
    // Unplugs the device: reads fail and the search no longer lists it.
    void unplug(const std::string& node);
    void setListingFails(bool fails);

    bool list(std::vector<platformHidDeviceInfo>& out);
    std::unique_ptr<platformHidDevice> open(const std::string& path, std::string& error);
    int openCount(const std::string& node) const;

private:
    struct slot {
        platformHidDeviceInfo info;
        std::shared_ptr<platformHidScriptedDevice> device;
        bool readable = true;
        bool present = true;
        int opens = 0;
    };
    mutable std::mutex mutex;
    std::vector<slot> slots;
    bool listingFails = false;
};
