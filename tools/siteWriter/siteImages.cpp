// siteImages <program folder> <picture folder> <site name> [<site description>]: draws the
// flying field's panorama (six faces), its environment cube map, its icon and its
// surface-roughness image: a clear sky with a soft sun and a few clouds, distant hills, a line
// of trees and the mown grass field with its runway. The icon and the roughness image go to
// the program folder as they are; the panorama faces (PNG) and the cube map (an opaque 32-bit
// DDS) go to the picture folder, from which the build stores them as the compressed textures
// the program draws (textureWriter). With the description, the site's visible obstacles (trees,
// buildings) stand in the picture where the site's ground geometry puts them, as a photograph
// from the pilot's place would show them: the simulator draws that geometry only into the depth
// and lights it over the picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "tools/siteWriter/vxfSiteDescription.h"

namespace {

struct colour {
    float r, g, b;
};
colour mix(const colour& a, const colour& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
colour scale(const colour& a, float s) { return {a.r * s, a.g * s, a.b * s}; }

float hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
float smooth(float t) { return t * t * (3 - 2 * t); }
float valueNoise(float x, float y, int seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = smooth(x - float(xi)), fy = smooth(y - float(yi));
    float a = hash(xi, yi, seed), b = hash(xi + 1, yi, seed), c = hash(xi, yi + 1, seed), d = hash(xi + 1, yi + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}
float fbm(float x, float y, int seed) {
    float sum = 0, amplitude = 0.5f;
    for (int i = 0; i < 5; ++i) {
        sum += amplitude * valueNoise(x, y, seed + i);
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    return sum;
}

const float sun[3] = {-0.35f, 0.75f, 0.55f};

// The pilot's eyes (centimetres).
const float eye[3] = {0, 170, 0};

// The site's visible obstacles: spheres (tree crowns), upright cylinders (trunks) and boxes.
std::vector<vxfWriter::object> obstacles;

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The nearest distance t > 0 along the unit ray from the eyes at which it meets obstacle o.
bool hitObstacle(const vxfWriter::object& o, const float* d, float& t, float* local) {
    float c[3] = {o.position.x, o.position.y, o.position.z};
    // The ray in the obstacle's frame (rows of its rotation: the local axes in the world).
    float rel[3] = {eye[0] - c[0], eye[1] - c[1], eye[2] - c[2]};
    float p[3], v[3];
    for (int j = 0; j < 3; ++j) {
        const float* axis = o.rotationMatrix.m[j];
        p[j] = dot3(rel, axis);
        v[j] = dot3(d, axis);
    }
    float best = -1;
    if (o.shape == 1) {  // sphere, diameter size.x
        float r = o.size.x / 2, b = dot3(p, v), q = dot3(p, p) - r * r, disc = b * b - q;
        if (disc < 0) return false;
        best = -b - std::sqrt(disc);
    } else if (o.shape == 3) {  // upright cylinder: diameter size.x, length size.y
        float r = o.size.x / 2, h = o.size.y / 2;
        float a = v[0] * v[0] + v[2] * v[2], b = p[0] * v[0] + p[2] * v[2], q = p[0] * p[0] + p[2] * p[2] - r * r;
        if (a <= 0) return false;
        float disc = b * b - a * q;
        if (disc < 0) return false;
        float s = (-b - std::sqrt(disc)) / a;
        if (std::fabs(p[1] + s * v[1]) > h) return false;
        best = s;
    } else if (o.shape == 2) {  // box of size.x, size.y, size.z
        float h[3] = {o.size.x / 2, o.size.y / 2, o.size.z / 2}, near = -1e30f, far = 1e30f;
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(v[k]) < 1e-9f) {
                if (std::fabs(p[k]) > h[k]) return false;
                continue;
            }
            float t0 = (-h[k] - p[k]) / v[k], t1 = (h[k] - p[k]) / v[k];
            if (t0 > t1) std::swap(t0, t1);
            near = std::max(near, t0);
            far = std::min(far, t1);
        }
        if (near > far) return false;
        best = near;
    } else {
        return false;
    }
    if (best <= 0) return false;
    t = best;
    for (int k = 0; k < 3; ++k) local[k] = p[k] + best * v[k];
    return true;
}

// The colour of obstacle o at the point local (in its frame), before the haze.
colour obstacleColour(const vxfWriter::object& o, const float* local) {
    if (o.shape == 1) {  // leaves in clumps, a little darker underneath
        float n = fbm(local[0] / 45.0f + 7, local[1] / 45.0f + local[2] / 60.0f, 51);
        float clump = fbm(local[0] / 160.0f, local[2] / 160.0f + local[1] / 200.0f, 53);
        float under = 0.85f + 0.15f * std::clamp(local[1] / (o.size.x / 2) + 0.5f, 0.0f, 1.0f);
        return scale(mix(colour{0.22f, 0.42f, 0.13f}, colour{0.42f, 0.62f, 0.22f}, n * 0.8f + clump * 0.4f), under);
    }
    if (o.shape == 3) {  // bark with upright furrows
        float around = std::atan2(local[0], local[2]);
        float n = fbm(around * 6.0f, local[1] / 90.0f, 57);
        return scale(colour{0.40f, 0.31f, 0.22f}, 0.7f + 0.45f * n);
    }
    // A shed of ribbed metal sheets with a darker roof.
    if (local[1] >= o.size.y / 2 - 1) return scale(colour{0.47f, 0.49f, 0.52f}, 0.95f + 0.1f * fbm(local[0] / 200, local[2] / 200, 59));
    float along = std::fabs(local[0]) > o.size.x / 2 - 1 ? local[2] : local[0];
    return scale(colour{0.70f, 0.72f, 0.74f}, (int(std::floor(along / 40.0f)) & 1) ? 1.0f : 0.9f);
}

// The world seen from the pilot's eyes (1.7 m above the origin) along the unit direction d.
colour look(float dx, float dy, float dz) {
    float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= l;
    dy /= l;
    dz /= l;
    float sl = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    float sunDot = std::max(0.0f, (dx * sun[0] + dy * sun[1] + dz * sun[2]) / sl);
    float azimuth = std::atan2(dx, dz);
    const colour horizonSky{0.80f, 0.87f, 0.94f}, zenith{0.26f, 0.50f, 0.84f}, haze{0.72f, 0.80f, 0.84f};

    // Distant hills, then a nearer ridge, then the tree line at the edge of the field.
    float farHills = 0.05f + 0.03f * std::sin(3 * azimuth + 1.0f) + 0.015f * std::sin(7 * azimuth + 2.0f) +
                     0.006f * std::sin(17 * azimuth) + 0.004f * fbm(azimuth * 20.0f, 0.2f, 5);
    float nearRidge = 0.024f + 0.014f * std::sin(5 * azimuth + 0.4f) + 0.007f * std::sin(11 * azimuth + 1.3f);
    float treeLine = 0.008f + 0.008f * fbm(azimuth * 40.0f, 0.5f, 7) + 0.005f * valueNoise(azimuth * 160.0f, 0, 9);

    // The nearest obstacle in front of the ground or the sky.
    const vxfWriter::object* nearest = nullptr;
    float nearestT = dy < 0 ? eye[1] / -dy : 1e30f, local[3] = {0, 0, 0};
    for (const auto& o : obstacles) {
        float t = 0, at[3];
        float d[3] = {dx, dy, dz};
        if (hitObstacle(o, d, t, at) && t < nearestT) {
            nearest = &o;
            nearestT = t;
            std::copy(at, at + 3, local);
        }
    }
    if (nearest) {
        float fog = 1.0f - std::exp(-nearestT / 40000.0f);
        return mix(obstacleColour(*nearest, local), colour{0.47f, 0.58f, 0.47f}, fog);
    }

    if (dy >= 0) {
        if (dy < treeLine) {
            float shade = 0.75f + 0.25f * fbm(azimuth * 120.0f, dy * 600.0f, 11);
            return mix(scale(colour{0.20f, 0.32f, 0.17f}, shade), haze, 0.25f);
        }
        if (dy < nearRidge) {
            float shade = 0.85f + 0.15f * fbm(azimuth * 60.0f, dy * 300.0f, 13);
            return mix(scale(colour{0.33f, 0.47f, 0.30f}, shade), haze, 0.45f);
        }
        if (dy < farHills) {
            float shade = 0.9f + 0.1f * fbm(azimuth * 30.0f, dy * 200.0f, 17);
            return mix(scale(colour{0.42f, 0.54f, 0.50f}, shade), haze, 0.6f);
        }
        colour sky = mix(horizonSky, zenith, std::pow(std::min(1.0f, dy * 1.3f), 0.6f));
        // Soft clouds on a plane high above.
        if (dy > 0.03f) {
            float u = dx / dy * 0.6f, v = dz / dy * 0.6f;
            float c = fbm(u + 3.0f, v + 1.0f, 21);
            float cover = smooth(std::clamp((c - 0.55f) / 0.2f, 0.0f, 1.0f));
            float fade = std::clamp((dy - 0.03f) / 0.2f, 0.0f, 1.0f);
            float lit = 0.9f + 0.1f * fbm(u * 2 + 5, v * 2, 23);
            sky = mix(sky, scale(colour{1.0f, 1.0f, 1.0f}, lit), cover * fade * 0.85f);
        }
        float glow = std::pow(sunDot, 600.0f) + 0.25f * std::pow(sunDot, 12.0f);
        return mix(sky, colour{1.0f, 0.98f, 0.92f}, glow);
    }

    // The ground: where the ray from the eyes meets it (centimetres).
    float t = 170.0f / -dy;
    float x = dx * t, z = dz * t;
    float distance = std::sqrt(x * x + z * z);
    float n = fbm(x / 300.0f, z / 300.0f, 31);
    colour grass = scale(colour{0.33f, 0.52f, 0.22f}, 0.85f + 0.3f * n);
    // Mowing stripes 4 m wide across the field.
    if (distance < 12000) grass = scale(grass, (int(std::floor(x / 400.0f)) & 1) ? 1.04f : 0.96f);
    // The runway: 100 m along x, 20 m deep, 25 m in front of the pilot, mown short.
    if (std::fabs(x) < 5000 && std::fabs(z - 2500) < 1000) {
        colour runway = scale(colour{0.45f, 0.62f, 0.30f}, 0.92f + 0.12f * n);
        runway = scale(runway, (int(std::floor((z - 1500) / 500.0f)) & 1) ? 1.05f : 0.95f);
        grass = runway;
    }
    float fog = 1.0f - std::exp(-distance / 40000.0f);
    return mix(grass, colour{0.47f, 0.58f, 0.47f}, fog);
}

void putPixel(std::vector<unsigned char>& image, int i, const colour& c, bool bgra) {
    unsigned char r = (unsigned char)std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255);
    unsigned char g = (unsigned char)std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255);
    unsigned char b = (unsigned char)std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255);
    if (bgra) {
        image[size_t(i) * 4] = b;
        image[size_t(i) * 4 + 1] = g;
        image[size_t(i) * 4 + 2] = r;
        image[size_t(i) * 4 + 3] = 255;
    } else {
        image[size_t(i) * 3] = r;
        image[size_t(i) * 3 + 1] = g;
        image[size_t(i) * 3 + 2] = b;
    }
}

