// positioningTextures <resources folder>: draws the pictures of the model-positioning mode.
// "textures/environments/modelPositioningRing.bmp": one arrow of the ring around a start
// position, white on clear, pointing to the top of the picture (the outer edge of the quad the
// mode lays on the ground); the mode tints it white or red. The mode's exit icon and the band
// behind its dialog are drawn with the other GUI pictures (tools/menuIcons). The file is written
// to a temporary name and renamed over the target.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/guiSkin/guiSkinArt.h"
#include "tools/guiSkin/guiSkinPainter.h"
#include "tools/imageWriter/imageFiles.h"

namespace {

guiSkinPainter arrow() {
    guiSkinPainter p(64, 64);
    const guiColour white = rgb(255, 255, 255);
    // A broad head and a short shaft, with a soft dark rim so that it reads on bright grass.
    const guiColour rim = rgb(20, 20, 20, 0.6f);
    p.triangle(32, 2, 2, 34, 62, 34, rim);
    p.rect(20, 33, 44, 62, rim);
    p.triangle(32, 6, 7, 31, 57, 31, white);
    p.rect(23, 30, 41, 59, white);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: positioningTextures <resources folder>\n");
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    const std::vector<std::pair<std::filesystem::path, guiSkinPainter>> pictures = {
        {resources / "textures" / "environments" / "modelPositioningRing.bmp", arrow()},
    };
    for (const auto& picture : pictures) {
        std::error_code error;
        std::filesystem::create_directories(picture.first.parent_path(), error);
        const std::vector<uint8_t> bytes = guiSkinArt::bitmapFile(picture.second);
        if (!imageFiles::writeAtomically(picture.first.string(), std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "positioningTextures: could not write %s\n", picture.first.string().c_str());
            return 1;
        }
    }
    return 0;
}
