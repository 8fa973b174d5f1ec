/*
 * Owns an OpenGL context on an SDL window, from creation to deletion, together with the
 * framebuffers, samplers and buffers made on it. Work starts in makeCurrent, which consults a
 * process-wide record of the device whose context is current. The device also records what it last
 * bound, so that repeated binds cost nothing; code that binds behind that record must mark it
 * unknown afterwards. Framebuffers are built on demand from the surfaces asked for and cached, and
 * drawing, presenting, reading back and stretching share that cache. Textures, buffers and
 * renderbuffers must therefore be reported through the forget methods before their GL names go
 * away.
 */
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
// The device whose context was last made current through this code. makeCurrent trusts it and
// skips the SDL call, so anything that changes the current context by another way has to clear it.
gfxGLDevice* currentDevice = nullptr;
int madeContexts = 0;
}  // namespace

int gfxGLDevice::contextsMade() { return madeContexts; }

void gfxGLDevice::countContextMade() { ++madeContexts; }

// ---------------------------------------------------------------------------------------------
// Creation

gfxResult gfxGLDevice::create(platformWindow* window, const gfxCaps& caps, gfxPresentParameters& p, int major,
                              int minor, gfxDevice** out, std::string& error, void* takenContext) {
    *out = nullptr;
    // From here on the taken context belongs to this function: each path below either deletes it
    // or hands it to the device, so the caller must not use it again.
    auto taken = static_cast<SDL_GLContext>(takenContext);
    auto* sdlWindow = window ? static_cast<SDL_Window*>(window->nativeHandle()) : nullptr;
    if (!sdlWindow || !(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL)) {
        if (taken) SDL_GL_DeleteContext(taken);
        error = sdlWindow ? "the window was not created for OpenGL" : "no window";
        return sdlWindow ? gfxErrNotAvailable : gfxErrInvalidCall;
    }
    // SDL reads these attributes when a context is created, so they have to be set before
    // SDL_GL_CreateContext below. They do not alter a context that is taken over.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window needs no depth or stencil of its own: drawing goes to offscreen framebuffers with
    // their own depth renderbuffers, and the window only receives a colour copy.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GLContext context = nullptr;
    // A context whose pixel format does not suit the window is refused by the driver.
    if (taken && SDL_GL_MakeCurrent(sdlWindow, taken) == 0)
        context = taken;
    else if (taken)
        SDL_GL_DeleteContext(taken);
    if (!context) {
        context = SDL_GL_CreateContext(sdlWindow);
        if (!context) {
            error = std::string("no OpenGL ") + std::to_string(major) + "." + std::to_string(minor) +
                    " core context: " + SDL_GetError();
            return gfxErrNotAvailable;
        }
        countContextMade();
        SDL_GL_MakeCurrent(sdlWindow, context);
    }
    // Checked for a taken context as well as for a new one. With 3.3 required, 3.2 fails on the
    // minor number, while 4.0 passes because the minor number counts only when the major ones are
    // equal.
    GLint haveMajor = 0, haveMinor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &haveMajor);
    glGetIntegerv(GL_MINOR_VERSION, &haveMinor);
    if (haveMajor < major || (haveMajor == major && haveMinor < minor)) {
        error = "OpenGL " + std::to_string(haveMajor) + "." + std::to_string(haveMinor) + " is below " +
                std::to_string(major) + "." + std::to_string(minor);
        SDL_GL_DeleteContext(context);
        // The context that was current has just been deleted, and an earlier device's context is
        // no longer current either. Clearing the record makes that device's next makeCurrent
        // really switch.
        currentDevice = nullptr;
        return gfxErrNotAvailable;
    }
    // The device takes ownership of the context here; its destructor deletes it.
    auto* device = new gfxGLDevice(window, sdlWindow, context, caps, p);
    *out = device;
    return gfxOk;
}

// Expects the context to be current already, as create leaves it. Recording this device first lets
// the bind helpers below pass through makeCurrent without another switch.
gfxGLDevice::gfxGLDevice(platformWindow* w, void* sw, void* ctx, const gfxCaps& c, const gfxPresentParameters& p)
    : gfxDevice(c, p), window(w), sdlWindow(sw), context(ctx) {
    currentDevice = this;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    glGenVertexArrays(1, &vertexArray);
    // A core profile has no usable default vertex array object, so one is bound before any
    // attribute is set and serves for the device's whole life.
    bindVertexArray();
    glGenBuffers(1, &streamBuffer);
    bindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    // Reserves storage without filling it. The size has to match streamSize, which _stream
    // compares against to decide when the ring is full.
    glBufferData(GL_ARRAY_BUFFER, streamSize, nullptr, GL_STREAM_DRAW);
    glGenFramebuffers(1, &resolveFramebuffer);
    // Lets the vertex program set the size of points; without it GL would use the fixed
    // glPointSize value.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glFrontFace(GL_CCW);
    // Flat shading takes a primitive's colour from its first vertex; GL's default is the last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    _applyWindow(p);
    _readDesktopMode(desktopWidth, desktopHeight, desktopRate);
    _initialise();
}

