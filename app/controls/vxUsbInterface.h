#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/controls/vxUsbCalibration.h"
#include "platform/hid/platformHidScript.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/simUpdateObject.h"
#include "platform/hid/platformHid.h"
#include "platform/thread/platformThread.h"

// The matching text every device path of the USB interface contains.
extern const char* const vxUsbInterfaceMatchText;

// Lists the present HID devices whose path contains "vid_1781&pid_0898" (a plain,
// case-sensitive test), without opening them. False when the device list cannot be obtained.
bool findHidDevices(std::vector<platformHidDeviceInfo>& records);

// One connected USB interface: a reader thread stores the transmitter's reports as they come
// (current, previous, 10-sample history and mean of every channel, under the named lock
// "vxUsbInterface_readMutex_%d"); once per fixed step the interface decides whether a
// transmitter is connected and active; the getters hand out channel values -1..1 through the
// calibration.
class vxUsbInterface : public simUpdateObject {
public:
    vxUsbInterface(const platformHidDeviceInfo& found, int index);
    ~vxUsbInterface() override;

    void update() override;
    std::string getTypeName() const override { return "vxUsbInterface"; }

    float getCalibratedValue(int channel, bool mixed);
    float getPreviousValue(int channel);
    float getSmoothedValue(int channel, bool mixed);

    // Reads one report into the samples; false when the read gave none (a failure, an
    // interruption or a report shorter than 2 bytes), which changes nothing.
    bool readReport();
    static int readerThread(vxUsbInterface* owner);

    // False when the file is missing (the calibration stays as it was); a missing, short or
    // empty (all-zero) calibration is logged, with what it means for the channels.
    bool loadCalibration();
    // A scripted interface whose script names the calibration its values are meant for takes
    // it while the user folder holds no calibration of its own; the script's problems are logged.
    void useScriptedTransmitter(const platformHidScript& script, bool calibrated);
    bool saveCalibration();
    std::string getCalibrationPath() const;

    // The read lock (re-entrant on one thread).
    void lock();
    void unlock();
    // Samples; the caller holds the read lock.
    int32_t getRawSample(int channel) const { return currentSample[channel]; }
    int32_t getPreviousSample(int channel) const { return previousSample[channel]; }
    int32_t getMeanSample(int channel) const { return static_cast<int32_t>(mean[channel]); }
    std::vector<int32_t> getHistory(int channel) const;
    float getMean(int channel) const { return mean[channel]; }
    bool hasReceivedReport() const { return reportReceived; }

    bool isOpen() const { return readDeviceOpen; }

    int32_t index = 0;
    std::string devicePath;
    uint16_t productId = 0;
    uint16_t vendorId = 0;
    vxUsbCalibration calibration;
    // What the log is told about the calibration and the script, at the first update (after
    // the device search's own lines).
    std::vector<std::string> pendingNotes;
    int32_t connected = 0;
    int32_t active = 0;

private:
    void _run();

    int32_t currentSample[8] = {};
    int32_t previousSample[8] = {};
    std::deque<int32_t> history[8];
    float mean[8] = {};
    bool reportReceived = false;
    // A report came since the last step: only new reports keep the transmitter active, so one
    // that stops sending goes inactive after 250 ms.
    bool freshReport = false;
    // How often the reader has come back from the device, with a report or without one: the
    // transmitter counts as silent only once the reader has looked again after 250 ms without a
    // connected report. A reader that got no processor time meanwhile (a loaded machine) has
    // not found the transmitter silent; when it runs it takes the reports that waited for it.
    std::atomic<uint32_t> looks{0};
    bool silenceSuspected = false;
    uint32_t looksWhenSuspected = 0;
    std::unique_ptr<platformHidDevice> readDevice;
    bool readDeviceOpen = false;
    platformThread thread;
    std::unique_ptr<platformNamedMutex> readMutex;
    simStopwatch activityStopwatch;

    // Cooperative stop of the reader thread: the flag, and a wait it can be woken from.
    std::atomic<bool> stopRequested{false};
    std::mutex pauseMutex;
    std::condition_variable pauseWake;
};
