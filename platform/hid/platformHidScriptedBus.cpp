#include "platform/hid/platformHidScriptedBus.h"

platformHidScriptedBus::platformHidScriptedBus() { platformHid::installScriptedBus(this); }

platformHidScriptedBus::~platformHidScriptedBus() {
    if (platformHid::getScriptedBus() == this) platformHid::installScriptedBus(nullptr);
}

std::shared_ptr<platformHidScriptedDevice> platformHidScriptedBus::plug(uint16_t vendorId, uint16_t productId,
                                                                        const std::string& node, bool readable) {
    std::lock_guard<std::mutex> lock(mutex);
    slot s;
    s.info.path = "scripted:" + node;
    s.info.matchText = platformHid::makeMatchText(vendorId, productId, node);
    s.info.vendorId = vendorId;
    s.info.productId = productId;
    s.info.name = "Scripted " + node;
    s.device = std::make_shared<platformHidScriptedDevice>();
    s.readable = readable;
    slots.push_back(s);
    return s.device;
}

void platformHidScriptedBus::unplug(const std::string& node) {
    std::lock_guard<std::mutex> lock(mutex);
    for (slot& s : slots) {
        if (s.info.path == "scripted:" + node && s.present) {
            s.present = false;
            s.device->unplug();
        }
    }
}

void platformHidScriptedBus::setListingFails(bool fails) {
    std::lock_guard<std::mutex> lock(mutex);
    listingFails = fails;
}

bool platformHidScriptedBus::list(std::vector<platformHidDeviceInfo>& out) {
    std::lock_guard<std::mutex> lock(mutex);
    if (listingFails) return false;
    for (const slot& s : slots)
        if (s.present) out.push_back(s.info);
    return true;
}

std::unique_ptr<platformHidDevice> platformHidScriptedBus::open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex);
    for (slot& s : slots) {
        if (s.info.path != path || !s.present) continue;
        ++s.opens;
        if (!s.readable) {
            error = "Permission denied";
            return nullptr;
        }
        return s.device->open(path);
    }
    error = "No such device";
    return nullptr;
}

int platformHidScriptedBus::openCount(const std::string& node) const {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const slot& s : slots)
        if (s.info.path == "scripted:" + node) n += s.opens;
    return n;
}
