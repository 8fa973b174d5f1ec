/*
 * Builds a full description of the GL state the next draw needs, compares it with the description
 * last sent and issues GL calls where the two differ. Uniforms and samplers follow the same
 * pattern: a uniform value is checked against the copy kept in the program, and a sampler object
 * is looked up by its settings before a new one is made. The saved description is trusted blindly,
 * so code that changes any of this GL state by another route must clear appliedValid, or the next
 * draw skips calls it needs.
 */
#include "platform/gfx/gl/gfxGLDevice.h"
// The state path: the device's render, texture-stage and sampler states applied to OpenGL
// before a draw, the shader uniforms and the sampler objects.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/gl/gfxGLEnums.h"
#include "platform/gfx/gl/gfxGLIndexBuffer.h"
#include "platform/gfx/gl/gfxGLShaderProgram.h"
#include "platform/gfx/gl/gfxGLSurface.h"
#include "platform/gfx/gl/gfxGLTexture.h"
#include "platform/gfx/gl/gfxGLVertexBuffer.h"

using namespace gfxGLEnums;

void gfxGLDevice::_applyState() {
    const uint32_t* rs = renderStates;
    glState want;
    // Parts a draw doesn't use, such as the stencil block with stencil off, stay zero, so the
    // memcmp calls below don't compare leftover stack bytes.
    std::memset(&want, 0, sizeof(want));
    want.viewport[0] = static_cast<GLint>(viewport.x);
    want.viewport[1] = static_cast<GLint>(viewport.y);
    want.viewport[2] = static_cast<GLint>(viewport.width);
    want.viewport[3] = static_cast<GLint>(viewport.height);
    want.depthRange[0] = viewport.minZ;
    want.depthRange[1] = viewport.maxZ;
    enum : uint32_t { depthTest = 1, depthMask = 2, cull = 4, blend = 8, stencil = 16, clip = 32, multisample = 64 };
    // Without a depth surface the test stays off whatever zEnable says; stencil follows the same
    // rule below.
    if (rs[gfxRS::zEnable] && depthStencil) {
        want.flags |= depthTest;
        want.depthFunc = compareOf(rs[gfxRS::zFunc]);
    }
    // A fragment that passes an "equal" test would write back the depth already there, so such
    // draws leave the depth buffer alone.
    if (rs[gfxRS::zWriteEnable] && !((want.flags & depthTest) && want.depthFunc == GL_EQUAL)) want.flags |= depthMask;
    // Rows count from the top in every target, so the device model's clockwise is GL's
    // counter-clockwise (the front face here).
    if (rs[gfxRS::cullMode] == gfxCull::cw) {
        want.flags |= cull;
        want.cullFace = GL_FRONT;
    } else if (rs[gfxRS::cullMode] == gfxCull::ccw) {
        want.flags |= cull;
        want.cullFace = GL_BACK;
    }
    if (rs[gfxRS::alphaBlendEnable]) {
        want.flags |= blend;
        want.blendSrc = blendOf(rs[gfxRS::srcBlend]);
        want.blendDst = blendOf(rs[gfxRS::destBlend]);
        want.blendEquation = blendEquationOf(rs[gfxRS::blendOp]);
    }
    want.colourMask = rs[gfxRS::colorWriteEnable] & 0xf;
    // Blending that keeps the target as it is (source times zero plus target times one) is a
    // depth-only draw: with the colour writes masked instead, the rasteriser neither reads nor
    // writes the colour target, and every pixel stays what it was.
    if ((want.flags & blend) && want.blendSrc == GL_ZERO && want.blendDst == GL_ONE && want.blendEquation == GL_FUNC_ADD) {
        // The draw is turned into an ordinary unblended one: with zero, one and add, the blend bit
        // goes, the three blend fields return to 0 and the mask drops from, say, 0xf to 0.
        want.flags &= ~static_cast<uint32_t>(blend);
        want.blendSrc = want.blendDst = want.blendEquation = 0;
        want.colourMask = 0;
    }
    // Layout of the stencil block: 0 reference, 1 read mask, 2 write mask, 3 to 6 the front face's
    // comparison and its fail, depth-fail and pass operations, 7 to 10 the same four for the back
    // face.
    if (rs[gfxRS::stencilEnable] && depthStencil) {
        want.flags |= stencil;
        bool twoSided = rs[gfxRS::twoSidedStencilMode] != 0;
        uint32_t* st = want.stencil;
        st[0] = rs[gfxRS::stencilRef] & 0xff;
        st[1] = rs[gfxRS::stencilMask];
        st[2] = rs[gfxRS::stencilWriteMask];
        st[3] = compareOf(rs[gfxRS::stencilFunc]);
        st[4] = stencilOpOf(rs[gfxRS::stencilFail]);
        st[5] = stencilOpOf(rs[gfxRS::stencilZFail]);
        st[6] = stencilOpOf(rs[gfxRS::stencilPass]);
        // With two-sided mode off, the back face repeats the front face's settings, because GL
        // keeps separate stencil state for each face and the back one would otherwise hold old
        // values.
        st[7] = compareOf(rs[twoSided ? gfxRS::ccwStencilFunc : gfxRS::stencilFunc]);
        st[8] = stencilOpOf(rs[twoSided ? gfxRS::ccwStencilFail : gfxRS::stencilFail]);
        st[9] = stencilOpOf(rs[twoSided ? gfxRS::ccwStencilZFail : gfxRS::stencilZFail]);
        st[10] = stencilOpOf(rs[twoSided ? gfxRS::ccwStencilPass : gfxRS::stencilPass]);
    }
    want.polygonMode = rs[gfxRS::fillMode] == gfxFill::wireframe ? GL_LINE
                       : rs[gfxRS::fillMode] == gfxFill::point ? GL_POINT
                                                               : GL_FILL;
    // Bit 0 is the one plane honoured; higher bits of clipPlaneEnable have no effect here.
    if (rs[gfxRS::clipPlaneEnable] & 1) want.flags |= clip;
    if (rs[gfxRS::multisampleAntialias]) want.flags |= multisample;
    for (int s = 0; s < 8; ++s) {
        auto* t = static_cast<gfxGLTexture*>(textures[s]);
        if (t) t->storeUnwritten();
        // A texture unit has separate 2D and cube bindings. A slot fills one at most and sets the
        // other to 0, so a 2D texture that replaces a cube map also unbinds the cube map.
        want.texture2d[s] = t && !t->isCube() ? t->name() : 0;
        want.textureCube[s] = t && t->isCube() ? t->name() : 0;
        want.sampler[s] = _samplerFor(samplerStates[s], t && t->getLevelCount() > 1);
    }

    const glState& had = applied;
    // Until a first pass has finished, `applied` says nothing about the real GL state, so every
    // comparison is overridden.
    bool all = !appliedValid;
    // The XOR leaves the bits that changed: from flags 5 (depth test and culling) to 1 it gives 4,
    // so culling is disabled and the depth test isn't touched.
    auto capability = [&](uint32_t bit, GLenum cap) {
        if (all || ((want.flags ^ had.flags) & bit)) {
            if (want.flags & bit) glEnable(cap);
            else glDisable(cap);
        }
    };
    if (all || std::memcmp(want.viewport, had.viewport, sizeof(want.viewport)) != 0)
        glViewport(want.viewport[0], want.viewport[1], want.viewport[2], want.viewport[3]);
    if (all || std::memcmp(want.depthRange, had.depthRange, sizeof(want.depthRange)) != 0)
        glDepthRange(want.depthRange[0], want.depthRange[1]);
    capability(depthTest, GL_DEPTH_TEST);
    // The comparison is sent only while the test is on. A draw with the test off records depthFunc
    // as 0, which is no GL comparison, so turning the test on again always sends it.
    if ((want.flags & depthTest) && (all || want.depthFunc != had.depthFunc)) glDepthFunc(want.depthFunc);
    // The mask isn't tied to the depth test bit, because glClear obeys it even when the test is
    // off.
    if (all || ((want.flags ^ had.flags) & depthMask)) glDepthMask((want.flags & depthMask) ? GL_TRUE : GL_FALSE);
    capability(cull, GL_CULL_FACE);
    if ((want.flags & cull) && (all || want.cullFace != had.cullFace)) glCullFace(want.cullFace);
    capability(blend, GL_BLEND);
    if ((want.flags & blend) && (all || want.blendSrc != had.blendSrc || want.blendDst != had.blendDst))
        glBlendFunc(want.blendSrc, want.blendDst);
    if ((want.flags & blend) && (all || want.blendEquation != had.blendEquation)) glBlendEquation(want.blendEquation);
    if (all || want.colourMask != had.colourMask)
        glColorMask((want.colourMask & 1) != 0, (want.colourMask & 2) != 0, (want.colourMask & 4) != 0,
                    (want.colourMask & 8) != 0);
    capability(stencil, GL_STENCIL_TEST);
    // One difference resends both faces; glStencilMask sets the write mask for front and back
    // together.
    if ((want.flags & stencil) && (all || std::memcmp(want.stencil, had.stencil, sizeof(want.stencil)) != 0)) {
        const uint32_t* st = want.stencil;
        glStencilMask(st[2]);
        glStencilFuncSeparate(GL_FRONT, st[3], static_cast<GLint>(st[0]), st[1]);
        glStencilOpSeparate(GL_FRONT, st[4], st[5], st[6]);
        glStencilFuncSeparate(GL_BACK, st[7], static_cast<GLint>(st[0]), st[1]);
        glStencilOpSeparate(GL_BACK, st[8], st[9], st[10]);
    }
    // A core profile context accepts no face argument but GL_FRONT_AND_BACK here.
    if (all || want.polygonMode != had.polygonMode) glPolygonMode(GL_FRONT_AND_BACK, want.polygonMode);
    // While enabled, clipping follows gl_ClipDistance[0], so the vertex shader in use has to write
    // it.
    capability(clip, GL_CLIP_DISTANCE0);
    capability(multisample, GL_MULTISAMPLE);
    for (int s = 0; s < 8; ++s) {
        if (all || want.texture2d[s] != had.texture2d[s] || want.textureCube[s] != had.textureCube[s]) {
            // The active unit stays at the last slot changed, so code that binds textures
            // elsewhere must select its own unit first.
            glActiveTexture(GL_TEXTURE0 + s);
            glBindTexture(GL_TEXTURE_2D, want.texture2d[s]);
            glBindTexture(GL_TEXTURE_CUBE_MAP, want.textureCube[s]);
        }
        // glBindSampler takes the unit number directly and doesn't depend on glActiveTexture.
        if (all || want.sampler[s] != had.sampler[s]) glBindSampler(s, want.sampler[s]);
    }
    // This has to come after the last comparison: `had` refers to `applied`, and an earlier copy
    // would make the two states look equal.
    applied = want;
    appliedValid = true;
}

