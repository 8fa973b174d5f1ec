#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/platformHid.h"
#include "platform/hid/platformHidMonitor.h"
#include "usbscope/CUSBdevice.h"

// The channel display's logic, apart from any window toolkit: it lists the HID devices without
// opening them, reads the first device of the interface's vendor that it may open, and turns
// the latest report into eight bar positions and a status line on every timer step. Device
// changes reported by udev start a new scan.
class CusbScopeApp {
public:
    static const uint16_t knownVendorId = 0x1781;
    // How long the latest report counts as current.
    static const uint32_t dataTimeoutMs = 1000;

    struct display {
        int bars[8] = {};  // 0..255
        std::string status = "Staus: No valid USB devices found";
    };

    CusbScopeApp();
    ~CusbScopeApp();

    // Scans and starts watching for device changes.
    void startScanning();
    // The scan: destroys the previous devices, lists the present ones and opens the first of
    // the known vendor that can be opened.
    void USBcheckDevices();
    static bool USB_FindKnownHidDevices(std::vector<platformHidDeviceInfo>& out);
    // The device being read, or none.
    CUSBdevice* findKnownDevice() const;
    size_t deviceCount() const { return devices.size(); }

    // Marks the window as ready; timer steps before that change nothing.
    void setInitialised() { initialised = true; }
    // One timer step: a pending device change rescans; then the bars and the status.
    const display& onTimer();
    const display& getDisplay() const { return shown; }

    // Trace lines, from the window's thread and the reader thread; standard output unless replaced.
    void setTrace(std::function<void(const std::string&)> sink);

private:
    void write(const std::string& text);

    std::vector<std::unique_ptr<CUSBdevice>> devices;
    CUSBdevice* reading = nullptr;
    bool knownDeviceListed = false;
    platformHidMonitor monitor;
    display shown;
    bool initialised = false;
    std::mutex traceMutex;
    std::function<void(const std::string&)> traceSink;
};
