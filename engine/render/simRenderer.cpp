/*
 * Brings up the graphics device, runs frames on it and rebuilds it after a loss or a mode change.
 * Start-up goes from interface to capabilities, device, state cache and buffers, with checks of
 * the application status in between. A frame runs from beginScene to endScene, whose present can
 * find the device lost and mark the state invalid. Recovery releases resources through the hooks,
 * resets the device with fresh present parameters and restores the resources. The
 * resourcesReleased flag carries over between attempts, so a retry does not run the release hooks
 * again. Transforms are kept in the state cache as well as sent to the device.
 */
#include "engine/render/simRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simOptions.h"
#include "engine/core/utils.h"
#include "engine/render/simDeviceDependantObject.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRendererCaps.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/render/simWindow.h"
#include "platform/gfx/gfxBitmapFile.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxInterface.h"

const char* const simRendererHardwareErrorText =
    "Error initialising graphics hardware - please check that your graphics card is above the minimum "
    "specifications, and you have downloaded and installed the very latest version of your graphics card drivers "
    "from the manufacturer's website.\n\nIf the problem remains, please contact Corvane support through the "
    "support page of our website.";

namespace {
// The flags tell the device how a vertex is laid out, so they must change together with the fields
// of simGeometryVertex.
const uint32_t fvf3d = gfxFvf::xyz | gfxFvf::normal | gfxFvf::diffuse | gfxFvf::tex3;
// xyzrhw marks positions that are already in screen space, so these vertices skip the world, view
// and projection transforms. simScreenVertex must keep the matching layout.
const uint32_t fvf2d = gfxFvf::xyzrhw | gfxFvf::diffuse | gfxFvf::tex1;
// Gives null while g_graphics or its window is missing; the callers test for that.
simWindow* theWindow() { return g_graphics ? g_graphics->window : nullptr; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

simRenderer::simRenderer(int count) : backBufferCount(count) {
    simLog("Initialising renderer:\n");
    // Set before anything is created, so that code reached during start-up can already find the
    // renderer through g_graphics.
    if (g_graphics) g_graphics->renderer = this;
    _createInterface();
    // Failure travels through the application status: a stage that fails sets it to false and the
    // later ones are skipped, leaving their pointers null. Without g_application only the
    // interface is made.
    if (g_application && g_application->getStatus()) {
        caps = new simRendererCaps();
        // The capabilities come before the device because _createDevice takes the vertex
        // processing mode and the antialiasing quality from them.
        caps->retrieve(direct3d);
    }
    if (g_application && g_application->getStatus()) _createDevice();
    if (!(g_application && g_application->getStatus())) return;
    new simRendererState(this);
    buffer3d = new simVertexBuffer(immediateCapacity, sizeof(simGeometryVertex), fvf3d, false, false, false);
    buffer2d = new simVertexBuffer(immediateCapacity, sizeof(simScreenVertex), fvf2d, false, false, false);
    // Both calls hand out counted references, which onDeviceResetStart or the destructor releases.
    device->getRenderTarget(0, &renderTargetSurface);
    device->getDepthStencilSurface(&depthStencilSurface);
    // The window is already shown: one black frame covers it until the loading screen. Every
    // present copies the whole back buffer to the window before the swap, so no buffer of the
    // window's swap chain is ever shown without having been written; one frame is enough.
    beginScene(true, true, true);
    if (sceneOpen) endScene(true, nullptr);
    g_application->setStatus(true, "success");
    simLog("Renderer initialised\n\n");
}

// The state cache, buffers and surfaces go before the device, and the device before the interface
// that created it. Deleting null does nothing, so a renderer whose start-up stopped early can take
// the same path.
simRenderer::~simRenderer() {
    simLog("De-initialising renderer...");
    delete state;
    state = nullptr;
    delete caps;
    caps = nullptr;
    delete buffer3d;
    buffer3d = nullptr;
    delete buffer2d;
    buffer2d = nullptr;
    if (renderTargetSurface) renderTargetSurface->release();
    if (depthStencilSurface) depthStencilSurface->release();
    renderTargetSurface = depthStencilSurface = nullptr;
    delete device;
    device = nullptr;
    delete direct3d;
    direct3d = nullptr;
    // Cleared last, and only if it still points here, so that another renderer installed in the
    // meantime keeps its place.
    if (g_graphics && g_graphics->renderer == this) g_graphics->renderer = nullptr;
    simLog("Renderer deinitialised\n\n");
}

// A missing interface ends start-up by setting the status to false, while a missing adapter
// description is only logged. The desktop mode is read here because _fillPresentParameters may
// need it as a fallback when the device is created.
void simRenderer::_createInterface() {
    simLog("Creating Direct3D interface:\n");
    direct3d = gfxCreateInterface();
    if (!direct3d) {
        reportSeriousError(simRendererHardwareErrorText);
        if (g_application) g_application->setStatus(false, "simRenderer::_createInterface - failed");
        return;
    }
    gfxAdapterIdentifier id;
    if (!direct3d->getAdapterIdentifier(id)) {
        simLog("ERROR: No adapter found\n");
    } else {
        simLog(utils::format("  Device: %s\n  Driver: %s\n  Description: %s\n", id.deviceName.c_str(), id.driver.c_str(),
                             id.description.c_str()));
    }
    refreshDesktopMode();
    simLog("Direct3D interface created\n\n");
}

// When the query fails, the last known mode is kept.
void simRenderer::refreshDesktopMode() {
    gfxDisplayMode m;
    if (direct3d && direct3d->getAdapterDisplayMode(m))
        desktopMode = {static_cast<int>(m.width), static_cast<int>(m.height), static_cast<int>(m.refreshRate)};
}

void simRenderer::_createDevice() {
    simLog("Creating Direct3D device:\n");
    platformWindow* appWindow = g_application ? g_application->getWindow() : nullptr;
    if (!appWindow) reportSeriousError("simRenderer::_createDevice - no window for attachment");
    // Filled before the log, as this may replace the wanted size with the desktop size; the log
    // then shows what is really asked for.
    _fillPresentParameters();
    uint32_t flags = (caps && caps->hardwareLighting) ? gfxCreate::hardwareVertexProcessing
                                                      : gfxCreate::softwareVertexProcessing;
    simWindow* w = theWindow();
    simLog(utils::format("  Resolution: %dx%d @ %dHz\n  %s mode\n", presentParameters.backBufferWidth,
                         presentParameters.backBufferHeight, w ? w->modeRefresh : 0,
                         (w && w->fullscreen) ? "fullscreen" : "windowed"));
    gfxResult r = direct3d->createDevice(appWindow, flags, presentParameters, &device);
    if (r != gfxOk || !device) {
        // Nulling the pointer lets the later device tests, such as those in beginScene and
        // present, see the failure.
        device = nullptr;
        std::string reason = direct3d->getLastError();
        if (!reason.empty()) simLog("  " + reason + "\n");
        reportSeriousError(simRendererHardwareErrorText);
        if (g_application) g_application->setStatus(false, "simRenderer::_createDevice - failed");
        return;
    }
    simLog("Direct3D device created\n\n");
}

// Starts from a default structure each time, so nothing of an earlier mode survives. Besides
// filling the parameters it can write the desktop size back into the window and the options.
void simRenderer::_fillPresentParameters() {
    presentParameters = gfxPresentParameters();
    simWindow* w = theWindow();
    presentParameters.deviceWindow = g_application ? g_application->getWindow() : nullptr;
    presentParameters.backBufferCount = static_cast<uint32_t>(backBufferCount);
    if (w) {
        presentParameters.backBufferWidth = static_cast<uint32_t>(w->renderWidth);
        presentParameters.backBufferHeight = static_cast<uint32_t>(w->renderHeight);
    }
    // State 0 is a minimised window, which gets windowed parameters even when fullscreen is set.
    if (w && w->fullscreen && w->state != 0) {
        presentParameters.windowed = false;
        presentParameters.fullscreenRefreshRate = static_cast<uint32_t>(w->modeRefresh);
        simDisplayMode wanted{static_cast<int>(w->renderWidth), static_cast<int>(w->renderHeight), w->modeRefresh};
        // Width, height and refresh rate must all match one listed mode. If 1920x1080 at 75 Hz is
        // wanted but listed only at 60 Hz, a 2560x1440 desktop gives a 2560x1440 back buffer.
        if (!isDisplayModeSupported(wanted)) {
            // The adapter does not offer the mode: the desktop size at the asked refresh rate.
            presentParameters.backBufferWidth = static_cast<uint32_t>(desktopMode.width);
            presentParameters.backBufferHeight = static_cast<uint32_t>(desktopMode.height);
            if (g_options) {
                g_options->default_screenResolution_x = desktopMode.width;
                g_options->default_screenResolution_y = desktopMode.height;
            }
            // The window takes the same size, since the full viewport and later calls of this
            // method start from renderWidth and renderHeight.
            w->renderWidth = static_cast<float>(desktopMode.width);
            w->renderHeight = static_cast<float>(desktopMode.height);
        }
    } else {
        presentParameters.windowed = true;
        // Direct3D wants a refresh rate of zero for a windowed device.
        presentParameters.fullscreenRefreshRate = 0;
    }
    presentParameters.backBufferFormat = gfxFmt::x8r8g8b8;
    presentParameters.enableAutoDepthStencil = true;
    presentParameters.autoDepthStencilFormat = gfxFmt::d24s8;
    presentParameters.flags = gfxPresentFlag::discardDepthStencil;
    presentParameters.swapEffect = gfxSwap::discard;
    presentParameters.presentationInterval =
        (w && w->vsync) ? gfxPresentInterval::one : gfxPresentInterval::immediate;
    if (w && w->antialiasing && caps && caps->antialiasing) {
        // Quality counts from 0, so the highest index is one less than the number of levels, here
        // capped at 3: 8 levels give 3 and 2 levels give 1. caps->antialiasing is set only when
        // there is at least one level, which keeps the index from going negative.
        presentParameters.multiSampleType = gfxMultisample::nonMaskable;
        presentParameters.multiSampleQuality = static_cast<uint32_t>(std::min(caps->antialiasingQuality - 1, 3));
    } else {
        presentParameters.multiSampleType = gfxMultisample::none;
        presentParameters.multiSampleQuality = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes and presentation

void simRenderer::beginScene(bool t, bool d, bool s) {
    // An open scene is left as it is, so a nested call neither clears nor resets the counters.
    if (sceneOpen || !device) return;
    clear(t, d, s);
    device->beginScene();
    sceneOpen = true;
    unpresentedFrame = true;
    stats.resetCounters();
}

void simRenderer::clear(bool t, bool d, bool s) {
    if (!(t || d || s) || !device) return;
    uint32_t flags = (t ? uint32_t(gfxClear::target) : 0u) | (d ? uint32_t(gfxClear::zBuffer) : 0u) |
                     (s ? uint32_t(gfxClear::stencil) : 0u);
    // Without a state cache the colour is 0, which is black. Depth 1.0 is the far end of the range
    // that setViewport uses.
    uint32_t colour = state ? static_cast<uint32_t>(state->getState(simRenderState_clearColour)) : 0;
    device->clear(flags, colour, 1.0f, 0);
}

// Leaves unpresentedFrame set, so a frame closed this way still counts as not shown until present
// runs.
void simRenderer::closeScene() {
    if (!sceneOpen || !device) return;
    device->endScene();
    sceneOpen = false;
}

void simRenderer::endScene(bool presentFrame, const gfxRect* rect) {
    // With no open scene the present is skipped too, so an unmatched call shows nothing.
    if (!sceneOpen) return;
    closeScene();
    if (presentFrame) present(rect);
}

void simRenderer::present(const gfxRect* rect) {
    if (!device) return;
    simWindow* w = theWindow();
    if (w && w->vsync) {
        float height = w->windowHeight;
        gfxRasterStatus raster;
        for (;;) {
            if (device->getRasterStatus(raster) != gfxOk) break;
            // The loop can spin for much of a refresh, so the network is served on each pass.
            if (g_services.network) g_services.network->update();
            if (raster.inVBlank || raster.scanLine == 0) break;
            float line = static_cast<float>(raster.scanLine);
            if (!(0.05f * height < line && line < 0.95f * height)) break;
        }
    }
    if (g_application) {
        // Restarted just before the present, so the time measured from here includes the present
        // itself.
        g_application->frameLimiterStopwatch.reset();
        g_application->frameLimiterStopwatch.start();
    }
    // The same rectangle is source and destination, so the image is neither moved nor scaled; null
    // stands for the whole area.
    gfxResult r = device->present(rect, rect);
    // Cleared whatever the result was. A lost device is only noted in deviceValid here; the
    // recovery itself is done by handleLostDevice.
    unpresentedFrame = false;
    if (r == gfxErrDeviceLost && state) state->deviceValid = false;
    stats.updateFrameRate();
}

// ---------------------------------------------------------------------------------------------
// Device loss, mode changes and the hooks

void simRenderer::_runResetHooks() {
    // The stages run one after another through g_graphics, not through this renderer's own hooks
    // of the same names; without g_graphics none of them run.
    if (g_graphics) {
        g_graphics->onDeviceResetStart();
        g_graphics->onDeviceReset();
        g_graphics->onDeviceResetEnd();
    }
}

void simRenderer::_runRestoreHooks() {
    if (g_graphics) {
        g_graphics->onDeviceRestoreStart();
        g_graphics->onDeviceRestore();
        g_graphics->onDeviceRestoreEnd();
    }
}

// Returns true only once the device is reset and the restore hooks have run. On false the
// resources stay released, and a later call carries on from the reset.
bool simRenderer::handleLostDevice() {
    simLog("Handling lost device:\n");
    if (!resourcesReleased) {
        simLog("  Resetting resources...");
        // Set before the hooks and cleared only after the restore, so a retry after a failed reset
        // does not release again.
        resourcesReleased = true;
        _runResetHooks();
        simLog("  done\n");
    }
    simWindow* w = theWindow();
    if (w && w->state == 0) {
        simLog("  Window is minimised\n");
        return false;
    }
    simLog("  Changing display mode...");
    _fillPresentParameters();
    // Direct3D refuses a reset while default-pool resources or back buffer references are still
    // held, which is why the reset hooks run first.
    if (!device || device->reset(presentParameters) != gfxOk) {
        simLog("failed\n");
        return false;
    }
    simLog("  done\n");
    simLog("  Restoring resources...");
    _runRestoreHooks();
    resourcesReleased = false;
    simLog("  done\n");
    simLog("Lost device handled\n");
    // Marked valid after the restore hooks, whereas updateDevice does it before them; a hook that
    // reads deviceValid sees different values on the two paths.
    if (state) state->deviceValid = true;
    return true;
}

// Applies changed window settings with the same release, reset and restore as handleLostDevice,
// without waiting for a loss.
void simRenderer::updateDevice() {
    simLog("Updating rendering device:\n");
    _fillPresentParameters();
    if (!resourcesReleased) {
        resourcesReleased = true;
        simLog("  Resetting resources...");
        _runResetHooks();
        simLog("  done\n");
    }
    // If the reset below fails, this stays false and the resources stay released, which is a state
    // handleLostDevice can continue from.
    if (state) state->deviceValid = false;
    simWindow* w = theWindow();
    simLog(utils::format("  %dx%d @ %dHz\n  %s mode\n  Vsync: %s\n  Antialiasing: %s\n",
                         presentParameters.backBufferWidth, presentParameters.backBufferHeight, w ? w->modeRefresh : 0,
                         (w && w->fullscreen) ? "fullscreen" : "windowed", (w && w->vsync) ? "On" : "Off",
                         (w && w->antialiasing) ? "On" : "Off"));
    if (!device || device->reset(presentParameters) != gfxOk) {
        simLog("  Resolution change failed\n");
        return;
    }
    if (state) state->deviceValid = true;
    // For a minimised window the flag stays true, so the next recovery or update skips the release
    // and goes straight on to the reset.
    if (!(w && w->state == 0)) {
        simLog("  Restoring resources...");
        _runRestoreHooks();
        resourcesReleased = false;
        simLog("  done\n");
    }
    simLog("Rendering device updated\n");
}

// Calls a reset hook on every device-dependant object; an object that an earlier hook deleted
// (a site releasing its render target, for example) is skipped rather than called.
void simRenderer::_forEachObject(void (simDeviceDependantObject::*hook)()) {
    // Iterates over a copy, because a hook that registers or unregisters an object would
    // invalidate iterators into the real list. An object registered during the pass is first
    // called by the next hook.
    std::vector<simDeviceDependantObject*> list = objects;
    for (auto* o : list)
        if (std::find(objects.begin(), objects.end(), o) != objects.end()) (o->*hook)();
}

void simRenderer::onDeviceResetStart() {
    // These references would block the reset just as the objects' own resources would.
    if (renderTargetSurface) renderTargetSurface->release();
    if (depthStencilSurface) depthStencilSurface->release();
    renderTargetSurface = depthStencilSurface = nullptr;
    _forEachObject(&simDeviceDependantObject::onDeviceResetStart);
}

void simRenderer::onDeviceReset() {
    _forEachObject(&simDeviceDependantObject::onDeviceReset);
}

void simRenderer::onDeviceResetEnd() {
    _forEachObject(&simDeviceDependantObject::onDeviceResetEnd);
}

void simRenderer::onDeviceRestoreStart() {
    // The references dropped at the start of the reset are fetched again before the objects' own
    // restore hooks run.
    if (device) {
        device->getRenderTarget(0, &renderTargetSurface);
        device->getDepthStencilSurface(&depthStencilSurface);
    }
    _forEachObject(&simDeviceDependantObject::onDeviceRestoreStart);
}

void simRenderer::onDeviceRestore() {
    _forEachObject(&simDeviceDependantObject::onDeviceRestore);
}

void simRenderer::onDeviceRestoreEnd() {
    _forEachObject(&simDeviceDependantObject::onDeviceRestoreEnd);
    // A reset puts the device's render states back to Direct3D's own defaults. The engine's
    // defaults go in first and the cached states after them, so that the cached values win.
    if (state) {
        state->setDefaultDeviceStates();
        state->reapplyAllStates();
    }
    simWindow* w = theWindow();
    // Starts again from the full render size, which a mode change may have altered.
    if (w) setViewport(0, 0, static_cast<int>(w->renderWidth), static_cast<int>(w->renderHeight));
}

// There is no check for duplicates: an object registered twice gets each hook twice, and one
// unregisterObject call removes only one entry.
void simRenderer::registerObject(simDeviceDependantObject* o) { objects.push_back(o); }

void simRenderer::unregisterObject(simDeviceDependantObject* o) {
    auto it = std::find(objects.begin(), objects.end(), o);
    if (it != objects.end()) objects.erase(it);
}

// Adds to out without clearing it. Both ends of each range are included, and a mode that cannot be
// read is skipped. The format is the one _fillPresentParameters asks for.
void simRenderer::getDisplayModes(std::vector<simDisplayMode>& out, const simVector2& minSize,
                                  const simVector2& maxSize, int minRefresh, int maxRefresh) {
    if (!direct3d) return;
    uint32_t n = direct3d->getAdapterModeCount(gfxFmt::x8r8g8b8);
    for (uint32_t i = 0; i < n; ++i) {
        gfxDisplayMode m;
        if (!direct3d->enumAdapterModes(gfxFmt::x8r8g8b8, i, m)) continue;
        float w = static_cast<float>(m.width), h = static_cast<float>(m.height);
        int r = static_cast<int>(m.refreshRate);
        if (w >= minSize.x && w <= maxSize.x && h >= minSize.y && h <= maxSize.y && r >= minRefresh && r <= maxRefresh)
            out.push_back({static_cast<int>(m.width), static_cast<int>(m.height), r});
    }
}

bool simRenderer::isDisplayModeSupported(const simDisplayMode& mode) {
    std::vector<simDisplayMode> modes;
    // The limits are wide enough for real modes, so the exact comparison below decides. Without an
    // interface the list stays empty and the answer is false.
    getDisplayModes(modes, {0, 0}, {100000, 100000}, 0, 100000);
    for (const auto& m : modes)
        if (m.width == mode.width && m.height == mode.height && m.refreshRate == mode.refreshRate) return true;
    return false;
}

void simRenderer::captureScreenshot(const std::string& fileName) {
    simLog("Capturing screenshot to " + fileName + "...");
    gfxSurface* back = nullptr;
    if (!device || device->getBackBuffer(0, &back) != gfxOk || !back) {
        simLog("ERROR: backbuffer surface not found\n");
        return;
    }
    if (!gfxBitmapFile::saveSurface(back, fileName)) {
        // getBackBuffer adds a reference, so the failing path must release it as well as the
        // successful one; one left over would make a later reset fail.
        back->release();
        simLog("ERROR: surface not saved\n");
        return;
    }
    if (g_application) g_application->addMessage(simMessageLogEntry("Screenshot captured to: '" + fileName + "'", 0));
    back->release();
    simLog("done\n");
}

// ---------------------------------------------------------------------------------------------
// Transforms and viewports

void simRenderer::setTransform(int index, const simMatrix* matrix) {
    // Index 0 is projection, 1 is world and 2 is view; slots 3 and 4 hold products and cannot be
    // set directly.
    if (index < 0 || index > 2) {
        reportSeriousError("simRenderer::setTransform-transform error");
        return;
    }
    // A null matrix stands for identity.
    simMatrix m = matrix ? *matrix : (g_graphics ? g_graphics->identity : simMatrix());
    static const uint32_t slots[3] = {gfxTS::projection, gfxTS::world, gfxTS::view};
    if (device) device->setTransform(slots[index], m);
    if (state) {
        state->transforms[index] = m;
        // Products read from left to right: slot 3 is world times view, and slot 4 is that times
        // projection. Both are rebuilt on each call, since a change to one input makes at least
        // one of them stale.
        state->transforms[3] = state->transforms[1] * state->transforms[2];
        state->transforms[4] = state->transforms[3] * state->transforms[0];
    }
    // Comes last, so that the new matrices and products are in place when the shader globals are
    // set.
    if (g_graphics) g_graphics->setObjectShaderGlobals();
}

// Indices 3 and 4 give the combined matrices. For a bad index or a missing state, out is left as
// it was.
void simRenderer::getTransform(int index, simMatrix& out) const {
    if (state && index >= 0 && index < 5) out = state->transforms[index];
}

void simRenderer::setViewport(int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width < 1 || height < 1 || !device) return;
    // A rectangle reaching past the render area (a panel at the window's edge clipping what it
    // draws) is cut to it: the device refuses any part outside.
    uint32_t areaWidth = 0, areaHeight = 0;
    device->renderAreaSize(areaWidth, areaHeight);
    // The signed 64-bit subtraction may go negative. With an area 1280 wide, x 1200 and width 200
    // give 80, while x 1300 gives -20 and the test below drops the call.
    width = static_cast<int>(std::min<int64_t>(width, static_cast<int64_t>(areaWidth) - x));
    height = static_cast<int>(std::min<int64_t>(height, static_cast<int64_t>(areaHeight) - y));
    if (width < 1 || height < 1) return;
    gfxViewport v{static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                  static_cast<uint32_t>(height), 0.0f, 1.0f};
    gfxResult r = device->setViewport(v);
    if (r == gfxOk || !g_application) return;
    // A refusal that comes back every frame is reported once, not fifty times a second.
    const std::string reason = std::string("simRenderer::setViewport - failed: ") + gfxResultName(r);
    // The text holds only the result's name, so another rectangle refused with the same result is
    // not reported again.
    if (std::find(refusedViewports.begin(), refusedViewports.end(), reason) != refusedViewports.end()) return;
    refusedViewports.push_back(reason);
    g_application->setStatus(false, reason);
}

void simRenderer::setViewportFromCamera(const simCameraBinding* camera) {
    if (camera) {
        int x, y, w, h;
        camera->getViewportRect(x, y, w, h);
        setViewport(x, y, w, h);
    } else if (simWindow* w = theWindow()) {
        setViewport(0, 0, static_cast<int>(w->renderWidth), static_cast<int>(w->renderHeight));
    }
}

void simRenderer::setViewportPositionSize(const simVector2& p, const simVector2& s) {
    // The casts drop the fraction: a width of 640.9 becomes 640, and a width of 0.8 becomes 0,
    // which setViewport ignores.
    setViewport(static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(s.x), static_cast<int>(s.y));
}
