#pragma once
#include <memory>

#include "platform/gfx/gfxDevice.h"

struct gfxRecordingSetup;

// The recording device: the device model without drawing. Every call goes to the setup's
// call list; surfaces read back as the colour of the last clear of the back buffer.
class gfxRecordingDevice : public gfxDevice {
public:
    gfxRecordingDevice(std::shared_ptr<gfxRecordingSetup> setup, const gfxPresentParameters& parameters);
    ~gfxRecordingDevice() override;
    bool _readSurface(gfxSurface* surface, std::vector<uint8_t>& out) override;
    gfxResult getBackBuffer(uint32_t index, gfxSurface** out) override;

protected:
    gfxResult _backendReset(gfxPresentParameters& parameters) override;
    void _backendClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;

private:
    std::shared_ptr<gfxRecordingSetup> setup;
    uint32_t clearColour = 0;
};
