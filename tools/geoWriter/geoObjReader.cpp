/*
 * Reads the text line by line into a growing triangle list, which becomes a root node at each "o"
 * or "g" line and at the end of the text. Positions, normals and texture coordinates are kept for
 * the whole text, because face indices count across groups. Every face corner becomes a vertex of
 * its own, and the boxes are computed once all nodes are in.
 */
#include "tools/geoWriter/geoObjReader.h"

#include <array>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

namespace geoWriter {
namespace {

// One "v/vt/vn" corner as zero-based indices (-1 when absent); false when malformed.
bool parseCorner(const std::string& word, size_t vCount, size_t tCount, size_t nCount, std::array<long, 3>& out) {
    // Parts that are not given stay -1: "7" sets only the position, "7//3" leaves out the texture
    // coordinate.
    out = {-1, -1, -1};
    const size_t counts[3] = {vCount, tCount, nCount};
    size_t start = 0;
    for (int part = 0; part < 3 && start <= word.size(); ++part) {
        size_t slash = word.find('/', start);
        std::string item = word.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!item.empty()) {
            char* end = nullptr;
            long index = std::strtol(item.c_str(), &end, 10);
            if (*end != '\0' || index == 0) return false;
            // Positive indices count from 1, negative ones back from the end of the list so far.
            // With 8 entries, 1 becomes 0, and both 8 and -1 become 7. A face can thus only use
            // entries that stand above it.
            long resolved = index > 0 ? index - 1 : static_cast<long>(counts[part]) + index;
            if (resolved < 0 || resolved >= static_cast<long>(counts[part])) return false;
            out[part] = resolved;
        } else if (part == 0) {
            // Only the position is compulsory.
            return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

bool readObj(const std::string& text, const std::string& texture, model& out, std::string& error) {
    // The old contents are dropped at once, so after a failure the model may hold just a part of
    // the text.
    out = model();
    material mat;
    mat.name = "objMaterial";
    mat.textures.push_back(texture.empty() ? "none" : texture);
    out.materials.push_back(mat);

    std::vector<std::array<float, 3>> positions, normals;
    std::vector<std::array<float, 2>> uvs;
    std::string nodeName = "mesh";
    std::vector<vertex> triangles;
    // A group without faces makes no node. The node takes the name in force, so this has to run
    // before nodeName changes.
    auto flush = [&]() {
        if (!triangles.empty()) out.roots.push_back(makeMeshNode(out, nodeName, triangles, 0));
        triangles.clear();
    };

    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") {
            std::array<float, 3> p{};
            words >> p[0] >> p[1] >> p[2];
            p[2] = -p[2];
            positions.push_back(p);
        } else if (tag == "vn") {
            std::array<float, 3> n{};
            words >> n[0] >> n[1] >> n[2];
            n[2] = -n[2];
            normals.push_back(n);
        } else if (tag == "vt") {
            std::array<float, 2> t{};
            words >> t[0] >> t[1];
            // Turns the vertical texture coordinate over: 0.25 becomes 0.75.
            t[1] = 1.0f - t[1];
            uvs.push_back(t);
        } else if (tag == "o" || tag == "g") {
            flush();
            std::string name;
            words >> name;
            nodeName = name.empty() ? "mesh" : name;
        } else if (tag == "f") {
            std::vector<vertex> corners;
            std::string word;
            while (words >> word) {
                std::array<long, 3> idx;
                if (!parseCorner(word, positions.size(), uvs.size(), normals.size(), idx)) {
                    error = "line " + std::to_string(lineNumber) + ": bad face corner \"" + word + "\"";
                    return false;
                }
                vertex v;
                for (int i = 0; i < 3; ++i) v.position[i] = positions[idx[0]][i];
                if (idx[1] >= 0)
                    for (int i = 0; i < 3; ++i) {
                        // The single pair is copied into all three coordinate sets of the vertex.
                        v.uv[2 * i] = uvs[idx[1]][0];
                        v.uv[2 * i + 1] = uvs[idx[1]][1];
                    }
                // A corner without a normal keeps the vertex default, straight up.
                if (idx[2] >= 0)
                    for (int i = 0; i < 3; ++i) v.normal[i] = normals[idx[2]][i];
                corners.push_back(v);
            }
            if (corners.size() < 3) {
                error = "line " + std::to_string(lineNumber) + ": a face needs three corners";
                return false;
            }
            // Fan, with the winding reversed for the flipped z axis.
            for (size_t i = 1; i + 1 < corners.size(); ++i) {
                // Corners 0 1 2 3 give the triangles 0 2 1 and 0 3 2.
                triangles.push_back(corners[0]);
                triangles.push_back(corners[i + 1]);
                triangles.push_back(corners[i]);
            }
        }
    }
    // The last group has no following line to close it.
    flush();
    if (out.roots.empty()) {
        error = "no faces";
        return false;
    }
    computeBounds(out);
    return true;
}

}  // namespace geoWriter
