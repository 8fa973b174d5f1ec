/*
 * Scans for HID devices, starts a reader on one of them and turns its snapshots into bars and a
 * status line. startScanning makes the first scan and starts the monitor; after that onTimer
 * drives everything and rescans when the monitor reports a change. Trace text from the scan and
 * from the reader thread meets in write, where traceMutex keeps the calls apart.
 */
#include "usbscope/CusbScopeApp.h"

#include <cstdio>

#include "platform/time/platformClock.h"

CusbScopeApp::CusbScopeApp() {
    traceSink = [](const std::string& text) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    };
}

CusbScopeApp::~CusbScopeApp() {
    // Done here and not left to the members' own destruction: traceSink and traceMutex are
    // declared after devices and would go first, while a reader could still be calling write.
    devices.clear();  // each device stops and joins its reader
    monitor.stop();
}

void CusbScopeApp::setTrace(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(traceMutex);
    traceSink = std::move(sink);
}

void CusbScopeApp::write(const std::string& text) {
    // The lock is held while the sink runs, so a sink must not call write or setTrace itself.
    std::lock_guard<std::mutex> lock(traceMutex);
    if (traceSink) traceSink(text);
}

void CusbScopeApp::startScanning() {
    USBcheckDevices();
    monitor.start();  // without udev (a container) the display still works, only without hot-plug
}

bool CusbScopeApp::USB_FindKnownHidDevices(std::vector<platformHidDeviceInfo>& out) {
    std::string error;
    return platformHid::findDevices(out, error);
}

void CusbScopeApp::USBcheckDevices() {
    write("[CusbScopeApp::USBcheckDevices-");
    // This joins the old reader, which may be inside write, so traceMutex must not be held here.
    // The pointer in reading is not an owner and dangles until the next line resets it.
    devices.clear();
    reading = nullptr;
    knownDeviceListed = false;
    write("USB_FindKnownHidDevices...");
    std::vector<platformHidDeviceInfo> found;
    if (!USB_FindKnownHidDevices(found)) {
        write("failed\n");
    } else {
        write("succeeded\n");
        for (size_t i = 0; i < found.size(); ++i) {
            char line[32];
            std::snprintf(line, sizeof(line), "device %d\n", static_cast<int>(i));
            write(line);
            auto device = std::make_unique<CUSBdevice>(found[i]);
            device->trace = [this](const std::string& text) { write(text); };
            devices.push_back(std::move(device));
        }
    }
    // Only the interface's devices are opened, in scan order, until one opens.
    for (const auto& device : devices) {
        if (device->getVendorId() != knownVendorId) continue;
        // Set before the open is tried, so that onTimer can tell a device that would not open from
        // one that is absent.
        knownDeviceListed = true;
        if (device->updateData()) {
            reading = device.get();
            reading->startReading();
            break;
        }
    }
    write("-CusbScopeApp::USBcheckDevices]");
}

CUSBdevice* CusbScopeApp::findKnownDevice() const { return reading; }

const CusbScopeApp::display& CusbScopeApp::onTimer() {
    if (!initialised) return shown;
    if (monitor.isRunning() && monitor.hasChanged()) USBcheckDevices();
    if (!knownDeviceListed) {
        shown.status = "Status: No valid USB device found";
        return shown;
    }
    if (!reading) {
        shown.status = "Status: USB device could not be opened";
        return shown;
    }
    CUSBdevice::snapshot s = reading->getSnapshot();
    if (s.state == CUSBdevice::failed) {
        shown.status = "Status: USB device read failed";
        return shown;
    }
    // The count is tested first because lastReportMs is still 0 before any report. An age of
    // exactly 1000 ms still counts as current.
    if (s.reports == 0 || platformClock::milliseconds() - s.lastReportMs > dataTimeoutMs) {
        shown.status = "Status: No data from the USB device";
        return shown;
    }
    bool off = s.slots[1] == 255 && s.slots[3] == 255 && s.slots[4] == 255 && s.slots[5] == 255;
    shown.status = off ? "Status: Transmitter switched off" : "Status: Device functioning correctly";
    // Slots 0 and 2 are not shown: the first bar takes slot 1, the last slot 9. The early returns
    // above leave the bars at their last values.
    const int slotOfBar[8] = {1, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 8; ++i) shown.bars[i] = s.slots[slotOfBar[i]];
    return shown;
}
