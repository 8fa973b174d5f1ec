#pragma once
#include <string>
#include <vector>

#include "engine/core/simResourceParent.h"
#include "engine/render/simDeviceDependantObject.h"

class gfxSurface;
class simCamera;
class simShaderEffect;
class simTexture;

// The scene's glows: renders the glowing leaves (the other leaves only as dark occluders, or
// lit by the highlighter) into a texture of the render size, blurs it at a quarter of that size
// across and down, and adds the result onto the frame. Its targets exist only while glows are
// on; a device reset drops and rebuilds them.
class simSceneGlowHandler : public simResourceParent, public simDeviceDependantObject {
public:
    simSceneGlowHandler();
    ~simSceneGlowHandler() override;
    std::string getTypeName() const override { return "simResourceParent"; }

    void setEnabled(bool on);
    void onDeviceResetStart() override;
    void onDeviceRestoreEnd() override;
    void renderGlowSources();
    void composite();
    bool isActive() const { return enabled && glowMap && glowSurface && glowDepthSurface; }

    bool enabled = false;
    simTexture* glowMap = nullptr;        // owned
    simTexture* downSample[2] = {};       // owned
    gfxSurface* glowSurface = nullptr;
    gfxSurface* glowDepthSurface = nullptr;
    gfxSurface* downSampleSurface[2] = {};
    int width = 0, height = 0;

private:
    void _release();
    void _glowPass();
    std::vector<simCamera*> passCameras;  // the cameras of the glow pass, kept from frame to frame
};
