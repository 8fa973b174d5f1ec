#include <algorithm>
#include <cmath>

#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnHotkey.h"
#include "app/core/zarnQuickSelect.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnObject.h"
#include "app/site/vxWeather.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simWindow.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/core/utilsVectors.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simOptreeNode.h"
#include "engine/scene/simProjectedBounds.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simTexture.h"
#include "engine/scene/simTextureLayer.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/time/platformClock.h"

namespace {

uint32_t argb(float alpha, uint32_t rgb) {
    int a = int(std::min(std::max(alpha, 0.0f), 255.0f));
    return uint32_t(a) << 24 | (rgb & 0xFFFFFF);
}

float textWidth(simFont* font, const std::string& text, int count) {
    gfxRect r{};
    font->getTextRect(text, count, r);
    return float(r.right - r.left);
}

// The pulsing highlight of prompts and notices: white, turning orange while sin(t / 500) is
// above one half.
simColour highlight(int alpha) {
    double t = platformClock::milliseconds();
    float s = float(std::sin(t / 500));
    simColour white, orange, frame;
    white.set(255, 255, 255, 255);
    orange.set(255, 249, 148, 19);
    frame = white;
    if (s > 0.5f) frame.interpolate(white, orange, (s - 0.5f) * 2);
    frame.alpha = std::min(std::max(alpha, 0), 255);
    return frame;
}

// A prompt: the theme's panel frame around the text, centred at (cx, cy), in the highlight
// colour, with a 64 x 64 icon on its left.
void drawPrompt(simRenderer* r, simFont* font, const std::string& text, float cx, float cy, const std::string& icon,
                int alpha) {
    float tw = textWidth(font, text, -1);
    float hw = (tw + 50) / 2;
    drawGuiFrame(simVector2(cx - hw - 64, cy - 16), simVector2(cx + hw, cy + 16), 2, highlight(alpha), 0);
    font->drawTextCentred(text, cx, cy, argb(float(alpha), 0x000000));
    auto* texture = g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(icon, false)) : nullptr;
    if (texture)
        r->drawRectangle({cx - hw - 54, cy - 32}, {cx - hw + 10, cy + 32}, argb(float(alpha), 0xFFFFFF),
                         static_cast<const simTextureBinding*>(texture));
}

simViewport viewportOf(const simCamera& camera) {
    int vx = 0, vy = 0, vw = 0, vh = 0;
    camera.getViewportRect(vx, vy, vw, vh);
    return {float(vx), float(vy), float(vw), float(vh), 0, 1};
}

// For the layout check: the screen rectangle each pilot's own model covers in his view, from the
// drawn parts of the model where the scene last placed them; and a recording the main view
// watches (a tuition video), as the view follows it.
void traceFlownModels(zarnGraphics& graphics) {
    if (!simDrawTrace::current || !g_zarnApplication) return;
    simDrawOwnerScope owner("flight view");
    for (int i = 0; i < 4; ++i) {
        zarnCamera* camera = g_zarnApplication->playerCameras[i];
        zarnObject* model = g_zarnApplication->getModel(i);
        if (!camera || !model || !model->visible) continue;
        const simProjectedBounds bounds = zarnGraphics::drawnBounds(*model, camera->view, camera->projection,
                                                                    viewportOf(*camera));
        if (!bounds.empty())
            simDrawTrace::add(simDrawTrace::model, "pilot " + std::to_string(i + 1), bounds.x0, bounds.y0, bounds.x1,
                              bounds.y1);
    }
    zarnCamera* main = g_scene ? dynamic_cast<zarnCamera*>(g_scene->cameras.mainCamera) : nullptr;
    zarnViewLayout::box watched;
    if (main && main->getTrackingTarget() && !dynamic_cast<zarnModelCameraTarget*>(main->getTrackingTarget()) &&
        graphics.followedRectangle(0, watched))
        simDrawTrace::add(simDrawTrace::model, "the watched recording", watched.x0, watched.y0, watched.x1, watched.y1);
}

simTexture* overlayTexture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