// Sends one uniform to the current GL program, which must be `program`, since glUniform calls act
// on whichever program is in use. `components` counts floats: 1 to 4 for vectors, 16 for a matrix.
void gfxGLDevice::_uniform(int id, int components, const float* values, bool matrix) {
    GLint location = program->uniforms[id];
    // GL reports -1 for a uniform the linked shader doesn't use.
    if (location < 0) return;
    size_t bytes = sizeof(float) * static_cast<size_t>(components);
    // The sent flag makes the first value go out even if it happens to equal the initial contents
    // of the cached copy. The comparison is bitwise, so 0.0 after -0.0 is sent again.
    if (program->sent[id] && std::memcmp(program->values[id], values, bytes) == 0) return;
    std::memcpy(program->values[id], values, bytes);
    program->sent[id] = true;
    switch (components) {
        case 1: glUniform1fv(location, 1, values); break;
        case 2: glUniform2fv(location, 1, values); break;
        case 3: glUniform3fv(location, 1, values); break;
        case 4: glUniform4fv(location, 1, values); break;
        default:
            // GL_FALSE means the floats are taken in column order: values[0] to values[3] form the
            // first column.
            if (matrix) glUniformMatrix4fv(location, 1, GL_FALSE, values);
            break;
    }
}

// Finds or makes the sampler object for one slot's settings. Slots with equal settings share an
// object, so its parameters must not be changed after creation.
GLuint gfxGLDevice::_samplerFor(const uint32_t* ss, bool hasMips) {
    // Without mip levels the mip filter is left out of the key, so settings that differ only there
    // share a sampler.
    uint32_t key[9] = {ss[gfxSamp::magFilter], ss[gfxSamp::minFilter], hasMips ? ss[gfxSamp::mipFilter] : 0u,
                       ss[gfxSamp::addressU], ss[gfxSamp::addressV], ss[gfxSamp::addressW],
                       ss[gfxSamp::mipMapLodBias], ss[gfxSamp::borderColor], 0};
    for (const auto& e : samplerCache)
        if (std::memcmp(e.key, key, sizeof(key)) == 0) return e.name;
    GLuint sm = 0;
    glGenSamplers(1, &sm);
    // Filter values above linear count as linear too.
    bool magLinear = key[0] >= gfxTexF::linear;
    bool minLinear = key[1] >= gfxTexF::linear;
    GLint minFilter;
    // In GL's names the first word is the filter within a level and the last the choice between
    // levels: linear minification with point mips gives GL_LINEAR_MIPMAP_NEAREST.
    if (key[2] == gfxTexF::none) minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    else if (key[2] == gfxTexF::point) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, addressOf(key[3]));
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, addressOf(key[4]));
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_R, addressOf(key[5]));
    glSamplerParameterf(sm, GL_TEXTURE_LOD_BIAS, floatOf(key[6]));
    float border[4];
    colourOf(key[7], border);
    glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, border);
    // The key is stored with the same trailing 0 as the lookup key, because the search compares
    // all nine words.
    samplerCache.push_back({{key[0], key[1], key[2], key[3], key[4], key[5], key[6], key[7], 0}, sm});
    return sm;
}
