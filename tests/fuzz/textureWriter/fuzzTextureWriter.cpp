// Feeds arbitrary bytes to the texture writer as an image file, with option words chosen by the
// last byte: a damaged file must be refused with a reason and no output, and every file it
// writes must parse as a DDS whose settings the program keeps: its own format, and every level
// the texture has.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/simTextureFile.h"
#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/image/gfxDdsFile.h"
#include "tools/textureWriter/textureFileWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size);
    uint8_t choice = size ? data[size - 1] : 0;
    std::string options;
    if (choice & 1) options += "noCompression ";
    if (choice & 2) options += "forceMipmaps ";
    if (choice & 4) options += "noMipmaps ";
    if (choice & 8) options += "forceSolid ";
    if (choice & 16) options += "cubemap ";
    std::string dds, error;
    // A small maximum side keeps each input quick.
    if (!textureFileWriter::storedTexture(file, options, dds, error, 512)) {
        if (!dds.empty() || error.empty()) __builtin_trap();
        return 0;
    }
    gfxDdsFile::file parsed;
    if (!gfxDdsFile::parse(dds.data(), dds.size(), parsed)) __builtin_trap();
    simTextureFile::settings s = simTextureFile::chooseSettings(parsed.info, options, false, false, true);
    // Every level the device makes of those settings is stored (a small image has fewer levels
    // than asked for).
    uint32_t levels = std::min(s.mipLevels, gfxFormat::mipLevelCount(parsed.info.width, parsed.info.height));
    if (s.format != parsed.info.pixelFormat || parsed.info.mipLevels != levels) __builtin_trap();
    return 0;
}
