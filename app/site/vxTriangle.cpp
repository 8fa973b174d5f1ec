#include "app/site/vxTriangle.h"

#include <cstring>

vxTriangle::vxTriangle(const simVector3 positions[3], const simVector3 normals[3], const float uvs[3][2],
                       const int32_t colours[3]) {
    for (int i = 0; i < 3; ++i) {
        position[i] = positions[i];
        normal[i] = normals[i];
        uv[i][0] = uvs[i][0];
        uv[i][1] = uvs[i][1];
        colour[i] = colours[i];
    }
}

vxTriangle::vxTriangle(const simVector3& a, const simVector3& b, const simVector3& c, int32_t c0) {
    position[0] = a;
    position[1] = b;
    position[2] = c;
    for (int i = 0; i < 3; ++i) {
        normal[i] = simVector3(0, 1, 0);
        colour[i] = c0;
    }
    uv[1][0] = 1;
    uv[2][0] = 1;
    uv[2][1] = 1;
}

static void putFloat(std::vector<unsigned char>& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

void vxTriangle::appendRecord(std::vector<unsigned char>& out) const {
    for (const auto& p : position) {
        putFloat(out, p.x);
        putFloat(out, p.y);
        putFloat(out, p.z);
    }
    for (const auto& n : normal) {
        putFloat(out, n.x);
        putFloat(out, n.y);
        putFloat(out, n.z);
    }
    for (const auto& t : uv) {
        putFloat(out, t[0]);
        putFloat(out, t[1]);
    }
    for (int32_t c : colour)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(uint32_t(c) >> (8 * i)));
}

std::vector<unsigned char> vxTriangleRecords(const std::vector<vxTriangle>& triangles) {
    std::vector<unsigned char> out;
    out.reserve(triangles.size() * vxTriangle::recordSize);
    for (const auto& t : triangles) t.appendRecord(out);
    return out;
}
