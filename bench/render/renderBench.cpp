// Draws 5000 rectangles and 2000 glyphs per frame through the renderer and the device layer,
// then the same rectangles and glyph quads through plain OpenGL calls on the same context, and
// prints both frame times and their ratio. "--screenshot file.bmp" also saves a picture of the
// renderer's immediate drawing (rectangles, lines, arcs and text). Runs headless with SDL_VIDEODRIVER=offscreen,
// with the allocator settings the program runs with.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "platform/gfx/font/gfxFont.h"
#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/memory/platformAllocator.h"

namespace {

// Times two ways of drawing one workload by running them in turn in a single process and GL
// context. main starts the engine, makes the quad list once and hands that list to both the
// layerFrame lambda and baseline::frame, so both work from equal rectangles and text positions.
// Each path ends its frame with glFinish, so the clock covers finished drawing and not just queued
// commands. Because the paths share GL state, frame sets what it needs at its start, and the
// device is told to forget its record of that state before the engine draws again.
const int width = 800, height = 600, rectangles = 5000, texts = 100, glyphsPerText = 20;
// Read by both paths, so "--texts" changes their load equally.
int textCount = texts;
// Must hold at least glyphsPerText characters, because main copies exactly that many from it
// without looking for the end.
const char* const sample = "CorvaneRenderBench20";  // 20 characters, none blank

// Lays the rectangles out in 100 columns and 50 rows of 7 pixel squares, 8 pixels apart. Rectangle
// 250 is in column 50 of row 2, at x 400 and y 16. The last row ends at y 399, which leaves the
// area from 420 down free for the text.
std::vector<simGuiQuad> makeQuads() {
    std::vector<simGuiQuad> quads;
    for (int i = 0; i < rectangles; ++i) {
        float x = static_cast<float>((i % 100) * 8), y = static_cast<float>((i / 100) * 8);
        // The int is converted to unsigned, so the product wraps instead of overflowing. The low
        // 24 bits become the colour and alpha is forced to full: rectangle 1 gets 0xFF3779B1.
        uint32_t c = 0xFF000000u | ((i * 2654435761u) & 0x00FFFFFFu);
        quads.push_back({x, y, x + 7, y + 7, c, 0, 0, 1, 1});
    }
    return quads;
}

// Takes the earlier time first; swapped arguments give a negative result.
double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The same work in plain GL: one upload and draw for the rectangles, one per text for glyphs.
class baseline {
public:
    // Needs a current GL context. The texture stays the caller's; the program, buffers and
    // framebuffer are made here once, so frame pays only for drawing. The framebuffer matches the
    // engine's 800 by 600 size and has its own colour and depth-stencil storage.
    explicit baseline(GLuint atlasTexture) : atlas(atlasTexture) {
        // Maps pixel positions to clip space after adding half a pixel: x -0.5 becomes -1 and x
        // 799.5 becomes 1. The fourth position component is never read, and w is always 1.
        const char* vs =
            "#version 330 core\nlayout(location=0) in vec4 p;\nlayout(location=1) in vec4 c;\nlayout(location=2) in vec2 t;\n"
            "out vec4 vc;\nout vec2 vt;\nuniform vec2 size;\n"
            "void main(){ vc=c; vt=t; gl_Position=vec4((p.x+0.5)/size.x*2.0-1.0,(p.y+0.5)/size.y*2.0-1.0,p.z*2.0-1.0,1.0);}\n";
        // One program serves both kinds of draw: the "textured" uniform chooses between the atlas
        // and plain white. Nearly transparent pixels, with alpha of at most 2/255, are dropped and
        // so write no depth either.
        const char* fs =
            "#version 330 core\nin vec4 vc;\nin vec2 vt;\nuniform sampler2D tex;\nuniform float textured;\nout vec4 o;\n"
            "void main(){ vec4 t = textured > 0.5 ? texture(tex, vt) : vec4(1.0); o = vc * t; if (o.a <= 2.0/255.0) discard; }\n";
        program = glCreateProgram();
        for (auto [type, src] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &src, nullptr);
            glCompileShader(s);
            glAttachShader(program, s);
            // Only marks the shader for deletion; GL keeps it while it is attached to the program,
            // so linking afterwards still works.
            glDeleteShader(s);
        }
        glLinkProgram(program);
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    }
    // Sets every state it relies on, since the engine has drawn on the same context in between and
    // left its own bindings and modes behind.
    void frame(const std::vector<simGuiQuad>& quads) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        // A sampler object left bound to unit 0 would override the filters set on the atlas
        // texture itself.
        glBindSampler(0, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "size"), width, height);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        // The stride and offsets must match simScreenVertex: four floats in bytes 0 to 15, the
        // colour in 16 to 19 and two texture coordinates in 20 to 27, 28 bytes in all.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 28, nullptr);
        // Colours are 0xAARRGGBB integers, which lie in little-endian memory as blue, green, red,
        // alpha; GL_BGRA puts them back in order and normalising scales them to 0 to 1.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 28, reinterpret_cast<void*>(16));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(20));
        glUniform1f(glGetUniformLocation(program, "textured"), 0.0f);
        // Clearing keeps the capacity, so after the first frame the vector no longer has to grow.
        vertices.clear();
        for (const auto& q : quads) {
            // Edges are cut to whole pixels and moved back by half a pixel, which the vertex
            // shader adds again. A left edge of 8 is stored as 7.5 and lands exactly on pixel
            // boundary 8.
            float x0 = float(int(q.left)) - 0.5f, y0 = float(int(q.top)) - 0.5f;
            float x1 = float(int(q.right)) - 0.5f, y1 = float(int(q.bottom)) - 0.5f;
            simScreenVertex a{x0, y0, 0.1f, 10, q.colour, 0, 0}, b{x1, y0, 0.1f, 10, q.colour, 1, 0};
            simScreenVertex c{x1, y1, 0.1f, 10, q.colour, 1, 1}, d{x0, y1, 0.1f, 10, q.colour, 0, 1};
            // Two triangles share the diagonal from a to c, so 5000 rectangles make 30000
            // vertices, or 840000 bytes per upload.
            vertices.insert(vertices.end(), {a, b, c, a, c, d});
        }
        // Giving the buffer new storage lets the driver keep the old one for draws still in
        // progress, instead of waiting for them.
        glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(simScreenVertex), vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glUniform1f(glGetUniformLocation(program, "textured"), 1.0f);
        // Text is drawn over whatever is there; the next frame turns the test on again before its
        // rectangles.
        glDisable(GL_DEPTH_TEST);
        for (int t = 0; t < textCount; ++t) {
            vertices.clear();
            // Five texts to a row, 160 pixels apart, with rows 9 pixels high: text 7 starts at x
            // 320, y 429. layerFrame uses the same formula, and the two must stay alike.
            float x = float((t % 5) * 160), y = float(420 + (t / 5) * 9);
            for (int g = 0; g < glyphsPerText; ++g) {
                float x0 = x + g * 7 - 0.5f, y0 = y - 0.5f, x1 = x0 + 6, y1 = y0 + 9;
                // Any texture coordinates would do, as the atlas is white all over; these cover
                // about 2.5 of its 256 texels each way.
                simScreenVertex a{x0, y0, 0, 1, 0xFFFFFFFFu, 0, 0}, b{x1, y0, 0, 1, 0xFFFFFFFFu, 0.01f, 0};
                simScreenVertex c{x1, y1, 0, 1, 0xFFFFFFFFu, 0.01f, 0.01f}, d{x0, y1, 0, 1, 0xFFFFFFFFu, 0, 0.01f};
                vertices.insert(vertices.end(), {a, b, c, a, c, d});
            }
            glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(simScreenVertex), vertices.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        }
        glFinish();
    }

