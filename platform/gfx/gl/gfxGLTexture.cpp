/*
 * Keeps lockable textures in GL while holding as few system-memory copies as possible. Each level
 * is in one of three states: held in memory, known to be zero, or present in the device alone.
 * Locking brings the bytes back, unlocking uploads them and usually lets them go again, and a
 * level that had to be read back keeps its copy from then on. Render targets start with a
 * one-texel placeholder until real storage is needed. GL work here binds on unit 7 and then tells
 * the device that its record of bindings is out of date.
 */
#include "platform/gfx/gl/gfxGLTexture.h"

#include <algorithm>

#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/gfxZeroBytes.h"
#include "platform/gfx/gl/gfxGLDevice.h"

// Maps a format to the three values GL uploads need. pixels is 0 for compressed formats, which
// have no pixel layout. On false, internal and pixels are left unset and must not be read.
bool gfxGLTexture::glFormatOf(uint32_t format, GLenum& internal, GLenum& pixels, GLenum& type) {
    type = GL_UNSIGNED_BYTE;
    switch (format) {
        case gfxFmt::a8r8g8b8: case gfxFmt::x8r8g8b8: internal = GL_RGBA8; pixels = GL_BGRA; return true;
        case gfxFmt::a8b8g8r8: internal = GL_RGBA8; pixels = GL_RGBA; return true;
        case gfxFmt::r8g8b8: internal = GL_RGB8; pixels = GL_BGR; return true;
        case gfxFmt::r5g6b5: internal = GL_RGB565; pixels = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; return true;
        // The reversed type puts the first component, blue, in the low bits and alpha in the top
        // bit, which matches the 16-bit layout with alpha first.
        case gfxFmt::a1r5g5b5: case gfxFmt::x1r5g5b5:
            internal = GL_RGB5_A1; pixels = GL_BGRA; type = GL_UNSIGNED_SHORT_1_5_5_5_REV; return true;
        case gfxFmt::a4r4g4b4: internal = GL_RGBA4; pixels = GL_BGRA; type = GL_UNSIGNED_SHORT_4_4_4_4_REV; return true;
        // Both formats are stored as one red channel; the constructor's swizzle makes them read
        // differently.
        case gfxFmt::a8: case gfxFmt::l8: internal = GL_R8; pixels = GL_RED; return true;
        case gfxFmt::a8l8: internal = GL_RG8; pixels = GL_RG; return true;
        case gfxFmt::r32f: internal = GL_R32F; pixels = GL_RED; type = GL_FLOAT; return true;
        case gfxFmt::a16b16g16r16f: internal = GL_RGBA16F; pixels = GL_RGBA; type = GL_HALF_FLOAT; return true;
        case gfxFmt::dxt1: internal = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT; pixels = 0; return true;
        case gfxFmt::dxt3: internal = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT; pixels = 0; return true;
        case gfxFmt::dxt5: internal = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT; pixels = 0; return true;
        default: return false;
    }
}

namespace {

bool drawableFormat(uint32_t format) {
    GLenum internal, pixels, type;
    return gfxGLTexture::glFormatOf(format, internal, pixels, type);
}

}  // namespace

