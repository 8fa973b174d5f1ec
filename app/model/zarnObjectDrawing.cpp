// What the model draws beyond its geometry's scene leaves: the pilot figure and the training
// undercarriage in the effects pass and into the shadow map, and the model itself drawn again
// into the binocular view's inset.
#include "app/model/zarnObject.h"
#include "engine/core/simResources.h"
#include "engine/render/simRenderBindings.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simMaterialRecord.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneLeafRenderable.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTextureLayer.h"
#include "engine/core/simEngineServices.h"

namespace {

simGeometry* trainingGearGeometry() {
    return g_resources ? dynamic_cast<simGeometry*>(g_resources->getResource("training_gear.geo", false)) : nullptr;
}

}  // namespace

void zarnObject::drawAttachments(uintptr_t effect) {
    simMatrix offset = simMatrixTranslation(float(visualOffset.x), float(visualOffset.y), float(visualOffset.z));
    simDynamicObjectBody* main = mainBody();
    // The pilot figure sits at its place in the first body's frame, scaled by its size.
    bool pilotPlaced = pilotPosition[0] != 0 || pilotPosition[1] != 0 || pilotPosition[2] != 0;
    if (pilotGeometry && pilotPlaced && main && main->renderMatrix) {
        float s = pilotPosition[3] / 10 * renderScale;
        simMatrix m = simMatrixScaling(s, s, s) *
                      simMatrixTranslation(pilotPosition[0] * renderScale, pilotPosition[1] * renderScale,
                                           pilotPosition[2] * renderScale) *
                      *main->renderMatrix * offset;
        pilotGeometry->renderAnimated(&m, 0, false, 0, nullptr, effect);
    }
    simDynamicObjectBody* gearParent = getBody("undercarriageParent");
    simGeometry* gear = trainingGearEnabled ? trainingGearGeometry() : nullptr;
    if (gear && gearParent && gearParent->renderMatrix) {
        float g = trainingGearScale;
        simMatrix m = simMatrixScaling(g, g, g) * *gearParent->renderMatrix * offset;
        gear->renderAnimated(&m, 0, false, 0, nullptr, effect);
    }
    // The streamers draw themselves once the competition modes make them.
}

void zarnObject::drawAttachmentShadows() {
    simDynamicObjectBody* gearParent = getBody("undercarriageParent");
    simGeometry* gear = trainingGearEnabled ? trainingGearGeometry() : nullptr;
    if (!gear || !gearParent || !gearParent->renderMatrix) return;
    float g = trainingGearScale;
    simMatrix m = simMatrixScaling(g, g, g) * *gearParent->renderMatrix;
    gear->renderAnimated(&m, 0, false, 0, nullptr, shadowPassEffect());
}

uintptr_t zarnObject::shadowPassEffect() {
    // The parts carry no effect of their own: they are drawn with the shadow pass's effect,
    // which writes their depth into the map as the pass does for the scene's casters.
    auto* shadow = g_resources ? dynamic_cast<simShaderEffect*>(g_resources->getResource("shadow.fx", false)) : nullptr;
    return shadow && shadow->hasCompiledEffect() ? reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(shadow))
                                                 : 0;
}

uintptr_t zarnObject::sceneLightingEffect() {
    if (!g_scene || !g_resources) return 0;
    auto* lighting = dynamic_cast<simShaderEffect*>(g_resources->getResource(g_scene->shadower.lightingEffect, false));
    if (!lighting || !lighting->hasCompiledEffect()) return 0;
    return reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(lighting));
}

uintptr_t zarnObject::schemeTextureOf(const std::string& model, const std::string& scheme) {
    if (scheme == "Default" || !g_resources) return 0;
    // The renderer's texture state holds the texture's binding, which is not the first base of a
    // texture: the resource is converted to it before it becomes an integer (a resource of that
    // name that is not a texture gives none).
    auto* texture = dynamic_cast<simTextureBinding*>(g_resources->getResource(model + "#" + scheme + ".bmp", false));
    return reinterpret_cast<uintptr_t>(texture);
}

void zarnObject::drawInBinocularView() {
    simSceneRenderer* r = g_services.sceneRenderer;
    if (!geometry || !r || !visible) return;
    // The model is drawn as the scene's passes draw it in the flight view: each leaf with the
    // renderer states it took when it was made (its material, paint-scheme texture, effect and
    // lighting), its colour and its current matrix. Drawing the nodes again with the scene's
    // lighting effect lit them by the materials' colours instead, and the inset showed the model
    // darker than the flight view. Opaque leaves first, then the blended ones over them.
    for (int list = 0; list < 2; ++list) {
        for (simSceneLeaf* leaf : leaves) {
            if (leaf->renderList != list || leaf->kind != 0 || !leaf->renderable || leaf->colour.alpha <= 0) continue;
            for (int id = 0; id < simSceneRenderer::recordedStates; ++id) r->setState(id, leaf->states[id]);
            if (leaf->textureOverride) r->setState(simSceneRenderer::texture0, leaf->textureOverride);
            r->setState(simSceneRenderer::alphaBlend, list);
            if (r->getState(simSceneRenderer::shaderEffect)) r->setEffectUserValue(leaf->userValue);
            r->setWorldTransform(leaf->finalMatrix);
            leaf->renderable->render(&leaf->colour);
        }
    }
    r->setState(simSceneRenderer::shaderEffect, 0);
    r->setState(simSceneRenderer::alphaBlend, 0);
}
