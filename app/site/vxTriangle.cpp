/*
 * Fills a triangle's corners either from full data per corner or from bare positions with one
 * colour and stock values.
 */
#include "app/site/vxTriangle.h"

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
    // Corner 0 keeps the (0, 0) of the member's initialiser.
    uv[1][0] = 1;
    uv[2][0] = 1;
    uv[2][1] = 1;
}
