#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// HID devices as the USB interface code sees them: a search that lists devices without
// opening them, and devices opened for reading 9-byte input reports with the report-id byte
// first. On Linux the devices are the hidraw nodes; a scripted device stands in for the cable
// in tests and, through the environment variable CORVANE_SCRIPTED_USB, in runs of the program.

class platformHidScript;

struct platformHidDeviceInfo {
    std::string path;       // what openDevice takes ("/dev/hidraw3", "scripted:<file>")
    std::string matchText;  // "hid#vid_1781&pid_0898#hidraw3": vendor and product as lower-case hex
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string name;       // the device's own name, when it reports one
};

// One opened device. read blocks until a report arrives, the device fails or interrupt()
// is called from another thread; interrupt() stays in force until clearInterrupt().
class platformHidDevice {
public:
    virtual ~platformHidDevice() = default;
    // Bytes read (the report-id byte first), or -1 on failure or interruption.
    virtual int read(uint8_t* buffer, int length) = 0;
    // As read, but gives 0 when no report came within timeoutMs: the reader looked at the device
    // and it was silent. A device without a clock of its own (followsRealClock false) waits for
    // its owner instead of the clock, who may hand over an empty report: a look that finds
    // nothing.
    virtual int readWithin(uint8_t* buffer, int length, int timeoutMs) {
        (void)timeoutMs;
        return read(buffer, length);
    }
    virtual void interrupt() = 0;
    virtual void clearInterrupt() = 0;
    virtual const std::string& getPath() const = 0;
    // A scripted device gives a copy of its script (with the problems of its lines); a real
    // device has none.
    virtual bool getScript(platformHidScript&) const { return false; }
    // False for a device whose reports come only when its owner hands them over (a scripted
    // device replayed on demand or pushed by a test): it has no clock of its own, so a reader
    // need not pause between its queued reports. A cable, and a script replayed in real time,
    // follow the real clock.
    virtual bool followsRealClock() const { return true; }
    // A device without a clock of its own: whether a read of it waits for its owner with nothing
    // handed over (its reader runs, and the device has nothing for it). A device with a clock
    // of its own answers false: a read waits for the clock, and readWithin tells silence.
    virtual bool readerWaitsForOwner() const { return false; }
};

class platformHidScriptedBus;

namespace platformHid {

// The text every device path of the USB interface contains.
std::string makeMatchText(uint16_t vendorId, uint16_t productId, const std::string& node);

// Lists the present HID devices. False when the device list cannot be obtained.
// Precedence: an installed scripted bus; else CORVANE_SCRIPTED_USB (one scripted interface);
// else the hidraw devices of the system.
bool findDevices(std::vector<platformHidDeviceInfo>& out, std::string& error);

// Opens one device for reading; null with an error text when it cannot be opened
// (missing, no permission, unreadable script).
std::unique_ptr<platformHidDevice> openDevice(const std::string& path, std::string& error);

// Tests install a bus of scripted devices that replaces the system's devices; null removes it.
void installScriptedBus(platformHidScriptedBus* bus);
platformHidScriptedBus* getScriptedBus();

// The variable that selects a scripted interface for runs without the cable.
const char* scriptedEnvironmentVariable();

}  // namespace platformHid
