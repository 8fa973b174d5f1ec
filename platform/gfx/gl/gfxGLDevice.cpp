#include "platform/gfx/gl/gfxGLDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/gl/gfxGLIndexBuffer.h"
#include "platform/gfx/gl/gfxGLShaderProgram.h"
#include "platform/gfx/gl/gfxGLSurface.h"
#include "platform/gfx/gl/gfxGLTexture.h"
#include "platform/gfx/gl/gfxGLVertexBuffer.h"
#include "platform/window/platformWindow.h"

namespace {

gfxGLDevice* currentDevice = nullptr;

GLenum compareOf(uint32_t c) {
    switch (c) {
        case gfxCmp::never: return GL_NEVER;
        case gfxCmp::less: return GL_LESS;
        case gfxCmp::equal: return GL_EQUAL;
        case gfxCmp::lessEqual: return GL_LEQUAL;
        case gfxCmp::greater: return GL_GREATER;
        case gfxCmp::notEqual: return GL_NOTEQUAL;
        case gfxCmp::greaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum blendOf(uint32_t b) {
    switch (b) {
        case gfxBlend::zero: return GL_ZERO;
        case gfxBlend::one: return GL_ONE;
        case gfxBlend::srcColor: return GL_SRC_COLOR;
        case gfxBlend::invSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case gfxBlend::srcAlpha: return GL_SRC_ALPHA;
        case gfxBlend::invSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case gfxBlend::destAlpha: return GL_DST_ALPHA;
        case gfxBlend::invDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case gfxBlend::destColor: return GL_DST_COLOR;
        case gfxBlend::invDestColor: return GL_ONE_MINUS_DST_COLOR;
        case gfxBlend::srcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        case gfxBlend::blendFactor: return GL_CONSTANT_COLOR;
        case gfxBlend::invBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

GLenum blendEquationOf(uint32_t op) {
    switch (op) {
        case gfxBlendOp::subtract: return GL_FUNC_SUBTRACT;
        case gfxBlendOp::revSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case gfxBlendOp::min: return GL_MIN;
        case gfxBlendOp::max: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLenum stencilOpOf(uint32_t op) {
    switch (op) {
        case gfxStencilOp::zero: return GL_ZERO;
        case gfxStencilOp::replace: return GL_REPLACE;
        case gfxStencilOp::incrSat: return GL_INCR;
        case gfxStencilOp::decrSat: return GL_DECR;
        case gfxStencilOp::invert: return GL_INVERT;
        case gfxStencilOp::incr: return GL_INCR_WRAP;
        case gfxStencilOp::decr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum primitiveOf(uint32_t t) {
    switch (t) {
        case gfxPT::pointList: return GL_POINTS;
        case gfxPT::lineList: return GL_LINES;
        case gfxPT::lineStrip: return GL_LINE_STRIP;
        case gfxPT::triangleStrip: return GL_TRIANGLE_STRIP;
        case gfxPT::triangleFan: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

GLint addressOf(uint32_t a) {
    switch (a) {
        case gfxTAddr::mirror: return GL_MIRRORED_REPEAT;
        case gfxTAddr::clamp: return GL_CLAMP_TO_EDGE;
        case gfxTAddr::border: return GL_CLAMP_TO_BORDER;
        case gfxTAddr::mirrorOnce: return GL_MIRRORED_REPEAT;
        default: return GL_REPEAT;
    }
}

float floatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void colourOf(uint32_t argb, float out[4]) {
    out[0] = ((argb >> 16) & 0xff) / 255.0f;
    out[1] = ((argb >> 8) & 0xff) / 255.0f;
    out[2] = (argb & 0xff) / 255.0f;
    out[3] = ((argb >> 24) & 0xff) / 255.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

gfxResult gfxGLDevice::create(platformWindow* window, const gfxCaps& caps, gfxPresentParameters& p, int major,
                              int minor, gfxDevice** out, std::string& error) {
    *out = nullptr;
    auto* sdlWindow = window ? static_cast<SDL_Window*>(window->nativeHandle()) : nullptr;
    if (!sdlWindow) {
        error = "no window";
        return gfxErrInvalidCall;
    }
    if (!(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL)) {
        error = "the window was not created for OpenGL";
        return gfxErrNotAvailable;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        error = std::string("no OpenGL ") + std::to_string(major) + "." + std::to_string(minor) +
                " core context: " + SDL_GetError();
        return gfxErrNotAvailable;
    }
    SDL_GL_MakeCurrent(sdlWindow, context);
    GLint haveMajor = 0, haveMinor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &haveMajor);
    glGetIntegerv(GL_MINOR_VERSION, &haveMinor);
    if (haveMajor < major || (haveMajor == major && haveMinor < minor)) {
        error = "OpenGL " + std::to_string(haveMajor) + "." + std::to_string(haveMinor) + " is below " +
                std::to_string(major) + "." + std::to_string(minor);
        SDL_GL_DeleteContext(context);
        currentDevice = nullptr;
        return gfxErrNotAvailable;
    }
    auto* device = new gfxGLDevice(window, sdlWindow, context, caps, p);
    *out = device;
    return gfxOk;
}

gfxGLDevice::gfxGLDevice(platformWindow* w, void* sw, void* ctx, const gfxCaps& c, const gfxPresentParameters& p)
    : gfxDevice(c, p), window(w), sdlWindow(sw), context(ctx) {
    currentDevice = this;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &streamBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, streamSize, nullptr, GL_STREAM_DRAW);
    glGenFramebuffers(1, &resolveFramebuffer);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glFrontFace(GL_CCW);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    _applyWindow(p);
    _readDesktopMode(desktopWidth, desktopHeight, desktopRate);
    _initialise();
}

gfxGLDevice::~gfxGLDevice() {
    makeCurrent();
    _detachResources();
    shaders.clear();
    for (auto& f : framebuffers) glDeleteFramebuffers(1, &f.name);
    framebuffers.clear();
    glDeleteFramebuffers(1, &resolveFramebuffer);
    if (resolveBuffer) glDeleteRenderbuffers(1, &resolveBuffer);
    for (auto& e : samplerCache) glDeleteSamplers(1, &e.name);
    samplerCache.clear();
    glDeleteBuffers(1, &streamBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (currentDevice == this) currentDevice = nullptr;
}

void gfxGLDevice::makeCurrent() {
    if (currentDevice == this) return;
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(sdlWindow), static_cast<SDL_GLContext>(context));
    currentDevice = this;
}

void gfxGLDevice::bindVertexArray() { glBindVertexArray(vertexArray); }

void gfxGLDevice::invalidateTextureBindings() {
    appliedVersion = 0;
    appliedValid = false;
}

void gfxGLDevice::forgetGLState() {
    userProgram = nullptr;
    appliedVersion = 0;
    appliedValid = false;
    shaders.forgetUniforms();
    program = nullptr;
    boundFramebuffer = ~0u;
    boundBuffer = 0;
    boundOffset = ~0u;
    currentDevice = nullptr;
    makeCurrent();
}

void gfxGLDevice::forgetBuffer(GLuint b) {
    if (boundBuffer == b) {
        boundBuffer = 0;
        boundOffset = ~0u;
    }
}

void gfxGLDevice::forgetTexture(GLuint t) {
    makeCurrent();
    for (auto it = framebuffers.begin(); it != framebuffers.end();) {
        if (it->colourTexture == t) {
            if (boundFramebuffer == it->name) boundFramebuffer = ~0u;
            glDeleteFramebuffers(1, &it->name);
            it = framebuffers.erase(it);
        } else {
            ++it;
        }
    }
    appliedVersion = 0;
}

void gfxGLDevice::forgetRenderbuffer(GLuint r) {
    makeCurrent();
    for (auto it = framebuffers.begin(); it != framebuffers.end();) {
        if (it->colourBuffer == r || it->depthBuffer == r) {
            if (boundFramebuffer == it->name) boundFramebuffer = ~0u;
            glDeleteFramebuffers(1, &it->name);
            it = framebuffers.erase(it);
        } else {
            ++it;
        }
    }
    appliedVersion = 0;
}

gfxVertexBuffer* gfxGLDevice::_newVertexBuffer(uint32_t length, uint32_t usage, uint32_t f, uint32_t pool) {
    return new gfxGLVertexBuffer(this, length, usage, f, pool);
}
gfxIndexBuffer* gfxGLDevice::_newIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool) {
    return new gfxGLIndexBuffer(this, length, usage, format, pool);
}
gfxTexture* gfxGLDevice::_newTexture(bool cube, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage,
                                     uint32_t format, uint32_t pool) {
    return new gfxGLTexture(this, cube, w, h, levels, usage, format, pool);
}
gfxSurface* gfxGLDevice::_newSurface(gfxSurface::kind kind, uint32_t w, uint32_t h, uint32_t format, uint32_t ms) {
    uint32_t usage = kind == gfxSurface::depthStencil ? gfxUsage::depthStencil : gfxUsage::renderTarget;
    uint32_t samples = ms == gfxMultisample::none ? 0 : _samplesFor(ms, presentParameters.multiSampleQuality);
    auto* s = new gfxGLSurface(this, kind, w, h, format, usage, gfxPool::defaultPool, nullptr, 0, 0, samples);
    return s;
}
gfxSurface* gfxGLDevice::_newTextureSurface(gfxTexture* t, uint32_t face, uint32_t level) {
    return new gfxGLSurface(this, gfxSurface::textureLevel, t->getWidth(level), t->getHeight(level), t->getFormat(),
                            t->getUsage(), t->getPool(), t, face, level, 0);
}

uint32_t gfxGLDevice::_samplesFor(uint32_t type, uint32_t quality) const {
    if (type == gfxMultisample::none) return 0;
    uint32_t samples = type == gfxMultisample::nonMaskable ? (2u << std::min(quality, 4u)) : type;
    return std::min<uint32_t>(samples, static_cast<uint32_t>(std::max(1, maxSamples)));
}

// ---------------------------------------------------------------------------------------------
// Window, loss and reset

void gfxGLDevice::_readDesktopMode(uint32_t& w, uint32_t& h, uint32_t& rate) {
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
        w = static_cast<uint32_t>(m.w);
        h = static_cast<uint32_t>(m.h);
        rate = static_cast<uint32_t>(m.refresh_rate);
    }
}

void gfxGLDevice::_applyWindow(const gfxPresentParameters& p) {
    if (window) {
        if (!p.windowed)
            window->setFullscreen(true, static_cast<int>(p.backBufferWidth), static_cast<int>(p.backBufferHeight),
                                  static_cast<int>(p.fullscreenRefreshRate));
        else if (window->isFullscreen())
            window->setFullscreen(false);
    }
    SDL_GL_SetSwapInterval(p.presentationInterval == gfxPresentInterval::immediate ? 0 : 1);
}

bool gfxGLDevice::_backendDetectLoss() {
    uint32_t w = desktopWidth, h = desktopHeight, r = desktopRate;
    _readDesktopMode(w, h, r);
    if (w != desktopWidth || h != desktopHeight || r != desktopRate) return true;
    if (!presentParameters.windowed && window && window->isMinimised()) return true;
    return false;
}

gfxResult gfxGLDevice::_backendReset(gfxPresentParameters& p) {
    makeCurrent();
    _applyWindow(p);
    _readDesktopMode(desktopWidth, desktopHeight, desktopRate);
    boundFramebuffer = ~0u;
    boundBuffer = 0;
    boundOffset = ~0u;
    appliedVersion = 0;
    appliedValid = false;
    return gfxOk;
}

// ---------------------------------------------------------------------------------------------
// Targets

GLuint gfxGLDevice::_framebufferFor(gfxSurface* colour, gfxSurface* depth) {
    framebuffer key;
    if (colour) {
        if (colour->getKind() == gfxSurface::textureLevel) {
            auto* t = static_cast<gfxGLTexture*>(colour->getTexture());
            key.colourTexture = t ? t->name() : 0;
            key.face = colour->getFace();
            key.level = colour->getLevel();
        } else {
            key.colourBuffer = static_cast<gfxGLSurface*>(colour)->renderbuffer();
        }
    }
    if (depth) key.depthBuffer = static_cast<gfxGLSurface*>(depth)->renderbuffer();
    for (const auto& f : framebuffers)
        if (f.colourTexture == key.colourTexture && f.colourBuffer == key.colourBuffer &&
            f.depthBuffer == key.depthBuffer && f.face == key.face && f.level == key.level)
            return f.name;
    glGenFramebuffers(1, &key.name);
    glBindFramebuffer(GL_FRAMEBUFFER, key.name);
    if (key.colourTexture) {
        GLenum target = colour->getTexture()->isCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + key.face : GL_TEXTURE_2D;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, key.colourTexture,
                               static_cast<GLint>(key.level));
    } else if (key.colourBuffer) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, key.colourBuffer);
    }
    if (key.depthBuffer) {
        GLenum attachment = depth->getFormat() == gfxFmt::d24s8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, key.depthBuffer);
    }
    boundFramebuffer = key.name;
    framebuffers.push_back(key);
    return key.name;
}

bool gfxGLDevice::_bindTarget() {
    if (!renderTarget) return false;
    gfxSurface* depth = depthStencil;
    // A depth buffer of another sample count cannot be attached; draw without it.
    if (depth && depth->getMultiSampleType() != renderTarget->getMultiSampleType()) depth = nullptr;
    GLuint f = _framebufferFor(renderTarget, depth);
    if (f != boundFramebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, f);
        boundFramebuffer = f;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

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

void gfxGLDevice::_applyState() {
    const uint32_t* rs = renderStates;
    glState want;
    std::memset(&want, 0, sizeof(want));
    want.viewport[0] = static_cast<GLint>(viewport.x);
    want.viewport[1] = static_cast<GLint>(viewport.y);
    want.viewport[2] = static_cast<GLint>(viewport.width);
    want.viewport[3] = static_cast<GLint>(viewport.height);
    want.depthRange[0] = viewport.minZ;
    want.depthRange[1] = viewport.maxZ;
    enum : uint32_t { depthTest = 1, depthMask = 2, cull = 4, blend = 8, stencil = 16, clip = 32, multisample = 64 };
    if (rs[gfxRS::zEnable] && depthStencil) {
        want.flags |= depthTest;
        want.depthFunc = compareOf(rs[gfxRS::zFunc]);
    }
    if (rs[gfxRS::zWriteEnable]) want.flags |= depthMask;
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
        st[7] = compareOf(rs[twoSided ? gfxRS::ccwStencilFunc : gfxRS::stencilFunc]);
        st[8] = stencilOpOf(rs[twoSided ? gfxRS::ccwStencilFail : gfxRS::stencilFail]);
        st[9] = stencilOpOf(rs[twoSided ? gfxRS::ccwStencilZFail : gfxRS::stencilZFail]);
        st[10] = stencilOpOf(rs[twoSided ? gfxRS::ccwStencilPass : gfxRS::stencilPass]);
    }
    want.polygonMode = rs[gfxRS::fillMode] == gfxFill::wireframe ? GL_LINE
                       : rs[gfxRS::fillMode] == gfxFill::point ? GL_POINT
                                                               : GL_FILL;
    if (rs[gfxRS::clipPlaneEnable] & 1) want.flags |= clip;
    if (rs[gfxRS::multisampleAntialias]) want.flags |= multisample;
    for (int s = 0; s < 8; ++s) {
        auto* t = static_cast<gfxGLTexture*>(textures[s]);
        want.texture2d[s] = t && !t->isCube() ? t->name() : 0;
        want.textureCube[s] = t && t->isCube() ? t->name() : 0;
        want.sampler[s] = _samplerFor(samplerStates[s], t && t->getLevelCount() > 1);
    }

    const glState& had = applied;
    bool all = !appliedValid;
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
    if ((want.flags & depthTest) && (all || want.depthFunc != had.depthFunc)) glDepthFunc(want.depthFunc);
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
    if ((want.flags & stencil) && (all || std::memcmp(want.stencil, had.stencil, sizeof(want.stencil)) != 0)) {
        const uint32_t* st = want.stencil;
        glStencilMask(st[2]);
        glStencilFuncSeparate(GL_FRONT, st[3], static_cast<GLint>(st[0]), st[1]);
        glStencilOpSeparate(GL_FRONT, st[4], st[5], st[6]);
        glStencilFuncSeparate(GL_BACK, st[7], static_cast<GLint>(st[0]), st[1]);
        glStencilOpSeparate(GL_BACK, st[8], st[9], st[10]);
    }
    if (all || want.polygonMode != had.polygonMode) glPolygonMode(GL_FRONT_AND_BACK, want.polygonMode);
    capability(clip, GL_CLIP_DISTANCE0);
    capability(multisample, GL_MULTISAMPLE);
    for (int s = 0; s < 8; ++s) {
        if (all || want.texture2d[s] != had.texture2d[s] || want.textureCube[s] != had.textureCube[s]) {
            glActiveTexture(GL_TEXTURE0 + s);
            glBindTexture(GL_TEXTURE_2D, want.texture2d[s]);
            glBindTexture(GL_TEXTURE_CUBE_MAP, want.textureCube[s]);
        }
        if (all || want.sampler[s] != had.sampler[s]) glBindSampler(s, want.sampler[s]);
    }
    applied = want;
    appliedValid = true;
}

void gfxGLDevice::_uniform(int id, int components, const float* values, bool matrix) {
    GLint location = program->uniforms[id];
    if (location < 0) return;
    size_t bytes = sizeof(float) * static_cast<size_t>(components);
    if (program->sent[id] && std::memcmp(program->values[id], values, bytes) == 0) return;
    std::memcpy(program->values[id], values, bytes);
    program->sent[id] = true;
    switch (components) {
        case 1: glUniform1fv(location, 1, values); break;
        case 2: glUniform2fv(location, 1, values); break;
        case 3: glUniform3fv(location, 1, values); break;
        case 4: glUniform4fv(location, 1, values); break;
        default:
            if (matrix) glUniformMatrix4fv(location, 1, GL_FALSE, values);
            break;
    }
}

GLuint gfxGLDevice::_samplerFor(const uint32_t* ss, bool hasMips) {
    uint32_t key[9] = {ss[gfxSamp::magFilter], ss[gfxSamp::minFilter], hasMips ? ss[gfxSamp::mipFilter] : 0u,
                       ss[gfxSamp::addressU], ss[gfxSamp::addressV], ss[gfxSamp::addressW],
                       ss[gfxSamp::mipMapLodBias], ss[gfxSamp::borderColor], 0};
    for (const auto& e : samplerCache)
        if (std::memcmp(e.key, key, sizeof(key)) == 0) return e.name;
    GLuint sm = 0;
    glGenSamplers(1, &sm);
    bool magLinear = key[0] >= gfxTexF::linear;
    bool minLinear = key[1] >= gfxTexF::linear;
    GLint minFilter;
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
    samplerCache.push_back({{key[0], key[1], key[2], key[3], key[4], key[5], key[6], key[7], 0}, sm});
    return sm;
}

void gfxGLDevice::_backendDraw(const drawCall& call) {
    makeCurrent();
    glBindVertexArray(vertexArray);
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

    // Vertex attributes.
    GLuint buffer;
    uint32_t offset = call.firstVertexByte;
    int32_t baseVertex = 0;
    auto* vb = static_cast<gfxGLVertexBuffer*>(call.vertexBuffer);
    if (call.userVertices || (vb && vb->name() == 0)) {
        const uint8_t* source = call.userVertices ? static_cast<const uint8_t*>(call.userVertices)
                                                  : vb->getContents() + call.firstVertexByte;
        uint32_t bytes = call.vertexCount * call.stride;
        if (call.indexed) {
            // Only the vertices the indices reach, placed so that index minIndex is the first.
            source += static_cast<size_t>(call.minIndex) * call.stride;
            bytes = call.indexedVertexCount * call.stride;
            baseVertex = -static_cast<int32_t>(call.minIndex);
        }
        offset = _stream(source, bytes);
        buffer = streamBuffer;
    } else {
        buffer = vb->name();
    }
    if (buffer != boundBuffer || offset != boundOffset || call.stride != boundStride || !(l == boundLayout) ||
        std::memcmp(sets, boundSets, sizeof(sets)) != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        auto ptr = [&](int o) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + o)); };
        GLsizei stride = static_cast<GLsizei>(call.stride);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, l.positionComponents, GL_FLOAT, GL_FALSE, stride, ptr(l.position));
        auto attribute = [&](GLuint index, int where, GLint size, GLenum type, GLboolean normalised) {
            if (where >= 0) {
                glEnableVertexAttribArray(index);
                glVertexAttribPointer(index, size, type, normalised, stride, ptr(where));
            } else {
                glDisableVertexAttribArray(index);
            }
        };
        attribute(1, l.normal, 3, GL_FLOAT, GL_FALSE);
        attribute(2, l.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        attribute(3, l.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        attribute(4, l.pointSize, 1, GL_FLOAT, GL_FALSE);
        for (int s = 0; s < 8; ++s)
            attribute(static_cast<GLuint>(5 + s), sets[s] >= 0 ? l.texCoord[sets[s]] : -1, sets[s] >= 0 ? l.texCoordSize[sets[s]] : 2,
                      GL_FLOAT, GL_FALSE);
        boundBuffer = buffer;
        boundOffset = offset;
        boundStride = call.stride;
        boundLayout = l;
        std::memcpy(boundSets, sets, sizeof(sets));
    }
    GLenum mode = primitiveOf(call.type);
    if (call.indexed) {
        auto* ib = static_cast<gfxGLIndexBuffer*>(indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name());
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.vertexCount),
                                 ib->getIndexSize() == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex * ib->getIndexSize())),
                                 baseVertex);
    } else {
        glDrawArrays(mode, 0, static_cast<GLsizei>(call.vertexCount));
    }
}

