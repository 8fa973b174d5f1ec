/*
 * Answers questions about the display and the GL driver, then creates the device. Driver answers
 * come from a single probe, run on first need and remembered; display modes come straight from SDL
 * and need no context. The probe result, the required version and the last error are file-level
 * state shared by all interface objects. A required version has to be set before the first driver
 * query or device creation to count for it, and setting it later throws the probe away.
 */
#include "platform/gfx/gl/gfxGLInterface.h"

#include <SDL.h>

#include <string>

#include "platform/gfx/gl/gfxGL.h"
#include "platform/gfx/gl/gfxGLDevice.h"
#include "platform/window/platformVideo.h"
#include "platform/window/platformWindow.h"

namespace {

// `done` means the probe was tried and `ok` that it worked, so a failure is remembered as well.
struct probeResult {
    bool done = false, ok = false;
    std::string renderer, vendor, version;
    int maxTextureSize = 0, maxSamples = 0;
    // The probe's context stays (current on nothing of ours) until a device takes it over, so
    // that start-up makes one context, not two; its hidden window goes with it.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};
probeResult probed;

// Can be called repeatedly, since the handles are cleared. The driver strings and limits stay, so
// queries still work after the context has gone.
void releaseProbeContext() {
    if (probed.context) SDL_GL_DeleteContext(probed.context);
    if (probed.window) SDL_DestroyWindow(probed.window);
    probed.context = nullptr;
    probed.window = nullptr;
}
int requiredMajor = 3, requiredMinor = 3;
std::string lastFailure;

// SDL gives a refresh rate of 0 when it doesn't know it; 60 is reported then.
uint32_t rateOf(int r) { return r > 0 ? static_cast<uint32_t>(r) : 60u; }

}  // namespace

void gfxGLInterface::install() {
    gfxSetInterfaceFactory([]() -> gfxInterface* {
        if (!platformVideo::initialise()) return nullptr;
        return new gfxGLInterface();
    });
}

void gfxGLInterface::setRequiredVersion(int major, int minor) {
    requiredMajor = major;
    requiredMinor = minor;
    // The release must come before the reset, which overwrites the only handles to the window and
    // context.
    releaseProbeContext();
    probed = probeResult();
}

const std::string& gfxGLInterface::lastError() { return lastFailure; }

gfxGLInterface::~gfxGLInterface() { releaseProbeContext(); }

// A hidden window with a context of the required version tells what the driver offers. The
// window is made with the attributes the application's window was made with, so that the
// context suits it too; the context is kept for the device to take over.
bool gfxGLInterface::_probe() {
    // A failed probe isn't repeated until setRequiredVersion resets it.
    if (probed.done) return probed.ok;
    probed.done = true;
    // Creating a context makes it current, so the caller's one is noted here and restored at the
    // end. If there was none, the probe's context stays current.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first. They stay in force for later windows.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, requiredMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, requiredMinor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
    if (c) {
        gfxGLDevice::countContextMade();
        SDL_GL_MakeCurrent(w, c);
        // glGetString can return null, and building a std::string from null is undefined.
        auto text = [](GLenum e) {
            const GLubyte* s = glGetString(e);
            return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
        };
        probed.renderer = text(GL_RENDERER);
        probed.vendor = text(GL_VENDOR);
        probed.version = text(GL_VERSION);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &probed.maxTextureSize);
        glGetIntegerv(GL_MAX_SAMPLES, &probed.maxSamples);
        probed.ok = true;
        probed.window = w;
        probed.context = c;
    } else {
        // The message is copied before the window is destroyed, as a further SDL call could
        // replace it.
        lastFailure = SDL_GetError();
        if (w) SDL_DestroyWindow(w);
    }
    if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
    return probed.ok;
}

bool gfxGLInterface::getAdapterIdentifier(gfxAdapterIdentifier& out) {
    if (!_probe()) return false;
    out.deviceName = probed.renderer;
    out.driver = std::string("OpenGL ") + probed.version;
    out.description = probed.vendor + " " + probed.renderer;
    return true;
}

