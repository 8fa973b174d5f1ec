#include "app/widgets/vxBinoculars.h"

#include <algorithm>
#include <cmath>

#include "app/core/zarnApplication.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/model/zarnObject.h"
#include "app/widgets/vxInstrumentFeed.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simProjectedBounds.h"

vxBinoculars* g_binoculars = nullptr;

vxBinoculars::vxBinoculars()
    : vxWidget(vxRecordIn(&zarnOptions::default_binoculars_position,
                          &zarnOptions::default_binoculars_size,
                          &zarnOptions::default_binoculars_dockPosition,
                          &zarnOptions::default_showBinoculars, "gui_menu_view_binoculars"),
               {100, 72}, {512, 368.64f}) {
    simLog("Initializing binoculars...");
    g_binoculars = this;
    resizeMode = 2;
    frameStyle = 1;
    hasCloseButton = true;
    simLog("done\n");
}

vxBinoculars::~vxBinoculars() {
    simLog("De-Initializing binoculars...");
    if (g_binoculars == this) g_binoculars = nullptr;
    simLog("done\n");
}

void vxBinoculars::loadResources() {
    if (!beginLoading()) return;
    loadInto("vxBinoculars", "textures/binoculars", {"binoculars_main.bmp"}, "noCompression | noMipmaps");
    mainTexture = findTexture("binoculars_main.bmp");
}

void vxBinoculars::releaseResources() {
    mainTexture = nullptr;
    releaseCollection("vxBinoculars");
}

namespace {

// The inset's backdrop (ARGB): a soft grey-blue.
constexpr uint32_t insetBackdrop = 0xFF8096B0u;

// Whether the bounds lie inside the viewport, a few pixels clear of its edges.
bool insidePort(const simProjectedBounds& b, const simViewport& port) {
    const float clear = 3;
    return !b.empty() && b.x0 >= port.x + clear && b.y0 >= port.y + clear && b.x1 <= port.x + port.width - clear &&
           b.y1 <= port.y + port.height - clear;
}

}  // namespace

bool vxBinoculars::viewFor(const simVector3& p, float s, const simMatrix& R, simMatrix& view, float distance) {
    if (!(s > 0) || !std::isfinite(s) || !std::isfinite(1 / s) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
        !std::isfinite(p.z))
        return false;
    simMatrix rotation = R;
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0;
    view = simMatrixTranslation(-p.x, -p.y, -p.z) * rotation * simMatrixScaling(1 / s, 1 / s, 1 / s) *
           simMatrixTranslation(0, 0, -distance);
    return true;
}

