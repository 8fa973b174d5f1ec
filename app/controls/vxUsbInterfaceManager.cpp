/*
 * Keeps a list of opened USB interfaces and rebuilds it from scratch at each refresh. A refresh
 * deletes the old interfaces, searches the HID devices, filters them by the known product and
 * vendor pairs and keeps those that open. The monitor's check leads to the same refresh, so a
 * pointer from getInterface must not be held across one.
 */
#include "app/controls/vxUsbInterfaceManager.h"

#include "app/controls/vxUsbInterface.h"
#include "engine/core/simConsole.h"

vxUsbInterfaceManager* g_usbInterfaceManager = nullptr;

vxUsbInterfaceManager::vxUsbInterfaceManager() { g_usbInterfaceManager = this; }

vxUsbInterfaceManager::~vxUsbInterfaceManager() {
    clear();
    if (g_usbInterfaceManager == this) g_usbInterfaceManager = nullptr;
}

vxUsbInterface* vxUsbInterfaceManager::getInterface(int index) const {
    if (index < 0 || index >= static_cast<int>(interfaces.size())) return nullptr;
    return interfaces[static_cast<size_t>(index)];
}

void vxUsbInterfaceManager::clear() {
    for (vxUsbInterface* i : interfaces) delete i;
    interfaces.clear();
}

void vxUsbInterfaceManager::addKnownDevice(uint16_t productId, uint16_t vendorId) {
    knownDevices.emplace_back(productId, vendorId);
}

bool vxUsbInterfaceManager::isKnownDevice(uint16_t productId, uint16_t vendorId) const {
    for (const auto& d : knownDevices)
        if (d.first == productId && d.second == vendorId) return true;
    return false;
}

void vxUsbInterfaceManager::addDevice(const platformHidDeviceInfo& record) {
    // The index is the list's present size, so a dropped device uses up no number: if the second
    // of three fails to open, the third gets index 1.
    vxUsbInterface* i = new vxUsbInterface(record, static_cast<int>(interfaces.size()));
    // An interface whose device could not be opened for reading is dropped; the others of
    // the same search are still added.
    if (i->isOpen()) interfaces.push_back(i);
    else delete i;
}

bool vxUsbInterfaceManager::refreshDevices() { return _refreshDevices(); }

bool vxUsbInterfaceManager::_refreshDevices() {
    simLog("Refreshing USB devices...");
    // The old interfaces go before the search, so a failed search leaves the list empty.
    clear();
    std::vector<platformHidDeviceInfo> records;
    if (!findHidDevices(records)) {
        simLog("ERROR (vxUsbInterfaceManager::_refreshDevices): failed to locate devices\n");
        return false;
    }
    // An empty list of known devices lets every device through.
    for (const platformHidDeviceInfo& r : records)
        if (knownDevices.empty() || isKnownDevice(r.productId, r.vendorId)) addDevice(r);
    simLog("done\n");
    return true;
}

int vxUsbInterfaceManager::getDeviceState(int pilot) const {
    vxUsbInterface* i = getInterface(pilot);
    if (!i) return 0;
    return i->active ? 2 : 1;
}

bool vxUsbInterfaceManager::startDeviceMonitor() { return monitor.start(); }

bool vxUsbInterfaceManager::checkDeviceChanges() {
    if (!monitor.hasChanged()) return false;
    refreshDevices();
    return true;
}
