/*
 * Opens one HID device and runs a thread that blocks on its reports, so that callers poll
 * getSnapshot instead of waiting. startReading does nothing until updateData has succeeded; from
 * then on the reader passes its results through state, which the mutex guards. A failed read ends
 * the thread and leaves the failure in state.
 */
#include "usbscope/CUSBdevice.h"

#include <cstdio>

#include "platform/time/platformClock.h"

CUSBdevice::CUSBdevice(const platformHidDeviceInfo& record) : scanRecord(record) {}

CUSBdevice::~CUSBdevice() { stopReading(); }

bool CUSBdevice::updateData() {
    std::string error;
    std::unique_ptr<platformHidDevice> device = platformHid::openDevice(scanRecord.path, error);
    std::lock_guard<std::mutex> lock(mutex);
    if (!device) {
        if (trace) trace("CUSBdevice::updateData: error\n");
        state.state = notOpen;
        state.error = error;
        return false;
    }
    readRecord = std::move(device);
    state.state = waiting;
    state.error.clear();
    return true;
}

// With byte 8 at 0x81, slot 9 becomes 0x80 and slot 8 keeps its earlier value; with 0x80, slot 8
// becomes 0x80 and slot 9 keeps its own.
void CUSBdevice::applyReport(const uint8_t* bytes, int count, int32_t slots[10]) {
    for (int i = 0; i < count && i < 9; ++i) {
        if (i < 8) slots[i] = bytes[i];
        else if (bytes[8] & 1) slots[9] = bytes[8] & 0xFE;
        else slots[8] = bytes[8];
    }
}

bool CUSBdevice::readReport() {
    if (!readRecord) return false;
    uint8_t report[9];
    // The wait comes before the lock is taken, so a quiet device does not hold up getSnapshot.
    int count = readRecord->read(report, 9);
    if (count < 0) return false;
    if (trace) {
        std::string line;
        char number[8];
        for (int i = 0; i < count; ++i) {
            std::snprintf(number, sizeof(number), "%d,", report[i]);
            line += number;
        }
        trace(line + "\n");
    }
    std::lock_guard<std::mutex> lock(mutex);
    applyReport(report, count, state.slots);
    state.state = receiving;
    ++state.reports;
    state.lastReportMs = platformClock::milliseconds();
    return true;
}

void CUSBdevice::readLoop() {
    while (!stopping) {
        if (!readReport()) {
            if (stopping) break;
            std::lock_guard<std::mutex> lock(mutex);
            state.state = failed;
            state.error = "the device cannot be read";
            break;
        }
    }
}

void CUSBdevice::startReading() {
    if (!readRecord || reader.joinable()) return;
    stopping = false;
    reader = std::thread([this] { readLoop(); });
}

void CUSBdevice::stopReading() {
    if (!reader.joinable()) return;
    // Set before the interrupt, so that readLoop takes a read that fails because of it as a stop,
    // not as a device failure.
    stopping = true;
    readRecord->interrupt();
    reader.join();
    readRecord->clearInterrupt();
}

CUSBdevice::snapshot CUSBdevice::getSnapshot() const {
    std::lock_guard<std::mutex> lock(mutex);
    return state;
}