gfxShaderProgram* gfxGLDevice::_newShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                                 std::string& errors) {
    makeCurrent();
    auto* p = new gfxGLShaderProgram(this, vertexSource, fragmentSource);
    if (!p->build(errors)) {
        p->release();
        return nullptr;
    }
    return p;
}

bool gfxGLDevice::_useShaderProgram(gfxGLShaderProgram* user) {
    if (!user->name()) return false;
    if (program != nullptr || userProgram != user) {
        glUseProgram(user->name());
        program = nullptr;  // the generated program must be bound again after this one
        userProgram = user;
    }
    user->apply(viewport.width, viewport.height);
    return true;
}

uint32_t gfxGLDevice::_stream(const void* data, uint32_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    uint32_t aligned = (streamCursor + 63u) & ~63u;
    if (bytes > streamSize || aligned + bytes > streamSize) {
        // Full: new storage (earlier draws keep the old one until they are done).
        if (bytes > streamSize) streamSize = (bytes + (1u << 20)) & ~((1u << 20) - 1);
        glBufferData(GL_ARRAY_BUFFER, streamSize, nullptr, GL_STREAM_DRAW);
        aligned = 0;
        boundBuffer = 0;
    }
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, aligned, bytes,
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target) {
        std::memcpy(target, data, bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, aligned, bytes, data);
    }
    streamCursor = aligned + bytes;
    return aligned;
}

