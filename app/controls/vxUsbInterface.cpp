#include "app/controls/vxUsbInterface.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"

const char* const vxUsbInterfaceMatchText = "vid_1781&pid_0898";

bool findHidDevices(std::vector<platformHidDeviceInfo>& records) {
    records.clear();
    std::vector<platformHidDeviceInfo> all;
    std::string error;
    if (!platformHid::findDevices(all, error)) return false;
    for (const platformHidDeviceInfo& info : all)
        if (info.matchText.find(vxUsbInterfaceMatchText) != std::string::npos) records.push_back(info);
    return true;
}

vxUsbInterface::vxUsbInterface(const platformHidDeviceInfo& found, int idx)
    : simUpdateObject(true, false), calibration(this) {
    index = idx;
    devicePath = found.path;
    vendorId = found.vendorId;
    productId = found.productId;
    readMutex = std::make_unique<platformNamedMutex>(utils::format("vxUsbInterface_readMutex_%d", index));

    const bool calibrated = loadCalibration() && !calibration.isEmpty();

    std::string error;
    readDevice = platformHid::openDevice(devicePath, error);
    if (!readDevice) {
        // The device stays unusable; the program goes on (the manager discards this interface).
        simLog("ERROR (vxUsbInterface): Could not open read handle\n");
        simLog("ERROR (vxUsbInterface): " + devicePath + ": " + error + "\n");
        return;
    }
    platformHidScript script;
    if (readDevice->getScript(script)) useScriptedTransmitter(script, calibrated);
    readDeviceOpen = true;
    connected = 0;
    active = 0;
    thread = platformThread([this] { readerThread(this); });
    activityStopwatch.reset();
    activityStopwatch.start();
}

vxUsbInterface::~vxUsbInterface() {
    if (readDeviceOpen) {
        stopRequested = true;
        {
            std::lock_guard<std::mutex> guard(pauseMutex);
            pauseWake.notify_all();
        }
        readDevice->interrupt();
        thread.join();
        readDevice.reset();
        readDeviceOpen = false;
    }
}

int vxUsbInterface::readerThread(vxUsbInterface* owner) {
    if (!owner) return 0;
    owner->_run();
    return 0;
}

void vxUsbInterface::_run() {
    while (!stopRequested) {
        // A device without a clock of its own (a scripted one replayed on demand, as the tests
        // and the flight runner use it) hands over its queued reports back to back: the next read
        // waits for the next report, so the pause would only hold up the frame that waits for
        // the reports it queued. A failed read still pauses, so an unplugged device is not polled
        // in a tight loop.
        if (readReport() && !readDevice->followsRealClock()) continue;
        // The 1 ms pause between reads; a stop request ends it at once.
        std::unique_lock<std::mutex> guard(pauseMutex);
        pauseWake.wait_for(guard, std::chrono::milliseconds(1), [this] { return stopRequested.load(); });
    }
}

void vxUsbInterface::lock() { readMutex->lock(); }
void vxUsbInterface::unlock() { readMutex->unlock(); }

std::vector<int32_t> vxUsbInterface::getHistory(int channel) const {
    return std::vector<int32_t>(history[channel].begin(), history[channel].end());
}

bool vxUsbInterface::readReport() {
    uint8_t report[9];
    std::memset(report, 0, sizeof(report));
    // A look at the device lasts at most this long, so that silence is found by a reader that
    // runs: a transmitter that sends nothing leaves the read waiting.
    constexpr int lookMs = 20;
    int n = readDevice ? readDevice->readWithin(report, 9, lookMs) : -1;
    struct looked {
        std::atomic<uint32_t>& count;
        ~looked() { ++count; }
    } counted{looks};
    if (n < 2) return false;

    lock();
    std::memcpy(previousSample, currentSample, sizeof(currentSample));
    currentSample[0] = report[1];
    for (int c = 1; c < 6; ++c) currentSample[c] = report[c + 2];
    if (report[8] & 1) currentSample[7] = report[8] & 0xFE;
    else currentSample[6] = report[8] & 0xFE;
    for (int c = 0; c < 8; ++c) {
        history[c].push_back(currentSample[c]);
        if (history[c].size() > 10) history[c].pop_front();
        float sum = 0.0f;
        for (int32_t v : history[c]) sum += static_cast<float>(v);
        mean[c] = std::trunc(sum / static_cast<float>(history[c].size()));
    }
    reportReceived = true;
    freshReport = true;
    unlock();
    return true;
}

