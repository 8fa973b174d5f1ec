#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/gfx/gl/gfxGLIndexBuffer.h"
#include "platform/gfx/gl/gfxGLVertexBuffer.h"

namespace {
GLuint createBuffer(GLenum target, uint32_t length, uint32_t usage) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    glBindBuffer(target, b);
    glBufferData(target, length, nullptr, (usage & gfxUsage::dynamic) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    return b;
}
void upload(GLenum target, GLuint b, const uint8_t* contents, uint32_t length, uint32_t usage, uint32_t offset,
            uint32_t size, bool discard) {
    glBindBuffer(target, b);
    if (discard) {
        // Orphan the old storage so that draws still using it need not be waited for.
        glBufferData(target, length, nullptr, (usage & gfxUsage::dynamic) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    }
    glBufferSubData(target, offset, size, contents + offset);
}
}  // namespace

gfxGLVertexBuffer::gfxGLVertexBuffer(gfxDevice* d, uint32_t length, uint32_t usage, uint32_t f, uint32_t pool)
    : gfxVertexBuffer(d, length, usage, f, pool) {
    // Dynamic buffers are drawn from their system-memory contents through the device's
    // stream; the others live in a GL buffer updated when unlocked.
    if (usage & gfxUsage::dynamic) return;
    static_cast<gfxGLDevice*>(d)->makeCurrent();
    buffer = createBuffer(GL_ARRAY_BUFFER, length, usage);
}
gfxGLVertexBuffer::~gfxGLVertexBuffer() { onDeviceGone(); }
void gfxGLVertexBuffer::onDeviceGone() {
    if (buffer && getDevice()) {
        static_cast<gfxGLDevice*>(getDevice())->forgetBuffer(buffer);
        glDeleteBuffers(1, &buffer);
    }
    buffer = 0;
}
void gfxGLVertexBuffer::onUnlocked(uint32_t offset, uint32_t size, bool discard) {
    if (!buffer || !getDevice()) return;
    upload(GL_ARRAY_BUFFER, buffer, getContents(), getLength(), getUsage(), offset, size, discard);
}

gfxGLIndexBuffer::gfxGLIndexBuffer(gfxDevice* d, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
    : gfxIndexBuffer(d, length, usage, format, pool) {
    static_cast<gfxGLDevice*>(d)->makeCurrent();
    static_cast<gfxGLDevice*>(d)->bindVertexArray();
    buffer = createBuffer(GL_ELEMENT_ARRAY_BUFFER, length, usage);
}
gfxGLIndexBuffer::~gfxGLIndexBuffer() { onDeviceGone(); }
void gfxGLIndexBuffer::onDeviceGone() {
    if (buffer && getDevice()) {
        static_cast<gfxGLDevice*>(getDevice())->forgetBuffer(buffer);
        glDeleteBuffers(1, &buffer);
    }
    buffer = 0;
}
void gfxGLIndexBuffer::onUnlocked(uint32_t offset, uint32_t size, bool discard) {
    if (!buffer || !getDevice()) return;
    static_cast<gfxGLDevice*>(getDevice())->bindVertexArray();
    upload(GL_ELEMENT_ARRAY_BUFFER, buffer, getContents(), getLength(), getUsage(), offset, size, discard);
}
