#pragma once
#include <cstdint>
#include <cstring>
#include <functional>

// The part of the fixed-function state that changes the generated shader program. Values
// (matrices, colours, fog range, reference values) are uniforms and do not belong here.
struct gfxGLShaderKey {
    uint8_t pretransformed = 0;
    uint8_t hasNormal = 0, hasDiffuse = 0, hasSpecular = 0, hasPointSize = 0;
    uint8_t lighting = 0;
    uint8_t lightType = 0;  // 0 none, else the light type
    uint8_t specularEnable = 0;
    uint8_t specularVarying = 0;  // the interpolated specular colour is read
    uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
    uint8_t fog = 0;
    uint8_t rangeFog = 0;
    uint8_t alphaFunc = 0;  // 0 no alpha test, else the comparison
    uint8_t flat = 0;
    uint8_t clipPlane = 0;
    uint8_t pointSprite = 0;
    struct stage {
        uint8_t colorOp = 0, colorArg0 = 0, colorArg1 = 0, colorArg2 = 0;
        uint8_t alphaOp = 0, alphaArg0 = 0, alphaArg1 = 0, alphaArg2 = 0;
        uint8_t textureType = 0;  // 0 none, 1 2-D, 2 cube
        uint8_t texCoordSet = 0;  // index of the vertex's set, 255 when the vertex has none
        uint8_t texCoordSize = 2;
    } stages[2];

    bool operator==(const gfxGLShaderKey& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};

struct gfxGLShaderKeyHash {
    size_t operator()(const gfxGLShaderKey& k) const {
        const auto* p = reinterpret_cast<const unsigned char*>(&k);
        size_t h = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof(k); ++i) h = (h ^ p[i]) * 1099511628211ull;
        return h;
    }
};
