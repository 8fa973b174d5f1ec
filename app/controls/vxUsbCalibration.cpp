/*
 * Turns raw samples into -1..1 with per-channel ranges and, when the mixing table is in use,
 * corrects the first four channels for each other's movement. A range capture fills a second set
 * of ranges that replaces the active one on acceptance; a three-stage capture derives the mixing
 * coefficients. The owner's update advances both captures while a transmitter is connected.
 */
#include "app/controls/vxUsbCalibration.h"

#include <cmath>
#include <cstdlib>

#include "app/controls/vxByteStream.h"
#include "app/controls/vxUsbInterface.h"

vxUsbCalibration::vxUsbCalibration(vxUsbInterface* o) : owner(o) {}

// Each side of the centre is scaled on its own: with min 20, centre 120 and max 220, raw 70 gives
// -0.5 and raw 220 gives 1.
float vxUsbCalibration::mapRawValue(int channel, int raw) const {
    const range& r = capturing ? capture[channel] : active[channel];
    // 64-bit arithmetic: a damaged file may hold any 32-bit values.
    int64_t m = r.min, M = r.max, c = r.centre, v = raw;
    if (std::llabs(m - M) < 3) return -1.0f;
    if (std::llabs(m - c) >= 3 && std::llabs(M - c) >= 3) {
        if (v < c) return static_cast<float>(-double(v - c) / double(m - c));
        return static_cast<float>(double(v - c) / double(M - c));
    }
    // With the centre at one end the channel acts as a two-position switch whose centre end reads
    // -1: range 0..200 with centre 200 gives -1 from raw 100 up, 1 below.
    float s = std::llabs(M - c) < 3 ? -1.0f : 1.0f;
    return double(v) >= double(m + M) / 2.0 ? s : -s;
}

bool vxUsbCalibration::read(const std::string& bytes) {
    capturing = false;
    vxByteReader in(bytes);
    for (int c = 0; c < 8; ++c) {
        if (!in.readInt32(active[c].min) || !in.readInt32(active[c].max) || !in.readInt32(active[c].centre))
            return false;
        for (int col = 0; col < 8; ++col) {
            float f;
            if (!in.readFloat(f)) return false;
            // A coefficient that is not a number would spread into every mixed channel.
            mixing[c][col] = std::isfinite(f) ? f : 0.0f;
        }
    }
    // 8 channels of 3 integers and 8 floats, 4 bytes each, make 352; a longer image is taken but
    // still reported as false.
    return bytes.size() == static_cast<size_t>(fileSize);
}

bool vxUsbCalibration::isEmpty() const {
    for (const range& r : active)
        if (std::abs(r.min - r.max) >= 3) return false;
    return true;
}

std::string vxUsbCalibration::write() const {
    vxByteWriter out;
    for (int c = 0; c < 8; ++c) {
        out.writeInt32(active[c].min);
        out.writeInt32(active[c].max);
        out.writeInt32(active[c].centre);
        for (int col = 0; col < 8; ++col) out.writeFloat(mixing[c][col]);
    }
    return out.bytes;
}

bool vxUsbCalibration::usesMixing() const {
    // Coefficients up to 0.1 do not switch mixing on, yet countMixInputs counts them.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(mixing[r][c]) > 0.1f) return true;
    return false;
}

int vxUsbCalibration::countMixInputs(int row) const {
    int n = 0;
    for (int c = 0; c < 4; ++c)
        if (mixing[row][c] != 0.0f) ++n;
    return n;
}

void vxUsbCalibration::clearMixing() {
    for (auto& row : mixing)
        for (float& f : row) f = 0.0f;
}

float vxUsbCalibration::_sampleValue(int channel, bool smoothed) const {
    if (!owner || !owner->connected) return 0.0f;
    return mapRawValue(channel, smoothed ? owner->getMeanSample(channel) : owner->getRawSample(channel));
}

// Rows with one input go first and use unmixed samples, so their order does not matter; rows with
// several then use the values corrected so far. With mixing[1][0] = -0.5 alone, 0.8 on channel 0
// takes 0.4 off channel 1.
void vxUsbCalibration::_mix(bool smoothed, float w[8]) const {
    for (int c = 0; c < 8; ++c) w[c] = _sampleValue(c, smoothed);
    for (int r = 0; r < 4; ++r) {
        if (countMixInputs(r) != 1) continue;
        for (int c = 0; c < 4; ++c) w[r] += mixing[r][c] * _sampleValue(c, smoothed);
    }
    for (int r = 0; r < 4; ++r) {
        if (countMixInputs(r) <= 1) continue;
        for (int c = 0; c < 4; ++c) w[r] += w[c] * mixing[r][c];
    }
}

