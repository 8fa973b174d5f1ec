#include "platform/gfx/gl/gfxGLDevice.h"

// The draw path: clears, draw calls with their vertex streams, and the shader programs.

#include <algorithm>
#include <cmath>

#include "platform/gfx/gl/gfxGLEnums.h"
#include "platform/gfx/gl/gfxGLIndexBuffer.h"
#include "platform/gfx/gl/gfxGLShaderProgram.h"
#include "platform/gfx/gl/gfxGLSurface.h"
#include "platform/gfx/gl/gfxGLTexture.h"
#include "platform/gfx/gl/gfxGLVertexBuffer.h"

using namespace gfxGLEnums;

void gfxGLDevice::_backendClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    makeCurrent();
    if (!_bindTarget()) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
              static_cast<GLsizei>(viewport.height));
    GLbitfield mask = 0;
    if (flags & gfxClear::target) {
        float c[4];
        colourOf(colour, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & gfxClear::zBuffer) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & gfxClear::stencil) {
        glClearStencil(static_cast<GLint>(stencil));
        glStencilMask(0xffffffffu);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    appliedVersion = 0;  // the masks changed
    appliedValid = false;
}

void gfxGLDevice::_backendDraw(const drawCall& call) {
    makeCurrent();
    bindVertexArray();
    const gfxVertexLayout& l = *call.layout;
    if (appliedVersion != stateVersion || boundFramebuffer == ~0u) {
        if (!_bindTarget()) return;
        _applyState();
    }
    const uint32_t* rs = renderStates;

    int sets[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    if (shaderProgram) {
        // The application's program: texture-coordinate set n at attribute 5 + n.
        if (!_useShaderProgram(static_cast<gfxGLShaderProgram*>(shaderProgram))) return;
        for (int i = 0; i < l.texCoordCount && i < 8; ++i)
            if (l.texCoord[i] >= 0) sets[i] = i;
    } else {
    gfxGLShaderKey key;
    key.pretransformed = l.pretransformed;
    key.hasNormal = l.normal >= 0;
    key.hasDiffuse = l.diffuse >= 0;
    key.hasSpecular = l.specular >= 0;
    key.hasPointSize = l.pointSize >= 0 && call.type == gfxPT::pointList;
    key.lighting = rs[gfxRS::lighting] && !l.pretransformed;
    if (key.lighting) {
        key.lightType = light0Enabled ? static_cast<uint8_t>(light0.type) : 0;
        auto source = [&](uint32_t state) -> uint8_t {
            if (!rs[gfxRS::colorVertex]) return gfxMcs::material;
            uint32_t s = rs[state];
            if (s == gfxMcs::color1 && !key.hasDiffuse) return gfxMcs::material;
            if (s == gfxMcs::color2 && !key.hasSpecular) return gfxMcs::material;
            return static_cast<uint8_t>(s <= 2 ? s : 0);
        };
        key.diffuseSource = source(gfxRS::diffuseMaterialSource);
        key.ambientSource = source(gfxRS::ambientMaterialSource);
        key.specularSource = source(gfxRS::specularMaterialSource);
        key.emissiveSource = source(gfxRS::emissiveMaterialSource);
    }
    key.specularEnable = rs[gfxRS::specularEnable] ? 1 : 0;
    key.fog = rs[gfxRS::fogEnable] && !l.pretransformed &&
              (rs[gfxRS::fogVertexMode] != gfxFog::none || rs[gfxRS::fogTableMode] != gfxFog::none);
    key.rangeFog = key.fog && rs[gfxRS::rangeFogEnable] ? 1 : 0;
    key.alphaFunc = rs[gfxRS::alphaTestEnable] ? static_cast<uint8_t>(rs[gfxRS::alphaFunc]) : 0;
    key.flat = rs[gfxRS::shadeMode] == gfxShade::flat;
    key.clipPlane = (rs[gfxRS::clipPlaneEnable] & 1) && !l.pretransformed;
    key.pointSprite = call.type == gfxPT::pointList && rs[gfxRS::pointSpriteEnable];
    for (int s = 0; s < 2; ++s) {
        auto& st = key.stages[s];
        const uint32_t* ts = stageStates[s];
        st.colorOp = static_cast<uint8_t>(ts[gfxTSS::colorOp]);
        if (st.colorOp == gfxTop::disable) {
            st = gfxGLShaderKey::stage();
            st.colorOp = gfxTop::disable;
            st.texCoordSet = 255;
            for (int r = s + 1; r < 2; ++r) {
                key.stages[r] = gfxGLShaderKey::stage();
                key.stages[r].colorOp = gfxTop::disable;
                key.stages[r].texCoordSet = 255;
            }
            break;
        }
        st.colorArg0 = static_cast<uint8_t>(ts[gfxTSS::colorArg0]);
        st.colorArg1 = static_cast<uint8_t>(ts[gfxTSS::colorArg1]);
        st.colorArg2 = static_cast<uint8_t>(ts[gfxTSS::colorArg2]);
        st.alphaOp = static_cast<uint8_t>(ts[gfxTSS::alphaOp]);
        st.alphaArg0 = static_cast<uint8_t>(ts[gfxTSS::alphaArg0]);
        st.alphaArg1 = static_cast<uint8_t>(ts[gfxTSS::alphaArg1]);
        st.alphaArg2 = static_cast<uint8_t>(ts[gfxTSS::alphaArg2]);
        gfxTexture* t = textures[s];
        st.textureType = t ? (t->isCube() ? 2 : 1) : 0;
        int set = static_cast<int>(ts[gfxTSS::texCoordIndex] & 7);
        if (st.textureType && set < l.texCoordCount && l.texCoord[set] >= 0) {
            st.texCoordSet = static_cast<uint8_t>(set);
            st.texCoordSize = static_cast<uint8_t>(l.texCoordSize[set]);
            sets[s] = set;
        } else {
            st.texCoordSet = 255;
        }
    }
    // The specular colour is interpolated only where it can be other than zero and is read.
    bool specularSource = key.hasSpecular || (key.lighting && key.lightType && key.specularEnable);
    bool stageReadsSpecular = false;
    for (const auto& st : key.stages)
        for (uint8_t a : {st.colorArg0, st.colorArg1, st.colorArg2, st.alphaArg0, st.alphaArg1, st.alphaArg2})
            if (st.colorOp != gfxTop::disable && (a & gfxTA::selectMask) == gfxTA::specular) stageReadsSpecular = true;
    key.specularVarying = specularSource && (key.specularEnable || stageReadsSpecular);
    if (!key.specularVarying) key.specularEnable = 0;
    gfxGLShaderCache::program* p = shaders.get(key);
    if (!p) return;
    userProgram = nullptr;
    bool newProgram = p != program;
    if (newProgram) {
        glUseProgram(p->name);
        program = p;
    }
    if (newProgram || appliedVersion != stateVersion) {
        using sc = gfxGLShaderCache;
        simMatrix worldView = world * view;
        simMatrix wvp = worldView * projection;
        _uniform(sc::uWorldViewProj, 16, wvp.data(), true);
        _uniform(sc::uWorld, 16, world.data(), true);
        _uniform(sc::uWorldView, 16, worldView.data(), true);
        simMatrix viewInverse;
        if (simMatrixInverse(viewInverse, view)) {
            float camera[3] = {viewInverse(3, 0), viewInverse(3, 1), viewInverse(3, 2)};
            _uniform(sc::uCameraPos, 3, camera);
        }
        float pixel[2] = {1.0f / static_cast<float>(viewport.width), 1.0f / static_cast<float>(viewport.height)};
        _uniform(sc::uPixelOffset, 2, pixel);
        float rect[4] = {static_cast<float>(viewport.x), static_cast<float>(viewport.y),
                         static_cast<float>(viewport.width), static_cast<float>(viewport.height)};
        _uniform(sc::uViewportRect, 4, rect);
        auto colour4 = [&](int id, const gfxColourValue& c) {
            float v[4] = {c.r, c.g, c.b, c.a};
            _uniform(id, 4, v);
        };
        colour4(sc::uMatDiffuse, material.diffuse);
        colour4(sc::uMatAmbient, material.ambient);
        colour4(sc::uMatSpecular, material.specular);
        colour4(sc::uMatEmissive, material.emissive);
        _uniform(sc::uMatPower, 1, &material.power);
        float c[4];
        colourOf(rs[gfxRS::ambient], c);
        _uniform(sc::uGlobalAmbient, 4, c);
        colour4(sc::uLightDiffuse, light0.diffuse);
        colour4(sc::uLightSpecular, light0.specular);
        colour4(sc::uLightAmbient, light0.ambient);
        float position[3] = {light0.position.x, light0.position.y, light0.position.z};
        _uniform(sc::uLightPosition, 3, position);
        float direction[3] = {light0.direction.x, light0.direction.y, light0.direction.z};
        _uniform(sc::uLightDirection, 3, direction);
        float attenuation[4] = {light0.attenuation0, light0.attenuation1, light0.attenuation2,
                                light0.range > 0 ? light0.range : 1e30f};
        _uniform(sc::uLightAttenuation, 4, attenuation);
        float spot[3] = {std::cos(light0.theta * 0.5f), std::cos(light0.phi * 0.5f), light0.falloff};
        _uniform(sc::uLightSpot, 3, spot);
        float fog[2] = {floatOf(rs[gfxRS::fogStart]), floatOf(rs[gfxRS::fogEnd])};
        _uniform(sc::uFogRange, 2, fog);
        colourOf(rs[gfxRS::fogColor], c);
        _uniform(sc::uFogColour, 4, c);
        colourOf(rs[gfxRS::textureFactor], c);
        _uniform(sc::uTextureFactor, 4, c);
        float alphaRef = static_cast<float>(rs[gfxRS::alphaRef] & 0xff);
        _uniform(sc::uAlphaRef, 1, &alphaRef);
        _uniform(sc::uClipPlane, 4, clipPlanes[0]);
        float pointSize = floatOf(rs[gfxRS::pointSize]);
        _uniform(sc::uPointSize, 1, &pointSize);
        appliedVersion = stateVersion;
    }
    }

    // Vertex attributes. The attributes point at the vertex a whole number of strides before the
    // draw's first one (at the start of the buffer, when the first lies on a whole stride), and
    // the draw starts that many vertices on. Draws of one format from one buffer then share the
    // attribute pointers wherever their vertices lie, the streamed ones included.
    GLuint buffer;
    uint32_t start = call.firstVertexByte;
    int32_t skipped = 0;  // vertices before the draw's vertex 0 in the vertices placed at start
    auto* vb = static_cast<gfxGLVertexBuffer*>(call.vertexBuffer);
    if (call.userVertices || (vb && vb->name() == 0)) {
        const uint8_t* source = call.userVertices ? static_cast<const uint8_t*>(call.userVertices)
                                                  : vb->getContents() + call.firstVertexByte;
        uint32_t bytes = call.vertexCount * call.stride;
        if (call.indexed) {
            // Only the vertices the indices reach, placed so that index minIndex is the first.
            source += static_cast<size_t>(call.minIndex) * call.stride;
            bytes = call.indexedVertexCount * call.stride;
            skipped = static_cast<int32_t>(call.minIndex);
        }
        start = _stream(source, bytes, call.stride);
        buffer = streamBuffer;
    } else {
        buffer = vb->name();
    }
    uint32_t stride = call.stride ? call.stride : 1;
    uint32_t residue = start % stride;
    int32_t firstVertex = static_cast<int32_t>(start / stride) - skipped;

    attributePointer wanted[attributeSlots];
    uint32_t enabled = 0;
    auto want = [&](int slot, int where, GLint size, GLenum type, GLboolean normalised) {
        if (where < 0) return;
        enabled |= 1u << slot;
        wanted[slot] = {buffer, size, type, normalised, static_cast<GLsizei>(call.stride),
                        static_cast<uintptr_t>(residue) + static_cast<uintptr_t>(where)};
    };
    want(0, l.position, l.positionComponents, GL_FLOAT, GL_FALSE);
    want(1, l.normal, 3, GL_FLOAT, GL_FALSE);
    want(2, l.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    want(3, l.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    want(4, l.pointSize, 1, GL_FLOAT, GL_FALSE);
    for (int s = 0; s < 8; ++s)
        if (sets[s] >= 0) want(5 + s, l.texCoord[sets[s]], l.texCoordSize[sets[s]], GL_FLOAT, GL_FALSE);
    // A disabled attribute keeps its pointer, so that it is not sent again when it comes back.
    for (int slot = 0; slot < attributeSlots; ++slot) {
        uint32_t bit = 1u << slot;
        if ((enabled & bit) && !(wanted[slot] == attributes[slot])) {
            const attributePointer& a = wanted[slot];
            bindBuffer(GL_ARRAY_BUFFER, a.buffer);
            glVertexAttribPointer(static_cast<GLuint>(slot), a.size, a.type, a.normalised, a.stride,
                                  reinterpret_cast<const void*>(a.offset));
            attributes[slot] = a;
        }
        if (!enabledKnown || ((enabled ^ enabledAttributes) & bit)) {
            if (enabled & bit)
                glEnableVertexAttribArray(static_cast<GLuint>(slot));
            else
                glDisableVertexAttribArray(static_cast<GLuint>(slot));
        }
    }
    enabledAttributes = enabled;
    enabledKnown = true;

    GLenum mode = primitiveOf(call.type);
    if (call.indexed) {
        auto* ib = static_cast<gfxGLIndexBuffer*>(indexBuffer);
        bindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name());
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.vertexCount),
                                 ib->getIndexSize() == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex * ib->getIndexSize())),
                                 firstVertex);
    } else {
        glDrawArrays(mode, firstVertex, static_cast<GLsizei>(call.vertexCount));
    }
}

