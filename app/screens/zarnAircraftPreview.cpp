#include "app/screens/zarnAircraftPreview.h"

#include <algorithm>
#include <cmath>

#include <lua.hpp>

#include "app/screens/zarnAircraftEditor.h"
#include "app/screens/zarnAircraftSelection.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptArguments.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/manipulator.h"
#include "engine/scene/manipulatorManager.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simMaterialRecord.h"
#include "engine/scene/simOptreeNode.h"
#include "engine/scene/simProjectedBounds.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "engine/scene/simTextureLayer.h"
#include "platform/gfx/gfxDevice.h"

zarnAircraftPreviewState aircraftPreviewState;

void zarnAircraftPreviewState::resetOrientation() {
    yaw = dragStartYaw = -0.872639f;
    pitch = dragStartPitch = 0.436319f;
    dragStartMouseX = dragStartMouseY = 0;
    dragging = rotatedByUser = false;
}

void zarnAircraftPreviewState::clearPilot() {
    pilotGeometry.clear();
    pilotSize = 1.0f;
    for (float& p : pilotPosition) p = 0;
}

namespace zarnAircraftPreview {

namespace {

template <class T>
T* cached(const std::string& name) {
    return g_resources ? dynamic_cast<T*>(g_resources->getResource(name, true)) : nullptr;
}

uintptr_t effectHandle() {
    auto* effect = cached<simShaderEffect>("lighting_low.fx");
    if (!effect || !effect->hasCompiledEffect()) return 0;
    return reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(effect));
}

// Whether a layer is drawn in the preview: it has a texture and is no rotor disk.
bool drawnInPreview(const simTextureLayer& layer) {
    if (!layer.material || layer.material->textureNames.empty()) return false;
    const std::string& texture = layer.material->textureNames[0];
    return !texture.empty() && texture.find("rotorDisk") == std::string::npos;
}

// One pass over the model's drawn layers: the solid ones or the transparent ones. Rotor disks
// and layers without a texture are left out; the scheme replaces the texture named after the
// model.
void drawLayers(simGeometry& geometry, bool transparent, const std::string& model, uintptr_t scheme, uintptr_t effect) {
    simSceneRenderer* r = g_services.sceneRenderer;
    for (int n = 0; n < geometry.getNodeCount(); ++n) {
        simHeirachyNode* node = geometry.getNode(n);
        if (!node || !node->isDrawn()) continue;
        for (int l = 0; l < node->getLayerCount(); ++l) {
            simTextureLayer* layer = node->getLayer(l);
            if (!layer || !drawnInPreview(*layer)) continue;
            const std::string& texture = layer->material->textureNames[0];
            if ((layer->material->transparency > 0) != transparent) continue;
            const std::string stem = texture.size() > 4 ? texture.substr(0, texture.size() - 4) : texture;
            const bool named = !stem.empty() && model.find(stem) != std::string::npos;
            r->setState(simSceneRenderer::alphaBlend, 1);
            layer->render(named ? scheme : 0, nullptr, effect);
        }
    }
}

// Every vertex the preview draws, in the model's frame: the model's drawn layers and the pilot
// figure placed by its matrix.
template <class F>
void forEachDrawnVertex(const simGeometry& geometry, const simGeometry* pilot, const simMatrix& pilotWorld, F&& f) {
    auto walk = [&](const simGeometry& g, bool all, const simMatrix* world) {
        for (int n = 0; n < g.getNodeCount(); ++n) {
            simHeirachyNode* node = g.getNode(n);
            if (!node || !node->isDrawn()) continue;
            for (int l = 0; l < node->getLayerCount(); ++l) {
                simTextureLayer* layer = node->getLayer(l);
                if (!layer || (!all && !drawnInPreview(*layer))) continue;
                for (const auto& range : layer->ranges) {
                    if (!range->isDrawable()) continue;
                    const size_t end = std::min<size_t>(range->endVertex, g.bufferVertices.size());
                    for (size_t v = range->firstVertex; v < end; ++v) {
                        const simGeometryVertex& p = g.bufferVertices[v];
                        f(world ? simVec3TransformCoord(simVector3(p.x, p.y, p.z), *world) : simVector3(p.x, p.y, p.z));
                    }
                }
            }
        }
    };
    walk(geometry, false, nullptr);
    if (pilot) walk(*pilot, true, &pilotWorld);
}

// The vertical field of view of the preview (radians).
constexpr float previewFieldOfView = 0.5f;

// How far the camera stands from the model's centre so that the whole model, at every side the
// preview turns it to about the vertical axis and at the pitch it is seen from, lies inside a
// picture of that aspect: every point lies within the upright cylinder around the centre that
// holds the model, which the pitch tilts; its nearest point to the camera sets the largest
// scale of the picture.
float previewDistance(float horizontalRadius, float halfHeight, float pitch, float aspect) {
    const float c = std::fabs(std::cos(pitch)), s = std::fabs(std::sin(pitch));
    const float across = halfHeight * c + horizontalRadius * s;   // up the picture
    const float towards = halfHeight * s + horizontalRadius * c;  // towards the camera
    const float tanV = std::tan(previewFieldOfView / 2), tanH = tanV * aspect;
    // A few per cent of the frame left free around the model.
    return towards + 1.06f * std::max(horizontalRadius / tanH, across / tanV);
}

// For the layout check: the preview's frame (the viewport) and the screen rectangle the model
// and its pilot figure cover in it.
void traceModel(const simViewport& port, const simMatrix& view, const simMatrix& projection, const simGeometry& geometry,
                const std::string& model, const simGeometry* pilot, const simMatrix& pilotWorld) {
    simDrawTrace::add(simDrawTrace::view, "preview", port.x, port.y, port.x + port.width, port.y + port.height);
    simProjectedBounds bounds(view, projection, port);
    forEachDrawnVertex(geometry, pilot, pilotWorld, [&](const simVector3& p) { bounds.addPoint(p); });
    if (!bounds.empty()) simDrawTrace::add(simDrawTrace::model, model, bounds.x0, bounds.y0, bounds.x1, bounds.y1);
}

struct savedLight {
    simLight* light = nullptr;
    simColour diffuse, ambient, specular;
    simVector3 position, direction;
};

savedLight lightForPreview() {
    savedLight saved;
    saved.light = g_scene ? g_scene->lights.getFirstLight() : nullptr;
    simLight* l = saved.light;
    if (!l) return saved;
    saved.diffuse = l->diffuse;
    saved.ambient = l->ambient;
    saved.specular = l->specular;
    saved.position = l->position;
    saved.direction = l->direction;
    l->diffuse.set(255, 255, 255, 255);
    l->ambient.set(255, 100, 100, 100);
    l->specular.set(200, 255, 255, 255);
    l->position = simVector3(0, 1000, 500);
    l->setDirection(simVec3Normalize(simVector3(0, -1, -0.5f)));
    l->apply();
    return saved;
}

void restoreLight(const savedLight& saved) {
    simLight* l = saved.light;
    if (!l) return;
    l->diffuse = saved.diffuse;
    l->ambient = saved.ambient;
    l->specular = saved.specular;
    l->position = saved.position;
    l->setDirection(saved.direction);
    l->apply();
    l->updateMatrices();
}

void drawModel(simGuiElement& e, simGeometry& geometry, const std::string& model, bool selecting) {
    simRenderer* r = g_graphics->renderer;
    simSceneRenderer* scene = g_services.sceneRenderer;
    const double oldScale = geometry.scale;
    if (oldScale != 1.0) geometry.setScale(1.0);
    const simViewport port{float(e.getX() + 2), float(e.getY() + 2), float(std::max(1, e.getWidth() - 4)),
                           float(std::max(1, e.getHeight() - 4)), 0, 1};
    r->setViewport(e.getX() + 2, e.getY() + 2, e.getWidth() - 4, e.getHeight() - 4);
    r->clear(false, true, false);
    r->state->setState(simRenderState_depthFunction, 4);
    r->state->setState(simRenderState_depthWrite, 1);
    r->state->setState(simRenderState_backfaceCullMode, 0);
    r->state->setState(simRenderState_alphaBlend, 1);
    const simMatrix identity;
    r->setTransform(simTransform_world, &identity);

    zarnAircraftPreviewState& s = aircraftPreviewState;
    if (s.dragging && g_input && g_input->mouse) {
        s.yaw = s.dragStartYaw + (float(g_input->mouse->x) - s.dragStartMouseX) * 0.01f;
        s.pitch = s.dragStartPitch + (float(g_input->mouse->y) - s.dragStartMouseY) * 0.01f;
    } else if (!s.rotatedByUser && selecting) {
        s.yaw += float(s.autoRotateStopwatch.getElapsed()) * 0.00025f;
        s.autoRotateStopwatch.reset();
        s.autoRotateStopwatch.start();
    }
    simGeometry* pilot = s.pilotGeometry.empty() || s.pilotGeometry == "None" ? nullptr : cached<simGeometry>(s.pilotGeometry);
    const float k = s.pilotSize / 10;
    const simMatrix pilotWorld =
        simMatrixScaling(k, k, k) * simMatrixTranslation(s.pilotPosition[0], s.pilotPosition[1], s.pilotPosition[2]);

    // The camera looks at the centre of the model's box from as far as the whole model needs
    // (its drawn parts measured about that centre), through the frame's own aspect.
    const simVector3 c = geometry.bounds.centre;
    float horizontalRadius = 0, halfHeight = 0;
    forEachDrawnVertex(geometry, pilot, pilotWorld, [&](const simVector3& p) {
        horizontalRadius = std::max(horizontalRadius, std::hypot(p.x - c.x, p.z - c.z));
        halfHeight = std::max(halfHeight, std::fabs(p.y - c.y));
    });
    const float aspect = port.width / port.height;
    const float distance = std::max(1.0f, previewDistance(horizontalRadius, halfHeight, s.pitch, aspect));
    auto* camera = dynamic_cast<simCamera*>(scene->getCurrentCamera());
    const float zn = camera ? float(camera->nearDistance) : 1.0f, zf = camera ? float(camera->farDistance) : 100000.0f;
    // The scene camera's depth range, widened where the model would reach out of it.
    const float reach = horizontalRadius + halfHeight;
    const float nearest = std::min(zn, std::max(0.1f, (distance - reach) / 2)), farthest = std::max(zf, distance + 2 * reach);
    const simMatrix projection = simCamera::perspectiveFovRH(previewFieldOfView, aspect, nearest, farthest);
    r->setTransform(simTransform_projection, &projection);
    const simMatrix view = simMatrixTranslation(-c.x, -c.y, -c.z) * simMatrixRotationY(s.yaw) * simMatrixRotationX(s.pitch) *
                           simMatrixTranslation(0, 0, -distance);
    r->setTransform(simTransform_view, &view);
    if (simDrawTrace::current) traceModel(port, view, projection, geometry, model, pilot, pilotWorld);

    const savedLight saved = lightForPreview();
    g_graphics->setLightShaderGlobals();
    g_graphics->setObjectShaderGlobals();
    const uintptr_t effect = effectHandle();
    const zarnModelSelection& selection = zarnAircraftSelection::current();
    const uintptr_t scheme =
        selection.schemeName == "Default"
            ? 0
            : reinterpret_cast<uintptr_t>(static_cast<simTextureBinding*>(
                  cached<simTexture>(model + "#" + selection.schemeName + ".bmp")));
    // The sky the model's surfaces reflect.
    if (auto* cube = cached<simTexture>("previewCubemap.dds"))
        r->state->setState(simRenderState_texture1, static_cast<const simTextureBinding*>(cube));
    if (effect) {
        scene->setWorldTransform(identity);
        scene->setState(simSceneRenderer::vertexBuffer, scene->getVertexBufferState(geometry));
        drawLayers(geometry, false, model, scheme, effect);
        if (pilot) {
            scene->setWorldTransform(pilotWorld);
            pilot->render(nullptr, nullptr, effect);
            scene->setWorldTransform(identity);
            scene->setState(simSceneRenderer::vertexBuffer, scene->getVertexBufferState(geometry));
        }
        drawLayers(geometry, true, model, scheme, effect);
    }
    // The editor's centre-of-gravity marker, drawn with the preview's camera.
    r->setTransform(simTransform_view, &view);
    if (manipulatorManager* handles = manipulatorManager::get()) handles->renderAll();
    restoreLight(saved);
    g_graphics->setLightShaderGlobals();
    g_graphics->setObjectShaderGlobals();
    scene->setState(simSceneRenderer::material, 0);
    scene->setFullViewport();
    if (oldScale != 1.0) geometry.setScale(oldScale);
    r->setTransform(simTransform_world, &identity);
    if (camera) {
        r->setTransform(simTransform_view, &camera->view);
        r->setTransform(simTransform_projection, &camera->projection);
    }
}

// The mouse turns the model while a button is held over the picture of the modal dialog.
bool handleMouse(simGuiElement& e) {
    zarnAircraftPreviewState& s = aircraftPreviewState;
    simMouse* mouse = g_input ? g_input->mouse : nullptr;
    const simGuiElement* dialog = e.getParent();
    const bool modal = g_guiManager && dialog && static_cast<const simGuiElement*>(g_guiManager->modalDialog) == dialog;
    const bool inside = mouse && mouse->x >= e.getX() && mouse->x <= e.getX() + e.getWidth() && mouse->y >= e.getY() &&
                        mouse->y <= e.getY() + e.getHeight();
    if (!inside || !modal) {
        s.dragging = false;
        return false;
    }
    // The editor's centre-of-gravity marker under the mouse, or being dragged, takes the mouse:
    // a press there starts no turn of the model (the icon stays half-transparent).
    if (manipulator* marker = zarnAircraftEditor::marker(); marker && marker->isDragging()) return false;
    if (mouse->held[0] || mouse->held[1]) {
        if (!s.dragging) {
            s.dragging = s.rotatedByUser = true;
            s.dragStartMouseX = float(mouse->x);
            s.dragStartMouseY = float(mouse->y);
            s.dragStartYaw = s.yaw;
            s.dragStartPitch = s.pitch;
        }
    } else {
        s.dragging = false;
    }
    return true;
}

int renderPreview(lua_State* L) {
    simScriptArguments args(L);
    simGuiElement* e = g_guiManager ? g_guiManager->getElement(args.getString(0)) : nullptr;
    if (!e) return 0;
    const bool selecting = g_guiManager->getElement("dialogSelectAircraft") != nullptr;
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    const std::string model = zarnAircraftSelection::current().modelName;
    simGeometry* geometry = model.empty() ? nullptr : cached<simGeometry>(model + ".geo");
    if (geometry && r && r->state && g_services.sceneRenderer && geometry->hasVertexBuffer())
        drawModel(*e, *geometry, model, selecting);
    // The states of the 2-D pass again, as the GUI sets them before its elements draw.
    if (r && r->state && r->getDevice()) {
        simRendererState* st = r->state;
        st->setState(simRenderState_fogEnable, 0);
        st->setState(simRenderState_depthFunction, 8);
        st->setState(simRenderState_backfaceCullMode, 0);
        st->setState(simRenderState_alphaBlend, 1);
        st->setState(simRenderState_multisampleAntialias, 0);
        st->setState(simRenderState_lighting, 0);
        st->setState(simRenderState_textureFactorMode, 0);
        st->setState(simRenderState_shaderEffect, 0);
        for (int stage = simRenderState_texture1; stage <= simRenderState_texture2; ++stage)
            st->setState(stage, static_cast<const simTextureBinding*>(nullptr));
        st->setTextureFiltering(0, gfxTexF::point);
        st->setState(simRenderState_mipFilter, 0);
        st->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::clamp));
        st->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::clamp));
    }
    const bool over = handleMouse(*e);
    if (auto* pan = cached<simTexture>("icon_pan.bmp"); pan && r) {
        const float right = float(e->getX() + e->getWidth()), bottom = float(e->getY() + e->getHeight());
        r->drawRectangle({right - 32, bottom - 32}, {right, bottom}, over ? 0xFFFFFFFFu : 0x9BFFFFFFu,
                         static_cast<const simTextureBinding*>(pan));
    }
    return 0;
}

const simScriptFunction table[] = {
    {"func_renderAircraftPreview", &renderPreview, 1},
};

}  // namespace

std::vector<simScriptFunction> functions() { return {std::begin(table), std::end(table)}; }

}  // namespace zarnAircraftPreview
