/*
 * Keeps a light's colours, position and direction in step with two derived forms: the record sent
 * to the device as light 0, and the view matrices built from the same position and direction.
 * Setters refresh the forms they affect, so code that writes the fields directly has to call apply
 * or updateMatrices itself.
 */
#include "engine/scene/simLight.h"

#include <cmath>
#include <limits>

#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "platform/gfx/gfxDevice.h"
#include "engine/scene/simScene.h"

namespace {
// Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2.
gfxColourValue over255(const simColour& c) {
    return {c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f};
}
}  // namespace

simLight::simLight(const std::string& lightName, int lightType, const simVector3* pos, const simVector3* dir,
                   float first, float second, const simColour* diffuseColour, const simColour* specularColour,
                   const simColour* ambientColour)
    : simUpdateObject(false), simDeviceDependantObject(false), name(lightName), type(lightType),
      firstScalar(first), secondScalar(second) {
    if (pos) position = *pos;
    if (dir) direction = *dir;
    if (diffuseColour) diffuse = *diffuseColour;
    if (specularColour) specular = *specularColour;
    if (ambientColour) ambient = *ambientColour;
    // Replaces any direction passed in: a point light at (0, 10, 0) gets (0, -1, 0) once
    // normalized.
    if (type == pointLight) direction = -position;
    direction = simVec3Normalize(direction);
    apply();
    updateMatrices();
    if (g_scene) g_scene->lights.addLight(this);
}

simLight::~simLight() {
    if (g_graphics && g_scene) g_scene->lights.removeLight(this);
}

gfxColourValue simLight::getDiffuse() const { return over255(diffuse); }
gfxColourValue simLight::getAmbient() const { return over255(ambient); }
gfxColourValue simLight::getSpecular() const { return over255(specular); }

// The record is rebuilt from scratch and stays filled in even when there is no device to send it
// to.
void simLight::apply() {
    deviceLight = gfxLight();
    deviceLight.type = type == pointLight ? gfxLightType::point : gfxLightType::directional;
    deviceLight.position = position;
    deviceLight.direction = direction;
    // About the largest range whose square still fits in a float.
    deviceLight.range = std::sqrt(std::numeric_limits<float>::max());
    deviceLight.falloff = 1.0f;
    deviceLight.attenuation0 = deviceLight.attenuation1 = deviceLight.attenuation2 = 0.0f;
    deviceLight.diffuse = over255(diffuse);
    deviceLight.ambient = over255(ambient);
    float s = specular.red / 255.0f;
    deviceLight.specular = {s, s, s, s};
    gfxDevice* d = (g_graphics && g_graphics->renderer) ? g_graphics->renderer->getDevice() : nullptr;
    if (!d) return;
    d->setLight(0, deviceLight);
    d->lightEnable(0, enabled);
}

void simLight::updateMatrices() {
    // Moves the light's position to the origin first, which is why the look-at matrix uses a zero
    // eye point.
    simMatrix translation = simMatrixTranslation(-position.x, -position.y, -position.z);
    viewMatrix = translation * simMatrixLookAtLH(simVector3(0, 0, 0), -direction, simVector3(0, 1, 0));
    viewProjectionMatrix = viewMatrix * projectionMatrix;
}

void simLight::setDirection(const simVector3& d) {
    direction = simVec3Normalize(d);
    apply();
    updateMatrices();
}

// The device record holds no projection, so only the matrices need rebuilding.
void simLight::setProjection(const simMatrix& projection) {
    projectionMatrix = projection;
    updateMatrices();
}

void simLight::onDeviceReset() { resetPending = true; }

// Sends the light again only after a reset was noted; the matrices don't depend on the device and
// are left as they are.
void simLight::onDeviceRestore() {
    if (!resetPending) return;
    resetPending = false;
    apply();
}
