/*
 * Implements the part of a Direct3D 9 style device that does not depend on a graphics API. Calls
 * are written to an optional log, checked, and kept as state in members; the drawing, clearing,
 * copying and presenting go on to the _backend functions. The setters, apart from those for the
 * stream and index buffer, raise stateVersion when they change something. A device marked lost
 * still accepts draws and clears but skips the backend until reset succeeds. Live resources are
 * listed here, which lets reset refuse while default-pool objects are held and lets a released
 * object be unbound.
 */
#include "platform/gfx/gfxDevice.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gfx/gfxFormat.h"

// The strings are Direct3D names, not this code's own identifiers, and a value without a case ends
// up as "Unknown".
const char* gfxResultName(gfxResult r) {
    switch (r) {
        case gfxOk: return "D3D_OK";
        case gfxErrDeviceLost: return "D3DERR_DEVICELOST";
        case gfxErrDeviceNotReset: return "D3DERR_DEVICENOTRESET";
        case gfxErrInvalidCall: return "D3DERR_INVALIDCALL";
        case gfxErrNotAvailable: return "D3DERR_NOTAVAILABLE";
        case gfxErrOutOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
        case gfxErrDriverInternal: return "D3DERR_DRIVERINTERNALERROR";
        case gfxErrWasStillDrawing: return "D3DERR_WASSTILLDRAWING";
        case gfxErrInvalidData: return "D3DXERR_INVALIDDATA";
    }
    return "Unknown";
}

// Only stores its arguments; the implicit surfaces and the default states come from _initialise.
gfxDevice::gfxDevice(const gfxCaps& c, const gfxPresentParameters& p) : caps(c), presentParameters(p) {}

gfxDevice::~gfxDevice() {
    // Backends detach first (while their context exists); this covers the plain device.
    _detachResources();
}

// Both steps read presentParameters. The viewport is set by the first one, since _setDefaultStates
// does not touch it.
void gfxDevice::_initialise() {
    _createImplicitSurfaces();
    _setDefaultStates();
}

// Drops the bound references, then the device's own surfaces, and finally cuts the link from the
// remaining resources to the device, because they may outlive it. A second call finds null
// pointers and an empty list and does nothing.
void gfxDevice::_detachResources() {
    if (renderTarget) renderTarget->release();
    if (depthStencil) depthStencil->release();
    renderTarget = depthStencil = nullptr;
    _releaseImplicitSurfaces();
    std::vector<gfxResource*> left;
    // The list is moved aside first, so an _untrack during the loop would edit the empty member
    // and not the vector being walked.
    left.swap(resources);
    for (gfxResource* r : left) {
        r->onDeviceGone();
        r->device = nullptr;
    }
}

void gfxDevice::_record(const char* fmt, ...) {
    if (!callLog) return;
    // vsnprintf cuts a longer line to 511 characters plus the terminator.
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    callLog->push_back(buffer);
}

// Compares only the start of a line, so "setTexture" also counts "setTextureStageState 0 1 4"; a
// trailing space in the prefix keeps them apart. Without a log the answer is 0.
size_t gfxDevice::countCalls(const std::string& prefix) const {
    if (!callLog) return 0;
    return static_cast<size_t>(std::count_if(callLog->begin(), callLog->end(), [&](const std::string& line) {
        return line.compare(0, prefix.size(), prefix) == 0;
    }));
}

void gfxDevice::_track(gfxResource* r) { resources.push_back(r); }

// Textures, stream, index buffer and program are bound as plain pointers with no reference taken,
// which is why they must be cleared here. The render target and depth surface are not in this list
// because binding them takes a reference.
void gfxDevice::_untrack(gfxResource* r) {
    auto it = std::find(resources.begin(), resources.end(), r);
    if (it != resources.end()) resources.erase(it);
    // A released object that is still bound is unbound, so nothing refers to freed memory.
    for (auto& t : textures)
        if (t == r) t = nullptr;
    if (streamBuffer == r) streamBuffer = nullptr;
    if (indexBuffer == r) indexBuffer = nullptr;
    if (shaderProgram == r) shaderProgram = nullptr;
}

