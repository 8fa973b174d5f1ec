#pragma once
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/gl/gfxGL.h"

// A texture with its GL texture object; levels are uploaded when unlocked. Once uploaded, a
// level's system copy is let go (GL keeps the pixels for the context's whole life, resets
// included) and read back from GL when the level is locked again. A level that had to be read
// back keeps its copy from then on (as do the levels of formats GL cannot hold): a texture
// locked again and again (each frame) costs one read-back, then locks as fast as ever, while
// the many written once (files, glyph atlases) keep nothing.
//
// A texture that is not a render target starts all zeros without GL storage: a level gets its
// storage at its first upload, from the pixels written into it, and the levels not yet written
// get zeros when the texture is first used (sampled, attached, given mip levels). Loading a file
// so costs one upload of each level instead of its zeros and then its pixels.
//
// A render-target texture starts all zeros. Until something draws into it, copies from or into
// it, locks it or makes its mip levels, GL holds one zero texel per face in its place, which
// samples exactly as the zeros of the whole size would: a target that is sampled but never
// drawn into (the water's ripple texture while nothing touches the water) costs no memory.
class gfxGLTexture : public gfxTexture {
public:
    gfxGLTexture(gfxDevice* device, bool cube, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                 uint32_t format, uint32_t pool);
    ~gfxGLTexture() override;
    GLuint name() const { return texture; }
    GLenum target() const { return isCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }
    void generateMipSubLevels() override;
    // Gives GL the texture's storage at its whole size, if it holds the single zero texel of a
    // render target that nothing has drawn into yet. Called before the texture is attached (to
    // draw into it or copy from or into it), locked or given mip levels.
    void makeStorage();
    // Gives GL zeros for the levels that have no storage yet (never written). Called before GL
    // uses the texture: before it is bound for drawing, attached or given mip levels.
    void storeUnwritten() {
        if (unwritten) _storeUnwritten();
    }
    // Whether GL holds the texture at its whole size.
    bool hasStorage() const { return !placeholder; }
    // GL wrote the level itself (a blit into it): a system copy of it is out of date.
    void contentChanged(uint32_t face, uint32_t level);
    // Whether the level's pixels are held in system memory now.
    bool holdsCopy(uint32_t face, uint32_t level) const { return states[face * getLevelCount() + level].state == held; }

    // The GL internal format, pixel format and type of a device format (false: not drawable).
    static bool glFormatOf(uint32_t format, GLenum& internal, GLenum& pixels, GLenum& type);

protected:
    void onUnlocked(uint32_t face, uint32_t level, bool readOnly) override;
    bool onLocking(uint32_t face, uint32_t level, uint32_t flags) override;
    void onDeviceGone() override;

private:
    enum copyState : uint8_t {
        held,      // the system copy is there and matches GL (or is about to be uploaded)
        zero,      // let go; GL holds the zeros the texture was created with
        inDevice,  // let go; GL holds the pixels
    };
    struct levelCopy {
        copyState state = held;
        bool keep = false;    // the copy stays after uploads
        bool stored = false;  // GL holds storage for the level (its pixels or zeros)
    };
    // Uploads the level's system copy, or, given zeros (at least the level's size), those.
    void _upload(uint32_t face, uint32_t level, const uint8_t* zeros = nullptr);
    void _letGo(uint32_t face, uint32_t level, copyState state);
    bool _readBack(uint32_t face, uint32_t level);
    void _deleteTexture();
    void _subLevelsGenerated();
    void _uploadPlaceholder(GLenum internal, GLenum pixels, GLenum type);
    void _storeUnwritten();
    void _uploadUnwrittenZeros();  // with the texture bound
    GLuint texture = 0;
    bool placeholder = false;
    bool unwritten = false;  // some level has no GL storage yet
    std::vector<levelCopy> states;  // face * levels + level
};
