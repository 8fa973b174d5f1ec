/*
 * Writes GLSL for a fixed-function state key, builds it and keeps the result under that key. A
 * lookup in get either finds a stored entry or generates both sources, links them, reads the
 * uniform locations and stores the entry, even when the build failed. The two source generators
 * must test the same key fields for their varyings, or the stages will not link. Building and
 * clearing call GL, so the context must be current.
 */
#include "platform/gfx/gl/gfxGLShaderCache.h"

#include <vector>

#include "platform/gfx/gfxTypes.h"
#include "platform/gfx/gl/gfxGLProgramBuilder.h"

namespace {

// The order must match the uniformId enumeration, because get pairs names and locations by index.
// A new uniform needs an entry at the same place in both lists.
const char* uniformNames[gfxGLShaderCache::uniformCount] = {
    "uWorldViewProj", "uWorld", "uWorldView", "uCameraPos", "uPixelOffset", "uViewportRect",
    "uMatDiffuse", "uMatAmbient", "uMatSpecular", "uMatEmissive", "uMatPower", "uGlobalAmbient",
    "uLightDiffuse", "uLightSpecular", "uLightAmbient", "uLightPosition", "uLightDirection", "uLightAttenuation",
    "uLightSpot", "uFogRange", "uFogColour", "uTextureFactor", "uAlphaRef", "uClipPlane", "uPointSize",
    "uTexture0", "uTexture1"};

// The returned names are expressions inside the generated vertex main: vcol and vspec are its
// local colours, and any other source value falls back to the material uniform.
std::string sourceOf(int source, const char* material) {
    if (source == gfxMcs::color1) return "vcol";
    if (source == gfxMcs::color2) return "vspec";
    return material;
}

// A stage argument as a vec4 expression.
std::string argument(int arg, int stage) {
    std::string base;
    // The low bits pick the base and the flag bits then wrap it, alpha replication before
    // complement. A texture argument of stage 0 with both flags becomes (vec4(1.0) - (tex0).aaaa).
    switch (arg & gfxTA::selectMask) {
        case gfxTA::diffuse: base = "diffuse"; break;
        // Nothing has been computed before stage 0, so its current colour is the diffuse colour.
        case gfxTA::current: base = stage == 0 ? "diffuse" : "current"; break;
        case gfxTA::texture: base = stage == 0 ? "tex0" : "tex1"; break;
        case gfxTA::tFactor: base = "uTextureFactor"; break;
        case gfxTA::specular: base = "specular"; break;
        case gfxTA::temp: base = "temp"; break;
        default: base = "vec4(1.0)"; break;
    }
    if (arg & gfxTA::alphaReplicate) base = "(" + base + ").aaaa";
    if (arg & gfxTA::complement) base = "(vec4(1.0) - " + base + ")";
    return base;
}

// A stage operation as a vec4 expression of its arguments.
std::string operation(int op, const std::string& a0, const std::string& a1, const std::string& a2, int stage) {
    // Arguments arrive as single names or bracketed terms, so they can be joined by operators or
    // followed by .rgb. The result itself is not bracketed; fragmentSource puts brackets around
    // it.
    std::string tex = stage == 0 ? "tex0" : "tex1";
    std::string cur = stage == 0 ? "diffuse" : "current";
    switch (op) {
        case gfxTop::selectArg1: return a1;
        case gfxTop::selectArg2: return a2;
        case gfxTop::modulate: return a1 + " * " + a2;
        case gfxTop::modulate2x: return "2.0 * " + a1 + " * " + a2;
        case gfxTop::modulate4x: return "4.0 * " + a1 + " * " + a2;
        case gfxTop::add: return a1 + " + " + a2;
        case gfxTop::addSigned: return a1 + " + " + a2 + " - vec4(0.5)";
        case gfxTop::addSigned2x: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
        case gfxTop::subtract: return a1 + " - " + a2;
        // Written as a1 + a2 * (1 - a1), this stays within 1 for inputs in 0..1: 0.5 and 0.5 give
        // 0.75.
        case gfxTop::addSmooth: return a1 + " + " + a2 + " * (vec4(1.0) - " + a1 + ")";
        // The mix calls take a2 first, so a blend alpha of 1 yields a1 and an alpha of 0 yields
        // a2.
        case gfxTop::blendDiffuseAlpha: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
        case gfxTop::blendTextureAlpha: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
        case gfxTop::blendFactorAlpha: return "mix(" + a2 + ", " + a1 + ", uTextureFactor.a)";
        case gfxTop::blendTextureAlphaPM: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
        case gfxTop::blendCurrentAlpha: return "mix(" + a2 + ", " + a1 + ", " + cur + ".a)";
        case gfxTop::dotProduct3:
            // Both colours are expanded from 0..1 to -1..1 before the dot product, so 0.5 counts
            // as zero. The clamped scalar fills all four components, alpha included.
            return "vec4(clamp(dot((" + a1 + ".rgb - 0.5) * 2.0, (" + a2 + ".rgb - 0.5) * 2.0), 0.0, 1.0))";
        case gfxTop::multiplyAdd: return a0 + " + " + a1 + " * " + a2;
        case gfxTop::lerp: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
        // An operation without a case passes its first argument through, so the generated text
        // still compiles.
        default: return a1;
    }
}

}  // namespace

