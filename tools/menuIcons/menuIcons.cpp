// Writes the menu pictures below <resources>/GUI/icons: each file is written to a temporary
// name and renamed over the target.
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
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "GUI" / "icons";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const menuIconArt::namedPicture& p : menuIconArt::drawAll()) {
        const std::vector<uint8_t> bytes = guiSkinArt::bitmapFile(p.picture);
        const std::filesystem::path target = folder / p.name;
        if (!imageFiles::writeAtomically(target.string(), std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "menuIcons: could not write %s\n", target.string().c_str());
            return 1;
        }
    }
    return 0;
}
