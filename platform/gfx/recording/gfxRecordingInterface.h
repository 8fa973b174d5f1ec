#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfxInterface.h"

// What the recording adapter reports and how its devices behave; tests change it at will
// (also after the device exists: the device reads it on every reset).
struct gfxRecordingSetup {
    gfxAdapterIdentifier identifier{"recording", "Recording adapter", "recording0"};
    gfxDisplayMode desktopMode{1280, 1024, 60, 22};
    std::vector<gfxDisplayMode> modes{{640, 480, 60, 22}, {800, 600, 60, 22}, {800, 600, 75, 22},
                                      {1024, 768, 60, 22}, {1280, 1024, 60, 22}};
    gfxCaps caps = defaultCaps();
    bool capsAvailable = true;
    bool identifierAvailable = true;
    // Quality levels of non-maskable multisampling, windowed and full screen; 0: unsupported.
    uint32_t multisampleQualityWindowed = 4;
    uint32_t multisampleQualityFullscreen = 4;
    gfxResult createDeviceResult = gfxOk;
    int failingResets = 0;  // the next n resets fail
    bool backBufferAvailable = true;
    // Every interface and device call, in order.
    std::vector<std::string> calls;

    static gfxCaps defaultCaps();
};

// A backend that draws nothing: it answers from gfxRecordingSetup and lists every call.
class gfxRecordingInterface : public gfxInterface {
public:
    explicit gfxRecordingInterface(std::shared_ptr<gfxRecordingSetup> setup);
    bool getAdapterIdentifier(gfxAdapterIdentifier& out) override;
    bool getAdapterDisplayMode(gfxDisplayMode& out) override;
    uint32_t getAdapterModeCount(uint32_t format) override;
    bool enumAdapterModes(uint32_t format, uint32_t index, gfxDisplayMode& out) override;
    bool getDeviceCaps(gfxCaps& out) override;
    bool checkDeviceMultiSampleType(uint32_t surfaceFormat, bool windowed, uint32_t type,
                                    uint32_t* qualityLevels) override;
    gfxResult createDevice(void* window, uint32_t behaviourFlags, gfxPresentParameters& parameters,
                           gfxDevice** out) override;

    // Installs a factory that gives recording interfaces sharing this setup.
    static void install(std::shared_ptr<gfxRecordingSetup> setup);

private:
    std::shared_ptr<gfxRecordingSetup> setup;
};
