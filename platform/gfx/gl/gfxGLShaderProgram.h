#pragma once
#include <string>
#include <unordered_map>

#include "platform/gfx/gfxShaderProgram.h"
#include "platform/gfx/gl/gfxGL.h"

// An application program built for GL: the layer's prelude (version line and
// gfxClipPosition) goes before each source; uniform values reach GL when it draws.
class gfxGLShaderProgram : public gfxShaderProgram {
public:
    gfxGLShaderProgram(gfxDevice* device, const std::string& vertex, const std::string& fragment);
    ~gfxGLShaderProgram() override;
    bool build(std::string& errors);
    GLuint name() const { return program; }
    // Sends the values changed since the last draw (the program is in use).
    void apply(uint32_t viewportWidth, uint32_t viewportHeight);

protected:
    void onDeviceGone() override;

private:
    GLint _location(const std::string& name);
    GLuint program = 0;
    std::unordered_map<std::string, GLint> locations;
    uint32_t lastWidth = 0, lastHeight = 0;
};
