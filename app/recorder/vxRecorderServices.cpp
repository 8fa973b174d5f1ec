/*
 * Ties the recorder to the application through stored callbacks. installRecorderServices sets the
 * service callbacks and hands over the create and destroy functions; createFlightRecorder builds
 * the recorder, registers its script functions and fills the instrument and graphics hooks, which
 * destroyFlightRecorder empties again. The callbacks reach the recorder through g_flightRecorder
 * at the time of the call, so they do nothing, or answer false or empty, while it is null.
 */
#include "app/recorder/vxRecorderServices.h"

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderScriptFunctions.h"
#include "app/widgets/vxInstrumentFeed.h"

namespace {
// The recorder's place in the view's placement.
zarnViewLayout::membership recorderInLayout;
}  // namespace

void createFlightRecorder() {
    // A repeated call keeps the existing recorder. The pointer from new is not stored here; the
    // rest of the file goes through g_flightRecorder.
    if (!g_flightRecorder) new vxFlightRecorder("flightRecorder_standard");
    registerRecorderScriptFunctions();
    // Builds a fresh list at each call, empty unless a recording is playing back. The entries and
    // their draw functions hold plain pointers to models that the recorder's list owns, so they
    // must not be used after those models are gone.
    vxInstrumentFeed::setRecordedModels([] {
        std::vector<vxInstrumentFeed::recordedModel> list;
        vxFlightRecorder* r = g_flightRecorder;
        if (!r || !r->isPlayingBack()) return list;
        for (auto& m : r->models) {
            vxFlightRecorderModel* model = m.get();
            vxInstrumentFeed::recordedModel entry;
            entry.target = model;
            entry.position = model->getPosition();
            entry.scale = model->geometryScale;
            entry.draw = [model] { model->renderBothPasses(); };
            list.push_back(entry);
        }
        return list;
    });
    // While a recording is spectated, the instruments show the played model, not the live one.
    vxInstrumentFeed::setPlaybackFeeding(
        [] { return g_flightRecorder && g_flightRecorder->isPlayingBack() && g_flightRecorder->viewMode == 1; });
    // Without graphics the script functions and instrument hooks above are still in place; only
    // the drawing and layout hooks are skipped.
    if (!g_zarnGraphics) return;
    zarnGraphics::extraDrawing& x = g_zarnGraphics->extras;
    x.recorderModelsPass1 = [](const simMatrix* m) {
        if (g_flightRecorder) g_flightRecorder->renderModelsPass1(m);
    };
    x.recorderModelsPass2 = [](const simMatrix* m) {
        if (g_flightRecorder) g_flightRecorder->renderModelsPass2(m);
    };
    x.recorderPlayback = [] {
        if (g_flightRecorder) g_flightRecorder->renderPlayback();
    };
    x.recorderPlaybackPass = [](const simLight* light) {
        if (g_flightRecorder) g_flightRecorder->renderPlaybackPass(light);
    };
    // Hands out pointers into the recorder's own nodeBounds, so they hold only until that
    // container changes. recordedModelBounds below copies its boxes instead.
    x.recorderCasters = [](std::vector<const simBoundingBox*>& boxes) {
        if (!g_flightRecorder || !g_flightRecorder->isPlayingBack()) return;
        for (const simBoundingBox& b : g_flightRecorder->nodeBounds)
            if (b.isValid()) boxes.push_back(&b);
    };
    x.recorderPlayingBack = [] { return g_flightRecorder && g_flightRecorder->isPlayingBack(); };
    // Finds the played model by comparing addresses and accepts it only if it is posed and the
    // current time lies in its span. The result tests the whole vector, so boxes that were already
    // in it count too.
    x.recordedModelBounds = [](const zarnCameraTrackingTarget* target, std::vector<simBoundingBox>& boxes) {
        if (!g_flightRecorder || !g_flightRecorder->isPlayingBack()) return false;
        for (const auto& m : g_flightRecorder->models)
            if (m.get() == target && m->posed && m->isInSpan(g_flightRecorder->currentTime)) {
                for (const simBoundingBox& b : m->nodeBounds)
                    if (b.isValid()) boxes.push_back(b);
                return !boxes.empty();
            }
        return false;
    };
    // The membership is kept between calls, so calling this function twice does not join the
    // layout twice.
    if (!g_zarnGraphics->viewLayout.holds(recorderInLayout))
        recorderInLayout = g_zarnGraphics->viewLayout.join(
            [](zarnViewLayout::scene& scene) {
                if (g_flightRecorder) g_flightRecorder->reportToLayout(scene);
            },
            [](const zarnViewLayout& layout) {
                if (g_flightRecorder) g_flightRecorder->takeLayout(layout);
            });
}

