#pragma once
#include <string>
#include <unordered_map>

#include "platform/gfx/gl/gfxGL.h"
#include "platform/gfx/gl/gfxGLShaderKey.h"

// Emulates the fixed-function pipeline: builds a GLSL 330 program for each state key on
// first use and keeps it. Uniform locations are looked up once per program.
class gfxGLShaderCache {
public:
    enum uniformId {
        uWorldViewProj, uWorld, uWorldView, uCameraPos, uPixelOffset, uViewportRect,
        uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive, uMatPower, uGlobalAmbient,
        uLightDiffuse, uLightSpecular, uLightAmbient, uLightPosition, uLightDirection, uLightAttenuation, uLightSpot,
        uFogRange, uFogColour, uTextureFactor, uAlphaRef, uClipPlane, uPointSize, uTexture0, uTexture1,
        uniformCount
    };
    struct program {
        GLuint name = 0;
        GLint uniforms[uniformCount] = {};
        // What each uniform last received, so unchanged values are not sent again.
        float values[uniformCount][16] = {};
        bool sent[uniformCount] = {};
    };

    ~gfxGLShaderCache();
    // The program of the key, built when first asked for; null when it does not compile.
    program* get(const gfxGLShaderKey& key);
    void clear();
    // Uniform values were changed outside the cache: send every value again.
    void forgetUniforms();
    size_t size() const { return programs.size(); }
    // The text of the last program that failed to build (empty when the last one built).
    const std::string& lastError() const { return error; }
    // A program built elsewhere on this context failed: its text becomes the last error.
    void noteError(const std::string& text) { error = text; }

    static std::string vertexSource(const gfxGLShaderKey& key);
    static std::string fragmentSource(const gfxGLShaderKey& key);

private:
    std::unordered_map<gfxGLShaderKey, program, gfxGLShaderKeyHash> programs;
    std::string error;
};