// Pictures that take a click pulse: 177 + 77 sin(t / 100) of alpha.
float pulsingAlpha() { return float(177 + int(77 * std::sin(platformClock::milliseconds() / 100))); }

// Point or linear filtering of texture stage 0.
void setOverlayFiltering(simRenderer* r, bool linear) {
    if (r->state) r->state->setTextureFiltering(0, linear ? gfxTexF::linear : gfxTexF::point);
}

}  // namespace

zarnObject* zarnGraphics::followedModel() {
    zarnApplication* app = g_zarnApplication;
    if (!app || (g_guiManager && g_guiManager->modalDialog)) return nullptr;
    std::vector<zarnSessionPilot> pilots =
        g_zarnServices.sessionPilots ? g_zarnServices.sessionPilots() : std::vector<zarnSessionPilot>();
    if (pilots.empty()) return app->getModel(0);
    for (const zarnSessionPilot& p : pilots) {
        if (!p.local) continue;
        if (!p.spectating) return app->getModel(p.slot);
        const int watched = app->spectatedUser;
        return watched >= 0 && watched < int(pilots.size()) ? app->getModel(pilots[size_t(watched)].slot) : nullptr;
    }
    return nullptr;
}

void zarnGraphics::drawFailurePanel(zarnObject* model, float w, float h) {
    failureTargets.clear();
    zarnApplication* app = g_zarnApplication;
    if (!model || !app || !renderer || !renderer->state) return;
    bool armed = false;
    for (const auto& setting : app->failureSettings)
        if (setting[0] != 0) armed = true;
    if (!armed) return;
    simDrawOwnerScope panel("failurePanel");
    simRendererState* st = renderer->state;
    setOverlayFiltering(renderer, false);
    st->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::clamp));
    st->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::clamp));
    const uintptr_t mipFilter = st->getState(simRenderState_mipFilter);
    st->setState(simRenderState_mipFilter, 0);
    // The strip darkens toward the screen's edge (its picture is dark on its left).
    renderer->drawRectangleTexCoords({w - 48, 0}, {w, h}, 0xFFFFFFFFu,
                                     static_cast<const simTextureBinding*>(overlayTexture("black_fade_horizontal.bmp")),
                                     1, 0, 0, 1);
    const int mx = g_input && g_input->mouse ? g_input->mouse->x : -1;
    const int my = g_input && g_input->mouse ? g_input->mouse->y : -1;
    // A picture that takes a click: pulsing, blue under the mouse.
    auto clickable = [&](const char* picture, float x1, float y1, float x2, float y2, failureAction action, int failure) {
        const bool hovered = mx >= x1 && mx <= x2 && my >= y1 && my <= y2;
        const uint32_t colour = hovered ? 0xFF9B9BFFu : argb(pulsingAlpha(), 0xFFFFFF);
        renderer->drawRectangle({x1, y1}, {x2, y2}, colour, static_cast<const simTextureBinding*>(overlayTexture(picture)));
        failureTarget target;
        target.x1 = x1, target.y1 = y1, target.x2 = x2, target.y2 = y2;
        target.action = action;
        target.failure = failure;
        target.model = model;
        failureTargets.push_back(target);
    };
    if (model->outOfFuel) clickable("icon_failureActive_fuel.bmp", w - 34, 50, w - 2, 114, refuelModel, 0);
    if (model->crashed && g_zarnOptions && g_zarnOptions->default_crashBehaviour == 4)
        clickable("icon_failureActive_crashed.bmp", w - 34, 116, w - 2, 180, removeCrashedModel, 0);
    static const char* const pictures[5] = {"icon_failureActive_engine.bmp", "icon_failureActive_elevator.bmp",
                                            "icon_failureActive_aileron.bmp", "icon_failureActive_rudder.bmp",
                                            "icon_failureActive_tailRotor.bmp"};
    int shown = 0;
    for (int kind = 0; kind < 5; ++kind)
        if (app->failureSettings[kind][0] != 0) ++shown;
    const float top = float(int(h / 2 - 34.0f * float(shown) / 2));
    int i = 0;
    for (int kind = 0; kind < 5; ++kind) {
        if (app->failureSettings[kind][0] == 0) continue;
        const float y = top + 34.0f * float(i++);
        if (model->failures[kind].active)
            clickable(pictures[kind], w - 34, y, w - 2, y + 32, resetModelFailure, kind);
        else  // armed, not yet triggered: shown still
            renderer->drawRectangle({w - 34, y}, {w - 2, y + 32}, 0xFFFFFFFFu,
                                    static_cast<const simTextureBinding*>(overlayTexture(pictures[kind])));
    }
    setOverlayFiltering(renderer, true);
    st->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::wrap));
    st->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::wrap));
    st->setState(simRenderState_mipFilter, mipFilter);
}