void vxUsbInterface::update() {
    for (const std::string& note : pendingNotes) simLog(note);
    pendingNotes.clear();
    lock();
    // Connected only once a report has arrived, and not while channels 1-4 all read 255
    // (the cable's sign that no transmitter is plugged in).
    bool noTransmitter = currentSample[0] == 255 && currentSample[1] == 255 && currentSample[2] == 255 &&
                         currentSample[3] == 255;
    // 250 ms without a connected report: the transmitter is off when the cable says so, and
    // silent once the reader has looked at the device again after the 250 ms (it looks at least
    // every 20 ms while it runs), or waits for the owner of a device without a clock of its own
    // to hand something over. Until then the reader may only be late.
    if (activityStopwatch.getElapsed() > 250.0) {
        const uint32_t now = looks.load();
        if ((reportReceived && noTransmitter) || (readDevice && readDevice->readerWaitsForOwner())) {
            active = 0;
        } else if (!silenceSuspected) {
            silenceSuspected = true;
            looksWhenSuspected = now;
        } else if (now != looksWhenSuspected) {
            active = 0;
        }
    }
    if (!reportReceived || noTransmitter) {
        connected = 0;
    } else {
        connected = 1;
        if (freshReport) {
            active = 1;
            activityStopwatch.reset();
            activityStopwatch.start();
            freshReport = false;
            silenceSuspected = false;
        }
        calibration.followCapture(currentSample);
        calibration.captureCcpmStep();
    }
    unlock();
}

float vxUsbInterface::getCalibratedValue(int channel, bool mixed) {
    if (!connected) return 0.0f;
    lock();
    float v = mixed && calibration.usesMixing() ? calibration.getMixedValue(channel)
                                                : calibration.mapRawValue(channel, currentSample[channel]);
    unlock();
    return v;
}

float vxUsbInterface::getPreviousValue(int channel) {
    if (!connected) return 0.0f;
    lock();
    float v = calibration.mapRawValue(channel, previousSample[channel]);
    unlock();
    return v;
}

float vxUsbInterface::getSmoothedValue(int channel, bool mixed) {
    if (!connected) return 0.0f;
    lock();
    float v = mixed && calibration.usesMixing() ? calibration.getMixedSmoothedValue(channel)
                                                : calibration.mapRawValue(channel, static_cast<int>(mean[channel]));
    unlock();
    return v;
}

std::string vxUsbInterface::getCalibrationPath() const {
    std::string base = g_application ? g_application->getSettingsFolder() : std::string(".");
    return utils::format("%s/Settings/controller_%d.vxt", base.c_str(), index);
}

bool vxUsbInterface::loadCalibration() {
    std::string bytes;
    std::string path = getCalibrationPath();
    if (!platformFiles::readFile(path, bytes)) {
        pendingNotes.push_back(utils::format("vxUsbInterface::loadCalibration: interface %d has no calibration (%s): "
                                             "every channel reads -1 until the transmitter is calibrated\n",
                                             index + 1, path.c_str()));
        return false;
    }
    lock();
    bool complete = calibration.read(bytes);
    bool empty = calibration.isEmpty();
    unlock();
    if (!complete)
        simLog(utils::format("ERROR (vxUsbInterface::loadCalibration): %s holds %d bytes instead of %d\n", path.c_str(),
                             static_cast<int>(bytes.size()), vxUsbCalibration::fileSize));
    if (empty)
        pendingNotes.push_back(utils::format("vxUsbInterface::loadCalibration: %s holds no calibration: every channel "
                                             "reads -1 until the transmitter is calibrated\n",
                                             path.c_str()));
    return true;
}

void vxUsbInterface::useScriptedTransmitter(const platformHidScript& script, bool calibrated) {
    const std::string& path = readDevice ? readDevice->getPath() : devicePath;
    for (const std::string& problem : script.errors)
        pendingNotes.push_back("ERROR (vxUsbInterface): scripted transmitter " + path + ": " + problem + " (skipped)\n");
    if (!script.hasCalibration || calibrated) return;
    lock();
    for (auto& r : calibration.active) r = {script.calibration[0], script.calibration[2], script.calibration[1]};
    unlock();
    pendingNotes.push_back(utils::format("vxUsbInterface: interface %d uses the calibration of its script: %d / %d / %d\n",
                                         index + 1, script.calibration[0], script.calibration[1],
                                         script.calibration[2]));
}

bool vxUsbInterface::saveCalibration() {
    lock();
    std::string bytes = calibration.write();
    unlock();
    std::string path = getCalibrationPath();
    if (!platformFiles::writeFileAtomically(path, bytes)) {
        simLog("ERROR (vxUsbInterface::saveCalibration): Could not write " + path + "\n");
        return false;
    }
    return true;
}
