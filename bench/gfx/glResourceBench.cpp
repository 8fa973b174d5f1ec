// The GL backend's textures and programs against plain GL doing the same work on the same context:
// - system memory a site's worth of textures and static vertex and index buffers keeps after
//   they are written once (the GL device lets the copies go; the recording device keeps them
//   all, as every texture and buffer used to);
// - a panorama face loaded as the start loads each of the six: a 1024 x 1024 DXT1 file made a
//   32-bit texture of one level, against decoding it into a buffer of the application's own and
//   giving that to a new GL texture;
// - a texture locked, written and unlocked every frame (one read-back, then the kept copy) against
//   glTexSubImage2D from a buffer of the application's own;
// - making an effect program (both stages compiled, linked when first drawn) against compiling
//   and linking it in plain GL.
// Runs headless with SDL_VIDEODRIVER=offscreen; "--frames N" sets the rounds.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchRounds.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxFormat.h"
#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/gfx/image/gfxPixelCodec.h"
#include "platform/gfx/image/gfxTextureLoader.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "platform/window/platformWindow.h"

namespace {

struct textureSet {
    uint32_t count, width, height, levels, format;
    bool cube;
};
// Roughly what the flying field, the interface and the fonts make at start.
const textureSet siteTextures[] = {
    {1, 1024, 1024, 1, gfxFmt::dxt1, true},   // panorama
    {33, 128, 128, 4, gfxFmt::a8r8g8b8, false},  // caustics
    {14, 256, 256, 1, gfxFmt::a8r8g8b8, false},  // glyph atlases
    {30, 16, 16, 1, gfxFmt::dxt5, false},     // icons
    {3, 512, 512, 1, gfxFmt::a8r8g8b8, false},  // skins
    {1, 256, 256, 9, gfxFmt::dxt1, false},    // ground detail
};

// Makes the textures, writes every level once, and adds up the system copies they still hold.
size_t heldAfterWritingOnce(gfxDevice* device) {
    std::vector<gfxTexture*> made;
    size_t held = 0;
    for (const textureSet& s : siteTextures)
        for (uint32_t i = 0; i < s.count; ++i) {
            gfxTexture* t = nullptr;
            gfxResult r = s.cube ? device->createCubeTexture(s.width, s.levels, 0, s.format, gfxPool::managed, &t)
                                 : device->createTexture(s.width, s.height, s.levels, 0, s.format, gfxPool::managed, &t);
            if (r != gfxOk) continue;
            for (uint32_t f = 0; f < t->getFaceCount(); ++f)
                for (uint32_t l = 0; l < t->getLevelCount(); ++l) {
                    gfxLockedRect locked;
                    if (t->lockRect(f, l, locked, nullptr, 0) != gfxOk) continue;
                    std::memset(locked.bits, 0x5A + static_cast<int>(l),
                                gfxFormat::levelSize(s.format, t->getWidth(l), t->getHeight(l)));
                    t->unlockRect(f, l);
                }
            made.push_back(t);
        }
    for (gfxTexture* t : made) {
        for (uint32_t f = 0; f < t->getFaceCount(); ++f)
            for (uint32_t l = 0; l < t->getLevelCount(); ++l) held += t->getLevelData(f, l).size();
        t->release();
    }
    return held;
}

// Static buffers like a site's and a model's geometry: writes each once and adds up what they hold.
size_t buffersHeldAfterWritingOnce(gfxDevice* device) {
    std::vector<gfxBuffer*> made;
    for (uint32_t i = 0; i < 40; ++i) {
        uint32_t length = (i + 1) * 16384;
        gfxVertexBuffer* vb = nullptr;
        gfxIndexBuffer* ib = nullptr;
        if (device->createVertexBuffer(length * 2, 0, gfxFvf::xyz | gfxFvf::normal | gfxFvf::tex1, gfxPool::managed,
                                       &vb) == gfxOk)
            made.push_back(vb);
        if (device->createIndexBuffer(length / 2, 0, gfxFmt::index16, gfxPool::managed, &ib) == gfxOk)
            made.push_back(ib);
    }
    size_t held = 0;
    for (gfxBuffer* b : made) {
        void* data = nullptr;
        if (b->lock(0, 0, &data, 0) == gfxOk) {
            std::memset(data, 0x3C, b->getLength());
            b->unlock();
        }
        if (b->getContents()) held += b->getLength();
        b->release();
    }
    return held;
}

void appendU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A DXT1 DDS file of one level, edge x edge, of a sky-like gradient with some noise.
std::string panoramaFace(uint32_t edge) {
    std::vector<uint8_t> rgba(static_cast<size_t>(edge) * edge * 4);
    uint32_t x = 12345u;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        x = x * 1103515245u + 12345u;
        size_t row = i / 4 / edge;
        rgba[i] = static_cast<uint8_t>(90 + row * 100 / edge + (x >> 28));
        rgba[i + 1] = static_cast<uint8_t>(140 + row * 60 / edge + (x >> 29));
        rgba[i + 2] = static_cast<uint8_t>(230 - row * 80 / edge);
        rgba[i + 3] = 255;
    }
    const uint32_t pitch = gfxFormat::pitch(gfxFmt::dxt1, edge), size = gfxFormat::levelSize(gfxFmt::dxt1, edge, edge);
    std::string blocks(size, '\0');
    gfxPixelCodec::encode(gfxFmt::dxt1, rgba.data(), edge, edge, reinterpret_cast<uint8_t*>(&blocks[0]), pitch);
    std::string dds = "DDS ";
    appendU32(dds, 124);
    appendU32(dds, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
    appendU32(dds, edge);
    appendU32(dds, edge);
    appendU32(dds, size);
    appendU32(dds, 0);  // depth
    appendU32(dds, 1);  // levels
    for (int i = 0; i < 11; ++i) appendU32(dds, 0);
    appendU32(dds, 32);
    appendU32(dds, 0x4);  // four-character code
    appendU32(dds, gfxFmt::dxt1);
    for (int i = 0; i < 5; ++i) appendU32(dds, 0);
    appendU32(dds, 0x1000);  // texture
    for (int i = 0; i < 4; ++i) appendU32(dds, 0);
    return dds + blocks;
}

const char* const effectVertex =
    "layout(location = 0) in vec4 aPosition;\nlayout(location = 5) in vec2 aTex0;\n"
    "uniform mat4 worldViewProj;\nuniform vec4 waves[4];\nout vec2 uv;\nout float height;\n"
    "void main() {\n  float h = 0.0;\n  for (int i = 0; i < 4; ++i) h += waves[i].x * sin(dot(aPosition.xz, waves[i].yz) + waves[i].w);\n"
    "  uv = aTex0;\n  height = h;\n  gl_Position = gfxClipPosition(worldViewProj * vec4(aPosition.x, aPosition.y + h, aPosition.z, 1.0));\n}\n";
const char* const effectFragment =
    "in vec2 uv;\nin float height;\nuniform sampler2D base;\nuniform sampler2D detail;\nuniform vec4 tint;\nout vec4 colour;\n"
    "void main() {\n  vec4 c = texture(base, uv) * texture(detail, uv * 8.0);\n"
    "  colour = mix(c, tint, clamp(height * 0.5 + 0.5, 0.0, 1.0));\n}\n";

}  // namespace

