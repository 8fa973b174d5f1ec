#include "app/core/zarnGraphics.h"

#include <memory>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnViewOptions.h"
#include "engine/core/simOptions.h"
#include "app/model/vxModelSmokeList.h"
#include "app/model/vxModelSmokeParticle.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneCameras.h"
#include "engine/scene/simShaderEffect.h"

zarnGraphics* g_zarnGraphics = nullptr;

namespace {

simSceneCameras* graphicsSceneCameras() {
    return g_services.cameraHost ? g_services.cameraHost->getSceneCameras() : nullptr;
}

}  // namespace

// The window and display mode are placeholders: createSystems applies the window options
// right after the systems exist.
namespace {

// The window starts at the options' size, frame limiter and antialiasing when they are loaded,
// so that applying the options afterwards needs no device reset (a reset restores every
// resource of the device, a large part of the start-up time); 800 x 600 without them.
float startWidth() { return g_options ? float(g_options->default_windowSize_x) : 800.0f; }
float startHeight() { return g_options ? float(g_options->default_windowSize_y) : 600.0f; }
bool startVsync() { return g_options && g_options->default_vsync; }
bool startAntialiasing() { return g_options && g_options->default_antialiasing; }

}  // namespace

zarnGraphics::zarnGraphics()
    : simGraphics(0, 0, startWidth(), startHeight(), 800, 600, 60, false, startVsync(), startAntialiasing(), 2, 1, 1) {
    g_zarnGraphics = this;
    // The window, the pilots' views and the overlay's notices, first in the view's placement.
    viewLayout.join([this](zarnViewLayout::scene& scene) { reportOverlay(scene); }, nullptr);
    viewLayout.locateModels = [this](zarnViewLayout::scene& scene) {
        for (size_t i = 0; i < scene.views.size(); ++i)
            scene.views[i].hasModel = followedRectangle(int(i), scene.views[i].model);
    };
    if (g_options) smokeParticles().particleQuality = g_options->default_particleQuality;
    if (renderer && renderer->state)
        smokeVertexBuffer = new simVertexBuffer(smokeVertexCount, int(sizeof(smokeVertex)), smokeVertexFormat, true,
                                                false, false);
}

zarnGraphics::~zarnGraphics() {
    delete smokeVertexBuffer;
    smokeVertexBuffer = nullptr;
    if (g_zarnGraphics == this) g_zarnGraphics = nullptr;
    smokeParticles().clear();
}

void zarnGraphics::printTypeName() const { simLog("zarnGraphics"); }

vxModelSmokeList& zarnGraphics::smokeParticles() const { return vxModelSmokeList::current(); }

vxFlyingSite* zarnGraphics::flyingSite() const {
    return g_zarnServices.getFlyingSite ? g_zarnServices.getFlyingSite() : nullptr;
}

vxWeather* zarnGraphics::weather() const { return g_zarnServices.getWeather ? g_zarnServices.getWeather() : nullptr; }

// ---------------------------------------------------------------------------------------------
// Per step: the smoke puffs

void zarnGraphics::update() {
    updateDeltaTime();
    vxModelSmokeList& list = smokeParticles();
    if (g_options) list.particleQuality = g_options->default_particleQuality;
    if (g_application && g_application->isPausedOrHeld()) return;
    simDynamicMath::vec3 w = zarnModelHost::current().getWindAt(simDynamicMath::vec3(0, 0, 0));
    const float wind[3] = {float(w.x), float(w.y), float(w.z)};
    list.step(float(deltaTime), wind);
}

vxModelSmokeParticle* zarnGraphics::addSmokeParticle(vxModelSmokeParticle* puff) {
    vxModelSmokeList& list = smokeParticles();
    if (g_options) list.particleQuality = g_options->default_particleQuality;
    return list.add(std::unique_ptr<vxModelSmokeParticle>(puff));
}

void zarnGraphics::removeParticlesOf(const void* owner) {
    smokeParticles().removeParticlesOf(owner);
    if (vxFlyingSite* site = flyingSite()) site->water.removeModelEffects(owner);
}

// ---------------------------------------------------------------------------------------------
// Frame hooks

void zarnGraphics::onCameraPassStart(const simMatrix* passMatrix) {
    simGraphics::onCameraPassStart(passMatrix);
    // The site draws the modes' ground markings in its own pass, before its flags.
    if (vxFlyingSite* site = flyingSite()) site->render();
}

void zarnGraphics::onNodePassEnd(const simMatrix* passMatrix) {
    simGraphics::onNodePassEnd(passMatrix);
    keepingStates(extras.recorderModelsPass1, passMatrix);
}

