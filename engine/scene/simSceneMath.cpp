#include "engine/scene/simSceneMath.h"

namespace sceneMath {

simMatrix inverseOrIdentity(const simMatrix& m) {
    simMatrix out;
    if (!simMatrixInverse(out, m)) return simMatrix();
    return out;
}

void box::clear() {
    min = {100000.0f, 100000.0f, 100000.0f};
    max = {-100000.0f, -100000.0f, -100000.0f};
}

void box::set(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
    min = {minX, minY, minZ};
    max = {maxX, maxY, maxZ};
    recompute();
}

void box::addPoint(const simVector3& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
    recompute();
}

void box::scale(double factor) {
    min = {static_cast<float>(min.x * factor), static_cast<float>(min.y * factor), static_cast<float>(min.z * factor)};
    max = {static_cast<float>(max.x * factor), static_cast<float>(max.y * factor), static_cast<float>(max.z * factor)};
    recompute();
}

void box::transform(const simMatrix& m) {
    simVector3 transformed[8];
    for (int i = 0; i < 8; ++i) transformed[i] = simVec3TransformCoord(corners[i], m);
    clear();
    for (const simVector3& p : transformed) {
        min = simVec3Minimize(min, p);
        max = simVec3Maximize(max, p);
    }
    recompute();
}

void box::recompute() {
    corners[0] = {min.x, min.y, min.z};
    corners[1] = {max.x, min.y, min.z};
    corners[2] = {max.x, max.y, min.z};
    corners[3] = {min.x, max.y, min.z};
    corners[4] = {min.x, min.y, max.z};
    corners[5] = {max.x, min.y, max.z};
    corners[6] = {max.x, max.y, max.z};
    corners[7] = {min.x, max.y, max.z};
    centre = min + (max - min) * 0.5f;
    radius = simVec3Length(max - centre);
}

}  // namespace sceneMath
