/*
 * Turns the bytes of an image into the bytes of a DDS file by making the texture on an in-memory
 * device and reading its levels back. storedTexture chooses the settings, has gfxTextureLoader
 * build a plain or a cube texture and hands it to ddsFile, which writes the header and then copies
 * the pixels of each locked level. The result is then parsed like any image and must lead to the
 * same settings again before it is accepted. On failure `dds` is left empty and `error` holds the
 * reason.
 */
#include "tools/textureWriter/textureFileWriter.h"

#include <cstdint>
#include <memory>

#include "engine/scene/simTextureFile.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/image/gfxImageInfo.h"
#include "platform/gfx/image/gfxTextureLoader.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"

namespace textureFileWriter {
namespace {

// Appends the lowest byte first whatever the host's byte order, as DDS fields are stored: 124
// becomes 7C 00 00 00.
void appendU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The DDS pixel format block (flags, fourCC, bits, masks) of a texture format; false for a
// format the file is not written in.
bool pixelFormat(uint32_t format, std::string& out) {
    const uint32_t fourCC = 0x4, rgb = 0x40, alphaPixels = 0x1;
    // The block starts with its own size. Both successful branches append seven more words, so it
    // always comes to 8 x 4 = 32 bytes.
    appendU32(out, 32);
    switch (format) {
        case gfxFmt::dxt1:
        case gfxFmt::dxt3:
        case gfxFmt::dxt5:
            appendU32(out, fourCC);
            // The format's value goes out unchanged as the fourCC, so the dxt constants have to be
            // the character codes themselves.
            appendU32(out, format);
            for (int i = 0; i < 5; ++i) appendU32(out, 0);
            return true;
        case gfxFmt::a8r8g8b8:
        case gfxFmt::x8r8g8b8: {
            bool alpha = format == gfxFmt::a8r8g8b8;
            // Both formats have 32 bits and the same colour masks; only the alpha flag and the
            // alpha mask tell a reader whether the top byte means anything.
            appendU32(out, rgb | (alpha ? alphaPixels : 0));
            appendU32(out, 0);
            appendU32(out, 32);
            appendU32(out, 0x00FF0000);
            appendU32(out, 0x0000FF00);
            appendU32(out, 0x000000FF);
            appendU32(out, alpha ? 0xFF000000u : 0u);
            return true;
        }
        default: return false;
    }
}

// The whole texture as a DDS file: the header, then face by face (+x, -x, +y, -y, +z, -z)
// every level from the largest, rows packed at the format's own pitch.
bool ddsFile(gfxTexture& texture, std::string& out, std::string& error) {
    const uint32_t format = texture.getFormat(), levels = texture.getLevelCount();
    const bool compressed = gfxFormat::isCompressed(format), cube = texture.isCube();
    // Built apart from `out` because pixelFormat has already appended two words when it meets a
    // format it refuses; that partial block is dropped here.
    std::string pf;
    if (!pixelFormat(format, pf)) {
        error = "the texture's format has no stored form";
        return false;
    }
    out = "DDS ";
    // The header's size without the four magic bytes. The fields up to the last reserved word must
    // add up to it, so the pixels begin at byte 128.
    appendU32(out, 124);
    const uint32_t caps = 0x1, height = 0x2, width = 0x4, pitch = 0x8, pixels = 0x1000, mipCount = 0x20000,
                   linearSize = 0x80000;
    appendU32(out, caps | height | width | pixels | (compressed ? linearSize : pitch) | (levels > 1 ? mipCount : 0));
    appendU32(out, texture.getHeight(0));
    appendU32(out, texture.getWidth(0));
    // A compressed texture states the byte size of its whole largest level, an uncompressed one
    // the bytes of a single row; the linearSize or pitch flag above must agree with the choice.
    appendU32(out, compressed ? gfxFormat::levelSize(format, texture.getWidth(0), texture.getHeight(0))
                              : gfxFormat::pitch(format, texture.getWidth(0)));
    appendU32(out, 0);       // depth
    appendU32(out, levels);  // mipmap count
    for (int i = 0; i < 11; ++i) appendU32(out, 0);
    out += pf;
    const uint32_t capsComplex = 0x8, capsTexture = 0x1000, capsMipmap = 0x400000;
    appendU32(out, capsTexture | (levels > 1 ? capsComplex | capsMipmap : 0) | (cube ? capsComplex : 0));
    // 0x200 marks a cube map and 0xFC00 is the six face bits, 0x400 to 0x8000, together: all faces
    // are declared present.
    appendU32(out, cube ? 0x200u | 0xFC00u : 0u);
    for (int i = 0; i < 3; ++i) appendU32(out, 0);

    for (uint32_t face = 0; face < texture.getFaceCount(); ++face)
        for (uint32_t level = 0; level < levels; ++level) {
            gfxLockedRect locked;
            if (texture.lockRect(face, level, locked, nullptr, gfxLock::readOnly) != gfxOk) {
                error = "a level of the texture cannot be read";
                // `out` already holds the header and perhaps some levels at this point;
                // storedTexture clears it.
                return false;
            }
            const uint32_t rows = gfxFormat::rows(format, texture.getHeight(level));
            const uint32_t rowBytes = gfxFormat::pitch(format, texture.getWidth(level));
            // Copied row by row because the locked pitch may be wider than the packed row; padding
            // at a row's end must not reach the file.
            for (uint32_t r = 0; r < rows; ++r)
                out.append(static_cast<const char*>(locked.bits) + static_cast<size_t>(r) * locked.pitch, rowBytes);
            texture.unlockRect(face, level);
        }
    return true;
}

// A device of the recording backend: it keeps each level's pixels in memory, as every device
// does when the loader writes them.
struct recordingDevice {
    // `setup` is declared before `iface` and so exists when `iface` is built from it. The size
    // limit is set before createDevice, so that it is in place when the device is made.
    explicit recordingDevice(uint32_t maximumSide) : setup(std::make_shared<gfxRecordingSetup>()), iface(setup) {
        setup->caps.maxTextureWidth = setup->caps.maxTextureHeight = maximumSide;
        gfxPresentParameters parameters;
        parameters.backBufferWidth = parameters.backBufferHeight = 16;
        parameters.backBufferCount = 1;
        parameters.windowed = true;
        if (iface.createDevice(nullptr, 0, parameters, &device) != gfxOk) device = nullptr;
    }
    // The device is deleted in the destructor's body, while `iface` and `setup` are still alive.
    ~recordingDevice() { delete device; }
    std::shared_ptr<gfxRecordingSetup> setup;
    gfxRecordingInterface iface;
    gfxDevice* device = nullptr;
};

// hasAlpha counts although the loader is never given it; usage and pool are not compared.
bool sameSettings(const simTextureFile::settings& a, const simTextureFile::settings& b) {
    return a.format == b.format && a.mipLevels == b.mipLevels && a.hasAlpha == b.hasAlpha && a.cube == b.cube;
}

}  // namespace

bool storedTexture(const std::string& file, const std::string& options, std::string& dds, std::string& error,
                   uint32_t maximumSide) {
    // Cleared before `file` is read, so the two must not be the same string.
    dds.clear();
    std::string image;
    gfxImage::info info;
    if (!simTextureFile::readStoredLayout(file, image) || !gfxImage::getInfoFromMemory(image.data(), image.size(), info)) {
        error = "not an image file";
        return false;
    }
    // The settings the program chooses for the image when it loads it with these words (its
    // own options forcing no compression or no mipmaps off, a device that makes mipmaps).
    const simTextureFile::settings settings = simTextureFile::chooseSettings(info, options, false, false, true);
    if (settings.usage == gfxUsage::renderTarget) {
        error = "a render target is never filled from its file";
        return false;
    }
    // Declared before the texture and destroyed on leaving the function, so the texture has to be
    // released before any return that follows its creation.
    recordingDevice made(maximumSide);
    if (!made.device) {
        error = "no device to make the texture on";
        return false;
    }
    gfxTexture* texture = nullptr;
    gfxResult result =
        settings.cube ? gfxTextureLoader::createCubeTextureFromFileInMemoryEx(made.device, image.data(), image.size(), 0,
                                                                              settings.mipLevels, settings.usage,
                                                                              settings.format, settings.pool, &texture)
                      : gfxTextureLoader::createTextureFromFileInMemoryEx(made.device, image.data(), image.size(),
                                                                          info.width, info.height, settings.mipLevels,
                                                                          settings.usage, settings.format,
                                                                          settings.pool, &texture);
    if (result != gfxOk) {
        error = std::string("the texture cannot be made: ") + gfxResultName(result);
        return false;
    }
    bool written = ddsFile(*texture, dds, error);
    // Released before the outcome is looked at, so that success and failure both give it back.
    texture->release();
    if (!written) {
        dds.clear();
        return false;
    }
    // The program copies a stored file's levels only when it chooses the same settings for it.
    gfxImage::info stored;
    // Uses the same option words and flags as the first choice, so only the stored header can
    // change the answer. If a 256 x 256 image was given 9 levels, the DDS must lead to 9 again,
    // with the same format, alpha and cube setting.
    if (!gfxImage::getInfoFromMemory(dds.data(), dds.size(), stored) ||
        !sameSettings(simTextureFile::chooseSettings(stored, options, false, false, true), settings)) {
        error = "the program would not take the stored texture as it is (another format, level count or alpha)";
        dds.clear();
        return false;
    }
    return true;
}

}  // namespace textureFileWriter
