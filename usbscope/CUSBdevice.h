#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/hid/platformHid.h"

// One HID device found by a scan. It is opened only when it is to be read; a reader thread then
// takes its 9-byte reports as they come and keeps the latest channel values in ten slots, so
// the window never waits for the device.
//
// Slots 0..7 hold report bytes 0..7; channels 7 and 8 share byte 8: with bit 0 clear it is
// channel 7 (slot 8), with bit 0 set it is channel 8 (slot 9, bit 0 cleared).
class CUSBdevice {
public:
    enum readState { notOpen, waiting, receiving, failed };

    struct snapshot {
        int32_t slots[10] = {};
        readState state = notOpen;
        uint64_t reports = 0;       // reports taken so far
        uint32_t lastReportMs = 0;  // platform clock time of the latest one
        std::string error;
    };

    explicit CUSBdevice(const platformHidDeviceInfo& scanRecord);
    ~CUSBdevice();
    CUSBdevice(const CUSBdevice&) = delete;
    CUSBdevice& operator=(const CUSBdevice&) = delete;

    uint16_t getVendorId() const { return scanRecord.vendorId; }
    const platformHidDeviceInfo& getScanRecord() const { return scanRecord; }

    // Opens the device for reading; false (with the trace line "CUSBdevice::updateData: error")
    // when it cannot be opened, for example for lack of permission.
    bool updateData();
    // Reads one report, waiting for it, and stores its bytes; false when the read failed.
    bool readReport();
    // Stores the bytes of one report (count may be short) into the slots.
    static void applyReport(const uint8_t* bytes, int count, int32_t slots[10]);

    // The reader thread: started after a successful open, stopped (and joined) by stopReading
    // or the destructor.
    void startReading();
    void stopReading();

    snapshot getSnapshot() const;

    // Trace lines (the bytes of each report); set before the device is opened.
    std::function<void(const std::string&)> trace;

private:
    void readLoop();

    platformHidDeviceInfo scanRecord;
    std::unique_ptr<platformHidDevice> readRecord;
    mutable std::mutex mutex;
    snapshot state;
    std::thread reader;
    std::atomic<bool> stopping{false};
};
