/*
 * Runs the XAudio layer on FAudio and compares the energy of the left and right channels in the
 * mix it writes to disk. The 3D calculation fills an output matrix, the matrix is set on a voice,
 * and the voice is played until its queue is empty. Voice and engine are then destroyed before the
 * file is read. A second test checks that voices fail when the engine was refused.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/xaudio/platformXAudio.h"
#include "tests/support/wavWriter.h"
#include "tests/support/testSupport.h"

// FAudio with SDL's disk driver: the mix is written as raw float samples to a file, at once
// (no real-time delay), so a test can measure each output channel.
namespace {
// Points SDL at a file in a temporary folder. It must exist before the engine is created, because
// SDL reads these variables when it opens audio, and must outlive the engine, because the folder
// goes with it. The destructor selects the dummy driver for later tests.
class diskOutput {
public:
    diskOutput() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.file("mix.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ~diskOutput() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    std::string path() const { return folder.file("mix.raw"); }

private:
    testSupport::tempFolder folder;
};

struct levels {
    double left = 0, right = 0;
    size_t frames = 0;
};

// Sums the squares of the first two channels, stepping over any others. The sums are not averaged,
// so they suit ratios between channels but not comparisons between runs. Needs at least two
// channels.
levels measure(const std::string& raw, int channels) {
    levels l;
    size_t frames = raw.size() / sizeof(float) / size_t(channels);
    const float* f = reinterpret_cast<const float*>(raw.data());
    for (size_t i = 0; i < frames; ++i) {
        l.left += double(f[i * channels]) * f[i * channels];
        l.right += double(f[i * channels + 1]) * f[i * channels + 1];
    }
    l.frames = frames;
    return l;
}

// Waits for the engine's own thread to play a voice out (a bound, not a timing).
bool waitUntilDrained(const platformXAudio::voice& v) {
    for (int i = 0; i < 2000 && v.queuedBuffers() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return v.queuedBuffers() == 0;
}
}  // namespace

TEST(XAudioLayer, EmitterToTheListenersRightSoundsInTheRightChannel) {
    diskOutput disk;
    platformXAudio::engine engine;
    ASSERT_TRUE(engine.create());
    ASSERT_TRUE(engine.createMasteringVoice());
    int channels = engine.getOutputChannels();
    ASSERT_GE(channels, 2);
    engine.initialise3D(343.5f);

    // The listener as the engine places it for a camera looking along +z.
    platformXAudio::listener listener;
    // The right side in these left-handed axes is top cross front: (0, -1, 0) x (0, 0, -1) = (1,
    // 0, 0), so the emitter at +x is on the right.
    listener.front = {0, 0, -1};
    listener.top = {0, -1, 0};
    platformXAudio::emitter emitter;
    emitter.position = {3, 0, 0};
    emitter.curveDistanceScaler = 50;
    // One gain per output channel for a mono source. All start equal, so a matrix left unfilled
    // would fail the check.
    std::vector<float> matrix(size_t(channels), 1.0f);
    float doppler = 0;
    engine.calculate3D(listener, emitter, matrix.data(), &doppler);
    EXPECT_GT(matrix[1], matrix[0] * 2.0f);
    EXPECT_NEAR(doppler, 1.0f, 1e-5);

    std::string samples = wavWriter::sine(1, 22050, 16, 4410);
    platformXAudio::voice voice;
    ASSERT_TRUE(voice.create(engine, {1, 22050, 16}, 4.0f));
    ASSERT_TRUE(voice.submit(reinterpret_cast<const uint8_t*>(samples.data()), uint32_t(samples.size()), 0, false));
    voice.setOutputMatrix(1, channels, matrix.data());
    voice.setVolume(0.25f);
    // 4410 frames at 22050 Hz last 0.2 s; at four times the speed they take 0.05 s.
    voice.setFrequencyRatio(4.0f);
    EXPECT_FLOAT_EQ(voice.getVolume(), 0.25f);
    EXPECT_FLOAT_EQ(voice.getFrequencyRatio(), 4.0f);
    voice.start();
    ASSERT_TRUE(waitUntilDrained(voice));
    voice.destroy();
    engine.destroy();

    levels l = measure(testSupport::readFile(disk.path()), channels);
    ASSERT_GT(l.frames, 0u);
    EXPECT_GT(l.right, 0.0);
    // Energy goes with the square of gain, so the matrix ratio of 2 becomes 4 here.
    EXPECT_GT(l.right, l.left * 4.0);
}

TEST(XAudioLayer, RefusedEngineIsNotCreated) {
    platformXAudio::refuseEngine(true);
    platformXAudio::engine engine;
    EXPECT_FALSE(engine.create());
    EXPECT_FALSE(engine.createMasteringVoice());
    platformXAudio::voice voice;
    EXPECT_FALSE(voice.create(engine, {1, 22050, 16}, 4.0f));
    EXPECT_EQ(voice.queuedBuffers(), 0);
    platformXAudio::refuseEngine(false);
}
