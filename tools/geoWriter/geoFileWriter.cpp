/*
 * Turns models and animations into byte strings, little-endian and without padding, and puts them
 * on disk through a temporary file. The encoders only read what they are given, so boxes go out as
 * they stand: computeBounds has to run after the last change to vertices or ranges and before
 * encodeGeometry. Lists are written as a 32-bit count followed by their entries, and nodes go
 * depth first, parent before children.
 */
#include "tools/geoWriter/geoFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace geoWriter {
namespace {

// Shifting, rather than copying memory, gives the low byte first on any host: 0x01020304 goes out
// as 04 03 02 01.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Copies the bit pattern instead of converting the value, so 1.0f goes out as 0x3F800000, bytes 00
// 00 80 3F.
void putF32(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

// A zero-terminated text in a fixed-size field (cut to fit, always terminated).
void putText(std::string& out, const std::string& text, size_t fieldSize) {
    std::string field(fieldSize, '\0');
    // At most fieldSize - 1 characters are copied over the zeros, so a 200-character name in a
    // 128-byte field keeps 127 and its terminator. fieldSize must be at least 1.
    std::memcpy(&field[0], text.data(), std::min(text.size(), fieldSize - 1));
    out += field;
}

void putBox(std::string& out, const box& b) {
    for (float f : b.v) putF32(out, f);
}

void putNode(std::string& out, const node& n) {
    putText(out, n.name, 128);
    putU32(out, n.kind);
    putBox(out, n.bounds);
    for (float f : n.matrix) putF32(out, f);
    putU32(out, static_cast<uint32_t>(n.layers.size()));
    for (const layer& l : n.layers) {
        putBox(out, l.bounds);
        putU32(out, l.materialIndex);
        // The ten flag bytes go out raw, so the numbers after them are not aligned to four bytes.
        out.append(reinterpret_cast<const char*>(l.flags), sizeof(l.flags));
        putU32(out, static_cast<uint32_t>(l.ranges.size()));
        for (const range& r : l.ranges) {
            putBox(out, r.bounds);
            putU32(out, r.firstVertex);
            putU32(out, r.endVertex);
        }
    }
    putU32(out, static_cast<uint32_t>(n.children.size()));
    for (const node& c : n.children) putNode(out, c);
}

// A box that grows point by point. It starts inverted, so the first point sets both the minimum
// and the maximum.
struct extent {
    float v[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    bool empty = true;
    void add(const float* p) {
        for (int i = 0; i < 3; ++i) {
            v[i] = std::min(v[i], p[i]);
            v[i + 3] = std::max(v[i + 3], p[i]);
        }
        empty = false;
    }
    void add(const extent& e) {
        // Without this test the 1e30 start values of an empty extent would be taken for points.
        if (e.empty) return;
        add(e.v);
        add(e.v + 3);
    }
    box toBox() const {
        box b;
        // An extent without points becomes a box of zeros.
        if (!empty) std::copy(v, v + 6, b.v);
        return b;
    }
};

// Fills the boxes from the ranges upwards. It returns the extent and not the box, because an empty
// child's zero box would pull the origin into its parent's bounds. Node matrices are not applied:
// the boxes are in the coordinates the vertices are stored in.
extent boundsOf(const model& m, node& n) {
    extent all;
    for (layer& l : n.layers) {
        extent layerExtent;
        for (range& r : l.ranges) {
            extent rangeExtent;
            for (uint32_t i = r.firstVertex; i < r.endVertex && i < m.vertices.size(); ++i)
                rangeExtent.add(m.vertices[i].position);
            r.bounds = rangeExtent.toBox();
            layerExtent.add(rangeExtent);
        }
        l.bounds = layerExtent.toBox();
        all.add(layerExtent);
    }
    for (node& c : n.children) all.add(boundsOf(m, c));
    n.bounds = all.toBox();
    return all;
}

}  // namespace

std::string encodeGeometry(const model& m) {
    std::string out;
    putU32(out, m.version);
    putU32(out, m.header1);
    putU32(out, m.header2);
    // The vertices are an unindexed triangle list, so 36 of them count as 12 triangles.
    putU32(out, static_cast<uint32_t>(m.vertices.size() / 3));
    out.push_back(static_cast<char>(m.headerFlag));
    putBox(out, m.bounds);
    putU32(out, static_cast<uint32_t>(m.materials.size()));
    for (const material& mat : m.materials) {
        putText(out, mat.name, 128);
        putU32(out, static_cast<uint32_t>(mat.textures.size()));
        for (const std::string& t : mat.textures) putText(out, t, 512);
        for (const float* c : {mat.diffuse, mat.emissive, mat.ambient, mat.specular})
            for (int i = 0; i < 3; ++i) putF32(out, c[i]);
        for (float f : {mat.incandescence, mat.transparency, mat.glow, mat.specularRolloff, mat.eccentricity,
                        mat.reflectivity})
            putF32(out, f);
    }
    putU32(out, static_cast<uint32_t>(m.vertices.size()));
    for (const vertex& v : m.vertices) {
        for (float f : v.position) putF32(out, f);
        for (float f : v.normal) putF32(out, f);
        for (float f : v.uv) putF32(out, f);
        putU32(out, v.colour);
    }
    putU32(out, static_cast<uint32_t>(m.roots.size()));
    for (const node& n : m.roots) putNode(out, n);
    return out;
}

std::string encodeAnimation(const animation& a) {
    std::string out;
    putU32(out, a.frameValue);
    putU32(out, static_cast<uint32_t>(a.nodes.size()));
    for (const animationNode& n : a.nodes) {
        putText(out, n.name, 128);
        putU32(out, n.value0);
        putU32(out, n.value1);
        putU32(out, static_cast<uint32_t>(n.keys.size()));
        for (const animationKey& k : n.keys) {
            putU32(out, k.disabled);
            for (float f : k.matrix) putF32(out, f);
        }
    }
    return out;
}

void computeBounds(model& m) {
    extent all;
    for (node& n : m.roots) all.add(boundsOf(m, n));
    // The model's box also takes in vertices that no range refers to.
    for (const vertex& v : m.vertices) all.add(v.position);
    m.bounds = all.toBox();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes the buffer and can fail by itself. It stands left of the && so the file is
    // closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    // Only a complete, closed file gets the real name, so a failed write does not leave half a
    // file there.
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace geoWriter
