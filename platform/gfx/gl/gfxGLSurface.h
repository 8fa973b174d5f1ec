#pragma once
#include "platform/gfx/gfxSurface.h"
#include "platform/gfx/gl/gfxGL.h"

// A back buffer, render target or depth-stencil surface held in a GL renderbuffer; texture
// levels use their texture's object. The renderbuffer's storage is made the first time the
// renderbuffer is asked for (to attach it or to copy from it): a surface that is never drawn
// into, such as the depth surface of a target nothing is drawn to yet, costs no memory.
class gfxGLSurface : public gfxSurface {
public:
    gfxGLSurface(gfxDevice* device, kind type, uint32_t width, uint32_t height, uint32_t format, uint32_t usage,
                 uint32_t pool, gfxTexture* texture, uint32_t face, uint32_t level, uint32_t samples);
    ~gfxGLSurface() override;
    GLuint renderbuffer();
    // Whether the renderbuffer's storage has been made.
    bool hasStorage() const { return stored; }
    uint32_t samples() const { return sampleCount; }

protected:
    void onDeviceGone() override;

private:
    GLuint buffer = 0;
    GLenum internal = GL_RGBA8;
    uint32_t sampleCount = 0;
    bool stored = false;
};
