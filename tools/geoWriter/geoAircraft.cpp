#include "tools/geoWriter/geoAircraft.h"

#include <algorithm>
#include <cmath>

#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

namespace geoWriter {
namespace {

struct v3 {
    float x, y, z;
};

std::vector<vertex> moved(std::vector<vertex> tris, v3 by) {
    for (auto& v : tris) {
        v.position[0] += by.x;
        v.position[1] += by.y;
        v.position[2] += by.z;
    }
    return tris;
}

std::vector<vertex> boxAt(v3 size, v3 centre) { return moved(boxTriangles(size.x, size.y, size.z), centre); }

// A wheel: a cylinder turned so that its axis is x, centred on the point.
std::vector<vertex> wheel(float radius, float width, v3 centre) {
    std::vector<vertex> tris = cylinderTriangles(radius, width, 16);
    for (auto& v : tris) {
        // (x, y, z) about y -> axis along x: new x = y - width/2, new y = x, new z = z.
        float x = v.position[0], y = v.position[1];
        v.position[0] = y - width / 2;
        v.position[1] = x;
        float nx = v.normal[0], ny = v.normal[1];
        v.normal[0] = ny;
        v.normal[1] = nx;
        // The swap mirrors the winding: exchange two corners of every triangle.
    }
    for (size_t i = 0; i + 2 < tris.size(); i += 3) std::swap(tris[i + 1], tris[i + 2]);
    return moved(tris, centre);
}

void append(std::vector<vertex>& to, const std::vector<vertex>& more) { to.insert(to.end(), more.begin(), more.end()); }

// A model's two materials: its paint (the bitmap named after the model) and a dark grey.
model paintedModel(const std::string& name) {
    model m;
    material paint;
    paint.name = "paint";
    paint.textures = {name + ".bmp"};
    paint.specular[0] = paint.specular[1] = paint.specular[2] = 0.3f;
    // The paint takes the site's ambient light in full, so that the side away from the sun is
    // shaded, not black.
    paint.ambient[0] = paint.ambient[1] = paint.ambient[2] = 1.0f;
    m.materials.push_back(paint);
    // The dark grey is a plain colour on the white texture (an empty texture slot draws black,
    // whatever the light) and, like the paint, takes the site's ambient light in full: its
    // parts show their shape, lit and in shade.
    material dark = plainMaterial("dark", 0.15f, 0.15f, 0.15f);
    dark.ambient[0] = dark.ambient[1] = dark.ambient[2] = 0.15f;
    m.materials.push_back(dark);
    return m;
}

}  // namespace

model makePittsSpecial() {
    model m = paintedModel("pittsSpecial");

    // The fuselage and its fixed parts.
    std::vector<vertex> body = boxAt({14, 16, 55}, {0, 0, 17.5f});            // cabin and cowl, z -10..45
    append(body, boxAt({8, 10, 45}, {0, 0, -32.5f}));                         // tail cone, z -55..-10
    node fuselage = makeMeshNode(m, "fuselage", body, 0);
    fuselage.children.push_back(makeMeshNode(m, "upperWing", boxAt({120, 2, 18}, {0, 18, 7}), 0));
    fuselage.children.push_back(makeMeshNode(m, "lowerWing", boxAt({120, 2, 18}, {0, -8, 1}), 0));
    std::vector<vertex> struts = boxAt({1.5f, 24, 2}, {-50, 5, 4});
    append(struts, boxAt({1.5f, 24, 2}, {50, 5, 4}));
    append(struts, boxAt({1.5f, 10, 1.5f}, {-6, 12, 8}));
    append(struts, boxAt({1.5f, 10, 1.5f}, {6, 12, 8}));
    fuselage.children.push_back(makeMeshNode(m, "struts", struts, 1));
    std::vector<vertex> legs = boxAt({1.5f, 13, 2}, {-9, -14, 14});
    append(legs, boxAt({1.5f, 13, 2}, {9, -14, 14}));
    append(legs, boxAt({1, 11, 1}, {0, -10, -54}));
    fuselage.children.push_back(makeMeshNode(m, "gearLegs", legs, 1));
    fuselage.children.push_back(makeMeshNode(m, "tailplane", boxAt({40, 1, 12}, {0, 2, -49}), 0));
    fuselage.children.push_back(makeMeshNode(m, "fin", boxAt({1, 18, 12}, {0, 13, -49}), 0));
    fuselage.children.push_back(makeMeshNode(m, "__helper_canopy", boxAt({8, 6, 12}, {0, 10, 0}), 1));
    fuselage.children.push_back(makeMeshNode(m, "fuselageBox__col", boxAt({14, 16, 100}, {0, 0, -5}), 1));
    fuselage.children.push_back(makeMeshNode(m, "upperWingBox__col", boxAt({120, 2, 18}, {0, 18, 7}), 1));
    fuselage.children.push_back(makeMeshNode(m, "lowerWingBox__col", boxAt({120, 2, 18}, {0, -8, 1}), 1));
    fuselage.children.push_back(makeMeshNode(m, "tailBox__col", boxAt({40, 20, 12}, {0, 8, -49}), 1));
    m.roots.push_back(fuselage);

    // Parts on their own bodies.
    m.roots.push_back(makeMeshNode(m, "aileronRight", boxAt({40, 1.5f, 5}, {-38, 18, -4.5f}), 0));
    m.roots.push_back(makeMeshNode(m, "aileronLeft", boxAt({40, 1.5f, 5}, {38, 18, -4.5f}), 0));
    m.roots.push_back(makeMeshNode(m, "elevator", boxAt({40, 1, 7}, {0, 2, -58.5f}), 0));
    m.roots.push_back(makeMeshNode(m, "rudder", boxAt({1, 20, 8}, {0, 12, -59}), 0));
    node propeller = makeMeshNode(m, "propeller", boxAt({30, 3, 1}, {0, 0, 47}), 1);
    // The disc the turning blades sweep, for the propeller's strike on the ground.
    propeller.children.push_back(makeMeshNode(m, "propellerDisc__col", boxAt({30, 30, 1}, {0, 0, 47}), 1));
    m.roots.push_back(propeller);
    m.roots.push_back(makeMeshNode(m, "wheelRight", wheel(4.5f, 2.5f, {-11, -20.5f, 14}), 1));
    m.roots.push_back(makeMeshNode(m, "wheelLeft", wheel(4.5f, 2.5f, {11, -20.5f, 14}), 1));
    m.roots.push_back(makeMeshNode(m, "tailWheel", wheel(2, 1, {0, -15, -54}), 1));
    // The model's origin is on the ground under the main wheels: everything was drawn about the
    // thrust line, 25 above it.
    for (auto& v : m.vertices) v.position[1] += 25;
    computeBounds(m);
    return m;
}

model makeGlider() {
    model m = paintedModel("skylarkGlider");
    // A slender pod-and-boom fuselage, a shoulder wing of 250 span and 20 chord, a T-tail.
    std::vector<vertex> body = boxAt({9, 11, 45}, {0, 0, 22.5f});  // pod, z 0..45
    append(body, boxAt({5, 6, 80}, {0, 1, -40}));                  // boom, z -80..0
    node fuselage = makeMeshNode(m, "fuselage", body, 0);
    fuselage.children.push_back(makeMeshNode(m, "wingLeft", boxAt({123, 1.5f, 20}, {63.5f, 6.5f, -2}), 0));
    fuselage.children.push_back(makeMeshNode(m, "wingRight", boxAt({123, 1.5f, 20}, {-63.5f, 6.5f, -2}), 0));
    fuselage.children.push_back(makeMeshNode(m, "wingCentre", boxAt({4, 1.5f, 20}, {0, 6.5f, -2}), 0));
    fuselage.children.push_back(makeMeshNode(m, "fin", boxAt({1, 20, 12}, {0, 13, -74}), 0));
    fuselage.children.push_back(makeMeshNode(m, "tailplane", boxAt({56, 1, 9}, {0, 23.5f, -73.5f}), 0));
    fuselage.children.push_back(makeMeshNode(m, "canopy", boxAt({7, 4, 14}, {0, 7, 28}), 1));
    fuselage.children.push_back(makeMeshNode(m, "__helper_canopy", boxAt({6, 4, 10}, {0, 7, 28}), 1));
    fuselage.children.push_back(makeMeshNode(m, "fuselageBox__col", boxAt({9, 11, 125}, {0, 0, -17.5f}), 1));
    fuselage.children.push_back(makeMeshNode(m, "wingBox__col", boxAt({250, 1.5f, 20}, {0, 6.5f, -2}), 1));
    fuselage.children.push_back(makeMeshNode(m, "tailBox__col", boxAt({56, 22, 12}, {0, 13, -74}), 1));
    // Control surfaces and the spoilers, turned by the script's node transformations about
    // their hinge lines (each node's matrix carries a point of its hinge as the pivot: the
    // front edge of the surface); they follow the fuselage's body.
    struct hinged {
        const char* name;
        v3 size, centre;
    };
    const hinged surfaces[] = {
        {"aileronLeft", {50, 1, 5}, {90, 6.5f, -14.5f}}, {"aileronRight", {50, 1, 5}, {-90, 6.5f, -14.5f}},
        {"elevator", {56, 1, 4}, {0, 23.5f, -80}},         {"rudder", {1, 20, 5}, {0, 13, -82.5f}},
        {"spoilerLeft", {30, 0.6f, 3}, {35, 7.4f, 0}},     {"spoilerRight", {30, 0.6f, 3}, {-35, 7.4f, 0}},
    };
    for (const hinged& h : surfaces) {
        node surface = makeMeshNode(m, h.name, boxAt(h.size, h.centre), 1);
        surface.matrix[12] = h.centre.x;
        surface.matrix[13] = h.centre.y + 5.5f;  // the lift of every vertex below
        surface.matrix[14] = h.centre.z + h.size.z / 2;
        fuselage.children.push_back(surface);
    }
    m.roots.push_back(fuselage);
    // The origin on the ground under the wing: the fuselage's belly (y -5.5) 5.5 above it.
    for (auto& v : m.vertices) v.position[1] += 5.5f;
    computeBounds(m);
    return m;
}

model makeHelicopter() {
    model m = paintedModel("kestrelHeli");
    // The cabin pod over two skids, a tail boom with fin and stabiliser; the rotor head at
    // (0, 43, 0), the origin on the ground between the skids.
    std::vector<vertex> body = boxAt({18, 20, 44}, {0, 22, 4});  // pod
    append(body, boxAt({4, 4, 62}, {0, 26, -49}));               // boom, z -80..-18
    node fuselage = makeMeshNode(m, "fuselage", body, 0);
    fuselage.children.push_back(makeMeshNode(m, "fin", boxAt({1, 16, 9}, {0, 31, -76}), 0));
    fuselage.children.push_back(makeMeshNode(m, "stabiliser", boxAt({20, 1, 7}, {0, 26, -66}), 0));
    std::vector<vertex> skids = boxAt({2, 2, 50}, {-13, 1, 2});
    append(skids, boxAt({2, 2, 50}, {13, 1, 2}));
    append(skids, boxAt({1.5f, 11, 1.5f}, {-12, 7, 14}));
    append(skids, boxAt({1.5f, 11, 1.5f}, {12, 7, 14}));
    append(skids, boxAt({1.5f, 11, 1.5f}, {-12, 7, -10}));
    append(skids, boxAt({1.5f, 11, 1.5f}, {12, 7, -10}));
    fuselage.children.push_back(makeMeshNode(m, "skids", skids, 1));
    // The rotors turn about their hubs: each node's matrix carries its hub as the pivot.
    node tailRotor = makeMeshNode(m, "tailRotor", boxAt({1, 22, 3}, {3, 31, -78}), 1);
    tailRotor.matrix[12] = 3, tailRotor.matrix[13] = 31, tailRotor.matrix[14] = -78;
    fuselage.children.push_back(tailRotor);
    fuselage.children.push_back(makeMeshNode(m, "__helper_canopy", boxAt({4, 4, 4}, {0, 43, 0}), 1));
    fuselage.children.push_back(makeMeshNode(m, "podBox__col", boxAt({18, 20, 44}, {0, 22, 4}), 1));
    fuselage.children.push_back(makeMeshNode(m, "boomBox__col", boxAt({4, 20, 62}, {0, 30, -49}), 1));
    fuselage.children.push_back(makeMeshNode(m, "skidLeft__col", boxAt({3, 2, 50}, {13, 1, 2}), 1));
    fuselage.children.push_back(makeMeshNode(m, "skidRight__col", boxAt({3, 2, 50}, {-13, 1, 2}), 1));
    m.roots.push_back(fuselage);
    // The mast and the main rotor: a body of its own, the blades turned by the program.
    node shaft = makeMeshNode(m, "mainRotorShaft", boxAt({2, 10, 2}, {0, 37, 0}), 1);
    std::vector<vertex> blades = boxAt({130, 0.6f, 5}, {0, 43, 0});
    append(blades, boxAt({6, 2, 6}, {0, 43, 0}));
    node rotor = makeMeshNode(m, "mainRotor", blades, 1);
    rotor.matrix[13] = 43;
    shaft.children.push_back(rotor);
    // The disc the blades sweep, for a blade strike on the ground.
    shaft.children.push_back(makeMeshNode(m, "rotorDisc__col", boxAt({130, 1, 130}, {0, 43, 0}), 1));
    m.roots.push_back(shaft);
    computeBounds(m);
    return m;
}

model makeBoat() {
    model m = paintedModel("otterBoat");
    // A hull 80 long and 28 wide with its waterline at the origin's height (y 0): 4 of it under
    // water at rest, a deck and a small cabin above.
    std::vector<vertex> hull = boxAt({28, 10, 70}, {0, 1, -5});  // hull, z -40..30
    append(hull, boxAt({20, 8, 10}, {0, 2, 35}));                 // the bow, z 30..40
    node boat = makeMeshNode(m, "hull", hull, 0);
    boat.children.push_back(makeMeshNode(m, "cabin", boxAt({16, 7, 22}, {0, 9.5f, 2}), 1));
    boat.children.push_back(makeMeshNode(m, "rudder", boxAt({1, 6, 5}, {0, -5, -41}), 1));
    boat.children.push_back(makeMeshNode(m, "hullBox__col", boxAt({28, 10, 80}, {0, 1, 0}), 1));
    m.roots.push_back(boat);
    computeBounds(m);
    return m;
}

model makePilotFigure() {
    model m;
    material suit;
    suit.name = "suit";
    suit.textures = {"white.bmp"};  // the suit's colour is the material's
    suit.diffuse[0] = 0.2f;
    suit.diffuse[1] = 0.3f;
    suit.diffuse[2] = 0.6f;
    m.materials.push_back(suit);
    std::vector<vertex> figure = boxAt({40, 60, 22}, {0, 120, 0});  // torso
    append(figure, boxAt({22, 24, 22}, {0, 165, 0}));               // head
    append(figure, boxAt({16, 90, 16}, {-11, 45, 0}));              // legs
    append(figure, boxAt({16, 90, 16}, {11, 45, 0}));
    m.roots.push_back(makeMeshNode(m, "pilot", figure, 0));
    computeBounds(m);
    return m;
}

std::string encodeBitmap(int width, int height, const std::vector<uint32_t>& pixels) {
    int rowBytes = (width * 3 + 3) & ~3;
    uint32_t imageBytes = uint32_t(rowBytes) * uint32_t(height);
    std::string out;
    auto u16 = [&](uint32_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    u32(54 + imageBytes);
    u32(0);
    u32(54);
    u32(40);
    u32(uint32_t(width));
    u32(uint32_t(height));
    u16(1);
    u16(24);
    u32(0);
    u32(imageBytes);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(row) * width + x];
            out += char(p & 0xFF);
            out += char((p >> 8) & 0xFF);
            out += char((p >> 16) & 0xFF);
        }
        for (int pad = width * 3; pad < rowBytes; ++pad) out += char(0);
    }
    return out;
}

