#pragma once
#include "platform/gfx/gfxIndexBuffer.h"
#include "platform/gfx/gl/gfxGL.h"

// An index buffer with a GL buffer object beside its system-memory contents.
class gfxGLIndexBuffer : public gfxIndexBuffer {
public:
    gfxGLIndexBuffer(gfxDevice* device, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool);
    ~gfxGLIndexBuffer() override;
    GLuint name() const { return buffer; }

protected:
    void onUnlocked(uint32_t offset, uint32_t size, bool discard) override;
    void onDeviceGone() override;

private:
    GLuint buffer = 0;
};
