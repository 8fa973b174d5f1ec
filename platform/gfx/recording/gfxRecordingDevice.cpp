/*
 * Supplies the backend hooks of a device that draws nothing, with failures and availability taken
 * from the shared setup.
 */
#include "platform/gfx/recording/gfxRecordingDevice.h"

#include "platform/gfx/recording/gfxRecordingInterface.h"

// The base class is constructed before the member, so s->caps is read before s is moved from.
gfxRecordingDevice::gfxRecordingDevice(std::shared_ptr<gfxRecordingSetup> s, const gfxPresentParameters& p)
    : gfxDevice(s->caps, p), setup(std::move(s)) {
    callLog = &setup->calls;
    _initialise();
}

gfxRecordingDevice::~gfxRecordingDevice() {
    _detachResources();
    // The setup member is released before the base destructor runs, so the pointer into its call
    // list must be dropped here.
    callLog = nullptr;
}

gfxResult gfxRecordingDevice::_backendReset(gfxPresentParameters&) {
    // A countdown: with failingResets at 2, two resets report a lost device and the third
    // succeeds.
    if (setup->failingResets > 0) {
        --setup->failingResets;
        return gfxErrDeviceLost;
    }
    return gfxOk;
}

void gfxRecordingDevice::_backendClear(uint32_t flags, uint32_t colour, float, uint32_t) {
    if ((flags & gfxClear::target) && renderTarget == backBufferSurface) clearColour = colour;
}

bool gfxRecordingDevice::_readSurface(gfxSurface* surface, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(surface->getWidth()) * surface->getHeight() * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        // Bytes go out lowest first with alpha forced to opaque: 0x00112233 becomes 33 22 11 ff.
        out[i + 0] = clearColour & 0xff;
        out[i + 1] = (clearColour >> 8) & 0xff;
        out[i + 2] = (clearColour >> 16) & 0xff;
        out[i + 3] = 0xff;
    }
    return true;
}

gfxResult gfxRecordingDevice::getBackBuffer(uint32_t index, gfxSurface** out) {
    if (!setup->backBufferAvailable) {
        if (out) *out = nullptr;
        return gfxErrNotAvailable;
    }
    return gfxDevice::getBackBuffer(index, out);
}
