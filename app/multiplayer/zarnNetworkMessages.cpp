/*
 * Packs the session's records into byte arrays of fixed size and reads them back. Writers start
 * from a zeroed buffer of the record's exact size and place the fields at fixed offsets that the
 * matching reader repeats, so both sides of a layout must change together. Readers of these
 * layouts check id and length first, then the values, and assign the caller's record last, so a
 * refused message leaves it as it was. Model messages are left to their own reader and only their
 * slot is checked here.
 */
#include "app/multiplayer/zarnNetworkMessages.h"

#include "app/model/vxModelStateMessages.h"
#include "app/model/zarnModelNames.h"
#include "engine/network/simNetworkBytes.h"

using namespace simNetworkBytes;

namespace zarnNetworkMessages {

namespace {
constexpr auto check = checkMessage;
void putFloats(uint8_t* p, const float* v, int n) {
    for (int i = 0; i < n; ++i) putFloat(p + 4 * i, v[i]);
}
// The values are stored before they are tested, so after a refusal v holds the bad numbers;
// callers pass a local record or array and drop it.
bool getFloats(const uint8_t* p, float* v, int n, std::string& reason) {
    for (int i = 0; i < n; ++i) v[i] = getFloat(p + 4 * i);
    return finite(v, n) || refuse(reason, "value not finite");
}
}  // namespace

// Id at 0, address from 4, slots at 12 and 16, four texts of 64 bytes from 20 to 275 and the flag
// at 276; bytes 1 to 3 and 277 to 279 stay zero.
std::vector<uint8_t> write(const updateUser& m) {
    std::vector<uint8_t> out(updateUserSize, 0);
    uint8_t* p = out.data();
    p[0] = updateUserId;
    putAddress(p + 4, m.address);
    // The cast carries a slot of -1 as FFFFFFFF, which the signed read turns back into -1.
    putU32(p + 12, uint32_t(m.pilotSlot));
    putU32(p + 16, uint32_t(m.flyingSlot));
    putText(p + 20, 64, m.pilotName);
    putText(p + 84, 64, m.selection.modelName);
    putText(p + 148, 64, m.selection.variantName);
    putText(p + 212, 64, m.selection.schemeName);
    p[276] = m.spectating ? 1 : 0;
    return out;
}

bool read(const uint8_t* p, size_t length, updateUser& m, std::string& reason) {
    // Must come first: the offsets below are read without further tests and rely on the full 280
    // bytes being there.
    if (!check(p, length, updateUserId, updateUserSize, reason)) return false;
    updateUser r;
    r.address = getAddress(p + 4);
    r.pilotSlot = getI32(p + 12);
    r.flyingSlot = getI32(p + 16);
    if (r.pilotSlot < -1 || r.pilotSlot > 7) return refuse(reason, "pilot slot " + std::to_string(r.pilotSlot));
    if (r.flyingSlot < -1 || r.flyingSlot > 7) return refuse(reason, "flying slot " + std::to_string(r.flyingSlot));
    // A text has to end inside its 64 bytes, which leaves 63 for the characters.
    if (!getText(p + 20, 64, r.pilotName) || !getText(p + 84, 64, r.selection.modelName) ||
        !getText(p + 148, 64, r.selection.variantName) || !getText(p + 212, 64, r.selection.schemeName))
        return refuse(reason, "text not terminated");
    // Only 0 and 1 are taken, so a flag of 2 is refused and not read as true.
    if (p[276] > 1) return refuse(reason, "spectating flag " + std::to_string(p[276]));
    r.spectating = p[276] == 1;
    m = r;
    return true;
}

std::vector<uint8_t> write(const updateSession& m) {
    std::vector<uint8_t> out(updateSessionSize, 0);
    out[0] = updateSessionId;
    // The text starts right after the id, unaligned, and its 67 bytes end where the mode begins: 1
    // + 67 = 68.
    putText(out.data() + 1, 67, m.flyingSite);
    putU32(out.data() + 68, uint32_t(m.competitionMode));
    return out;
}

bool read(const uint8_t* p, size_t length, updateSession& m, std::string& reason) {
    if (!check(p, length, updateSessionId, updateSessionSize, reason)) return false;
    updateSession r;
    if (!getText(p + 1, 67, r.flyingSite)) return refuse(reason, "text not terminated");
    // Any mode is accepted here; the server puts 0 in its place when it passes the site on.
    r.competitionMode = getI32(p + 68);
    m = r;
    return true;
}

std::vector<uint8_t> write(const updateLayoutMode& m) {
    std::vector<uint8_t> out(updateLayoutModeSize, 0);
    out[0] = updateLayoutModeId;
    putU32(out.data() + 4, uint32_t(m.mode));
    return out;
}

bool read(const uint8_t* p, size_t length, updateLayoutMode& m, std::string& reason) {
    if (!check(p, length, updateLayoutModeId, updateLayoutModeSize, reason)) return false;
    int32_t mode = getI32(p + 4);
    if (mode < 0 || mode > 2) return refuse(reason, "layout mode " + std::to_string(mode));
    m.mode = mode;
    return true;
}

std::vector<uint8_t> write(const updateCompetitionMode& m) {
    std::vector<uint8_t> out(updateCompetitionModeSize, 0);
    uint8_t* p = out.data();
    p[0] = updateCompetitionModeId;
    putU32(p + 4, uint32_t(m.mode));
    putU32(p + 8, uint32_t(m.roundState));
    putFloat(p + 12, m.roundElapsedMs);
    putFloat(p + 16, m.countdownMs);
    putFloat(p + 20, m.roundLengthMs);
    // Score i lies at 24 + 4 * i, so the last one, at 52, ends exactly at the record's 56 bytes.
    for (int i = 0; i < 8; ++i) putU32(p + 24 + 4 * i, uint32_t(m.scores[i]));
    return out;
}

bool read(const uint8_t* p, size_t length, updateCompetitionMode& m, std::string& reason) {
    if (!check(p, length, updateCompetitionModeId, updateCompetitionModeSize, reason)) return false;
    updateCompetitionMode r;
    r.mode = getI32(p + 4);
    if (r.mode < 0 || r.mode > 6) return refuse(reason, "competition mode " + std::to_string(r.mode));
    // Unlike the mode, the round state is taken over without a range test.
    r.roundState = getI32(p + 8);
    float times[3];
    // The three times lie side by side at 12, 16 and 20, so one call reads and checks them all.
    if (!getFloats(p + 12, times, 3, reason)) return false;
    r.roundElapsedMs = times[0];
    r.countdownMs = times[1];
    r.roundLengthMs = times[2];
    for (int i = 0; i < 8; ++i) r.scores[i] = getI32(p + 24 + 4 * i);
    m = r;
    return true;
}

std::vector<uint8_t> write(const createBalloon& m) {
    std::vector<uint8_t> out(createBalloonSize, 0);
    out[0] = createBalloonId;
    putU32(out.data() + 4, uint32_t(m.difficulty));
    putFloats(out.data() + 8, m.position, 3);
    return out;
}

bool read(const uint8_t* p, size_t length, createBalloon& m, std::string& reason) {
    if (!check(p, length, createBalloonId, createBalloonSize, reason)) return false;
    createBalloon r;
    r.difficulty = getI32(p + 4);
    if (r.difficulty < 0 || r.difficulty > 2) return refuse(reason, "balloon difficulty " + std::to_string(r.difficulty));
    if (!getFloats(p + 8, r.position, 3, reason)) return false;
    m = r;
    return true;
}

std::vector<uint8_t> write(const bombTarget& m) {
    std::vector<uint8_t> out(bombTargetSize, 0);
    out[0] = bombTargetId;
    putFloats(out.data() + 4, m.position, 3);
    return out;
}

bool read(const uint8_t* p, size_t length, bombTarget& m, std::string& reason) {
    if (!check(p, length, bombTargetId, bombTargetSize, reason)) return false;
    bombTarget r;
    if (!getFloats(p + 4, r.position, 3, reason)) return false;
    m = r;
    return true;
}

std::vector<uint8_t> write(const pingRecord& m) {
    std::vector<uint8_t> out(pingRecordSize, 0);
    // The id comes from the record, so this one writer serves both request and reply.
    out[0] = m.id;
    putAddress(out.data() + 4, m.requester);
    putAddress(out.data() + 12, m.target);
    putFloat(out.data() + 20, m.requesterTime);
    return out;
}

bool read(const uint8_t* p, size_t length, pingRecord& m, std::string& reason) {
    // Two ids are valid here, so the shared check for a single id does not fit; the pointer and
    // length are tested before the first byte is read.
    if (!p || length == 0 || (p[0] != pingRequestId && p[0] != pingReplyId)) return refuse(reason, "wrong message id");
    if (length != pingRecordSize) return refuse(reason, "wrong length " + std::to_string(length));
    pingRecord r;
    r.id = p[0];
    r.requester = getAddress(p + 4);
    r.target = getAddress(p + 12);
    r.requesterTime = getFloat(p + 20);
    if (!finite(&r.requesterTime, 1)) return refuse(reason, "value not finite");
    m = r;
    return true;
}

// The caller's record is handed straight to the model reader, so it may already be filled when the
// index is refused; use m only after true.
bool readModelMessage(const uint8_t* data, size_t length, vxModelStateMessage& m, std::string& reason) {
    if (!vxModelStateMessages::read(data, length, m, reason)) return false;
    if (m.modelIndex >= 8) return refuse(reason, "model index " + std::to_string(m.modelIndex));
    return true;
}

bool arePlainNames(const zarnModelSelection& s) {
    // Empty names and NO_CHANGE are let through before the name test, as they stand for no name to
    // look up.
    for (const std::string* name : {&s.modelName, &s.variantName, &s.schemeName})
        if (!name->empty() && *name != noChange && !zarnModelNames::isUsable(*name)) return false;
    return true;
}

// 103 belongs here as well as to the model messages that readModelMessage takes.
bool isCompetitionMessage(uint8_t id) {
    return id == updateLayoutModeId || id == updateCompetitionModeId || id == createBalloonId || id == createBombId ||
           id == bombTargetId;
}

}  // namespace zarnNetworkMessages
