/*
 * Builds WAV images in memory, gives them to platformWavReader and checks that each is either
 * loaded with the right format and samples or refused with an error and no data. A table covers
 * the chunk layouts and damaged headers; the other tests cover exact sample bytes, opening from
 * disk and closing. A reader may be used again, and each open replaces what the last one left.
 */
#include <gtest/gtest.h>

#include "platform/audio/platformWavReader.h"
#include "tests/support/wavWriter.h"
#include "tests/support/testSupport.h"

using namespace wavWriter;

namespace {
// One image and what the reader should make of it. dataSize counts the bytes of whole frames that
// are kept. The numbers of a refused case are not compared, as the test stops before them.
struct WavCase {
    const char* name;
    std::string bytes;
    bool ok;
    int channels, bits, rate;
    uint32_t dataSize;
};

std::vector<WavCase> wavCases() {
    const std::string fmtMono16 = chunk("fmt ", fmtBody(1, 22050, 16));
    const std::string data100 = sine(1, 22050, 16, 50);  // 100 bytes
    // Expected sizes are frames x channels x bits / 8, so 10 stereo 16-bit frames make 40 bytes.
    // Some cases declare a size that differs from the bytes present, such as 400 over 100. The
    // size near 4 GB is there for overflow: 0xFFFFFFF0 plus an offset of 44 wraps to 28 in 32 bits
    // and would look as if it fitted. Strings holding NUL bytes are given an explicit length where
    // the bytes after the first NUL matter.
    return {
        {"mono 16-bit", file(1, 22050, 16, 50), true, 1, 16, 22050, 100},
        {"stereo 16-bit", file(2, 44100, 16, 10), true, 2, 16, 44100, 40},
        {"mono 8-bit", file(1, 11025, 8, 33), true, 1, 8, 11025, 33},
        {"stereo 8-bit", file(2, 8000, 8, 7), true, 2, 8, 8000, 14},
        // An odd-sized unknown chunk is padded to an even size before the next one.
        {"odd chunk skipped", riff(chunk("junk", "abc") + fmtMono16 + chunk("data", data100)), true, 1, 16, 22050, 100},
        {"LIST before data", riff(fmtMono16 + chunk("LIST", "INFOISFT\x05\0\0\0Tool\0") + chunk("data", data100)), true, 1, 16, 22050, 100},
        {"data before fmt", riff(chunk("data", data100) + fmtMono16), true, 1, 16, 22050, 100},
        {"fmt with extension", riff(chunk("fmt ", fmtBody(1, 22050, 16) + std::string("\0\0", 2)) + chunk("data", data100)), true, 1, 16, 22050, 100},
        // An odd data size in a 16-bit file keeps whole frames only.
        {"partial frame dropped", riff(fmtMono16 + chunk("data", data100 + "x")), true, 1, 16, 22050, 100},
        {"RIFF size past the file", riff(fmtMono16 + chunk("data", data100), 100000), true, 1, 16, 22050, 100},
        {"truncated data", riff(fmtMono16 + chunk("data", data100, 400, false)), false, 0, 0, 0, 0},
        {"data size past 4 GB", riff(fmtMono16 + chunk("data", data100, 0xFFFFFFF0, false)), false, 0, 0, 0, 0},
        {"fmt size past the file", riff(chunk("fmt ", fmtBody(1, 22050, 16), 5000, false)), false, 0, 0, 0, 0},
        {"missing fmt", riff(chunk("data", data100)), false, 0, 0, 0, 0},
        {"missing data", riff(fmtMono16), false, 0, 0, 0, 0},
        {"short fmt", riff(chunk("fmt ", fmtBody(1, 22050, 16).substr(0, 14)) + chunk("data", data100)), false, 0, 0, 0, 0},
        {"24-bit refused", riff(chunk("fmt ", fmtBody(1, 22050, 24)) + chunk("data", sine(1, 22050, 16, 30))), false, 0, 0, 0, 0},
        {"compressed refused", riff(chunk("fmt ", fmtBody(1, 22050, 16, 2)) + chunk("data", data100)), false, 0, 0, 0, 0},
        {"six channels refused", riff(chunk("fmt ", fmtBody(6, 22050, 16)) + chunk("data", data100)), false, 0, 0, 0, 0},
        {"zero rate refused", riff(chunk("fmt ", fmtBody(1, 0, 16)) + chunk("data", data100)), false, 0, 0, 0, 0},
        {"not RIFF", "RIFX" + file(1, 22050, 16, 4).substr(4), false, 0, 0, 0, 0},
        {"not WAVE", file(1, 22050, 16, 4).replace(8, 4, "AVI "), false, 0, 0, 0, 0},
        {"header only", std::string("RIFF\4\0\0\0WAVE", 12), false, 0, 0, 0, 0},
        {"empty", std::string(), false, 0, 0, 0, 0},
    };
}
}  // namespace