// ---------------------------------------------------------------------------------------------
// Presentation and read-back

gfxResult gfxGLDevice::_backendPresent(const gfxRect*, const gfxRect*) {
    makeCurrent();
    if (!backBufferSurface) return gfxErrInvalidCall;
    auto* back = static_cast<gfxGLSurface*>(backBufferSurface);
    GLuint source = _framebufferFor(back, nullptr);
    int w = static_cast<int>(back->getWidth()), h = static_cast<int>(back->getHeight());
    if (back->samples() > 1) {
        // Resolve first: a multisampled image cannot be scaled while it is copied.
        if (!resolveBuffer || resolveWidth != back->getWidth() || resolveHeight != back->getHeight()) {
            if (!resolveBuffer) glGenRenderbuffers(1, &resolveBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveBuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveBuffer);
            resolveWidth = back->getWidth();
            resolveHeight = back->getHeight();
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = resolveFramebuffer;
    }
    int dw = w, dh = h;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(sdlWindow), &dw, &dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // The back buffer's first row is the top of the picture; the window's is the bottom.
    glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(sdlWindow));
    boundFramebuffer = ~0u;
    return gfxOk;
}

bool gfxGLDevice::_readSurface(gfxSurface* surface, std::vector<uint8_t>& out) {
    makeCurrent();
    if (surface->getKind() == gfxSurface::depthStencil) return false;
    if (surface->getKind() == gfxSurface::textureLevel && !(surface->getTexture() && surface->getTexture()->isRenderTarget()))
        return false;
    int w = static_cast<int>(surface->getWidth()), h = static_cast<int>(surface->getHeight());
    GLuint source = _framebufferFor(surface, nullptr);
    GLuint single = 0, singleBuffer = 0;
    if (surface->getKind() != gfxSurface::textureLevel && static_cast<gfxGLSurface*>(surface)->samples() > 1) {
        glGenRenderbuffers(1, &singleBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, singleBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glGenFramebuffers(1, &single);
        glBindFramebuffer(GL_FRAMEBUFFER, single);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, singleBuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, single);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = single;
    }
    out.resize(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    if (single) {
        glDeleteFramebuffers(1, &single);
        glDeleteRenderbuffers(1, &singleBuffer);
    }
    if (surface->getFormat() == gfxFmt::x8r8g8b8)
        for (size_t i = 3; i < out.size(); i += 4) out[i] = 0xff;
    boundFramebuffer = ~0u;
    return true;
}

void gfxGLDevice::_backendStretch(gfxSurface* src, const gfxRect& a, gfxSurface* dst, const gfxRect& b,
                                  uint32_t filter) {
    makeCurrent();
    bool depth = src->getKind() == gfxSurface::depthStencil;
    GLuint from = depth ? _framebufferFor(nullptr, src) : _framebufferFor(src, nullptr);
    GLuint to = depth ? _framebufferFor(nullptr, dst) : _framebufferFor(dst, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom,
                      depth ? (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) : GL_COLOR_BUFFER_BIT,
                      (!depth && filter >= gfxTexF::linear) ? GL_LINEAR : GL_NEAREST);
    boundFramebuffer = ~0u;
}
