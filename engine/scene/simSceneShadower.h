#pragma once
#include <string>
#include <vector>

#include "engine/core/simBoundingBox.h"
#include "engine/core/simResourceParent.h"
#include "engine/render/simDeviceDependantObject.h"
#include "platform/gfx/math/simMatrix.h"

class gfxSurface;
class simShaderEffect;
class simTexture;

// The scene's shadows: renders the shadow casters into a depth map fitted to the part of the
// view that receives shadows, from the scene's first light; the lighting effects look the map
// up. Without a map (size 0 x 0) the casters are projected flat onto the ground through the
// stencil buffer instead. Its render target is dropped before a device reset and made again
// from the stored settings afterwards.
class simSceneShadower : public simResourceParent, public simDeviceDependantObject {
public:
    simSceneShadower();
    ~simSceneShadower() override;
    std::string getTypeName() const override { return "simResourceParent"; }

    // The option "default_shadowQuality" as map size and flags: "Lowest" 0 x 0 (planar
    // shadows), "Low" 256 without the high effects, "Medium" 512 enabled, "High" 512 enabled
    // and high quality. Any other text counts as "Medium".
    static void settingsForQuality(const std::string& quality, float& size, bool& enabled, bool& highQuality);

    // A device without pixel shaders 2.0 gets no map. Unchanged settings do nothing.
    void setShadowSettings(float width, float height, bool enabled, bool highQuality);
    void applySettings();
    void onDeviceResetStart() override;
    void onDeviceRestoreEnd() override { applySettings(); }

    void collectCasters();
    void computeVolumes();
    void renderShadowMap();
    void renderPlanarShadows();
    // The map exists with both surfaces.
    bool isActive() const { return shadowMap && mapSurface && depthSurface; }

    float width = 0, height = 0;
    bool enabled = false;
    bool highQuality = false;
    bool settingsApplied = false;
    // The effects by file name (looked up in the resource cache when used, so an effect the
    // program unloads is never used after); empty for none.
    std::string lightingEffect, environmentEffect, lowLightingEffect, shadowEffect;
    simTexture* shadowMap = nullptr;  // owned
    gfxSurface* mapSurface = nullptr;
    gfxSurface* depthSurface = nullptr;
    simMatrix shadowerTransform;
    std::vector<simBoundingBox> casterVolumes;
    simBoundingBox visibleCasters;
    simBoundingBox receivers;
    float nearDistance = 1, farDistance = 10000;

private:
    void _release();
    void _computeLightMatrices();
    // The hook's list of caster boxes and the application's boxes copied from it, kept from
    // frame to frame so that collecting the casters allocates nothing once they have room.
    std::vector<const simBoundingBox*> casterBoxes;
    std::vector<simBoundingBox> addedCasterVolumes;
};