// Counts default-pool objects that someone other than the device still holds, by comparing each
// reference count with the references the device itself accounts for.
int gfxDevice::countResetBlockers() const {
    int n = 0;
    for (gfxResource* r : resources) {
        if (r == backBufferSurface || r == depthSurface) {
            // One reference for owning the implicit surface and one more for each binding. A bound
            // back buffer has own = 2, so a caller who kept the pointer from getBackBuffer makes
            // it 3 and blocks the reset.
            uint32_t own = 1 + (r == renderTarget ? 1 : 0) + (r == depthStencil ? 1 : 0);
            if (r->getRefCount() > own) ++n;
        } else if (r->getPool() == gfxPool::defaultPool) {
            // Surfaces of a texture count through their texture; targets bound by the device too.
            auto* s = dynamic_cast<gfxSurface*>(r);
            if (s && s->getKind() == gfxSurface::textureLevel) continue;
            // A render target its creator has released but which is still bound has a count of 1
            // and own = 1, so it does not block: reset drops that last reference itself.
            uint32_t own = (r == renderTarget ? 1 : 0) + (r == depthStencil ? 1 : 0);
            if (r->getRefCount() > own) ++n;
        }
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Presentation and loss

gfxResult gfxDevice::testCooperativeLevel() {
    // Once lost is set the backend is no longer asked, and only a successful reset clears the
    // flag. A pending loss is used up here, so it is reported as one loss and not again after the
    // reset.
    if (!lost && (lossPending || _backendDetectLoss())) {
        lossPending = false;
        lost = true;
    }
    return lost ? gfxErrDeviceNotReset : gfxOk;
}

// Rebuilds the implicit surfaces with new parameters and returns the states to their defaults.
// Each refusal or failure leaves the device lost, so the caller has to try again before anything
// is drawn.
gfxResult gfxDevice::reset(gfxPresentParameters& p) {
    _record("reset %ux%u windowed=%d interval=%u multisample=%u/%u", p.backBufferWidth, p.backBufferHeight,
            p.windowed ? 1 : 0, p.presentationInterval, p.multiSampleType, p.multiSampleQuality);
    lossPending = false;
    if (inScene) {
        lost = true;
        return gfxErrInvalidCall;
    }
    // Has to come before the releases below, because the count subtracts the device's own
    // references and would be wrong once they are gone.
    int blockers = countResetBlockers();
    if (blockers > 0) {
        _record("reset refused: %d default-pool resources alive", blockers);
        lost = true;
        return gfxErrInvalidCall;
    }
    // The bound references go first and the owning ones after, so the old surfaces are given up
    // before the backend changes its buffers.
    if (renderTarget) renderTarget->release();
    if (depthStencil) depthStencil->release();
    renderTarget = depthStencil = nullptr;
    _releaseImplicitSurfaces();
    gfxResult r = _backendReset(p);
    if (r != gfxOk) {
        lost = true;
        // presentParameters still holds the previous values here, so the surfaces come back at the
        // old size and getBackBuffer keeps working on the lost device. The states are left as they
        // were.
        _createImplicitSurfaces();
        return r;
    }
    // Stored only after the backend has accepted the parameters, and before the two calls below,
    // which read the size, the formats and the depth setting from it.
    presentParameters = p;
    lost = false;
    _createImplicitSurfaces();
    _setDefaultStates();
    return gfxOk;
}

gfxResult gfxDevice::beginScene() {
    _record("beginScene");
    // Scenes do not nest: a second begin fails and leaves the first one open. An open scene also
    // makes reset fail.
    if (inScene) return gfxErrInvalidCall;
    inScene = true;
    return gfxOk;
}

gfxResult gfxDevice::endScene() {
    _record("endScene");
    if (!inScene) return gfxErrInvalidCall;
    inScene = false;
    return gfxOk;
}

gfxResult gfxDevice::clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    _record("clear %u %08X %g %u", flags, colour, z, stencil);
    // Only the three lowest bits are known, so a value such as 8 is refused, and so is a clear of
    // nothing.
    if (flags == 0 || (flags & ~7u)) return gfxErrInvalidCall;
    if ((flags & (gfxClear::zBuffer | gfxClear::stencil)) && !depthStencil) return gfxErrInvalidCall;
    // On a lost device the call succeeds without doing anything; callers learn of the loss from
    // present or testCooperativeLevel.
    if (!lost) _backendClear(flags, colour, z, stencil);
    return gfxOk;
}

gfxResult gfxDevice::present(const gfxRect* source, const gfxRect* destination) {
    _record("present");
    // Same detection as in testCooperativeLevel, but the result differs: present answers with the
    // device-lost code, testCooperativeLevel with the one that asks for a reset.
    if (!lost && (lossPending || _backendDetectLoss())) {
        lossPending = false;
        lost = true;
    }
    if (lost) return gfxErrDeviceLost;
    // Runs only for a present that goes ahead, just before the backend takes the frame.
    if (presentWatcher) presentWatcher();
    return _backendPresent(source, destination);
}

gfxResult gfxDevice::getRasterStatus(gfxRasterStatus& status) {
    _record("getRasterStatus");
    // No real beam position is read. The blank is reported as under way, so a loop waiting for it
    // ends at its first query.
    status.inVBlank = true;
    status.scanLine = 0;
    return gfxOk;
}

// ---------------------------------------------------------------------------------------------
// Surfaces

void gfxDevice::_createImplicitSurfaces() {
    // A width or height of 0 becomes 1, so the surfaces and the viewport never have an empty side.
    uint32_t w = std::max(1u, presentParameters.backBufferWidth);
    uint32_t h = std::max(1u, presentParameters.backBufferHeight);
    backBufferSurface = _newSurface(gfxSurface::backBuffer, w, h, gfxFmt::x8r8g8b8, presentParameters.multiSampleType);
    renderTarget = backBufferSurface;
    // The back buffer now carries two references, one as the device's own surface and one as the
    // bound target. They are released separately, and countResetBlockers relies on this.
    renderTarget->addRef();
    if (presentParameters.enableAutoDepthStencil) {
        depthSurface = _newSurface(gfxSurface::depthStencil, w, h, presentParameters.autoDepthStencilFormat,
                                   presentParameters.multiSampleType);
        depthStencil = depthSurface;
        depthStencil->addRef();
    }
    viewport = {0, 0, w, h, 0.0f, 1.0f};
    ++stateVersion;
}

// Gives up only the owning references. The bound ones must be released by the caller, as both
// reset and _detachResources do beforehand.
void gfxDevice::_releaseImplicitSurfaces() {
    if (backBufferSurface) backBufferSurface->release();
    if (depthSurface) depthSurface->release();
    backBufferSurface = depthSurface = nullptr;
}

// The caller receives a reference of its own and must release it, or the next reset is refused. On
// failure the output is null, provided out itself is not.
gfxResult gfxDevice::getBackBuffer(uint32_t index, gfxSurface** out) {
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    if (index > presentParameters.backBufferCount || !backBufferSurface) return gfxErrInvalidCall;
    backBufferSurface->addRef();
    *out = backBufferSurface;
    return gfxOk;
}

gfxResult gfxDevice::getRenderTarget(uint32_t index, gfxSurface** out) {
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    // A wrong index is the caller's error, while index 0 with nothing bound is reported as not
    // available.
    if (index != 0 || !renderTarget) return index != 0 ? gfxErrInvalidCall : gfxErrNotAvailable;
    renderTarget->addRef();
    *out = renderTarget;
    return gfxOk;
}

gfxResult gfxDevice::setRenderTarget(uint32_t index, gfxSurface* s) {
    _record("setRenderTarget %u %p", index, static_cast<void*>(s));
    if (index != 0 || !s) return gfxErrInvalidCall;
    if (s->getKind() == gfxSurface::depthStencil) return gfxErrInvalidCall;
    // A texture level can be drawn to only if its texture was created as a render target;
    // standalone targets and the back buffer pass without this check.
    if (s->getKind() == gfxSurface::textureLevel && !(s->getTexture() && s->getTexture()->isRenderTarget()))
        return gfxErrInvalidCall;
    // The new reference is taken before the old one is dropped. Binding the surface that is
    // already bound could otherwise free it in between.
    s->addRef();
    if (renderTarget) renderTarget->release();
    renderTarget = s;
    // A new render target resets the viewport to its whole area.
    viewport = {0, 0, s->getWidth(), s->getHeight(), 0.0f, 1.0f};
    ++stateVersion;
    return gfxOk;
}

gfxResult gfxDevice::getDepthStencilSurface(gfxSurface** out) {
    if (!out) return gfxErrInvalidCall;
    *out = depthStencil;
    if (!depthStencil) return gfxErrNotAvailable;
    depthStencil->addRef();
    return gfxOk;
}

// Null is allowed and unbinds the depth surface, after which clear refuses the depth and stencil
// flags. The viewport stays as it is, unlike in setRenderTarget.
gfxResult gfxDevice::setDepthStencilSurface(gfxSurface* s) {
    _record("setDepthStencilSurface %p", static_cast<void*>(s));
    if (s && s->getKind() != gfxSurface::depthStencil) return gfxErrInvalidCall;
    if (s) s->addRef();
    if (depthStencil) depthStencil->release();
    depthStencil = s;
    ++stateVersion;
    return gfxOk;
}

gfxResult gfxDevice::stretchRect(gfxSurface* src, const gfxRect* srcRect, gfxSurface* dst, const gfxRect* dstRect,
                                 uint32_t filter) {
    _record("stretchRect");
    if (!src || !dst || src == dst) return gfxErrInvalidCall;
    // Stands in for a missing rectangle: a null source or destination means the whole surface.
    auto whole = [](gfxSurface* s) { return gfxRect{0, 0, static_cast<int32_t>(s->getWidth()), static_cast<int32_t>(s->getHeight())}; };
    gfxRect a = srcRect ? *srcRect : whole(src);
    gfxRect b = dstRect ? *dstRect : whole(dst);
    // Rectangles are not clipped: an empty, reversed or overhanging one fails the call. On a 640 x
    // 480 surface, right = 640 passes and right = 641 does not.
    auto inside = [](const gfxRect& r, gfxSurface* s) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= static_cast<int32_t>(s->getWidth()) && r.bottom <= static_cast<int32_t>(s->getHeight());
    };
    if (!inside(a, src) || !inside(b, dst)) return gfxErrInvalidCall;
    if (gfxTexture* written = dst->getTexture()) written->markWritten();
    if (!lost) _backendStretch(src, a, dst, b, filter);
    return gfxOk;
}

