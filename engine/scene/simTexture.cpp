/*
 * Creates, binds and re-creates device textures. The file constructor reads the image, checks its
 * size, chooses settings and tries creation with up to three sets of them; the other two
 * constructors create directly, once. The settings that were used stay in the members, and
 * onDeviceRestore builds the texture again from them, so they must not change between a reset and
 * its restore. Binding goes through the renderer's state cache, which the destructor has to clear
 * of this object before the device textures are released.
 */
#include "engine/scene/simTexture.h"

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererCaps.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simTextureFile.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/image/gfxImageInfo.h"
#include "platform/gfx/image/gfxTextureLoader.h"

// Starts at 1, so 0 is not the serial of the first texture; the member initialiser takes one
// number per constructed object, whichever constructor runs.
uint64_t simTexture::nextSerial = 1;

namespace {
void setStatus(bool ok, const std::string& reason) {
    if (g_application) g_application->setStatus(ok, reason);
}
// A plain substring test: a word also counts when it stands inside a longer one.
bool has(const std::string& options, const char* word) { return options.find(word) != std::string::npos; }
}  // namespace

simTexture::simTexture(simResourceParent* parent, const std::string& path, const std::string& opts)
    : simResource(parent, path, opts), simDeviceDependantObject(has(opts, "managedResourcePool")) {
    // Set before loading, so that onDeviceRestore takes the file path even if this first load
    // stops early.
    fromFile = true;
    _loadFromFile();
}

simTexture::simTexture(simResourceParent* parent, const std::string& textureName, int w, int h, uint32_t fmt,
                       bool renderTarget, bool alpha, bool managed)
    : simResource(parent, textureName, ""), simDeviceDependantObject(managed) {
    isRenderTarget = renderTarget;
    hasAlpha = alpha ? 1 : 0;
    format = fmt;
    pool = managed ? gfxPool::managed : gfxPool::defaultPool;
    usage = managed ? 0u : uint32_t(gfxUsage::dynamic);
    // Replaces the usage chosen just above instead of adding to it: a render target does not keep
    // the dynamic flag.
    if (renderTarget) usage = gfxUsage::renderTarget;
    mipLevels = 1;
    gfxDevice* device = currentDevice();
    gfxResult result = gfxErrInvalidCall;
    if (device && w > 0 && h > 0)
        result = device->createTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, usage, format, pool,
                                       &texture);
    // On failure width and height stay 0, and onDeviceRestore then skips createTexture and reports
    // an invalid call.
    if (result != gfxOk) {
        texture = nullptr;
        setStatus(false, std::string("simTexture: D3DXCreateTexture failed: ") + gfxResultName(result));
        return;
    }
    width = w;
    height = h;
    setStatus(true, "success");
}

simTexture::simTexture(simResourceParent* parent, const std::string& textureName, const void* bytes, size_t count)
    : simResource(parent, textureName, ""), simDeviceDependantObject(true) {
    // The image is not examined for alpha; it is assumed, so apply on stage 0 turns blending on
    // unless blend mode 2 is set.
    hasAlpha = 1;
    pool = gfxPool::managed;
    usage = 0;
    gfxDevice* device = currentDevice();
    gfxResult result = device ? gfxTextureLoader::createTextureFromFileInMemory(device, bytes, count, &texture)
                              : gfxErrInvalidCall;
    if (result != gfxOk) {
        texture = nullptr;
        setStatus(false, std::string("simTexture: D3DXCreateTexture failed: ") + gfxResultName(result));
        return;
    }
    // The loader picked the format, so it is read back from the finished texture.
    format = texture->getFormat();
    setStatus(true, "success");
}

simTexture::~simTexture() {
    simRenderer* r = currentRenderer();
    // The cache is handed this object as a simTextureBinding pointer in apply. With several base
    // classes that address can differ from the simTexture one, so the same cast is needed here for
    // the entry to be found.
    if (r && r->state) r->state->forget(static_cast<const simTextureBinding*>(this));
    _releaseDeviceTextures();
}

// Clearing both pointers makes a second call harmless, which the reset, restore and destructor
// sequence relies on.
void simTexture::_releaseDeviceTextures() {
    if (texture) texture->release();
    if (cubeTexture) cubeTexture->release();
    texture = nullptr;
    cubeTexture = nullptr;
}

