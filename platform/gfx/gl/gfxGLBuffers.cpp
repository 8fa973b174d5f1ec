/*
 * Ties vertex and index buffers to GL buffer objects and manages when their system copies may go.
 * Construction fills the GL object with zeros and drops the copy; a lock brings it back through
 * gfxGLBufferCopy, and the unlock uploads the written range and may drop it again. The device's
 * context is made current before creation and read-back. Dynamic vertex buffers are the exception:
 * they get no GL object and stay in system memory.
 */
#include <vector>

#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/gfx/gl/gfxGLIndexBuffer.h"
#include "platform/gfx/gl/gfxGLVertexBuffer.h"

namespace {
// A GL buffer holding the new buffer's zeros. Bound through the device, which keeps a record
// of its bindings.
GLuint createBuffer(gfxDevice* device, GLenum target, const gfxZeroBytes& zeros, uint32_t usage) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    // The cast is unchecked, so the device passed in must be a gfxGLDevice.
    static_cast<gfxGLDevice*>(device)->bindBuffer(target, b);
    glBufferData(target, static_cast<GLsizeiptr>(zeros.size()), zeros.empty() ? nullptr : zeros.data(),
                 (usage & gfxUsage::dynamic) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    return b;
}
// contents is the start of the whole copy, not of the range: offset is applied to both source and
// destination.
void upload(gfxDevice* device, GLenum target, GLuint b, const uint8_t* contents, uint32_t length, uint32_t usage,
            uint32_t offset, uint32_t size, bool discard) {
    static_cast<gfxGLDevice*>(device)->bindBuffer(target, b);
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
    // stream, so they keep their contents; the others let them go once GL holds them.
    if (usage & gfxUsage::dynamic) return;
    static_cast<gfxGLDevice*>(d)->makeCurrent();
    buffer = createBuffer(d, GL_ARRAY_BUFFER, _contents(), usage);
    // Only after glBufferData has read the zeros, as this frees them. The first lock then gets
    // fresh zeros without a read-back.
    copy.created(_contents());
}
gfxGLVertexBuffer::~gfxGLVertexBuffer() { _deleteBuffer(); }
void gfxGLVertexBuffer::onDeviceGone() {
    // Locks still work without a device: bring the contents back while GL has them.
    if (buffer && getDevice()) {
        static_cast<gfxGLDevice*>(getDevice())->makeCurrent();
        copy.restore(buffer, _contents(), getLength());
    }
    _deleteBuffer();
}
void gfxGLVertexBuffer::_deleteBuffer() {
    if (buffer && getDevice()) {
        // GL may give a deleted name to a new buffer, so the device must drop it from its binding
        // record first. Zeroing the name below makes a second call, such as the destructor's after
        // onDeviceGone, harmless.
        static_cast<gfxGLDevice*>(getDevice())->forgetBuffer(buffer);
        glDeleteBuffers(1, &buffer);
    }
    buffer = 0;
}
bool gfxGLVertexBuffer::onLocking(uint32_t, uint32_t, uint32_t) {
    // Dynamic buffers leave here each time, since their copy is never let go.
    if (copy.holds()) return true;
    if (getDevice()) static_cast<gfxGLDevice*>(getDevice())->makeCurrent();
    // Without a device, this fails only if the bytes were in GL alone; a buffer never written
    // still gets its zeros.
    return copy.restore(getDevice() ? buffer : 0, _contents(), getLength());
}
void gfxGLVertexBuffer::onUnlocked(uint32_t offset, uint32_t size, bool discard) {
    if (!buffer || !getDevice()) return;
    // Discarding replaces the GL storage, so bytes outside the range become undefined there. If
    // the copy is about to go, they must be uploaded too or they would be lost.
    if (copy.mustUploadWhole(discard)) {
        offset = 0;
        size = getLength();
    }
    upload(getDevice(), GL_ARRAY_BUFFER, buffer, getContents(), getLength(), getUsage(), offset, size, discard);
    copy.uploaded(_contents());
}

// Unlike vertex buffers, dynamic index buffers also get a GL object; the usage changes only the
// hint given to GL.
gfxGLIndexBuffer::gfxGLIndexBuffer(gfxDevice* d, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
    : gfxIndexBuffer(d, length, usage, format, pool) {
    static_cast<gfxGLDevice*>(d)->makeCurrent();
    buffer = createBuffer(d, GL_ELEMENT_ARRAY_BUFFER, _contents(), usage);
    copy.created(_contents());
}
gfxGLIndexBuffer::~gfxGLIndexBuffer() { _deleteBuffer(); }
void gfxGLIndexBuffer::onDeviceGone() {
    if (buffer && getDevice()) {
        static_cast<gfxGLDevice*>(getDevice())->makeCurrent();
        // Has to precede _deleteBuffer, which destroys the object being read.
        copy.restore(buffer, _contents(), getLength());
    }
    _deleteBuffer();
}
void gfxGLIndexBuffer::_deleteBuffer() {
    if (buffer && getDevice()) {
        static_cast<gfxGLDevice*>(getDevice())->forgetBuffer(buffer);
        glDeleteBuffers(1, &buffer);
    }
    buffer = 0;
}
bool gfxGLIndexBuffer::onLocking(uint32_t, uint32_t, uint32_t) {
    if (copy.holds()) return true;
    if (getDevice()) static_cast<gfxGLDevice*>(getDevice())->makeCurrent();
    return copy.restore(getDevice() ? buffer : 0, _contents(), getLength());
}
void gfxGLIndexBuffer::onUnlocked(uint32_t offset, uint32_t size, bool discard) {
    if (!buffer || !getDevice()) return;
    // With a length of 600, a discarding lock of 60 bytes at 120 uploads all 600 unless the copy
    // is kept; without discard, only those 60 go.
    if (copy.mustUploadWhole(discard)) {
        offset = 0;
        size = getLength();
    }
    upload(getDevice(), GL_ELEMENT_ARRAY_BUFFER, buffer, getContents(), getLength(), getUsage(), offset, size, discard);
    // Comes after the upload, which reads from the copy this may free.
    copy.uploaded(_contents());
}
