/*
 * Answers adapter queries from a shared gfxRecordingSetup and creates recording devices that hold
 * the same setup. Since the setup is read at the time of each query, changing it affects
 * interfaces that already exist. A test normally calls install first, so that the interface
 * factory hands out these objects.
 */
#include "platform/gfx/recording/gfxRecordingInterface.h"

#include "platform/gfx/recording/gfxRecordingDevice.h"

// Supplies the initial value of gfxRecordingSetup::caps; fields not assigned here keep the
// defaults of gfxCaps.
gfxCaps gfxRecordingSetup::defaultCaps() {
    gfxCaps c;
    c.hardwareTransformAndLight = true;
    c.maxActiveLights = 8;
    c.mipmaps = true;
    c.autoGenMipmaps = true;
    c.twoSidedStencil = true;
    c.maxTextureWidth = c.maxTextureHeight = 4096;
    c.vertexShaderMajor = 3;
    c.pixelShaderMajor = 3;
    c.maxSimultaneousTextures = 8;
    c.maxUserClipPlanes = 6;
    return c;
}

gfxRecordingInterface::gfxRecordingInterface(std::shared_ptr<gfxRecordingSetup> s) : setup(std::move(s)) {}

bool gfxRecordingInterface::getAdapterIdentifier(gfxAdapterIdentifier& out) {
    // Logged before the availability test, so a failed query also appears in the call list.
    setup->calls.push_back("getAdapterIdentifier");
    if (!setup->identifierAvailable) return false;
    out = setup->identifier;
    return true;
}

bool gfxRecordingInterface::getAdapterDisplayMode(gfxDisplayMode& out) {
    setup->calls.push_back("getAdapterDisplayMode");
    out = setup->desktopMode;
    return true;
}

uint32_t gfxRecordingInterface::getAdapterModeCount(uint32_t format) {
    uint32_t n = 0;
    for (const auto& m : setup->modes)
        if (m.format == format) ++n;
    return n;
}

// The index counts only modes of the requested format, matching getAdapterModeCount. With the
// default modes and format 22, index 2 gives 800 x 600 at 75. An index past the last match returns
// false and leaves out unchanged.
bool gfxRecordingInterface::enumAdapterModes(uint32_t format, uint32_t index, gfxDisplayMode& out) {
    for (const auto& m : setup->modes) {
        if (m.format != format) continue;
        if (index-- == 0) {
            out = m;
            return true;
        }
    }
    return false;
}

bool gfxRecordingInterface::getDeviceCaps(gfxCaps& out) {
    setup->calls.push_back("getDeviceCaps");
    if (!setup->capsAvailable) return false;
    out = setup->caps;
    return true;
}

bool gfxRecordingInterface::checkDeviceMultiSampleType(uint32_t, bool windowed, uint32_t type, uint32_t* quality) {
    uint32_t q = windowed ? setup->multisampleQualityWindowed : setup->multisampleQualityFullscreen;
    // Without multisampling there is one quality level and the answer is yes. Other types report
    // the configured level, so a setting of 0 writes 0 and returns false.
    if (quality) *quality = type == gfxMultisample::none ? 1 : q;
    return type == gfxMultisample::none || q > 0;
}

gfxResult gfxRecordingInterface::createDevice(void* window, uint32_t flags, gfxPresentParameters& p, gfxDevice** out) {
    setup->calls.push_back("createDevice");
    // After this check *out is cleared, so a configured failure leaves the caller with null rather
    // than an old pointer.
    if (!out) return gfxErrInvalidCall;
    *out = nullptr;
    if (setup->createDeviceResult != gfxOk) return setup->createDeviceResult;
    *out = new gfxRecordingDevice(setup, p);
    return gfxOk;
}

void gfxRecordingInterface::install(std::shared_ptr<gfxRecordingSetup> setup) {
    // Capturing the shared pointer by value keeps the setup alive as long as the factory, and each
    // call returns a new interface.
    gfxSetInterfaceFactory([setup]() -> gfxInterface* { return new gfxRecordingInterface(setup); });
}
