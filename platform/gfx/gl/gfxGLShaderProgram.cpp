/*
 * Runs an application's own shaders through the same coordinate conversion as the generated ones.
 * The life of a program is compile, then link, then apply for each draw; compile leaves two stage
 * objects that link consumes, whether it succeeds or not. Locations are cached by name, and values
 * flagged dirty are sent by apply, which needs the program in use.
 */
#include "platform/gfx/gl/gfxGLShaderProgram.h"

#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/gfx/gl/gfxGLProgramBuilder.h"

namespace {

// gfxClipPosition flips y, maps depth 0..w to -w..w and shifts by half a pixel. The line directive
// makes compiler messages count from the application's first line.
const char* const vertexPrelude =
    "#version 330 core\n"
    "uniform vec2 gfx_pixelOffset;\n"
    "vec4 gfxClipPosition(vec4 c) {\n"
    "  return vec4(c.x + c.w * gfx_pixelOffset.x, -c.y + c.w * gfx_pixelOffset.y, 2.0 * c.z - c.w, c.w);\n"
    "}\n"
    "#line 1\n";
const char* const fragmentPrelude = "#version 330 core\n#line 1\n";

}  // namespace

gfxGLShaderProgram::gfxGLShaderProgram(gfxDevice* device, const std::string& vertex, const std::string& fragment)
    : gfxShaderProgram(device, vertex, fragment) {}

gfxGLShaderProgram::~gfxGLShaderProgram() { onDeviceGone(); }

// Also runs from the destructor. The device forgets the program before GL deletes it, and the
// zeroed names keep a second call from deleting anything twice.
void gfxGLShaderProgram::onDeviceGone() {
    if (getDevice()) {
        auto* d = static_cast<gfxGLDevice*>(getDevice());
        d->makeCurrent();
        if (program) {
            d->forgetProgram(this);
            glDeleteProgram(program);
        }
        _deleteShaders();
    }
    program = vertexShader = fragmentShader = 0;
}

void gfxGLShaderProgram::_deleteShaders() {
    if (vertexShader) glDeleteShader(vertexShader);
    if (fragmentShader) glDeleteShader(fragmentShader);
    vertexShader = fragmentShader = 0;
}

bool gfxGLShaderProgram::compile(std::string& errors) {
    vertexShader = gfxGLCompileShader(GL_VERTEX_SHADER, vertexPrelude + vertexSource, errors);
    if (vertexShader) fragmentShader = gfxGLCompileShader(GL_FRAGMENT_SHADER, fragmentPrelude + fragmentSource, errors);
    // fragmentShader is still 0 when the vertex stage failed, so this one test covers both
    // failures and frees a vertex stage left alone.
    if (!fragmentShader) _deleteShaders();
    return fragmentShader != 0;
}

bool gfxGLShaderProgram::link(std::string& errors) {
    if (program) return true;
    if (linkTried || !vertexShader || !fragmentShader) return false;
    linkTried = true;
    size_t before = errors.size();
    program = gfxGLLinkProgram(vertexShader, fragmentShader, errors);
    // A driver may leave its log empty; the caller still gets a reason.
    if (!program && errors.size() == before) errors += "the program did not link\n";
    // The stages are no longer needed either way: a failed link is not tried again.
    _deleteShaders();
    return program != 0;
}

GLint gfxGLShaderProgram::_location(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = glGetUniformLocation(program, name.c_str());
    // A location of -1 is cached as well, so unknown names are not looked up again.
    locations[name] = l;
    return l;
}

void gfxGLShaderProgram::apply(uint32_t width, uint32_t height) {
    // Clip space is 2 wide, so at 800 pixels one pixel is 2 / 800 and the offset 1 / 800 is half
    // of it.
    if (width != lastWidth || height != lastHeight) {
        lastWidth = width;
        lastHeight = height;
        GLint l = _location("gfx_pixelOffset");
        if (l >= 0) glUniform2f(l, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    }
    for (auto& entry : values) {
        value& v = entry.second;
        if (!v.dirty) continue;
        // Cleared even when the program has no such uniform, or the value would be tried at every
        // draw.
        v.dirty = false;
        GLint l = _location(entry.first);
        if (l < 0) continue;
        if (v.type == kindInt) glUniform1i(l, static_cast<GLint>(v.data[0]));
        else if (v.type == kindMatrix) glUniformMatrix4fv(l, 1, GL_FALSE, v.data);
        else if (v.count == 1) glUniform1f(l, v.data[0]);
        else if (v.count == 2) glUniform2fv(l, 1, v.data);
        else if (v.count == 3) glUniform3fv(l, 1, v.data);
        else glUniform4fv(l, 1, v.data);
    }
}
