/*
 * Draws small scenes through the device, reads the back buffer into memory and compares single
 * pixels with colours worked out by hand, so rasterisation, texturing, blending and clipping are
 * judged by their result. The tests share the fixture's device and its helpers, and each sets the
 * render states its own picture depends on before it draws. A second strand counts the GL calls
 * that set up vertex arrays: functions with the library's names stand in front of it, add to one
 * counter and forward the call. One test compares that counter before and after a run of draws,
 * and the streaming tests check that every draw still shows its own vertices.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/window/platformWindow.h"
#include "tests/platform/gfx/gl/glDeviceFixture.h"

// The vertex-array calls that reach GL, counted: this program's definitions come before the GL
// library's, count, and pass each call on to the library's.
namespace {
// Only ever grows and is not reset between tests, so a reader takes a value at one moment and
// looks at the difference later.
long vertexArrayCalls = 0;
template <typename F>
F glLibrary(const char* name) {
    // RTLD_NEXT searches the objects loaded after this one. An ordinary lookup by name could find
    // the counting function itself, which would then call itself without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace
extern "C" {
// C linkage keeps the plain symbol name, which is what lets this definition take the place of the
// library's when the device calls it. The signature has to match the library's exactly, since the
// arguments are forwarded through a pointer cast to that type.
void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                           const void* pointer) {
    // A function-local static, so the lookup runs on the first call, when the GL library is
    // already in use, and later calls pay nothing for it.
    static auto next = glLibrary<void (*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>("glVertexAttribPointer");
    ++vertexArrayCalls;
    next(index, size, type, normalised, stride, pointer);
}
void glEnableVertexAttribArray(GLuint index) {
    static auto next = glLibrary<void (*)(GLuint)>("glEnableVertexAttribArray");
    ++vertexArrayCalls;
    next(index);
}
void glDisableVertexAttribArray(GLuint index) {
    static auto next = glLibrary<void (*)(GLuint)>("glDisableVertexAttribArray");
    ++vertexArrayCalls;
    next(index);
}
void glBindVertexArray(GLuint array) {
    static auto next = glLibrary<void (*)(GLuint)>("glBindVertexArray");
    ++vertexArrayCalls;
    next(array);
}
void glBindBuffer(GLenum target, GLuint buffer) {
    static auto next = glLibrary<void (*)(GLenum, GLuint)>("glBindBuffer");
    // Only the vertex and index buffer targets feed vertex array setup. A binding to some other
    // target is forwarded without being counted, so uploads through other targets do not disturb
    // the totals.
    if (target == GL_ARRAY_BUFFER || target == GL_ELEMENT_ARRAY_BUFFER) ++vertexArrayCalls;
    next(target, buffer);
}
}

// Covers the pixel rule for pretransformed vertices: pixel centres lie on whole coordinates, so an
// edge at 9.5 falls between pixels 9 and 10.
TEST_F(GLDeviceTest, ClearsAndDrawsPretransformedRectangle) {
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF102030, 1.0f, 0);
    device->setRenderState(gfxRS::lighting, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
    // Edges on half pixels cover the whole pixels 10..19 by 5..14.
    ScreenVertex v[6] = {{9.5f, 4.5f, 0.1f, 10, 0xFFFF0000}, {19.5f, 4.5f, 0.1f, 10, 0xFFFF0000},
                         {19.5f, 14.5f, 0.1f, 10, 0xFFFF0000}, {9.5f, 4.5f, 0.1f, 10, 0xFFFF0000},
                         {19.5f, 14.5f, 0.1f, 10, 0xFFFF0000}, {9.5f, 14.5f, 0.1f, 10, 0xFFFF0000}};
    device->beginScene();
    // The count is of triangles, not vertices: 2 triangles use all six entries. The stride tells
    // the device how far apart the vertices lie in the caller's memory.
    ASSERT_EQ(device->drawPrimitiveUP(gfxPT::triangleList, 2, v, sizeof(ScreenVertex)), gfxOk);
    device->endScene();
    auto p = readBack();
    EXPECT_EQ(pixel(p, 0, 0), 0xFF102030u);
    // Two opposite corners inside the rectangle, then one neighbour just beyond each of its four
    // sides. A shift by a single pixel breaks at least one of these, and so does an upside-down
    // picture, which would put the rectangle in rows 33 to 42 of the 48.
    EXPECT_EQ(pixel(p, 10, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 19, 14), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 9, 5), 0xFF102030u);
    EXPECT_EQ(pixel(p, 20, 14), 0xFF102030u);
    EXPECT_EQ(pixel(p, 10, 4), 0xFF102030u);
    EXPECT_EQ(pixel(p, 10, 15), 0xFF102030u);
    EXPECT_EQ(device->present(nullptr, nullptr), gfxOk);
}


TEST_F(GLDeviceTest, CompressedTextureIsSampled) {
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfxFmt::dxt1, gfxPool::managed, &t), gfxOk);
    gfxLockedRect r;
    ASSERT_EQ(t->lockRect(0, 0, r, nullptr, 0), gfxOk);
    // One block: colour 0 pure red, colour 1 pure blue, every texel colour 0 but the last row colour 1.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x55};
    // A 4 x 4 texture in this format is a single block, so these eight bytes are the whole level
    // and the pitch is not needed.
    std::memcpy(r.bits, block, 8);
    t->unlockRect(0, 0);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    drawTexturedQuad(device, t, 0, 0, 4, 4);
    auto p = readBack();
    // The quad shows one texel per pixel, so row 1 has colour 0 and row 3 is the block's last row
    // with colour 1. Blue at the top would mean the rows were turned over. Pixel 5, 5 lies outside
    // the quad and keeps the clear colour.
    EXPECT_EQ(pixel(p, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 1, 3), 0xFF0000FFu);
    EXPECT_EQ(pixel(p, 5, 5), 0xFF000000u);
    t->release();
}

// Follows one picture through a texture used as a target, then out again by two routes: sampled on
// a quad and copied by stretchRect. Both must keep the top row at the top.
TEST_F(GLDeviceTest, RenderTargetTextureAndStretch) {
    gfxTexture* target = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 1, gfxUsage::renderTarget, gfxFmt::a8r8g8b8, gfxPool::defaultPool, &target),
              gfxOk);
    gfxSurface* level = nullptr;
    gfxSurface* back = nullptr;
    ASSERT_EQ(target->getSurfaceLevel(0, 0, &level), gfxOk);
    // Keeps hold of the back buffer before it is replaced as target, because the test has to put
    // it back and later copy into it. This reference and the one to the level are released at the
    // end.
    ASSERT_EQ(device->getRenderTarget(0, &back), gfxOk);
    device->setRenderTarget(0, level);
    device->clear(gfxClear::target, 0xFF00FF00, 1.0f, 0);
    // The top-left quarter of the target drawn red: its first rows are the picture's top.
    TexturedVertex red[4] = {{-0.5f, -0.5f, 0.1f, 1, 0xFFFF0000, 0, 0}, {3.5f, -0.5f, 0.1f, 1, 0xFFFF0000, 0, 0},
                             {-0.5f, 3.5f, 0.1f, 1, 0xFFFF0000, 0, 0}, {3.5f, 3.5f, 0.1f, 1, 0xFFFF0000, 0, 0}};
    device->setTexture(0, nullptr);
    // Only colour was cleared for the new target, so the depth test is off for this draw and
    // stored depth values cannot reject it. It goes on again once the back buffer is the target.
    device->setRenderState(gfxRS::zEnable, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setRenderState(gfxRS::lighting, 0);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse | gfxFvf::tex1);
    // The strip runs from -0.5 to 3.5 both ways and so covers pixels 0 to 3, which leaves the
    // other three quarters green.
    device->drawPrimitiveUP(gfxPT::triangleStrip, 2, red, sizeof(TexturedVertex));
    // The texture must stop being the target before it is sampled below: in GL, reading a texture
    // while drawing into it gives undefined results.
    device->setRenderTarget(0, back);
    device->setRenderState(gfxRS::zEnable, 1);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    drawTexturedQuad(device, target, 0, 0, 8, 8);
    gfxRect into{20, 20, 28, 28};
    // Source and destination are both 8 x 8, so the copy is one to one: pixel 21, 21 comes from
    // texel 1, 1 and pixel 26, 26 from texel 6, 6.
    EXPECT_EQ(device->stretchRect(level, nullptr, back, &into, gfxTexF::point), gfxOk);
    auto p = readBack();
    // The pixel at 1, 1 is the one that shows a vertical flip, since the red quarter would then
    // lie in rows 4 to 7. The one at 6, 6 is green either way up and shows that red did not
    // spread.
    EXPECT_EQ(pixel(p, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 6, 6), 0xFF00FF00u);
    EXPECT_EQ(pixel(p, 21, 21), 0xFFFF0000u);
    EXPECT_EQ(pixel(p, 26, 26), 0xFF00FF00u);
    level->release();
    back->release();
    target->release();
}

TEST_F(GLDeviceTest, AlphaTextureAndAlphaTest) {
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(2, 1, 1, 0, gfxFmt::a8, gfxPool::managed, &t), gfxOk);
    gfxLockedRect r;
    ASSERT_EQ(t->lockRect(0, 0, r, nullptr, 0), gfxOk);
    // This format has one byte per texel, so the two bytes are the alpha of the left and the right
    // texel.
    static_cast<uint8_t*>(r.bits)[0] = 0;
    static_cast<uint8_t*>(r.bits)[1] = 255;
    t->unlockRect(0, 0);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF0000FF, 1.0f, 0);
    device->setRenderState(gfxRS::alphaTestEnable, 1);
    device->setRenderState(gfxRS::alphaRef, 128);
    // The comparison is fragment alpha against the reference: 0 > 128 is false and the pixel is
    // dropped, 255 > 128 is true and it is kept.
    device->setRenderState(gfxRS::alphaFunc, gfxCmp::greater);
    device->setTextureStageState(0, gfxTSS::colorOp, gfxTop::selectArg2);  // diffuse colour, texture alpha
    device->setTextureStageState(0, gfxTSS::colorArg2, gfxTA::diffuse);
    device->setTextureStageState(0, gfxTSS::alphaOp, gfxTop::selectArg1);
    device->setTextureStageState(0, gfxTSS::alphaArg1, gfxTA::texture);
    // Four pixels wide and one row high, with u from 0 to 1. Pixel 0 has its centre at u = 0.5 / 4
    // = 0.125, in the left texel, and pixel 3 at 3.5 / 4 = 0.875, in the right one.
    TexturedVertex v[4] = {{-0.5f, -0.5f, 0.1f, 1, 0xFFFFFFFF, 0, 0}, {3.5f, -0.5f, 0.1f, 1, 0xFFFFFFFF, 1, 0},
                           {-0.5f, 0.5f, 0.1f, 1, 0xFFFFFFFF, 0, 1}, {3.5f, 0.5f, 0.1f, 1, 0xFFFFFFFF, 1, 1}};
    device->setTexture(0, t);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setRenderState(gfxRS::lighting, 0);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse | gfxFvf::tex1);
    device->drawPrimitiveUP(gfxPT::triangleStrip, 2, v, sizeof(TexturedVertex));
    auto p = readBack();
    EXPECT_EQ(pixel(p, 0, 0), 0xFF0000FFu);  // alpha 0 fails the test
    EXPECT_EQ(pixel(p, 3, 0), 0xFFFFFFFFu);  // alpha 255 passes
    t->release();
}

// Programs are built from the render state a draw needs, so the test tells apart states that
// change the program from states that only change a value passed to it.
TEST_F(GLDeviceTest, ShaderProgramsAreCachedByState) {
    auto* gl = static_cast<gfxGLDevice*>(device);
    device->setRenderState(gfxRS::lighting, 0);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
    ScreenVertex v[3] = {{0, 0, 0.1f, 1, 0xFFFFFFFF}, {4, 0, 0.1f, 1, 0xFFFFFFFF}, {0, 4, 0.1f, 1, 0xFFFFFFFF}};
    device->drawPrimitiveUP(gfxPT::triangleList, 1, v, sizeof(ScreenVertex));
    // Taken after a first draw, because the program for this state must exist by then. The checks
    // use the difference from this number, so programs made earlier do not matter.
    size_t programs = gl->programCount();
    device->drawPrimitiveUP(gfxPT::triangleList, 1, v, sizeof(ScreenVertex));
    device->setRenderState(gfxRS::alphaRef, 77);  // a value, not a program
    device->drawPrimitiveUP(gfxPT::triangleList, 1, v, sizeof(ScreenVertex));
    EXPECT_EQ(gl->programCount(), programs);
    // Flat shading changes how colour passes between the shader stages, so the next draw needs
    // exactly one program more.
    device->setRenderState(gfxRS::shadeMode, gfxShade::flat);
    device->drawPrimitiveUP(gfxPT::triangleList, 1, v, sizeof(ScreenVertex));
    EXPECT_EQ(gl->programCount(), programs + 1);
    EXPECT_TRUE(gl->shaderError().empty());
}

TEST_F(GLDeviceTest, UserClipPlaneAndFlatShading) {
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    // A quad filling the view at depth 1 with an orthographic projection 64 x 48 units wide.
    Vertex v[4] = {{-32, 24, 1, 0xFFFF0000}, {32, 24, 1, 0xFF00FF00}, {-32, -24, 1, 0xFFFF0000}, {32, -24, 1, 0xFF00FF00}};
    // One unit is one pixel here, with the origin in the middle: column c lies at x = c - 32 and
    // row r at y = 24 - r.
    device->setTransform(gfxTS::projection, simMatrixOrthoLH(64, 48, 0, 10));
    device->setRenderState(gfxRS::lighting, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setFVF(gfxFvf::xyz | gfxFvf::diffuse);
    // A point is kept where the plane equation gives zero or more. Column 38 has x = 6 and gives 6
    // - 8 = -2, so it is cut. Column 44 has x = 12 and gives 4, so it stays.
    const float keepRight[4] = {1, 0, 0, -8};  // x >= 8 in world space
    device->setClipPlane(0, keepRight);
    device->setRenderState(gfxRS::clipPlaneEnable, 1);
    device->setRenderState(gfxRS::shadeMode, gfxShade::flat);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    device->drawPrimitiveUP(gfxPT::triangleStrip, 2, v, sizeof(Vertex));
    auto p = readBack();
    EXPECT_EQ(pixel(p, 10, 10), 0xFF000000u);  // x = -22: clipped
    EXPECT_EQ(pixel(p, 38, 10), 0xFF000000u);  // x = 6: clipped
    // Flat shading takes each triangle's first vertex: red for the first, green for the second.
    EXPECT_EQ(pixel(p, 44, 4), 0xFFFF0000u);
    // GL by default takes the flat colour from a triangle's last vertex. The second triangle would
    // then be red, as vertices 2 and 3 both are, so green here shows that the first vertex was
    // used.
    EXPECT_EQ(pixel(p, 60, 44), 0xFF00FF00u);
}

TEST_F(GLDeviceTest, ApplicationProgramsDrawWithTheirUniformsAndStages) {
    // The source has no version line and calls gfxClipPosition without defining it, so the device
    // has to supply both. The attribute locations are a contract with the device: 0 receives the
    // position and 5 the first set of texture coordinates.
    const char* vs =
        "layout(location = 0) in vec4 aPosition;\n"
        "layout(location = 5) in vec2 aTex0;\n"
        "uniform mat4 worldViewProj;\n"
        "out vec2 uv;\n"
        "void main() { uv = aTex0; gl_Position = gfxClipPosition(worldViewProj * vec4(aPosition.xyz, 1.0)); }\n";
    const char* fs =
        "in vec2 uv;\nuniform vec4 tint;\nuniform sampler2D detail;\nout vec4 colour;\n"
        "void main() { colour = tint * texture(detail, uv); }\n";
    gfxShaderProgram* program = nullptr;
    std::string errors;
    ASSERT_EQ(device->createShaderProgram(vs, fs, &program, &errors), gfxOk) << errors;
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(1, 1, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &t), gfxOk);
    gfxLockedRect r;
    t->lockRect(0, 0, r, nullptr, 0);
    *static_cast<uint32_t*>(r.bits) = 0xFF80FF40u;
    t->unlockRect(0, 0);
    struct Vertex {
        float x, y, z, u, v;
    } v[4] = {{0, 0, 0.5f, 0, 0}, {16, 0, 0.5f, 1, 0}, {0, 16, 0.5f, 0, 1}, {16, 16, 0.5f, 1, 1}};
    // Whole pixels 0..15 of the 64 x 48 target, rows from the top.
    program->setMatrix("worldViewProj", simMatrixOrthoOffCenterLH(0, 64, 48, 0, 0, 1));
    program->setVector("tint", simVector4(1, 0.5f, 1, 1));
    // A sampler uniform holds a stage number, which must match the stage given to setTexture. GL
    // starts uniforms at 0, so using stage 2 shows that the value really arrived.
    program->setInt("detail", 2);
    device->setTexture(2, t);
    // The uniforms were set while the program was not yet the device's current one, so the values
    // have to be kept with the program until the draw.
    device->setShaderProgram(program);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setFVF(gfxFvf::xyz | gfxFvf::tex1);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->drawPrimitiveUP(gfxPT::triangleStrip, 2, v, sizeof(Vertex)), gfxOk);
    // Back to the fixed-function emulation for a second quad.
    device->setShaderProgram(nullptr);
    device->setRenderState(gfxRS::lighting, 0);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
    // Placed at column 40, clear of the textured quad, so the two draws can be checked separately
    // in one picture.
    ScreenVertex w[3] = {{40, 0, 0.1f, 1, 0xFFFFFFFF}, {50, 0, 0.1f, 1, 0xFFFFFFFF}, {40, 10, 0.1f, 1, 0xFFFFFFFF}};
    device->drawPrimitiveUP(gfxPT::triangleList, 1, w, sizeof(ScreenVertex));
    auto p = readBack();
    uint32_t c = pixel(p, 8, 8);
    // Tint times texel: red 0x80 x 1 = 0x80, green 0xFF x 0.5 = 127.5, blue 0x40 x 1 = 0x40. Green
    // falls between 0x7F and 0x80 and may round either way, hence the tolerance of 1.
    EXPECT_NEAR(int((c >> 16) & 0xff), 0x80, 1);
    EXPECT_NEAR(int((c >> 8) & 0xff), 0x80, 1);
    EXPECT_NEAR(int(c & 0xff), 0x40, 1);
    EXPECT_EQ(pixel(p, 15, 15), c);
    EXPECT_EQ(pixel(p, 16, 8), 0xFF000000u);
    EXPECT_EQ(pixel(p, 41, 1), 0xFFFFFFFFu);
    t->release();
    program->release();

    gfxShaderProgram* broken = nullptr;
    // The fragment source is the one that linked above, so the failure comes from the vertex
    // source alone. A failed call must report an error text and hand out no program.
    EXPECT_EQ(device->createShaderProgram("void main() { undefinedThing; }\n", fs, &broken, &errors), gfxErrInvalidCall);
    EXPECT_EQ(broken, nullptr);
    EXPECT_FALSE(errors.empty());
}

TEST_F(GLDeviceTest, TestHookLosesTheDeviceUntilReset) {
    device->simulateDeviceLoss();
    EXPECT_EQ(device->present(nullptr, nullptr), gfxErrDeviceLost);
    // Asked a second time because reporting the loss must not end it. Only the reset below does.
    EXPECT_EQ(device->present(nullptr, nullptr), gfxErrDeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), gfxErrDeviceNotReset);
    // A new width makes the reset visible: the back buffer has to be created again from these
    // parameters, not merely marked usable.
    params.backBufferWidth = 32;
    ASSERT_EQ(device->reset(params), gfxOk);
    EXPECT_EQ(device->present(nullptr, nullptr), gfxOk);
    gfxSurface* back = nullptr;
    device->getBackBuffer(0, &back);
    EXPECT_EQ(back->getWidth(), 32u);
    back->release();
}

TEST_F(GLDeviceTest, CubeTextureFacesAreLookedUpByDirection) {
    gfxTexture* cube = nullptr;
    ASSERT_EQ(device->createCubeTexture(2, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &cube), gfxOk);
    // Entry i is the colour of face i, and the directions below keep the same order: +x, -x, +y,
    // -y, +z, -z. Changing one list without the other breaks the match.
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (uint32_t face = 0; face < 6; ++face) {
        gfxLockedRect r;
        ASSERT_EQ(cube->lockRect(face, 0, r, nullptr, 0), gfxOk);
        for (int i = 0; i < 4; ++i) static_cast<uint32_t*>(r.bits)[i] = colours[face];
        cube->unlockRect(face, 0);
    }
    // The members must lie in the order the vertex format implies: position, diffuse colour, then
    // texture coordinates. There are three coordinates here, so the format needs its extra size
    // bits as well, or the third would not be read.
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float s, t, r;
    };
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    device->setTexture(0, cube);
    device->setRenderState(gfxRS::lighting, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse | gfxFvf::tex1 | (1u << 16));  // three coordinates
    for (int f = 0; f < 6; ++f) {
        const float* d = directions[f];
        // Each face gets a square eight pixels wide. For face 5, x0 is 39.5 and x1 is 47.5, which
        // covers pixels 40 to 47, and the check reads pixel 44.
        float x0 = f * 8.0f - 0.5f, x1 = x0 + 8;
        // All four corners carry the same direction, so the whole square looks up the middle of
        // one face and stays away from the seams.
        Vertex v[4] = {{x0, -0.5f, 0.1f, 1, 0xFFFFFFFF, d[0], d[1], d[2]},
                       {x1, -0.5f, 0.1f, 1, 0xFFFFFFFF, d[0], d[1], d[2]},
                       {x0, 7.5f, 0.1f, 1, 0xFFFFFFFF, d[0], d[1], d[2]},
                       {x1, 7.5f, 0.1f, 1, 0xFFFFFFFF, d[0], d[1], d[2]}};
        device->drawPrimitiveUP(gfxPT::triangleStrip, 2, v, sizeof(Vertex));
    }
    auto p = readBack();
    for (int f = 0; f < 6; ++f) EXPECT_EQ(pixel(p, f * 8 + 4, 4), colours[f]) << "face " << f;
    cube->release();
}

// Blending that keeps the target (zero, one) draws depth only, and the colour writes come back
// for the next draw whatever blending it uses.
TEST_F(GLDeviceTest, BlendingThatKeepsTheTargetStillWritesDepth) {
    // expected: red blended over the clear colour; again: red blended over blue.
    struct blendCase {
        uint32_t source, destination, expected, again;
    };
    // The last case multiplies the target by the source colour: 0x102030 times red keeps only 0x10
    // in the red channel, and blue times red leaves black. In the third case the source alpha is
    // 255, so blending replaces the target completely.
    const blendCase cases[] = {
        {gfxBlend::zero, gfxBlend::one, 0xFF102030u, 0xFF0000FFu},
        {gfxBlend::one, gfxBlend::zero, 0xFFFF0000u, 0xFFFF0000u},
        {gfxBlend::srcAlpha, gfxBlend::invSrcAlpha, 0xFFFF0000u, 0xFFFF0000u},
        {gfxBlend::zero, gfxBlend::srcColor, 0xFF100000u, 0xFF000000u},
    };
    // Covers the same pixels each time, so only depth, colour and blend state decide what is seen
    // at 12, 8.
    auto square = [&](float z, uint32_t colour) {
        ScreenVertex v[4] = {{9.5f, 4.5f, z, 10, colour}, {19.5f, 4.5f, z, 10, colour}, {9.5f, 14.5f, z, 10, colour},
                             {19.5f, 14.5f, z, 10, colour}};
        device->drawPrimitiveUP(gfxPT::triangleStrip, 2, v, sizeof(ScreenVertex));
    };
    device->setRenderState(gfxRS::lighting, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setRenderState(gfxRS::zEnable, 1);
    device->setRenderState(gfxRS::zWriteEnable, 1);
    device->setRenderState(gfxRS::zFunc, gfxCmp::less);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
    for (const blendCase& c : cases) {
        SCOPED_TRACE(c.source * 100 + c.destination);
        // Sets depth back to 1 for every case. Otherwise the square at 0.5 would fail against the
        // 0.1 left by the case before.
        device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF102030, 1.0f, 0);
        device->setRenderState(gfxRS::alphaBlendEnable, 1);
        device->setRenderState(gfxRS::srcBlend, c.source);
        device->setRenderState(gfxRS::destBlend, c.destination);
        square(0.5f, 0xFFFF0000);
        EXPECT_EQ(pixel(readBack(), 12, 8), c.expected);
        // Behind the first square: hidden by its depth.
        device->setRenderState(gfxRS::alphaBlendEnable, 0);
        // For the case that keeps the target, this is the only proof of the depth write: the
        // colour did not change, but 0.7 must still lose to the stored 0.5. Without the write,
        // green would appear.
        square(0.7f, 0xFF00FF00);
        EXPECT_EQ(pixel(readBack(), 12, 8), c.expected);
        // In front: drawn, so the colour writes are back.
        square(0.3f, 0xFF0000FF);
        EXPECT_EQ(pixel(readBack(), 12, 8), 0xFF0000FFu);
        // The same blending again after an ordinary draw.
        device->setRenderState(gfxRS::alphaBlendEnable, 1);
        square(0.1f, 0xFFFF0000);
        // At 0.1 it passes the depth test against 0.3, so the result depends on blending alone.
        // With zero and one the blue stays, which shows that colour is held back again.
        EXPECT_EQ(pixel(readBack(), 12, 8), c.again);
    }
}

TEST_F(GLDeviceTest, StreamedDrawsKeepTheirVerticesWhileTheStreamIsRenewedAndGrown) {
    // Each draw streams one coloured cell followed by many empty triangles: together they fill the
    // stream many times over (its storage is renewed while earlier draws may still use the old
    // one), and the last draw alone is larger than the stream was (it grows).
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    device->setRenderState(gfxRS::lighting, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setRenderState(gfxRS::zEnable, 0);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
    struct drawCase {
        int cellX, cellY;
        size_t emptyTriangles;
    };
    std::vector<drawCase> cases;
    // The fifteen cells fill row 0 and the first seven of row 1. The large draw takes the one
    // left, 7, 1, so no draw covers another's cell and lost vertices stay visible.
    for (int i = 0; i < 15; ++i) cases.push_back({i % 8, i / 8, 9000});  // 15 x ~540 KiB
    cases.push_back({7, 1, 300000});                                     // one draw of ~18 MiB
    // Each channel stays within a byte: red reaches at most 40 + 7 x 25 = 215. Cell 3, 1 gives red
    // 115 and green 140, which is 0xFF738C55.
    auto colourOf = [](const drawCase& c) { return 0xFF000000u | uint32_t(40 + c.cellX * 25) << 16 | uint32_t(40 + c.cellY * 100) << 8 | 0x55u; };
    device->beginScene();
    std::vector<ScreenVertex> v;
    for (const drawCase& c : cases) {
        float x0 = c.cellX * 8.0f, y0 = c.cellY * 8.0f, x1 = x0 + 8.0f, y1 = y0 + 8.0f;
        uint32_t colour = colourOf(c);
        v = {{x0, y0, 0.1f, 1, colour}, {x1, y0, 0.1f, 1, colour}, {x1, y1, 0.1f, 1, colour},
             {x0, y0, 0.1f, 1, colour}, {x1, y1, 0.1f, 1, colour}, {x0, y1, 0.1f, 1, colour}};
        // The added vertices all sit on one point, so their triangles have no area and draw
        // nothing, but they still take up room in the stream. A small case comes to 6 + 27000 =
        // 27006 vertices, or 9002 triangles.
        v.resize(6 + c.emptyTriangles * 3, ScreenVertex{x0, y0, 0.1f, 1, 0xFFFFFFFF});
        ASSERT_EQ(device->drawPrimitiveUP(gfxPT::triangleList, static_cast<uint32_t>(v.size() / 3), v.data(),
                                          sizeof(ScreenVertex)),
                  gfxOk);
        // The caller's memory may change as soon as the draw returns.
        std::fill(v.begin(), v.end(), ScreenVertex{0, 0, 0.1f, 1, 0xFFFFFFFF});
    }
    device->endScene();
    // Read only after all draws are issued. Reading in between would make GL finish the earlier
    // draws and hide a stream overwritten too soon.
    auto p = readBack();
    for (const drawCase& c : cases) {
        SCOPED_TRACE(c.cellX + c.cellY * 8);
        EXPECT_EQ(pixel(p, c.cellX * 8 + 1, c.cellY * 8 + 1), colourOf(c));
        EXPECT_EQ(pixel(p, c.cellX * 8 + 6, c.cellY * 8 + 6), colourOf(c));
    }
    EXPECT_EQ(pixel(p, 3, 40), 0xFF000000u);  // no cell drawn there
}

namespace {
// One 8 x 8 cell of the back buffer as four vertices (a strip's order) and its colour.
std::vector<ScreenVertex> cellVertices(int cellX, int cellY, uint32_t colour) {
    // Neighbouring cells share their edges, and the fill rule gives each border pixel to one of
    // them. The checks read pixels 1 and 6 of a cell, away from its borders.
    float x0 = cellX * 8.0f, y0 = cellY * 8.0f, x1 = x0 + 8.0f, y1 = y0 + 8.0f;
    return {{x0, y0, 0.1f, 1, colour}, {x1, y0, 0.1f, 1, colour}, {x0, y1, 0.1f, 1, colour}, {x1, y1, 0.1f, 1, colour}};
}
// Gives each cell a colour of its own. Cell 2, 1 has red 86, green 70 and blue 160, or 0xFF5646A0.
// The channels are not clamped: a column above 8 or a row above 5 would carry into the next
// channel.
uint32_t cellColour(int cellX, int cellY) {
    return 0xFF000000u | uint32_t(30 + cellX * 28) << 16 | uint32_t(30 + cellY * 40) << 8 | uint32_t(200 - cellX * 20);
}
}  // namespace

TEST_F(GLDeviceTest, DrawsOfOneFormatSendNoVertexArrayCallsAfterTheFirstWhereverTheirVerticesLie) {
    // Each way of drawing draws eight cells of one row, each from another place: the streamed
    // draws land further on in the stream, the buffer draws start at other vertices (the static
    // buffer's vertices after a 4-byte gap, a place off the whole strides). Only the first draw
    // of a row may set up the vertex array; every cell must show its own vertices.
    enum way { userMemory, dynamicBuffer, dynamicIndexed, staticAfterGap, staticIndexed };
    // Eight cells of eight pixels fill the 64-pixel width. The way's own number serves as the row,
    // so the five ways never draw over each other.
    const int cells = 8;
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    device->setRenderState(gfxRS::lighting, 0);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setRenderState(gfxRS::zEnable, 0);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
    for (way w : {userMemory, dynamicBuffer, dynamicIndexed, staticAfterGap, staticIndexed}) {
        SCOPED_TRACE(static_cast<int>(w));
        int row = static_cast<int>(w);
        std::vector<ScreenVertex> all;
        for (int c = 0; c < cells; ++c) {
            auto v = cellVertices(c, row, cellColour(c, row));
            all.insert(all.end(), v.begin(), v.end());
        }
        std::vector<uint16_t> indices;
        // The two indexed ways reach their cell differently. For dynamicIndexed the indices are
        // absolute, so cell 3 uses 12, 13, 14, 14, 13, 15. For the others each group is 0 to 3
        // again, and staticIndexed moves by its base vertex instead.
        for (int c = 0; c < cells; ++c)
            for (uint16_t i : quad) indices.push_back(static_cast<uint16_t>(w == dynamicIndexed ? 4 * c + i : i));
        const uint32_t gap = w == staticAfterGap ? 4 : 0;
        gfxVertexBuffer* vb = nullptr;
        gfxIndexBuffer* ib = nullptr;
        if (w != userMemory) {
            bool dynamic = w == dynamicBuffer || w == dynamicIndexed;
            uint32_t bytes = static_cast<uint32_t>(all.size() * sizeof(ScreenVertex)) + gap;
            ASSERT_EQ(device->createVertexBuffer(bytes, dynamic ? uint32_t(gfxUsage::dynamic) : 0u, 0,
                                                 dynamic ? gfxPool::defaultPool : gfxPool::managed, &vb),
                      gfxOk);
            void* data = nullptr;
            ASSERT_EQ(vb->lock(0, 0, &data, 0), gfxOk);
            // The data is shifted by the same gap that setStreamSource receives as its offset. If
            // the two differed, every attribute would be read four bytes off.
            std::memcpy(static_cast<uint8_t*>(data) + gap, all.data(), all.size() * sizeof(ScreenVertex));
            vb->unlock();
            device->setStreamSource(0, vb, gap, sizeof(ScreenVertex));
            ASSERT_EQ(device->createIndexBuffer(static_cast<uint32_t>(indices.size() * 2), 0, gfxFmt::index16,
                                                gfxPool::managed, &ib),
                      gfxOk);
            ASSERT_EQ(ib->lock(0, 0, &data, 0), gfxOk);
            std::memcpy(data, indices.data(), indices.size() * 2);
            ib->unlock();
            device->setIndices(ib);
        }
        device->beginScene();
        long afterFirst = 0;
        for (int c = 0; c < cells; ++c) {
            gfxResult r = gfxOk;
            switch (w) {
            case userMemory: r = device->drawPrimitiveUP(gfxPT::triangleStrip, 2, &all[4 * c], sizeof(ScreenVertex)); break;
            case dynamicBuffer:
            case staticAfterGap: r = device->drawPrimitive(gfxPT::triangleStrip, 4 * c, 2); break;
            // With absolute indices the base vertex is 0 and the start index moves by six. Cell 2
            // starts at index 12, and its lowest vertex is 8.
            case dynamicIndexed: r = device->drawIndexedPrimitive(gfxPT::triangleList, 0, 4 * c, 4, 6 * c, 2); break;
            // The same six indices serve every cell, and the base vertex 4 * c selects the cell's
            // four vertices.
            case staticIndexed: r = device->drawIndexedPrimitive(gfxPT::triangleList, 4 * c, 0, 4, 0, 2); break;
            }
            ASSERT_EQ(r, gfxOk);
            // The first draw may bind buffers and describe attributes, so counting starts after
            // it. The seven draws that follow must add nothing.
            if (c == 0) afterFirst = vertexArrayCalls;
        }
        device->endScene();
        // Checked before readBack, whose own GL calls are no part of what is measured.
        EXPECT_EQ(vertexArrayCalls - afterFirst, 0);
        auto p = readBack();
        for (int c = 0; c < cells; ++c) {
            EXPECT_EQ(pixel(p, c * 8 + 1, row * 8 + 1), cellColour(c, row)) << "cell " << c;
            EXPECT_EQ(pixel(p, c * 8 + 6, row * 8 + 6), cellColour(c, row)) << "cell " << c;
        }
        // The device lets go of both buffers before they are released, so the next way does not
        // start with a stream or indices from this one.
        device->setStreamSource(0, nullptr, 0, 0);
        device->setIndices(nullptr);
        if (vb) vb->release();
        if (ib) ib->release();
    }
}

TEST_F(GLDeviceTest, DrawsThatChangeFormatOrBufferEachDrawTheirOwnVertices) {
    // Every step draws one cell in a way that differs from the step before: another vertex format
    // (other attributes, another stride), a new buffer in place of a deleted one, or a vertex
    // array object of other code bound in between. The texture differs from corner to corner, so
    // a textured cell shows whether its coordinates reached the program.
    gfxTexture* corners = nullptr;
    ASSERT_EQ(device->createTexture(2, 2, 1, 0, gfxFmt::a8r8g8b8, gfxPool::managed, &corners), gfxOk);
    gfxLockedRect r;
    ASSERT_EQ(corners->lockRect(0, 0, r, nullptr, 0), gfxOk);
    const uint32_t texels[2][2] = {{0xFF00FF00u, 0xFFFF0000u}, {0xFFFF0000u, 0xFF0000FFu}};
    // Rows are addressed through the pitch because a locked row may be longer than its two texels.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch)[x] = texels[y][x];
    corners->unlockRect(0, 0);
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    device->setRenderState(gfxRS::zEnable, 0);
    enum step { coloured, textured, positionOnly, staticBuffer, otherVertexArray };
    struct stepCase {
        step kind;
        uint32_t topLeft, bottomRight;  // 0: the cell's own colour
    };
    // The position-only format carries no diffuse colour, and such vertices are expected to draw
    // white.
    const uint32_t white = 0xFFFFFFFFu;
    // The order matters more than the kinds. Two staticBuffer steps in a row test a buffer made
    // just after another was deleted, since GL may hand out the same name again and a remembered
    // name would then seem unchanged.
    const stepCase steps[] = {{coloured, 0, 0},           {textured, texels[0][0], texels[1][1]},
                              {coloured, 0, 0},           {positionOnly, white, white},
                              {textured, texels[0][0], texels[1][1]}, {staticBuffer, 0, 0},
                              {staticBuffer, 0, 0},       {coloured, 0, 0},
                              {otherVertexArray, 0, 0},   {textured, texels[0][0], texels[1][1]},
                              {positionOnly, white, white}, {staticBuffer, 0, 0},
                              {coloured, 0, 0}};
    const int count = static_cast<int>(sizeof(steps) / sizeof(steps[0]));
    device->beginScene();
    for (int i = 0; i < count; ++i) {
        int cx = i % 8, cy = i / 8;
        uint32_t colour = cellColour(cx, cy);
        device->setRenderState(gfxRS::lighting, 0);
        device->setRenderState(gfxRS::cullMode, gfxCull::none);
        // A textured step can leave its texture on stage 0, which would tint or replace the plain
        // colours of the steps that follow.
        device->setTexture(0, nullptr);
        auto v = cellVertices(cx, cy, colour);
        switch (steps[i].kind) {
        case coloured:
            device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
            ASSERT_EQ(device->drawPrimitiveUP(gfxPT::triangleStrip, 2, v.data(), sizeof(ScreenVertex)), gfxOk);
            break;
        case textured:
            drawTexturedQuad(device, corners, cx * 8.0f + 0.5f, cy * 8.0f + 0.5f, cx * 8.0f + 8.5f, cy * 8.0f + 8.5f);
            break;
        case positionOnly: {
            float p[4][4];
            // Copies out only the four position floats, so the stride is 16 bytes. Device state
            // left from a format with colour would read these vertices wrongly.
            for (int k = 0; k < 4; ++k) p[k][0] = v[k].x, p[k][1] = v[k].y, p[k][2] = v[k].z, p[k][3] = v[k].rhw;
            device->setFVF(gfxFvf::xyzrhw);
            ASSERT_EQ(device->drawPrimitiveUP(gfxPT::triangleStrip, 2, p, sizeof(p[0])), gfxOk);
            break;
        }
        case staticBuffer: {
            // A buffer of its own each time, released after its draw.
            gfxVertexBuffer* vb = nullptr;
            ASSERT_EQ(device->createVertexBuffer(4 * sizeof(ScreenVertex), 0, 0, gfxPool::managed, &vb), gfxOk);
            void* data = nullptr;
            ASSERT_EQ(vb->lock(0, 0, &data, 0), gfxOk);
            std::memcpy(data, v.data(), 4 * sizeof(ScreenVertex));
            vb->unlock();
            device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
            device->setStreamSource(0, vb, 0, sizeof(ScreenVertex));
            ASSERT_EQ(device->drawPrimitive(gfxPT::triangleStrip, 0, 2), gfxOk);
            device->setStreamSource(0, nullptr, 0, 0);
            vb->release();
            break;
        }
        case otherVertexArray: {
            // Other code binds a vertex array object of its own and says so.
            GLuint other = 0;
            glGenVertexArrays(1, &other);
            glBindVertexArray(other);
            // The binding above went straight to GL, past the device, so this call has to come
            // between it and the next draw. Otherwise the device could rely on a vertex array that
            // is no longer bound.
            static_cast<gfxGLDevice*>(device)->forgetGLState();
            device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
            ASSERT_EQ(device->drawPrimitiveUP(gfxPT::triangleStrip, 2, v.data(), sizeof(ScreenVertex)), gfxOk);
            // Deleting a vertex array object that is bound sets GL's binding back to zero, so the
            // device is told once more to drop what it remembers.
            glDeleteVertexArrays(1, &other);
            static_cast<gfxGLDevice*>(device)->forgetGLState();
            break;
        }
        }
    }
    device->endScene();
    auto p = readBack();
    for (int i = 0; i < count; ++i) {
        int cx = i % 8, cy = i / 8;
        uint32_t own = cellColour(cx, cy);
        // A cell shows two texels each way, four pixels per texel, so pixel 1, 1 lies in the
        // top-left texel and 6, 6 in the bottom-right. Step 1 must show green at 9, 1 and blue at
        // 14, 6. Zero can mark the cell's own colour because every real colour here has alpha
        // 0xFF.
        EXPECT_EQ(pixel(p, cx * 8 + 1, cy * 8 + 1), steps[i].topLeft ? steps[i].topLeft : own) << "step " << i;
        EXPECT_EQ(pixel(p, cx * 8 + 6, cy * 8 + 6), steps[i].bottomRight ? steps[i].bottomRight : own) << "step " << i;
    }
    corners->release();
}
