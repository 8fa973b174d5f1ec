#include "platform/gfx/gl/gfxGLSurface.h"

#include "platform/gfx/gl/gfxGLDevice.h"

gfxGLSurface::gfxGLSurface(gfxDevice* d, kind type, uint32_t w, uint32_t h, uint32_t format, uint32_t usage,
                           uint32_t pool, gfxTexture* texture, uint32_t face, uint32_t level, uint32_t samples)
    : gfxSurface(d, type, w, h, format, usage, pool, texture, face, level), sampleCount(samples) {
    if (type == textureLevel) return;
    static_cast<gfxGLDevice*>(d)->makeCurrent();
    GLenum internal = GL_RGBA8;
    if (type == depthStencil) internal = (format == gfxFmt::d16) ? GL_DEPTH_COMPONENT16
                                       : (format == gfxFmt::d32) ? GL_DEPTH_COMPONENT32
                                       : GL_DEPTH24_STENCIL8;
    else if (format == gfxFmt::r32f) internal = GL_R32F;
    else if (format == gfxFmt::a16b16g16r16f) internal = GL_RGBA16F;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samples), internal,
                                         static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

gfxGLSurface::~gfxGLSurface() { onDeviceGone(); }

void gfxGLSurface::onDeviceGone() {
    if (buffer && getDevice()) {
        static_cast<gfxGLDevice*>(getDevice())->forgetRenderbuffer(buffer);
        glDeleteRenderbuffers(1, &buffer);
    }
    buffer = 0;
}
