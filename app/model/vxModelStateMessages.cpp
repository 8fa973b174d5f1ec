/*
 * Turns a model message into its wire bytes and back, with a layout chosen by the message id.
 * write gets a zeroed buffer sized by lengthOf and fills in fields at fixed offsets, so bytes it
 * skips stay zero. read starts from a blank message, checks the length before it reads the fields
 * behind the id, and tests floats as they arrive. The offsets stand in both directions, so a
 * layout change has to be made in write, read and lengthOf together. After a refusal the message
 * may be partly filled.
 */
#include "app/model/vxModelStateMessages.h"

#include <cmath>

#include "app/model/vxModelByteOrder.h"

using namespace vxModelByteOrder;

namespace {

// Id, model index, time and key take 1 + 4 + 4 + 4 = 13 bytes; the block count brings it to 17.
constexpr size_t headerSize = 17;
// The control block follows the 13 common bytes directly, with no count between them.
constexpr size_t controlMessageSize = 13 + vxModelControlState::wireSize;

void putFloats(uint8_t* p, const float* values, int count) {
    for (int k = 0; k < count; ++k) putFloat(p + 4 * k, values[k]);
}

// Reads count floats; false when one is not finite.
bool getFloats(const uint8_t* p, float* values, int count) {
    // Stops at the first value that is not finite; that value and those before it are already
    // stored.
    for (int k = 0; k < count; ++k) {
        values[k] = getFloat(p + 4 * k);
        if (!std::isfinite(values[k])) return false;
    }
    return true;
}

// Fills the 13 common bytes only; the caller adds the count at offset 13 where its id has one.
void writeHeader(uint8_t* p, const vxModelStateMessage& m) {
    p[0] = m.id;
    putU32(p + 1, m.modelIndex);
    putFloat(p + 5, m.time);
    // The cast keeps the bits of a negative key: -1 travels as 0xFFFFFFFF and read casts it back
    // to -1.
    putU32(p + 9, uint32_t(m.modelKey));
}

void writeControl(uint8_t* p, const vxModelControlState& c) {
    // The aircraft state starts behind the 8-byte time slot, which stays zero from the buffer.
    size_t offset = 8;
    c.aircraft.pack(p, offset);
    // Offsets 68 to 115 hold the script inputs, room for 12 floats; more would run into the
    // position at 116.
    putFloats(p + 68, c.scriptInputs, vxModelControlState::scriptInputCount);
    putFloats(p + 116, c.position, 3);
}

bool readControl(const uint8_t* p, vxModelControlState& c) {
    size_t offset = 8;
    c.aircraft.unpack(p, offset);
    // The checks run in order and stop at the first failure, so later fields may stay at their
    // defaults.
    return c.aircraft.isFinite() && getFloats(p + 68, c.scriptInputs, vxModelControlState::scriptInputCount) &&
           getFloats(p + 116, c.position, 3);
}

// The result is false in every case, so a caller can store the reason and fail in one return
// statement.
bool refuse(std::string& reason, const std::string& text) {
    reason = text;
    return false;
}

}  // namespace

// Two body states need 17 + 64 * 2 = 145 bytes. An unknown id gives 0, which no known id does.
size_t vxModelStateMessages::lengthOf(uint8_t id, size_t count) {
    switch (id) {
        case vxModelStateMessage::bodyStates: return headerSize + vxModelBodyState::wireSize * count;
        case vxModelStateMessage::soundStates: return headerSize + vxModelSoundState::wireSize * count;
        case vxModelStateMessage::aircraftState: return controlMessageSize;
        case vxModelStateMessage::breakModel:
        case vxModelStateMessage::destroyModel: return 8;
        case vxModelStateMessage::competitionBomb: return 32;
        default: return 0;
    }
}

