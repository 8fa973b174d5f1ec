#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/vxModelStateMessage.h"
#include "app/model/zarnModelSelection.h"
#include "platform/net/netPeer.h"

// The application's session messages with fixed layouts: 91 user update, 92 session (flying
// site), 94 layout mode, 95 competition settings, 102 competition balloon, 104 bomb target,
// 105/106 ping request and reply. (93 is the weather's own record, vxWeather; 97-101 and 103
// are the model messages, vxModelStateMessages.) Writers clear every padding byte; readers refuse
// (false, with the reason) a wrong id or length, a text that does not end inside its field, a
// slot, mode or difficulty out of range and a float that is not finite.
namespace zarnNetworkMessages {
enum ids : uint8_t {
    updateUserId = 91,
    updateSessionId = 92,
    updateWeatherId = 93,
    updateLayoutModeId = 94,
    updateCompetitionModeId = 95,
    bodyStateId = 97,
    aircraftStateId = 98,
    soundStateId = 99,
    breakObjectId = 100,
    destroyModelId = 101,
    createBalloonId = 102,
    createBombId = 103,
    bombTargetId = 104,
    pingRequestId = 105,
    pingReplyId = 106,
};

constexpr const char* noChange = "NO_CHANGE";

// The largest message the catalogue allows: a body-state snapshot (97: 17 bytes and 64 per body)
// of a model with the most bodies a model may have. A session peer takes nothing longer.
constexpr size_t maxBodyStates = 256;
constexpr size_t largestMessageSize = 17 + 64 * maxBodyStates;

struct updateUser {
    netAddress address{0, 0};
    int32_t pilotSlot = 0;   // -1..7
    int32_t flyingSlot = 0;  // -1 while spectating, else 0..7
    std::string pilotName;
    zarnModelSelection selection;
    bool spectating = false;
};
constexpr size_t updateUserSize = 280;
std::vector<uint8_t> write(const updateUser& m);
bool read(const uint8_t* data, size_t length, updateUser& m, std::string& reason);

struct updateSession {
    std::string flyingSite;
    int32_t competitionMode = 0;
};
constexpr size_t updateSessionSize = 72;
std::vector<uint8_t> write(const updateSession& m);
bool read(const uint8_t* data, size_t length, updateSession& m, std::string& reason);

struct updateLayoutMode {
    int32_t mode = 0;
};
constexpr size_t updateLayoutModeSize = 8;
std::vector<uint8_t> write(const updateLayoutMode& m);
bool read(const uint8_t* data, size_t length, updateLayoutMode& m, std::string& reason);

struct updateCompetitionMode {
    int32_t mode = 0;  // 0..6
    int32_t roundState = 0;
    float roundElapsedMs = 0;
    float countdownMs = 0;
    float roundLengthMs = 0;
    int32_t scores[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
constexpr size_t updateCompetitionModeSize = 56;
std::vector<uint8_t> write(const updateCompetitionMode& m);
bool read(const uint8_t* data, size_t length, updateCompetitionMode& m, std::string& reason);

struct createBalloon {
    int32_t difficulty = 0;  // 0..2
    float position[3] = {0, 0, 0};
};
constexpr size_t createBalloonSize = 20;
std::vector<uint8_t> write(const createBalloon& m);
bool read(const uint8_t* data, size_t length, createBalloon& m, std::string& reason);

struct bombTarget {
    float position[3] = {0, 0, 0};
};
constexpr size_t bombTargetSize = 16;
std::vector<uint8_t> write(const bombTarget& m);
bool read(const uint8_t* data, size_t length, bombTarget& m, std::string& reason);

// 105 and 106 share the record; the reply copies every byte but the id.
struct pingRecord {
    uint8_t id = pingRequestId;
    netAddress requester{0, 0};
    netAddress target{0, 0};
    float requesterTime = 0;
};
constexpr size_t pingRecordSize = 24;
std::vector<uint8_t> write(const pingRecord& m);
bool read(const uint8_t* data, size_t length, pingRecord& m, std::string& reason);

// A model message (97-101, 103) as vxModelStateMessages reads it, with a model index that names
// one of the eight slots.
bool readModelMessage(const uint8_t* data, size_t length, vxModelStateMessage& m, std::string& reason);
// Names a peer gives for a model, variant and scheme: each empty, "NO_CHANGE" or a plain name
// (no folder separator, "..", control byte).
bool arePlainNames(const zarnModelSelection& selection);

// The ids of the competitions' messages (94, 95, 102, 103, 104).
bool isCompetitionMessage(uint8_t id);
}  // namespace zarnNetworkMessages
