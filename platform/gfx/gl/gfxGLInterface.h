#pragma once
#include "platform/gfx/gfxInterface.h"

// The OpenGL backend's adapter: display modes through SDL, capabilities from a probe context,
// devices on the application's window (which must have been created for OpenGL).
class gfxGLInterface : public gfxInterface {
public:
    ~gfxGLInterface() override;
    bool getAdapterIdentifier(gfxAdapterIdentifier& out) override;
    bool getAdapterDisplayMode(gfxDisplayMode& out) override;
    uint32_t getAdapterModeCount(uint32_t format) override;
    bool enumAdapterModes(uint32_t format, uint32_t index, gfxDisplayMode& out) override;
    bool getDeviceCaps(gfxCaps& out) override;
    bool checkDeviceMultiSampleType(uint32_t surfaceFormat, bool windowed, uint32_t type,
                                    uint32_t* qualityLevels) override;
    gfxResult createDevice(void* window, uint32_t behaviourFlags, gfxPresentParameters& parameters,
                           gfxDevice** out) override;
    std::string getLastError() const override { return lastError(); }

    // Installs the factory; interfaces cannot be created when the video system does not start.
    static void install();
    // The least GL version a device needs (3.3); tests raise it to see creation fail.
    static void setRequiredVersion(int major, int minor);
    // Why the last device creation failed.
    static const std::string& lastError();

private:
    bool _probe();
};
