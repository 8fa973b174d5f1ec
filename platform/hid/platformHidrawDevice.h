#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/hid/platformHid.h"

// A HID device read through its Linux hidraw node. Reads wait in poll() on the node and on an
// event counter that interrupt() signals, so the owner can stop a blocked read at once.
// hidraw leaves out the report-id byte of devices without numbered reports; it is put back
// (as 0) so every report starts with its report id.
class platformHidrawDevice : public platformHidDevice {
public:
    ~platformHidrawDevice() override;

    static std::unique_ptr<platformHidrawDevice> open(const std::string& path, std::string& error);
    // Lists the hidraw devices from sysfs (/sys/class/hidraw/*/device/uevent) without opening them.
    static bool enumerate(std::vector<platformHidDeviceInfo>& out, std::string& error,
                          const std::string& sysfsRoot = "/sys/class/hidraw");
    // Reads "HID_ID=0003:00001781:00000898" and "HID_NAME=..." out of a uevent text.
    static bool parseUevent(const std::string& text, uint16_t& vendorId, uint16_t& productId, std::string& name);
    // True when a report descriptor declares report ids (a Report ID item).
    static bool descriptorHasReportIds(const uint8_t* descriptor, size_t size);

    int read(uint8_t* buffer, int length) override { return readWithin(buffer, length, -1); }
    // A timeout below 0 waits for ever.
    int readWithin(uint8_t* buffer, int length, int timeoutMs) override;
    void interrupt() override;
    void clearInterrupt() override;
    const std::string& getPath() const override { return path; }

private:
    platformHidrawDevice() = default;
    std::string path;
    int fd = -1;
    int wakeFd = -1;
    bool numberedReports = false;
};
