#include "app/model/zarnObject.h"

#include <lua.hpp>

#include <cmath>

#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelType.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/core/simEngineServices.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/physics/simDynamicObjectComponent.h"
#include "engine/physics/simDynamicObjectJoint.h"
#include "engine/physics/simDynamicObjectShape.h"
#include "engine/physics/simDynamicReactionObject.h"
#include "engine/physics/simDynamics.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simMaterialRecord.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneGeometryNode.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/time/platformClock.h"

using simDynamicMath::mat4;
using simDynamicMath::vec3;

namespace {
constexpr double pi = 3.1415;

// The renderer states a model's scene leaves are made with, before each layer's material sets
// its own (textures, material, mip filter, texture factor, blending, effect): no ambient
// colour, depth written and tested "less or equal", no fog, no culling, lighting off, and none
// of what another drawing left (textures, effect, blend mode, stencil, view matrix, alpha
// blending).
struct zarnModelLeafState {
    int id;
    uintptr_t value;
};
const zarnModelLeafState modelLeafStates[] = {
    {simRenderState_ambientColour, 0},    {simRenderState_depthWrite, 1},       {simRenderState_depthFunction, 4},
    {simRenderState_fogEnable, 0},        {simRenderState_backfaceCullMode, 0}, {simRenderState_lighting, 0},
    {simRenderState_texture0, 0},         {simRenderState_texture1, 0},         {simRenderState_texture2, 0},
    {simRenderState_texture3, 0},         {simRenderState_texture4, 0},         {simRenderState_texture5, 0},
    {simRenderState_shaderEffect, 0},     {simRenderState_blendMode, 0},        {simRenderState_viewMatrix, 0},
    {simRenderState_stencilMode, 0},      {simRenderState_textureFactorMode, 0}, {simRenderState_textureFactorAlpha, 0},
    {simRenderState_alphaBlend, 0},
};
}  // namespace

zarnObject::zarnObject() : simDynamicObject(true), sceneVisual(this) {}

void zarnObject::createStreamers() {
    streamersCreated = true;
    zarnModelHost::current().createStreamers(*this);
}

zarnObject::~zarnObject() {
    simLog("Destroying model...");
    zarnModelHost& host = zarnModelHost::current();
    host.removeFromFlightRecorder(this);
    if (host.getModel(index) == this) host.setModel(index, nullptr);
    if (loaded && g_scriptManager) {
        lua_State* L = g_scriptManager->getState();
        lua_getglobal(L, "objectList");
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            lua_rawseti(L, -2, index);
        }
        lua_pop(L, 1);
    }
    // The model's sounds end with it, then its streamers, its ground ray, its smoke puffs and the
    // wakes and ripples it left on the water go.
    for (auto& holder : sounds)
        if (holder->handle) holder->handle->stop();
    sounds.clear();
    host.removeStreamers(*this);
    if (groundRay) dGeomDestroy(groundRay);
    groundRay = nullptr;
    delete groundRayReaction;
    groundRayReaction = nullptr;
    host.removeParticlesOf(this);
    simLog("done\n");
    // The physics parts go before the geometry node views (members of this class, destroyed
    // before the physics base) that their shapes and components read: bodies first (their shapes
    // let go of the components), then the joints and the components.
    for (auto* b : bodies) delete b;
    bodies.clear();
    for (auto* j : joints) delete j;
    joints.clear();
    for (auto* c : components) delete c;
    components.clear();
    pendingComponents.clear();
}

// ---------------------------------------------------------------------------------------------
// Script table access

bool zarnObject::_pushTypeTable() {
    return g_scriptManager && zarnModelType::push(g_scriptManager->getState(), modelSelection.modelName);
}

bool zarnObject::_callTypeFunction(const std::string& field, const std::vector<double>& arguments) {
    return g_scriptManager && zarnModelType::call(g_scriptManager->getState(), modelSelection.modelName, field,
                                                  arguments) == zarnModelType::callResult::done;
}

// ---------------------------------------------------------------------------------------------
// Set-up

simSceneGeometryNode* zarnObject::physicsNode(simHeirachyNode* node) {
    if (!node) return nullptr;
    for (auto& n : physicsNodes)
        if (n->getNode() == node) return n.get();
    physicsNodes.push_back(std::make_unique<simSceneGeometryNode>(node));
    return physicsNodes.back().get();
}

