// Feeds arbitrary bytes to the texture file's stored-layout reader, then to the image
// description and the DDS parser: every level found must lie inside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/simTextureFile.h"
#include "platform/gfx/image/gfxDdsFile.h"
#include "platform/gfx/image/gfxImageInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size), image;
    if (!simTextureFile::readStoredLayout(file, image)) return 0;
    gfxImage::info info;
    if (gfxImage::getInfoFromMemory(image.data(), image.size(), info))
        simTextureFile::chooseSettings(info, "", false, false, true);
    gfxDdsFile::file dds;
    if (gfxDdsFile::parse(image.data(), image.size(), dds))
        for (const auto& level : dds.levels)
            if (level.offset > image.size() || level.size > image.size() - level.offset) __builtin_trap();
    return 0;
}
