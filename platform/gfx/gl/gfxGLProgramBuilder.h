#pragma once
#include <string>

#include "platform/gfx/gl/gfxGL.h"

// Compiles a vertex and a fragment shader and links them into a program. Returns the program,
// or 0 with the compiler's or linker's text appended to errors.
GLuint gfxGLBuildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& errors);
// One stage: the shader, or 0 with the compiler's text appended to errors.
GLuint gfxGLCompileShader(GLenum type, const std::string& source, std::string& errors);
// Links two compiled stages (which stay the caller's): the program, or 0 with the linker's
// text appended to errors.
GLuint gfxGLLinkProgram(GLuint vertexShader, GLuint fragmentShader, std::string& errors);