std::string zarnObject::basePaintTexture() const {
    // The model's name + ".bmp", unless a material's first texture is named after (a part of)
    // the model's name: then that texture, the last such material deciding.
    std::string base = modelSelection.modelName + ".bmp";
    if (!geometry) return base;
    for (size_t i = 0; i < geometry->materials.size(); ++i) {
        simMaterialRecord* record = geometry->getMaterial(int(i));
        simMaterial* material = record ? record->drawing.get() : nullptr;
        auto* first = material ? dynamic_cast<const simResource*>(material->getTexture(0)) : nullptr;
        if (!first) continue;
        std::string stem = utils::getFileName(first->getName());
        if (size_t dot = stem.rfind('.'); dot != std::string::npos) stem.erase(dot);
        if (!stem.empty() && modelSelection.modelName.find(stem) != std::string::npos) base = first->getName();
    }
    return base;
}

void zarnObject::initialise(float factor) {
    simLog("  Initialising model...");
    renderScale = scale * factor;
    trainingGearScale = renderScale * 0.75f;
    if (trainingGearEnabled) startSpot.position.y += 12 * trainingGearScale;
    yaw = float(startSpot.angles[0] + pi);
    pitch = startSpot.angles[1];
    if (yaw > pi) yaw -= float(2 * pi);
    if (yaw < -pi) yaw += float(2 * pi);
    heading = -yaw;
    if (heading > 6.283) heading -= 6.283;
    if (heading < 0) heading += 6.283;

    if (geometry) geometry->setScale(modelInfo.geometryScale != 0 ? modelInfo.geometryScale : renderScale);
    cameraTargetDistance = zoomAddition;
    position = startSpot.position;
    linearVelocity = vec3(0.01f, 0.01f, 0.01f);
    visual = &sceneVisual;
    mat4 placed = simDynamicMath::translationMatrix(position);

    if (geometry) {
        // The leaves and the per-node matrices are made once: bodies made since the first call
        // move these matrices, and a second set of leaves would draw the model twice.
        if (nodeMatrices.empty()) {
            // The chosen paint scheme: the leaves take the textures the materials hold when
            // they are made, so the scheme bitmap stands in for the model's base paint while
            // they are made and the base paint is put back afterwards (the geometry is shared
            // with other models and the preview, which keep their own paint).
            const std::string base = basePaintTexture();
            // A scheme bitmap that is not a loaded texture replaces nothing: the model keeps its
            // own paint rather than losing it.
            std::string scheme = modelSelection.schemeName != "Default"
                                     ? modelSelection.modelName + "#" + modelSelection.schemeName + ".bmp"
                                     : std::string();
            if (!scheme.empty() && !(simMaterial::findTexture && simMaterial::findTexture(scheme))) scheme.clear();
            if (!scheme.empty()) geometry->replaceTexture(base, scheme);
            // Materials with a glow value make glowing leaves (a model's lights at dusk).
            if (g_scene) {
                // Each leaf keeps the renderer states current when it is made and is drawn with
                // them: the model sets its own first (depth tested and written, no fog, no
                // culling, no ambient colour, nothing of the last drawing's textures, effect or
                // blending), so that no leaf takes what the loading screen or a menu left.
                // The frame's states come back when the leaves are made.
                simRendererStateBlock leafStates;
                if (simSceneRenderer* r = g_services.sceneRenderer)
                    for (const auto& v : modelLeafStates) r->setState(v.id, v.value);
                // Lit by the sun as the rest of the scene is: the leaves carry the scene's
                // lighting effect (swapped in the scene's tree when the shadow quality changes).
                geometry->createSceneLeaves(g_scene, this, &placed, sceneLightingEffect(), true, true);
            }
            if (!scheme.empty()) geometry->replaceTexture(scheme, base);
            if (nodeMatrices.empty()) setNodeCount(geometry->getNodeCount());
        }
    }
    markChanged(0);
    zarnModelHost::current().addToFlightRecorder(this);
    simLog("done\n");
}

// ---------------------------------------------------------------------------------------------
// The step

void zarnObject::_refreshKinematics() {
    simDynamicObjectBody* main = mainBody();
    if (!main) return;
    position = main->getPosition();
    linearVelocity = main->getLinearVelocity();
    speed = linearVelocity.length();
    // The body's rotation after the last step (the drawn one is interpolated between steps).
    orientation = main->currentRotation;
    inverseOrientation = simDynamicMath::inverseRotation(main->currentRotation);
    forward = simDynamicMath::transformNormal(vec3(0, 0, 1), orientation);
    upVector = simDynamicMath::transformNormal(vec3(0, 1, 0), orientation);
    if (main->renderMatrix) renderMatrix = *main->renderMatrix;
    // The heading of the first body, as the yaw the script and the camera read.
    yaw = float(std::atan2(forward.x, forward.z));
}