// A format GL holds starts without system copies and without GL storage: a level gets its
// storage from its first upload, of the pixels written into it, and one that is used before it
// was written gets zeros then (storeUnwritten), so that it reads as zeros as before.
gfxGLTexture::gfxGLTexture(gfxDevice* d, bool cube, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage,
                           uint32_t format, uint32_t pool)
    : gfxTexture(d, cube, w, h, levels, usage, format, pool, !drawableFormat(format)) {
    auto* device = static_cast<gfxGLDevice*>(d);
    device->makeCurrent();
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE7);  // a unit the fixed-function emulation never samples
    glBindTexture(target(), texture);
    glTexParameteri(target(), GL_TEXTURE_BASE_LEVEL, 0);
    // Limits sampling to the levels that exist. Without this, a texture with a shortened mip chain
    // would be incomplete.
    glTexParameteri(target(), GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(getLevelCount()) - 1);
    // Swizzles recreate formats GL stores in fewer or other channels. A stored 0.5 reads as (0, 0,
    // 0, 0.5) for a8 and as (0.5, 0.5, 0.5, 1) for l8; the x formats read alpha as 1.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (format == gfxFmt::x8r8g8b8 || format == gfxFmt::x1r5g5b5) swizzle[3] = GL_ONE;
    if (format == gfxFmt::a8) { swizzle[0] = swizzle[1] = swizzle[2] = GL_ZERO; swizzle[3] = GL_RED; }
    if (format == gfxFmt::l8) { swizzle[0] = swizzle[1] = swizzle[2] = GL_RED; swizzle[3] = GL_ONE; }
    if (format == gfxFmt::a8l8) { swizzle[0] = swizzle[1] = swizzle[2] = GL_RED; swizzle[3] = GL_GREEN; }
    glTexParameteriv(target(), GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    GLenum internal, pixels, type;
    const bool drawable = glFormatOf(format, internal, pixels, type);
    if (isRenderTarget() && drawable) _uploadPlaceholder(internal, pixels, type);
    glBindTexture(target(), 0);
    device->invalidateTextureBindings();
    // Only a format GL cannot hold keeps its copies from the start (dynamic usage says nothing
    // here: every lockable default-pool texture has it); the others' levels read as zeros.
    states.resize(static_cast<size_t>(getFaceCount()) * getLevelCount());
    bool keep = !drawable;
    // True while some level may still lack GL storage. Render targets are excluded because the
    // placeholder and makeStorage take care of them.
    unwritten = drawable && !isRenderTarget();
    for (uint32_t f = 0; f < getFaceCount(); ++f)
        for (uint32_t l = 0; l < getLevelCount(); ++l) {
            // Levels are stored face by face: with 4 levels, face 2 level 1 is entry 9.
            levelCopy& c = states[f * getLevelCount() + l];
            c.keep = keep;
            c.stored = !unwritten;
            // A level known to be zero needs no bytes in memory; onLocking recreates them.
            if (!keep && !isRenderTarget()) _letGo(f, l, zero);
        }
}

// Deletes without reading anything back, unlike onDeviceGone, since the copies are about to
// disappear as well.
gfxGLTexture::~gfxGLTexture() { _deleteTexture(); }

void gfxGLTexture::_uploadPlaceholder(GLenum internal, GLenum pixels, GLenum type) {
    // Level 0 alone, one texel: the texture stays complete with a single level.
    glTexParameteri(target(), GL_TEXTURE_MAX_LEVEL, 0);
    // Sixteen bytes cover one texel of any uncompressed format listed above, the largest being 8
    // bytes.
    const uint8_t zeros[16] = {};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t f = 0; f < getFaceCount(); ++f) {
        GLenum t = isCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + f : GL_TEXTURE_2D;
        glTexImage2D(t, 0, static_cast<GLint>(internal), 1, 1, 0, pixels ? pixels : GL_RGBA, type, zeros);
    }
    placeholder = true;
}

void gfxGLTexture::makeStorage() {
    // Does nothing unless a placeholder is in place, so callers may call it at any time.
    if (!placeholder || !texture || !getDevice()) return;
    placeholder = false;
    auto* device = static_cast<gfxGLDevice*>(getDevice());
    device->makeCurrent();
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(target(), texture);
    // The placeholder limited the texture to level 0, so the full range is restored along with the
    // storage.
    glTexParameteri(target(), GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(getLevelCount()) - 1);
    for (uint32_t f = 0; f < getFaceCount(); ++f)
        for (uint32_t l = 0; l < getLevelCount(); ++l) _upload(f, l);
    glBindTexture(target(), 0);
    device->invalidateTextureBindings();
}

// For callers that have not bound the texture. onUnlocked has it bound already and calls
// _uploadUnwrittenZeros directly.
void gfxGLTexture::_storeUnwritten() {
    if (!texture || !getDevice()) return;
    auto* device = static_cast<gfxGLDevice*>(getDevice());
    device->makeCurrent();
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(target(), texture);
    _uploadUnwrittenZeros();
    glBindTexture(target(), 0);
    device->invalidateTextureBindings();
}

