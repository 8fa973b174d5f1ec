#pragma once
#include "platform/gfx/gfxVertexBuffer.h"
#include "platform/gfx/gl/gfxGL.h"

// A vertex buffer with a GL buffer object beside its system-memory contents.
class gfxGLVertexBuffer : public gfxVertexBuffer {
public:
    gfxGLVertexBuffer(gfxDevice* device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool);
    ~gfxGLVertexBuffer() override;
    GLuint name() const { return buffer; }

protected:
    void onUnlocked(uint32_t offset, uint32_t size, bool discard) override;
    void onDeviceGone() override;

private:
    GLuint buffer = 0;
};
