/*
 * Drives the interfaces and their manager through a scripted device bus. A test plugs a cable,
 * refreshDevices builds the interfaces, a reader thread stores the pushed reports, and update()
 * derives the connected and active states from them. Since the reader runs beside the test, stored
 * samples are looked at under the interface lock, after the report has had time to arrive. The 250
 * ms activity limit is measured on a clock the tests advance by hand. Pointers from getInterface
 * must not be used after the next refresh or clear.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "tests/app/controls/controlsTestEnvironment.h"

namespace {

// A copy of both sample sets, so that expectations can run after the lock is released while the
// reader thread goes on.
struct sampleView {
    int32_t current[8];
    int32_t previous[8];
};
sampleView samplesOf(vxUsbInterface& i) {
    sampleView v;
    // One lock spans the whole loop; taking it per channel could mix the samples of two reports.
    i.lock();
    for (int c = 0; c < 8; ++c) {
        v.current[c] = i.getRawSample(c);
        v.previous[c] = i.getPreviousSample(c);
    }
    i.unlock();
    return v;
}

// One cable plugged in and found: its interface (null when none was made).
vxUsbInterface* plugOneCable(controlsTestEnvironment& env, std::shared_ptr<platformHidScriptedDevice>& cable) {
    // cable is handed back through the reference because the test needs the device itself to push
    // reports.
    cable = env.plugCable("cable0");
    env.manager()->refreshDevices();
    return env.manager()->getInterface(0);
}

}  // namespace

TEST(UsbInterface, DecodesReportsWithChannelsSevenAndEightSharingTheLastByte) {
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    ASSERT_TRUE(env.manager()->refreshDevices());
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);

    // Byte 1 is channel 1, byte 2 (0xee) is skipped and bytes 3 to 7 are channels 2 to 6. The
    // lowest bit of the last byte picks its channel: 0x80 gives channel 7 the value 128, 0x81
    // gives channel 8 the value 128. The explicit length 9 is needed because the literal starts
    // with a zero byte.
    cable->pushReport(std::string("\x00\x0b\xee\x0c\x0d\x0e\x0f\x10\x80", 9));
    cable->waitUntilIdle();
    cable->pushReport(std::string("\x00\x15\xee\x16\x17\x18\x19\x1a\x81", 9));
    cable->waitUntilIdle();
    sampleView v = samplesOf(*i);
    const int32_t expected[8] = {0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 128, 128};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(v.current[c], expected[c]) << "channel " << c + 1;
    EXPECT_EQ(v.previous[0], 0x0b);
    EXPECT_EQ(v.previous[7], 0);  // channel 8 first arrived with the second report

    cable->pushReport(std::string("\x00\x15\xee\x16\x17\x18\x19\x1a\x41", 9));  // channel 8 = 64
    cable->waitUntilIdle();
    v = samplesOf(*i);
    EXPECT_EQ(v.current[6], 128);
    EXPECT_EQ(v.current[7], 64);
}

TEST(UsbInterface, AShortReadChangesNothing) {
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    controlsTestEnvironment::sendAll(*cable, 40);
    // One byte and then none at all. Had either been taken as a report, the history would hold
    // more than one entry and the previous sample would be 40 instead of 0.
    cable->pushReport(std::string(1, '\x00'));
    cable->waitUntilIdle();
    cable->pushReport(std::string());
    cable->waitUntilIdle();
    sampleView v = samplesOf(*i);
    i->lock();
    EXPECT_EQ(i->getHistory(0).size(), 1u);
    EXPECT_EQ(i->getMean(0), 40.0f);
    i->unlock();
    EXPECT_EQ(v.current[0], 40);
    EXPECT_EQ(v.previous[0], 0);
}

TEST(UsbInterface, KeepsTenSamplesAndTheirTruncatedMean) {
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    // Twelve samples from 0 to 110 go in and the ten newest remain, so 0 and 10 drop out and the
    // mean is 650 / 10 = 65.
    for (int k = 0; k < 12; ++k) {
        uint8_t v[8] = {uint8_t(k * 10), 0, 0, 0, 0, 0, 0, 7};
        controlsTestEnvironment::send(*cable, v);
    }
    uint8_t odd[8] = {110, 0, 0, 0, 0, 0, 0, 0};
    i->lock();
    std::vector<int32_t> history = i->getHistory(0);
    float mean = i->getMean(0);
    i->unlock();
    EXPECT_EQ(history, (std::vector<int32_t>{20, 30, 40, 50, 60, 70, 80, 90, 100, 110}));
    EXPECT_EQ(mean, 65.0f);
    for (uint8_t value : {1, 2, 2}) {
        odd[2] = value;
        controlsTestEnvironment::send(*cable, odd);
    }
    i->lock();
    EXPECT_EQ(i->getMean(2), 0.0f);  // history 0 x 7, 1, 2, 2: 5 / 10 truncates to 0
    i->unlock();
}

TEST(UsbInterface, ConnectedOnlyAfterAReportAndActiveFor250ms) {
    controlsTestEnvironment env;
    std::shared_ptr<platformHidScriptedDevice> cable;
    vxUsbInterface* i = plugOneCable(env, cable);
    vxUsbInterfaceManager* m = env.manager();
    ASSERT_NE(i, nullptr);
    controlsTestEnvironment::calibrate(*i, 0, 250, 125);

    i->update();
    EXPECT_EQ(i->connected, 0);  // nothing received yet
    EXPECT_EQ(m->getDeviceState(0), 1);

    controlsTestEnvironment::sendAll(*cable, 125);
    i->update();
    EXPECT_EQ(i->connected, 1);
    EXPECT_EQ(m->getDeviceState(0), 2);

    // The first four channels at 255 mean that no transmitter is connected. Channel 5 at raw 0
    // would map to -1 with this calibration, so the 0.0 expected from the getters shows that they
    // go by the connection.
    uint8_t off[8] = {255, 255, 255, 255, 0, 0, 0, 0};
    controlsTestEnvironment::send(*cable, off);
    i->update();
    EXPECT_EQ(i->connected, 0);
    EXPECT_EQ(i->getCalibratedValue(4, false), 0.0f);
    EXPECT_EQ(i->getSmoothedValue(4, true), 0.0f);
    EXPECT_EQ(i->getPreviousValue(4), 0.0f);
    env.clock.advanceMs(250);
    i->update();
    EXPECT_EQ(m->getDeviceState(0), 2);  // not more than 250 ms yet
    // The limit is strict: at 250 ms the device still counts as active, at 251 it does not.
    env.clock.advanceMs(1);
    i->update();
    EXPECT_EQ(i->active, 0);
    EXPECT_EQ(m->getDeviceState(0), 1);

    // All four channels have to read 255; a single 254 already makes the transmitter connected
    // again.
    uint8_t almost[8] = {255, 255, 255, 254, 0, 0, 0, 0};
    controlsTestEnvironment::send(*cable, almost);
    i->update();
    EXPECT_EQ(i->connected, 1);
    EXPECT_EQ(m->getDeviceState(0), 2);
}

// The transmitter is silent only when the reader has looked at the device and found nothing for
// 250 ms. A reader thread that gets no processor time (a loaded machine) while the transmitter
// goes on sending leaves its reports waiting in the device: the transmitter stays active, and
// once the reader runs it takes them.
TEST(UsbInterface, AReaderThatDoesNotRunIsNoSilentTransmitter) {
    controlsTestEnvironment env;
    std::shared_ptr<platformHidScriptedDevice> cable;
    vxUsbInterface* i = plugOneCable(env, cable);
    vxUsbInterfaceManager* m = env.manager();
    ASSERT_NE(i, nullptr);
    uint8_t sticks[8] = {128, 128, 0, 128, 0, 0, 0, 0};
    controlsTestEnvironment::send(*cable, sticks);
    i->update();
    ASSERT_EQ(m->getDeviceState(0), 2);

    // The reader gets no time for 400 ms; the transmitter sends every 10 ms meanwhile.
    cable->holdReaders(true);
    // Forty steps of 10 ms go well past the 250 ms limit, so the state would drop to 1 if the age
    // of the last stored sample alone decided.
    for (int t = 0; t < 40; ++t) {
        cable->pushChannels(sticks, false);
        env.clock.advanceMs(10);
        i->update();
        EXPECT_EQ(m->getDeviceState(0), 2) << "at " << (t + 1) * 10 << " ms";
    }
    cable->holdReaders(false);
    cable->waitUntilIdle();
    i->update();
    EXPECT_EQ(m->getDeviceState(0), 2);
    i->lock();
    // The history held a single sample before the hold, so ten entries can only come from the
    // waiting reports.
    EXPECT_EQ(i->getHistory(0).size(), 10u) << "the reports that waited were taken";
    i->unlock();

    // Silence the reader finds: it looks (and finds nothing) every 10 ms for 300 ms.
    for (int t = 0; t < 30; ++t) {
        // An empty report is a read that finds nothing. Thirty of them cover 300 ms, which is
        // enough to end the active state.
        cable->pushReport(std::string());
        cable->waitUntilIdle();
        env.clock.advanceMs(10);
        i->update();
    }
    EXPECT_EQ(m->getDeviceState(0), 1) << "a transmitter that stopped is silent";
}

TEST(UsbInterface, MixedGettersEqualUnmixedWithoutMixing) {
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    env.manager()->refreshDevices();
    vxUsbInterface* i = env.manager()->getInterface(0);
    ASSERT_NE(i, nullptr);
    controlsTestEnvironment::calibrate(*i, 20, 230, 125);
    // Too small to switch mixing on, so both getters must agree exactly. If it were applied,
    // channel 2 would shift by 0.08 * -0.50476, about -0.04.
    i->calibration.mixing[1][0] = 0.08f;
    uint8_t v[8] = {72, 240, 125, 20, 230, 100, 130, 0};
    controlsTestEnvironment::send(*cable, v);
    i->update();
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(i->getCalibratedValue(c, true), i->getCalibratedValue(c, false)) << c;
        EXPECT_EQ(i->getSmoothedValue(c, true), i->getSmoothedValue(c, false)) << c;
    }
    EXPECT_NEAR(i->getCalibratedValue(0, false), -0.50476f, 1e-5);
    EXPECT_NEAR(i->getCalibratedValue(1, false), 1.0952f, 1e-4);
}

TEST(UsbInterfaceManager, NumbersInterfacesWithTheirOwnLocksAndFiles) {
    controlsTestEnvironment env;
    auto first = env.plugCable("cable0");
    auto second = env.plugCable("cable1");
    vxUsbInterfaceManager* m = env.manager();
    ASSERT_TRUE(m->refreshDevices());
    ASSERT_EQ(m->getInterfaceCount(), 2);
    EXPECT_EQ(m->getInterface(1)->index, 1);
    EXPECT_EQ(m->getInterface(1)->devicePath, "scripted:cable1");
    EXPECT_EQ(m->getInterface(2), nullptr);
    EXPECT_EQ(m->getInterface(-1), nullptr);
    EXPECT_EQ(m->getDeviceState(2), 0);

    // Each interface's lock is its own: holding the lock of 0 does not block interface 1.
    vxUsbInterface* a = m->getInterface(0);
    vxUsbInterface* b = m->getInterface(1);
    a->lock();
    // With one lock shared by both interfaces, the reader of cable1 could not store the 99 while
    // this thread holds the lock of interface 0.
    controlsTestEnvironment::sendAll(*second, 99);
    a->unlock();
    b->lock();
    EXPECT_EQ(b->getRawSample(0), 99);
    b->unlock();
    platformNamedMutex sameAsSecond("vxUsbInterface_readMutex_1");
    EXPECT_TRUE(sameAsSecond.tryLock());  // re-entrant: this thread may take it again
    b->lock();
    b->unlock();
    sameAsSecond.unlock();

    b->update();
    b->calibration.beginCapture();
    // The file name goes by the index, so accepting on interface 1 writes controller_1.vxt and
    // must not create a file for interface 0.
    EXPECT_TRUE(b->calibration.acceptCapture());
    EXPECT_EQ(testSupport::readFile(env.settings() + "/controller_1.vxt").size(), 352u);
    EXPECT_FALSE(platformFiles::fileExists(env.settings() + "/controller_0.vxt"));
}

TEST(UsbInterfaceManager, NeverOpensAnotherVendorsDevice) {
    controlsTestEnvironment env;
    env.bus.plug(0x046d, 0xc52b, "mouse");
    // Same vendor number as the cable but another product: both have to match. The open counts
    // show that a foreign device is not even opened for a look.
    env.bus.plug(0x1781, 0x0999, "otherProduct");
    env.plugCable("cable0");
    vxUsbInterfaceManager* m = env.manager();
    ASSERT_TRUE(m->refreshDevices());
    EXPECT_EQ(m->getInterfaceCount(), 1);
    EXPECT_EQ(env.bus.openCount("mouse"), 0);
    EXPECT_EQ(env.bus.openCount("otherProduct"), 0);
    EXPECT_EQ(env.bus.openCount("cable0"), 1);
}

TEST(UsbInterfaceManager, SkipsADeviceThatCannotBeReadAndGoesOn) {
    controlsTestEnvironment env;
    // The false makes this device refuse to be read. It takes no index, so the cable found after
    // it becomes interface 0, and the search as a whole still succeeds.
    env.bus.plug(0x1781, 0x0898, "locked", false);
    env.plugCable("cable1");
    vxUsbInterfaceManager* m = env.manager();
    EXPECT_TRUE(m->refreshDevices());
    ASSERT_EQ(m->getInterfaceCount(), 1);
    EXPECT_EQ(m->getInterface(0)->devicePath, "scripted:cable1");
    EXPECT_EQ(m->getInterface(0)->index, 0);
    EXPECT_TRUE(env.application->getStatus());  // the program goes on
    EXPECT_NE(env.log().find("ERROR (vxUsbInterface): Could not open read handle\n"), std::string::npos);
}

TEST(UsbInterfaceManager, ReportsAFailedSearch) {
    controlsTestEnvironment env;
    env.plugCable("cable0");
    env.bus.setListingFails(true);
    vxUsbInterfaceManager* m = env.manager();
    EXPECT_FALSE(m->refreshDevices());
    EXPECT_EQ(m->getInterfaceCount(), 0);
    // The error follows the progress text on the same log line, so the search string has no line
    // break between them.
    EXPECT_NE(env.log().find("Refreshing USB devices...ERROR (vxUsbInterfaceManager::_refreshDevices): failed to "
                             "locate devices\n"),
              std::string::npos);
}

TEST(UsbInterfaceManager, UnpluggingKeepsTheLastSamplesUntilTheNextSearch) {
    controlsTestEnvironment env;
    auto first = env.plugCable("cable0");
    auto second = env.plugCable("cable1");
    vxUsbInterfaceManager* m = env.manager();
    m->refreshDevices();
    controlsTestEnvironment::sendAll(*first, 60);
    m->getInterface(0)->update();
    env.bus.unplug("cable0");  // the reader now fails at once and keeps trying
    first->waitUntilIdle();
    m->getInterface(0)->update();
    // No time has passed on the test clock and the last samples are still stored, so the interface
    // goes on reporting a connection.
    EXPECT_EQ(m->getInterface(0)->connected, 1);
    // The search drops the missing cable and closes the gap. Lock name and calibration file follow
    // the index, so the remaining cable now uses those of interface 0.
    ASSERT_TRUE(m->refreshDevices());
    ASSERT_EQ(m->getInterfaceCount(), 1);
    EXPECT_EQ(m->getInterface(0)->devicePath, "scripted:cable1");  // renumbered as interface 0
    EXPECT_NE(env.log().find("Refreshing USB devices...done\n"), std::string::npos);
}

TEST(UsbInterfaceManager, DeletingAnInterfaceEndsABlockedRead) {
    controlsTestEnvironment env;
    auto cable = env.plugCable("cable0");
    vxUsbInterfaceManager* m = env.manager();
    m->refreshDevices();
    while (cable->blockedReads() == 0) std::this_thread::yield();
    // The loop above waits until the reader really sits in a read. If clear() needed a report to
    // end that thread, the test would hang here.
    m->clear();  // returns without a report arriving
    EXPECT_EQ(m->getInterfaceCount(), 0);
    EXPECT_EQ(cable->blockedReads(), 0);
}

TEST(UsbInterfaceManager, TheEnvironmentVariableSelectsAScriptedInterface) {
    controlsTestEnvironment env;
    platformHid::installScriptedBus(nullptr);  // no test bus: the variable decides
    std::string script = env.folder.file("sticks.txt");
    testSupport::writeFile(script, "0 128 128 128 128 128 128 128 128\n");
    // The variable has to be set before the search, and with no bus installed the search turns to
    // it.
    setenv(platformHid::scriptedEnvironmentVariable(), script.c_str(), 1);
    vxUsbInterfaceManager* m = env.manager();
    bool found = m->refreshDevices();
    // Removed before the first ASSERT, which would leave the test on failure and let the variable
    // reach later tests.
    unsetenv(platformHid::scriptedEnvironmentVariable());
    ASSERT_TRUE(found);
    ASSERT_EQ(m->getInterfaceCount(), 1);
    vxUsbInterface* i = m->getInterface(0);
    // The first report is due at once; wait for the reader to store it.
    bool received = false;
    // The script is read by the reader thread, so this wait uses real time: up to 5000 rounds of
    // at least 1 ms. The sleep comes after unlock, since the reader needs the lock to store its
    // report.
    for (int k = 0; k < 5000 && !received; ++k) {
        i->lock();
        received = i->hasReceivedReport();
        i->unlock();
        if (!received) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(received);
    i->update();
    EXPECT_EQ(m->getDeviceState(0), 2);
    // The scripted interface is deleted before the environment's bus is put back for the teardown.
    m->clear();
    platformHid::installScriptedBus(&env.bus);
}