// False means only that the file could not be read; a damaged stored layout gives true with an
// empty image, so callers must still expect creation to fail.
bool simTexture::_readImage(std::string& image) const {
    std::string bytes;
    if (!platformFiles::readFile(filePath, bytes)) return false;
    // A marked file of 2001 to 2007 bytes cannot hold its two 1000-byte blocks: it reaches the
    // image reader as no image at all and fails there like any other damaged file.
    if (!simTextureFile::readStoredLayout(bytes, image)) image.clear();
    return true;
}

// Takes levels, usage, format and pool from the members, so a caller retries by changing those and
// calling again. Cube maps ignore w and h. On failure the texture pointers are left untouched; on
// success the old pointer is overwritten without a release, so it must be null beforehand.
int simTexture::_createFromImage(const std::string& image, uint32_t w, uint32_t h) {
    gfxDevice* device = currentDevice();
    if (!device) return gfxErrInvalidCall;
    gfxTexture* created = nullptr;
    gfxResult result;
    if (isCubemap)
        result = gfxTextureLoader::createCubeTextureFromFileInMemoryEx(device, image.data(), image.size(), 0, mipLevels,
                                                                       usage, format, pool, &created);
    else
        result = gfxTextureLoader::createTextureFromFileInMemoryEx(device, image.data(), image.size(), w, h, mipLevels,
                                                                   usage, format, pool, &created);
    if (result == gfxOk) {
        if (isCubemap) cubeTexture = created;
        else texture = created;
    }
    return result;
}

// Either side alone is enough to refuse: with a limit of 4096 x 4096, an image of 8192 x 16 is
// turned down. Without a device the answer is empty, and the creation step reports the failure
// instead.
std::string simTexture::_refusalReason(const gfxImage::info& info) const {
    gfxDevice* device = currentDevice();
    if (!device) return std::string();
    const gfxCaps& caps = device->getCaps();
    if (info.width > caps.maxTextureWidth || info.height > caps.maxTextureHeight)
        return utils::format("%u x %u is larger than the device's maximum texture size %u x %u", info.width,
                             info.height, caps.maxTextureWidth, caps.maxTextureHeight);
    if (!gfxTextureLoader::fitsInMemory(info.width, info.height, 1))
        return utils::format("%u x %u would not fit in memory", info.width, info.height);
    return std::string();
}

void simTexture::_loadFromFile() {
    simRenderer* renderer = currentRenderer();
    if (!renderer) {
        simLog("ERROR: (simTexture) - No renderer\n");
        return;
    }
    filePath = path;
    fileOptions = options;

    std::string image;
    if (!_readImage(image)) {
        simLog("ERROR: (simTexture) - file not opened: " + filePath + "\n");
        return;
    }
    gfxImage::info info;
    if (!gfxImage::getInfoFromMemory(image.data(), image.size(), info))
        setStatus(false, std::string("simTexture - D3DXGetImageInfoFromFileInMemory failed: ") +
                             gfxResultName(gfxErrInvalidData));
    image.clear();

    // An image the device cannot hold, or whose pixels would not fit in memory, is refused with
    // its reason in the log. The texture stays empty and the status is left as it was: the
    // program goes on (start-up included) with the texture undrawn.
    std::string refusal = _refusalReason(info);
    if (!refusal.empty()) {
        simLog("ERROR: (simTexture) - image refused, " + refusal + ": " + filePath + "\n");
        // Keeps onDeviceRestore from trying this image again after each device reset.
        refused = true;
        return;
    }

    width = static_cast<int>(info.width);
    height = static_cast<int>(info.height);
    bool noCompression = g_options && g_options->default_forceNoCompression;
    bool noMipmaps = g_options && g_options->default_forceNoMipmaps;
    bool deviceMipmaps = renderer->caps && renderer->caps->mipmaps;
    // The choice is stored in members because onDeviceRestore re-creates the texture without
    // choosing again.
    simTextureFile::settings s = simTextureFile::chooseSettings(info, options, noCompression, noMipmaps, deviceMipmaps);
    hasAlpha = s.hasAlpha;
    format = s.format;
    mipLevels = s.mipLevels;
    hasMipmaps = s.hasMipmaps;
    pool = s.pool;
    usage = s.usage;
    isCubemap = s.cube;

    // The pixels are read a second time for the creation.
    if (!_readImage(image)) {
        simLog("ERROR: (simTexture) - file not opened: " + filePath + "\n");
        return;
    }
    uint32_t w = info.width, h = info.height;
    int result = _createFromImage(image, w, h);
    // Each fallback keeps the changes of the one before: the second attempt asks for one level,
    // the third for one level in the managed pool with usage 0. Whatever was tried last also
    // serves a later restore.
    if (result != gfxOk) {
        simLog("ERROR: Texture creation failed - trying no mipmapping...\n");
        mipLevels = 1;
        result = _createFromImage(image, w, h);
    }
    if (result != gfxOk) {
        simLog("ERROR: Texture creation failed - trying managed-mode...\n");
        pool = gfxPool::managed;
        usage = 0;
        result = _createFromImage(image, w, h);
    }
    if (result != gfxOk) {
        setStatus(false, std::string(isCubemap ? "simTexture: D3DXCreateCubeTextureFromFileEx failed: "
                                               : "simTexture: D3DXCreateTextureFromFileInMemoryEx failed: ") +
                             gfxResultName(static_cast<gfxResult>(result)));
        return;
    }
    setStatus(true, "success");
}

