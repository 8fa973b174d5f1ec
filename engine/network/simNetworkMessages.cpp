/*
 * Turns the engine's session messages into byte vectors and back, and computes the keyed hash that
 * proves knowledge of the session password. The writers with fields start from a zeroed buffer of
 * fixed size, so gaps between fields go out as zeros. The readers test id and length before they
 * touch a field and report a refusal through their result and reason. For a password, the server
 * keeps the challenge it sent and compares the returned proof with the one it computes over the
 * same bytes. Nothing is remembered between calls.
 */
#include "engine/network/simNetworkMessages.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cmath>

#include "engine/network/simNetworkBytes.h"

using namespace simNetworkBytes;

namespace simNetworkMessages {

namespace {
constexpr auto check = checkMessage;
}  // namespace

// The clock value sits at byte 8 and fills the message to its end at 16; bytes 1 to 7 stay zero.
std::vector<uint8_t> writeTimeBeacon(double sessionClockMs) {
    std::vector<uint8_t> out(timeBeaconSize, 0);
    out[0] = timeBeacon;
    putDouble(out.data() + 8, sessionClockMs);
    return out;
}

bool readTimeBeacon(const uint8_t* data, size_t length, double& ms, std::string& reason) {
    if (!check(data, length, timeBeacon, timeBeaconSize, reason)) return false;
    ms = getDouble(data + 8);
    // The finite test is needed beside the sign test: NaN < 0 is false, so NaN would pass. ms is
    // already overwritten here, so a caller may use it only after true.
    if (!std::isfinite(ms) || ms < 0) return refuse(reason, "session time not a time");
    return true;
}

std::vector<uint8_t> writeDisconnectClient(const std::string& text) {
    std::vector<uint8_t> out(disconnectClientSize, 0);
    out[0] = disconnectClient;
    putText(out.data() + 1, disconnectClientSize - 1, text);
    return out;
}

// Takes lengths from 2 to 257, since the text may fill the fixed field or end right after its NUL:
// "full" alone makes 1 + 4 + 1 = 6 bytes.
bool readDisconnectClient(const uint8_t* data, size_t length, std::string& text, std::string& reason) {
    if (!data || length < 2 || data[0] != disconnectClient) return refuse(reason, "wrong message id or length");
    if (length > disconnectClientSize) return refuse(reason, "wrong length " + std::to_string(length));
    if (!getText(data + 1, length - 1, text)) return refuse(reason, "text not terminated");
    return true;
}

// The id is the whole message; the server acts on it and the sender's address.
std::vector<uint8_t> writeConnectToSession() { return {connectToSession}; }

std::vector<uint8_t> writeRequestDisconnect(const netAddress& leaver) {
    std::vector<uint8_t> out(requestDisconnectSize, 0);
    out[0] = requestDisconnect;
    putAddress(out.data() + 4, leaver);
    return out;
}

// The address is only what the sender claims; the server compares it with the packet's sender
// before it acts.
bool readRequestDisconnect(const uint8_t* data, size_t length, netAddress& leaver, std::string& reason) {
    if (!check(data, length, requestDisconnect, requestDisconnectSize, reason)) return false;
    leaver = getAddress(data + 4);
    return true;
}

std::vector<uint8_t> writeConnectionAttempt(const connectionAttemptRecord& r) {
    std::vector<uint8_t> out(connectionAttemptSize, 0);
    out[0] = connectionAttempt;
    putAddress(out.data() + 4, r.joiner);
    putAddress(out.data() + 12, r.host);
    return out;
}

bool readConnectionAttempt(const uint8_t* data, size_t length, connectionAttemptRecord& r, std::string& reason) {
    if (!check(data, length, connectionAttempt, connectionAttemptSize, reason)) return false;
    r.joiner.ip = getAddress(data + 4).ip;
    // The mask drops the upper half of the word: 0x00013039 gives 0x3039, port 12345.
    r.joiner.port = uint16_t(getU32(data + 8) & 0xFFFF);
    r.host = getAddress(data + 12);
    return true;
}

std::vector<uint8_t> writeTextMessage(const std::string& text, int type) {
    std::vector<uint8_t> out(textMessageSize, 0);
    out[0] = textMessage;
    putText(out.data() + 1, textMessageChars + 1, text);
    // The type starts at 516, right after the 515 bytes of text and NUL at 1 to 515.
    putU32(out.data() + 516, uint32_t(type));
    return out;
}

bool readTextMessage(const uint8_t* data, size_t length, std::string& text, int& type, std::string& reason) {
    if (!data || length < 2 || data[0] != textMessage) return refuse(reason, "wrong message id or length");
    // The length alone tells the two forms apart. At exactly 520 bytes the type is read and
    // checked, and a bad one is refused without trying the short form.
    if (length == textMessageSize) {
        if (!getText(data + 1, textMessageChars + 1, text)) return refuse(reason, "text not terminated");
        type = getI32(data + 516);
        if (type < 0 || type > 4) return refuse(reason, "message type " + std::to_string(type));
        return true;
    }
    if (length > textMessageSize) return refuse(reason, "wrong length " + std::to_string(length));
    if (!getText(data + 1, length - 1, text)) return refuse(reason, "text not terminated");
    type = 4;
    return true;
}

std::vector<uint8_t> writePasswordChallenge(const std::vector<uint8_t>& challenge) {
    std::vector<uint8_t> out(passwordChallengeSize, 0);
    out[0] = passwordChallenge;
    // Copies at most 16 bytes, so a longer challenge cannot run past the buffer; a shorter one
    // leaves zeros behind it.
    std::copy(challenge.begin(), challenge.begin() + std::min(challenge.size(), challengeBytes), out.begin() + 4);
    return out;
}

bool readPasswordChallenge(const uint8_t* data, size_t length, std::vector<uint8_t>& challenge, std::string& reason) {
    if (!check(data, length, passwordChallenge, passwordChallengeSize, reason)) return false;
    challenge.assign(data + 4, data + 4 + challengeBytes);
    return true;
}

std::vector<uint8_t> writePasswordAnswer(const std::vector<uint8_t>& proof) {
    std::vector<uint8_t> out(passwordAnswerSize, 0);
    out[0] = passwordAnswer;
    std::copy(proof.begin(), proof.begin() + std::min(proof.size(), proofBytes), out.begin() + 4);
    return out;
}

bool readPasswordAnswer(const uint8_t* data, size_t length, std::vector<uint8_t>& proof, std::string& reason) {
    if (!check(data, length, passwordAnswer, passwordAnswerSize, reason)) return false;
    proof.assign(data + 4, data + 4 + proofBytes);
    return true;
}

std::vector<uint8_t> passwordProof(const std::string& password, const std::vector<uint8_t>& challenge) {
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    HMAC(EVP_sha256(), password.data(), int(password.size()), challenge.data(), challenge.size(), out.data(), &length);
    // The buffer was sized for the largest digest; cut to the 32 bytes of SHA-256, it matches the
    // size of a received proof.
    out.resize(length);
    return out;
}

std::vector<uint8_t> newChallenge() {
    std::vector<uint8_t> out(challengeBytes);
    RAND_bytes(out.data(), int(out.size()));
    return out;
}

bool sameProof(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Sizes are compared first because CRYPTO_memcmp reads the same count from both. Its time does
    // not depend on where the bytes differ. Two empty proofs do not match.
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace simNetworkMessages