int main(int argc, char** argv) {
    int frames = benchRounds::framesArgument(argc, argv, 200);
    gfxGLInterface::install();
    std::unique_ptr<gfxInterface> iface(gfxCreateInterface());
    platformWindow window;
    if (!iface || !window.create("gl resource bench", 0, 0, 256, 256, true)) {
        std::fprintf(stderr, "no GL window\n");
        return 1;
    }
    gfxPresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 256;
    params.backBufferFormat = gfxFmt::x8r8g8b8;
    params.backBufferCount = 1;
    params.windowed = true;
    params.presentationInterval = gfxPresentInterval::immediate;
    params.deviceWindow = &window;
    gfxDevice* device = nullptr;
    if (iface->createDevice(&window, gfxCreate::hardwareVertexProcessing, params, &device) != gfxOk) {
        std::fprintf(stderr, "no GL device: %s\n", gfxGLInterface::lastError().c_str());
        return 1;
    }
    auto* gl = static_cast<gfxGLDevice*>(device);

    // System memory held by textures written once.
    auto setup = std::make_shared<gfxRecordingSetup>();
    gfxRecordingInterface recording(setup);
    gfxPresentParameters recordingParams = params;
    recordingParams.deviceWindow = nullptr;
    gfxDevice* copies = nullptr;
    recording.createDevice(nullptr, 0, recordingParams, &copies);
    double heldGL = static_cast<double>(heldAfterWritingOnce(device)) / (1 << 20);
    double heldAll = copies ? static_cast<double>(heldAfterWritingOnce(copies)) / (1 << 20) : 0.0;
    double buffersGL = static_cast<double>(buffersHeldAfterWritingOnce(device)) / (1 << 20);
    double buffersAll = copies ? static_cast<double>(buffersHeldAfterWritingOnce(copies)) / (1 << 20) : 0.0;
    delete copies;
    std::printf("%-44s %12s %10s %8s\n", "", "GL device", "all kept", "ratio");
    std::printf("%-44s %12.3f %10.3f %8.2f\n", "system MiB held by textures written once", heldGL, heldAll,
                heldAll > 0 ? heldGL / heldAll : 0.0);
    std::printf("%-44s %12.3f %10.3f %8.2f\n", "system MiB held by buffers written once", buffersGL, buffersAll,
                buffersAll > 0 ? buffersGL / buffersAll : 0.0);

    // A panorama face from its file: the loader against decoding into the application's own
    // buffer (kept from face to face) and a new GL texture made from it.
    const uint32_t faceEdge = 1024;
    const std::string face = panoramaFace(faceEdge);
    const uint8_t* faceBlocks = reinterpret_cast<const uint8_t*>(face.data()) + 128;
    std::vector<uint8_t> decoded;
    benchRounds::figures faces = benchRounds::alternate(
        frames / 10 < 8 ? 8 : frames / 10,
        [&] {
            gfxTexture* t = nullptr;
            if (gfxTextureLoader::createTextureFromFileInMemoryEx(device, face.data(), face.size(), 0, 0, 1, 0,
                                                                  gfxFmt::a8r8g8b8, gfxPool::managed, &t) == gfxOk)
                t->release();
        },
        [&] {
            gfxPixelCodec::decode(gfxFmt::dxt1, faceBlocks, face.size() - 128, faceEdge, faceEdge,
                                  gfxFormat::pitch(gfxFmt::dxt1, faceEdge), decoded);
            GLuint t = 0;
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_2D, t);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, faceEdge, faceEdge, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &t);
        });
    gl->forgetGLState();

    // A texture locked every frame against glTexSubImage2D from the application's own buffer.
    const uint32_t edge = 256;
    gfxTexture* perFrame = nullptr;
    device->createTexture(edge, edge, 1, gfxUsage::dynamic, gfxFmt::a8r8g8b8, gfxPool::defaultPool, &perFrame);
    GLuint plain = 0;
    glGenTextures(1, &plain);
    glBindTexture(GL_TEXTURE_2D, plain);
    std::vector<uint8_t> own(static_cast<size_t>(edge) * edge * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, edge, edge, 0, GL_BGRA, GL_UNSIGNED_BYTE, own.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    gl->forgetGLState();
    uint32_t frame = 0;
    auto row = [&](uint8_t* bits, int32_t pitch) {
        uint32_t y = frame++ % edge;  // one moving row, like a ripple line
        std::memset(bits + static_cast<size_t>(y) * pitch, static_cast<int>(frame), edge * 4);
    };
    benchRounds::figures locks = benchRounds::alternate(
        frames,
        [&] {
            gfxLockedRect r;
            if (perFrame->lockRect(0, 0, r, nullptr, 0) != gfxOk) return;
            row(static_cast<uint8_t*>(r.bits), r.pitch);
            perFrame->unlockRect(0, 0);
        },
        [&] {
            row(own.data(), static_cast<int32_t>(edge * 4));
            glBindTexture(GL_TEXTURE_2D, plain);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, edge, edge, GL_BGRA, GL_UNSIGNED_BYTE, own.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        });
    gl->forgetGLState();
    perFrame->release();
    glDeleteTextures(1, &plain);

    // Making an effect program: the device compiles, plain GL compiles and links.
    // A new text each time, in this run and against earlier runs, so that no driver cache (Mesa
    // keeps one on disk) can help either path.
    long long serial = static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    auto source = [&](const char* text) { return std::string(text) + "// " + std::to_string(serial) + "\n"; };
    benchRounds::figures programs = benchRounds::alternate(
        frames / 4 < 8 ? 8 : frames / 4,
        [&] {
            ++serial;
            gfxShaderProgram* p = nullptr;
            std::string errors;
            if (device->createShaderProgram(source(effectVertex), source(effectFragment), &p, &errors) == gfxOk)
                p->release();
        },
        [&] {
            ++serial;
            std::string prelude =
                "#version 330 core\nuniform vec2 gfx_pixelOffset;\nvec4 gfxClipPosition(vec4 c) { return c; }\n";
            std::string vs = prelude + source(effectVertex), fs = "#version 330 core\n" + source(effectFragment);
            GLuint program = glCreateProgram();
            for (auto [type, text] : {std::pair<GLenum, const std::string*>{GL_VERTEX_SHADER, &vs}, {GL_FRAGMENT_SHADER, &fs}}) {
                GLuint s = glCreateShader(type);
                const char* t = text->c_str();
                glShaderSource(s, 1, &t, nullptr);
                glCompileShader(s);
                glAttachShader(program, s);
                glDeleteShader(s);
            }
            glLinkProgram(program);
            GLint ok = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &ok);
            glDeleteProgram(program);
        });
    gl->forgetGLState();
    benchRounds::printHeading(44, "ours ms", 12, "plain GL");
    benchRounds::printRow("load a 1024x1024 DXT1 panorama face, 32-bit", 44, 12, faces);
    benchRounds::printRow("lock, write a row, unlock 256x256 per frame", 44, 12, locks);
    benchRounds::printRow("make an effect program (link at first draw)", 44, 12, programs);
    delete device;
    window.destroy();
    return 0;
}
