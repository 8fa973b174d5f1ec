// Making the flying field's six panorama faces and its cube map as the program does at load
// (the file read, the image description, the settings of the option words and the texture
// loader on the recording device): ours reads the stored DDS textures of the program folder,
// the baseline the drawn pictures they were made from (PNG decoding and DXT compression).
// Prints milliseconds for the whole set and the ratio.
//
//     bench_stored_textures [--frames N]
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchRounds.h"
#include "engine/scene/simTextureFile.h"
#include "platform/files/platformFiles.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxTexture.h"
#include "platform/gfx/image/gfxImageInfo.h"
#include "platform/gfx/image/gfxTextureLoader.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"

namespace {

struct texture {
    std::string path, options;
};

// One texture made as simTexture makes it from its file; false when it cannot be.
bool make(gfxDevice* device, const texture& t) {
    std::string file, image;
    if (!platformFiles::readFile(t.path, file) || !simTextureFile::readStoredLayout(file, image)) return false;
    gfxImage::info info;
    if (!gfxImage::getInfoFromMemory(image.data(), image.size(), info)) return false;
    simTextureFile::settings s = simTextureFile::chooseSettings(info, t.options, false, false, true);
    gfxTexture* made = nullptr;
    gfxResult r = s.cube ? gfxTextureLoader::createCubeTextureFromFileInMemoryEx(device, image.data(), image.size(), 0,
                                                                                  s.mipLevels, s.usage, s.format, s.pool,
                                                                                  &made)
                         : gfxTextureLoader::createTextureFromFileInMemoryEx(device, image.data(), image.size(),
                                                                              info.width, info.height, s.mipLevels,
                                                                              s.usage, s.format, s.pool, &made);
    if (r != gfxOk) return false;
    made->release();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = benchRounds::framesArgument(argc, argv, 8);
    const std::string site = std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/";
    const std::string pictures = std::string(CORVANE_SITE_PICTURES) + "/";
    std::vector<texture> stored, drawn;
    for (int face = 0; face < 6; ++face) {
        std::string stem = "flyingField_" + std::to_string(face);
        stored.push_back({site + stem + ".dds", "noMipmaps | managedResourcePool"});
        drawn.push_back({pictures + stem + ".png", "noMipmaps | managedResourcePool"});
    }
    stored.push_back({site + "flyingFieldcubemap.dds", "noMipmaps | cubemap | managedResourcePool"});
    drawn.push_back({pictures + "flyingFieldcubemap.dds", "noMipmaps | cubemap | managedResourcePool"});

    auto setup = std::make_shared<gfxRecordingSetup>();
    gfxRecordingInterface iface(setup);
    gfxPresentParameters parameters;
    parameters.backBufferWidth = parameters.backBufferHeight = 16;
    parameters.backBufferCount = 1;
    parameters.windowed = true;
    gfxDevice* device = nullptr;
    if (iface.createDevice(nullptr, 0, parameters, &device) != gfxOk) return 1;
    bool ok = true;
    auto all = [&](const std::vector<texture>& set) {
        for (const auto& t : set) ok &= make(device, t);
        setup->calls.clear();
    };
    benchRounds::figures f = benchRounds::alternate(frames, [&] { all(stored); }, [&] { all(drawn); });
    delete device;
    if (!ok) {
        std::fprintf(stderr, "bench_stored_textures: a texture could not be made (build site_content first)\n");
        return 1;
    }
    std::printf("flying field panorama (6 faces 1024 x 1024) and cube map, made as at load, ms per set\n");
    benchRounds::printHeading(28, "stored DDS", 12, "pictures");
    benchRounds::printRow("panorama and cube map", 28, 12, f);
    std::printf("ratio %.5f (the stored textures are made %.0f times faster)\n", f.ratio(), f.ours > 0 ? f.baseline / f.ours : 0.0);
    return 0;
}
