/*
 * Turns the text of a site description into a filled site record, reading it once from top to
 * bottom. Each line is cut into tokens; the first picks the statement, and the rest are checked,
 * then stored or turned into objects by the vxfSiteWriter helpers. A local terrain is the shared
 * state: ponds collect in it, the terrain statement samples it into a height grid, and later
 * statements ask heightAt for the ground under them. Order therefore matters: ponds, terrain,
 * water, then whatever should stand on the ground or the water.
 */
#include "tools/siteWriter/vxfSiteDescription.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace vxfWriter {

namespace {

constexpr float degrees = 3.14159265f / 180.0f;

// Quotes and '#' count only where a token begins, so a#b stays one token. For example, spot "Pilot
// box" 5 gives three tokens, and "" gives an empty one.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string t;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            // An unclosed quote runs to the end of the line; i then passes line.size(), which ends
            // the outer loop.
            if (end == std::string::npos) end = line.size();
            t = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t += line[i++];
        }
        out.push_back(t);
    }
    return out;
}

// The whole token must be a finite number: "12cm", "nan" and a value too large for a float are
// refused. v is overwritten even when the result is false.
bool number(const std::string& t, float& v) {
    char* end = nullptr;
    v = std::strtof(t.c_str(), &end);
    return end && *end == 0 && !t.empty() && std::isfinite(v);
}

// Cuts the raw line instead of joining tokens, so inner blanks, quotes and a '#' stay in the text.
// The keyword must occur in the line; the callers have already matched it as the first token.
std::string restOfLine(const std::string& line, const std::string& keyword) {
    size_t p = line.find(keyword);
    p = line.find_first_not_of(" \t", p + keyword.size());
    if (p == std::string::npos) return "";
    std::string r = line.substr(p);
    while (!r.empty() && (r.back() == '\r' || r.back() == ' ')) r.pop_back();
    return r;
}

}  // namespace

float terrain::heightAt(float x, float z) const {
    float dug = 0;
    for (const pond& p : ponds) {
        float q = std::hypot(x - p.x, z - p.z) / p.radius;
        // The bowl is deepest in the middle and meets the rim without a crease: halfway out, q =
        // 0.5 leaves 0.75 * 0.75 = 0.5625 of the depth. Overlapping ponds add up.
        if (q < 1) dug += p.depth * (1 - q * q) * (1 - q * q);
    }
    float r = std::sqrt(x * x + z * z);
    if (r <= flatRadius) return -dug;
    // The rise runs from the flat radius to half the terrain's size and stays at 1 beyond, as in
    // the corners. With the default terrain, r = 21000 gives (21000 - 12000) / (30000 - 12000) =
    // 0.5.
    float t = std::fmin(1.0f, (r - flatRadius) / (size / 2 - flatRadius));
    t = t * t * (3 - 2 * t);
    // The two waves keep relief between 0.2 and 1, so hillHeight is an upper bound and the hills
    // do not sink below the flat ground.
    float relief = 0.6f + 0.25f * std::sin(x / 9000.0f + seed) + 0.15f * std::cos(z / 6500.0f + 2 * seed);
    return hillHeight * t * relief - dug;
}

std::string waterMask(const terrain& ground, float level, int size) {
    auto put16 = [](std::string& s, uint32_t v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
    auto put32 = [&](std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16, while
    // 256 pixels take 768 and need no padding.
    int row = (size * 3 + 3) / 4 * 4;
    std::string s = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // first pixel written below.
    put32(s, uint32_t(54 + row * size));
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, uint32_t(size));
    put32(s, uint32_t(size));
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);
    put32(s, uint32_t(row * size));
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    // Rows bottom-up: the file's last row is the image's top (z = -10000).
    for (int y = size - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres: at size 256 a pixel covers 78.125 units, so the first
            // centre lies at -9960.9375.
            float wx = -10000 + 20000 * (x + 0.5f) / float(size), wz = -10000 + 20000 * (y + 0.5f) / float(size);
            // Ground above the level is clamped to 0 and deep water to 1; a depth of 40 gives 0.5,
            // which is stored as 128.
            float depth = std::fmin(1.0f, std::fmax(0.0f, (level - ground.heightAt(wx, wz)) / 80.0f));
            char v = char(int(depth * 255 + 0.5f));
            line += v, line += v, line += v;
        }
        line.resize(size_t(row), '\0');
        s += line;
    }
    return s;
}

