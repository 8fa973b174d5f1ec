// Golden byte tables of every session message: each written message is compared byte for byte
// with its layout (spans of non-zero bytes at their offsets; every other byte, padding included,
// is zero). Then the readers' refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "app/model/vxModelStateMessages.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "app/multiplayer/zarnSessionInfo.h"
#include "engine/network/simNetworkMessages.h"

namespace {

// Skips spaces, then turns each pair of digits into one byte, so a space in a table entry only
// marks where a field ends: "0a000007 2923" gives the six bytes 0a 00 00 07 29 23. An odd digit at
// the end is dropped without notice, and a pair that does not start with a hex digit makes
// std::stoul throw.
std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}
// Adds no terminating zero. In a golden row the zero after a text comes from the fill in
// expected(), so a writer that leaves rubbish behind the text fails the comparison.
std::vector<uint8_t> ascii(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

struct span {
    size_t offset;
    std::vector<uint8_t> bytes;
};
// The size is stated apart from the written bytes, because the vectors are compared whole: a
// message with the right fields but one padding byte too many or too few still fails.
struct golden {
    const char* name;
    std::vector<uint8_t> written;
    size_t size;
    std::vector<span> spans;
};

// Starts from g.size zeros and lays the spans over them in order. The at() call throws when a span
// runs past the stated size, so a wrong table row stops the test instead of writing outside the
// buffer.
std::vector<uint8_t> expected(const golden& g) {
    std::vector<uint8_t> out(g.size, 0);
    for (const span& s : g.spans)
        for (size_t i = 0; i < s.bytes.size(); ++i) out.at(s.offset + i) = s.bytes[i];
    return out;
}

netAddress at(const char* ip, uint16_t port) { return netAddress::make(ip, port); }

TEST(MessageCatalogue, EveryMessageMatchesItsGoldenBytes) {
    namespace e = simNetworkMessages;
    namespace z = zarnNetworkMessages;
    z::updateUser user;
    // The two bytes of this port differ, so its byte order shows: 0x2329 is expected as 29 23, low
    // byte first, while the IP's bytes stand in reading order, 0a 00 00 07.
    user.address = at("10.0.0.7", 0x2329);
    user.pilotSlot = 3;
    // An empty slot of -1 must fill all four bytes at offset 16 with ff. A writer that stored only
    // one byte would leave zeros there and fail.
    user.flyingSlot = -1;
    user.pilotName = "Ann";
    user.selection = zarnModelSelection("pittsSpecial", "Default", "Red");
    user.spectating = true;
    z::updateSession session{"flyingField", 2};
    z::updateCompetitionMode competition;
    competition.mode = 6;
    competition.roundState = 2;
    competition.roundElapsedMs = 1.0f;
    competition.countdownMs = 2.0f;
    competition.roundLengthMs = 0.0f;
    // The first and last scores are set to pin both ends of the array: scores[0] is at 24 and
    // scores[7] at 24 + 7 * 4 = 52, which ends the message at 56 bytes.
    competition.scores[0] = 5;
    competition.scores[7] = -1;
    z::createBalloon balloon{2, {1.0f, -2.0f, 0.5f}};
    // The zero first coordinate needs no span. The row for message 104 starts at offset 8 with
    // 1.0f and 2.0f, and the zero fill checks bytes 4 to 7.
    z::bombTarget target{{0.0f, 1.0f, 2.0f}};
    z::pingRecord ping{z::pingRequestId, at("10.0.0.7", 0x2329), at("10.0.0.8", 0x232A), 1.5f};
    // Only the id differs from the request, so the two rows prove that both directions share one
    // layout and change nothing but the first byte.
    z::pingRecord reply = ping;
    reply.id = z::pingReplyId;
    e::connectionAttemptRecord attempt{at("1.2.3.4", 0x2329), at("10.0.0.1", 12345)};

    vxModelStateMessage crash;
    crash.id = vxModelStateMessage::breakModel;
    crash.modelIndex = 2;
    // Four different bytes reveal the order of the key: 0x01020304 must appear as 04 03 02 01 at
    // offset 4.
    crash.modelKey = 0x01020304;
    vxModelStateMessage bodies;
    bodies.id = vxModelStateMessage::bodyStates;
    bodies.modelIndex = 1;
    bodies.time = 2.0f;
    bodies.modelKey = 0x10;
    // One body gives a 17-byte header plus 64 bytes, with the count of 1 at offset 13. Its first
    // position value lies 8 bytes into the body, at 17 + 8 = 25.
    bodies.bodies.resize(1);
    bodies.bodies[0].position[0] = 1.0f;

    const golden table[] = {
        {"81 time beacon", e::writeTimeBeacon(1000.0), 16, {{0, {81}}, {8, hex("0000000000408f40")}}},
        {"84 disconnect", e::writeDisconnectClient("full"), 257, {{0, {84}}, {1, ascii("full")}}},
        {"85 join", e::writeConnectToSession(), 1, {{0, {85}}}},
        {"87 leave", e::writeRequestDisconnect(at("10.0.0.7", 0x2329)), 12, {{0, {87}}, {4, hex("0a000007 2923")}}},
        {"88 connection attempt", e::writeConnectionAttempt(attempt), 20,
         {{0, {88}}, {4, hex("01020304 2923")}, {12, hex("0a000001 3930")}}},
        {"89 text", e::writeTextMessage("Ann says: hi", 2), 520, {{0, {89}}, {1, ascii("Ann says: hi")}, {516, {2}}}},
        {"91 user", z::write(user), 280,
         {{0, {91}},
          {4, hex("0a000007 2923")},
          {12, {3}},
          {16, hex("ffffffff")},
          {20, ascii("Ann")},
          {84, ascii("pittsSpecial")},
          {148, ascii("Default")},
          {212, ascii("Red")},
          {276, {1}}}},
        {"92 session", z::write(session), 72, {{0, {92}}, {1, ascii("flyingField")}, {68, {2}}}},
        {"94 layout", z::write(z::updateLayoutMode{2}), 8, {{0, {94}}, {4, {2}}}},
        {"95 competition", z::write(competition), 56,
         {{0, {95}}, {4, {6}}, {8, {2}}, {12, hex("0000803f 00000040")}, {24, {5}}, {52, hex("ffffffff")}}},
        {"97 body states", vxModelStateMessages::write(bodies), 17 + 64,
         {{0, {97}}, {1, {1}}, {5, hex("00000040")}, {9, {0x10}}, {13, {1}}, {17 + 8, hex("0000803f")}}},
        {"100 break", vxModelStateMessages::write(crash), 8, {{0, {100}}, {1, {2}}, {4, hex("04030201")}}},
        {"102 balloon", z::write(balloon), 20, {{0, {102}}, {4, {2}}, {8, hex("0000803f 000000c0 0000003f")}}},
        {"104 bomb target", z::write(target), 16, {{0, {104}}, {8, hex("0000803f 00000040")}}},
        {"105 ping request", z::write(ping), 24,
         {{0, {105}}, {4, hex("0a000007 2923")}, {12, hex("0a000008 2a23")}, {20, hex("0000c03f")}}},
        {"106 ping reply", z::write(reply), 24,
         {{0, {106}}, {4, hex("0a000007 2923")}, {12, hex("0a000008 2a23")}, {20, hex("0000c03f")}}},
        {"86 password challenge", e::writePasswordChallenge(std::vector<uint8_t>(16, 0xAB)), 20,
         {{0, {86}}, {4, std::vector<uint8_t>(16, 0xAB)}}},
        {"83 password answer", e::writePasswordAnswer(std::vector<uint8_t>(32, 0xCD)), 36,
         {{0, {83}}, {4, std::vector<uint8_t>(32, 0xCD)}}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
    // which message differs.
    for (const golden& g : table) EXPECT_EQ(g.written, expected(g)) << g.name;
}

TEST(MessageCatalogue, TheSessionBlockIs372BytesAndCarriesNoPassword) {
    zarnSessionInfo fresh;
    auto bytes = fresh.pack();
    ASSERT_EQ(bytes.size(), 372u);
    // Reading the block as a C string also relies on a zero after the default name; without one
    // the text would run on into the following bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Awaiting session information");
    zarnSessionInfo info;
    info.sessionName = "Evening";
    info.sessionType = "Standard free-flight";
    info.flyingSite = "flyingField";
    info.hostPilot = "Ann";
    info.maxUsers = 8;
    info.currentUsers = 2;
    info.passwordProtected = true;
    info.version = "2.0n";
    auto packed = info.pack();
    // Nothing is listed between the session type at 64 and the flying site at 192, so any non-zero
    // byte written after the type's text in that stretch fails the comparison.
    golden g{"block", std::vector<uint8_t>(packed.begin(), packed.end()), 372,
             {{0, ascii("Evening")},
              {64, ascii("Standard free-flight")},
              {192, ascii("flyingField")},
              {256, ascii("Ann")},
              {352, {8}},
              {356, {2}},
              {360, {1}},
              {362, ascii("2.0n")}}};
    EXPECT_EQ(g.written, expected(g));
    zarnSessionInfo back;
    ASSERT_TRUE(back.unpack(g.written.data(), g.written.size()));
    EXPECT_EQ(back.sessionName, "Evening");
    EXPECT_TRUE(back.passwordProtected);
    // One byte less than the 372 of a full block must be refused.
    EXPECT_FALSE(back.unpack(g.written.data(), 371));
}

// The first byte of bytes must be a message id that the switch in the test below knows, since it
// selects the reader.
struct refusal {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Takes the message by value, so each case damages its own copy and the base message stays usable
// for the next. It overwrites in place and never lengthens the message; an offset past the end
// throws.
std::vector<uint8_t> with(std::vector<uint8_t> b, size_t offset, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) b.at(offset + i) = bytes[i];
    return b;
}
// Copies the float's raw bytes, which carries NaN and infinity over unchanged, in the byte order
// of the machine running the test.
std::vector<uint8_t> floatAt(std::vector<uint8_t> b, size_t offset, float f) {
    uint8_t raw[4];
    std::memcpy(raw, &f, 4);
    return with(std::move(b), offset, {raw[0], raw[1], raw[2], raw[3]});
}

TEST(MessageCatalogue, ReadersRefuseHostileFields) {
    namespace z = zarnNetworkMessages;
    z::updateUser user;
    user.pilotName = "Ann";
    std::vector<uint8_t> u = z::write(user);
    std::vector<uint8_t> b = z::write(z::createBalloon{});
    std::vector<uint8_t> c = z::write(z::updateCompetitionMode{});
    std::vector<uint8_t> unterminated = u;
    // Fills the whole 64-byte pilot name field, offsets 20 to 83, leaving no room for a
    // terminating zero before the next field at 84.
    std::fill(unterminated.begin() + 20, unterminated.begin() + 84, 'A');
    std::vector<uint8_t> shortUser(u.begin(), u.end() - 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each row spoils one thing in a written message, so a refusal can be traced to it. For
    // example feffffff, low byte first, is -2, just below the -1 that stands for no slot.
    const refusal cases[] = {
        {"91 pilot slot -2", with(u, 12, hex("feffffff"))},
        {"91 pilot slot 8", with(u, 12, {8})},
        {"91 flying slot 8", with(u, 16, {8})},
        {"91 flying slot -2", with(u, 16, hex("feffffff"))},
        {"91 unterminated name", unterminated},
        {"91 short", shortUser},
        {"91 spectating 2", with(u, 276, {2})},
        {"102 difficulty 3", with(b, 4, {3})},
        {"102 NaN", floatAt(b, 8, nan)},
        {"102 infinite", floatAt(b, 12, inf)},
        {"95 mode 7", with(c, 4, {7})},
        {"95 NaN time", floatAt(c, 12, nan)},
        {"104 infinite", floatAt(z::write(z::bombTarget{}), 4, -inf)},
        {"105 NaN time", floatAt(z::write(z::pingRecord{}), 20, nan)},
        {"94 mode 3", with(z::write(z::updateLayoutMode{}), 4, {3})},
    };
    for (const refusal& r : cases) {
        std::string reason;
        // Starts as true so that a row whose id has no case in the switch fails the test instead
        // of passing as refused.
        bool read = true;
        switch (r.bytes[0]) {
        case 91: { z::updateUser m; read = z::read(r.bytes.data(), r.bytes.size(), m, reason); break; }
        case 94: { z::updateLayoutMode m; read = z::read(r.bytes.data(), r.bytes.size(), m, reason); break; }
        case 95: { z::updateCompetitionMode m; read = z::read(r.bytes.data(), r.bytes.size(), m, reason); break; }
        case 102: { z::createBalloon m; read = z::read(r.bytes.data(), r.bytes.size(), m, reason); break; }
        case 104: { z::bombTarget m; read = z::read(r.bytes.data(), r.bytes.size(), m, reason); break; }
        case 105: { z::pingRecord m; read = z::read(r.bytes.data(), r.bytes.size(), m, reason); break; }
        }
        EXPECT_FALSE(read) << r.name;
        // A refusal has to come with a reason as well; returning false alone is not enough.
        EXPECT_FALSE(reason.empty()) << r.name;
    }
    std::string text, reason;
    int type = 0;
    std::vector<uint8_t> t = simNetworkMessages::writeTextMessage("hi", 2);
    // Overwrites offsets 1 to 515, the entire text field, and stops short of the type at 516, so
    // only the missing end of the text is wrong.
    std::fill(t.begin() + 1, t.begin() + 516, 'x');
    EXPECT_FALSE(simNetworkMessages::readTextMessage(t.data(), t.size(), text, type, reason)) << "unterminated 89";
    std::vector<uint8_t> oversized = simNetworkMessages::writeTextMessage("hi", 2);
    // One extra byte makes 521 instead of 520: the reader must insist on the exact size, not just
    // a minimum.
    oversized.push_back(0);
    EXPECT_FALSE(simNetworkMessages::readTextMessage(oversized.data(), oversized.size(), text, type, reason));
    // The 514 characters kept occupy offsets 1 to 514, which leaves offset 515, the field's last
    // byte, for the terminating zero.
    EXPECT_EQ(simNetworkMessages::writeTextMessage(std::string(600, 'y'), 2)[515], 0) << "cut to 514 characters";
}

}  // namespace