private:
    GLuint atlas, program = 0, vao = 0, vbo = 0, fbo = 0, rb[2] = {};
    std::vector<simScreenVertex> vertices;
};

}  // namespace

// Starts the engine, warms up both paths, optionally saves the picture, then times the paths in
// alternate rounds.
int main(int argc, char** argv) {
    // The C library allocator as the program sets it: with its defaults the driver's storage for
    // each renewal of the stream buffer is a fresh mapping whose pages fault in again.
    platformAllocator::chooseSettings();
    std::string screenshot;
    int frames = 200;
    textCount = texts;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value is ignored. atoi turns text that is no number
        // into 0.
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--texts") && i + 1 < argc) textCount = std::atoi(argv[++i]);
    }
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    simApplication::setProcessCommandLine("bench -SETTINGSPATH /tmp");
    auto* app = new simApplication(simVersion(1, 0, 'a'), "CorvaneRenderBench", nullptr, true, 100.0f);
    new simOptions();
    app->createWindow(nullptr);
    // The OpenGL backend has to be installed before simGraphics is created, since that is what
    // starts the renderer on it.
    gfxGLInterface::install();
    new simGraphics(0, 0, width, height, 800, 600, 60, false, false, false, 1, 0, 1);
    if (!app->getStatus()) {
        std::fprintf(stderr, "renderer did not start: %s\n", app->getStatusReason().c_str());
        return 1;
    }
    simRenderer* renderer = g_graphics->renderer;
    auto* font = new simFont(app, "benchFont", "Arial", 8, false, false);
    std::vector<simGuiQuad> quads = makeQuads();
    std::string text(sample, glyphsPerText);

    auto layerFrame = [&]() {
        renderer->beginScene(true, true, true);
        renderer->drawRectangles(quads, nullptr);
        for (int t = 0; t < textCount; ++t)
            font->drawText(text, float((t % 5) * 160), float(420 + (t / 5) * 9), 0xFFFFFFFFu);
        renderer->endScene(false, nullptr);
        glFinish();
    };
    // Ten untimed frames take the first-use costs out of the figures.
    for (int i = 0; i < 10; ++i) layerFrame();
    if (!screenshot.empty()) {
        // A picture of the immediate drawing: rectangles, outlines, lines, arcs and text.
        auto* title = new simFont(app, "demoTitle", "Arial", 20, true, false);
        renderer->state->setState(simRenderState_clearColour, 0xFF202830u);
        renderer->beginScene(true, true, true);
        // The first 1500 quads are 15 full rows, ending at y 119, so the shapes below stay clear
        // of them.
        renderer->drawRectangles(std::vector<simGuiQuad>(quads.begin(), quads.begin() + 1500), nullptr);
        renderer->drawRectangle({40.5f, 300.2f}, {380.7f, 560.9f}, 0xC0304060u, nullptr);
        renderer->drawRectangleOutline({40, 300}, {380, 560}, 0xFFFFFFFFu, nullptr);
        std::vector<simScreenLine> lines;
        for (int i = 0; i <= 20; ++i) {
            // The top ends run right from 420 to 760 while the bottom ends run left from 780 to
            // 440, so the lines cross; each fades from its first colour to its second.
            float x = 420.0f + i * 17.0f;
            lines.push_back({x, 300, 780 - (x - 420), 560, 0, 0, 1, 1, 0xFFFF4040u, 0xFF40FF40u});
        }
        renderer->drawLines(lines, nullptr);
        for (int r = 1; r <= 5; ++r) renderer->drawArc({210, 430}, 20.0f * r, 0xFFFFD040u, nullptr, 48, 0, 360);
        renderer->drawArc({600, 430}, 100, 0xFF40D0FFu, nullptr, 24, 200, 340);
        title->drawTextCentred("Corvane renderer", 400, 260, 0xFFFFFFFFu);
        font->drawText("rectangles, outlines, lines, arcs and text", 46, 306, 0xFFE0E0E0u);
        // The bytes are written as escapes so that the source file's encoding cannot change them.
        // A hex escape takes in every hex digit that follows, so the character after one must not
        // be such a digit.
        font->drawText(std::string("Windows-1252: \xC4\xE9\xF8 \x80 \x93quoted\x94"), 46, 320, 0xFFE0E0E0u);
        renderer->endScene(false, nullptr);
        renderer->captureScreenshot(screenshot);
        // Back to black, the colour the plain path clears to, so the timed frames clear alike.
        renderer->state->setState(simRenderState_clearColour, 0xFF000000u);
    }

    GLuint atlas = 0;
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    std::vector<uint32_t> white(256 * 256, 0xFFFFFFFFu);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, white.data());
    // Only level 0 is uploaded. The default minifying filter expects mipmaps, without which the
    // texture is incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    baseline plain(atlas);
    auto* device = static_cast<gfxGLDevice*>(renderer->getDevice());
    for (int i = 0; i < 10; ++i) plain.frame(quads);
    // The plain frames changed bindings and modes without the device knowing. Without this call it
    // could skip a state change it believes is already in force.
    device->forgetGLState();

    // Rounds of both paths in turn; the best round of each is the figure (other processes on
    // the machine only ever make a round slower).
    double layerBest = 1e30, plainBest = 1e30;
    // 200 frames give 20 per round; fewer than 10, even 0, still give one per round, which also
    // keeps the divisions below from dividing by zero.
    const int rounds = 10, perRound = frames / rounds > 0 ? frames / rounds : 1;
    for (int r = 0; r < rounds; ++r) {
        auto a = std::chrono::steady_clock::now();
        for (int i = 0; i < perRound; ++i) layerFrame();
        auto b = std::chrono::steady_clock::now();
        for (int i = 0; i < perRound; ++i) plain.frame(quads);
        auto c = std::chrono::steady_clock::now();
        device->forgetGLState();
        // Seconds per round become milliseconds per frame: 0.05 s over 20 frames is 2.5 ms.
        layerBest = std::min(layerBest, seconds(a, b) * 1000.0 / perRound);
        plainBest = std::min(plainBest, seconds(b, c) * 1000.0 / perRound);
    }
    double layerMs = layerBest, plainMs = plainBest;
    std::printf("render bench: %d rectangles and %d glyphs per frame, %d frames\n", rectangles, texts * glyphsPerText,
                frames);
    std::printf("  renderer + device layer: %.3f ms per frame\n", layerMs);
    std::printf("  plain OpenGL:            %.3f ms per frame\n", plainMs);
    std::printf("  ratio: %.2f (target at most 1.5)\n", layerMs / plainMs);
    delete app;
    return 0;
}