// ---------------------------------------------------------------------------------------------
// Resources

gfxVertexBuffer* gfxDevice::_newVertexBuffer(uint32_t length, uint32_t usage, uint32_t f, uint32_t pool) {
    return new gfxVertexBuffer(this, length, usage, f, pool);
}
gfxIndexBuffer* gfxDevice::_newIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool) {
    return new gfxIndexBuffer(this, length, usage, format, pool);
}
gfxTexture* gfxDevice::_newTexture(bool cube, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage,
                                   uint32_t format, uint32_t pool) {
    return new gfxTexture(this, cube, w, h, levels, usage, format, pool);
}
gfxSurface* gfxDevice::_newSurface(gfxSurface::kind kind, uint32_t w, uint32_t h, uint32_t format, uint32_t ms) {
    // Back buffers and standalone targets share the render-target usage; only the depth kind
    // differs. These surfaces belong to no texture and sit in the default pool, so
    // countResetBlockers looks at them.
    uint32_t usage = kind == gfxSurface::depthStencil ? gfxUsage::depthStencil : gfxUsage::renderTarget;
    auto* s = new gfxSurface(this, kind, w, h, format, usage, gfxPool::defaultPool, nullptr, 0, 0);
    s->setMultiSampleType(ms);
    return s;
}
gfxSurface* gfxDevice::_newTextureSurface(gfxTexture* t, uint32_t face, uint32_t level) {
    // Size is that of the chosen level, while format, usage and pool come from the texture. The
    // textureLevel kind is what makes countResetBlockers skip it.
    return new gfxSurface(this, gfxSurface::textureLevel, t->getWidth(level), t->getHeight(level), t->getFormat(),
                          t->getUsage(), t->getPool(), t, face, level);
}
bool gfxDevice::_supportsFormat(uint32_t format, uint32_t usage) const {
    // The depth bit is tested first, so a usage with both bits set is judged as depth alone. Plain
    // textures take known formats other than depth and index ones.
    if (usage & gfxUsage::depthStencil) return gfxFormat::isDepth(format);
    if (usage & gfxUsage::renderTarget)
        return format == gfxFmt::a8r8g8b8 || format == gfxFmt::x8r8g8b8 || format == gfxFmt::r32f ||
               format == gfxFmt::a16b16g16r16f;
    return gfxFormat::isKnown(format) && !gfxFormat::isDepth(format) && format != gfxFmt::index16 &&
           format != gfxFmt::index32;
}

