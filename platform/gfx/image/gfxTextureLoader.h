#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/gfx/gfxTypes.h"

class gfxDevice;
class gfxTexture;

// Creating device textures from image files held in memory (DDS, BMP, TGA, JPG, PNG): the
// image is converted to the requested format, size and number of mipmap levels (box filtered)
// and written into every level. A DDS file whose format and size already match is uploaded
// as stored (compressed levels stay compressed). Render-target textures cannot be written and
// stay empty. Corrupt or truncated files answer gfxErrInvalidData.
namespace gfxTextureLoader {

// True when the pixels of an image of this size can be held in memory while a texture is made
// from it. An image that cannot is refused (D3DERR_OUTOFVIDEOMEMORY), as is one larger than the
// device's maximum texture size (D3DERR_INVALIDCALL), before any pixel is decoded.
bool fitsInMemory(uint32_t width, uint32_t height, uint32_t faces);

// width, height 0: the image's own size; mipLevels 0: a full chain; format 0 (unknown): the
// file's own format (A8R8G8B8 or X8R8G8B8 for files other than DDS).
gfxResult createTextureFromFileInMemoryEx(gfxDevice* device, const void* data, size_t size, uint32_t width,
                                          uint32_t height, uint32_t mipLevels, uint32_t usage, uint32_t format,
                                          uint32_t pool, gfxTexture** out);
// A cube texture: the six faces of a DDS cube map, or the one image on every face; edge 0 is the
// image's own width.
gfxResult createCubeTextureFromFileInMemoryEx(gfxDevice* device, const void* data, size_t size, uint32_t edge,
                                              uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool,
                                              gfxTexture** out);
// The image's own size and format, a full mipmap chain, managed pool, usage 0.
gfxResult createTextureFromFileInMemory(gfxDevice* device, const void* data, size_t size, gfxTexture** out);

}  // namespace gfxTextureLoader