bool zarnGraphics::clickFailurePanel(int x, int y) {
    zarnApplication* app = g_zarnApplication;
    if (!app) return false;
    for (const failureTarget& t : failureTargets) {
        if (x < t.x1 || x > t.x2 || y < t.y1 || y > t.y2) continue;
        // The model drawn must still be in its slot.
        zarnObject* model = nullptr;
        for (int slot = 0; slot < 8; ++slot)
            if (app->getModel(slot) == t.model) model = app->getModel(slot);
        if (!model) return false;
        switch (t.action) {
            case refuelModel: model->flightTime = 0; break;
            case removeCrashedModel:
                if (!model->isQueued()) model->safeDelete();
                break;
            case resetModelFailure: model->resetFailure(t.failure); break;
        }
        failureTargets.clear();
        return true;
    }
    return false;
}

std::string zarnGraphics::spectatorLine(const std::vector<zarnSessionPilot>& pilots, int spectatedUser,
                                        bool cameraFollows, const std::string& flyKey) {
    const zarnSessionPilot* local = nullptr;
    for (const zarnSessionPilot& p : pilots)
        if (p.local) local = &p;
    if (!local || !local->spectating) return std::string();
    const std::string tail = " - Right button cycles focused pilot - Press " + flyKey + " to fly";
    if (!cameraFollows) return "Spectating - Free look" + tail;
    if (spectatedUser >= 0 && spectatedUser < int(pilots.size()))
        return "Spectating - " + pilots[size_t(spectatedUser)].name + tail;
    return std::string();
}

simVector2 zarnGraphics::labelPlacement(const simVector3& projected, bool inFront, float offset, float textWidth,
                                        float textHeight, float w, float h) {
    float x = projected.x, y = projected.y;
    if (!inFront) {
        y = h / 2 - y;
        x = (w / 2 <= -x) ? w + 100 : -100;
    }
    x += offset;
    x = std::min(std::max(x, 3.0f), w - textWidth - 3);
    y = std::min(std::max(y, 3.0f), h - textHeight - 3);
    return simVector2(x, y);
}

simProjectedBounds zarnGraphics::drawnBounds(const zarnObject& model, const simMatrix& view, const simMatrix& projection,
                                             const simViewport& viewport) {
    simProjectedBounds bounds(view, projection, viewport);
    for (const simSceneLeaf* leaf : model.leaves) {
        const auto* range = dynamic_cast<const simOptreeNode*>(leaf->renderable);
        if (!range || !range->isDrawable() || !range->layer || !range->layer->geometry) continue;
        if (leaf->kind == simHeirachyNode::kindCollision || leaf->kind == simHeirachyNode::kindShadowOnly ||
            leaf->kind == simHeirachyNode::kindHelper)
            continue;
        bounds.addRange(*range->layer->geometry, *range, leaf->finalMatrix);
    }
    return bounds;
}