gfxShaderProgram* gfxDevice::_newShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                               std::string&) {
    // The plain device compiles nothing: it keeps the sources and leaves the message string
    // untouched.
    return new gfxShaderProgram(this, vertexSource, fragmentSource);
}

gfxResult gfxDevice::createShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                         gfxShaderProgram** out, std::string* errors) {
    _record("createShaderProgram");
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    std::string messages;
    if (vertexSource.empty() || fragmentSource.empty()) messages = "empty program source";
    else *out = _newShaderProgram(vertexSource, fragmentSource, messages);
    // Copied on success as well, so text from an earlier failure does not stay in the caller's
    // string.
    if (errors) *errors = messages;
    return *out ? gfxOk : gfxErrInvalidCall;
}

gfxResult gfxDevice::setShaderProgram(gfxShaderProgram* p) {
    _record("setShaderProgram %p", static_cast<void*>(p));
    // Setting the bound program again leaves stateVersion alone, so it does not look like a
    // change. No reference is taken; _untrack clears the pointer when the program goes.
    if (shaderProgram != p) {
        shaderProgram = p;
        ++stateVersion;
    }
    return gfxOk;
}

bool gfxDevice::_readSurface(gfxSurface* s, std::vector<uint8_t>& out) {
    // The plain device has no picture to read, so it answers with zero bytes, four per pixel
    // whatever the surface's format.
    out.assign(static_cast<size_t>(s->getWidth()) * s->getHeight() * 4, 0);
    return true;
}

gfxResult gfxDevice::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t f, uint32_t pool,
                                        gfxVertexBuffer** out) {
    _record("createVertexBuffer %u %X %X %u", length, usage, f, pool);
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    // Scratch is the highest pool number accepted, and a dynamic buffer may not be managed. The
    // same two rules apply to index buffers.
    if (length == 0 || pool > gfxPool::scratch || ((usage & gfxUsage::dynamic) && pool == gfxPool::managed))
        return gfxErrInvalidCall;
    *out = _newVertexBuffer(length, usage, f, pool);
    return gfxOk;
}

gfxResult gfxDevice::createIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                       gfxIndexBuffer** out) {
    _record("createIndexBuffer %u %X %u %u", length, usage, format, pool);
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    // Just the two index formats get through, since drawIndexedPrimitive multiplies by the index
    // size to check its range.
    if (length == 0 || (format != gfxFmt::index16 && format != gfxFmt::index32) || pool > gfxPool::scratch ||
        ((usage & gfxUsage::dynamic) && pool == gfxPool::managed))
        return gfxErrInvalidCall;
    *out = _newIndexBuffer(length, usage, format, pool);
    return gfxOk;
}

gfxResult gfxDevice::createTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, uint32_t format,
                                   uint32_t pool, gfxTexture** out) {
    _record("createTexture %ux%u %u %X %u %u", w, h, levels, usage, format, pool);
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    if (w == 0 || h == 0 || w > caps.maxTextureWidth || h > caps.maxTextureHeight) return gfxErrInvalidCall;
    if (((usage & gfxUsage::renderTarget) || (usage & gfxUsage::dynamic)) && pool == gfxPool::managed)
        return gfxErrInvalidCall;
    // With the depth bit masked off, a depth format fails the check whatever the usage. An
    // unsupported format gives "not available" and not "invalid call", so a caller can tell it
    // from a bad size or pool.
    if (!_supportsFormat(format, usage & ~gfxUsage::depthStencil)) return gfxErrNotAvailable;
    if (gfxFormat::isCompressed(format) && (usage & gfxUsage::renderTarget)) return gfxErrInvalidCall;
    *out = _newTexture(false, w, h, levels, usage, format, pool);
    return gfxOk;
}

gfxResult gfxDevice::createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                       gfxTexture** out) {
    _record("createCubeTexture %u %u %X %u %u", edge, levels, usage, format, pool);
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    // Faces are square, so one edge is checked, against the width limit.
    if (edge == 0 || edge > caps.maxTextureWidth) return gfxErrInvalidCall;
    if (((usage & gfxUsage::renderTarget) || (usage & gfxUsage::dynamic)) && pool == gfxPool::managed)
        return gfxErrInvalidCall;
    if (!_supportsFormat(format, usage)) return gfxErrNotAvailable;
    *out = _newTexture(true, edge, edge, levels, usage, format, pool);
    return gfxOk;
}

