#pragma once
#include <memory>
#include <string>
#include <vector>

#include <ode/ode.h>

#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simUpdateObject.h"
#include "engine/render/simRenderer.h"
#include "platform/gfx/math/simVector.h"

class simMaterial;
class simShaderEffect;
class simTexture;
class simVertexBuffer;
class vxSiteHost;

// A flag or the windsock: a pole with a piece of cloth that shows the wind. The cloth is a chain
// of five light ODE bodies joined by ball joints, hanging from just below the top of the pole;
// the wind pushes its last body, and a ribbon (flag) or a tube (windsock) is built around the
// chain for drawing. The bodies have no geometry, so nothing collides with them.
class vxFlyingSite_flag : public simUpdateObject, public simSafeDeleteObject {
public:
    enum kindType { flag = 0, windsock = 1 };
    static const int segmentCount = 5;

    struct segment {
        dBodyID body = nullptr;
        dJointID joint = nullptr;
        simVector3 position;
        float radius = 0;
    };

    // Needs the physics world (g_dynamics); without one the flag has no chain and never moves.
    vxFlyingSite_flag(vxSiteHost* host, const std::string& name, const simVector3& position, float height, int kind);
    ~vxFlyingSite_flag() override;
    void update() override;
    std::string getTypeName() const override { return "vxFlyingSite_flag"; }

    // Rebuilds the cloth when the chain moved since the last build: a ribbon of two triangles
    // per pair of spine samples (flag), or a tube of ten sides (windsock).
    void buildCloth();
    // The pole, then the cloth lit by the sun like the rest of the site (lightingEffect, the
    // flag's material with the cloth texture, both sides drawn); no cloth while the effect is
    // not loaded or without a graphics device.
    void render();
    // The pole ("flagPole.geo" scaled to the height) on its foot ("flagBase.geo") at the
    // position, lit as the cloth is; nothing while the effect is not loaded.
    void renderPole();
    // The effect the pole, its foot and the cloth are lit with: "lighting_low.fx" (the shadow
    // pass gives it the shadow map's place whichever lighting effect the scene uses); null while
    // it is not loaded.
    simShaderEffect* lightingEffect() const;
    const simVector3& tip() const { return segments[segmentCount - 1].position; }

    std::string name;
    simVector3 position;
    float height = 0;
    int kind = flag;
    bool updated = false;
    float wavePhase = 0;
    std::string clothTextureName;
    std::vector<segment> segments;
    std::vector<simGeometryVertex> cloth;
    // The cloth's vertices as drawn (300 for a flag, 2400 for the windsock) and its material:
    // white specular, no ambient, eccentricity 0.25, the cloth texture.
    simVertexBuffer* clothBuffer = nullptr;
    std::unique_ptr<simMaterial> material;

private:
    vxSiteHost* host;
};