std::vector<uint8_t> vxModelStateMessages::write(const vxModelStateMessage& m) {
    // Blocks are counted only for the id that carries them; a filled vector under another id is
    // ignored.
    size_t count = m.id == vxModelStateMessage::bodyStates ? m.bodies.size()
                   : m.id == vxModelStateMessage::soundStates ? m.sounds.size() : 0;
    std::vector<uint8_t> out(lengthOf(m.id, count), 0);
    // An unknown id has length 0 and gives an empty result, before anything is written through p.
    if (out.empty()) return out;
    uint8_t* p = out.data();
    switch (m.id) {
        case vxModelStateMessage::bodyStates:
            writeHeader(p, m);
            putU32(p + 13, uint32_t(count));
            for (size_t i = 0; i < count; ++i) {
                // The second body block starts at 17 + 64 = 81; the fields below are relative to
                // its start.
                uint8_t* b = p + headerSize + vxModelBodyState::wireSize * i;
                const vxModelBodyState& s = m.bodies[i];
                putFloats(b + 8, s.position, 3);
                putFloats(b + 20, s.angularVelocity, 3);
                putFloats(b + 32, s.linearVelocity, 3);
                // The quaternion ends at byte 60 of the 64, so the last 4 bytes of the block stay
                // zero.
                putFloats(b + 44, s.quaternion, 4);
            }
            break;
        case vxModelStateMessage::soundStates:
            writeHeader(p, m);
            putU32(p + 13, uint32_t(count));
            for (size_t i = 0; i < count; ++i) {
                uint8_t* s = p + headerSize + vxModelSoundState::wireSize * i;
                putFloat(s + 8, m.sounds[i].volume);
                putFloat(s + 12, m.sounds[i].pitch);
            }
            break;
        case vxModelStateMessage::aircraftState:
            writeHeader(p, m);
            writeControl(p + 13, m.control);
            break;
        case vxModelStateMessage::breakModel:
        case vxModelStateMessage::destroyModel:
            p[0] = m.id;
            // The index has a single byte here, so only 0 to 255 arrive unchanged.
            p[1] = uint8_t(m.modelIndex);
            putU32(p + 4, uint32_t(m.modelKey));
            break;
        case vxModelStateMessage::competitionBomb:
            p[0] = m.id;
            putU32(p + 4, m.modelIndex);
            putFloats(p + 8, m.position, 3);
            putFloats(p + 20, m.velocity, 3);
            break;
    }
    return out;
}

bool vxModelStateMessages::read(const uint8_t* p, size_t length, vxModelStateMessage& m, std::string& reason) {
    // The reset empties the vectors of a reused message; otherwise push_back would append to its
    // old blocks.
    m = vxModelStateMessage();
    if (!p || length < 1) return refuse(reason, "empty message");
    m.id = p[0];
    switch (m.id) {
        case vxModelStateMessage::bodyStates:
        case vxModelStateMessage::soundStates:
        case vxModelStateMessage::aircraftState: {
            // 13 bytes cover the common fields. The count needs 17, which is tested further down
            // because the aircraft state has none.
            if (length < 13) return refuse(reason, "message shorter than its header");
            m.modelIndex = getU32(p + 1);
            m.time = getFloat(p + 5);
            m.modelKey = int32_t(getU32(p + 9));
            if (!std::isfinite(m.time)) return refuse(reason, "time is not a finite number");
            if (m.id == vxModelStateMessage::aircraftState) {
                if (length != controlMessageSize) return refuse(reason, "message length does not match its id");
                if (!readControl(p + 13, m.control)) return refuse(reason, "value is not a finite number");
                return true;
            }
            if (length < headerSize) return refuse(reason, "message shorter than its header");
            uint64_t count = getU32(p + 13);
            size_t blockSize = m.id == vxModelStateMessage::bodyStates ? vxModelBodyState::wireSize
                                                                       : vxModelSoundState::wireSize;
            // Compared without multiplying, so that a huge count cannot wrap around.
            if ((length - headerSize) % blockSize != 0 || (length - headerSize) / blockSize != count)
                return refuse(reason, "message length does not match its count");
            // The length check above puts each block inside the buffer: 49 bytes of sound states
            // leave 32, exactly two blocks of 16, and a count other than 2 is refused.
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* b = p + headerSize + blockSize * i;
                if (m.id == vxModelStateMessage::bodyStates) {
                    vxModelBodyState s;
                    if (!getFloats(b + 8, s.position, 3) || !getFloats(b + 20, s.angularVelocity, 3) ||
                        !getFloats(b + 32, s.linearVelocity, 3) || !getFloats(b + 44, s.quaternion, 4))
                        return refuse(reason, "value is not a finite number");
                    m.bodies.push_back(s);
                } else {
                    // The time slot is not read, so the state's time stays 0 until the receiver
                    // sets it.
                    vxModelSoundState s;
                    s.volume = getFloat(b + 8);
                    s.pitch = getFloat(b + 12);
                    if (!std::isfinite(s.volume) || !std::isfinite(s.pitch))
                        return refuse(reason, "value is not a finite number");
                    m.sounds.push_back(s);
                }
            }
            return true;
        }
        case vxModelStateMessage::breakModel:
        case vxModelStateMessage::destroyModel:
            if (length != 8) return refuse(reason, "message length does not match its id");
            // Bytes 2 and 3 are skipped, and a message with other values than zero there is still
            // accepted.
            m.modelIndex = p[1];
            m.modelKey = int32_t(getU32(p + 4));
            return true;
        case vxModelStateMessage::competitionBomb:
            if (length != 32) return refuse(reason, "message length does not match its id");
            // This layout carries neither time nor key, so both keep the zero of the reset.
            m.modelIndex = getU32(p + 4);
            if (!getFloats(p + 8, m.position, 3) || !getFloats(p + 20, m.velocity, 3))
                return refuse(reason, "value is not a finite number");
            return true;
        default: return refuse(reason, "unknown message id");
    }
}