// Face i of the panorama: its corners for texture coordinates (0,0), (1,0), (1,1), (0,1).
const float faceCorners[6][4][3] = {
    {{0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}},
    {{0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}},
    {{-0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}},
    {{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}},
    {{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}},
    {{-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}},
};

// 2x2 samples per pixel.
colour sampleFace(int face, float u0, float v0, float step) {
    colour sum{0, 0, 0};
    for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
            float u = u0 + (float(sx) + 0.5f) * step / 2, v = v0 + (float(sy) + 0.5f) * step / 2;
            const auto& c = faceCorners[face];
            float d[3];
            for (int k = 0; k < 3; ++k) d[k] = c[0][k] + u * (c[1][k] - c[0][k]) + v * (c[3][k] - c[0][k]);
            colour s = look(d[0], d[1], d[2]);
            sum = {sum.r + s.r / 4, sum.g + s.g / 4, sum.b + s.b / 4};
        }
    return sum;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), std::streamsize(bytes.size()))) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void appendU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

// An uncompressed 32-bit DDS (BGRA, or BGR and an unused byte when opaque), one level; a cube
// map holds its six faces in the order +x, -x, +y, -y, +z, -z.
std::string ddsFile(int side, const std::vector<std::vector<unsigned char>>& faces, bool cube, bool opaque) {
    std::string out = "DDS ";
    appendU32(out, 124);
    appendU32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);
    appendU32(out, uint32_t(side));
    appendU32(out, uint32_t(side));
    appendU32(out, uint32_t(side * 4));
    appendU32(out, 0);
    appendU32(out, 1);
    for (int i = 0; i < 11; ++i) appendU32(out, 0);
    appendU32(out, 32);
    appendU32(out, opaque ? 0x40 : 0x40 | 0x1);
    appendU32(out, 0);
    appendU32(out, 32);
    appendU32(out, 0x00FF0000);
    appendU32(out, 0x0000FF00);
    appendU32(out, 0x000000FF);
    appendU32(out, opaque ? 0 : 0xFF000000);
    appendU32(out, 0x1000 | (cube ? 0x8 : 0));
    appendU32(out, cube ? 0x200 | 0xFC00 : 0);
    appendU32(out, 0);
    appendU32(out, 0);
    appendU32(out, 0);
    for (const auto& f : faces) out.append(reinterpret_cast<const char*>(f.data()), f.size());
    return out;
}