gfxResult gfxDevice::createRenderTarget(uint32_t w, uint32_t h, uint32_t format, uint32_t ms, uint32_t quality,
                                        bool lockable, gfxSurface** out) {
    _record("createRenderTarget %ux%u %u %u", w, h, format, ms);
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    // An unsupported format is an invalid call here, whereas createTexture reports it as not
    // available.
    if (w == 0 || h == 0 || !_supportsFormat(format, gfxUsage::renderTarget)) return gfxErrInvalidCall;
    *out = _newSurface(gfxSurface::renderTarget, w, h, format, ms);
    return gfxOk;
}

gfxResult gfxDevice::createDepthStencilSurface(uint32_t w, uint32_t h, uint32_t format, uint32_t ms,
                                               uint32_t quality, bool discard, gfxSurface** out) {
    _record("createDepthStencilSurface %ux%u %u %u", w, h, format, ms);
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    if (w == 0 || h == 0 || !gfxFormat::isDepth(format)) return gfxErrInvalidCall;
    *out = _newSurface(gfxSurface::depthStencil, w, h, format, ms);
    return gfxOk;
}

// ---------------------------------------------------------------------------------------------
// States

void gfxDevice::_setDefaultStates() {
    // States not named below start at 0. Members are written directly, so the call log shows none
    // of this. Render target, depth surface and viewport are left alone, as they belong to
    // _createImplicitSurfaces.
    std::memset(renderStates, 0, sizeof(renderStates));
    auto rs = [this](uint32_t s, uint32_t v) { renderStates[s] = v; };
    // Depth testing starts on only if the device made its own depth surface.
    rs(gfxRS::zEnable, presentParameters.enableAutoDepthStencil ? 1 : 0);
    rs(gfxRS::fillMode, gfxFill::solid);
    rs(gfxRS::shadeMode, gfxShade::gouraud);
    rs(gfxRS::zWriteEnable, 1);
    rs(gfxRS::lastPixel, 1);
    rs(gfxRS::srcBlend, gfxBlend::one);
    rs(gfxRS::destBlend, gfxBlend::zero);
    rs(gfxRS::cullMode, gfxCull::ccw);
    rs(gfxRS::zFunc, gfxCmp::lessEqual);
    rs(gfxRS::alphaFunc, gfxCmp::always);
    float one = 1.0f;
    uint32_t oneBits;
    // Float states live in 32-bit integer slots as their bit pattern, so 1.0f is stored as
    // 0x3F800000 and 64.0f below as 0x42800000. A plain conversion would store 1 and 64.
    std::memcpy(&oneBits, &one, 4);
    rs(gfxRS::fogEnd, oneBits);
    rs(gfxRS::fogDensity, oneBits);
    rs(gfxRS::pointSize, oneBits);
    rs(gfxRS::pointSizeMin, oneBits);
    float pmax = 64.0f;
    uint32_t pmaxBits;
    std::memcpy(&pmaxBits, &pmax, 4);
    rs(gfxRS::pointSizeMax, pmaxBits);
    for (uint32_t s : {gfxRS::stencilFail, gfxRS::stencilZFail, gfxRS::stencilPass, gfxRS::ccwStencilFail,
                       gfxRS::ccwStencilZFail, gfxRS::ccwStencilPass})
        rs(s, gfxStencilOp::keep);
    rs(gfxRS::stencilFunc, gfxCmp::always);
    rs(gfxRS::ccwStencilFunc, gfxCmp::always);
    rs(gfxRS::stencilMask, 0xffffffffu);
    rs(gfxRS::stencilWriteMask, 0xffffffffu);
    rs(gfxRS::textureFactor, 0xffffffffu);
    rs(gfxRS::clipping, 1);
    rs(gfxRS::lighting, 1);
    rs(gfxRS::colorVertex, 1);
    rs(gfxRS::localViewer, 1);
    rs(gfxRS::diffuseMaterialSource, gfxMcs::color1);
    rs(gfxRS::specularMaterialSource, gfxMcs::color2);
    rs(gfxRS::multisampleAntialias, 1);
    rs(gfxRS::colorWriteEnable, 0xf);
    rs(gfxRS::blendOp, gfxBlendOp::add);

    std::memset(stageStates, 0, sizeof(stageStates));
    for (uint32_t s = 0; s < 8; ++s) {
        // Only stage 0 works at first: it multiplies the texture colour by the current one and,
        // through selectArg1 below, takes alpha from the texture alone. The other seven are
        // disabled.
        stageStates[s][gfxTSS::colorOp] = s == 0 ? gfxTop::modulate : gfxTop::disable;
        stageStates[s][gfxTSS::colorArg1] = gfxTA::texture;
        stageStates[s][gfxTSS::colorArg2] = gfxTA::current;
        stageStates[s][gfxTSS::alphaOp] = s == 0 ? gfxTop::selectArg1 : gfxTop::disable;
        stageStates[s][gfxTSS::alphaArg1] = gfxTA::texture;
        stageStates[s][gfxTSS::alphaArg2] = gfxTA::current;
        // Each stage reads the coordinate set with its own number, stage 3 using set 3.
        stageStates[s][gfxTSS::texCoordIndex] = s;
        stageStates[s][gfxTSS::resultArg] = gfxTA::current;
    }
    std::memset(samplerStates, 0, sizeof(samplerStates));
    for (auto& sampler : samplerStates) {
        sampler[gfxSamp::addressU] = sampler[gfxSamp::addressV] = sampler[gfxSamp::addressW] = gfxTAddr::wrap;
        sampler[gfxSamp::magFilter] = sampler[gfxSamp::minFilter] = gfxTexF::point;
        sampler[gfxSamp::mipFilter] = gfxTexF::none;
        sampler[gfxSamp::maxAnisotropy] = 1;
    }
    for (auto& t : textures) t = nullptr;
    world = view = projection = simMatrix();
    for (auto& t : textureTransforms) t = simMatrix();
    std::memset(clipPlanes, 0, sizeof(clipPlanes));
    light0 = gfxLight();
    light0Enabled = false;
    material = gfxMaterial();
    fvf = 0;
    layout = gfxVertexLayout();
    // With no stream bound, drawPrimitive and drawIndexedPrimitive refuse until setStreamSource is
    // called again. This matters after reset, which ends here.
    streamBuffer = nullptr;
    streamOffset = streamStride = 0;
    indexBuffer = nullptr;
    shaderProgram = nullptr;
    ++stateVersion;
}

