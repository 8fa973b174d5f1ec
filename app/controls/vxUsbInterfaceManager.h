#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/hid/platformHid.h"
#include "platform/hid/platformHidMonitor.h"

class vxUsbInterface;

// The one object that knows which USB interfaces are plugged in: it finds them, makes one
// vxUsbInterface per device in the order found (interface i serves pilot i) and answers the
// device state of a pilot: 0 no interface, 1 interface without a live transmitter, 2 receiving.
class vxUsbInterfaceManager {
public:
    vxUsbInterfaceManager();
    // Stops and joins every reader thread.
    ~vxUsbInterfaceManager();

    vxUsbInterface* getInterface(int index) const;
    int getInterfaceCount() const { return static_cast<int>(interfaces.size()); }
    void clear();
    void addKnownDevice(uint16_t productId, uint16_t vendorId);
    bool isKnownDevice(uint16_t productId, uint16_t vendorId) const;
    void addDevice(const platformHidDeviceInfo& record);
    bool refreshDevices();
    int getDeviceState(int pilot) const;

    // Device-change notification: start listening, then ask once per frame; a change
    // refreshes the device list (true when it did).
    bool startDeviceMonitor();
    bool checkDeviceChanges();

private:
    bool _refreshDevices();

    std::vector<vxUsbInterface*> interfaces;
    std::vector<std::pair<uint16_t, uint16_t>> knownDevices;
    platformHidMonitor monitor;
};

extern vxUsbInterfaceManager* g_usbInterfaceManager;