void pngCallback(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb) {
    std::string bytes;
    if (!stbi_write_png_to_func(pngCallback, &bytes, w, h, 3, rgb.data(), w * 3)) return false;
    return writeFileAtomically(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: siteImages <program folder> <picture folder> <site name> [<site description>]\n");
        return 2;
    }
    const std::string folder = argv[1], pictures = argv[2], name = argv[3];
    bool ok = true;

    // The surface roughness first: the description embeds it.
    const int roughSide = 64;
    std::vector<unsigned char> rough(size_t(roughSide) * roughSide * 3);
    for (int y = 0; y < roughSide; ++y)
        for (int x = 0; x < roughSide; ++x) {
            float n = 0.35f + 0.3f * fbm(float(x) / 8.0f, float(y) / 8.0f, 41);
            putPixel(rough, y * roughSide + x, colour{n, n, n}, false);
        }
    ok &= writePng(folder + "/" + name + "_roughness.png", roughSide, roughSide, rough);

    if (argc == 5) {
        std::ifstream in(argv[4], std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        vxfWriter::site site;
        std::string error;
        if (!in || !vxfWriter::parseDescription(text, folder, site, error)) {
            std::fprintf(stderr, "siteImages: cannot read %s: %s\n", argv[4], error.c_str());
            return 1;
        }
        for (const auto& o : site.objects)
            if (o.kind == vxfWriter::object::primitive && o.visible && o.shape != 0) obstacles.push_back(o);
    }

    // The panorama faces.
    const int faceSide = 1024;
    for (int face = 0; face < 6; ++face) {
        std::vector<unsigned char> rgb(size_t(faceSide) * faceSide * 3);
        for (int y = 0; y < faceSide; ++y)
            for (int x = 0; x < faceSide; ++x)
                putPixel(rgb, y * faceSide + x,
                         sampleFace(face, float(x) / faceSide, float(y) / faceSide, 1.0f / faceSide), false);
        ok &= writePng(pictures + "/" + name + "_" + std::to_string(face) + ".png", faceSide, faceSide, rgb);
    }

    // The environment cube map, in the device's face order and orientation.
    const int cubeSide = 256;
    std::vector<std::vector<unsigned char>> cubeFaces;
    for (int face = 0; face < 6; ++face) {
        std::vector<unsigned char> bgra(size_t(cubeSide) * cubeSide * 4);
        for (int y = 0; y < cubeSide; ++y)
            for (int x = 0; x < cubeSide; ++x) {
                float s = 2 * (float(x) + 0.5f) / cubeSide - 1, t = 2 * (float(y) + 0.5f) / cubeSide - 1;
                float d[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t}, {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
                putPixel(bgra, y * cubeSide + x, look(d[face][0], d[face][1], d[face][2]), true);
            }
        cubeFaces.push_back(std::move(bgra));
    }
    ok &= writeFileAtomically(pictures + "/" + name + "cubemap.dds", ddsFile(cubeSide, cubeFaces, true, true));

    // The icon (128 pixels) and the quick menu's card (64): the view from the pilot's place
    // across the runway, a little above the horizon.
    auto pilotsView = [&](int side) {
        std::vector<unsigned char> image(size_t(side) * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                float u = (float(x) + 0.5f) / side * 2 - 1, v = (float(y) + 0.5f) / side * 2 - 1;
                putPixel(image, y * side + x, look(u * 0.9f, -v * 0.9f + 0.05f, 1.0f), true);
            }
        return image;
    };
    ok &= writeFileAtomically(folder + "/" + name + "icon.dds", ddsFile(128, {pilotsView(128)}, false, false));
    ok &= writeFileAtomically(folder + "/" + name + "preview.dds", ddsFile(64, {pilotsView(64)}, false, false));

    if (!ok) {
        std::fprintf(stderr, "siteImages: cannot write the images to %s and %s\n", folder.c_str(), pictures.c_str());
        return 1;
    }
    return 0;
}
