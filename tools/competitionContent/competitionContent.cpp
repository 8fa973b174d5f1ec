// competitionContent <resources folder>: writes the competition's content.
// "geometry/competition/balloon_01.geo" .. "balloon_03.geo" and "bomb.geo" (competitionShapes),
// and the ground markings' pictures in "textures/competition":
// - "autorotation_ring.bmp": the landing target, concentric white and red rings on clear, with a
//   cross at the centre; it is laid on a square of the ring's diameter;
// - "F3C_line.bmp": a plain white line with soft edges across its width, tinted by the quads.
// Files are written to a temporary name and renamed over the target.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/competitionContent/competitionShapes.h"
#include "tools/geoWriter/geoFileWriter.h"
#include "tools/guiSkin/guiSkinArt.h"
#include "tools/guiSkin/guiSkinPainter.h"
#include "tools/imageWriter/imageFiles.h"

namespace {

guiSkinPainter landingRing() {
    guiSkinPainter p(256, 256);
    const guiColour white = rgb(255, 255, 255, 0.9f), red = rgb(220, 30, 30, 0.9f);
    p.ring(128, 128, 122, 8, white);
    p.ring(128, 128, 92, 8, red);
    p.ring(128, 128, 62, 8, white);
    p.ring(128, 128, 32, 8, red);
    p.line(118, 128, 138, 128, 3, white);
    p.line(128, 118, 128, 138, 3, white);
    return p;
}

guiSkinPainter fieldLine() {
    guiSkinPainter p(32, 32);
    p.rect(0, 0, 32, 32, rgb(255, 255, 255, 0.5f));
    p.rect(0, 4, 32, 28, rgb(255, 255, 255, 1.0f));
    return p;
}

bool write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (imageFiles::writeAtomically(path.string(), bytes)) return true;
    std::fprintf(stderr, "competitionContent: could not write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: competitionContent <resources folder>\n");
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    const std::filesystem::path geometry = resources / "geometry" / "competition";
    const std::filesystem::path textures = resources / "textures" / "competition";
    bool ok = true;
    const char* balloons[3] = {"balloon_01.geo", "balloon_02.geo", "balloon_03.geo"};
    for (int d = 0; d < 3; ++d)
        ok = write(geometry / balloons[d], geoWriter::encodeGeometry(competitionShapes::makeBalloon(d))) && ok;
    ok = write(geometry / "bomb.geo", geoWriter::encodeGeometry(competitionShapes::makeBomb())) && ok;
    for (const auto& picture : {std::make_pair("autorotation_ring.bmp", landingRing()),
                                std::make_pair("F3C_line.bmp", fieldLine())}) {
        const std::vector<uint8_t> bytes = guiSkinArt::bitmapFile(picture.second);
        ok = write(textures / picture.first, std::string(bytes.begin(), bytes.end())) && ok;
    }
    return ok ? 0 : 1;
}
