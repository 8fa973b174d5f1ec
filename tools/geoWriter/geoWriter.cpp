// geoWriter: writes ".geo" files from simple shapes or an OBJ file.
//   geoWriter box <out.geo> [sizeX sizeY sizeZ] [texture]
//   geoWriter plane <out.geo> [width depth] [texture]
//   geoWriter cylinder <out.geo> [radius height segments] [texture]
//   geoWriter obj <in.obj> <out.geo> [texture]
//   geoWriter spin <out.anm> <node> [keys] [x|y|z]
//   geoWriter aircraft <folder>   the default aircraft: pittsSpecial.geo, its paint, scheme and preview
//   geoWriter model <name> <folder>   another kind of model (skylarkGlider, kestrelHeli, otterBoat):
//                                 its geometry, paint and preview
//   geoWriter pilot <out.geo>     the pilot figure
//   geoWriter flag <folder>       the flags' pole (flagPole.geo, one unit high) and foot (flagBase.geo)
//   geoWriter trainingGear <out.geo>   a model's training undercarriage
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/geoWriter/geoAircraft.h"
#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoFlagPole.h"
#include "tools/geoWriter/geoObjReader.h"
#include "tools/geoWriter/geoShapes.h"
#include "tools/geoWriter/geoTrainingGear.h"