bool gfxGLInterface::getAdapterDisplayMode(gfxDisplayMode& out) {
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    out = {static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), rateOf(m.refresh_rate), gfxFmt::x8r8g8b8};
    return true;
}

uint32_t gfxGLInterface::getAdapterModeCount(uint32_t format) {
    // This filter and the one in enumAdapterModes must agree, so that each index below the
    // returned count finds a mode. If SDL reports an error as a negative count, the loop doesn't
    // run and the result is 0.
    if (format != gfxFmt::x8r8g8b8) return 0;
    uint32_t n = 0;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) == 0 && SDL_BITSPERPIXEL(m.format) >= 24) ++n;
    }
    return n;
}

bool gfxGLInterface::enumAdapterModes(uint32_t format, uint32_t index, gfxDisplayMode& out) {
    if (format != gfxFmt::x8r8g8b8) return false;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0 || SDL_BITSPERPIXEL(m.format) < 24) continue;
        // The index counts accepted modes only: with index 1, the first match lowers it to 0 and
        // the second is returned.
        if (index-- == 0) {
            out = {static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), rateOf(m.refresh_rate), gfxFmt::x8r8g8b8};
            return true;
        }
    }
    return false;
}

// Only the texture size is taken from the driver. The eight textures and the single clip plane
// match what gfxGLDevice::_applyState handles, so raising them here means extending that function
// too.
bool gfxGLInterface::getDeviceCaps(gfxCaps& out) {
    if (!_probe()) return false;
    out = gfxCaps();
    out.hardwareTransformAndLight = true;
    out.maxActiveLights = 1;  // the emulated pipeline lights with light 0
    out.mipmaps = true;
    out.autoGenMipmaps = true;
    out.twoSidedStencil = true;
    out.maxTextureWidth = out.maxTextureHeight = static_cast<uint32_t>(probed.maxTextureSize);
    out.vertexShaderMajor = 3;
    out.pixelShaderMajor = 3;
    out.maxSimultaneousTextures = 8;
    out.maxUserClipPlanes = 1;
    return true;
}

bool gfxGLInterface::checkDeviceMultiSampleType(uint32_t, bool, uint32_t type, uint32_t* qualityLevels) {
    if (!_probe()) return false;
    if (type == gfxMultisample::none) {
        if (qualityLevels) *qualityLevels = 1;
        return true;
    }
    // Quality q uses 2 << q samples.
    uint32_t levels = 0;
    // With a limit of 8 the loop counts 2, 4 and 8, giving three levels, qualities 0 to 2. The
    // count is written even when the type asked about is then refused.
    for (int samples = 2; samples <= probed.maxSamples; samples *= 2) ++levels;
    if (qualityLevels) *qualityLevels = levels;
    return type == gfxMultisample::nonMaskable && levels > 0;
}

// `window` must point to a platformWindow, since the cast below isn't checked.
gfxResult gfxGLInterface::createDevice(void* window, uint32_t, gfxPresentParameters& p, gfxDevice** out) {
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    gfxCaps caps;
    if (!getDeviceCaps(caps)) {
        lastFailure = "no OpenGL " + std::to_string(requiredMajor) + "." + std::to_string(requiredMinor) +
                      " context: " + lastFailure;
        return gfxErrNotAvailable;
    }
    std::string error;
    // The device owns the probe's context from here on, whether it keeps or deletes it.
    SDL_GLContext taken = probed.context;
    // Cleared before the call so that releaseProbeContext can't delete a context the device now
    // owns.
    probed.context = nullptr;
    gfxResult r = gfxGLDevice::create(static_cast<platformWindow*>(window), caps, p, requiredMajor, requiredMinor,
                                      out, error, taken);
    // Only the hidden window is left to destroy. It's kept until creation is over because the
    // context may still be current on it.
    releaseProbeContext();
    // Success leaves an older message in place, so lastError is meaningful only after a failure.
    if (r != gfxOk) lastFailure = error;
    return r;
}
