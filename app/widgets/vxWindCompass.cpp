#include "app/widgets/vxWindCompass.h"

#include <cmath>

#include "app/core/zarnApplication.h"
#include "app/core/zarnCamera.h"
#include "app/model/zarnObject.h"
#include "app/site/vxWeather.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simTexture.h"

vxWindCompass* g_windCompass = nullptr;

namespace {

// A square of side (w, h) centred on (cx, cy), turned clockwise on screen by the angle.
void drawTurned(simTexture* texture, float cx, float cy, float w, float h, float angle) {
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r) return;
    const float c = std::cos(angle), s = std::sin(angle);
    auto corner = [&](float dx, float dy) { return simVector2(cx + dx * c - dy * s, cy + dx * s + dy * c); };
    r->drawQuad(corner(-w / 2, -h / 2), corner(w / 2, -h / 2), corner(w / 2, h / 2), corner(-w / 2, h / 2),
                0xFFFFFFFF, texture, {0, 0}, {1, 0}, {1, 1}, {0, 1});
}
}  // namespace

vxWindCompass::vxWindCompass()
    : vxWidget(vxRecordIn(&zarnOptions::default_windCompass_position,
                          &zarnOptions::default_windCompass_size,
                          &zarnOptions::default_windCompass_dockPosition,
                          &zarnOptions::default_showWindCompass, "gui_menu_view_windCompass"),
               {100, 100}, {512, 512}) {
    simLog("Initializing wind compass...");
    g_windCompass = this;
    resizeMode = 2;
    frameStyle = 2;
    hasCloseButton = true;
    simLog("done\n");
}

vxWindCompass::~vxWindCompass() {
    simLog("De-Initializing wind compass...");
    if (g_windCompass == this) g_windCompass = nullptr;
    simLog("done\n");
}

void vxWindCompass::loadResources() {
    if (!beginLoading()) return;
    loadInto("vxWindCompass", "textures/windCompass",
             {"windCompass_main.bmp", "windCompass_outer.bmp", "windCompass_modelArrow.bmp",
              "windCompass_windArrow.bmp"},
             "noCompression | noMipmaps");
    mainTexture = findTexture("windCompass_main.bmp");
    outerTexture = findTexture("windCompass_outer.bmp");
    modelArrowTexture = findTexture("windCompass_modelArrow.bmp");
    windArrowTexture = findTexture("windCompass_windArrow.bmp");
}

void vxWindCompass::releaseResources() {
    mainTexture = outerTexture = modelArrowTexture = windArrowTexture = nullptr;
    releaseCollection("vxWindCompass");
}

// The card turns against the view's heading, so that its top is straight ahead; the model's
// arrow (its picture points up) by the model's heading. The wind's arrow's picture points down:
// turned by the wind's heading (where it blows to) and half a turn more, it points where the
// wind blows, along the model's arrow when the wind blows the way the model flies.
void vxWindCompass::angles(float V, float D, float M, float out[3]) {
    V = vxFinite(V), D = vxFinite(D), M = vxFinite(M);
    out[0] = -V;
    out[1] = (D + 180) / 180 * 3.1415f - V;
    out[2] = M - V;
}

void vxWindCompass::draw() {
    if (g_zarnApplication && g_zarnApplication->flyingSite) {
        zarnCamera* camera = vxWidgetScene::camera();
        float V = camera ? camera->getViewHeading() : 0;
        float D = g_zarnApplication->weather ? g_zarnApplication->weather->getWindDirection({0, 0, 0}) : 0;
        zarnObject* model = vxWidgetScene::followedSlotModel();
        float M = model ? float(model->heading) : 0;
        float a[3];
        angles(V, D, M, a);
        const float cx = position.x + size.x / 2, cy = position.y + size.y / 2;
        drawTurned(outerTexture, cx, cy, 0.9f * size.x, 0.9f * size.y, a[0]);
        drawTurned(windArrowTexture, cx, cy, 0.5f * size.x, 0.5f * size.y, a[1]);
        drawTurned(modelArrowTexture, cx, cy, 0.5f * size.x, 0.5f * size.y, a[2]);
    }
    storePlacement();
}