void destroyFlightRecorder() {
    if (g_zarnGraphics) {
        zarnGraphics::extraDrawing& x = g_zarnGraphics->extras;
        x.recorderModelsPass1 = nullptr;
        x.recorderModelsPass2 = nullptr;
        x.recorderPlayback = nullptr;
        x.recorderPlaybackPass = nullptr;
        x.recorderCasters = nullptr;
        x.recorderPlayingBack = nullptr;
        x.recordedModelBounds = nullptr;
        g_zarnGraphics->viewLayout.leave(recorderInLayout);
    }
    // Reset even without graphics, so that a later create starts from an empty membership and can
    // join again.
    recorderInLayout = zarnViewLayout::membership();
    vxInstrumentFeed::setRecordedModels(nullptr);
    vxInstrumentFeed::setPlaybackFeeding(nullptr);
    // Deleted last, once the graphics, layout and instrument hooks that lead to it are gone.
    delete g_flightRecorder;
}

// The service callbacks set here are not removed by destroyFlightRecorder, so they look up
// g_flightRecorder at each call and capture nothing.
void installRecorderServices() {
    zarnApplicationServices& s = g_zarnServices;
    // The recorder joins the in-flight systems after those installed before it (the widgets).
    s.joinInflightSystems(&createFlightRecorder, &destroyFlightRecorder);
    s.recorderStep = [] {
        if (g_flightRecorder) g_flightRecorder->update();
    };
    s.drawRecorderMessages = [] {
        if (g_flightRecorder) g_flightRecorder->drawMessages();
    };
    s.isRecorderPlayingBack = [] { return g_flightRecorder && g_flightRecorder->isPlayingBack(); };
    s.isPlaybackCameraActive = [] { return g_flightRecorder && g_flightRecorder->isPlaybackCameraActive(); };
    s.addToFlightRecorder = [](zarnObject* model) {
        if (g_flightRecorder) g_flightRecorder->addModel(model);
    };
    s.removeFromFlightRecorder = [](zarnObject* model) {
        if (g_flightRecorder) g_flightRecorder->removeModelObject(model);
    };
    // The recorder takes the puff before the model, the reverse of the order here. The 4 in the
    // parameter is not enforced by the language; the caller has to supply an array that long.
    s.recordSmokePuff = [](zarnObject* model, vxModelSmokeParticle* puff, const float numbers[4]) {
        if (g_flightRecorder) g_flightRecorder->recordParticle(puff, model, numbers);
    };
    // Passes on the function that the recorder returns. Without a recorder the result is an empty
    // std::function, which throws when called, so the caller has to test it first.
    s.recordWaterEffect = [](int kind, const zarnObject* model, const simVector3& point,
                             const simVector3& velocity) -> std::function<void()> {
        if (!g_flightRecorder) return nullptr;
        return g_flightRecorder->recordWaterEffect(kind, model, point, velocity);
    };
    s.recordFlyingSite = [](const std::string& site) {
        if (g_flightRecorder) g_flightRecorder->recordFlyingSite(site);
    };
}