void simTexture::apply(int stage) {
    simRenderer* renderer = currentRenderer();
    if (!renderer || !renderer->state) return;
    simRendererState* state = renderer->state;
    const simTextureBinding* self = this;
    switch (stage) {
        case 0: {
            // Blend mode 2 is left alone, together with the alpha blend state that goes with it.
            // Otherwise the texture or the current material can ask for blending: hasAlpha 0 with
            // a transparency of 0.25 still gives 1. The material may be null.
            if (state->getState(simRenderState_blendMode) != 2) {
                auto* material = reinterpret_cast<const simMaterialBinding*>(state->getState(simRenderState_material));
                bool blend = hasAlpha == 1 || (material && material->getTransparency() > 0.0f);
                state->setState(simRenderState_alphaBlend, blend ? 1 : 0);
                state->setState(simRenderState_blendMode, 0);
            }
            state->setState(simRenderState_texture0, self);
            break;
        }
        case 1: state->setState(simRenderState_texture1, self); break;
        case 2: state->setState(simRenderState_texture2, self); break;
        case 3: state->setState(simRenderState_texture3, self); break;
        default: break;
    }
    // A texture that fell back to one level gets filter 0; one with 4 levels gets 2.
    state->setState(simRenderState_mipFilter, mipLevels < 2 ? 0 : 2);
}

void simTexture::onDeviceReset() {
    // Only the first reset counts until a restore clears the flag; likewise a restore without a
    // reset does nothing.
    if (resetPending) return;
    resetPending = true;
    _releaseDeviceTextures();
}

void simTexture::onDeviceRestore() {
    if (!resetPending) return;
    resetPending = false;
    _releaseDeviceTextures();
    gfxDevice* device = currentDevice();
    if (!device) {
        reportSeriousError("simTexture - no renderer");
        return;
    }
    if (fromFile) {
        if (refused) return;
        std::string image;
        if (!_readImage(image)) {
            simLog("ERROR: (simTexture::onDeviceRestore) - file not opened: " + path + "\n");
            return;
        }
        // The file is read from disk again, so it must still be there. Size and settings come from
        // the first load, including any fallback, and there is one attempt only.
        int result = _createFromImage(image, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        if (result != gfxOk) {
            setStatus(false, std::string(isCubemap ? "simTexture - error loading texture: "
                                                   : "D3DXCreateTextureFromFileInMemoryEx failed: ") +
                                 gfxResultName(static_cast<gfxResult>(result)));
        }
        return;
    }
    // Textures created empty come back with the same size and format but without their former
    // contents, which have to be drawn or written again.
    gfxResult result = gfxErrInvalidCall;
    if (width > 0 && height > 0)
        result = device->createTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, usage, format,
                                       pool, &texture);
    if (result != gfxOk) {
        texture = nullptr;
        setStatus(false, std::string("simTexture - CreateTexture failure: ") + gfxResultName(result));
    }
}
