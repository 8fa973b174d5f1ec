/*
 * Keeps the corners, centre and radius of a box in step with its min and max. Operations that
 * change the box write min and max first and then run _update, which rebuilds the rest, so a new
 * operation must end the same way. Growing starts from the inverted state left by clear, and
 * transform passes through that state to fit a box around moved corners.
 */
#include "engine/core/simBoundingBox.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void simBoundingBox::clear() {
    min = simVector3(100000, 100000, 100000);
    max = simVector3(-100000, -100000, -100000);
    _update();
}

// The comparison is strict, so a box that is flat on one axis, such as one around a single point,
// does not count as valid.
bool simBoundingBox::isValid() const { return min.x < max.x && min.y < max.y && min.z < max.z; }

void simBoundingBox::set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    min = simVector3(minX, minY, minZ);
    max = simVector3(maxX, maxY, maxZ);
    _update();
}

void simBoundingBox::setFromCentre(const simVector3& c, const simVector3& size) {
    min = c - size * 0.5f;
    max = c + size * 0.5f;
    _update();
}

void simBoundingBox::addPoint(const simVector3& p) {
    min = simVec3Minimize(min, p);
    max = simVec3Maximize(max, p);
    _update();
}

void simBoundingBox::addBox(const simBoundingBox& b) {
    // An empty or flat box adds nothing, not even its position.
    if (!b.isValid()) return;
    min = simVec3Minimize(min, b.min);
    max = simVec3Maximize(max, b.max);
    _update();
}

void simBoundingBox::translate(const simVector3& v) {
    min += v;
    max += v;
    _update();
}

void simBoundingBox::scale(double factor) {
    min = simVector3(static_cast<float>(min.x * factor), static_cast<float>(min.y * factor), static_cast<float>(min.z * factor));
    max = simVector3(static_cast<float>(max.x * factor), static_cast<float>(max.y * factor), static_cast<float>(max.z * factor));
    _update();
}

void simBoundingBox::transform(const simMatrix& m) {
    simVector3 transformed[8];
    // The moved corners are collected first because clear overwrites the corners array.
    for (int i = 0; i < 8; ++i) transformed[i] = simVec3TransformCoord(corners[i], m);
    clear();
    for (const auto& p : transformed) {
        min = simVec3Minimize(min, p);
        max = simVec3Maximize(max, p);
    }
    _update();
}

void simBoundingBox::read(FILE* file) {
    if (!file) return;
    unsigned char bytes[24];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return;
    float v[6];
    for (int i = 0; i < 6; ++i) {
        uint32_t word = static_cast<uint32_t>(bytes[4 * i]) | (static_cast<uint32_t>(bytes[4 * i + 1]) << 8) |
                        (static_cast<uint32_t>(bytes[4 * i + 2]) << 16) | (static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
        // The bit pattern is copied rather than converted, so the word becomes the float it
        // encodes.
        std::memcpy(&v[i], &word, 4);
    }
    set(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void simBoundingBox::_update() {
    corners[0] = simVector3(min.x, min.y, min.z);
    corners[1] = simVector3(max.x, min.y, min.z);
    corners[2] = simVector3(max.x, max.y, min.z);
    corners[3] = simVector3(min.x, max.y, min.z);
    corners[4] = simVector3(min.x, min.y, max.z);
    corners[5] = simVector3(max.x, min.y, max.z);
    corners[6] = simVector3(max.x, max.y, max.z);
    corners[7] = simVector3(min.x, max.y, max.z);
    // A box from (0,0,0) to (6,4,12) gets centre (3,2,6) and radius 7.
    centre = min + (max - min) * 0.5f;
    radius = simVec3Length(max - centre);
}