gfxResult gfxDevice::setRenderState(uint32_t state, uint32_t value) {
    _record("setRenderState %u %u", state, value);
    if (state >= gfxRS::count) return gfxErrInvalidCall;
    // A repeated value is logged but does not raise stateVersion, so the log may show more calls
    // than there were changes.
    if (renderStates[state] != value) {
        renderStates[state] = value;
        ++stateVersion;
    }
    return gfxOk;
}

// An index out of range reads as 0, which cannot be told from a state that really is 0.
uint32_t gfxDevice::getRenderState(uint32_t state) const { return state < gfxRS::count ? renderStates[state] : 0; }

gfxResult gfxDevice::setSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    _record("setSamplerState %u %u %u", sampler, type, value);
    if (sampler >= 16 || type >= gfxSamp::count) return gfxErrInvalidCall;
    if (samplerStates[sampler][type] != value) {
        samplerStates[sampler][type] = value;
        ++stateVersion;
    }
    return gfxOk;
}

uint32_t gfxDevice::getSamplerState(uint32_t sampler, uint32_t type) const {
    return (sampler < 16 && type < gfxSamp::count) ? samplerStates[sampler][type] : 0;
}

gfxResult gfxDevice::setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    _record("setTextureStageState %u %u %u", stage, type, value);
    if (stage >= 8 || type >= gfxTSS::count) return gfxErrInvalidCall;
    if (stageStates[stage][type] != value) {
        stageStates[stage][type] = value;
        ++stateVersion;
    }
    return gfxOk;
}

uint32_t gfxDevice::getTextureStageState(uint32_t stage, uint32_t type) const {
    return (stage < 8 && type < gfxTSS::count) ? stageStates[stage][type] : 0;
}

gfxResult gfxDevice::setTexture(uint32_t stage, gfxTexture* t) {
    _record("setTexture %u %p", stage, static_cast<void*>(t));
    // There are 16 texture slots, matching the samplers, but 8 fixed-function stages: slot 9 takes
    // a texture while setTextureStageState refuses stage 9.
    if (stage >= 16) return gfxErrInvalidCall;
    if (textures[stage] != t) {
        textures[stage] = t;
        ++stateVersion;
    }
    return gfxOk;
}

gfxTexture* gfxDevice::getTexture(uint32_t stage) const { return stage < 16 ? textures[stage] : nullptr; }

gfxResult gfxDevice::setTransform(uint32_t slot, const simMatrix& m) {
    _record("setTransform %u", slot);
    if (slot == gfxTS::world) world = m;
    else if (slot == gfxTS::view) view = m;
    else if (slot == gfxTS::projection) projection = m;
    else if (slot >= gfxTS::texture0 && slot < gfxTS::texture0 + 8) textureTransforms[slot - gfxTS::texture0] = m;
    else return gfxErrInvalidCall;
    // Matrices are not compared with the old ones, so setting an equal one still counts as a
    // change. An unknown slot has returned before this point.
    ++stateVersion;
    return gfxOk;
}

simMatrix gfxDevice::getTransform(uint32_t slot) const {
    if (slot == gfxTS::world) return world;
    if (slot == gfxTS::view) return view;
    if (slot == gfxTS::projection) return projection;
    if (slot >= gfxTS::texture0 && slot < gfxTS::texture0 + 8) return textureTransforms[slot - gfxTS::texture0];
    return simMatrix();
}

void gfxDevice::renderAreaSize(uint32_t& width, uint32_t& height) const {
    // Without a bound target the size falls back to that of the presentation parameters.
    width = renderTarget ? renderTarget->getWidth() : presentParameters.backBufferWidth;
    height = renderTarget ? renderTarget->getHeight() : presentParameters.backBufferHeight;
}

gfxResult gfxDevice::setViewport(const gfxViewport& v) {
    _record("setViewport %u %u %u %u", v.x, v.y, v.width, v.height);
    uint32_t tw = 0, th = 0;
    renderAreaSize(tw, th);
    // The area must lie inside the current target: at 640 x 480, x = 600 with width 100 reaches
    // 700 and fails. Bind the target first, because setRenderTarget replaces the viewport.
    if (v.width == 0 || v.height == 0 || v.x + v.width > tw || v.y + v.height > th || v.minZ < 0 ||
        v.maxZ > 1 || v.minZ > v.maxZ)
        return gfxErrInvalidCall;
    viewport = v;
    ++stateVersion;
    return gfxOk;
}

