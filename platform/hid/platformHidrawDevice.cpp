#include "platform/hid/platformHidrawDevice.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

platformHidrawDevice::~platformHidrawDevice() {
    if (fd >= 0) ::close(fd);
    if (wakeFd >= 0) ::close(wakeFd);
}

bool platformHidrawDevice::descriptorHasReportIds(const uint8_t* d, size_t size) {
    size_t i = 0;
    while (i < size) {
        uint8_t prefix = d[i];
        if (prefix == 0xFE) {  // long item: size byte, tag byte, data
            if (i + 1 >= size) break;
            i += 3 + d[i + 1];
            continue;
        }
        size_t dataSize = prefix & 3;
        if (dataSize == 3) dataSize = 4;
        if ((prefix & 0xFC) == 0x84) return true;  // global item "Report ID"
        i += 1 + dataSize;
    }
    return false;
}

std::unique_ptr<platformHidrawDevice> platformHidrawDevice::open(const std::string& path, std::string& error) {
    std::unique_ptr<platformHidrawDevice> device(new platformHidrawDevice());
    device->path = path;
    device->fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (device->fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    device->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (device->wakeFd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    int descriptorSize = 0;
    if (::ioctl(device->fd, HIDIOCGRDESCSIZE, &descriptorSize) == 0 && descriptorSize > 0) {
        hidraw_report_descriptor descriptor;
        std::memset(&descriptor, 0, sizeof(descriptor));
        descriptor.size = static_cast<uint32_t>(std::min(descriptorSize, HID_MAX_DESCRIPTOR_SIZE));
        if (::ioctl(device->fd, HIDIOCGRDESC, &descriptor) == 0)
            device->numberedReports = descriptorHasReportIds(descriptor.value, descriptor.size);
    }
    return device;
}

int platformHidrawDevice::readWithin(uint8_t* buffer, int length, int timeoutMs) {
    if (length <= 0) return -1;
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int r = ::poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) return 0;  // silent for the whole time
        if (fds[1].revents) return -1;  // interrupted by the owner
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;  // unplugged
        if (!(fds[0].revents & POLLIN)) continue;
        uint8_t report[HID_MAX_DESCRIPTOR_SIZE];
        ssize_t n = ::read(fd, report, sizeof(report));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return -1;
        }
        if (numberedReports) {
            int count = std::min<int>(length, static_cast<int>(n));
            std::memcpy(buffer, report, static_cast<size_t>(count));
            return count;
        }
        buffer[0] = 0;
        int count = std::min<int>(length - 1, static_cast<int>(n));
        std::memcpy(buffer + 1, report, static_cast<size_t>(count));
        return count + 1;
    }
}

void platformHidrawDevice::interrupt() {
    uint64_t one = 1;
    ssize_t ignored = ::write(wakeFd, &one, sizeof(one));
    (void)ignored;
}

void platformHidrawDevice::clearInterrupt() {
    uint64_t value;
    while (::read(wakeFd, &value, sizeof(value)) > 0) {
    }
}

bool platformHidrawDevice::parseUevent(const std::string& text, uint16_t& vendorId, uint16_t& productId,
                                       std::string& name) {
    std::istringstream in(text);
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (line.compare(0, 7, "HID_ID=") == 0) {
            unsigned bus = 0, vendor = 0, product = 0;
            if (std::sscanf(line.c_str() + 7, "%x:%x:%x", &bus, &vendor, &product) == 3 && vendor <= 0xFFFF &&
                product <= 0xFFFF) {
                vendorId = static_cast<uint16_t>(vendor);
                productId = static_cast<uint16_t>(product);
                found = true;
            }
        } else if (line.compare(0, 9, "HID_NAME=") == 0) {
            name = line.substr(9);
        }
    }
    return found;
}

bool platformHidrawDevice::enumerate(std::vector<platformHidDeviceInfo>& out, std::string& error,
                                     const std::string& sysfsRoot) {
    std::error_code ec;
    if (!std::filesystem::exists(sysfsRoot, ec)) return true;  // no hidraw support loaded: no devices
    std::filesystem::directory_iterator it(sysfsRoot, ec), end;
    if (ec) {
        error = ec.message();
        return false;
    }
    std::vector<std::string> nodes;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        nodes.push_back(it->path().filename().string());
    }
    std::sort(nodes.begin(), nodes.end());
    for (const std::string& node : nodes) {
        std::ifstream file(sysfsRoot + "/" + node + "/device/uevent");
        if (!file) continue;
        std::ostringstream text;
        text << file.rdbuf();
        platformHidDeviceInfo info;
        if (!parseUevent(text.str(), info.vendorId, info.productId, info.name)) continue;
        info.path = "/dev/" + node;
        info.matchText = platformHid::makeMatchText(info.vendorId, info.productId, node);
        out.push_back(info);
    }
    return true;
}
