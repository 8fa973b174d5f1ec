// Writes the menu pictures below <resources>/GUI/icons: each file is written to a temporary
// name and renamed over the target.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/guiSkin/guiSkinArt.h"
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
        std::filesystem::path temporary = folder / (p.name + ".tmp");
        {
            std::ofstream out(temporary, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "menuIcons: could not write %s\n", temporary.string().c_str());
                return 1;
            }
        }
        std::filesystem::rename(temporary, folder / p.name, error);
        if (error) {
            std::fprintf(stderr, "menuIcons: could not write %s\n", (folder / p.name).string().c_str());
            return 1;
        }
    }
    return 0;
}
