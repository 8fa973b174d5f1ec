#include "platform/gfx/gl/gfxGLBufferCopy.h"

void gfxGLBufferCopy::created(gfxZeroBytes& contents) {
    gfxZeroBytes().swap(contents);
    state = zero;
}

bool gfxGLBufferCopy::restore(GLuint buffer, gfxZeroBytes& contents, uint32_t length) {
    if (state == held) return true;
    if (state == zero) {
        gfxZeroBytes(length).swap(contents);
        state = held;
        return true;
    }
    if (!buffer) return false;
    gfxZeroBytes bytes(length);
    // The copy-read target leaves the array and element bindings the device tracks alone.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(length), bytes.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    contents.swap(bytes);
    state = held;
    // Locked again after its upload: likely to be locked again, so the copy stays.
    keep = true;
    return true;
}

void gfxGLBufferCopy::uploaded(gfxZeroBytes& contents) {
    if (keep) return;
    gfxZeroBytes().swap(contents);
    state = inDevice;
}
