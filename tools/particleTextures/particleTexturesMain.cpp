// Writes the program's particle textures into the given folder:
//   particleTextures <folder> [size]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/imageWriter/imageFiles.h"
#include "tools/particleTextures/particleTextures.h"

// Turns the two arguments into a folder and an edge length, then has each texture drawn, encoded
// as TGA and written in turn. The first failed write ends the run with 1, leaving files already
// written in place.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: particleTextures <folder> [size]\n");
        return 2;
    }
    std::string folder = argv[1];
    int size = argc > 2 ? std::atoi(argv[2]) : 64;
    // Text that is not a number gives 0 from atoi, so it also falls back to 64.
    if (size < 4 || size > 1024) size = 64;
    for (const auto& entry : particleTextures::drawAll(size)) {
        std::string path = folder + "/" + entry.first;
        if (!imageFiles::writeAtomically(path, particleTextures::encodeTga(entry.second))) {
            std::fprintf(stderr, "particleTextures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