// The order matters: GL names can only be deleted while their context exists and is current, so
// the context is switched to first and deleted last.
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

void gfxGLDevice::bindVertexArray() {
    makeCurrent();
    if (vertexArrayBound) return;
    glBindVertexArray(vertexArray);
    vertexArrayBound = true;
}

// Array and element bindings are recorded and repeated ones skipped; other targets go to GL on
// each call. The initial value ~0u equals no real buffer name, so the first bind gets through.
void gfxGLDevice::bindBuffer(GLenum target, GLuint buffer) {
    makeCurrent();
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        bindVertexArray();
        if (elementBufferBound == buffer) return;
        elementBufferBound = buffer;
    } else if (target == GL_ARRAY_BUFFER) {
        if (arrayBufferBound == buffer) return;
        arrayBufferBound = buffer;
    }
    glBindBuffer(target, buffer);
}

// Forgets without touching GL. The next draw then sends its attribute pointers afresh, and with
// enabledKnown false it enables or disables every slot instead of only those that changed.
void gfxGLDevice::_forgetVertexState() {
    for (auto& a : attributes) a = attributePointer();
    enabledKnown = false;
    vertexArrayBound = false;
    arrayBufferBound = ~0u;
    elementBufferBound = ~0u;
}

// Unbinds nothing. A draw applies the states when appliedVersion differs from stateVersion, so
// this makes the next one do so, and appliedValid tells that the saved GL values can no longer be
// compared against.
void gfxGLDevice::invalidateTextureBindings() {
    appliedVersion = 0;
    appliedValid = false;
}

void gfxGLDevice::keepSpareCopy(std::vector<uint8_t>& copy) {
    // After the swap `copy` holds the previous spare, which the next line frees. A copy above the
    // limit is not kept: it is freed there and the old spare stays.
    if (copy.capacity() > 0 && copy.capacity() <= spareCopyLimit) spareCopy.swap(copy);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(copy);
}

void gfxGLDevice::zeroCopy(std::vector<uint8_t>& copy, size_t size) {
    // A spare twice the size or more stays for a level that fits it better.
    if (copy.capacity() < size && spareCopy.capacity() >= size && spareCopy.capacity() / 2 < size)
        copy.swap(spareCopy);
    copy.assign(size, 0);
}

void gfxGLDevice::forgetGLState() {
    userProgram = nullptr;
    appliedVersion = 0;
    appliedValid = false;
    shaders.forgetUniforms();
    program = nullptr;
    boundFramebuffer = ~0u;
    _forgetVertexState();
    // Other code may have switched contexts, so the record is cleared to force makeCurrent to call
    // SDL instead of returning early.
    currentDevice = nullptr;
    makeCurrent();
}

void gfxGLDevice::forgetBuffer(GLuint b) {
    // The buffer is deleted next (on this device's context): GL unbinds it from the targets
    // and from the vertex array object's attributes, and may give its name to a new buffer.
    makeCurrent();
    for (auto& a : attributes)
        if (a.buffer == b) a = attributePointer();
    if (arrayBufferBound == b) arrayBufferBound = ~0u;
    if (elementBufferBound == b) elementBufferBound = ~0u;
}

// Call this before the texture is deleted. Cached framebuffers are found by the texture's name,
// and GL may give that name to a new texture, which would then match a framebuffer built for the
// old one.
void gfxGLDevice::forgetTexture(GLuint t) {
    makeCurrent();
    for (auto it = framebuffers.begin(); it != framebuffers.end();) {
        if (it->colourTexture == t) {
            // Deleting a bound framebuffer makes GL fall back to the window's, so the recorded
            // binding is no longer true.
            if (boundFramebuffer == it->name) boundFramebuffer = ~0u;
            glDeleteFramebuffers(1, &it->name);
            it = framebuffers.erase(it);
        } else {
            ++it;
        }
    }
    // Makes the next draw bind its target and apply its states again, since the dropped
    // framebuffer or a recorded texture binding may have been in use.
    appliedVersion = 0;
}

// Works as forgetTexture does, but a renderbuffer can be attached as colour or as depth, so both
// are compared.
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
    // Zero samples stands for a surface without multisampling; other types are turned into a count
    // the driver can provide.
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
    // For the non-maskable type the quality picks a power of two: 0 gives 2, 1 gives 4, and 4 or
    // more gives 32. Other types are the sample count themselves. With a driver maximum of 8, a
    // request for 32 becomes 8.
    uint32_t samples = type == gfxMultisample::nonMaskable ? (2u << std::min(quality, 4u)) : type;
    return std::min<uint32_t>(samples, static_cast<uint32_t>(std::max(1, maxSamples)));
}

// ---------------------------------------------------------------------------------------------
// Window, loss and reset

void gfxGLDevice::_readDesktopMode(uint32_t& w, uint32_t& h, uint32_t& rate) {
    SDL_DisplayMode m{};
    // When the query fails the arguments keep the values they came with, which _backendDetectLoss
    // relies on.
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
        w = static_cast<uint32_t>(m.w);
        h = static_cast<uint32_t>(m.h);
        rate = static_cast<uint32_t>(m.refresh_rate);
    }
}

