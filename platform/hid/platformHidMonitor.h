#pragma once

struct udev;
struct udev_monitor;

// Tells the owner that HID devices came or went (a cable plugged in or pulled out), from the
// kernel's device events through libudev. The owner asks hasChanged() on its own thread, or
// waits on getDescriptor() in a poll loop.
class platformHidMonitor {
public:
    platformHidMonitor() = default;
    ~platformHidMonitor();
    platformHidMonitor(const platformHidMonitor&) = delete;
    platformHidMonitor& operator=(const platformHidMonitor&) = delete;

    // False when device events cannot be received here (no udev, for example in a container).
    bool start();
    void stop();
    bool isRunning() const { return monitor != nullptr; }
    // Takes every pending event without waiting; true when any concerned a hidraw device.
    bool hasChanged();
    int getDescriptor() const;

private:
    struct udev* context = nullptr;
    struct udev_monitor* monitor = nullptr;
};
