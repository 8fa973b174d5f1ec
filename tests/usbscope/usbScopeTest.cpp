/*
 * Drives CusbScopeApp with a scripted HID bus and a manual clock, so that plugging, reports and
 * silence happen on command. A test plugs devices, starts the app, pushes raw reports and then
 * calls onTimer, whose display holds the bars and status to check; the trace shows what the scan
 * and the reader did. Each report must be taken by the reader before onTimer is called, which send
 * takes care of. One test covers the report decoding alone, and the last runs the built program
 * under a virtual X server and reads its printed widgets.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/hid/platformHidScriptedBus.h"
#include "tests/support/testSupport.h"
#include "usbscope/CusbScopeApp.h"

namespace {

std::string report(std::initializer_list<int> bytes) {
    std::string r;
    // Appending byte by byte keeps zeros inside the report, which a C string would end at; values
    // up to 255 survive the cast as the same bit pattern.
    for (int b : bytes) r += static_cast<char>(b);
    return r;
}

// A scripted bus, a manual clock and a display whose trace is kept.
struct scope {
    // The clock and the bus are declared before the app, so they exist when it is constructed and
    // outlive it.
    testSupport::manualClock clock;
    platformHidScriptedBus bus;
    CusbScopeApp app;
    std::string trace;
    std::mutex traceMutex;
    scope() {
        // The callback holds this, so a scope must stay where it was made. It locks because trace
        // text can arrive from the reader while a test looks at it; traceText returns a copy for
        // the same reason.
        app.setTrace([this](const std::string& t) {
            std::lock_guard<std::mutex> lock(traceMutex);
            trace += t;
        });
    }
    void start() {
        // The scan comes first: until setInitialised is called, onTimer shows the start text
        // instead of the scan's result.
        app.USBcheckDevices();
        app.setInitialised();
    }
    // Hands one report to the device and waits until the reader has taken it.
    void send(platformHidScriptedDevice& device, const std::string& bytes) {
        device.pushReport(bytes);
        // A failed ASSERT here leaves only this helper; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(device.waitUntilIdle());
    }
    std::string traceText() {
        std::lock_guard<std::mutex> lock(traceMutex);
        return trace;
    }
};

std::vector<int> bars(const CusbScopeApp::display& d) { return std::vector<int>(d.bars, d.bars + 8); }

// Runs a program under a virtual X server. Several test programs (and other builds on the same
// machine) start servers at once, so each starts its search for a free display at a number of
// its own and tries again when the server could not be started.
int runUnderVirtualDisplay(const std::string& environment, const std::string& program, const std::string& output,
                           std::string& text) {
    int result = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Gives 200 to 3199. Process 1234 starts at 2838 (8638 % 3000 + 200), then tries 2939 and
        // 3040; from each, xvfb-run -a searches on for a free display.
        int display = 200 + static_cast<int>((getpid() * 7 + attempt * 101) % 3000);
        std::string command = environment + " xvfb-run -a -n " + std::to_string(display) + " " + program + " > '" +
                              output + "' 2>&1";
        result = std::system(command.c_str());
        text = testSupport::readFile(output);
        // Only xvfb-run's own error earns another try. A failure of the program itself is returned
        // at once, so a retry cannot hide it.
        if (text.find("xvfb-run: error") == std::string::npos) break;
    }
    return result;
}

}  // namespace

TEST(UsbScopeReport, SlotsTakeTheReportBytesAndChannelsSevenAndEightTakeTurns) {
    struct reportCase { std::string bytes; int slots[10]; };
    // Carried from case to case on purpose: what a report does not set must keep its earlier
    // value. The ninth byte's lowest bit picks its slot: even 128 goes to slot 8 as it is, odd 129
    // goes to slot 9 as 128, and odd 7 as 6.
    int32_t slots[10] = {};
    const reportCase cases[] = {
        {report({0, 10, 99, 20, 30, 40, 50, 60, 128}), {0, 10, 99, 20, 30, 40, 50, 60, 128, 0}},
        {report({0, 11, 99, 21, 31, 41, 51, 61, 129}), {0, 11, 99, 21, 31, 41, 51, 61, 128, 128}},
        {report({0, 12, 98, 22, 32, 42, 52, 62, 7}), {0, 12, 98, 22, 32, 42, 52, 62, 128, 6}},
        {report({0, 13, 97, 23, 33, 42, 52, 62, 254}), {0, 13, 97, 23, 33, 42, 52, 62, 254, 6}},
        {report({1, 200, 3}), {1, 200, 3, 23, 33, 42, 52, 62, 254, 6}},  // a short read keeps the rest
    };
    for (const reportCase& c : cases) {
        CUSBdevice::applyReport(reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<int>(c.bytes.size()), slots);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(slots[i], c.slots[i]) << "slot " << i;
    }
}

TEST(UsbScope, ShowsBarsFromTheReports) {
    scope s;
    auto device = s.bus.plug(0x1781, 0x0898, "hidraw0");
    s.start();
    EXPECT_EQ(s.app.onTimer().status, "Status: No data from the USB device");
    s.send(*device, report({0, 10, 99, 20, 30, 40, 50, 60, 128}));
    const CusbScopeApp::display& d = s.app.onTimer();
    // The bars are slots 1 and 3 to 9: the 99 in slot 2 is not shown, and bar 8 stays 0 until an
    // odd ninth byte arrives.
    EXPECT_EQ(bars(d), (std::vector<int>{10, 20, 30, 40, 50, 60, 128, 0}));
    EXPECT_EQ(d.status, "Status: Device functioning correctly");
    s.send(*device, report({0, 10, 99, 20, 30, 40, 50, 60, 129}));
    EXPECT_EQ(bars(s.app.onTimer()), (std::vector<int>{10, 20, 30, 40, 50, 60, 128, 128}));
    EXPECT_NE(s.traceText().find("0,10,99,20,30,40,50,60,128,\n"), std::string::npos) << s.traceText();
    // Reports that stop coming are not shown as current.
    s.clock.advanceMs(1500);
    EXPECT_EQ(s.app.onTimer().status, "Status: No data from the USB device");
}

// Channels one to four are report bytes 1, 3, 4 and 5. Byte 2 does not count: 0 or 77 there still
// reads as switched off, and 255 there does not make up for a 254 elsewhere.
TEST(UsbScope, TransmitterOffNeedsChannelsOneToFourAtTheTop) {
    struct offCase { std::string bytes; const char* status; };
    const offCase cases[] = {
        {report({0, 255, 0, 255, 255, 255, 0, 0, 0}), "Status: Transmitter switched off"},
        {report({0, 255, 77, 255, 255, 255, 9, 9, 9}), "Status: Transmitter switched off"},
        {report({0, 254, 255, 255, 255, 255, 0, 0, 0}), "Status: Device functioning correctly"},
        {report({0, 255, 255, 255, 255, 254, 0, 0, 0}), "Status: Device functioning correctly"},
        {report({0, 255, 255, 254, 255, 255, 0, 0, 0}), "Status: Device functioning correctly"},
    };
    scope s;
    auto device = s.bus.plug(0x1781, 0x0898, "hidraw0");
    s.start();
    for (const offCase& c : cases) {
        s.send(*device, c.bytes);
        // Labels a failure with byte 2; going through uint8_t prints 255 rather than a negative
        // number.
        EXPECT_EQ(s.app.onTimer().status, c.status) << int(uint8_t(c.bytes[2]));
    }
}

TEST(UsbScope, ReadsOnlyTheFirstDeviceOfTheVendorAndOpensNoOther) {
    scope s;
    s.bus.plug(0x046d, 0xc52b, "hidraw0");  // a mouse receiver
    auto first = s.bus.plug(0x1781, 0x1234, "hidraw1");  // any product id is accepted
    auto second = s.bus.plug(0x1781, 0x0898, "hidraw2");
    s.start();
    // The count covers every listed device, whatever its vendor, while only the chosen one is
    // opened.
    EXPECT_EQ(s.app.deviceCount(), 3u);
    EXPECT_EQ(s.bus.openCount("hidraw0"), 0);
    EXPECT_EQ(s.bus.openCount("hidraw1"), 1);
    EXPECT_EQ(s.bus.openCount("hidraw2"), 0);
    s.send(*first, report({0, 1, 0, 2, 3, 4, 5, 6, 8}));
    EXPECT_EQ(s.app.onTimer().bars[0], 1);
    // Comparing the position with 0 requires the scan's text to be the very first thing traced.
    EXPECT_EQ(s.traceText().find("[CusbScopeApp::USBcheckDevices-USB_FindKnownHidDevices...succeeded\n"
                                 "device 0\ndevice 1\ndevice 2\n-CusbScopeApp::USBcheckDevices]"),
              0u)
        << s.traceText();
}

TEST(UsbScope, SkipsADeviceItMayNotOpen) {
    scope s;
    s.bus.plug(0x1781, 0x0898, "hidraw0", false);
    auto readable = s.bus.plug(0x1781, 0x0898, "hidraw1");
    s.start();
    EXPECT_NE(s.traceText().find("CUSBdevice::updateData: error"), std::string::npos);
    s.send(*readable, report({0, 42, 0, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(s.app.onTimer().bars[0], 42);

    // With no second device to fall back on, the status must tell a refused device from a missing
    // one.
    scope only;
    only.bus.plug(0x1781, 0x0898, "hidraw0", false);
    only.start();
    EXPECT_EQ(only.app.onTimer().status, "Status: USB device could not be opened");
}

TEST(UsbScope, ADeviceThatDisappearsMidReadIsReportedAndTheRescanFindsNothing) {
    scope s;
    auto device = s.bus.plug(0x1781, 0x0898, "hidraw0");
    s.start();
    s.send(*device, report({0, 10, 0, 20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(s.app.onTimer().status, "Status: Device functioning correctly");
    s.bus.unplug("hidraw0");
    std::string status;
    // The reader notices the loss in real time, which the manual clock does not control, so this
    // polls for about a second at most and stops as soon as the status appears.
    for (int i = 0; i < 200 && status != "Status: USB device read failed"; ++i) {
        status = s.app.onTimer().status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status, "Status: USB device read failed");
    EXPECT_EQ(s.app.getDisplay().bars[0], 10);  // the bars keep their positions
    s.app.USBcheckDevices();  // the device change
    EXPECT_EQ(s.app.onTimer().status, "Status: No valid USB device found");
}

TEST(UsbScope, NoDeviceAFailedListingAndTheStartText) {
    scope s;
    s.bus.plug(0x046d, 0xc52b, "hidraw0");
    // Compared letter for letter with the program's start text, which differs from the status
    // after a scan.
    EXPECT_EQ(s.app.onTimer().status, "Staus: No valid USB devices found");  // before the window is ready
    s.start();
    EXPECT_EQ(s.app.onTimer().status, "Status: No valid USB device found");
    s.bus.setListingFails(true);
    s.app.USBcheckDevices();
    // A failed listing and an empty one give the same status; only the trace tells them apart.
    EXPECT_NE(s.traceText().find("USB_FindKnownHidDevices...failed\n"), std::string::npos);
    EXPECT_EQ(s.app.onTimer().status, "Status: No valid USB device found");
    // A device plugged in later is found by the next scan.
    s.bus.setListingFails(false);
    auto device = s.bus.plug(0x1781, 0x0898, "hidraw1");
    s.app.USBcheckDevices();
    s.send(*device, report({0, 5, 0, 5, 5, 5, 5, 5, 6}));
    EXPECT_EQ(s.app.onTimer().status, "Status: Device functioning correctly");
}

TEST(UsbScopeProgram, ShowsTheScriptedDevicesValuesUnderAVirtualDisplay) {
    testSupport::tempFolder folder;
    std::string script = folder.file("script.txt");
    // The numbers after the leading 0 are channel values, not raw report bytes: the 20 shows in
    // bar 2, though byte 2 of a raw report is never shown. A report carries only one of channels
    // seven and eight, so filling both bars takes at least two.
    testSupport::writeFile(script, "interval 10\n0 10 20 30 40 50 60 70 80\n");
    std::string output = folder.file("output.txt");
    std::string text;
    int result = runUnderVirtualDisplay("CORVANE_SCRIPTED_USB='" + script + "' CORVANE_USBSCOPE_TEST_MS=2000",
                                        "'" + std::string(CORVANE_PROGRAM_DIR) + "/usbScope'", output, text);
    ASSERT_EQ(result, 0) << text;
    // Only the widget lines count: the reader's trace lines share the output.
    std::string widgets;
    for (size_t at = text.find("widget| "); at != std::string::npos; at = text.find("widget| ", at)) {
        // Skips the eight characters of the marker. The search finds it anywhere in a line, as
        // trace text may precede it.
        at += 8;
        size_t end = text.find('\n', at);
        // Output that ends without a newline still yields its last widget.
        if (end == std::string::npos) end = text.size();
        widgets += text.substr(at, end - at) + "\n";
    }
    // Compares the whole text, so a missing, extra or reordered widget line fails as well as a
    // wrong value.
    EXPECT_EQ(widgets,
              "bar 1: 10\nbar 2: 20\nbar 3: 30\nbar 4: 40\nbar 5: 50\nbar 6: 60\nbar 7: 70\nbar 8: 80\n"
              "status: Status: Device functioning correctly\n")
        << text;
}