// Used at creation and on reset. The context must be current, because the swap interval applies to
// the current one.
void gfxGLDevice::_applyWindow(const gfxPresentParameters& p) {
    if (window) {
        // Full screen is requested each time, so that a changed size or refresh rate reaches the
        // window; leaving it is requested only when the window is in it.
        if (!p.windowed)
            window->setFullscreen(true, static_cast<int>(p.backBufferWidth), static_cast<int>(p.backBufferHeight),
                                  static_cast<int>(p.fullscreenRefreshRate));
        else if (window->isFullscreen())
            window->setFullscreen(false);
    }
    SDL_GL_SetSwapInterval(p.presentationInterval == gfxPresentInterval::immediate ? 0 : 1);
}

bool gfxGLDevice::_backendDetectLoss() {
    // Starts from the known mode, so that a failed query compares as unchanged and is not taken
    // for a loss.
    uint32_t w = desktopWidth, h = desktopHeight, r = desktopRate;
    _readDesktopMode(w, h, r);
    if (w != desktopWidth || h != desktopHeight || r != desktopRate) return true;
    if (!presentParameters.windowed && window && window->isMinimised()) return true;
    return false;
}

gfxResult gfxGLDevice::_backendReset(gfxPresentParameters& p) {
    makeCurrent();
    _applyWindow(p);
    // Takes the present desktop mode as the new reference; otherwise _backendDetectLoss would go
    // on reporting the change that led to the reset.
    _readDesktopMode(desktopWidth, desktopHeight, desktopRate);
    boundFramebuffer = ~0u;
    _forgetVertexState();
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
            // Done on each call, before the cache is searched: the storage has to exist before the
            // name is used, and a cached framebuffer's level may have unwritten contents too.
            if (t) t->makeStorage();
            if (t) t->storeUnwritten();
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
        // GL numbers the six cube face targets one after the other, so the face index is added to
        // the first.
        GLenum target = colour->getTexture()->isCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + key.face : GL_TEXTURE_2D;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, key.colourTexture,
                               static_cast<GLint>(key.level));
    } else if (key.colourBuffer) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, key.colourBuffer);
    }
    if (key.depthBuffer) {
        // d24s8 carries stencil bits, so its renderbuffer serves both attachments; other depth
        // formats have none to attach.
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
    // A framebuffer made just now is bound and recorded already, so this binds only when a cached
    // one differs from the last.
    if (f != boundFramebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, f);
        boundFramebuffer = f;
    }
    return true;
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
    // The drawable size can differ from the back buffer's, for instance on a high-density display.
    // The back buffer's size is the starting value.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(sdlWindow), &dw, &dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test clips blits as well, so it would cut the picture.
    glDisable(GL_SCISSOR_TEST);
    // The back buffer's first row is the top of the picture; the window's is the bottom.
    glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(sdlWindow));
    // The read and draw targets now differ from each other, so no single name describes the
    // binding; ~0u makes the next draw bind its target again.
    boundFramebuffer = ~0u;
    return gfxOk;
}

// Fills `out` with four bytes a pixel in the order blue, green, red, alpha, in GL's row order from
// row 0. Returns false, leaving `out` untouched, for depth surfaces and for levels of textures
// that are not render targets.
bool gfxGLDevice::_readSurface(gfxSurface* surface, std::vector<uint8_t>& out) {
    makeCurrent();
    if (surface->getKind() == gfxSurface::depthStencil) return false;
    if (surface->getKind() == gfxSurface::textureLevel && !(surface->getTexture() && surface->getTexture()->isRenderTarget()))
        return false;
    int w = static_cast<int>(surface->getWidth()), h = static_cast<int>(surface->getHeight());
    GLuint source = _framebufferFor(surface, nullptr);
    GLuint single = 0, singleBuffer = 0;
    if (surface->getKind() != gfxSurface::textureLevel && static_cast<gfxGLSurface*>(surface)->samples() > 1) {
        // Multisampled pixels cannot be read directly, so they are resolved into a temporary
        // single-sample buffer. It is separate from the one kept for presenting, whose size
        // follows the back buffer.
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
    // Rows are w * 4 bytes, a multiple of the pack alignment of 4 set below, so GL adds no
    // padding. A 640 by 480 surface needs 1,228,800 bytes.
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
    // The kind of the source decides for both surfaces: a depth source goes through framebuffers
    // with only a depth attachment, so the destination must be a depth surface too.
    GLuint from = depth ? _framebufferFor(nullptr, src) : _framebufferFor(src, nullptr);
    GLuint to = depth ? _framebufferFor(nullptr, dst) : _framebufferFor(dst, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom,
                      depth ? (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) : GL_COLOR_BUFFER_BIT,
                      (!depth && filter >= gfxTexF::linear) ? GL_LINEAR : GL_NEAREST);
    boundFramebuffer = ~0u;
    // The blit wrote straight into the texture's storage, so the texture is told which face and
    // level changed.
    if (dst->getKind() == gfxSurface::textureLevel && dst->getTexture())
        static_cast<gfxGLTexture*>(dst->getTexture())->contentChanged(dst->getFace(), dst->getLevel());
}
