// Feeds arbitrary bytes through the texture loading path on the recording device: the stored
// layout, the image description and the format choice of a file texture, then the creation of
// a 2-D texture (decoding, conversion, DXT compression, mipmap levels, stored DDS levels) and
// of a cube texture. Damaged files must fail cleanly and leave no texture behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/simTextureFile.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/image/gfxImageInfo.h"
#include "platform/gfx/image/gfxTextureLoader.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"

namespace {
gfxDevice* makeDevice() {
    auto setup = std::make_shared<gfxRecordingSetup>();
    setup->caps.maxTextureWidth = setup->caps.maxTextureHeight = 512;  // keeps each input quick
    static gfxRecordingInterface iface(setup);
    gfxPresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 16;
    params.backBufferCount = 1;
    params.windowed = true;
    gfxDevice* device = nullptr;
    if (iface.createDevice(nullptr, 0, params, &device) != gfxOk) __builtin_trap();
    return device;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static gfxDevice* device = makeDevice();
    std::string file(reinterpret_cast<const char*>(data), size), image;
    if (!simTextureFile::readStoredLayout(file, image)) return 0;
    gfxImage::info info;
    gfxImage::getInfoFromMemory(image.data(), image.size(), info);
    // The option words come from the last byte, so every choice of format and levels is reached.
    uint8_t choice = size ? data[size - 1] : 0;
    std::string options;
    if (choice & 1) options += "noCompression ";
    if (choice & 2) options += "forceMipmaps ";
    if (choice & 4) options += "managedResourcePool ";
    if (choice & 8) options += "forceSolid ";
    simTextureFile::settings s = simTextureFile::chooseSettings(info, options, false, false, true);
    gfxTexture* texture = nullptr;
    gfxResult result = (choice & 16)
        ? gfxTextureLoader::createCubeTextureFromFileInMemoryEx(device, image.data(), image.size(), 0, s.mipLevels,
                                                                 s.usage, s.format, s.pool, &texture)
        : gfxTextureLoader::createTextureFromFileInMemoryEx(device, image.data(), image.size(), info.width,
                                                             info.height, s.mipLevels, s.usage, s.format, s.pool,
                                                             &texture);
    if ((result == gfxOk) != (texture != nullptr)) __builtin_trap();
    if (texture) {
        if (texture->getFormat() != s.format) __builtin_trap();
        texture->release();
    }
    // Nothing may stay alive on the device once the texture is released.
    if (device->countResetBlockers() != 0) __builtin_trap();
    return 0;
}