namespace {

// Returns 2, which main passes on as the exit code for a wrong call; 1 stands for a file that
// cannot be read, understood or written.
int usage() {
    std::fprintf(stderr,
                 "usage: geoWriter box <out.geo> [sizeX sizeY sizeZ] [texture]\n"
                 "       geoWriter plane <out.geo> [width depth] [texture]\n"
                 "       geoWriter cylinder <out.geo> [radius height segments] [texture]\n"
                 "       geoWriter obj <in.obj> <out.geo> [texture]\n"
                 "       geoWriter spin <out.anm> <node> [keys] [x|y|z]\n"
                 "       geoWriter aircraft <folder>\n"
                 "       geoWriter model <name> <folder>\n"
                 "       geoWriter pilot <out.geo>\n"
                 "       geoWriter flag <folder>\n"
                 "       geoWriter trainingGear <out.geo>\n");
    return 2;
}

// The numbers after the output name, then an optional texture name.
bool readArguments(const std::vector<std::string>& args, size_t first, std::vector<float>& numbers,
                   size_t count, std::string& texture) {
    // Takes either all count numbers or none. For a box, "2 3 4 wood.bmp" gives three sizes and a
    // texture, "wood.bmp" gives only the texture and leaves the sizes to the caller's defaults,
    // and "2 3" is refused.
    size_t i = first;
    for (; i < args.size() && numbers.size() < count; ++i) {
        char* end = nullptr;
        float f = std::strtof(args[i].c_str(), &end);
        // Characters left over mean that this is not a number but the texture name, even when it
        // begins with digits, as "2x.bmp" does.
        if (*end != '\0') break;
        // Written as a negation so that "nan", which strtof accepts, is refused along with zero
        // and negative sizes.
        if (!(f > 0)) return false;
        numbers.push_back(f);
    }
    if (!numbers.empty() && numbers.size() != count) return false;
    if (i < args.size()) texture = args[i++];
    // Anything after the texture name makes the call invalid.
    return i == args.size();
}

// The vertices of the nodes that are drawn: without the collision boxes ("__col") and helpers
// ("__helper"), which the program never shows.
void addShownVertices(const geoWriter::model& m, const geoWriter::node& n, std::vector<geoWriter::vertex>& out) {
    // "__col" counts anywhere in the name, as in "rotorDisc__col", but "__helper" only at its
    // start.
    const bool hidden = n.name.find("__col") != std::string::npos || n.name.find("__helper") == 0;
    if (!hidden)
        for (const auto& l : n.layers)
            for (const auto& r : l.ranges)
                for (uint32_t v = r.firstVertex; v < r.endVertex && v < m.vertices.size(); ++v) out.push_back(m.vertices[v]);
    // Children are visited even below a hidden node, as each is judged by its own name.
    for (const auto& c : n.children) addShownVertices(m, c, out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Every kind of call needs at least one argument after the first word, so args[1] can be read
    // below.
    if (args.size() < 2) return usage();
    const std::string& shape = args[0];
    std::string texture;
    geoWriter::model m;
    std::string outPath;

    if (shape == "model") {
        if (args.size() != 3) return usage();
        // One row for each kind: its name, the function that builds it and the two paint colours
        // as 0xRRGGBB. The name is both what the user types and the stem of the three file names,
        // so a new kind needs only a row here.
        struct kind {
            const char* name;
            geoWriter::model (*make)();
            uint32_t base, stripe;
        } kinds[] = {
            {"skylarkGlider", &geoWriter::makeGlider, 0xF6F6F0, 0xE07818},
            {"kestrelHeli", &geoWriter::makeHelicopter, 0xE8E4DA, 0x1E7A3C},
            {"otterBoat", &geoWriter::makeBoat, 0xF2EEE4, 0x1F4FA8},
        };
        for (const kind& k : kinds) {
            if (args[1] != k.name) continue;
            const std::string folder = args[2] + "/", name = k.name;
            // The second model receives bare vertices, without nodes or materials, and is used for
            // the preview only. Ranges are copied whole and in order, so the triangles stay
            // intact. The geometry file is still encoded from the complete model, collision boxes
            // included.
            geoWriter::model made = k.make(), shown;
            for (const auto& n : made.roots) addShownVertices(made, n, shown.vertices);
            const int size = 128;
            // All three files are complete in memory before the first is written. If a write
            // fails, those written before it stay in the folder.
            const std::pair<std::string, std::string> files[] = {
                {name + ".geo", geoWriter::encodeGeometry(made)},
                {name + ".bmp", geoWriter::encodeBitmap(size, size, geoWriter::paintTexture(size, k.base, k.stripe))},
                {name + "_preview.bmp", geoWriter::encodeBitmap(160, 120, geoWriter::previewImage(shown, 160, 120, k.stripe))},
            };
            for (const auto& f : files)
                if (!geoWriter::writeFile(folder + f.first, f.second)) {
                    std::fprintf(stderr, "geoWriter: cannot write %s\n", (folder + f.first).c_str());
                    return 1;
                }
            return 0;
        }
        // Reached when no row has the given name.
        return usage();
    }
    if (shape == "aircraft") {
        if (args.size() != 2) return usage();
        const std::string folder = args[1] + "/";
        geoWriter::model plane = geoWriter::makePittsSpecial();
        const int size = 128;
        // The two paint schemes share the geometry and the light base colour and differ in the
        // stripe. Each has a texture and a preview, and the blue ones carry "#blue" at the end of
        // the name. The stripe colours have to agree between a scheme's texture and its preview.
        struct file {
            std::string name, bytes;
        } files[] = {
            {"pittsSpecial.geo", geoWriter::encodeGeometry(plane)},
            {"pittsSpecial.bmp", geoWriter::encodeBitmap(size, size, geoWriter::paintTexture(size, 0xF4F1EA, 0xC8202A))},
            {"pittsSpecial#blue.bmp",
             geoWriter::encodeBitmap(size, size, geoWriter::paintTexture(size, 0xF4F1EA, 0x1F4FA8))},
            {"pittsSpecial_preview.bmp",
             geoWriter::encodeBitmap(160, 120, geoWriter::previewImage(plane, 160, 120, 0xC8202A))},
            // The picture of the blue scheme, which the selection screen shows when it is chosen.
            {"pittsSpecial_preview#blue.bmp",
             geoWriter::encodeBitmap(160, 120, geoWriter::previewImage(plane, 160, 120, 0x1F4FA8))},
        };
        for (const auto& f : files)
            if (!geoWriter::writeFile(folder + f.name, f.bytes)) {
                std::fprintf(stderr, "geoWriter: cannot write %s\n", (folder + f.name).c_str());
                return 1;
            }
        return 0;
    }
    // These two share a branch because their argument is the output file itself, not a folder with
    // fixed file names.
    if (shape == "pilot" || shape == "trainingGear") {
        if (args.size() != 2) return usage();
        geoWriter::model figure = shape == "pilot" ? geoWriter::makePilotFigure() : geoWriter::makeTrainingGear();
        if (!geoWriter::writeFile(args[1], geoWriter::encodeGeometry(figure))) {
            std::fprintf(stderr, "geoWriter: cannot write %s\n", args[1].c_str());
            return 1;
        }
        return 0;
    }
    if (shape == "flag") {
        if (args.size() != 2) return usage();
        const std::string folder = args[1] + "/";
        // Both models are built before the loop starts, and the geometry is encoded just before
        // each write.
        for (const auto& f : {std::make_pair("flagPole.geo", geoWriter::makeFlagPole()),
                              std::make_pair("flagBase.geo", geoWriter::makeFlagBase())})
            if (!geoWriter::writeFile(folder + f.first, geoWriter::encodeGeometry(f.second))) {
                std::fprintf(stderr, "geoWriter: cannot write %s\n", (folder + f.first).c_str());
                return 1;
            }
        return 0;
    }
    if (shape == "spin") {
        if (args.size() < 3 || args.size() > 5) return usage();
        int keys = 16;
        if (args.size() >= 4) {
            char* end = nullptr;
            long n = std::strtol(args[3].c_str(), &end, 10);
            // Refuses text after the digits and keeps the number well inside an int. A value too
            // large for a long is clamped by strtol and so fails the upper limit too.
            if (*end != '\0' || n < 2 || n > 100000) return usage();
            keys = static_cast<int>(n);
        }
        char axis = 'z';
        if (args.size() == 5) {
            // The arguments go by position, so an axis can be given only after a key count: "spin
            // out.anm prop 16 y". Without one the node turns about z.
            if (args[4] != "x" && args[4] != "y" && args[4] != "z") return usage();
            axis = args[4][0];
        }
        if (!geoWriter::writeFile(args[1], geoWriter::encodeAnimation(geoWriter::makeSpin(args[2], keys, axis)))) {
            std::fprintf(stderr, "geoWriter: cannot write %s\n", args[1].c_str());
            return 1;
        }
        return 0;
    }
    if (shape == "obj") {
        if (args.size() < 3 || args.size() > 4) return usage();
        // Opened as binary, so the bytes arrive unchanged. A carriage return at a line's end does
        // no harm, since readObj splits lines at white space.
        std::ifstream in(args[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "geoWriter: cannot read %s\n", args[1].c_str());
            return 1;
        }
        std::stringstream text;
        // An empty file gives an empty text, which readObj reports as "no faces".
        text << in.rdbuf();
        if (args.size() == 4) texture = args[3];
        std::string error;
        // The reader's message names the line where there is one; the file name is added here.
        if (!geoWriter::readObj(text.str(), texture, m, error)) {
            std::fprintf(stderr, "geoWriter: %s: %s\n", args[1].c_str(), error.c_str());
            return 1;
        }
        // Here the output comes after the input file; the shapes below have it as their first
        // argument. Both ways end in the common write at the bottom.
        outPath = args[2];
    } else {
        outPath = args[1];
        // Stays empty when the user gives no sizes, and each shape then fills in its own defaults.
        // An unknown shape ends in usage before anything is written.
        std::vector<float> n;
        if (shape == "box") {
            if (!readArguments(args, 2, n, 3, texture)) return usage();
            if (n.empty()) n = {1, 1, 1};
            m = geoWriter::makeSingleMeshModel("box", geoWriter::boxTriangles(n[0], n[1], n[2]), texture);
        } else if (shape == "plane") {
            if (!readArguments(args, 2, n, 2, texture)) return usage();
            if (n.empty()) n = {1, 1};
            m = geoWriter::makeSingleMeshModel("plane", geoWriter::planeTriangles(n[0], n[1]), texture);
        } else if (shape == "cylinder") {
            if (!readArguments(args, 2, n, 3, texture)) return usage();
            // Radius 0.5 and height 1 make a cylinder as wide and as high as the default box.
            if (n.empty()) n = {0.5f, 1, 16};
            // The segment count is read as a float and cut to a whole number, so 8.7 gives 8;
            // cylinderTriangles raises anything below 3 to 3.
            m = geoWriter::makeSingleMeshModel("cylinder",
                                               geoWriter::cylinderTriangles(n[0], n[1], static_cast<int>(n[2])),
                                               texture);
        } else {
            return usage();
        }
    }
    // Only "obj", "box", "plane" and "cylinder" get here, with m and outPath filled; the other
    // calls have returned above.
    if (!geoWriter::writeFile(outPath, geoWriter::encodeGeometry(m))) {
        std::fprintf(stderr, "geoWriter: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
