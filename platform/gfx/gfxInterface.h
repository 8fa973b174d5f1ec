#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/gfxTypes.h"

class gfxDevice;

// The adapter the renderer starts from: its identity, its display modes and current mode, the
// device capabilities and multisampling levels, and device creation.
class gfxInterface {
public:
    virtual ~gfxInterface() = default;
    virtual bool getAdapterIdentifier(gfxAdapterIdentifier& out) = 0;
    virtual bool getAdapterDisplayMode(gfxDisplayMode& out) = 0;
    virtual uint32_t getAdapterModeCount(uint32_t format) = 0;
    virtual bool enumAdapterModes(uint32_t format, uint32_t index, gfxDisplayMode& out) = 0;
    virtual bool getDeviceCaps(gfxCaps& out) = 0;
    // qualityLevels receives the number of quality levels of the type (may be null).
    virtual bool checkDeviceMultiSampleType(uint32_t surfaceFormat, bool windowed, uint32_t type,
                                            uint32_t* qualityLevels) = 0;
    // window is the platform window (platformWindow*), as in the present parameters.
    virtual gfxResult createDevice(void* window, uint32_t behaviourFlags, gfxPresentParameters& parameters,
                                   gfxDevice** out) = 0;
    // Why the last failing call failed, in words (empty when the backend does not say).
    virtual std::string getLastError() const { return std::string(); }
};

// The program chooses the backend: gfxCreateInterface asks the installed factory (null when
// none is installed or the backend cannot start).
using gfxInterfaceFactory = std::function<gfxInterface*()>;
void gfxSetInterfaceFactory(gfxInterfaceFactory factory);
gfxInterface* gfxCreateInterface();
