// What the model draws beyond its geometry's scene leaves: the pilot figure and the training
// undercarriage in the effects pass and into the shadow map, and the model itself drawn again
// into the binocular view's inset.
#include "app/model/zarnObject.h"
#include "engine/core/simResources.h"
#include "engine/render/simRenderBindings.h"
#include "engine/render/simRendererStateBlock.h"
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
    if (!geometry || !r || !visible || !geometry->hasVertexBuffer()) return;
    // Lit as the flight view lights the scene: without the scene's lighting effect nothing.
    const uintptr_t effect = sceneLightingEffect();
    if (!effect) return;
    simRendererStateBlock inset;
    const uintptr_t scheme = schemeTextureOf(modelSelection.modelName, modelSelection.schemeName);
    const std::string base = modelSelection.modelName + ".bmp";
    r->setState(simSceneRenderer::vertexBuffer, r->getVertexBufferState(*geometry));
    r->setState(simSceneRenderer::depthWrite, 1);
    r->setState(simSceneRenderer::depthFunction, 4);
    // Every drawn node at its current matrix, its first layer in its material with the paint
    // scheme's bitmap for the base paint: the opaque nodes first, the transparent or faded ones
    // over them.
    for (int pass = 0; pass < 2; ++pass) {
        r->setState(simSceneRenderer::alphaBlend, pass);
        for (int n = 0; n < geometry->getNodeCount() && n < int(nodeRecords.size()); ++n) {
            simHeirachyNode* node = geometry->getNode(n);
            if (!node || !node->isDrawn() || node->getLayerCount() == 0) continue;
            simTextureLayer* layer = node->getLayer(0);
            if (!layer || !layer->material) continue;
            const nodeRecord& record = nodeRecords[size_t(n)];
            const bool solid = layer->material->transparency <= 0 && record.colour.alpha == 255;
            if (solid != (pass == 0)) continue;
            simColour colour;
            colour.set(record.colour.alpha, 255, 255, 255);
            const auto& names = layer->material->textureNames;
            const uintptr_t texture = scheme && !names.empty() && names[0] == base ? scheme : 0;
            r->setWorldTransform(record.finalMatrix);
            layer->render(texture, &colour, effect);
        }
    }
}
