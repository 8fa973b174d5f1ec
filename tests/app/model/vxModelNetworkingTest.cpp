/*
 * Pins the wire format of the model state messages and the behaviour of the snapshot store that
 * states are put into. The message tests assemble each expected packet byte by byte with the small
 * helpers below, compare it with what write produces, and mostly feed those same bytes to read, so
 * a mistake made alike in writing and reading still shows. The store tests put in timed states and
 * then check which snapshots remain or what is shown at a given time. The rest fix the display
 * delay, the model key and the packed control size. Each test builds its own objects, so their
 * order doesn't matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/model/vxModelNetworking.h"
#include "app/model/vxModelStateMessages.h"
#include "app/model/zarnObject.h"

namespace {

// Little-endian bytes of hand-made packets.
void u32(std::vector<uint8_t>& b, uint32_t v) {
    // Shifting puts the low byte first whatever the host's byte order: 294 is 0x126 and becomes 26
    // 01 00 00 in hex.
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
void f32(std::vector<uint8_t>& b, float f) {
    // The float's bit pattern is copied, not its value converted, so 1.5f goes out as its four
    // IEEE bytes rather than as the integer 1.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(b, v);
}
void zeros(std::vector<uint8_t>& b, int n) { b.insert(b.end(), size_t(n), 0); }

// Position, angular velocity and linear velocity get different values, so fields written in the
// wrong order change the packet. Tests tell one state from another by x.
vxModelBodyState body(float x, float vx = 0) {
    vxModelBodyState s;
    s.position[0] = x;
    s.position[1] = 2;
    s.position[2] = 3;
    s.angularVelocity[0] = 4;
    s.linearVelocity[0] = vx;
    s.quaternion[0] = 1;
    return s;
}

TEST(vxModelStateMessages, bodyStatesMatchAHandMadePacket) {
    vxModelStateMessage m;
    m.id = 97;
    m.modelIndex = 3;
    m.time = 1500.5f;
    m.modelKey = -7;
    m.bodies = {body(1.5f, 9), vxModelBodyState()};
    // The header takes 17 bytes: id at 0, model index at 1, time at 5, key at 9 and body count at
    // 13. The malformed packets further down patch these offsets.
    std::vector<uint8_t> expected = {97};
    u32(expected, 3);
    f32(expected, 1500.5f);
    u32(expected, uint32_t(-7));
    u32(expected, 2);
    // A body takes 64 bytes: 8 zero bytes, 13 floats (position, angular velocity, linear velocity,
    // quaternion) and 4 zero bytes, so 8 + 52 + 4.
    zeros(expected, 8);
    for (float v : {1.5f, 2.f, 3.f, 4.f, 0.f, 0.f, 9.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f}) f32(expected, v);
    zeros(expected, 4);
    // The second body is default constructed and goes out as all zeros, its quaternion included.
    zeros(expected, 64);
    EXPECT_EQ(vxModelStateMessages::write(m), expected);
    vxModelStateMessage back;
    std::string reason;
    ASSERT_TRUE(vxModelStateMessages::read(expected.data(), expected.size(), back, reason)) << reason;
    EXPECT_EQ(back.modelIndex, 3u);
    EXPECT_EQ(back.modelKey, -7);
    ASSERT_EQ(back.bodies.size(), 2u);
    EXPECT_EQ(back.bodies[0].linearVelocity[0], 9.f);
    EXPECT_EQ(back.bodies[0].quaternion[0], 1.f);
}

TEST(vxModelStateMessages, soundControlAndShortMessagesMatchHandMadePackets) {
    vxModelStateMessage sound;
    sound.id = 99;
    sound.modelIndex = 1;
    sound.time = 100;
    sound.modelKey = 294;
    vxModelSoundState s;
    s.volume = 80;
    s.pitch = 120;
    s.time = 55;  // the time slot is never sent
    sound.sounds = {s};
    std::vector<uint8_t> e99 = {99};
    u32(e99, 1);
    f32(e99, 100);
    u32(e99, 294);
    u32(e99, 1);
    // A sound takes 16 bytes: 8 that stay zero although s.time is 55, then volume and pitch.
    zeros(e99, 8);
    f32(e99, 80);
    f32(e99, 120);
    EXPECT_EQ(vxModelStateMessages::write(sound), e99);

    vxModelStateMessage control;
    control.id = 98;
    control.modelIndex = 2;
    control.time = 200;
    control.modelKey = 5;
    control.control.aircraft.engine = 0.5f;
    control.control.aircraft.idle_up = -1;
    control.control.aircraft.receiving = 1;
    control.control.scriptInputs[0] = 7;
    control.control.scriptInputs[11] = 8;
    control.control.position[2] = 9;
    std::vector<uint8_t> e98 = {98};
    u32(e98, 2);
    f32(e98, 200);
    u32(e98, 5);
    // A control message has no count: its 13-byte header is followed directly by 8 zero bytes.
    zeros(e98, 8);
    f32(e98, 0.5f);
    // Engine, these twelve zeros and idle_up make 14 floats. The receiving flag is a single byte,
    // and three zero bytes after it bring the script inputs back to a multiple of four from the
    // start of the control block.
    for (int k = 1; k < 13; ++k) f32(e98, 0);
    f32(e98, -1);
    e98.push_back(1);
    zeros(e98, 3);
    f32(e98, 7);
    for (int k = 1; k < 11; ++k) f32(e98, 0);
    f32(e98, 8);
    f32(e98, 0);
    f32(e98, 0);
    f32(e98, 9);
    // 13 header + 8 zeros + 56 control values + 4 for the flag and its padding + 48 script inputs
    // + 12 position = 141.
    ASSERT_EQ(e98.size(), 141u);
    EXPECT_EQ(vxModelStateMessages::write(control), e98);
    vxModelStateMessage back;
    std::string reason;
    ASSERT_TRUE(vxModelStateMessages::read(e98.data(), e98.size(), back, reason));
    EXPECT_EQ(back.control.aircraft.idle_up, -1);
    EXPECT_EQ(back.control.aircraft.receiving, 1);
    EXPECT_EQ(back.control.scriptInputs[11], 8);

    for (uint8_t id : {uint8_t(100), uint8_t(101)}) {
        vxModelStateMessage m;
        m.id = id;
        m.modelIndex = 0x105;  // only the low byte travels
        m.modelKey = -2;
        // These messages are 8 bytes with no time: the id, the low byte of the index (0x105
        // becomes 5), two zero bytes and the key.
        std::vector<uint8_t> e = {id, 5, 0, 0};
        u32(e, uint32_t(-2));
        EXPECT_EQ(vxModelStateMessages::write(m), e);
    }

    vxModelStateMessage bomb;
    bomb.id = 103;
    bomb.modelIndex = 6;
    bomb.position[0] = 1;
    bomb.velocity[2] = -3;
    // Here the index is a full 32-bit value after three zero bytes, and neither time nor key is
    // sent. With six floats the message is 32 bytes.
    std::vector<uint8_t> e103 = {103, 0, 0, 0};
    u32(e103, 6);
    for (float v : {1.f, 0.f, 0.f, 0.f, 0.f, -3.f}) f32(e103, v);
    EXPECT_EQ(vxModelStateMessages::write(bomb), e103);
    ASSERT_TRUE(vxModelStateMessages::read(e103.data(), e103.size(), back, reason));
    EXPECT_EQ(back.velocity[2], -3);
}

TEST(vxModelStateMessages, malformedPacketsAreRefused) {
    vxModelStateMessage m;
    m.id = 97;
    m.bodies = {body(1), body(2)};
    std::vector<uint8_t> good = vxModelStateMessages::write(m);
    // A refusal must also give a reason, so returning false with an empty text fails the test.
    auto refused = [](std::vector<uint8_t> bytes) {
        vxModelStateMessage out;
        std::string reason;
        bool ok = vxModelStateMessages::read(bytes.data(), bytes.size(), out, reason);
        return !ok && !reason.empty();
    };
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    EXPECT_TRUE(refused(shorter));
    std::vector<uint8_t> hugeCount = good;
    hugeCount[13] = hugeCount[14] = hugeCount[15] = hugeCount[16] = 0xFF;
    EXPECT_TRUE(refused(hugeCount));
    // 2^26 blocks of 64 bytes would wrap a 32-bit multiplication to zero.
    std::vector<uint8_t> wrapping(good.begin(), good.begin() + 17);
    // The count becomes 4 << 24 = 2^26. The packet is cut to its 17 header bytes, so a size that
    // wrapped to zero would match its length exactly and the count would be accepted.
    wrapping[13] = 0;
    wrapping[14] = 0;
    wrapping[15] = 0;
    wrapping[16] = 4;
    EXPECT_TRUE(refused(wrapping));
    std::vector<uint8_t> nanTime = good;
    float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&nanTime[5], &nan, 4);
    EXPECT_TRUE(refused(nanTime));
    std::vector<uint8_t> nanValue = good;
    float inf = std::numeric_limits<float>::infinity();
    // Past the header, the first body and the second body's 8 leading bytes lies the second body's
    // position[0], so values must be checked in later blocks too.
    std::memcpy(&nanValue[17 + 64 + 8], &inf, 4);
    EXPECT_TRUE(refused(nanValue));
    EXPECT_TRUE(refused({}));
    EXPECT_TRUE(refused({42, 1, 2, 3}));
    EXPECT_TRUE(refused({98, 0, 0}));
    EXPECT_TRUE(refused({100, 0, 0, 0, 0}));
    // 31 bytes that begin with id 103, one short of that message's 32.
    EXPECT_TRUE(refused(std::vector<uint8_t>(31, 103)));
}

TEST(vxModelNetworking, snapshotsAreOrderedMergedAndCapped) {
    vxModelNetworking n;
    n.setCounts(2, 1);
    // Times arrive as 300, 100, 200 and must be stored in ascending order.
    n.setBodyState(0, body(1), 300);
    n.setBodyState(0, body(2), 100);
    n.setBodyState(0, body(3), 200);
    n.setBodyState(1, body(4), 200);  // the same time fills the same snapshot
    vxModelControlState c;
    c.aircraft.engine = 0.25f;
    n.setAircraftState(c, 200);
    n.setSoundState(5, vxModelSoundState(), 200);  // outside the counts: ignored
    n.setBodyState(-1, body(9), 200);
    ASSERT_EQ(n.snapshots().size(), 3u);
    EXPECT_EQ(n.snapshots()[0]->time, 100);
    EXPECT_EQ(n.snapshots()[1]->time, 200);
    EXPECT_EQ(n.snapshots()[2]->time, 300);
    const vxModelNetworkingState& mid = *n.snapshots()[1];
    EXPECT_EQ(mid.bodies[0].position[0], 3);
    EXPECT_EQ(mid.bodies[1].position[0], 4);
    // body() sets no time, so this 200 was stamped by the setter.
    EXPECT_EQ(mid.bodies[1].time, 200);
    EXPECT_EQ(mid.control.aircraft.engine, 0.25f);
    EXPECT_EQ(mid.control.time, 200);

    // With the three earlier snapshots this makes 63. The cap of 50 drops the 13 oldest, leaving
    // 1010 to 1059.
    for (int i = 0; i < 60; ++i) n.setBodyState(0, body(float(i)), 1000.0f + i);
    ASSERT_EQ(n.snapshots().size(), vxModelNetworking::maximumSnapshots);
    EXPECT_EQ(n.snapshots().front()->time, 1010);
    EXPECT_EQ(n.snapshots().back()->time, 1059);
    // An old snapshot that would at once be the oldest of 51 is not kept.
    n.setBodyState(0, body(0), 5);
    EXPECT_EQ(n.snapshots().front()->time, 1010);
}

TEST(vxModelNetworking, interpolatesBetweenBracketsAndShowsTheNewestPastTheEnd) {
    vxModelNetworking n;
    n.setCounts(1, 1);
    vxModelSoundState loud, quiet;
    loud.volume = 80;
    quiet.volume = 40;
    n.setBodyState(0, body(0, 10), 1000);
    n.setSoundState(0, loud, 1000);
    n.setBodyState(0, body(100, 30), 1100);
    n.setSoundState(0, quiet, 1100);
    vxModelNetworkingState shown(&n, 0, 0, 0);
    // 1050 lies halfway between the snapshots, so each value is the mean: position 50, velocity
    // 20, volume 60.
    EXPECT_EQ(n.stateAt(1050, shown), vxModelNetworking::interpolated);
    EXPECT_FLOAT_EQ(shown.bodies[0].position[0], 50);
    EXPECT_FLOAT_EQ(shown.bodies[0].linearVelocity[0], 20);
    EXPECT_FLOAT_EQ(shown.bodies[0].quaternion[0], 1);
    EXPECT_FLOAT_EQ(shown.sounds[0].volume, 60);
    // A time equal to the last snapshot's already counts as newest, and so does 999, before the
    // first one, since no pair brackets it.
    EXPECT_EQ(n.stateAt(1100, shown), vxModelNetworking::newest);
    EXPECT_FLOAT_EQ(shown.bodies[0].position[0], 100);
    EXPECT_EQ(n.stateAt(999, shown), vxModelNetworking::newest);
    vxModelNetworking empty;
    EXPECT_EQ(empty.stateAt(0, shown), vxModelNetworking::nothing);
}

TEST(vxModelNetworking, displayDelayFollowsThePing) {
    EXPECT_EQ(vxModelNetworking::displayDelay(0), 200);
    EXPECT_EQ(vxModelNetworking::displayDelay(99), 200);
    // The delay rises in steps: 99 still gives 200 while 100 and 150 both give 300, which fits
    // whole hundreds of ping plus 200. It stops at 2600, however large the ping.
    EXPECT_EQ(vxModelNetworking::displayDelay(100), 300);
    EXPECT_EQ(vxModelNetworking::displayDelay(150), 300);
    EXPECT_EQ(vxModelNetworking::displayDelay(2400), 2600);
    EXPECT_EQ(vxModelNetworking::displayDelay(1e9f), 2600);
}

TEST(vxModelNetworking, modelKeyAddsSignedBytes) {
    EXPECT_EQ(zarnObject::modelKeyOf("abc"), 294);
    // 0xE9 counts as -23, not 233, giving 74. Adding unsigned bytes would give 330, a different
    // key for the same name.
    EXPECT_EQ(zarnObject::modelKeyOf(std::string("a\xE9")), 97 - 23);
}

TEST(vxAircraftState, packsFiftySevenBytes) {
    vxAircraftState s;
    for (int k = 0; k < vxAircraftState::valueCount; ++k) s.value(k) = float(k) + 0.5f;
    s.receiving = 1;
    std::vector<uint8_t> buffer(60, 0xAA);
    // Starting at 2 shows that packing honours the offset and advances it: 14 floats fill bytes 2
    // to 57, the flag lands at 58, and the 0xAA at 59 must survive.
    size_t offset = 2;
    s.pack(buffer.data(), offset);
    EXPECT_EQ(offset, 59u);
    EXPECT_EQ(buffer[58], 1);
    EXPECT_EQ(buffer[59], 0xAA);
    vxAircraftState back;
    offset = 2;
    back.unpack(buffer.data(), offset);
    EXPECT_EQ(back.throttle_hold, 12.5f);
    EXPECT_EQ(back.receiving, 1);
}

}  // namespace
