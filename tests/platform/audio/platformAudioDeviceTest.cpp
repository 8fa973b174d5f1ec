/*
 * Plays generated sine tones through the OpenAL layer and through the DirectSound layer that sits
 * on it, then judges panning by comparing the loudness of the left and right channels. Sound is
 * mixed only when a test calls render, so playback advances by exact frame counts and needs no
 * waiting. The loopback and refusal switches are static and outlive a test, so whoever sets one
 * must put it back. Loopback has to be on before a device is opened.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/audio/dsound/platformDirectSound.h"
#include "platform/audio/openal/platformOpenAL.h"
#include "platform/audio/xaudio/platformXAudio.h"
#include "tests/support/wavWriter.h"
#include "tests/support/testSupport.h"

// The three audio layers on real libraries without a sound card: OpenAL Soft renders into
// memory through its loopback device, FAudio writes its mix to a file through SDL's disk driver.

namespace {
struct channelLevels {
    double left = 0, right = 0;
};

// Root mean square of each channel of interleaved stereo. For example {0.3, 0, 0.4, 0} is two
// frames, giving left sqrt((0.09 + 0.16) / 2), about 0.354, and right 0.
channelLevels rms(const std::vector<float>& stereo) {
    channelLevels l;
    size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        l.left += stereo[2 * i] * stereo[2 * i];
        l.right += stereo[2 * i + 1] * stereo[2 * i + 1];
    }
    // With no frames both levels stay 0; dividing would give NaN, which fails every comparison.
    if (frames) {
        l.left = std::sqrt(l.left / frames);
        l.right = std::sqrt(l.right / frames);
    }
    return l;
}

// Holds the loopback switch for a scope, so it is turned off even when an ASSERT leaves the test
// early. Declare it before the device or manager, so that it is also destroyed after them.
class loopbackScope {
public:
    loopbackScope() { platformOpenAL::useLoopback(true, 22050); }
    ~loopbackScope() { platformOpenAL::useLoopback(false); }
};

// Mixes the next frames of the device. A frame is one left and one right float, hence twice as
// many floats as frames; 4096 frames at 22050 Hz are about 186 ms of sound.
std::vector<float> render(platformOpenAL::device& d, int frames) {
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    d.render(out.data(), frames);
    return out;
}
}  // namespace

TEST(OpenALLayer, SourceToTheListenersRightIsLouderOnTheRight) {
    loopbackScope loopback;
    platformOpenAL::device d;
    ASSERT_TRUE(d.open(std::string()));
    ASSERT_TRUE(d.createContext());
    d.makeCurrent();
    // One second of tone, 22050 frames. The three renders below use 9216 of them, so the source
    // does not run out before the last measurement.
    std::string samples = wavWriter::sine(1, 22050, 16, 22050);
    unsigned buffer = platformOpenAL::createBuffer();
    ASSERT_TRUE(platformOpenAL::fillBuffer(buffer, 1, 16, samples.data(), int(samples.size()), 22050));
    EXPECT_EQ(platformOpenAL::bufferBytesPerFrame(buffer), 2);
    unsigned source = platformOpenAL::createSource();
    platformOpenAL::setSourceBuffer(source, buffer);
    // The engine's listener convention: at +z with up -y puts +x on the right.
    platformOpenAL::setListenerOrientation({0, 0, 1}, {0, -1, 0});
    // OpenAL takes front cross up as the listener's right: (0, 0, 1) x (0, -1, 0) = (1, 0, 0), so
    // positive x is heard on the right.
    platformOpenAL::setPosition(source, {3, 0, 0});
    platformOpenAL::play(source);
    channelLevels l = rms(render(d, 4096));
    // An absolute floor as well as the ratio, since a nearly silent mix could still have the right
    // proportions.
    EXPECT_GT(l.right, 0.05);
    EXPECT_GT(l.right, l.left * 2.0);
    platformOpenAL::setPosition(source, {-3, 0, 0});
    render(d, 1024);  // let the panning settle
    l = rms(render(d, 4096));
    EXPECT_GT(l.left, l.right * 2.0);
    // The source goes first: OpenAL refuses to delete a buffer that is still attached to a source.
    platformOpenAL::deleteSource(source);
    platformOpenAL::deleteBuffer(buffer);
}

TEST(OpenALLayer, RefusedDevicesOpenNothing) {
    platformOpenAL::refuseDevices(true);
    platformOpenAL::device d;
    EXPECT_FALSE(d.open(std::string()));
    platformOpenAL::refuseDevices(false);
    EXPECT_EQ(platformOpenAL::createBuffer(), 0u);  // no context: calls do nothing
}

namespace {
// Gives each test an initialised manager on a loopback device and a one-second tone on disk. The
// order of the members matters: loopback is switched on before SetUp opens the device, and the
// manager is destroyed before the folder and the switch.
class directSoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testSupport::writeFile(folder.file("tone.wav"), wavWriter::file(1, 22050, 16, 22050));
        ASSERT_TRUE(manager.initialise(nullptr, platformDirectSound::priorityLevel));
        ASSERT_TRUE(manager.setPrimaryBufferFormat(2, 22050, 16));
        listener = manager.get3DListener();
        ASSERT_NE(listener, nullptr);
    }
    loopbackScope loopback;
    testSupport::tempFolder folder;
    platformDirectSound::manager manager;
    platformDirectSound::listener* listener = nullptr;
};
}  // namespace

TEST_F(directSoundFixture, DeferredPositionAppliesAtCommit) {
    namespace ds = platformDirectSound;
    ds::sound* s = nullptr;
    ASSERT_TRUE(ds::succeeded(manager.createSound(&s, folder.file("tone.wav"), ds::locDefer | ds::ctrlVolume | ds::ctrlFrequency | ds::ctrl3D, 0, 4)));
    listener->setDistanceFactor(0.01f, false);
    listener->setRolloffFactor(0.03f, false);
    // DirectSound's axes are left-handed, so front +z with up +y puts +x on the right. The OpenAL
    // test above needs up -y for the same result.
    listener->setOrientation({0, 0, 1}, {0, 1, 0}, false);
    listener->commitDeferredSettings();
    int index = -1;
    // Looping keeps the tone sounding through all the renders below.
    ds::buffer* b = manager.play(s, 0, ds::playLooping, 0, 22050, 0, &index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(index, 0);
    ds::buffer3D* b3 = s->get3DBuffer(index);
    ASSERT_NE(b3, nullptr);
    ds::buffer3DParameters p;
    p.position = {300, 0, 0};
    p.minDistance = 100;
    p.maxDistance = 5000000;
    b3->setAllParameters(p, false);
    EXPECT_EQ(b3->getParameters().position.x, 0.0f);  // still deferred
    listener->commitDeferredSettings();
    EXPECT_EQ(b3->getParameters().position.x, 300.0f);
    platformOpenAL::device* d = platformOpenAL::currentDevice();
    ASSERT_NE(d, nullptr);
    channelLevels l = rms(render(*d, 4096));
    EXPECT_GT(l.right, l.left * 2.0);
    b3->setPosition({-300, 0, 0}, true);  // immediate: no commit needed
    // These frames are thrown away so that the change of side does not blend into the measurement.
    render(*d, 1024);
    l = rms(render(*d, 4096));
    EXPECT_GT(l.left, l.right * 2.0);
}

TEST_F(directSoundFixture, VolumeFrequencyAndBufferChoice) {
    namespace ds = platformDirectSound;
    ds::sound* s = nullptr;
    ASSERT_EQ(manager.createSound(&s, folder.file("tone.wav"), ds::ctrlVolume | ds::ctrlFrequency | ds::ctrlPan, 0, 4), ds::ok);
    // The sound was created without ctrl3D, so its buffers have no 3D side.
    EXPECT_EQ(s->get3DBuffer(0), nullptr);
    EXPECT_EQ(s->getDataSize(), 44100);
    EXPECT_EQ(s->getSampleRate(), 22050);
    int index = -1;
    ds::buffer* first = manager.play(s, 0, 0, -600, 44100, 0, &index);
    ASSERT_NE(first, nullptr);
    // Volume is in hundredths of a decibel: -600 is -6 dB, a gain of 10^(-600 / 2000), about
    // 0.501. The pitch is the asked frequency over the file's own, 44100 / 22050 = 2.
    EXPECT_NEAR(platformOpenAL::getGain(first->getSource()), std::pow(10.0, -0.3), 1e-4);
    EXPECT_NEAR(platformOpenAL::getPitch(first->getSource()), 2.0, 1e-6);
    first->setFrequency(50);  // below the lowest frequency
    EXPECT_EQ(first->getFrequency(), ds::frequencyMin);
    first->setVolume(-20000);
    EXPECT_EQ(first->getVolume(), ds::volumeMin);
    // The lowest volume must be exact silence, not the tiny gain the decibel formula would leave.
    EXPECT_EQ(platformOpenAL::getGain(first->getSource()), 0.0f);
    // Buffers in use are skipped; with all four playing the sound gets a fifth buffer rather
    // than taking one over.
    std::vector<int> used = {index};
    // This test renders nothing, so no buffer plays to its end and each one started stays in use.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(manager.play(s, 0, 0, 0, 22050, 0, &index), nullptr);
        used.push_back(index);
    }
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3}));
    ds::buffer* fifth = manager.play(s, 0, 0, 0, 22050, 0, &index);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(s->getBufferCount(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_NE(s->getBuffer(i), fifth) << i;
    // A stopped buffer is free again, unless its player still holds it.
    s->getBuffer(1)->stop();
    s->getBuffer(1)->hold(true);
    s->getBuffer(2)->stop();
    ASSERT_NE(manager.play(s, 0, 0, 0, 22050, 0, &index), nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(s->getBufferCount(), 5);
}

TEST_F(directSoundFixture, DamagedFileCreatesNoSound) {
    namespace ds = platformDirectSound;
    testSupport::writeFile(folder.file("bad.wav"), wavWriter::riff(wavWriter::chunk("fmt ", wavWriter::fmtBody(1, 22050, 16))));
    // Starts as a non-null dummy, so the null check below proves that a failed createSound clears
    // its output.
    ds::sound* s = reinterpret_cast<ds::sound*>(1);
    EXPECT_FALSE(ds::succeeded(manager.createSound(&s, folder.file("bad.wav"), ds::ctrlVolume, 0, 4)));
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(manager.play(nullptr, 0, 0, 0, 22050, 0, nullptr), nullptr);
}

TEST(DirectSoundLayer, NoDeviceFailsInitialise) {
    // Only EXPECT checks follow, which do not leave the test, so the reset at the end is reached.
    platformOpenAL::refuseDevices(true);
    platformDirectSound::manager manager;
    EXPECT_FALSE(manager.initialise(nullptr, platformDirectSound::priorityLevel));
    EXPECT_EQ(manager.get3DListener(), nullptr);
    platformOpenAL::refuseDevices(false);
}
