// Writes the program's particle textures into the given folder:
//   particleTextures <folder> [size]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/particleTextures/particleTextures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: particleTextures <folder> [size]\n");
        return 2;
    }
    std::string folder = argv[1];
    int size = argc > 2 ? std::atoi(argv[2]) : 64;
    if (size < 4 || size > 1024) size = 64;
    for (const auto& entry : particleTextures::drawAll(size)) {
        std::string path = folder + "/" + entry.first;
        std::string temporary = path + ".tmp";
        {
            std::ofstream file(temporary, std::ios::binary);
            std::string bytes = particleTextures::encodeTga(entry.second);
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!file) {
                std::fprintf(stderr, "particleTextures: cannot write %s\n", temporary.c_str());
                return 1;
            }
        }
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "particleTextures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