gfxShaderProgram* gfxGLDevice::_newShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                                 std::string& errors) {
    makeCurrent();
    auto* p = new gfxGLShaderProgram(this, vertexSource, fragmentSource);
    if (!p->compile(errors)) {
        p->release();
        return nullptr;
    }
    return p;
}

bool gfxGLDevice::_useShaderProgram(gfxGLShaderProgram* user) {
    if (!user->isLinked()) {
        // Linked when first drawn with; a program that fails to link draws nothing, and its
        // failure is reported once, as a generated program's would be.
        std::string errors;
        if (!user->link(errors)) {
            if (!errors.empty()) {  // empty after the first failure
                shaders.noteError(errors);
                _record("shader program link failed");
            }
            return false;
        }
    }
    if (program != nullptr || userProgram != user) {
        glUseProgram(user->name());
        program = nullptr;  // the generated program must be bound again after this one
        userProgram = user;
    }
    user->apply(viewport.width, viewport.height);
    return true;
}

uint32_t gfxGLDevice::_stream(const void* data, uint32_t bytes, uint32_t stride) {
    bindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    // Placed on a whole number of strides (and of 4 bytes, for the attributes' alignment), so that
    // the draw's attributes point where the last draw's of the same stride did.
    uint32_t unit = stride ? stride : 1;
    while (unit % 4) unit += stride ? stride : 1;
    uint32_t aligned = (streamCursor + unit - 1) / unit * unit;
    if (bytes > streamSize || aligned + bytes > streamSize) {
        // Full: new storage (earlier draws keep the old one until they are done). The buffer
        // object stays the same, so the attributes pointing into it stay as they are.
        if (bytes > streamSize) streamSize = (bytes + (1u << 20)) & ~((1u << 20) - 1);
        glBufferData(GL_ARRAY_BUFFER, streamSize, nullptr, GL_STREAM_DRAW);
        aligned = 0;
    }
    // Copied in, not mapped: a map has to wait for a GL driver that runs on its own thread
    // (and then runs the driver's queued work on this thread), while the copy is queued.
    glBufferSubData(GL_ARRAY_BUFFER, aligned, bytes, data);
    streamCursor = aligned + bytes;
    return aligned;
}
