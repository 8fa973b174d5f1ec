#pragma once
#include <string>

#include "engine/core/simColour.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simUpdateObject.h"
#include "engine/render/simDeviceDependantObject.h"
#include "engine/render/simRenderBindings.h"
#include "platform/gfx/gfxTypes.h"
#include "platform/gfx/math/simMatrix.h"

// A point or directional light: the device's fixed-function light 0, the light the effects
// see (the scene's first light) and the light the shadow pass looks from (its view and
// view-projection matrices). It joins the scene's light list while it exists.
class simLight : public simUpdateObject,
                 public simDeviceDependantObject,
                 public simSafeDeleteObject,
                 public simLightBinding {
public:
    enum lightType { pointLight = 0, directionalLight = 1 };

    // A point light's direction is the negated position. Colours default to (0, 0, 0, 255)
    // where none is given.
    simLight(const std::string& name, int type, const simVector3* position, const simVector3* direction,
             float firstScalar, float secondScalar, const simColour* diffuse, const simColour* specular,
             const simColour* ambient);
    ~simLight() override;
    std::string getTypeName() const override { return "simLight"; }
    void update() override {}
    void onDeviceReset() override;
    void onDeviceRestore() override;

    // Fills the device light record and sets it as light 0, enabled or disabled by the flag.
    void apply();
    void updateMatrices();
    void setDirection(const simVector3& direction);
    void setProjection(const simMatrix& projection);

    // simLightBinding
    simVector3 getPosition() const override { return position; }
    simVector3 getDirection() const override { return direction; }
    gfxColourValue getDiffuse() const override;
    gfxColourValue getAmbient() const override;
    gfxColourValue getSpecular() const override;
    simMatrix getViewMatrix() const override { return viewMatrix; }
    simMatrix getViewProjectionMatrix() const override { return viewProjectionMatrix; }

    std::string name;
    int type = pointLight;
    simVector3 position;
    simVector3 direction;
    simColour diffuse, ambient, specular;
    float firstScalar = 0, secondScalar = 0;  // kept for the light's owner
    bool enabled = true;
    gfxLight deviceLight;
    simMatrix viewMatrix, projectionMatrix, viewProjectionMatrix;

private:
    bool resetPending = false;
};
