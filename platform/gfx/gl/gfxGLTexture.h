#pragma once
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/gl/gfxGL.h"

// A texture with its GL texture object; levels are uploaded when unlocked.
class gfxGLTexture : public gfxTexture {
public:
    gfxGLTexture(gfxDevice* device, bool cube, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                 uint32_t format, uint32_t pool);
    ~gfxGLTexture() override;
    GLuint name() const { return texture; }
    GLenum target() const { return isCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }
    void generateMipSubLevels() override;

    // The GL internal format, pixel format and type of a device format (false: not drawable).
    static bool glFormatOf(uint32_t format, GLenum& internal, GLenum& pixels, GLenum& type);

protected:
    void onUnlocked(uint32_t face, uint32_t level, bool readOnly) override;
    void onDeviceGone() override;

private:
    void _upload(uint32_t face, uint32_t level);
    GLuint texture = 0;
};