void zarnGraphics::onOpaquePassEnd(const simMatrix* passMatrix) {
    simGraphics::onOpaquePassEnd(passMatrix);
    keepingStates(extras.competitionObjects);
    // The models' extras (pilot figure, training gear) lit and shadowed as the models are.
    simShaderEffect* lighting = g_zarnApplication ? g_zarnApplication->getLightingEffect() : nullptr;
    uintptr_t effect = lighting && lighting->hasCompiledEffect()
                           ? reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(lighting))
                           : 0;
    for (int slot = 0; slot < 8; ++slot)
        if (zarnObject* model = zarnModelHost::current().getModel(slot))
            keepingStates([model, effect] { model->drawAttachments(effect); });
    keepingStates(extras.streamers, passMatrix);
    keepingStates([this] { renderSmoke(); });
    if (vxFlyingSite* site = flyingSite()) keepingStates([site] { site->water.renderWakes(); });
}

void zarnGraphics::onSortedPassEnd(const simMatrix* passMatrix) {
    simGraphics::onSortedPassEnd(passMatrix);
    keepingStates(extras.recorderModelsPass2, passMatrix);
}

void zarnGraphics::onShadowCastersEnd() {
    simGraphics::onShadowCastersEnd();
    keepingStates(extras.recorderPlayback);
    keepingStates(extras.streamerShadows);
    for (int slot = 0; slot < 8; ++slot)
        if (zarnObject* model = zarnModelHost::current().getModel(slot))
            keepingStates([model] { model->drawAttachmentShadows(); });
    keepingStates(extras.competitionShadows);
}

void zarnGraphics::onPlanarShadowsMarked(const simLight* light) {
    simGraphics::onPlanarShadowsMarked(light);
    keepingStates(extras.recorderPlaybackPass, light);
}

void zarnGraphics::onGlowSourcesStart() {
    simGraphics::onGlowSourcesStart();
    if (vxFlyingSite* site = flyingSite()) site->renderSunGlow();
}

void zarnGraphics::onShadowCastersCollected(const std::vector<const simBoundingBox*>& casterBoxes) {
    simGraphics::onShadowCastersCollected(casterBoxes);
    // The engine hands its list read-only; the application's casters join it here.
    auto& boxes = const_cast<std::vector<const simBoundingBox*>&>(casterBoxes);
    if (extras.recorderCasters) extras.recorderCasters(boxes);
    // Each model's training gear adds its box. The engine's list holds pointers, so the boxes
    // live in the graphics object until the next collection.
    trainingGearBoxes.clear();
    for (int slot = 0; slot < 8; ++slot)
        if (zarnObject* model = zarnModelHost::current().getModel(slot)) model->addTrainingGearBounds(trainingGearBoxes);
    for (const simBoundingBox& box : trainingGearBoxes) boxes.push_back(&box);
    if (extras.streamerCasters) extras.streamerCasters(boxes);
    if (extras.competitionCasters) extras.competitionCasters(boxes);
}

void zarnGraphics::redraw() {
    if (!renderer || !window || !renderer->state || window->state == 0) return;
    if (!renderer->state->deviceValid && !renderer->handleLostDevice()) return;
    renderer->state->setState(simRenderState_viewportCamera, static_cast<const simCameraBinding*>(nullptr));
    // A site's panorama with all its pictures covers the whole view: only depth and stencil
    // are cleared then. Without a site, or with pictures missing, the picture is cleared too,
    // so that no earlier frame (a menu, a dialog) stays where the panorama does not draw.
    const vxFlyingSite* site = flyingSite();
    renderer->beginScene(!site || !site->panoramaCoversView(), true, true);
    renderFrame(false, false);
    renderer->endScene(false, nullptr);
}

void zarnGraphics::onGuiRenderStart() {
    simGraphics::onGuiRenderStart();
    renderOverlay();
}

void zarnGraphics::onGuiRenderEnd() {
    simGraphics::onGuiRenderEnd();
    keepingStates(extras.quickMenu);
}

// ---------------------------------------------------------------------------------------------
// Split-screen viewports

bool zarnGraphics::splitScreenViewport(int i, int n, bool sideBySide, float w, float h, float out[4]) {
    // x, y, width, height as fractions of the render size (0 and 1: whole).
    static const float layouts[5][4][4] = {
        {},
        {{0, 0, 1, 1}},
        {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f}},
        {{0, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    if (n < 1 || n > 4 || i < 0 || i >= n) return false;
    const float* l = layouts[n][i];
    float side[4] = {i == 0 ? 0.0f : 0.5f, 0, 0.5f, 1};
    if (n == 2 && sideBySide) l = side;
    out[0] = l[0] * w;
    out[1] = l[1] * h;
    out[2] = l[2] >= 1 ? 0 : l[2] * w;  // 0: the whole width
    out[3] = l[3] >= 1 ? 0 : l[3] * h;
    return true;
}

void zarnGraphics::arrangeViewports() {
    simGraphics::arrangeViewports();
    simSceneCameras* list = graphicsSceneCameras();
    if (!list || !window) return;
    int n = list->getCount();
    bool sideBySide = zarnViewOptions::read().splitScreenSideBySide;
    for (int i = 0; i < n; ++i) {
        float v[4];
        if (!splitScreenViewport(i, n, sideBySide, window->renderWidth, window->renderHeight, v)) return;
        if (simCamera* c = list->getCamera(i)) c->setViewport(v[0], v[1], v[2], v[3]);
    }
}
