#pragma once
#include "platform/gfx/gfxIndexBuffer.h"
#include "platform/gfx/gl/gfxGL.h"
#include "platform/gfx/gl/gfxGLBufferCopy.h"

// An index buffer with a GL buffer object beside its system-memory contents, which
// it lets go once uploaded (see gfxGLBufferCopy).
class gfxGLIndexBuffer : public gfxIndexBuffer {
public:
    gfxGLIndexBuffer(gfxDevice* device, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool);
    ~gfxGLIndexBuffer() override;
    GLuint name() const { return buffer; }
    // Whether the system copy is held now.
    bool holdsContents() const { return !buffer || copy.holds(); }

protected:
    void onUnlocked(uint32_t offset, uint32_t size, bool discard) override;
    void onDeviceGone() override;
    bool onLocking(uint32_t offset, uint32_t size, uint32_t flags) override;

private:
    void _deleteBuffer();
    GLuint buffer = 0;
    gfxGLBufferCopy copy;
};
