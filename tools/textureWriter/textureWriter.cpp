// textureWriter <option words> <image file> <DDS file> [<image file> <DDS file> ...]: stores each
// image as the texture the program makes of it when it loads the image with those option words
// (see textureFileWriter.h), through a temporary file renamed over the target.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/imageWriter/imageFiles.h"
#include "tools/textureWriter/textureFileWriter.h"

int main(int argc, char** argv) {
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: textureWriter <option words> <image file> <DDS file> [<image file> <DDS file> ...]\n");
        return 2;
    }
    const std::string options = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in) {
            std::fprintf(stderr, "textureWriter: cannot read %s\n", argv[i]);
            return 1;
        }
        std::string dds, error;
        if (!textureFileWriter::storedTexture(file, options, dds, error)) {
            std::fprintf(stderr, "textureWriter: %s: %s\n", argv[i], error.c_str());
            return 1;
        }
        if (!imageFiles::writeAtomically(argv[i + 1], dds)) {
            std::fprintf(stderr, "textureWriter: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