void vxBinoculars::draw() {
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    zarnCamera* camera = vxWidgetScene::camera();
    zarnCameraTrackingTarget* target = camera ? camera->getTrackingTarget() : nullptr;
    drewTarget = false;
    // The caption stands clear above the bottom move arrow (span x 0.067 long, 5 pixels inside the
    // edge), which the hovered frame shows at the middle of the bottom edge.
    simFont* small = g_guiManager ? g_guiManager->getFont("simGuiFontId_small") : nullptr;
    gfxRect caption{};
    if (small) small->getTextRect("Binocular view", -1, caption);
    const float span = std::min(std::max(std::min(w, h), 100.0f), 250.0f);
    const float captionY = y + h - 7 - span * 0.067f - float(caption.bottom) / 2;
    if (r && r->state && target) {
        // The inset's transforms and states are its own; the caption and the frame are drawn
        // with the frame's.
        simRendererStateBlock inset(r->state);
        // The inset: inside the frame's 3-pixel border, and ending 2 pixels above the caption so
        // that the model is never drawn behind it (where the caption would be lost in its paint).
        const float insetX = x + 3, insetY = y + 3, insetW = w - 6;
        const float insetH = std::max(1.0f, std::floor(captionY - float(caption.bottom) / 2) - 2 - insetY);
        // On the opaque body a haze as light as a sky's: the model's dark parts (its wheels and
        // legs) stand out of it as its light ones do, as against the sky the pilot sees it in.
        r->drawRectangle({insetX, insetY}, {insetX + insetW, insetY + insetH}, insetBackdrop, nullptr);
        r->setViewport(int(insetX), int(insetY), int(insetW), int(insetH));
        r->clear(false, true, false);
        const simMatrix identity;
        r->setTransform(simTransform_world, &identity);
        const simMatrix projection = simCamera::perspectiveFovRH(0.47995138f, insetW / insetH, 1, 1000);
        r->setTransform(simTransform_projection, &projection);
        g_graphics->setLightShaderGlobals();
        g_graphics->setObjectShaderGlobals();
        auto* modelTarget = dynamic_cast<zarnModelCameraTarget*>(target);
        for (int slot = 0; slot < 8 && modelTarget && g_zarnApplication; ++slot) {
            zarnObject* model = g_zarnApplication->getModel(slot);
            if (!model || model != modelTarget->getModel()) continue;
            const simDynamicMath::vec3 p = model->getPosition();
            simMatrix view;
            float s = model->geometry ? float(model->geometry->scale) : 0;
            const simVector3 at(float(p.x), float(p.y), float(p.z));
            if (!viewFor(at, s, camera->getOrientationMatrix(), view)) continue;
            // 200 units away as a rule; a model too large to show whole from there (a large span
            // seen from below, a long fuselage seen from above) stands back until all of it lies
            // inside the inset, rather than being cut by its edges.
            const simViewport port{insetX, insetY, insetW, insetH, 0, 1};
            float distance = 200;
            simProjectedBounds bounds = zarnGraphics::drawnBounds(*model, view, projection, port);
            for (int step = 0; step < 8 && !bounds.empty() && !insidePort(bounds, port); ++step) {
                const float cx = insetX + insetW / 2, cy = insetY + insetH / 2;
                const float reach = std::max({(cx - bounds.x0) / (insetW / 2 - 3), (bounds.x1 - cx) / (insetW / 2 - 3),
                                              (cy - bounds.y0) / (insetH / 2 - 3), (bounds.y1 - cy) / (insetH / 2 - 3)});
                distance *= std::max(1.05f, std::min(reach * 1.02f, 4.0f));
                viewFor(at, s, camera->getOrientationMatrix(), view, distance);
                bounds = zarnGraphics::drawnBounds(*model, view, projection, port);
            }
            r->setTransform(simTransform_view, &view);
            model->drawInBinocularView();
            drewTarget = true;
            // For the layout check: the inset as the model's frame, and what the model covers.
            if (simDrawTrace::current) {
                simDrawOwnerScope owner(simDrawTrace::current->owner, this);
                simDrawTrace::add(simDrawTrace::view, "binocular inset", insetX, insetY, insetX + insetW, insetY + insetH);
                if (!bounds.empty())
                    simDrawTrace::add(simDrawTrace::model, model->modelSelection.modelName, bounds.x0, bounds.y0, bounds.x1,
                                      bounds.y1);
            }
        }
        for (const vxInstrumentFeed::recordedModel& m : vxInstrumentFeed::recordedModels()) {
            simMatrix view;
            if (m.target != target || !m.draw || !viewFor(m.position, m.scale, camera->getOrientationMatrix(), view))
                continue;
            r->setTransform(simTransform_view, &view);
            m.draw();
            drewTarget = true;
        }
        // What the inset covers, for the trace: the model's picture over the frame's face.
        if (drewTarget)
            simDrawTrace::add(simDrawTrace::picture, "model inset", insetX, insetY, insetX + insetW, insetY + insetH);
        // The viewport is not a state of the block.
        float W, H;
        windowSize(W, H);
        r->setViewport(0, 0, int(W), int(H));
    }
    if (!drewTarget && small) small->drawTextCentred("No target", x + w / 2, y + h / 2, 0xFFFFFFFFu);
    if (r && r->state) r->state->setState(simRenderState_alphaBlend, 1);
    if (small) small->drawTextCentred("Binocular view", x + w / 2, captionY, 0xFFFFFFFFu);
    storePlacement();
}
