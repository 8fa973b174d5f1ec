#include "platform/hid/platformHidScriptedDevice.h"

#include <algorithm>
#include <cstring>

namespace {

// One opened handle of a scripted device; reads come from the device's queue.
class scriptedHandle : public platformHidDevice {
public:
    scriptedHandle(std::shared_ptr<platformHidScriptedDevice> d, int n, const std::string& p)
        : device(std::move(d)), number(n), path(p) {}
    ~scriptedHandle() override { device->setInterrupted(number, false); }
    int read(uint8_t* buffer, int length) override { return device->read(number, buffer, length); }
    int readWithin(uint8_t* buffer, int length, int timeoutMs) override {
        return device->read(number, buffer, length, timeoutMs);
    }
    void interrupt() override { device->setInterrupted(number, true); }
    void clearInterrupt() override { device->setInterrupted(number, false); }
    const std::string& getPath() const override { return path; }
    bool getScript(platformHidScript& out) const override {
        out = device->currentScript();
        return true;
    }
    bool followsRealClock() const override { return device->followsRealClock(); }
    bool readerWaitsForOwner() const override { return device->readerWaitsForOwner(); }

private:
    std::shared_ptr<platformHidScriptedDevice> device;
    int number;
    std::string path;
};

}  // namespace

void platformHidScriptedDevice::pushReport(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    queue.push_back(bytes);
    readerCameBack = false;
    changed.notify_all();
}

void platformHidScriptedDevice::pushChannels(const uint8_t values[8], bool channel8) {
    uint8_t report[9];
    platformHidScript::buildReport(values, channel8, report);
    pushReport(std::string(reinterpret_cast<const char*>(report), 9));
}

platformHidScript platformHidScriptedDevice::currentScript() const {
    std::lock_guard<std::mutex> lock(mutex);
    return script;
}

void platformHidScriptedDevice::useScript(const platformHidScript& s) {
    std::lock_guard<std::mutex> lock(mutex);
    script = s;
    nextScripted = 0;
    realTime = false;
}

void platformHidScriptedDevice::advanceTo(uint64_t ms) {
    std::lock_guard<std::mutex> lock(mutex);
    if (script.lines.empty()) return;
    while (nextScripted * script.intervalMs <= ms) {
        uint8_t report[9];
        script.makeReport(nextScripted++, report);
        queue.emplace_back(reinterpret_cast<const char*>(report), 9);
        readerCameBack = false;
    }
    changed.notify_all();
}

void platformHidScriptedDevice::startRealTime(const platformHidScript& s) {
    std::lock_guard<std::mutex> lock(mutex);
    script = s;
    nextScripted = 0;
    realTime = !script.lines.empty();
    start = std::chrono::steady_clock::now();
    changed.notify_all();
}

void platformHidScriptedDevice::unplug() {
    std::lock_guard<std::mutex> lock(mutex);
    unplugged = true;
    changed.notify_all();
}

bool platformHidScriptedDevice::isUnplugged() const {
    std::lock_guard<std::mutex> lock(mutex);
    return unplugged;
}

bool platformHidScriptedDevice::waitUntilIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return unplugged || (queue.empty() && readerCameBack); });
}

bool platformHidScriptedDevice::followsRealClock() const {
    std::lock_guard<std::mutex> lock(mutex);
    return realTime;
}

bool platformHidScriptedDevice::readerWaitsForOwner() const {
    std::lock_guard<std::mutex> lock(mutex);
    return !realTime && !readersHeld && waiting > 0 && queue.empty();
}

int platformHidScriptedDevice::blockedReads() const {
    std::lock_guard<std::mutex> lock(mutex);
    return waiting;
}

std::unique_ptr<platformHidDevice> platformHidScriptedDevice::open(const std::string& path) {
    int number;
    {
        std::lock_guard<std::mutex> lock(mutex);
        number = ++handles;
    }
    return std::make_unique<scriptedHandle>(shared_from_this(), number, path);
}

void platformHidScriptedDevice::setInterrupted(int handle, bool on) {
    std::lock_guard<std::mutex> lock(mutex);
    if (on) interrupted.insert(handle);
    else interrupted.erase(handle);
    changed.notify_all();
}

int platformHidScriptedDevice::read(int handle, uint8_t* buffer, int length, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (unplugged || interrupted.count(handle)) return -1;
        if (readersHeld) {
            // Not scheduled: nothing is taken and nothing is looked at.
            changed.wait(lock);
            continue;
        }
        if (!queue.empty()) {
            std::string report = std::move(queue.front());
            queue.pop_front();
            int n = std::min<int>(length, static_cast<int>(report.size()));
            if (n > 0) std::memcpy(buffer, report.data(), static_cast<size_t>(n));
            changed.notify_all();
            return n;
        }
        if (realTime) {
            auto due = start + std::chrono::milliseconds(nextScripted * script.intervalMs);
            const auto now = std::chrono::steady_clock::now();
            if (now >= due) {
                uint8_t report[9];
                script.makeReport(nextScripted++, report);
                queue.emplace_back(reinterpret_cast<const char*>(report), 9);
                continue;
            }
            if (timeoutMs >= 0 && now >= deadline) return 0;
            ++waiting;
            readerCameBack = true;
            changed.notify_all();
            changed.wait_until(lock, timeoutMs >= 0 ? std::min(due, deadline) : due);
            --waiting;
            continue;
        }
        ++waiting;
        readerCameBack = true;
        changed.notify_all();
        changed.wait(lock);
        --waiting;
    }
}

void platformHidScriptedDevice::holdReaders(bool held) {
    std::lock_guard<std::mutex> lock(mutex);
    readersHeld = held;
    changed.notify_all();
}