gfxResult gfxDevice::setClipPlane(uint32_t index, const float plane[4]) {
    // The log line is made before the null check, so a null plane is printed as zeros and then
    // refused.
    _record("setClipPlane %u %g %g %g %g", index, plane ? plane[0] : 0, plane ? plane[1] : 0, plane ? plane[2] : 0,
            plane ? plane[3] : 0);
    if (index >= 6 || !plane) return gfxErrInvalidCall;
    std::memcpy(clipPlanes[index], plane, sizeof(clipPlanes[index]));
    ++stateVersion;
    return gfxOk;
}

gfxResult gfxDevice::setLight(uint32_t index, const gfxLight& l) {
    _record("setLight %u %u", index, l.type);
    if (l.type < gfxLightType::point || l.type > gfxLightType::directional) return gfxErrInvalidCall;
    // One light is kept. Settings for other indices are checked for their type and then dropped
    // with success, and lightEnable ignores those indices too.
    if (index == 0) {
        light0 = l;
        ++stateVersion;
    }
    return gfxOk;
}

gfxResult gfxDevice::lightEnable(uint32_t index, bool enable) {
    _record("lightEnable %u %d", index, enable ? 1 : 0);
    if (index == 0 && light0Enabled != enable) {
        light0Enabled = enable;
        ++stateVersion;
    }
    return gfxOk;
}

gfxResult gfxDevice::setMaterial(const gfxMaterial& m) {
    _record("setMaterial");
    material = m;
    ++stateVersion;
    return gfxOk;
}

gfxResult gfxDevice::setFVF(uint32_t f) {
    _record("setFVF %X", f);
    // fvf and layout have to change together: layout is what _draw checks and passes on. A code
    // that gives no valid layout is not refused here but at the next draw.
    fvf = f;
    layout = gfxVertexLayout::fromFvf(f);
    ++stateVersion;
    return gfxOk;
}

gfxResult gfxDevice::setVertexDeclaration(const std::vector<gfxVertexElement>& elements) {
    _record("setVertexDeclaration %u", static_cast<unsigned>(elements.size()));
    gfxVertexLayout l = gfxVertexLayout::fromDeclaration(elements);
    if (!l.valid) return gfxErrInvalidCall;
    // Zero marks the layout as coming from a declaration, which restoreState relies on. An invalid
    // declaration has already returned, leaving the old layout in use.
    fvf = 0;
    layout = l;
    ++stateVersion;
    return gfxOk;
}

gfxResult gfxDevice::setStreamSource(uint32_t stream, gfxVertexBuffer* b, uint32_t offset, uint32_t stride) {
    _record("setStreamSource %u %p %u %u", stream, static_cast<void*>(b), offset, stride);
    if (stream != 0) return gfxErrInvalidCall;
    // Does not raise stateVersion; the draw calls copy the buffer, its stride and the resulting
    // start byte into each drawCall.
    streamBuffer = b;
    streamOffset = offset;
    streamStride = stride;
    return gfxOk;
}

gfxResult gfxDevice::setIndices(gfxIndexBuffer* b) {
    _record("setIndices %p", static_cast<void*>(b));
    indexBuffer = b;
    return gfxOk;
}

// ---------------------------------------------------------------------------------------------
// Drawing

gfxResult gfxDevice::_draw(drawCall& call) {
    // Last step of the three draw functions, reached after their own range checks. drawCount rises
    // for draws on a lost device too, but not for refused ones.
    if (call.primitiveCount == 0 || call.vertexCount == 0) return gfxErrInvalidCall;
    if (!layout.valid) return gfxErrInvalidCall;
    // Points at the device's own layout, which the next setFVF or setVertexDeclaration overwrites,
    // so it describes the draw only while this call lasts.
    call.layout = &layout;
    ++drawCount;
    if (lost) return gfxOk;
    _backendDraw(call);
    return gfxOk;
}

gfxResult gfxDevice::drawPrimitive(uint32_t type, uint32_t startVertex, uint32_t count) {
    _record("drawPrimitive %u %u %u", type, startVertex, count);
    if (!streamBuffer || streamStride == 0) return gfxErrInvalidCall;
    drawCall c;
    c.type = type;
    c.primitiveCount = count;
    c.vertexCount = gfxVertexCountFor(type, count);
    c.vertexBuffer = streamBuffer;
    c.stride = streamStride;
    // Worked out in 64 bits, as startVertex 0x10000000 with stride 16 would wrap to 0 in 32. For
    // offset 0, startVertex 4, six vertices and stride 20, first is 80 and end is 200, so the
    // buffer needs at least 200 bytes.
    uint64_t first = streamOffset + static_cast<uint64_t>(startVertex) * streamStride;
    uint64_t end = first + static_cast<uint64_t>(c.vertexCount) * streamStride;
    if (end > streamBuffer->getLength() || c.vertexCount == 0) return gfxErrInvalidCall;
    c.firstVertexByte = static_cast<uint32_t>(first);
    return _draw(c);
}