// Builds the vertex stage from the key alone, so equal keys give equal text. Attribute locations
// are fixed numbers from 0 to 6, whichever attributes are present, and the vertex setup must use
// the same numbers.
std::string gfxGLShaderCache::vertexSource(const gfxGLShaderKey& k) {
    std::string s = "#version 330 core\n";
    s += "layout(location = 0) in vec4 aPosition;\n";
    if (k.hasNormal) s += "layout(location = 1) in vec3 aNormal;\n";
    if (k.hasDiffuse) s += "layout(location = 2) in vec4 aDiffuse;\n";
    if (k.hasSpecular) s += "layout(location = 3) in vec4 aSpecular;\n";
    if (k.hasPointSize) s += "layout(location = 4) in float aPointSize;\n";
    if (k.stages[0].texCoordSet != 255) s += "layout(location = 5) in vec4 aTex0;\n";
    if (k.stages[1].texCoordSet != 255) s += "layout(location = 6) in vec4 aTex1;\n";
    // These are declared whatever the key says. The ones main does not use normally get location
    // -1 after linking, which callers have to skip.
    s += "uniform mat4 uWorldViewProj, uWorld, uWorldView;\n"
         "uniform vec3 uCameraPos;\nuniform vec2 uPixelOffset;\nuniform vec4 uViewportRect;\n"
         "uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive, uGlobalAmbient;\nuniform float uMatPower;\n"
         "uniform vec4 uLightDiffuse, uLightSpecular, uLightAmbient, uLightAttenuation;\n"
         "uniform vec3 uLightPosition, uLightDirection, uLightSpot;\n"
         "uniform vec2 uFogRange;\nuniform vec4 uClipPlane;\nuniform float uPointSize;\n";
    // Flat shading stops interpolation of the two colours. fragmentSource derives the same
    // qualifier from the key, as the two declarations have to agree.
    const char* interp = k.flat ? "flat " : "";
    s += std::string(interp) + "out vec4 vDiffuse;\n";
    if (k.specularVarying) s += std::string(interp) + "out vec4 vSpecular;\n";
    if (k.stages[0].texCoordSet != 255) s += "out vec4 vTex0;\n";
    if (k.stages[1].texCoordSet != 255) s += "out vec4 vTex1;\n";
    if (k.fog) s += "out float vFog;\n";
    s += "void main() {\n";
    s += k.hasDiffuse ? "  vec4 vcol = aDiffuse;\n" : "  vec4 vcol = vec4(1.0);\n";
    s += k.hasSpecular ? "  vec4 vspec = aSpecular;\n" : "  vec4 vspec = vec4(0.0);\n";
    if (k.pretransformed) {
        // Screen pixels: D3D pixel centres lie on whole coordinates, GL's on halves.
        s += "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
             "  vec2 ndc = ((aPosition.xy + 0.5) - uViewportRect.xy) / uViewportRect.zw * 2.0 - 1.0;\n"
             "  gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);\n"
             "  vec3 worldPos = aPosition.xyz;\n";
    } else {
        s += "  vec4 p = vec4(aPosition.xyz, 1.0);\n"
             "  vec4 c = uWorldViewProj * p;\n"
             // Depth 0..w to -w..w, rows counted from the top, and the half-pixel shift.
             "  gl_Position = vec4(c.x + c.w * uPixelOffset.x, -c.y + c.w * uPixelOffset.y, 2.0 * c.z - c.w, c.w);\n"
             "  vec3 worldPos = (uWorld * p).xyz;\n";
    }
    // Pretransformed vertices skip lighting and pass their own colours on.
    if (k.lighting && !k.pretransformed) {
        s += "  vec4 md = " + sourceOf(k.diffuseSource, "uMatDiffuse") + ";\n";
        s += "  vec4 ma = " + sourceOf(k.ambientSource, "uMatAmbient") + ";\n";
        s += "  vec4 ms = " + sourceOf(k.specularSource, "uMatSpecular") + ";\n";
        s += "  vec4 me = " + sourceOf(k.emissiveSource, "uMatEmissive") + ";\n";
        // Without a normal, N is zero, so the diffuse and specular terms vanish and the emissive
        // and ambient terms remain.
        s += k.hasNormal ? "  vec3 N = normalize(mat3(uWorld) * aNormal);\n" : "  vec3 N = vec3(0.0);\n";
        s += "  vec3 amb = uGlobalAmbient.rgb;\n  vec3 diff = vec3(0.0);\n  vec3 spec = vec3(0.0);\n";
        // A program handles one light at most; with type 0 the global ambient colour is the only
        // light.
        if (k.lightType) {
            s += "  vec3 L;\n  float att = 1.0;\n";
            if (k.lightType == gfxLightType::directional) {
                s += "  L = -normalize(uLightDirection);\n";
            } else {
                // The 1e-6 limits prevent a division by zero at the light's own position. Beyond
                // the range in w the light contributes nothing. Factors 1, 0 and 0.01 at distance
                // 10 give 1 / (1 + 1) = 0.5.
                s += "  vec3 toLight = uLightPosition - worldPos;\n  float dist = length(toLight);\n"
                     "  L = toLight / max(dist, 1e-6);\n"
                     "  att = dist > uLightAttenuation.w ? 0.0 : 1.0 / max(uLightAttenuation.x + uLightAttenuation.y * dist"
                     " + uLightAttenuation.z * dist * dist, 1e-6);\n";
                // Compares cosines: x is the inner cone, y the outer cone and z the falloff
                // exponent. With x = 0.9, y = 0.8 and z = 1, a rho of 0.85 gives half strength.
                if (k.lightType == gfxLightType::spot)
                    s += "  float rho = dot(-L, normalize(uLightDirection));\n"
                         "  float spot = rho > uLightSpot.x ? 1.0 : (rho <= uLightSpot.y ? 0.0 :"
                         " pow((rho - uLightSpot.y) / max(uLightSpot.x - uLightSpot.y, 1e-6), uLightSpot.z));\n"
                         "  att *= spot;\n";
            }
            // The light's ambient part is attenuated but does not depend on ndl, so it also
            // reaches surfaces that face away.
            s += "  float ndl = max(dot(N, L), 0.0);\n"
                 "  diff = uLightDiffuse.rgb * ndl * att;\n"
                 "  amb += uLightAmbient.rgb * att;\n";
            // Uses the half vector between light and viewer. The test on ndl keeps highlights off
            // surfaces turned away from the light.
            if (k.specularEnable)
                s += "  vec3 H = normalize(L + normalize(uCameraPos - worldPos));\n"
                     "  spec = ndl > 0.0 ? uLightSpecular.rgb * pow(max(dot(N, H), 0.0), uMatPower) * att : vec3(0.0);\n";
        }
        // Alpha comes from the diffuse source alone; lights do not change it.
        s += "  vDiffuse = clamp(vec4(me.rgb + ma.rgb * amb + md.rgb * diff, md.a), 0.0, 1.0);\n"
             "  vec4 specularOut = clamp(vec4(ms.rgb * spec, 0.0), 0.0, 1.0);\n";
    } else {
        s += "  vDiffuse = vcol;\n  vec4 specularOut = vspec;\n";
    }
    if (k.specularVarying) s += "  vSpecular = specularOut;\n";
    if (k.fog) {
        // Range fog measures the distance to the viewer, while plain fog uses view-space depth.
        s += k.rangeFog ? "  float fogZ = length((uWorldView * p).xyz);\n" : "  float fogZ = (uWorldView * p).z;\n";
        // The factor is 1 for no fog and 0 for full fog. A range of 10 to 50 with fogZ = 30 gives
        // 20 / 40 = 0.5; the lower limit on the divisor covers a start equal to the end.
        s += "  vFog = clamp((uFogRange.y - fogZ) / max(uFogRange.y - uFogRange.x, 1e-6), 0.0, 1.0);\n";
    }
    if (k.stages[0].texCoordSet != 255) s += "  vTex0 = aTex0;\n";
    if (k.stages[1].texCoordSet != 255) s += "  vTex1 = aTex1;\n";
    // Vertices on the plane's positive side are kept. The plane is in world space, and GL clips
    // against it only while clip distance 0 is enabled.
    if (k.clipPlane && !k.pretransformed) s += "  gl_ClipDistance[0] = dot(vec4(worldPos, 1.0), uClipPlane);\n";
    s += k.hasPointSize ? "  gl_PointSize = aPointSize;\n" : "  gl_PointSize = uPointSize;\n";
    s += "}\n";
    return s;
}

