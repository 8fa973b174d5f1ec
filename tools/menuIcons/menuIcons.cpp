// Writes the menu and overlay pictures below <resources>/GUI (most into "icons"): each file is
// written to a temporary name and renamed over the target.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/guiSkin/guiSkinArt.h"
#include "tools/imageWriter/imageFiles.h"
#include "tools/menuIcons/menuIconArt.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: menuIcons <resources folder>\n");
        return 2;
    }
    const std::filesystem::path gui = std::filesystem::path(argv[1]) / "GUI";
    for (const menuIconArt::namedPicture& p : menuIconArt::drawAll()) {
        const std::filesystem::path folder = gui / p.folder;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::vector<uint8_t> bytes = guiSkinArt::bitmapFile(p.picture);
        const std::filesystem::path target = folder / p.name;
        if (!imageFiles::writeAtomically(target.string(), std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "menuIcons: could not write %s\n", target.string().c_str());
            return 1;
        }
    }
    return 0;
}