gfxResult gfxDevice::drawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                          uint32_t startIndex, uint32_t count) {
    _record("drawIndexedPrimitive %u %d %u %u %u %u", type, baseVertex, minIndex, vertexCount, startIndex, count);
    if (!streamBuffer || streamStride == 0 || !indexBuffer || baseVertex < 0) return gfxErrInvalidCall;
    drawCall c;
    c.type = type;
    c.primitiveCount = count;
    c.vertexCount = gfxVertexCountFor(type, count);
    c.indexed = true;
    c.startIndex = startIndex;
    c.minIndex = minIndex;
    c.indexedVertexCount = vertexCount;
    c.vertexBuffer = streamBuffer;
    c.stride = streamStride;
    // Checks the slice of the index buffer: start 6 with 12 indices of two bytes ends at byte 36.
    uint64_t indexEnd = (static_cast<uint64_t>(startIndex) + c.vertexCount) * indexBuffer->getIndexSize();
    if (indexEnd > indexBuffer->getLength()) return gfxErrInvalidCall;
    c.firstVertexByte = static_cast<uint32_t>(streamOffset + static_cast<uint64_t>(baseVertex) * streamStride);
    if (c.firstVertexByte >= streamBuffer->getLength()) return gfxErrInvalidCall;
    // Checks the vertex range the caller declares, without reading the indices themselves, so
    // minIndex and vertexCount must cover them. With the first byte at 0, minIndex 10, 20 vertices
    // and stride 32, reach is 30 * 32 = 960.
    uint64_t reach = c.firstVertexByte + (static_cast<uint64_t>(minIndex) + vertexCount) * streamStride;
    if (vertexCount == 0 || reach > streamBuffer->getLength()) return gfxErrInvalidCall;
    return _draw(c);
}

gfxResult gfxDevice::drawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices, uint32_t stride) {
    _record("drawPrimitiveUP %u %u %u", type, count, stride);
    if (!vertices || stride == 0) return gfxErrInvalidCall;
    drawCall c;
    c.type = type;
    c.primitiveCount = count;
    c.vertexCount = gfxVertexCountFor(type, count);
    // The pointer carries no length to check against: the caller must supply vertexCount * stride
    // readable bytes.
    c.userVertices = vertices;
    c.stride = stride;
    // Drawing from user memory unbinds the stream, as the device model does.
    streamBuffer = nullptr;
    // A later drawPrimitive fails until setStreamSource is called. This happens before _draw, so
    // it applies even when _draw refuses the call.
    streamOffset = streamStride = 0;
    return _draw(c);
}

// ---------------------------------------------------------------------------------------------
// State snapshots

void gfxDevice::captureState(stateSnapshot& out) const {
    // Saves what restoreState can put back: the render states, the first texture stages, sampler
    // 0, texture 0, the vertex layout and the stream. Transforms, viewport, index buffer and
    // shader program are not included.
    std::memcpy(out.renderStates, renderStates, sizeof(renderStates));
    std::memcpy(out.stageStates, stageStates, sizeof(out.stageStates));
    std::memcpy(out.samplerStates, samplerStates[0], sizeof(out.samplerStates));
    // No reference is taken on the texture or the stream buffer, so a snapshot does not keep them
    // alive.
    out.texture0 = textures[0];
    out.fvf = fvf;
    out.layout = layout;
    out.streamBuffer = streamBuffer;
    out.streamOffset = streamOffset;
    out.streamStride = streamStride;
}

void gfxDevice::restoreState(const stateSnapshot& s) {
    // Values that differ go through the setters, so restoring shows up in the log and in
    // stateVersion, while unchanged ones cost only a comparison.
    for (uint32_t i = 0; i < gfxRS::count; ++i)
        if (renderStates[i] != s.renderStates[i]) setRenderState(i, s.renderStates[i]);
    for (uint32_t stage = 0; stage < 2; ++stage)
        for (uint32_t i = 0; i < gfxTSS::count; ++i)
            if (stageStates[stage][i] != s.stageStates[stage][i]) setTextureStageState(stage, i, s.stageStates[stage][i]);
    for (uint32_t i = 0; i < gfxSamp::count; ++i)
        if (samplerStates[0][i] != s.samplerStates[i]) setSamplerState(0, i, s.samplerStates[i]);
    // The saved texture and buffer may have been released meanwhile: only still-live ones return.
    auto alive = [this](const gfxResource* r) { return std::find(resources.begin(), resources.end(), r) != resources.end(); };
    gfxTexture* t = (s.texture0 && alive(s.texture0)) ? s.texture0 : nullptr;
    if (textures[0] != t) setTexture(0, t);
    // A non-zero code is enough to rebuild the layout. Zero means a declaration or nothing was
    // set, and since the elements are not kept, the saved layout is copied back directly and
    // counted as a change.
    if (s.fvf != 0) {
        if (fvf != s.fvf) setFVF(s.fvf);
    } else {
        fvf = 0;
        layout = s.layout;
        ++stateVersion;
    }
    // If the buffer is gone, null is bound with the saved offset and stride, and drawPrimitive
    // then refuses because of the missing buffer.
    gfxVertexBuffer* b = (s.streamBuffer && alive(s.streamBuffer)) ? s.streamBuffer : nullptr;
    if (streamBuffer != b || streamOffset != s.streamOffset || streamStride != s.streamStride)
        setStreamSource(0, b, s.streamOffset, s.streamStride);
}