bool zarnGraphics::followedRectangle(int cameraIndex, zarnViewLayout::box& out) {
    if (!g_scene) return false;
    auto* camera = dynamic_cast<zarnCamera*>(g_scene->cameras.getCamera(cameraIndex));
    zarnCameraTrackingTarget* target = camera ? camera->getTrackingTarget() : nullptr;
    if (!target) return false;
    // The boxes around the model's drawn parts as the scene placed them (their corners: a
    // handful of points, not every vertex).
    simProjectedBounds bounds(camera->view, camera->projection, viewportOf(*camera));
    if (auto* followed = dynamic_cast<zarnModelCameraTarget*>(target)) {
        const zarnObject* model = followed->getModel();
        if (!model || !model->visible) return false;
        for (const simSceneLeaf* leaf : model->leaves)
            if (leaf->kind != simHeirachyNode::kindCollision && leaf->kind != simHeirachyNode::kindShadowOnly &&
                leaf->kind != simHeirachyNode::kindHelper && leaf->worldVolume.isValid())
                for (const simVector3& corner : leaf->worldVolume.corners) bounds.addPoint(corner);
    } else {
        std::vector<simBoundingBox> boxes;
        if (!extras.recordedModelBounds || !extras.recordedModelBounds(target, boxes)) return false;
        for (const simBoundingBox& b : boxes)
            for (const simVector3& corner : b.corners) bounds.addPoint(corner);
    }
    if (bounds.empty()) return false;
    out = {bounds.x0, bounds.y0, bounds.x1, bounds.y1};
    return true;
}

std::vector<zarnGraphics::overlayPrompt> zarnGraphics::currentPrompts(float w, float h) {
    std::vector<overlayPrompt> out;
    simFont* mainFont = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
    if (!mainFont) return out;
    // A prompt frame around the text, centred at (cx, cy), with its 64 x 64 icon on the left.
    auto framed = [&](const std::string& name, const std::string& text, const std::string& icon, float cx, float cy,
                      int alpha) {
        overlayPrompt p;
        p.name = name, p.text = text, p.icon = icon, p.cx = cx, p.cy = cy, p.alpha = alpha;
        const float hw = (textWidth(mainFont, text, -1) + 50) / 2;
        p.area = icon.empty() ? zarnViewLayout::box{cx - hw, cy - 16, cx + hw, cy + 16}
                              : zarnViewLayout::box{cx - hw - 64, cy - 32, cx + hw, cy + 32};
        out.push_back(p);
    };
    // Connection prompts, unless a recording plays back, a dialog is open or the first-run
    // set-up is pending: above the instruments of the bottom row (their tops lie below 0.7 of
    // the window's height at every window size), between those at the sides.
    const bool playingBack = extras.recorderPlayingBack && extras.recorderPlayingBack();
    if (g_usbInterfaceManager && !playingBack && g_guiManager && !g_guiManager->modalDialog && g_zarnOptions &&
        !g_zarnOptions->initialSetup) {
        pilotLink links[8];
        for (int i = 0; i < 8; ++i) {
            links[i].hasInterface = g_usbInterfaceManager->getInterface(i) != nullptr;
            links[i].hasProfile = g_controlProfileManager && g_controlProfileManager->getPilotProfile(i) != nullptr;
            links[i].deviceState = g_usbInterfaceManager->getDeviceState(i);
        }
        static const char* const texts[4][2] = {{"", ""},
                                                 {"message_connectInterface", "icon_connectInterface_large.bmp"},
                                                 {"message_selectControlProfile", "icon_connectTX_large.bmp"},
                                                 {"message_connectTransmitter", "icon_connectTX_large.bmp"}};
        const connectionPromptKind kind = connectionPrompt(links);
        if (kind != noPrompt)
            framed("connection prompt", zarnApplication::getText(texts[kind][0]), texts[kind][1], w / 2 + 32, 0.6f * h,
                   255);
    }
    // The glider-launch hint: the followed glider has stood on the ground for two seconds and is
    // flown here. Its dark band spans the text and a margin (across the whole width it would
    // lie on the instruments and panels at the top).
    zarnObject* followed = followedModel();
    if (followed && followed->category == 2 && followed->stopwatches[zarnObject::contactWatch].getElapsed() > 2000 &&
        (!followed->isNetworkModel || followed->isOwnedHere())) {
        overlayPrompt p;
        p.name = "glider hint", p.text = zarnApplication::getText("message_launchGlider"), p.band = true;
        p.cx = w / 2, p.cy = 65;
        const float half = textWidth(mainFont, p.text, -1) / 2 + 20;
        p.area = {p.cx - half, 55, p.cx + half, 75};
        out.push_back(p);
    }
    // The spectator line, while the local pilot of a session spectates.
    const std::vector<zarnSessionPilot> pilots =
        g_zarnServices.sessionPilots ? g_zarnServices.sessionPilots() : std::vector<zarnSessionPilot>();
    if (!pilots.empty() && g_zarnApplication) {
        // The Spectate/fly key, named as the Keys screen names it ("CTRL + J").
        const zarnHotkey key = g_zarnOptions ? g_zarnOptions->hotkeys[2] : zarnHotkey();
        // Free look only while camera 0 exists and follows nothing.
        const bool follows = !g_zarnApplication->playerCameras[0] || g_zarnApplication->cameraTargets[0];
        const std::string line = spectatorLine(pilots, g_zarnApplication->spectatedUser, follows,
                                               formatKeyName(key.keyCode, key.ctrl, key.shift));
        if (!line.empty()) framed("spectator line", line, "", w / 2, 0.15f * h, 255);
    }
    // The chat notice: the line a peer sent, drawn as plain text and cut to its frame, which
    // keeps to the screen's width.
    if (g_zarnApplication && !g_zarnApplication->chatText.empty()) {
        const int alpha = chatAlpha(g_zarnApplication->chatStopwatch.getElapsed());
        const std::string text = cutToField(g_zarnApplication->chatText, std::max(0.0f, w - 200),
                                            [mainFont](const std::string& t, int n) { return textWidth(mainFont, t, n); });
        framed("chat notice", text, "icon_message_large.bmp", w / 2 + 32, h / 2, alpha);
    }
    return out;
}