// Generates the pixel work in a fixed order: sample textures, run the two stages, add specular,
// blend fog, then test alpha. Moving a step changes the picture; specular added after fog, for
// instance, would shine through it.
std::string gfxGLShaderCache::fragmentSource(const gfxGLShaderKey& k) {
    std::string s = "#version 330 core\n";
    const char* interp = k.flat ? "flat " : "";
    s += std::string(interp) + "in vec4 vDiffuse;\n";
    if (k.specularVarying) s += std::string(interp) + "in vec4 vSpecular;\n";
    if (k.stages[0].texCoordSet != 255) s += "in vec4 vTex0;\n";
    if (k.stages[1].texCoordSet != 255) s += "in vec4 vTex1;\n";
    if (k.fog) s += "in float vFog;\n";
    for (int i = 0; i < 2; ++i) {
        if (k.stages[i].textureType == 1) s += "uniform sampler2D uTexture" + std::to_string(i) + ";\n";
        if (k.stages[i].textureType == 2) s += "uniform samplerCube uTexture" + std::to_string(i) + ";\n";
    }
    s += "uniform vec4 uTextureFactor;\nuniform vec4 uFogColour;\nuniform float uAlphaRef;\n";
    s += "out vec4 fragColour;\nvoid main() {\n";
    s += "  vec4 diffuse = vDiffuse;\n  vec4 current = diffuse;\n  vec4 temp = vec4(0.0);\n";
    s += k.specularVarying ? "  vec4 specular = vSpecular;\n" : "  vec4 specular = vec4(0.0);\n";
    for (int i = 0; i < 2; ++i) {
        const auto& st = k.stages[i];
        std::string n = std::to_string(i);
        // Point sprites replace the vertex coordinates in both stages. A textured stage whose
        // vertex has no coordinates samples at zero.
        std::string coord = k.pointSprite ? "vec4(gl_PointCoord, 0.0, 0.0)"
                            : (st.texCoordSet != 255 ? "vTex" + n : std::string("vec4(0.0)"));
        if (st.textureType == 1) s += "  vec4 tex" + n + " = texture(uTexture" + n + ", " + coord + ".xy);\n";
        else if (st.textureType == 2) s += "  vec4 tex" + n + " = texture(uTexture" + n + ", " + coord + ".xyz);\n";
        else s += "  vec4 tex" + n + " = vec4(1.0);\n";  // a stage without texture reads white
    }
    for (int i = 0; i < 2; ++i) {
        const auto& st = k.stages[i];
        // The first disabled stage ends the chain, so stage 1 is ignored when stage 0 is off, and
        // current then remains the diffuse colour.
        if (st.colorOp == gfxTop::disable || st.colorOp == 0) break;
        std::string colour = operation(st.colorOp, argument(st.colorArg0, i), argument(st.colorArg1, i),
                                       argument(st.colorArg2, i), i);
        // With the alpha operation off, the incoming alpha passes through unchanged.
        std::string alpha = (st.alphaOp == gfxTop::disable || st.alphaOp == 0)
                                ? std::string(i == 0 ? "diffuse" : "current")
                                : operation(st.alphaOp, argument(st.alphaArg0, i), argument(st.alphaArg1, i),
                                            argument(st.alphaArg2, i), i);
        // Colour and alpha are both computed before current is overwritten, so each reads the
        // previous stage's result. Clamping happens per stage: modulate2x of 0.75 and 0.8 gives
        // 1.2, stored as 1. The braces let both stages declare c and a.
        s += "  {\n    vec3 c = clamp((" + colour + ").rgb, 0.0, 1.0);\n";
        s += "    float a = clamp((" + alpha + ").a, 0.0, 1.0);\n";
        s += "    current = vec4(c, a);\n  }\n";
    }
    if (k.specularEnable && k.specularVarying) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    if (k.fog) s += "  current.rgb = mix(uFogColour.rgb, current.rgb, vFog);\n";
    if (k.alphaFunc && k.alphaFunc != gfxCmp::always) {
        // The comparison value is the index into this table, so the order of the entries matters.
        static const char* tests[] = {"", "false", "a < uAlphaRef", "a == uAlphaRef", "a <= uAlphaRef",
                                      "a > uAlphaRef", "a != uAlphaRef", "a >= uAlphaRef", "true"};
        // Alpha is rounded to a whole number from 0 to 255 so that equality tests work; 0.25
        // becomes 64. uAlphaRef must therefore be on the 0..255 scale.
        s += "  float a = floor(current.a * 255.0 + 0.5);\n";
        // Values above 8 use the last entry, which never discards.
        s += std::string("  if (!(") + tests[k.alphaFunc <= 8 ? k.alphaFunc : 8] + ")) discard;\n";
    }
    s += "  fragColour = current;\n}\n";
    return s;
}