void gfxGLTexture::_uploadUnwrittenZeros() {
    unwritten = false;
    // One block of zeros as large as the largest level without storage, for all of them.
    size_t largest = 0;
    for (uint32_t f = 0; f < getFaceCount(); ++f)
        for (uint32_t l = 0; l < getLevelCount(); ++l)
            if (!states[f * getLevelCount() + l].stored)
                largest = std::max<size_t>(largest, gfxFormat::levelSize(getFormat(), getWidth(l), getHeight(l)));
    // Levels that were written keep their pixels; the others share this one block, which is sized
    // for the largest of them.
    const gfxZeroBytes zeros(largest);
    for (uint32_t f = 0; f < getFaceCount(); ++f)
        for (uint32_t l = 0; l < getLevelCount(); ++l)
            if (!states[f * getLevelCount() + l].stored) _upload(f, l, zeros.data());
}

void gfxGLTexture::onDeviceGone() {
    // Locks still work without a device (unlocks no longer upload): bring every copy back
    // while GL still has the pixels.
    if (texture && !isRenderTarget()) {
        for (uint32_t f = 0; f < getFaceCount(); ++f)
            for (uint32_t l = 0; l < getLevelCount(); ++l) {
                // A locked level already has its bytes in memory, and replacing them would pull
                // the buffer from under the lock's holder. The texture is deleted after this loop
                // because reading back needs it.
                if (states[f * getLevelCount() + l].state != held && !_isLocked(f, l))
                    onLocking(f, l, gfxLock::readOnly);
            }
    }
    _deleteTexture();
}

void gfxGLTexture::_deleteTexture() {
    if (texture && getDevice()) {
        static_cast<gfxGLDevice*>(getDevice())->forgetTexture(texture);
        glDeleteTextures(1, &texture);
    }
    texture = 0;
}

// Gives up the system copy and records where its content can be found again: zero or in the
// device. The caller must be sure that this is true, as the bytes are gone afterwards.
void gfxGLTexture::_letGo(uint32_t face, uint32_t level, copyState state) {
    if (getDevice())
        static_cast<gfxGLDevice*>(getDevice())->keepSpareCopy(_levelData(face, level));
    else
        std::vector<uint8_t>().swap(_levelData(face, level));
    states[face * getLevelCount() + level].state = state;
}

bool gfxGLTexture::onLocking(uint32_t face, uint32_t level, uint32_t) {
    makeStorage();
    levelCopy& c = states[face * getLevelCount() + level];
    if (c.state == held) return true;
    // Zeros are made in memory without asking GL, so a first lock costs no read-back. keep stays
    // false, and the copy goes again on unlock.
    if (c.state == zero) {
        const size_t size = gfxFormat::levelSize(getFormat(), getWidth(level), getHeight(level));
        if (getDevice())
            static_cast<gfxGLDevice*>(getDevice())->zeroCopy(_levelData(face, level), size);
        else
            _levelData(face, level).assign(size, 0);
        c.state = held;
        return true;
    }
    // On failure the state remains inDevice, so a later lock tries the read again.
    if (!_readBack(face, level)) return false;
    // Locked again after its upload: this level is likely to be locked again, so its copy stays.
    c.state = held;
    c.keep = true;
    return true;
}

bool gfxGLTexture::_readBack(uint32_t face, uint32_t level) {
    GLenum internal, pixels, type;
    if (!texture || !getDevice() || !glFormatOf(getFormat(), internal, pixels, type)) return false;
    auto* device = static_cast<gfxGLDevice*>(getDevice());
    device->makeCurrent();
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(target(), texture);
    GLenum t = isCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    GLint l = static_cast<GLint>(level);
    // Reading into a separate buffer leaves the level's data untouched if the read fails; the swap
    // at the end puts it in place.
    std::vector<uint8_t> bytes(gfxFormat::levelSize(getFormat(), getWidth(level), getHeight(level)));
    bool ok = true;
    // With a pack buffer bound, GL would take the pointer as an offset into that buffer instead of
    // writing to memory.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Rows must be packed tightly. A row of 3 texels in r8g8b8 is 9 bytes; the default alignment
    // of 4 would pad it to 12 and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (gfxFormat::isCompressed(getFormat())) {
        GLint size = 0;
        glGetTexLevelParameteriv(t, l, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
        // GL writes as many bytes as it reports, so the size is compared before the call.
        ok = size >= 0 && static_cast<size_t>(size) == bytes.size();
        if (ok) glGetCompressedTexImage(t, l, bytes.data());
    } else {
        glGetTexImage(t, l, pixels, type, bytes.data());
    }
    glBindTexture(target(), 0);
    device->invalidateTextureBindings();
    if (ok) _levelData(face, level).swap(bytes);
    return ok;
}

