#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/gfxResource.h"
#include "platform/gfx/math/simMatrix.h"

// A program of the application's own (the engine's effects): GLSL 330 vertex and fragment
// sources without their #version line. While it is set on the device it replaces the
// fixed-function emulation; render states, textures, viewport and targets still apply.
//
// Conventions of the sources:
// - Attributes: location 0 position, 1 normal, 2 diffuse colour, 3 specular colour, 4 point
//   size, 5 + n texture-coordinate set n (n = 0..7).
// - Matrices are the system's row-major ones: write `m * v` in GLSL for the system's `v * m`.
// - The vertex shader passes its clip position (depth 0..w) through gfxClipPosition(), which
//   the layer provides: it places pixel centres and rows as the device model does.
// - Sampler uniforms name texture stages with setInt(name, stage).
// Uniform values are kept by the program and reach GL when it draws.
class gfxShaderProgram : public gfxResource {
public:
    void setFloat(const std::string& name, float value) { _set(name, &value, 1, kindFloat); }
    void setVector(const std::string& name, const simVector4& v) { _set(name, &v.x, 4, kindFloat); }
    void setVector(const std::string& name, const float* values, int count) { _set(name, values, count, kindFloat); }
    void setMatrix(const std::string& name, const simMatrix& m) { _set(name, m.data(), 16, kindMatrix); }
    void setInt(const std::string& name, int value) {
        float f = static_cast<float>(value);
        _set(name, &f, 1, kindInt);
    }
    bool hasValue(const std::string& name) const { return values.count(name) != 0; }
    const std::string& getVertexSource() const { return vertexSource; }
    const std::string& getFragmentSource() const { return fragmentSource; }

    enum kind { kindFloat, kindInt, kindMatrix };
    struct value {
        float data[16];
        int count;
        kind type;
        bool dirty;
    };

protected:
    gfxShaderProgram(gfxDevice* device, const std::string& vertex, const std::string& fragment)
        : gfxResource(device, 1 /* managed: survives a reset */, 0), vertexSource(vertex), fragmentSource(fragment) {}
    friend class gfxDevice;
    void _set(const std::string& name, const float* data, int count, kind type);

    std::map<std::string, value> values;
    std::string vertexSource, fragmentSource;
};