TEST(WavReader, ReadsOrRefusesEachFileWhole) {
    for (const auto& c : wavCases()) {
        // A fresh reader for each case, so nothing carries over from the image before.
        platformWavReader reader;
        bool ok = reader.parse(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(ok, c.ok) << c.name << ": " << reader.getError();
        EXPECT_EQ(reader.isLoaded(), c.ok) << c.name;
        // A refused image must leave no samples behind and must say why; its format is not looked
        // at.
        if (!c.ok) {
            EXPECT_EQ(reader.getDataSize(), 0u) << c.name;
            EXPECT_FALSE(reader.getError().empty()) << c.name;
            continue;
        }
        const auto& f = reader.getFormat();
        EXPECT_EQ(f.channels, c.channels) << c.name;
        EXPECT_EQ(f.bitsPerSample, c.bits) << c.name;
        EXPECT_EQ(int(f.samplesPerSecond), c.rate) << c.name;
        // Both derived fields follow from the basic ones: stereo 16-bit at 44100 Hz has frames of
        // 2 x 16 / 8 = 4 bytes and 176400 bytes a second.
        EXPECT_EQ(f.blockAlign, c.channels * c.bits / 8) << c.name;
        EXPECT_EQ(f.averageBytesPerSecond, uint32_t(c.rate * c.channels * c.bits / 8)) << c.name;
        EXPECT_EQ(reader.getDataSize(), c.dataSize) << c.name;
    }
}

TEST(WavReader, KeepsTheSamplesExactly) {
    // Twelve stereo 16-bit frames, 48 bytes. They are compared as a string of known length, so
    // zero bytes inside the samples count too.
    std::string samples = sine(2, 22050, 16, 12, 1000.0);
    std::string bytes = riff(chunk("fmt ", fmtBody(2, 22050, 16)) + chunk("data", samples));
    platformWavReader reader;
    ASSERT_TRUE(reader.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(std::string(reader.getData().begin(), reader.getData().end()), samples);
}

TEST(WavReader, OpensFilesAndTellsAMissingFileFromABadOne) {
    testSupport::tempFolder folder;
    testSupport::writeFile(folder.file("good.wav"), file(1, 22050, 8, 100));
    // Four bytes are too few for the 12-byte RIFF header, so the file opens but does not parse.
    testSupport::writeFile(folder.file("bad.wav"), "RIFF");
    // One reader is used for all three opens on purpose: the failed second open must also drop the
    // 100 bytes loaded by the first.
    platformWavReader reader;
    EXPECT_TRUE(reader.open(folder.file("good.wav")));
    EXPECT_EQ(reader.getDataSize(), 100u);
    EXPECT_FALSE(reader.open(folder.file("bad.wav")));
    // open returns false in both failing cases, so wasOpened is what separates a file with bad
    // content from a file that is not there.
    EXPECT_TRUE(reader.wasOpened());
    EXPECT_EQ(reader.getDataSize(), 0u);
    EXPECT_FALSE(reader.open(folder.file("missing.wav")));
    EXPECT_FALSE(reader.wasOpened());
}

TEST(WavReader, CloseDropsSamplesButKeepsTheFormat) {
    std::string bytes = file(1, 44100, 16, 20);
    platformWavReader reader;
    ASSERT_TRUE(reader.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // After close the sample bytes are gone, but the format can still be asked for.
    reader.close();
    EXPECT_EQ(reader.getDataSize(), 0u);
    EXPECT_EQ(reader.getFormat().samplesPerSecond, 44100u);
}