// The pixels in GL are newer than the copy, so the copy is dropped and the next lock reads them
// back. A locked level is left alone because its bytes are in use.
void gfxGLTexture::contentChanged(uint32_t face, uint32_t level) {
    if (isRenderTarget() || face >= getFaceCount() || level >= getLevelCount() || _isLocked(face, level)) return;
    _letGo(face, level, inDevice);
}

void gfxGLTexture::_subLevelsGenerated() {
    // Starts at level 1, as level 0 is the source the others were made from.
    for (uint32_t f = 0; f < getFaceCount(); ++f)
        for (uint32_t l = 1; l < getLevelCount(); ++l) contentChanged(f, l);
}

// Expects the texture to be bound on the active unit. The bytes come from zeros if given, else
// from the level's system copy, which must then be held.
void gfxGLTexture::_upload(uint32_t face, uint32_t level, const uint8_t* zeros) {
    GLenum internal, pixels, type;
    if (!glFormatOf(getFormat(), internal, pixels, type)) return;
    GLenum t = isCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    GLsizei w = static_cast<GLsizei>(getWidth(level)), h = static_cast<GLsizei>(getHeight(level));
    states[face * getLevelCount() + level].stored = true;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<uint8_t>& copy = getLevelData(face, level);
    const uint8_t* bytes = zeros ? zeros : copy.data();
    const size_t size = zeros ? gfxFormat::levelSize(getFormat(), getWidth(level), getHeight(level)) : copy.size();
    // Render targets get storage without content, so nothing is copied from memory.
    if (isRenderTarget()) {
        glTexImage2D(t, static_cast<GLint>(level), static_cast<GLint>(internal), w, h, 0,
                     pixels ? pixels : GL_RGBA, type, nullptr);
    } else if (gfxFormat::isCompressed(getFormat())) {
        glCompressedTexImage2D(t, static_cast<GLint>(level), internal, w, h, 0, static_cast<GLsizei>(size), bytes);
    } else {
        glTexImage2D(t, static_cast<GLint>(level), static_cast<GLint>(internal), w, h, 0, pixels, type, bytes);
    }
}

void gfxGLTexture::onUnlocked(uint32_t face, uint32_t level, bool readOnly) {
    if (!texture || !getDevice()) return;
    // Replaces a placeholder before the upload, since a full-size level needs the full level
    // range.
    makeStorage();
    levelCopy& c = states[face * getLevelCount() + level];
    if (readOnly) {
        // Only a level that was still all zeros comes here without keeping its copy.
        if (!c.keep) _letGo(face, level, zero);
        return;
    }
    auto* device = static_cast<gfxGLDevice*>(getDevice());
    device->makeCurrent();
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(target(), texture);
    // Must come before _letGo, which takes away the bytes this reads.
    _upload(face, level);
    // Only a write to level 0 triggers generation; an unlock of a lower level keeps what was
    // written there.
    bool generate = level == 0 && (getUsage() & gfxUsage::autoGenMipmap) && !gfxFormat::isCompressed(getFormat());
    // GL makes the lower levels only of a texture whose every face has its level 0.
    if (generate && unwritten) _uploadUnwrittenZeros();
    if (generate) glGenerateMipmap(target());
    glBindTexture(target(), 0);
    device->invalidateTextureBindings();
    if (!c.keep) _letGo(face, level, inDevice);
    // Copies of the lower levels are out of date after generation, so they are dropped even if
    // marked to be kept.
    if (generate) _subLevelsGenerated();
}

void gfxGLTexture::generateMipSubLevels() {
    if (!texture || !getDevice() || gfxFormat::isCompressed(getFormat())) return;
    // Both calls may leave the texture unbound, so they come before the binding below. They give
    // every level storage first, because GL generates from level 0 of all faces.
    makeStorage();
    storeUnwritten();
    auto* device = static_cast<gfxGLDevice*>(getDevice());
    device->makeCurrent();
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(target(), texture);
    glGenerateMipmap(target());
    glBindTexture(target(), 0);
    device->invalidateTextureBindings();
    _subLevelsGenerated();
}