float vxUsbCalibration::getMixedValue(int channel) {
    if (!usesMixing()) return _sampleValue(channel, false);
    float w[8];
    _mix(false, w);
    return w[channel];
}

float vxUsbCalibration::getMixedSmoothedValue(int channel) {
    // Asks for the unmixed value, since the owner's mixed path leads back here.
    if (!usesMixing()) return owner ? owner->getSmoothedValue(channel, false) : 0.0f;
    float w[8];
    _mix(true, w);
    return w[channel];
}

void vxUsbCalibration::beginCapture() {
    if (owner) owner->lock();
    capturing = true;
    clearMixing();
    for (int c = 0; c < 8; ++c) {
        // -1 marks a channel without a sample, which no raw byte can equal. The centre is taken
        // only here, so the sticks must be centred when capture begins.
        capture[c].min = -1;
        capture[c].max = -1;
        capture[c].centre = owner && owner->connected ? owner->getRawSample(c) : 0;
    }
    if (owner) owner->unlock();
}

void vxUsbCalibration::followCapture(const int32_t raw[8]) {
    if (!capturing) return;
    for (int c = 0; c < 8; ++c) {
        if (raw[c] < capture[c].min || capture[c].min == -1) capture[c].min = raw[c];
        if (raw[c] > capture[c].max || capture[c].max == -1) capture[c].max = raw[c];
    }
}

bool vxUsbCalibration::acceptCapture() {
    if (owner) owner->lock();
    capturing = false;
    for (int c = 0; c < 8; ++c) active[c] = capture[c];
    if (owner) owner->unlock();
    // The file is written after the unlock; saveCalibration takes the lock itself to build the
    // image.
    return owner ? owner->saveCalibration() : false;
}

void vxUsbCalibration::cancelCapture() {
    if (owner) owner->lock();
    capturing = false;
    if (owner) owner->unlock();
}

void vxUsbCalibration::beginCcpmCapture() {
    if (owner) owner->lock();
    ccpmStage = 1;
    for (int32_t& a : axis) a = -1;
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 4; ++i) {
            float v = owner ? owner->getCalibratedValue(i, true) : 0.0f;
            stageMin[s][i] = v;
            stageMax[s][i] = v;
        }
    for (auto& row : sign)
        for (uint8_t& b : row) b = 0;
    if (owner) owner->unlock();
}

void vxUsbCalibration::captureCcpmStep() {
    if (ccpmStage < 1 || ccpmStage > 3 || !owner) return;
    const int s = ccpmStage - 1;
    owner->lock();
    for (int i = 0; i < 4; ++i) {
        // The stage's axis is the first channel that has swung past both -0.75 and 0.75 and was
        // not taken by an earlier stage.
        if (axis[s] < 0 && stageMin[s][i] < -0.75f && stageMax[s][i] > 0.75f) {
            bool earlier = (s >= 1 && axis[0] == i) || (s >= 2 && axis[1] == i);
            if (!earlier) axis[s] = i;
        }
        float v = owner->getCalibratedValue(i, true);
        if (v < stageMin[s][i]) {
            stageMin[s][i] = v;
            // A new extreme opposite in sign to the axis channel marks the two as moving against
            // each other.
            if (axis[s] >= 0 && v * owner->getCalibratedValue(axis[s], true) < 0) sign[axis[s]][i] = 1;
        }
        if (v > stageMax[s][i]) {
            stageMax[s][i] = v;
            if (axis[s] >= 0 && v * owner->getCalibratedValue(axis[s], true) < 0) sign[axis[s]][i] = 1;
        }
    }
    owner->unlock();
}

bool vxUsbCalibration::isCcpmAxisFound() const {
    return ccpmStage >= 1 && ccpmStage <= 3 && axis[ccpmStage - 1] >= 0;
}

void vxUsbCalibration::nextCcpmStage() { ++ccpmStage; }

void vxUsbCalibration::endCcpmCapture() { ccpmStage = 0; }

bool vxUsbCalibration::finishCcpmCapture() {
    if (owner) owner->lock();
    ccpmStage = 0;
    for (int k = 0; k < 3; ++k) {
        int a = axis[k];
        if (a < 0 || a > 3) continue;
        for (int i = 0; i < 4; ++i) {
            if (i == a) continue;
            // The coefficient cancels what the axis adds: a channel reaching 0.6 along with its
            // axis gets -0.6, so full stick gives 0.6 - 0.6 = 0.
            if (std::fabs(stageMin[k][i]) > 0.05f || std::fabs(stageMax[k][i]) > 0.05f)
                mixing[i][a] = sign[a][i] == 1 ? stageMax[k][i] : -stageMax[k][i];
        }
    }
    if (owner) owner->unlock();
    return owner ? owner->saveCalibration() : false;
}
