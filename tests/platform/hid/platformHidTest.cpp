/*
 * Checks the joystick input path without hardware: the parser for timed scripts, the scripted
 * device and bus that play them, and the Linux hidraw reader. A script becomes timed channel
 * values, which are turned into 9-byte reports that a handle's blocking read() returns one at a
 * time. Interrupting a handle or unplugging its device makes read() return -1. The hidraw tests
 * use a temporary folder in place of sysfs and a FIFO in place of a device node.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files/platformFiles.h"
#include "platform/hid/platformHid.h"
#include "platform/hid/platformHidScript.h"
#include "platform/hid/platformHidScriptedBus.h"
#include "platform/hid/platformHidScriptedDevice.h"
#include "platform/hid/platformHidrawDevice.h"
#include "tests/support/testSupport.h"

namespace {
// The length is given explicitly because reports contain zero bytes, at which a plain C string
// would end.
std::string reportOf(const uint8_t* r) { return std::string(reinterpret_cast<const char*>(r), 9); }
}  // namespace

TEST(HidScript, ParsesTimedLinesAndSettings) {
    platformHidScript s;
    ASSERT_TRUE(s.parse("# centre\ninterval 20\nrepeat\n0 1 2 3 4 5 6 8 10\n100 9 9 9 9 9 9 12 14 # later\n"));
    EXPECT_TRUE(s.errors.empty());
    EXPECT_EQ(s.intervalMs, 20u);
    EXPECT_TRUE(s.repeat);
    ASSERT_EQ(s.lines.size(), 2u);
    // A line's values hold until the time of the next line, so at 99 the first line still applies.
    EXPECT_EQ(s.valuesAt(99).values[0], 1);
    EXPECT_EQ(s.valuesAt(100).values[0], 9);
    EXPECT_EQ(s.valuesAt(120).values[0], 1);  // period 100 + 20: starts again
}

TEST(HidScript, SkipsBadLinesAndNamesThem) {
    struct badCase { const char* text; };
    // In order: too few values, a value above 255, a negative time, a time that is no number, a
    // zero interval and one value too many. None of these scripts has a usable line, so parse()
    // returns false.
    const badCase cases[] = {{"0 1 2 3\n"}, {"0 1 2 3 4 5 6 7 256\n"}, {"-5 1 2 3 4 5 6 7 8\n"},
                             {"x 1 2 3 4 5 6 7 8\n"}, {"interval 0\n"}, {"0 1 2 3 4 5 6 7 8 9\n"}};
    for (const badCase& c : cases) {
        platformHidScript s;
        EXPECT_FALSE(s.parse(c.text)) << c.text;
        EXPECT_GE(s.errors.size(), 1u) << c.text;
    }
    platformHidScript s;
    // One good line is enough for parse() to succeed, so a caller who wants to know about dropped
    // lines has to look at errors as well.
    EXPECT_TRUE(s.parse("10 1 1 1 1 1 1 1 1\n5 2 2 2 2 2 2 2 2\n"));
    EXPECT_EQ(s.lines.size(), 1u);  // time going backwards is dropped
    EXPECT_EQ(s.errors.size(), 1u);
}

// The calibration a script's values are meant for: min, centre and max, each above the one
// before, inside 0..255; a bad line is named and leaves the script without one.
TEST(HidScript, ReadsTheCalibrationItsValuesAreMeantFor) {
    // The three numbers are compared only for accepted lines; in the refused rows they are just
    // fillers.
    struct calibrationCase {
        const char* line;
        bool accepted;
        int min, centre, max;
    };
    const calibrationCase cases[] = {
        {"calibration 0 128 255", true, 0, 128, 255}, {"calibration 20 125 230 # a cable", true, 20, 125, 230},
        {"calibration 255 128 0", false, 0, 0, 0},    {"calibration 0 128 256", false, 0, 0, 0},
        {"calibration -1 128 255", false, 0, 0, 0},   {"calibration 0 128", false, 0, 0, 0},
        {"calibration 0 128 255 9", false, 0, 0, 0},  {"calibration 0 0 255", false, 0, 0, 0},
    };
    for (const calibrationCase& c : cases) {
        platformHidScript s;
        // A valid line of values follows, so parse() succeeds either way and the only possible
        // error is the one about the calibration.
        EXPECT_TRUE(s.parse(std::string(c.line) + "\n0 1 2 3 4 5 6 7 8\n")) << c.line;
        EXPECT_EQ(s.hasCalibration, c.accepted) << c.line;
        EXPECT_EQ(s.errors.size(), c.accepted ? 0u : 1u) << c.line;
        if (c.accepted) {
            EXPECT_EQ(s.calibration[0], c.min);
            EXPECT_EQ(s.calibration[1], c.centre);
            EXPECT_EQ(s.calibration[2], c.max);
        }
    }
}

// An opened scripted device gives its script, with the problems of its lines; a real device
// gives none.
TEST(ScriptedDevice, GivesItsScriptWithItsProblems) {
    platformHidScript s;
    ASSERT_TRUE(s.parse("calibration 0 128 255\nnonsense\n0 1 2 3 4 5 6 7 8\n"));
    auto device = std::make_shared<platformHidScriptedDevice>();
    device->useScript(s);
    std::unique_ptr<platformHidDevice> handle = device->open("scripted:test");
    platformHidScript given;
    ASSERT_TRUE(handle->getScript(given));
    EXPECT_TRUE(given.hasCalibration);
    ASSERT_EQ(given.errors.size(), 1u);
    EXPECT_NE(given.errors[0].find("line 2"), std::string::npos) << given.errors[0];
    EXPECT_EQ(given.lines.size(), 1u);
}

TEST(HidScript, ReportsAlternateChannelsSevenAndEight) {
    platformHidScript s;
    // Eight channels share seven value bytes. Byte 0 is the report id, byte 2 stays 0, and the
    // last byte carries channel 7 in report 0 and channel 8 in report 1. Its bit 0 tells which one
    // it is, so 71 goes out as 70 (0x46).
    ASSERT_TRUE(s.parse("0 10 20 30 40 50 60 71 81\n"));
    uint8_t r[9];
    s.makeReport(0, r);
    EXPECT_EQ(reportOf(r), std::string("\x00\x0a\x00\x14\x1e\x28\x32\x3c\x46", 9));
    s.makeReport(1, r);
    EXPECT_EQ(r[8], 0x51);  // 81 without bit 0, marked as channel 8
}

TEST(Hidraw, ReadsUeventIdentity) {
    uint16_t vendor = 0, product = 0;
    std::string name;
    // HID_ID holds bus, vendor and product in hexadecimal, the last two padded to eight digits,
    // which are reduced to 16-bit numbers.
    EXPECT_TRUE(platformHidrawDevice::parseUevent(
        "DRIVER=hid-generic\nHID_ID=0003:00001781:00000898\nHID_NAME=USB Interface\n", vendor, product, name));
    EXPECT_EQ(vendor, 0x1781);
    EXPECT_EQ(product, 0x0898);
    EXPECT_EQ(name, "USB Interface");
    EXPECT_FALSE(platformHidrawDevice::parseUevent("HID_ID=garbage\n", vendor, product, name));
}

TEST(Hidraw, FindsReportIdItems) {
    const uint8_t withIds[] = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x01, 0xC0};
    const uint8_t withoutIds[] = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0xC0};
    // Looking for the byte 0x85 anywhere would give a false match here. The scan has to step from
    // item to item and stop when an item's data runs past the end.
    const uint8_t truncated[] = {0x27, 0x85};  // a 4-byte item cut short: its data is not an item
    EXPECT_TRUE(platformHidrawDevice::descriptorHasReportIds(withIds, sizeof(withIds)));
    EXPECT_FALSE(platformHidrawDevice::descriptorHasReportIds(withoutIds, sizeof(withoutIds)));
    EXPECT_FALSE(platformHidrawDevice::descriptorHasReportIds(truncated, sizeof(truncated)));
}

TEST(Hidraw, EnumeratesSysfsWithoutOpening) {
    testSupport::tempFolder sys;
    // Builds the sysfs shape that enumerate() reads: one folder per node with device/uevent below
    // it.
    auto add = [&](const std::string& node, const std::string& uevent) {
        platformFiles::createFolder(sys.path() + "/" + node + "/device");
        testSupport::writeFile(sys.path() + "/" + node + "/device/uevent", uevent);
    };
    // Added out of order on purpose, as the result has to be sorted by node. The third node has no
    // HID_ID and is left out.
    add("hidraw1", "HID_ID=0003:0000046D:0000C52B\nHID_NAME=Mouse\n");
    add("hidraw0", "HID_ID=0003:00001781:00000898\nHID_NAME=Cable\n");
    add("hidraw2", "DRIVER=none\n");
    std::vector<platformHidDeviceInfo> found;
    std::string error;
    ASSERT_TRUE(platformHidrawDevice::enumerate(found, error, sys.path()));
    ASSERT_EQ(found.size(), 2u);
    // The path names the node under /dev even though the listing came from the temporary folder,
    // and the match text has the ids as four lower-case hexadecimal digits.
    EXPECT_EQ(found[0].path, "/dev/hidraw0");
    EXPECT_NE(found[0].matchText.find("vid_1781&pid_0898"), std::string::npos);
    EXPECT_EQ(found[1].matchText, "hid#vid_046d&pid_c52b#hidraw1");
}

TEST(Hidraw, MissingNodeFailsToOpenWithReason) {
    std::string error;
    EXPECT_EQ(platformHidrawDevice::open("/dev/no-such-hidraw", error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(ScriptedDevice, DeliversPushedReportsAndShortReads) {
    auto device = std::make_shared<platformHidScriptedDevice>();
    auto handle = device->open("scripted:x");
    device->pushReport(std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08", 9));
    // A short report comes back with its own length of 1; it is neither padded nor joined with
    // another report.
    device->pushReport(std::string(1, '\x00'));
    uint8_t buffer[9];
    EXPECT_EQ(handle->read(buffer, 9), 9);
    EXPECT_EQ(buffer[8], 8);
    EXPECT_EQ(handle->read(buffer, 9), 1);
}

TEST(ScriptedDevice, InterruptEndsABlockedReadAndUnplugFailsReads) {
    auto device = std::make_shared<platformHidScriptedDevice>();
    auto handle = device->open("scripted:x");
    int result = 0;
    std::thread reader([&] {
        uint8_t buffer[9];
        result = handle->read(buffer, 9);
    });
    while (device->blockedReads() == 0) std::this_thread::yield();
    handle->interrupt();
    // The join must come before result is looked at, as the other thread writes it without a lock.
    reader.join();
    EXPECT_EQ(result, -1);
    // Cleared first, so that the -1 below comes from the unplugging and not from the earlier
    // interrupt.
    handle->clearInterrupt();
    device->unplug();
    uint8_t buffer[9];
    EXPECT_EQ(handle->read(buffer, 9), -1);
}

TEST(ScriptedDevice, ReplaysAScriptOnDemand) {
    platformHidScript s;
    ASSERT_TRUE(s.parse("interval 10\n0 100 0 0 0 0 0 0 0\n25 200 0 0 0 0 0 0 0\n"));
    auto device = std::make_shared<platformHidScriptedDevice>();
    device->useScript(s);
    auto handle = device->open("scripted:x");
    // Time moves only when the test says so, which makes the reports due without any waiting. The
    // second line starts at 25, so the report at 20 still has 100 and the one at 30 has 200.
    device->advanceTo(30);  // reports at 0, 10, 20, 30
    uint8_t r[9];
    int firstChannel[4];
    for (int& v : firstChannel) {
        ASSERT_EQ(handle->read(r, 9), 9);
        v = r[1];
    }
    EXPECT_EQ(firstChannel[0], 100);
    EXPECT_EQ(firstChannel[2], 100);
    EXPECT_EQ(firstChannel[3], 200);
}

// The USB interface's reader pauses 1 ms between reads only of a device that follows the real
// clock; a scripted device replayed on demand or pushed by a test has none.
TEST(ScriptedDevice, FollowsTheRealClockOnlyWhileItReplaysInRealTime) {
    platformHidScript s;
    ASSERT_TRUE(s.parse("interval 10\n0 100 0 0 0 0 0 0 0\n"));
    auto device = std::make_shared<platformHidScriptedDevice>();
    auto handle = device->open("scripted:x");
    // The same handle is asked throughout: its answer follows what the device is doing at that
    // moment, not what it did when the handle was opened.
    EXPECT_FALSE(handle->followsRealClock());
    device->useScript(s);
    EXPECT_FALSE(handle->followsRealClock());
    device->startRealTime(s);
    EXPECT_TRUE(handle->followsRealClock());
    device->useScript(s);
    EXPECT_FALSE(handle->followsRealClock());
}

TEST(ScriptedBus, ListsOpensAndDeniesAsTold) {
    platformHidScriptedBus bus;
    // While the bus exists, the static platformHid calls see its devices, each under the path
    // "scripted:" plus its name.
    bus.plug(0x1781, 0x0898, "cable");
    // The last argument denies opening: the mouse is still listed, but openDevice() gives null and
    // a reason.
    bus.plug(0x046d, 0xc52b, "mouse", false);
    std::vector<platformHidDeviceInfo> found;
    std::string error;
    ASSERT_TRUE(platformHid::findDevices(found, error));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(platformHid::openDevice("scripted:cable", error), nullptr);
    EXPECT_EQ(platformHid::openDevice("scripted:mouse", error), nullptr);
    EXPECT_EQ(error, "Permission denied");
    bus.unplug("cable");
    ASSERT_TRUE(platformHid::findDevices(found, error));
    // The list held two entries before the call, so findDevices() replaces its contents and does
    // not append.
    EXPECT_EQ(found.size(), 1u);
}

TEST(ScriptedEnvironment, SelectsOneScriptedInterface) {
    testSupport::tempFolder folder;
    std::string file = folder.file("sticks.txt");
    testSupport::writeFile(file, "0 128 0 128 128 128 0 0 0\n");
    // The variable belongs to the whole process. Everything that needs it runs before unsetenv(),
    // and the ASSERTs come after, because a failing one returns at once and would leave it set for
    // later tests.
    setenv(platformHid::scriptedEnvironmentVariable(), file.c_str(), 1);
    std::vector<platformHidDeviceInfo> found;
    std::string error;
    bool listed = platformHid::findDevices(found, error);
    auto device = found.empty() ? nullptr : platformHid::openDevice(found[0].path, error);
    // The file is read again at each open: the new content makes the second open fail, while the
    // device opened before keeps its script.
    testSupport::writeFile(file, "nonsense\n");
    auto broken = found.empty() ? nullptr : platformHid::openDevice(found[0].path, error);
    unsetenv(platformHid::scriptedEnvironmentVariable());
    ASSERT_TRUE(listed);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].matchText.find("vid_1781&pid_0898"), std::string::npos);
    ASSERT_NE(device, nullptr);
    uint8_t r[9];
    ASSERT_EQ(device->read(r, 9), 9);  // the first report is due at once
    EXPECT_EQ(r[1], 128);
    EXPECT_EQ(broken, nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(HidScript, TheExampleScriptOfTheRepositoryParses) {
    platformHidScript s;
    ASSERT_TRUE(s.load(std::string(CORVANE_SOURCE_DIR) + "/platform/hid/scripted-usb-example.txt"));
    EXPECT_TRUE(s.errors.empty());
    // It flies one take-off, circuit and landing, about 40 s, with the calibration its values
    // are meant for, and ends with the throttle closed.
    EXPECT_FALSE(s.repeat);
    ASSERT_FALSE(s.lines.empty());
    EXPECT_GE(s.lines.back().timeMs, 38000u);
    // Index 2 of the values is the throttle channel.
    EXPECT_EQ(s.valuesAt(s.lines.back().timeMs).values[2], 0) << "throttle closed";
    EXPECT_TRUE(s.hasCalibration);
}

// A FIFO stands in for a hidraw node: it has no report descriptor (so reports are taken as
// unnumbered), it blocks like one, and closing its writer looks like an unplugged device.
TEST(Hidraw, ReadsAddTheReportIdAndCanBeInterrupted) {
    testSupport::tempFolder folder;
    std::string node = folder.file("hidraw-fifo");
    ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
    std::string error;
    // Opening must not wait for a writer, since there is none yet. The writer opened below then
    // finds a reader and does not block either.
    auto device = platformHidrawDevice::open(node, error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_TRUE(device->followsRealClock());  // a cable's reports come at its own rate
    int writer = ::open(node.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    const uint8_t report[8] = {11, 0, 12, 13, 14, 15, 16, 0x81};
    ASSERT_EQ(::write(writer, report, sizeof(report)), 8);
    uint8_t buffer[9] = {};
    // Eight bytes go in and nine come out: the reader puts a report id of 0 in front, so report[0]
    // lands in buffer[1] and report[7] in buffer[8].
    ASSERT_EQ(device->read(buffer, 9), 9);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 11);
    EXPECT_EQ(buffer[8], 0x81);

    int result = 0;
    // Nothing waits for the read to block here. An interrupt that arrives first must still end the
    // read, so it has to stay in force until clearInterrupt().
    std::thread reader([&] { result = device->read(buffer, 9); });
    device->interrupt();
    reader.join();
    EXPECT_EQ(result, -1);
    device->clearInterrupt();

    ::close(writer);  // the device goes away
    // With its only writer closed a FIFO reports end of file, which must reach the caller as the
    // failure -1 and not as an empty report.
    EXPECT_EQ(device->read(buffer, 9), -1);
}
