/*
 * Checks the recording file both ways: a body is composed into a header followed by a compressed
 * body, and parsing must give the same content back. For the refusals, tests damage the plain body
 * at known offsets and pack it again under a header with matching sizes, so that the damage
 * reaches the body reader instead of failing at decompression. Other tests announce wrong sizes in
 * the header or damage its texts directly. Recorder tests then check that a failed load or save
 * leaves the earlier recording or file in place, and the last ones bound the memory a body may
 * take.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/controls/vxByteStream.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecordingFile.h"
#include "engine/core/utils.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/support/testSupport.h"

namespace {

// One fixed version for the composed files, since the round trip compares them byte for byte.
const simVersion version(2, 5, 'c');

std::string composed(const vxRecordingBody& body, const vxRecordingSaveInfo& info = {"Title", "Pilot", "Text"}) {
    std::string bytes;
    // A non-fatal check, because the fatal ASSERT forms cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(vxRecordingFile::compose(body, info, version, bytes));
    return bytes;
}

// A file whose header announces the given sizes around the compressed form of a plain body.
std::string fileWithBody(const std::string& plain, int64_t announcedPlain = -1, int64_t announcedPacked = -1) {
    // utils::compress allocates this buffer, and it belongs to this function until the delete[]
    // below.
    unsigned char* packed = nullptr;
    unsigned long packedLength = 0;
    EXPECT_TRUE(utils::compress(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), packed,
                                packedLength, -1));
    vxRecordingHeader h;
    // Any negative plain size asks for the real one, so a negative size has to be given as
    // 0xFFFFFFFF, which the cast turns into -1. For the packed size only -1 asks for the real one,
    // so -2 goes into the header as it is.
    h.uncompressedSize = int32_t(announcedPlain >= 0 ? announcedPlain : int64_t(plain.size()));
    h.compressedSize = int32_t(announcedPacked != -1 ? announcedPacked : int64_t(packedLength));
    std::string out;
    h.write(out);
    out.append(reinterpret_cast<const char*>(packed), packedLength);
    delete[] packed;
    return out;
}

// Overwrites four bytes in place without changing the length, so the offsets of later fields still
// hold. The copy also works where the offset is not aligned for the type.
void putInt(std::string& bytes, size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
void putFloat(std::string& bytes, size_t at, float v) { std::memcpy(&bytes[at], &v, 4); }

bool parses(const std::string& bytes) {
    vxRecordingHeader h;
    vxRecordingBody b;
    std::string reason;
    return vxRecordingFile::parse(bytes, h, b, reason);
}

// Offsets in the fixture's body.
constexpr size_t modelCountAt = 12, soundCountAt = 148, startAt = 184, frameCountAt = 196, firstFrameAt = 200;

}  // namespace

TEST(RecordingFile, SizesFollowTheFieldLists) {
    vxRecordingBody empty;
    // An empty body is three floats (12 bytes), the counts of models, spans and messages (12) and
    // two commentary texts of 256 each: 12 + 12 + 512 = 536.
    EXPECT_EQ(vxRecordingFile::bodySize(empty), 536u);
    EXPECT_EQ(vxRecordingFile::writeBody(empty).size(), 536u);
    vxRecordingBody body = recordingFixture();
    EXPECT_EQ(vxRecordingFile::writeBody(body).size(), vxRecordingFile::bodySize(body));
    vxRecordingHeader h = vxRecordingFile::makeHeader(body, {}, version);
    std::string header;
    h.write(header);
    EXPECT_EQ(header.size(), 736u);  // one site, one model
}

TEST(RecordingFile, HeaderListsEachSiteAndSelectionOnceAndCutsLongTexts) {
    vxRecordingBody body = recordingFixture();
    // The fixture already has flyingField, so the header must list it once despite the second
    // visit, with lake after it. The added model repeats the fixture's selection and must not add
    // an entry.
    body.flyingSites.push_back({"lake", 200, 300});
    body.flyingSites.push_back({"flyingField", 300, 400});
    body.models.push_back(recordedModelFixture());
    vxRecordingHeader h = vxRecordingFile::makeHeader(body, {std::string(40, 'T'), "p", "d"}, version);
    EXPECT_EQ(h.flyingSites, (std::vector<std::string>{"flyingField", "lake"}));
    EXPECT_EQ(h.models.size(), 1u);
    std::string bytes;
    h.write(bytes);
    size_t offset = 0;
    vxRecordingHeader back;
    ASSERT_TRUE(back.read(bytes, offset));
    // A 32-byte field keeps one byte for the closing NUL, so 31 of the 40 characters survive.
    EXPECT_EQ(back.title, std::string(31, 'T'));
    // Reading moves the offset to just past the header, which is where the compressed body begins
    // in a full file.
    EXPECT_EQ(offset, bytes.size());
}

TEST(RecordingFile, ABodyReadsBackAsWrittenAndWritesTheSameBytesAgain) {
    std::string bytes = composed(recordingFixture());
    vxRecordingHeader h;
    vxRecordingBody body;
    std::string reason;
    ASSERT_TRUE(vxRecordingFile::parse(bytes, h, body, reason)) << reason;
    EXPECT_EQ(h.pilotName, "Pilot");
    EXPECT_EQ(h.version.letter, 'c');
    ASSERT_EQ(body.models.size(), 1u);
    const vxFlightRecorderModel& m = *body.models[0];
    ASSERT_EQ(m.frames.size(), 3u);
    EXPECT_EQ(m.frames[2].objectState.position.x, 20.0f);
    EXPECT_EQ(m.frames[1].nodes[0].worldPivot().x, 10.0f);
    EXPECT_EQ(m.frames[1].nodes[1].present, 0);
    EXPECT_EQ(m.frames[2].sounds[0].pitch, 102);
    EXPECT_EQ(body.messages[0].text, "Watch the roll");
    EXPECT_EQ(body.commentaryFile, "roll.wav");
    // Composing again uses the same default title, pilot and text, so any difference would come
    // from a body field lost or changed in reading.
    EXPECT_EQ(composed(body), bytes);
}

TEST(RecordingFile, EveryTruncationOfTheFileFails) {
    std::string bytes = composed(recordingFixture());
    // The cuts run from the empty file to one byte short, across both the header and the
    // compressed data.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(parses(bytes.substr(0, n))) << "cut at " << n;
}

TEST(RecordingFile, EveryTruncationOfTheBodyFails) {
    std::string plain = vxRecordingFile::writeBody(recordingFixture());
    // Each shortened body is packed again with sizes that match it, so decompression succeeds and
    // the body reader itself has to notice the missing end. The uncut body afterwards shows that
    // the wrapping is not what causes the refusals.
    for (size_t n = 0; n < plain.size(); ++n) EXPECT_FALSE(parses(fileWithBody(plain.substr(0, n)))) << "cut at " << n;
    EXPECT_TRUE(parses(fileWithBody(plain)));
}

TEST(RecordingFile, DamagedFieldsAreRefused) {
    const std::string plain = vxRecordingFile::writeBody(recordingFixture());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct damage {
        const char* what;
        std::function<void(std::string&)> change;
    };
    // The offsets follow the field order: three floats put the model count at 12; four texts of 32
    // from 16 and the kind at 144 put the sound count at 148; one sound name ends at 184, and
    // three floats lead to the frame count at 196. A frame starts with its time and node count, so
    // its first present flag is at 200 + 8. The last fields are counted back from the end. The
    // names copied in include their NUL, so they are refused for the folder part and not as
    // unterminated.
    const damage cases[] = {
        {"model count 2^31-1", [](std::string& b) { putInt(b, modelCountAt, 0x7FFFFFFF); }},
        {"model count -1", [](std::string& b) { putInt(b, modelCountAt, -1); }},
        {"sound count 2^31-1", [](std::string& b) { putInt(b, soundCountAt, 0x7FFFFFFF); }},
        {"sound count -1", [](std::string& b) { putInt(b, soundCountAt, -1); }},
        {"frame count 2^31-1", [](std::string& b) { putInt(b, frameCountAt, 0x7FFFFFFF); }},
        {"frame count -1", [](std::string& b) { putInt(b, frameCountAt, -1); }},
        {"node count 2^31-1", [](std::string& b) { putInt(b, firstFrameAt + 4, 0x7FFFFFFF); }},
        {"node count -1", [](std::string& b) { putInt(b, firstFrameAt + 4, -1); }},
        {"present flag 2", [](std::string& b) { b[firstFrameAt + 8] = 2; }},
        {"length NaN", [&](std::string& b) { putFloat(b, 0, nan); }},
        {"length infinite", [](std::string& b) { putFloat(b, 0, INFINITY); }},
        {"start time negative", [](std::string& b) { putFloat(b, startAt, -5); }},
        {"frame time NaN", [&](std::string& b) { putFloat(b, firstFrameAt, nan); }},
        {"frame times out of order", [](std::string& b) { putFloat(b, firstFrameAt, 1000); }},
        {"model name with a folder", [](std::string& b) { std::memcpy(&b[16], "../../x", 8); }},
        {"geometry name with a folder", [](std::string& b) { std::memcpy(&b[16 + 96], "a/b.geo", 8); }},
        {"commentary name with ../", [](std::string& b) { std::memcpy(&b[b.size() - 256], "../x.wav", 9); }},
        {"message count -1", [](std::string& b) { putInt(b, b.size() - 512 - 520 - 4, -1); }},
        {"message count 2^31-1", [](std::string& b) { putInt(b, b.size() - 512 - 520 - 4, 0x7FFFFFFF); }},
    };
    for (const damage& d : cases) {
        // Each case starts from a fresh copy, so exactly one kind of damage is present at a time.
        std::string b = plain;
        d.change(b);
        EXPECT_FALSE(parses(fileWithBody(b))) << d.what;
    }
}

TEST(RecordingFile, ImpossibleSizesInTheHeaderAreRefused) {
    const std::string plain = vxRecordingFile::writeBody(recordingFixture());
    struct sizes {
        const char* what;
        int64_t plainSize, packedSize;
    };
    // In a row, -1 keeps the real size. The negative inflated size is therefore written as
    // 0xFFFFFFFF, and the negative compressed size as -2.
    const sizes cases[] = {
        {"inflated size too small", 10, -1},
        {"inflated size too large", 0x7FFFFFFF, -1},
        {"inflated size negative", 0xFFFFFFFF, -1},
        {"inflated size zero", 0, -1},
        {"compressed size past the end", -1, 100000},
        {"compressed size zero (empty body)", -1, 0},
        {"compressed size negative", -1, -2},
    };
    for (const sizes& s : cases) EXPECT_FALSE(parses(fileWithBody(plain, s.plainSize, s.packedSize))) << s.what;
    // Here both sizes are true, yet the body lacks even its first field.
    EXPECT_FALSE(parses(fileWithBody(std::string()))) << "a body that inflates to nothing";
}

// A text that fills its field without the NUL a writer always leaves is damage: the file is
// refused, in the header (which the dialogs read alone) and in the body, and a load of it
// changes nothing.
TEST(RecordingFile, AnUnterminatedTextIsRefused) {
    const std::string plain = vxRecordingFile::writeBody(recordingFixture());
    const size_t end = plain.size();
    struct field {
        const char* what;
        size_t at, width;
    };
    // Fields before the frames have fixed offsets, while those after them are counted back from
    // the end, as the frames take up the space between. From the end these are two commentary
    // texts of 256, a message of 520 whose first 512 are its text, the message count of 4 and a
    // span of 40.
    const field bodyFields[] = {
        {"model name", 16, 32},
        {"variant", 48, 32},
        {"colour scheme", 80, 32},
        {"geometry name", 112, 32},
        {"sound name", 152, 32},
        {"flying-site span", end - 512 - 520 - 4 - 40, 32},
        {"message text", end - 512 - 520, 512},
        {"commentary folder", end - 512, 256},
        {"commentary file", end - 256, 256},
    };
    for (const field& f : bodyFields) {
        std::string b = plain;
        // Filling the whole width leaves no NUL inside the field, so a reader that trusted the
        // text to end would run on into the next one.
        std::memset(&b[f.at], 'S', f.width);
        EXPECT_FALSE(parses(fileWithBody(b))) << f.what;
        // One character less leaves the NUL: the same file reads.
        b[f.at + f.width - 1] = 0;
        EXPECT_TRUE(parses(fileWithBody(b))) << f.what;
    }
    const std::string file = composed(recordingFixture());
    // These offsets count from the start of the file. The header is not compressed, so the bytes
    // of the composed file can be changed directly.
    const field headerFields[] = {
        {"title", 16, 32}, {"pilot name", 48, 32}, {"description", 80, 512},
        {"site name", 596, 32}, {"model name", 632, 32}, {"colour scheme", 696, 32},
    };
    for (const field& f : headerFields) {
        std::string b = file;
        std::memset(&b[f.at], 'H', f.width);
        EXPECT_FALSE(parses(b)) << f.what;
        size_t offset = 0;
        vxRecordingHeader h;
        // A title set beforehand shows whether a failed read has already stored some of its
        // fields.
        h.title = "Before";
        EXPECT_FALSE(h.read(b, offset)) << f.what;
        EXPECT_EQ(h.getTitle(), "Before") << f.what << ": the header is unchanged";
    }

    testSupport::tempFolder folder;
    vxFlightRecorder recorder("flightRecorder_standard");
    testSupport::writeFile(folder.file("good.vxr"), file);
    // A good recording is loaded first, so there is something that the failed load below could
    // wrongly replace.
    ASSERT_TRUE(recorder.load(folder.file("good.vxr")));
    std::string b = plain;
    // The damage is in the last field of the body, so everything before it reads well and the
    // failure comes as late as it can.
    std::memset(&b[end - 256], 'S', 256);
    testSupport::writeFile(folder.file("unterminated.vxr"), fileWithBody(b));
    EXPECT_FALSE(recorder.load(folder.file("unterminated.vxr")));
    EXPECT_EQ(recorder.currentFileName, "good.vxr");
    EXPECT_EQ(recorder.getModelCount(), 1);
    EXPECT_EQ(recorder.commentaryFile, "roll.wav");
}

// A load that fails changes nothing; one that succeeds replaces the recording, file name, folder,
// pilot and description.
TEST(RecordingFile, AFailedLoadLeavesTheRecorderAsItWas) {
    testSupport::tempFolder folder;
    vxFlightRecorder recorder("flightRecorder_standard");
    // The lambda writes the file and returns its path, so the file exists before load opens it.
    ASSERT_TRUE(recorder.load([&] {
        testSupport::writeFile(folder.file("good.vxr"), composed(recordingFixture(), {"t", "Anna", "Loops"}));
        return folder.file("good.vxr");
    }()));
    EXPECT_EQ(recorder.getModelCount(), 1);
    EXPECT_EQ(recorder.getPilotName(), "Anna");
    EXPECT_EQ(recorder.currentFileName, "good.vxr");
    std::string plain = vxRecordingFile::writeBody(recordingFixture());
    // The damage lies in the compressed body, so the header still reads. That header has no pilot
    // name, and taking it over before the body was checked would lose Anna.
    putInt(plain, frameCountAt, 0x7FFFFFFF);
    testSupport::writeFile(folder.file("bad.vxr"), fileWithBody(plain));
    EXPECT_FALSE(recorder.load(folder.file("bad.vxr")));
    EXPECT_FALSE(recorder.load(folder.file("missing.vxr")));
    EXPECT_EQ(recorder.getModelCount(), 1);
    EXPECT_EQ(recorder.getPilotName(), "Anna");
    EXPECT_EQ(recorder.getDescription(), "Loops");
    EXPECT_EQ(recorder.currentFileName, "good.vxr");
    EXPECT_EQ(recorder.recordingsFolder, folder.path());
    // The fixture's three frames at 0, 100 and 200 ms give this length.
    EXPECT_EQ(recorder.recordingLength, 200.0f);
}

TEST(RecordingFile, ASaveThatCannotBeWrittenKeepsTheOldFile) {
    testSupport::tempFolder folder;
    vxFlightRecorder recorder("flightRecorder_standard");
    std::string path = folder.file("kept.vxr");
    testSupport::writeFile(path, "old recording");
    // Without write permission on the folder no new file can be created in it, although the old
    // file itself stays writable. The save is expected to fail here rather than overwrite the old
    // file in place.
    chmod(folder.path().c_str(), 0500);
    bool saved = recorder.save(path, {"t", "p", "d"});
    // Permission comes back before the checks, since the later save needs it and so does removing
    // the folder's contents.
    chmod(folder.path().c_str(), 0700);
    // Root is not held by the permission bits, so for root the save may succeed and its failure is
    // not required.
    if (geteuid() != 0) { EXPECT_FALSE(saved); }
    if (!saved) { EXPECT_EQ(testSupport::readFile(path), "old recording"); }
    // A missing folder makes the save fail.
    EXPECT_FALSE(recorder.save(folder.file("no/such/folder.vxr"), {}));
    // A save that works replaces the file whole.
    EXPECT_TRUE(recorder.save(path, {"t", "p", "d"}));
    EXPECT_TRUE(parses(testSupport::readFile(path)));
}

// The fuzz target's seed, written field by field apart from this code, reads as the format says.
TEST(RecordingFile, TheFuzzSeedWrittenApartFromTheWriterReads) {
    std::string seed = testSupport::readFile(std::string(CORVANE_SOURCE_DIR) +
                                             "/tests/fuzz/recorder/corpus_fuzz_recording/whole_file");
    // At least two bytes are needed, because the first is not part of the recording and is skipped
    // below.
    ASSERT_GT(seed.size(), 1u);
    vxRecordingHeader h;
    vxRecordingBody body;
    std::string reason;
    ASSERT_TRUE(vxRecordingFile::parse(seed.substr(1), h, body, reason)) << reason;
    EXPECT_EQ(h.flyingSites, std::vector<std::string>{"flyingField"});
    ASSERT_EQ(body.models.size(), 1u);
    EXPECT_EQ(body.models[0]->frames[1].nodes[0].matrix(3, 0), 10.0f);
    EXPECT_EQ(body.models[0]->frames[1].nodes[1].present, 0);
    EXPECT_EQ(body.models[0]->particles[0].numbers[1], 3000.0f);
    EXPECT_EQ(body.models[0]->waterEffects[0].third.x, 100.0f);
    EXPECT_EQ(body.commentaryFile, "roll.wav");
    // Writing the body again must give the plain size that the seed's header announces, which ties
    // the writer's field list to bytes it did not produce.
    EXPECT_EQ(vxRecordingFile::writeBody(body).size(), size_t(h.uncompressedSize));
}

namespace {

// A body of one model whose frames hold only absent nodes: one byte each in the file, a whole
// node each in memory.
std::string absentNodesBody(int frames, int nodes) {
    // The fields have to be written in exactly the reader's order, as nothing in the body marks
    // where one begins.
    vxByteWriter w;
    w.writeFloat(100.0f * float(frames));
    w.writeFloat(0);
    w.writeFloat(0);
    w.writeInt32(1);
    for (const char* text : {"pittsSpecial", "Default", "Default", "pittsSpecial.geo"}) w.writeText(text, 32);
    w.writeInt32(1);  // model kind
    w.writeInt32(0);  // sounds
    w.writeFloat(0);
    // The end time lies 100 ms after the last frame, whose time is 100 * (frames - 1).
    w.writeFloat(100.0f * float(frames));
    w.writeFloat(1);
    w.writeInt32(frames);
    for (int f = 0; f < frames; ++f) {
        w.writeFloat(100.0f * float(f));
        w.writeInt32(nodes);
        // A zero flag marks a node as absent, and nothing more is stored for it.
        w.bytes.append(size_t(nodes), '\0');
        w.writeInt32(0);                               // sounds
        w.bytes.append(vxAircraftState::packedSize + 38, '\0');  // state, vectors, values, bytes
    }
    w.writeInt32(0);  // particles
    w.writeInt32(0);  // water effects
    w.writeInt32(0);  // spans
    w.writeInt32(0);  // messages
    // The two commentary texts of 256 bytes, both empty.
    w.bytes.append(512, '\0');
    return w.bytes;
}

}  // namespace

// A small file cannot make the reader take memory out of proportion to its body: a frame of more
// nodes than a model has is refused, and so is a body whose absent nodes would take more than the
// stated multiple of its size; a body of the same frames within both bounds reads.
TEST(RecordingFile, WhatABodyMayTakeInMemoryIsBoundedByItsSize) {
    struct row {
        int frames, nodes;
        bool reads;
        const char* reason;
    };
    // The second row is one node over the limit for a frame. The third keeps to 1000 nodes a
    // frame, but 5000 frames make five million nodes, each one byte in the body and a whole node
    // in memory, so the total is what refuses it.
    const row rows[] = {
        {4, 2, true, ""},
        {2, vxRecordingFile::maximumNodes + 1, false, "more nodes"},
        {5000, 1000, false, "more memory"},
    };
    for (const row& r : rows) {
        const std::string plain = absentNodesBody(r.frames, r.nodes);
        const std::string file = fileWithBody(plain);
        // Runs of zeros compress so well that even the body of more than 5 MB fits in a file this
        // small, which is why the size of the file alone says little about the memory needed.
        EXPECT_LT(file.size(), 40000u) << r.frames;
        vxRecordingHeader h;
        vxRecordingBody b;
        std::string reason;
        EXPECT_EQ(vxRecordingFile::parse(file, h, b, reason), r.reads) << r.frames;
        // An empty expected reason is found in any text, so this check matters only for the
        // refused rows.
        EXPECT_NE(reason.find(r.reason), std::string::npos) << reason;
        if (r.reads && !b.models.empty()) { EXPECT_EQ(b.models[0]->frames.size(), size_t(r.frames)); }
    }
    // A recording as the writer makes it reads within the bound.
    vxRecordingBody fixture = recordingFixture();
    // The plain body goes straight to readBody, without header or compression, so only the body's
    // own limits are tested.
    const std::string plain = vxRecordingFile::writeBody(fixture);
    vxRecordingBody b;
    std::string reason;
    EXPECT_TRUE(vxRecordingFile::readBody(plain, b, reason)) << reason;
}