void zarnObject::prepareForRender() { animateNodes(); }

void zarnObject::onInvalidState() {
    // The physics world found a body of this model with a position or velocity that is not a
    // number. The model's bodies leave the world's steps at once (a step would spread the
    // value through the model's joints into its rotations, which the physics library refuses by
    // ending the program), and the model is built again at its start (the plain host only
    // removes it). The log tells of it; no message box stops the flight, which goes on.
    if (isQueued()) return;
    disable();
    simLog("ERROR (zarnObject): the model's physics state became invalid; the model is reset\n");
    zarnModelHost::current().destroyModelInSlot(index);
}

void zarnObject::preStep() {
    if (!(g_application && g_application->isPausedOrHeld())) {
        inContact = false;
        touched = false;
        simDynamicObjectBody* main = mainBody();
        if (groundRay && main) {
            vec3 p = main->getPosition();
            dGeomRaySet(groundRay, p.x, p.y, p.z, 0, -1, 0);
            groundHit.y = -10000;
        }
    }
    simDynamicObject::preStep();
}

void zarnObject::postStep() {
    simDynamicObject::postStep();
    runShapeCrashFunctions();
    // The flattened copy of the model that the planar shadow pass draws: along the sun (its
    // position taken as a direction) onto the level plane through the ground ray's last hit.
    if (simLight* sun = g_scene ? g_scene->lights.getFirstLight() : nullptr) {
        const simVector3 toSun = sun->getPosition();
        planarShadowMatrix = simMatrixShadow(simVector4(toSun.x, toSun.y, toSun.z, 0),
                                             simPlaneFromPointNormal(simVector3(float(groundHit.x), float(groundHit.y),
                                                                                float(groundHit.z)),
                                                                     simVector3(0, 1, 0)));
    }
    stepped = true;
    networking.update();
    if (groundRay && groundHit.y > -10000) {
        float target = -(groundInfo.depthOffset * renderScale * 0.333f);
        double dt = g_application ? 1000.0 / g_application->getFixedStepRate() : 10.0;
        visualOffset.y += float((target - visualOffset.y) * std::min(1.0, 0.01 * dt));
    }
}

void zarnObject::groundRayCallback(intptr_t value, simDynamicReactionObject*, const simCollisionInfo& info) {
    auto* model = reinterpret_cast<zarnObject*>(value);
    if (info.position.y >= model->groundHit.y) {
        model->groundHit = info.position;
        model->groundInfo = info;
    }
}

vec3 zarnObject::getPosition() const {
    simDynamicObjectBody* main = mainBody();
    return main ? main->drawnPosition : vec3();
}

void zarnObject::applyTrainingLocks() {
    zarnModelHost& host = zarnModelHost::current();
    int mode = host.getTrainingMode();
    if (mode != 1 && mode != 3) return;
    // holdX, holdY, holdZ, lockX, lockY, lockZ for setups 0..3 and any other setup.
    static const bool hover[5][6] = {
        {1, 1, 0, 0, 1, 1}, {0, 1, 1, 1, 1, 0}, {0, 1, 0, 1, 0, 1}, {0, 1, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 0}};
    static const bool torque[5][6] = {
        {1, 0, 1, 1, 1, 1}, {1, 0, 0, 0, 1, 1}, {0, 0, 1, 1, 1, 0}, {1, 0, 1, 1, 0, 1}, {0, 0, 0, 0, 0, 0}};
    int setup = host.getTrainingSetup(mode);
    const bool* row = (mode == 1 ? hover : torque)[setup >= 0 && setup <= 3 ? setup : 4];
    setSuspended(row[0], row[1], row[2]);
    setRotationLocks(row[3], row[4], row[5]);
}

void zarnObject::crash(int kind) {
    crashKind = kind;
    breakObject(0);
}

void zarnObject::placeForLaunch(float height) {
    if (category != 2 || crashed) return;
    vec3 p = position + vec3(0, height, 0);
    setPosition(p.x, p.y, p.z, true);
    simDynamicObject::setLinearVelocity(vec3(0, 0, 1500), true);
}
