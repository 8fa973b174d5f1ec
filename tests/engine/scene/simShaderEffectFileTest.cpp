/*
 * Checks the reader of effect files, which turns a text of directives into parameters, techniques
 * and passes, each pass with complete vertex and fragment sources. The first test follows one
 * well-formed text into the generated sources; the second feeds in faulty texts and compares the
 * first line of the errors. Both depend on exact line positions, so a line added to the shared
 * pass text or to a head changes the numbers they expect.
 */
#include "engine/scene/simShaderEffectFile.h"

#include <gtest/gtest.h>

namespace {

const char* const minimalPass =
    "@pass\n@vertex\nvoid main() { gl_Position = vec4(inPosition, 1.0); }\n"
    "@fragment\nout vec4 c;\nvoid main() { c = gColourMultiplier; }\n";

std::string effectWith(const std::string& head, const std::string& techniques) {
    return "@effect 1\n" + head + techniques;
}

struct badCase {
    std::string text;
    const char* error;  // the whole first line of the errors
};

}  // namespace

TEST(ShaderEffectFile, ReadsParametersTechniquesAndPasses) {
    simShaderEffectFile f;
    // By line: the comment, the blank line and the four declarations take 2 to 7, the prelude is 8
    // with its code on 9, and the first technique is 10. Its first pass then has its vertex code
    // on 13 and its fragment code on 15, the numbers expected in the #line checks below.
    std::string text = effectWith(
        "// a comment line\n\n@param float4 g_tint = 1 0.5 0.25 1\n@param float4x4 g_extra\n@texture cube skyTex 3\n"
        "@param float4 gColourMultiplier = 0.5 0.5 0.5 1\n@prelude\nvec4 tint() { return g_tint; }\n",
        std::string("@technique tech_a_20_20\n") + minimalPass + minimalPass + "@technique tech_a_11_11\r\n" + minimalPass);
    ASSERT_TRUE(f.parse(text, "a.fx")) << f.errors;
    ASSERT_EQ(f.techniques.size(), 2u);
    EXPECT_EQ(f.techniques[0].name, "tech_a_20_20");
    EXPECT_EQ(f.techniques[0].passes.size(), 2u);
    // This technique's line ends in a carriage return and a line feed, and neither may become part
    // of the name.
    EXPECT_EQ(f.techniques[1].name, "tech_a_11_11");
    EXPECT_NE(f.findTechnique("tech_a_11_11"), nullptr);
    EXPECT_EQ(f.findTechnique("tech_a_30_30"), nullptr);

    const auto* tint = f.findParameter("g_tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->type, simShaderEffectFile::typeFloat4);
    EXPECT_FLOAT_EQ(tint->defaults[1], 0.5f);
    EXPECT_FLOAT_EQ(tint->defaults[2], 0.25f);
    const auto* extra = f.findParameter("g_extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_FLOAT_EQ(extra->defaults[0], 1.0f);  // a matrix without a default is the identity
    EXPECT_FLOAT_EQ(extra->defaults[1], 0.0f);
    EXPECT_FLOAT_EQ(extra->defaults[15], 1.0f);
    EXPECT_EQ(f.findParameter("skyTex")->stage, 3);
    EXPECT_FLOAT_EQ(f.findParameter("gColourMultiplier")->defaults[0], 0.5f);  // a global's default replaced
    // The engine's globals are parameters of every effect, declared once.
    for (const auto& g : simShaderEffectFile::engineGlobals()) {
        int n = 0;
        // Adds 1 for each match. A global that the file declares again, such as gColourMultiplier,
        // must change the existing entry and not add a second.
        for (const auto& p : f.parameters) n += p.name == g.name;
        EXPECT_EQ(n, 1) << g.name;
    }

    // Each program carries the declarations, the shared code and its own code with the file's
    // line numbers.
    const std::string& vertex = f.techniques[0].passes[0].vertex;
    // File types turn into GLSL types: float4 is vec4, float4x4 is mat4 and a cube texture is
    // samplerCube.
    EXPECT_NE(vertex.find("uniform vec4 g_tint;"), std::string::npos);
    EXPECT_NE(vertex.find("uniform mat4 g_worldViewProjMatrix;"), std::string::npos);
    EXPECT_NE(vertex.find("uniform samplerCube skyTex;"), std::string::npos);
    EXPECT_NE(vertex.find("layout(location = 0) in vec3 inPosition;"), std::string::npos);
    EXPECT_NE(vertex.find("#line 9\nvec4 tint()"), std::string::npos);
    EXPECT_NE(vertex.find("#line 13\nvoid main() { gl_Position"), std::string::npos);
    const std::string& fragment = f.techniques[0].passes[0].fragment;
    // Vertex inputs are declared in the vertex program alone.
    EXPECT_EQ(fragment.find("in vec3 inPosition"), std::string::npos);
    // The file does not mention tex0; it is declared because it is an engine global.
    EXPECT_NE(fragment.find("uniform sampler2D tex0;"), std::string::npos);
    EXPECT_NE(fragment.find("#line 15\nout vec4 c;"), std::string::npos);
}

TEST(ShaderEffectFile, ReportsFaultsWithTheirLines) {
    // A std::string, so that the literals in the table can be joined to it with +.
    const std::string pass = minimalPass;
    const badCase cases[] = {
        {"", "e.fx(0): the file must begin with \"@effect 1\""},
        {"void main() {}\n", "e.fx(1): the file must begin with \"@effect 1\""},
        {"@effect 2\n", "e.fx(1): unsupported effect file version"},
        {"@effect 1\n", "e.fx(1): the effect has no technique"},
        {"@effect 1\n@effect 1\n", "e.fx(2): \"@effect\" appears twice"},
        {"@effect 1\nfloat x;\n", "e.fx(2): text outside a program"},
        {"@effect 1\n@param double x\n", "e.fx(2): unknown parameter type \"double\""},
        {"@effect 1\n@param float\n", "e.fx(2): \"@param\" needs a type and a name"},
        {"@effect 1\n@param float2 x = 1\n", "e.fx(2): the default of \"x\" needs \"=\" and 2 numbers"},
        {"@effect 1\n@param float x = one\n", "e.fx(2): \"one\" is not a number"},
        {"@effect 1\n@param float x = nan\n", "e.fx(2): \"nan\" is not a number"},
        {"@effect 1\n@param float 2x\n", "e.fx(2): \"2x\" is not a valid parameter name"},
        {"@effect 1\n@param float gl_Position\n", "e.fx(2): \"gl_Position\" is not a valid parameter name"},
        {"@effect 1\n@param float x\n@param float x\n", "e.fx(3): parameter \"x\" is declared twice"},
        {"@effect 1\n@param float g_worldMatrix\n", "e.fx(2): \"g_worldMatrix\" is an engine global of another type"},
        {"@effect 1\n@texture 2d tex0 4\n", "e.fx(2): \"tex0\" is an engine global of another type"},
        {"@effect 1\n@texture 3d t 1\n", "e.fx(2): \"@texture\" needs 2d or cube, a name and a stage"},
        {"@effect 1\n@texture 2d t 9\n", "e.fx(2): texture stage \"9\" is not 0 to 7"},
        {"@effect 1\n@prelude\n@prelude\n", "e.fx(3): \"@prelude\" must appear once, alone, before the first technique"},
        {"@effect 1\n@technique\n", "e.fx(2): \"@technique\" needs one valid name"},
        {"@effect 1\n@technique t\n" + pass + "@technique t\n", "e.fx(9): technique \"t\" is declared twice"},
        {"@effect 1\n@technique t\n" + pass + "@param float late\n", "e.fx(9): parameters must come before the first technique"},
        {"@effect 1\n@pass\n", "e.fx(2): \"@pass\" must follow a technique"},
        {"@effect 1\n@technique t\n@vertex\n", "e.fx(3): \"@vertex\" must follow a pass"},
        {"@effect 1\n@technique t\n", "e.fx(2): technique \"t\" has no pass"},
        {"@effect 1\n@technique t\n@pass\n@vertex\nvoid main() {}\n", "e.fx(3): the pass needs a vertex and a fragment program"},
        {"@effect 1\n@technique t\n@pass\n@vertex\n@vertex\n", "e.fx(5): the pass already has a vertex program"},
        {"@effect 1\n@shader x\n", "e.fx(2): unknown directive \"@shader\""},
        {std::string("@effect 1\n@technique t\n@pass\n@vertex\nint a;") + std::string(1, '\0') + "\n", "e.fx(5): the line holds a zero byte"},
        {"@effect 1\n" + std::string(simShaderEffectFile::maximumFileSize, '/'), "e.fx(0): the file is larger than 1 MB"},
    };
    for (const auto& c : cases) {
        simShaderEffectFile f;
        EXPECT_FALSE(f.parse(c.text, "e.fx")) << c.error;
        // More errors may follow the first. If there is no line break, find gives npos and substr
        // takes the whole text.
        EXPECT_EQ(f.errors.substr(0, f.errors.find('\n')), c.error);
        // A failed parse keeps no technique, not even one read in full before the fault, as where
        // a technique is declared twice.
        EXPECT_TRUE(f.techniques.empty());
    }
}
