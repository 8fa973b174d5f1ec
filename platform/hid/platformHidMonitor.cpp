#include "platform/hid/platformHidMonitor.h"

#include <libudev.h>
#include <poll.h>

platformHidMonitor::~platformHidMonitor() { stop(); }

bool platformHidMonitor::start() {
    stop();
    context = udev_new();
    if (!context) return false;
    monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        stop();
        return false;
    }
    return true;
}

void platformHidMonitor::stop() {
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
    monitor = nullptr;
    context = nullptr;
}

int platformHidMonitor::getDescriptor() const { return monitor ? udev_monitor_get_fd(monitor) : -1; }

bool platformHidMonitor::hasChanged() {
    if (!monitor) return false;
    bool changed = false;
    for (;;) {
        pollfd p = {udev_monitor_get_fd(monitor), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        udev_device* device = udev_monitor_receive_device(monitor);
        if (!device) break;
        changed = true;
        udev_device_unref(device);
    }
    return changed;
}