void zarnGraphics::reportOverlay(zarnViewLayout::scene& scene) {
    if (!window) return;
    scene.width = window->renderWidth;
    scene.height = window->renderHeight;
    // The pilots' views, each with the place of what it follows.
    const bool training = zarnModelHost::current().getTrainingMode() != 0;
    for (int i = 0; g_scene && i < g_scene->cameras.getCount(); ++i) {
        zarnViewLayout::view v;
        if (simCamera* camera = g_scene->cameras.getCamera(i)) {
            int x = 0, y = 0, width = 0, height = 0;
            camera->getViewportRect(x, y, width, height);
            v.area = {float(x), float(y), float(x + width), float(y + height)};
        }
        v.training = training;
        scene.views.push_back(v);
    }
    if (scene.views.empty()) scene.views.push_back({{0, 0, scene.width, scene.height}, {}, false, false});
    prompts = currentPrompts(scene.width, scene.height);
    for (const overlayPrompt& p : prompts) {
        zarnViewLayout::element e;
        e.name = p.name;
        e.what = zarnViewLayout::prompt;
        e.own = {p.area};
        scene.elements.push_back(e);
    }
}

zarnGraphics::connectionPromptKind zarnGraphics::connectionPrompt(const pilotLink pilots[8]) {
    if (!pilots[0].hasInterface) return connectInterface;
    bool profileMissing = !pilots[0].hasProfile;
    for (int i = 1; i < 8; ++i)
        if (pilots[i].hasInterface && !pilots[i].hasProfile) profileMissing = true;
    if (profileMissing) return selectControlProfile;
    for (int i = 0; i < 8; ++i)
        if ((i == 0 || pilots[i].hasInterface) && pilots[i].deviceState != 2) return connectTransmitter;
    return noPrompt;
}

float zarnGraphics::messageLogFade(double age) {
    if (age < 5000) return 1.0f;
    return float(std::min(std::max(1.0 - (age - 5000) / 1000, 0.0), 1.0));
}

int zarnGraphics::chatAlpha(double age) {
    double a = 255;
    if (age < 500) a = age / 500 * 255;
    else if (age > 9500) a = (10000 - age) / 500 * 255;
    return int(std::min(std::max(a, 0.0), 255.0));
}