std::vector<uint32_t> paintTexture(int size, uint32_t base, uint32_t stripe) {
    std::vector<uint32_t> pixels(size_t(size) * size, base);
    const float pi = 3.14159265f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Rays from the lower left corner, every other one painted, with a thin dark edge.
            float a = std::atan2(float(size - y), float(x + 1));
            float band = a / (pi / 2) * 9;
            float f = band - std::floor(band);
            bool painted = int(std::floor(band)) % 2 == 0;
            if (painted) pixels[size_t(y) * size + x] = (f < 0.06f || f > 0.94f) ? 0x202020 : stripe;
        }
    return pixels;
}

std::vector<uint32_t> previewImage(const model& m, int width, int height, uint32_t colour) {
    std::vector<uint32_t> pixels(size_t(width) * height, 0xE8EEF4);
    std::vector<float> depth(pixels.size(), 1e30f);
    // Seen from the front left and above: turn about y by 35 degrees, tilt by 20 degrees.
    const float yawA = 0.61f, tiltA = 0.35f;
    float cy = std::cos(yawA), sy = std::sin(yawA), ct = std::cos(tiltA), st = std::sin(tiltA);
    auto view = [&](const float* p, float& sx, float& sy2, float& sz) {
        float x = p[0] * cy - p[2] * sy, z = p[0] * sy + p[2] * cy, y = p[1];
        float y2 = y * ct - z * st, z2 = y * st + z * ct;
        sx = x;
        sy2 = y2;
        sz = z2;
    };
    // Fit the projected model into the image with a small margin.
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const vertex& v : m.vertices) {
        float x, y, z;
        view(v.position, x, y, z);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (!(maxX > minX) || !(maxY > minY)) return pixels;
    float scale = 0.9f * std::min(width / (maxX - minX), height / (maxY - minY));
    float centreX = (minX + maxX) / 2, centreY = (minY + maxY) / 2;
    for (size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
        float px[3], py[3], pz[3];
        for (int k = 0; k < 3; ++k) view(m.vertices[i + k].position, px[k], py[k], pz[k]);
        float ux = px[1] - px[0], uy = py[1] - py[0], uz = pz[1] - pz[0];
        float vx = px[2] - px[0], vy = py[2] - py[0], vz = pz[2] - pz[0];
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (!(nl > 0)) continue;
        float light = 0.35f + 0.65f * std::fabs((nx * 0.3f + ny * 0.8f + nz * 0.5f) / nl);
        uint32_t r = uint32_t(std::min(255.0f, ((colour >> 16) & 0xFF) * light));
        uint32_t g = uint32_t(std::min(255.0f, ((colour >> 8) & 0xFF) * light));
        uint32_t b = uint32_t(std::min(255.0f, (colour & 0xFF) * light));
        uint32_t shade = (r << 16) | (g << 8) | b;
        float sx[3], sy3[3];
        for (int k = 0; k < 3; ++k) {
            sx[k] = width / 2.0f + (px[k] - centreX) * scale;
            sy3[k] = height / 2.0f - (py[k] - centreY) * scale;
        }
        int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
        int x1 = std::min(width - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
        int y0 = std::max(0, int(std::floor(std::min({sy3[0], sy3[1], sy3[2]}))));
        int y1 = std::min(height - 1, int(std::ceil(std::max({sy3[0], sy3[1], sy3[2]}))));
        float area = (sx[1] - sx[0]) * (sy3[2] - sy3[0]) - (sx[2] - sx[0]) * (sy3[1] - sy3[0]);
        if (std::fabs(area) < 1e-6f) continue;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float qx = x + 0.5f, qy = y + 0.5f;
                float w1 = ((qx - sx[0]) * (sy3[2] - sy3[0]) - (sx[2] - sx[0]) * (qy - sy3[0])) / area;
                float w2 = ((sx[1] - sx[0]) * (qy - sy3[0]) - (qx - sx[0]) * (sy3[1] - sy3[0])) / area;
                float w0 = 1 - w1 - w2;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float d = -(w0 * pz[0] + w1 * pz[1] + w2 * pz[2]);  // nearest: farthest forward
                size_t at = size_t(y) * width + x;
                if (d < depth[at]) {
                    depth[at] = d;
                    pixels[at] = shade;
                }
            }
    }
    return pixels;
}

}  // namespace geoWriter
