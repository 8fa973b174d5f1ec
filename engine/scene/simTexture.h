#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/simResource.h"
#include "engine/render/simDeviceDependantObject.h"
#include "engine/render/simRenderBindings.h"

class gfxTexture;
namespace gfxImage {
struct info;
}

// The engine's texture: a device 2-D or cube texture loaded from an image file (DDS, BMP, TGA,
// JPG, PNG, also in the program's rearranged layout), created empty as a render target, or
// loaded from an image file held in memory. Unless it lives in the managed pool it releases
// its device texture before a device reset and re-creates it afterwards (from its file, or
// empty). Loads report through the application's status: a failed creation clears it with its
// reason, a successful one sets it with "success". An image larger than the device's maximum
// texture size, or too large for memory, is refused with its reason logged and the status
// left alone, so that one oversized picture does not stop the program.
class simTexture : public simResource, public simDeviceDependantObject, public simTextureBinding {
public:
    // A file texture; options are searched for the option words ("managedResourcePool",
    // "noMipmaps", "noCompression", "forceMipmaps", "forceSolid", "renderTarget", "cubemap").
    simTexture(simResourceParent* parent, const std::string& filePath, const std::string& options);
    // An empty texture of one level: a render target (isRenderTarget), or a dynamic texture;
    // managed ones live in the managed pool and get no reset hooks.
    simTexture(simResourceParent* parent, const std::string& name, int width, int height, uint32_t format,
               bool isRenderTarget, bool hasAlpha, bool managed);
    // A managed texture from an image file's bytes.
    simTexture(simResourceParent* parent, const std::string& name, const void* fileBytes, size_t byteCount);
    ~simTexture() override;

    std::string getTypeName() const override { return "simTexture"; }

    // Makes the texture current on a stage (0 to 3) through the renderer's state cache.
    void apply(int stage);

    gfxTexture* getD3DTexture() const { return texture; }
    gfxTexture* getD3DCubeTexture() const { return cubeTexture; }
    gfxTexture* getDeviceTexture() const override { return texture; }
    gfxTexture* getDeviceCubeTexture() const override { return cubeTexture; }

    void onDeviceReset() override;
    void onDeviceRestore() override;

    std::string filePath;  // empty for render targets and memory textures
    std::string fileOptions;
    gfxTexture* texture = nullptr;      // owned
    gfxTexture* cubeTexture = nullptr;  // owned
    int hasAlpha = 0;
    int width = 0, height = 0;
    bool isCubemap = false;
    bool fromFile = false;
    bool refused = false;  // the file's image was refused (too large): never created, not restored
    bool isRenderTarget = false;
    bool hasMipmaps = false;
    uint32_t format = 0;
    uint32_t pool = 0;
    uint32_t usage = 0;
    uint32_t mipLevels = 1;
    bool resetPending = false;  // set by onDeviceReset, cleared by onDeviceRestore
    // A number no other texture of this run has: tells a texture loaded again apart from a
    // released one that had the same address (particle containers compare it).
    const uint64_t serial = nextSerial++;

private:
    static uint64_t nextSerial;

public:

private:
    void _loadFromFile();
    // Reads the file and undoes the rearranged layout; false when it cannot be opened.
    bool _readImage(std::string& image) const;
    // Why a file image cannot become a texture here (empty when it can).
    std::string _refusalReason(const gfxImage::info& info) const;
    int _createFromImage(const std::string& image, uint32_t width, uint32_t height);
    void _releaseDeviceTextures();
};
