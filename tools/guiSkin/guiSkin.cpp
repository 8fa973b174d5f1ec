// Writes the default GUI theme's generated content below a resources folder:
// GUI/themes/default_skin.png, GUI/icon_warning.bmp, GUI/icon_warning_large.bmp,
// GUI/icon_error_large.bmp and sounds/message_beep.wav.
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/guiSkin/guiSkinArt.h"
#include "tools/imageWriter/imageFiles.h"

namespace {

// Copies the bytes into a string because the atomic writer takes its content as one; its success
// flag is handed straight back for main's chain.
bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return imageFiles::writeAtomically(path.string(), std::string(bytes.begin(), bytes.end()));
}

// PNG writer callback: context is the vector whose address main passes along. Appending keeps the
// output whole even if it arrives in several pieces.
void appendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: guiSkin <resources folder>\n");
        return 2;
    }
    std::filesystem::path root(argv[1]);
    // Also creates the GUI folder itself, where the icons go; folders that already exist are left
    // alone.
    std::filesystem::create_directories(root / "GUI" / "themes");
    std::filesystem::create_directories(root / "sounds");

    guiSkinPainter skin = guiSkinArt::drawSkin();
    std::vector<uint8_t> rgba = skin.bytes(), png;
    // The rows are packed without padding, so the stride is four bytes per pixel, 2048 for the
    // 512-pixel skin. An encoder that delivers nothing leaves png empty, which the next line
    // treats as failure.
    stbi_write_png_to_func(appendBytes, &png, skin.width, skin.height, 4, rgba.data(), skin.width * 4);
    // Each && stops the chain at the first failure: later files are neither drawn nor written,
    // while those already written stay.
    bool ok = !png.empty() && writeBytes(root / "GUI" / "themes" / "default_skin.png", png);
    ok = ok && writeBytes(root / "GUI" / "icon_warning.bmp", guiSkinArt::bitmapFile(guiSkinArt::drawWarningIcon(20)));
    ok = ok && writeBytes(root / "GUI" / "icon_warning_large.bmp",
                          guiSkinArt::bitmapFile(guiSkinArt::drawWarningIcon(48)));
    ok = ok && writeBytes(root / "GUI" / "icon_error_large.bmp", guiSkinArt::bitmapFile(guiSkinArt::drawErrorIcon(48)));
    ok = ok && writeBytes(root / "sounds" / "message_beep.wav", guiSkinArt::beepWave());
    if (!ok) {
        std::fprintf(stderr, "guiSkin: could not write below %s\n", root.string().c_str());
        return 1;
    }
    return 0;
}
