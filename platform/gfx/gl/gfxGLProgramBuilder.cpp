/*
 * Turns GLSL text into GL objects: one function compiles a stage, one links two stages, and one
 * runs both steps and deletes the stages afterwards. A failure returns 0, adds the driver's log to
 * errors and deletes the failed object. A GL context must be current.
 */
#include "platform/gfx/gl/gfxGLProgramBuilder.h"

GLuint gfxGLCompileShader(GLenum type, const std::string& source, std::string& errors) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log is cut at 4095 characters, and the zeroed last byte ends the string.
        char log[4096] = {};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        errors += log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint gfxGLLinkProgram(GLuint vs, GLuint fs, std::string& errors) {
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Once detached, a stage is freed as soon as its owner deletes it instead of living on with
    // the program.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
        errors += log;
        glDeleteProgram(program);
        program = 0;
    }
    return program;
}

GLuint gfxGLBuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& errors) {
    GLuint program = 0;
    GLuint vs = gfxGLCompileShader(GL_VERTEX_SHADER, vertexSource, errors);
    // A failed vertex stage skips the fragment stage, so one call adds the compiler log of one
    // stage at most.
    GLuint fs = vs ? gfxGLCompileShader(GL_FRAGMENT_SHADER, fragmentSource, errors) : 0;
    if (vs && fs) program = gfxGLLinkProgram(vs, fs, errors);
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}