std::vector<zarnGraphics::logLine> zarnGraphics::messageLogLayout(
    const std::vector<std::pair<std::string, std::pair<int, double>>>& messages, double now, float h,
    const std::function<std::vector<std::string>(const std::string&, bool)>& wrap) {
    std::vector<logLine> lines;
    int k = 1;
    for (auto it = messages.rbegin(); it != messages.rend() && 22 * k <= 132; ++it) {
        logLine line;
        float f = messageLogFade(std::fabs(now - it->second.second));
        line.boxAlpha = 150 * f;
        line.textAlpha = 255 * f;
        switch (it->second.first) {
            case 0: line.colour = 0xFF6464; break;
            case 1: line.colour = 0xFFC864; break;
            case 3: line.colour = 0xFFFF00; break;
            case 4: line.colour = 0x64FF64; break;
            default: line.colour = 0xFFFFFF; break;
        }
        line.secondFont = it->second.first == 2;
        const std::vector<std::string> rows =
            wrap ? wrap(it->first, line.secondFont) : std::vector<std::string>{it->first};
        // The message's rows from its last up, as far as the six lines reach.
        for (auto row = rows.rbegin(); row != rows.rend() && 22 * k <= 132; ++row, ++k) {
            line.y = h - 5 - 22.0f * float(k);
            line.text = *row;
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> zarnGraphics::wrapText(const std::string& text, float width,
                                                 const std::function<float(const std::string&)>& measure) {
    if (measure(text) <= width) return {text};
    std::vector<std::string> rows;
    std::string row;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        const std::string joined = row.empty() ? word : row + " " + word;
        if (measure(joined) <= width) {
            row = joined;
        } else if (measure(word) <= width) {
            rows.push_back(row);
            row = word;
        } else {
            // Wider than a row: its characters fill this row and the next.
            if (!row.empty()) row += ' ';
            for (char c : word) {
                if (!row.empty() && measure(row + c) > width) {
                    rows.push_back(row);
                    row.clear();
                }
                row += c;
            }
        }
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

std::string zarnGraphics::cutToField(const std::string& text, float field,
                                     const std::function<float(const std::string&, int)>& width) {
    if (width(text, int(text.size())) <= field) return text;
    // The widest beginning that fits, by bisection over the character count.
    int low = 0, high = int(text.size());
    while (low < high) {
        int mid = (low + high + 1) / 2;
        if (width(text, mid) <= field) low = mid;
        else high = mid - 1;
    }
    return text.substr(0, size_t(low));
}

void zarnGraphics::renderOverlay() {
    if (!renderer || !renderer->state || !window) return;
    // Everything over the view placed at once, before any of it is drawn (the GUI's panels,
    // drawn after the overlay, included).
    viewLayout.run(platformClock::milliseconds());
    traceFlownModels(*this);

    // The model-positioning markers when a flying site is loaded.
    if (g_zarnApplication && g_zarnApplication->flyingSite) {
        simDrawOwnerScope owner("overlay");
        keepingStates([] { g_zarnApplication->positioning.drawMarkers(); });
    }
    // The thermal markers, drawn while the option shows them, over the scene.
    if (vxWeather* w = weather()) w->renderThermals();
    if (!g_guiManager) return;
    simFont* mainFont = g_guiManager->getFontInSlot(0);
    simFont* secondFont = g_guiManager->getFontInSlot(1);
    if (!mainFont) return;
    float w = window->renderWidth, h = window->renderHeight;
    simDrawOwnerScope owner("overlay");

    // In a session: a placeholder at the last reported place of every pilot who flies a model
    // that is not installed here, drawn through the scene.
    std::vector<zarnSessionPilot> pilots = g_zarnServices.sessionPilots ? g_zarnServices.sessionPilots()
                                                                        : std::vector<zarnSessionPilot>();
    keepingStates([this, &pilots] { drawPlaceholders(pilots); });
    // The pilots' names, while the option shows them: a label beside a point of the scene (the
    // pilot's model, or the placeholder, whose icon it clears), kept on the screen; projected
    // with the first pilot's camera (the overlay's own transforms are 2-D).
    const bool names = !pilots.empty() && g_zarnApplication && g_zarnOptions && g_zarnOptions->default_showMultiplayerNames;
    auto nameLabel = [this, mainFont, w, h](const std::string& name, const simVector3& at, float offset) {
        zarnCamera* camera = g_zarnApplication->playerCameras[0];
        if (!camera) return;
        camera->updateMatrices();
        int vx = 0, vy = 0, vw = 0, vh = 0;
        camera->getViewportRect(vx, vy, vw, vh);
        const simViewport viewport{float(vx), float(vy), float(vw), float(vh), 0, 1};
        const simMatrix identity;
        simVector3 projected;
        bool front = utils::projectToScreen(at, projected, &identity, &camera->view, &camera->projection, &viewport);
        float tw = textWidth(mainFont, name, -1);
        simVector2 corner = labelPlacement(projected, front, offset, tw + 6, 20, w, h);
        renderer->drawRectangle({corner.x - 3, corner.y - 3}, {corner.x + tw + 3, corner.y + 17}, argb(150, 0), nullptr);
        mainFont->drawText(name, corner.x, corner.y, argb(255, 0xFFFFFF));
    };
    // The placeholders' names, with their icons.
    if (names)
        for (const zarnSessionPilot& p : pilots)
            if (placeholderShown(p))
                nameLabel(p.name, simVector3(p.lastPosition[0], p.lastPosition[1], p.lastPosition[2]), 50.0f);

    // The in-flight instruments.
    keepingStates(extras.instrumentWidgets);
    // The failure panel of the followed model.
    zarnObject* followed = followedModel();
    keepingStates([this, followed, w, h] { drawFailurePanel(followed, w, h); });

    // The names over the models of the session's pilots, the local pilot's own included.
    if (names) {
        for (const zarnSessionPilot& p : pilots) {
            if (p.spectating || p.slot < 0 || p.slot > 7) continue;
            if (zarnObject* model = g_zarnApplication->getModel(p.slot))
                nameLabel(p.name, simVector3(float(model->position.x), float(model->position.y), float(model->position.z)),
                          25.0f);
        }
    }

    // The message bar.
    keepingStates(extras.messageBarWidget);

    // The aircraft quick-select bar while it is open.
    if (g_zarnApplication && g_zarnApplication->quickSelectOpen) drawQuickSelect();

    // The messages of a recording that plays back.
    if (g_zarnServices.drawRecorderMessages) {
        simDrawOwnerScope recorder("recorderMessages");
        keepingStates(g_zarnServices.drawRecorderMessages);
    }

    // The notices where the view's placement put them (each traced as what it covers, for the
    // layout check): the connection prompt, the glider-launch hint, the spectator line and the
    // chat notice.
    for (const overlayPrompt& p : prompts) {
        float cx = p.cx, cy = p.cy;
        viewLayout.promptCentre(p.name, cx, cy);
        simDrawOwnerScope notice(p.name);
        const zarnViewLayout::box a = p.area.moved(cx - p.cx, cy - p.cy);
        simDrawTrace::add(simDrawTrace::panel, p.name, a.x0, a.y0, a.x1, a.y1);
        if (p.band) {
            keepingStates([this, &p, a, mainFont] {
                renderer->drawRectangle({a.x0, a.y0}, {a.x1, a.y1}, argb(150, 0), nullptr);
                mainFont->drawTextCentred(p.text, (a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2, argb(255, 0xFFFFFF));
            });
        } else if (p.icon.empty()) {
            const float hw = (textWidth(mainFont, p.text, -1) + 50) / 2;
            drawGuiFrame(simVector2(cx - hw, cy - 16), simVector2(cx + hw, cy + 16), 2, highlight(p.alpha), 0);
            mainFont->drawTextCentred(p.text, cx, cy, argb(float(p.alpha), 0x000000));
        } else {
            drawPrompt(renderer, mainFont, p.text, cx, cy, p.icon, p.alpha);
        }
    }

    // The message log, bottom left, while the message bar is not shown.
    bool barExists = g_zarnServices.messageBarExists && g_zarnServices.messageBarExists();
    bool barVisible = extras.messageBarVisible && extras.messageBarVisible();
    if (g_application && barExists && !barVisible && g_application->getMessageCount() > 0) {
        std::vector<std::pair<std::string, std::pair<int, double>>> messages;
        int n = g_application->getMessageCount();
        for (int i = std::max(0, n - 6); i < n; ++i)
            if (const simMessageLogEntry* m = g_application->getMessage(i))
                messages.push_back({m->text, {m->type, double(m->time)}});
        // The log stands on what the view's placement put at the bottom (the instruments there,
        // the recorder's tuition bar and its subtitles) rather than under or over it.
        const float bottom = std::min(h, viewLayout.freeBottom(5 + 132));
        // A message longer than its box (10 to W - 10, the text from 15) wraps onto more lines.
        auto wrap = [&](const std::string& text, bool second) {
            simFont* font = second && secondFont ? secondFont : mainFont;
            return wrapText(text, w - 30, [font](const std::string& t) {
                gfxRect r{};
                font->getTextRect(t, -1, r);
                return float(r.right - r.left);
            });
        };
        for (const logLine& line : messageLogLayout(messages, platformClock::milliseconds(), bottom, wrap)) {
            renderer->drawRectangle({10, line.y}, {w - 10, line.y + 20}, argb(line.boxAlpha, 0), nullptr);
            simFont* font = line.secondFont && secondFont ? secondFont : mainFont;
            font->drawText(line.text, 15, line.y + 2, argb(line.textAlpha, line.colour));
        }
    }

    // The competition's score, over everything else of the flight view.
    if (extras.competitionOverlay) {
        simDrawOwnerScope competition("competitionOverlay");
        keepingStates(extras.competitionOverlay);
    }
}

void zarnGraphics::placeholderCorners(const simVector3& at, const simMatrix& view, float size, simVector3 corners[4]) {
    // The view matrix's first two columns are the camera's right and up axes in the world.
    const float half = size / 2;
    const simVector3 right = simVector3(view.m[0][0], view.m[1][0], view.m[2][0]) * half;
    const simVector3 up = simVector3(view.m[0][1], view.m[1][1], view.m[2][1]) * half;
    corners[0] = at - right + up;
    corners[1] = at + right + up;
    corners[2] = at + right - up;
    corners[3] = at - right - up;
}

void zarnGraphics::drawPlaceholders(const std::vector<zarnSessionPilot>& pilots) {
    if (pilots.empty() || !g_zarnApplication || !renderer || !renderer->state) return;
    zarnCamera* camera = g_zarnApplication->playerCameras[0];
    if (!camera) return;
    auto* texture = g_resources ? dynamic_cast<simTexture*>(g_resources->getResource("unknownModel.bmp", false)) : nullptr;
    camera->updateMatrices();
    simRendererState* st = renderer->state;
    const simMatrix identity;
    renderer->setTransform(simTransform_world, &identity);
    renderer->setTransform(simTransform_view, &camera->view);
    renderer->setTransform(simTransform_projection, &camera->projection);
    st->setState(simRenderState_depthFunction, 8);
    st->setState(simRenderState_backfaceCullMode, 0);
    st->setState(simRenderState_alphaBlend, 1);
    for (const zarnSessionPilot& p : pilots) {
        if (!placeholderShown(p)) continue;
        simVector3 c[4];
        placeholderCorners(simVector3(p.lastPosition[0], p.lastPosition[1], p.lastPosition[2]), camera->view, 50, c);
        renderer->draw3dQuad(c[0], c[1], c[2], c[3], 0xFFFFFFFFu, static_cast<const simTextureBinding*>(texture),
                             {0, 0}, {1, 0}, {1, 1}, {0, 1});
    }
    st->setState(simRenderState_depthFunction, 4);
}

void zarnGraphics::drawQuickSelect() { zarnQuickSelect::draw(); }
