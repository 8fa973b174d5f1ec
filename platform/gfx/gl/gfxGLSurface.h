#pragma once
#include "platform/gfx/gfxSurface.h"
#include "platform/gfx/gl/gfxGL.h"

// A back buffer, render target or depth-stencil surface held in a GL renderbuffer; texture
// levels use their texture's object.
class gfxGLSurface : public gfxSurface {
public:
    gfxGLSurface(gfxDevice* device, kind type, uint32_t width, uint32_t height, uint32_t format, uint32_t usage,
                 uint32_t pool, gfxTexture* texture, uint32_t face, uint32_t level, uint32_t samples);
    ~gfxGLSurface() override;
    GLuint renderbuffer() const { return buffer; }
    uint32_t samples() const { return sampleCount; }

protected:
    void onDeviceGone() override;

private:
    GLuint buffer = 0;
    uint32_t sampleCount = 0;
};
