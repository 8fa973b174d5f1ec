/*
 * Wraps a renderbuffer in two steps: the constructor chooses the internal format and reserves a
 * name, and the first call to renderbuffer allocates the storage. Teardown, from the destructor or
 * a departing device, makes the device forget the name before it is deleted.
 */
#include "platform/gfx/gl/gfxGLSurface.h"

#include "platform/gfx/gl/gfxGLDevice.h"

gfxGLSurface::gfxGLSurface(gfxDevice* d, kind type, uint32_t w, uint32_t h, uint32_t format, uint32_t usage,
                           uint32_t pool, gfxTexture* texture, uint32_t face, uint32_t level, uint32_t samples)
    : gfxSurface(d, type, w, h, format, usage, pool, texture, face, level), sampleCount(samples) {
    // Texture levels keep buffer at 0, so the other methods do nothing for them.
    if (type == textureLevel) return;
    static_cast<gfxGLDevice*>(d)->makeCurrent();
    // Depth formats other than d16 and d32 get 24 bits of depth with a stencil; colour formats
    // without a case here keep the RGBA8 default.
    if (type == depthStencil) internal = (format == gfxFmt::d16) ? GL_DEPTH_COMPONENT16
                                       : (format == gfxFmt::d32) ? GL_DEPTH_COMPONENT32
                                       : GL_DEPTH24_STENCIL8;
    else if (format == gfxFmt::r32f) internal = GL_R32F;
    else if (format == gfxFmt::a16b16g16r16f) internal = GL_RGBA16F;
    glGenRenderbuffers(1, &buffer);
}

GLuint gfxGLSurface::renderbuffer() {
    if (stored || !buffer || !getDevice()) return buffer;
    // Set before allocating, so later calls return the name without touching the binding.
    stored = true;
    static_cast<gfxGLDevice*>(getDevice())->makeCurrent();
    const auto w = static_cast<GLsizei>(getWidth()), h = static_cast<GLsizei>(getHeight());
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    if (sampleCount > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(sampleCount), internal, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internal, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return buffer;
}

gfxGLSurface::~gfxGLSurface() { onDeviceGone(); }

void gfxGLSurface::onDeviceGone() {
    if (buffer && getDevice()) {
        static_cast<gfxGLDevice*>(getDevice())->forgetRenderbuffer(buffer);
        glDeleteRenderbuffers(1, &buffer);
    }
    buffer = 0;
}
