#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The contents of an effect file (".fx"): the effect's parameters with their types and
// defaults, its texture slots, GLSL code shared by every program, and its techniques, each a
// list of passes with a GLSL 330 vertex and fragment program.
//
// The file is text. Lines whose first non-blank character is '@' are directives; the lines
// after @prelude, @vertex and @fragment up to the next directive are GLSL. Outside GLSL only
// blank lines and comment lines ("//") may appear.
//
//   @effect 1
//   @param float4 g_tint = 1 0.5 0.5 1         (float, float2, float3, float4, float4x4)
//   @texture 2d detailTex 3                     (2d or cube, then the texture stage 0..7)
//   @prelude
//   vec4 shade(vec4 c) { return c * g_tint; }
//   @technique tech_example_20_20
//   @pass
//   @vertex
//   void main() { gl_Position = gfxClipPosition(g_worldViewProjMatrix * vec4(inPosition, 1.0)); }
//   @fragment
//   out vec4 colour; void main() { colour = shade(gColourMultiplier); }
//
// The engine's globals (matrices, camera, light, current material, colour multiplier, user
// value, shadow values and the textures tex0..tex5, envMapTex, shadowMapTex) are parameters
// of every effect without being declared; a file may declare one again only with the same type
// (to give it another default). Every parameter becomes a uniform of the same name; the vertex
// programs also see the vertex attributes inPosition, inNormal, inColour, inTex0..inTex2.
class simShaderEffectFile {
public:
    enum parameterType { typeFloat = 1, typeFloat2 = 2, typeFloat3 = 3, typeFloat4 = 4, typeMatrix = 16,
                         typeTexture2D = 100, typeTextureCube = 101 };
    struct parameter {
        std::string name;
        parameterType type = typeFloat;
        float defaults[16] = {};
        int stage = 0;  // textures: the stage the sampler reads
    };
    struct pass {
        std::string vertex, fragment;  // with the shared declarations and code in front
        int line = 0;
    };
    struct technique {
        std::string name;
        std::vector<pass> passes;
        int line = 0;
    };

    // False when the text is not a valid effect file; errors then holds one line per fault,
    // "<file name>(<line>): <message>".
    bool parse(const std::string& text, const std::string& fileName);

    const technique* findTechnique(const std::string& name) const;
    const parameter* findParameter(const std::string& name) const;
    static int componentCount(parameterType type);
    // The engine's globals, present in every effect.
    static const std::vector<parameter>& engineGlobals();

    std::string errors;
    std::vector<parameter> parameters;  // the engine's globals first, then the file's own
    std::string prelude;
    std::vector<technique> techniques;

    static const size_t maximumFileSize = 1 << 20;

private:
    void _error(int line, const std::string& message);
    bool _directive(const std::vector<std::string>& words, int line);
    std::string _declarations(bool vertexProgram) const;

    enum blockKind { blockNone, blockPrelude, blockVertex, blockFragment };
    std::string fileName;
    blockKind block = blockNone;
    bool sawHeader = false;
    bool sawPrelude = false;
    struct rawPass {
        std::string vertex, fragment;
        int vertexLine = 0, fragmentLine = 0;
        int line = 0;
        bool hasVertex = false, hasFragment = false;
    };
    struct rawTechnique {
        std::string name;
        int line = 0;
        std::vector<rawPass> passes;
    };
    std::vector<rawTechnique> raw;
    std::string preludeText;
    int preludeLine = 0;
};
