#pragma once
#include <string>
#include <unordered_map>

#include "platform/gfx/gfxShaderProgram.h"
#include "platform/gfx/gl/gfxGL.h"

// An application program built for GL: the layer's prelude (version line and
// gfxClipPosition) goes before each source; uniform values reach GL when it draws. Both
// stages are compiled when the program is made (source errors show there); they are linked
// when the program first draws, since most programs are loaded but seldom or never drawn with.
class gfxGLShaderProgram : public gfxShaderProgram {
public:
    gfxGLShaderProgram(gfxDevice* device, const std::string& vertex, const std::string& fragment);
    ~gfxGLShaderProgram() override;
    // Compiles both stages; false with the compiler's text in errors.
    bool compile(std::string& errors);
    // Links the compiled stages unless that was done or tried before; false when the program
    // cannot be used, with the linker's text in errors the first time.
    bool link(std::string& errors);
    bool isLinked() const { return program != 0; }
    GLuint name() const { return program; }
    // Sends the values changed since the last draw (the program is in use).
    void apply(uint32_t viewportWidth, uint32_t viewportHeight);

protected:
    void onDeviceGone() override;

private:
    GLint _location(const std::string& name);
    void _deleteShaders();
    GLuint program = 0;
    GLuint vertexShader = 0, fragmentShader = 0;
    bool linkTried = false;
    std::unordered_map<std::string, GLint> locations;
    uint32_t lastWidth = 0, lastHeight = 0;
};