gfxGLShaderCache::~gfxGLShaderCache() { clear(); }

// Clears the sent flags but leaves the remembered values, which count for nothing until they are
// sent again.
void gfxGLShaderCache::forgetUniforms() {
    for (auto& p : programs)
        for (bool& s : p.second.sent) s = false;
}

// Invalidates the pointers handed out by get. Failed keys are dropped too, so they are tried again
// afterwards.
void gfxGLShaderCache::clear() {
    for (auto& p : programs)
        if (p.second.name) glDeleteProgram(p.second.name);
    programs.clear();
}

gfxGLShaderCache::program* gfxGLShaderCache::get(const gfxGLShaderKey& key) {
    auto it = programs.find(key);
    // A stored name of 0 marks a key that failed before: it returns null at once instead of
    // compiling again for every draw. A hit leaves the error text as it was.
    if (it != programs.end()) return it->second.name ? &it->second : nullptr;
    program p;
    error.clear();
    p.name = gfxGLBuildProgram(vertexSource(key), fragmentSource(key), error);
    if (p.name) {
        for (int i = 0; i < uniformCount; ++i) p.uniforms[i] = glGetUniformLocation(p.name, uniformNames[i]);
        // glUniform1i writes to the program in use, so the new program must be made current first,
        // and it stays in use on return. Samplers 0 and 1 are tied to texture units 0 and 1 once.
        glUseProgram(p.name);
        if (p.uniforms[uTexture0] >= 0) glUniform1i(p.uniforms[uTexture0], 0);
        if (p.uniforms[uTexture1] >= 0) glUniform1i(p.uniforms[uTexture1], 1);
    }
    // Stored even when the build failed. Map entries do not move when others are added, so the
    // returned pointer stays valid until clear.
    auto& stored = programs[key] = p;
    return stored.name ? &stored : nullptr;
}