// Fills s in place as statements are read, so after a failure it holds whatever came before the
// bad line. Statements left out keep the defaults of site.
bool parseDescription(const std::string& text, const std::string& folder, site& s, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    terrain ground;
    bool haveTerrain = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::vector<std::string> t = tokens(line);
        if (t.empty()) continue;
        const std::string& k = t[0];
        std::vector<float> v;
        // v[i] belongs to token i + 1. A token that is not a number still takes its place as NAN,
        // so names do not shift the values after them.
        for (size_t i = 1; i < t.size(); ++i) {
            float f;
            v.push_back(number(t[i], f) ? f : NAN);
        }
        // count is the number of tokens after the keyword, and those from index firstNumber on
        // must be numbers. need(7, 1) thus skips a leading name. The exact count also keeps the
        // v[] and t[] accesses after it in range.
        auto need = [&](size_t count, size_t firstNumber) {
            if (t.size() != count + 1) return false;
            for (size_t i = firstNumber; i < count; ++i)
                if (std::isnan(v[i])) return false;
            return true;
        };
        if (k == "title") {
            s.title = restOfLine(line, "title");
        } else if (k == "description") {
            s.description = restOfLine(line, "description");
        } else if (k == "faces") {
            if (t.size() != 7) return fail("faces needs six names");
            s.panoramaKind = 0;
            for (int i = 0; i < 6; ++i) s.faces[i] = t[size_t(i) + 1];
        } else if (k == "cubemap") {
            if (t.size() != 2) return fail("cubemap needs a name");
            s.cubeMap = t[1];
        } else if (k == "roughness") {
            if (t.size() != 2) return fail("roughness needs a file");
            // The image is read now and its bytes are kept in the site, so the encoded file
            // carries the picture and not its name.
            std::ifstream f(folder + "/" + t[1], std::ios::binary);
            if (!f) return fail("cannot read " + t[1]);
            s.roughnessImage.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        } else if (k == "ambient" || k == "diffuse" || k == "specular") {
            if (!need(4, 0)) return fail(k + " needs alpha, red, green, blue");
            int32_t* c = k == "ambient" ? s.ambient : k == "diffuse" ? s.diffuse : s.specular;
            // Fractions are cut towards zero, so 80.9 becomes 80.
            for (int i = 0; i < 4; ++i) c[i] = int32_t(v[size_t(i)]);
        } else if (k == "sun") {
            if (!need(3, 0)) return fail("sun needs x, y, z");
            s.sunDirection = {v[0], v[1], v[2]};
        } else if (k == "wind") {
            if (!need(2, 0)) return fail("wind needs a speed and a heading");
            s.hasWeather = true;
            s.windSpeed = v[0];
            s.windRotation = {0, v[1] * degrees, 0};
        } else if (k == "terrain") {
            if (!need(7, 1)) return fail("terrain needs name, surface, size, cells, flat radius, hill height, seed");
            ground.size = v[2];
            ground.cells = int(v[3]);
            ground.flatRadius = v[4];
            ground.hillHeight = v[5];
            ground.seed = v[6];
            if (ground.cells < 2 || ground.cells > 1025 || !(ground.size > 0)) return fail("terrain size or cells out of range");
            // Row i runs along x and cell j along z. Dividing by n, not n - 1, stops the last
            // sample short of the far edge: with size 60000 and 61 cells it lies at about 29016,
            // not 30000.
            std::vector<float> heights(size_t(ground.cells) * size_t(ground.cells));
            // The grid's cell (i, j) lies at size * i / n - size / 2 on x and likewise on z.
            for (int i = 0; i < ground.cells; ++i)
                for (int j = 0; j < ground.cells; ++j)
                    heights[size_t(i) * size_t(ground.cells) + size_t(j)] =
                        ground.heightAt(ground.size * float(i) / float(ground.cells) - ground.size / 2,
                                        ground.size * float(j) / float(ground.cells) - ground.size / 2);
            s.objects.push_back(makeHeightMap(t[1], int32_t(v[1]), vec3{}, vec3{ground.size, 0, ground.size},
                                              ground.cells, heights));
            // From here on, statements that place things take their height from ground; before it
            // they stand at 0.
            haveTerrain = true;
        } else if (k == "pond") {
            if (!need(4, 0)) return fail("pond needs x, z, radius, depth");
            // The height grid is sampled when the terrain is read, so a later pond would lower
            // heightAt but not the stored grid.
            if (haveTerrain) return fail("pond must come before the terrain");
            // heightAt divides by the radius, and a negative depth would raise a mound instead of
            // digging a bowl.
            if (!(v[2] > 0) || v[3] < 0) return fail("pond radius or depth out of range");
            ground.ponds.push_back({v[0], v[1], v[2], v[3]});
        } else if (k == "water") {
            if (!need(1, 0)) return fail("water needs a level");
            if (!haveTerrain) return fail("water must follow the terrain");
            // The water point: the deepest pond's middle, or the origin.
            vec3 point{0, v[0], 0};
            // The first pond in the description gives x and z; y is the water level itself.
            if (!ground.ponds.empty()) point = {ground.ponds[0].x, v[0], ground.ponds[0].z};
            s.hasWater = true;
            s.waterPoint = point;
            s.waterMask = waterMask(ground, v[0], 256);
        } else if (k == "spot") {
            if (!need(5, 1)) return fail("spot needs name, kind, x, z, heading");
            spot p;
            p.name = t[1];
            p.kind = int32_t(v[1]);
            // The lift to the water surface below works only if the water statement came before
            // this spot.
            p.position = {v[2], haveTerrain ? ground.heightAt(v[2], v[3]) : 0, v[3]};
            // A spot in the water stands on its surface (a boat's start), not on the bottom.
            if (s.hasWater && p.position.y < s.waterPoint.y) p.position.y = s.waterPoint.y;
            p.rotation = {0, v[4] * degrees, 0};
            s.spots.push_back(p);
        } else if (k == "marker") {
            if (!need(3, 1)) return fail("marker needs name, x, z");
            object b;
            b.kind = object::marker;
            b.name = t[1];
            b.visible = 0;
            b.position = {v[1], haveTerrain ? ground.heightAt(v[1], v[2]) : 0, v[2]};
            s.objects.push_back(b);
        } else if (k == "box") {
            if (!need(8, 1)) return fail("box needs name, surface, x, z, width, height, depth, heading");
            // Positions are centres, so half the height is added to rest the base on the ground:
            // ground at 100 and height 300 give y = 250. Only the ground under the centre is
            // sampled.
            float y = (haveTerrain ? ground.heightAt(v[2], v[3]) : 0) + v[5] / 2;
            s.objects.push_back(makePrimitive(t[1], 2, int32_t(v[1]), vec3{v[2], y, v[3]}, vec3{v[4], v[5], v[6]},
                                              vec3{0, v[7] * degrees, 0}));
        } else if (k == "tree") {
            if (!need(5, 1)) return fail("tree needs name, x, z, height, crown diameter");
            float base = haveTerrain ? ground.heightAt(v[1], v[2]) : 0;
            float height = v[3], crown = v[4];
            float trunk = std::fmax(25.0f, crown * 0.12f);
            // The trunk reaches into the crown so that no gap shows. Height 1000 and crown 400
            // give a trunk length of 800, from 50 below the base to 750 above it, while the crown
            // spans 600 to 1000.
            float trunkLength = height - crown * 0.5f;
            // The trunk stands 50 units into the ground so that it never floats on a slope.
            s.objects.push_back(makePrimitive(t[1] + " trunk", 3, 6, vec3{v[1], base - 50 + trunkLength / 2, v[2]},
                                              vec3{trunk, trunkLength, trunk}));
            s.objects.push_back(makePrimitive(t[1] + " crown", 1, 7, vec3{v[1], base + height - crown / 2, v[2]},
                                              vec3{crown, crown, crown}));
        } else if (k == "surfacearea" || k == "windarea") {
            bool wind = k == "windarea";
            if (wind ? !need(9, 1) : !need(7, 1)) return fail(k + " has the wrong values");
            // A surfacearea has a surface number before x and a windarea has none, so o moves the
            // shared indices by one: x is v[2] for the former and v[1] for the latter.
            size_t o = wind ? 0 : 1;
            int32_t surface = wind ? 0 : int32_t(v[1]);
            float x = v[1 + o], z = v[2 + o];
            object b = makeRectangleArea(t[1], wind ? 2 : 0, surface, x, haveTerrain ? ground.heightAt(x, z) : 0, z,
                                         v[3 + o], v[4 + o], v[5 + o] * degrees);
            if (wind) {
                b.windSpeed = v[6];
                b.turbulence = v[7];
                b.thermalStrength = v[8];
            }
            s.objects.push_back(b);
        } else {
            return fail("unknown statement " + k);
        }
    }
    return true;
}

}  // namespace vxfWriter
