#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/gl/gfxGLDevice.h"
#include "tests/platform/gfx/gl/glDeviceFixture.h"

namespace {

const char* const plainVertex =
    "layout(location = 0) in vec4 aPosition;\n"
    "uniform mat4 worldViewProj;\n"
    "void main() { gl_Position = gfxClipPosition(worldViewProj * vec4(aPosition.xyz, 1.0)); }\n";
const char* const tintFragment = "uniform vec4 tint;\nout vec4 colour;\nvoid main() { colour = tint; }\n";

struct quadVertex {
    float x, y, z;
};

// Draws the whole pixels 0..15 of the target with the program.
gfxResult drawQuad(gfxDevice* device, gfxShaderProgram* program) {
    const quadVertex v[4] = {{0, 0, 0.5f}, {16, 0, 0.5f}, {0, 16, 0.5f}, {16, 16, 0.5f}};
    device->setShaderProgram(program);
    device->setRenderState(gfxRS::cullMode, gfxCull::none);
    device->setFVF(gfxFvf::xyz);
    gfxResult r = device->drawPrimitiveUP(gfxPT::triangleStrip, 2, v, sizeof(quadVertex));
    device->setShaderProgram(nullptr);
    return r;
}

}  // namespace

// Source errors are the compiler's, reported when the program is made, with lines counted in the
// caller's source.
TEST_F(GLDeviceTest, ProgramSourceErrorsAreReportedWhenTheProgramIsMade) {
    struct brokenCase {
        const char* name;
        std::string vertex, fragment;
        const char* where;  // the compiler's place of the fault: string 0, line n
    };
    const brokenCase cases[] = {
        {"vertex", std::string("\n") + "void main() { undefinedThing; }\n", tintFragment, "0:2("},
        {"fragment", plainVertex, "out vec4 colour;\nvoid main() { colour = missingColour; }\n", "0:2("},
    };
    for (const brokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        gfxShaderProgram* program = nullptr;
        std::string errors;
        EXPECT_EQ(device->createShaderProgram(c.vertex, c.fragment, &program, &errors), gfxErrInvalidCall);
        EXPECT_EQ(program, nullptr);
        EXPECT_NE(errors.find(c.where), std::string::npos) << errors;
        EXPECT_NE(errors.find("error"), std::string::npos) << errors;
    }
}

// Values set before the program first draws reach it when it is linked there.
TEST_F(GLDeviceTest, ProgramLinkedAtFirstDrawUsesTheValuesSetBefore) {
    gfxShaderProgram* program = nullptr;
    std::string errors;
    ASSERT_EQ(device->createShaderProgram(plainVertex, tintFragment, &program, &errors), gfxOk) << errors;
    program->setMatrix("worldViewProj", simMatrixOrthoOffCenterLH(0, 64, 48, 0, 0, 1));
    program->setVector("tint", simVector4(1.0f, 0.0f, 1.0f, 1.0f));
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(drawQuad(device, program), gfxOk);
    // A change after the link reaches it too.
    program->setVector("tint", simVector4(0.0f, 1.0f, 0.0f, 1.0f));
    const quadVertex v[4] = {{32, 0, 0.5f}, {48, 0, 0.5f}, {32, 16, 0.5f}, {48, 16, 0.5f}};
    device->setShaderProgram(program);
    device->drawPrimitiveUP(gfxPT::triangleStrip, 2, v, sizeof(quadVertex));
    device->setShaderProgram(nullptr);
    auto p = readBack();
    EXPECT_EQ(pixel(p, 8, 8), 0xFFFF00FFu);
    EXPECT_EQ(pixel(p, 40, 8), 0xFF00FF00u);
    EXPECT_EQ(pixel(p, 20, 8), 0xFF000000u);
    EXPECT_TRUE(static_cast<gfxGLDevice*>(device)->shaderError().empty());
    program->release();
}

// Stages that compile but do not link: made without complaint, the first draw reports the
// linker's text where failed draws are reported, draws nothing, and is not tried again.
TEST_F(GLDeviceTest, ProgramThatFailsToLinkIsReportedOnceAndDrawsNothing) {
    auto* gl = static_cast<gfxGLDevice*>(device);
    gfxShaderProgram* program = nullptr;
    std::string errors;
    const char* noMain = "out vec4 colour;\nvoid paint() { colour = vec4(1.0); }\n";
    ASSERT_EQ(device->createShaderProgram(plainVertex, noMain, &program, &errors), gfxOk) << errors;
    EXPECT_TRUE(errors.empty());
    program->setMatrix("worldViewProj", simMatrixOrthoOffCenterLH(0, 64, 48, 0, 0, 1));
    std::vector<std::string> calls;
    device->callLog = &calls;
    device->clear(gfxClear::target | gfxClear::zBuffer, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(drawQuad(device, program), gfxOk);
    EXPECT_FALSE(gl->shaderError().empty());
    EXPECT_EQ(device->countCalls("shader program link failed"), 1u);
    // A generated program builds (the last error is cleared); the failed one stays quiet.
    device->setRenderState(gfxRS::lighting, 0);
    device->setFVF(gfxFvf::xyzrhw | gfxFvf::diffuse);
    ScreenVertex w[3] = {{40, 0, 0.1f, 1, 0xFFFFFFFF}, {50, 0, 0.1f, 1, 0xFFFFFFFF}, {40, 10, 0.1f, 1, 0xFFFFFFFF}};
    device->drawPrimitiveUP(gfxPT::triangleList, 1, w, sizeof(ScreenVertex));
    ASSERT_TRUE(gl->shaderError().empty());
    EXPECT_EQ(drawQuad(device, program), gfxOk);
    EXPECT_TRUE(gl->shaderError().empty());
    EXPECT_EQ(device->countCalls("shader program link failed"), 1u);
    device->callLog = nullptr;
    auto p = readBack();
    EXPECT_EQ(pixel(p, 8, 8), 0xFF000000u);
    EXPECT_EQ(pixel(p, 41, 1), 0xFFFFFFFFu);
    program->release();
}
