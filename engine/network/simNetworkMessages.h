#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/netPeer.h"

// The engine's own messages, ids 81 to 89: their layouts, writers and readers. Readers refuse
// (false, with the reason) a message of another id, of a wrong length, with a text that does not
// end inside its field or with a value out of range.
namespace simNetworkMessages {
enum ids : uint8_t {
    timeBeacon = 81,
    passwordAnswer = 83,
    disconnectClient = 84,
    connectToSession = 85,
    passwordChallenge = 86,
    requestDisconnect = 87,
    connectionAttempt = 88,
    textMessage = 89,
};
constexpr size_t timeBeaconSize = 16;
constexpr size_t disconnectClientSize = 257;
constexpr size_t requestDisconnectSize = 12;
constexpr size_t connectionAttemptSize = 20;
constexpr size_t textMessageSize = 520;
constexpr size_t textMessageChars = 514;

std::vector<uint8_t> writeTimeBeacon(double sessionClockMs);
bool readTimeBeacon(const uint8_t* data, size_t length, double& sessionClockMs, std::string& reason);

// From the host: 257 bytes; from the master server: the text and its NUL.
std::vector<uint8_t> writeDisconnectClient(const std::string& reasonText);
bool readDisconnectClient(const uint8_t* data, size_t length, std::string& text, std::string& reason);

std::vector<uint8_t> writeConnectToSession();

std::vector<uint8_t> writeRequestDisconnect(const netAddress& leaver);
bool readRequestDisconnect(const uint8_t* data, size_t length, netAddress& leaver, std::string& reason);

// As sent to the master server (address of "1.2.3.4", the joining client's local port, the
// session host's address and 12345), and as the master server delivers it to the host (the
// joining client's address; its port in the low 16 bits of bytes 8-11).
struct connectionAttemptRecord {
    netAddress joiner;
    netAddress host;
};
std::vector<uint8_t> writeConnectionAttempt(const connectionAttemptRecord& record);
bool readConnectionAttempt(const uint8_t* data, size_t length, connectionAttemptRecord& record, std::string& reason);

// The text is cut to 514 characters; the type is a message-log type, 0 to 4. From the master
// server the text follows the id directly, NUL-terminated, with no type (read as 4).
std::vector<uint8_t> writeTextMessage(const std::string& text, int type);
bool readTextMessage(const uint8_t* data, size_t length, std::string& text, int& type, std::string& reason);
// The password challenge of a protected session: the host sends 16 random bytes (86: [0] 86,
// [4..19] the bytes); the joiner answers with the keyed hash (HMAC-SHA-256, the password as
// key) of those bytes (83: [0] 83, [4..35] the hash). The password never crosses the wire.
constexpr size_t challengeBytes = 16;
constexpr size_t passwordChallengeSize = 4 + challengeBytes;
constexpr size_t proofBytes = 32;
constexpr size_t passwordAnswerSize = 4 + proofBytes;
std::vector<uint8_t> writePasswordChallenge(const std::vector<uint8_t>& challenge);
bool readPasswordChallenge(const uint8_t* data, size_t length, std::vector<uint8_t>& challenge, std::string& reason);
std::vector<uint8_t> writePasswordAnswer(const std::vector<uint8_t>& proof);
bool readPasswordAnswer(const uint8_t* data, size_t length, std::vector<uint8_t>& proof, std::string& reason);
std::vector<uint8_t> passwordProof(const std::string& password, const std::vector<uint8_t>& challenge);
std::vector<uint8_t> newChallenge();
bool sameProof(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
}  // namespace simNetworkMessages
