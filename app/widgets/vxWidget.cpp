#include "app/widgets/vxWidget.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/core/zarnApplication.h"
#include "app/core/zarnMainMenu.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

float vxFinite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

namespace {

uint32_t whiteWithAlpha(float alpha) {
    int a = int(std::min(std::max(alpha, 0.0f), 255.0f));
    return uint32_t(a) << 24 | 0xFFFFFF;
}

// A texture rectangle in pixels of a 256 x 256 image; a reversed pair mirrors the picture.
struct pixelRect {
    float u0, v0, u1, v1;
};

void addQuad(std::vector<simGuiQuad>& quads, float x0, float y0, float x1, float y1, uint32_t colour,
             const pixelRect& t) {
    simGuiQuad q;
    q.setTextured(simVector2(x0, y0), simVector2(x1, y1), colour, t.u0 / 256, t.v0 / 256, t.u1 / 256, t.v1 / 256);
    quads.push_back(q);
}

// The nine pieces of a frame with square corners of side c: top-left, top-right, bottom-left,
// bottom-right, top, left, bottom, right edges and the centre.
void addNinePieces(std::vector<simGuiQuad>& quads, float x, float y, float w, float h, float c, uint32_t colour,
                   const pixelRect (&t)[9]) {
    addQuad(quads, x, y, x + c, y + c, colour, t[0]);
    addQuad(quads, x + w - c, y, x + w, y + c, colour, t[1]);
    addQuad(quads, x, y + h - c, x + c, y + h, colour, t[2]);
    addQuad(quads, x + w - c, y + h - c, x + w, y + h, colour, t[3]);
    addQuad(quads, x + c, y, x + w - c, y + c, colour, t[4]);
    addQuad(quads, x, y + c, x + c, y + h - c, colour, t[5]);
    addQuad(quads, x + c, y + h - c, x + w - c, y + h, colour, t[6]);
    addQuad(quads, x + w - c, y + c, x + w, y + h - c, colour, t[7]);
    addQuad(quads, x + c, y + c, x + w - c, y + h - c, colour, t[8]);
}

const pixelRect bodyPieces[9] = {{6, 94, 22, 110},   {22, 94, 6, 110},   {6, 110, 22, 94},
                                 {22, 110, 6, 94},   {37, 94, 22, 110},  {6, 125, 22, 110},
                                 {37, 110, 22, 94},  {22, 125, 6, 110},  {37, 125, 22, 110}};
const pixelRect glowPieces[9] = {{6, 165, 38, 197},  {38, 165, 6, 197},  {6, 197, 38, 165},
                                 {38, 197, 6, 165},  {37, 165, 38, 197}, {6, 196, 38, 197},
                                 {37, 197, 38, 165}, {38, 196, 6, 197},  {37, 196, 38, 197}};

// Point filtering without mip levels for the frame's pixel art; linear filtering afterwards.
void setPointFiltering(bool point) {
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state) return;
    r->state->setTextureFiltering(0, point ? gfxTexF::point : gfxTexF::linear);
    if (point) r->state->setState(simRenderState_mipFilter, 0);
}

// A placement value read from the options: NaN and infinities give the fallback.
bool bringIntoRange(float& value, float low, float high, float fallback) {
    float v = std::isfinite(value) ? std::min(std::max(value, low), high) : fallback;
    bool changed = v != value;
    value = v;
    return changed;
}

}  // namespace

vxWidgetRecord vxRecordIn(zarnOptionPair zarnOptions::*position, zarnOptionPair zarnOptions::*size,
                          int zarnOptions::*dockPosition, bool zarnOptions::*show, const char* menuItem) {
    vxWidgetRecord r;
    if (zarnOptions* o = g_zarnOptions) {
        r.position = &(o->*position);
        r.size = &(o->*size);
        r.dockPosition = &(o->*dockPosition);
        r.show = &(o->*show);
    }
    r.menuItem = menuItem;
    return r;
}

vxWidget::vxWidget(const vxWidgetRecord& r, const simVector2& minimum, const simVector2& maximum)
    : simUpdateObject(true, false), simInputObject(true), minimumSize(minimum), maximumSize(maximum), record(r) {
    // The placement comes from "options.sim": a size out of the limits (or 0, which would make
    // the ratio infinite), a position that is not a number and a dock position outside 0-13
    // are brought into range before use.
    bool changed = false;
    size = record.size ? simVector2(record.size->x, record.size->y) : minimum;
    position = record.position ? simVector2(record.position->x, record.position->y) : simVector2(5, 30);
    changed |= bringIntoRange(size.x, minimum.x, maximum.x, minimum.x);
    changed |= bringIntoRange(size.y, minimum.y, maximum.y, minimum.y);
    changed |= bringIntoRange(position.x, -1e6f, 1e6f, 5);
    changed |= bringIntoRange(position.y, -1e6f, 1e6f, 30);
    dockPosition = record.dockPosition ? *record.dockPosition : 0;
    if (dockPosition < 0 || dockPosition > 13) {
        dockPosition = 0;
        changed = true;
    }
    if (changed)
        simLog(std::string("ERROR (vxWidget::vxWidget): the placement of \"") + record.menuItem +
               "\" in the options was out of range and has been limited\n");
    aspectRatio = size.y / size.x;
    pilotSize = size;
    ownPosition = position;
    ownSize = size;
    storePlacement();
    fadeStopwatch.reset();
    fadeStopwatch.start();
    idleStopwatch.reset();
    idleStopwatch.start();
    frameTexture = findTexture("widget_main.bmp");
    digitsTexture = findTexture("widget_digits.bmp");
}

vxWidget::~vxWidget() = default;

simTexture* vxWidget::findTexture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

bool vxWidget::lessonShowing = false;

bool vxWidget::guiInFrontAt(float px, float py) {
    if (!g_guiManager) return false;
    // An open menu of the main menu bar is drawn over everything below the bar.
    if (g_zarnApplication && g_zarnApplication->mainMenuBar && g_zarnApplication->mainMenuBar->isVisible() &&
        g_zarnApplication->mainMenuBar->findOpenItem(false))
        return true;
    // Every element draws itself: one shown counts wherever it stands, also outside its parent (an
    // open drop-down) or in a parent that is not shown (the pause notice's button).
    for (simGuiElement* e : g_guiManager->getDrawList()) {
        if (!e->isVisible() || e->isQueued() || e->getAlpha() <= 0) continue;
        const float x = float(e->getX()), y = float(e->getY());
        if (px >= x && px <= x + float(e->getWidth()) && py >= y && py <= y + float(e->getHeight())) return true;
    }
    return false;
}

bool vxWidget::widgetsStepAside() {
    return (g_guiManager && g_guiManager->modalDialog) || (g_zarnApplication && g_zarnApplication->positioning.isOn());
}

void vxWidget::windowSize(float& W, float& H) { simGuiElement::getScreenSize(W, H); }

void vxWidget::mousePosition(float& x, float& y) {
    int mx = 0, my = 0;
    simGuiElement::getMousePosition(mx, my);
    x = float(mx);
    y = float(my);
}

bool vxWidget::mouseIn(float x0, float y0, float x1, float y1) {
    float mx, my;
    mousePosition(mx, my);
    return mx >= x0 && mx <= x1 && my >= y0 && my <= y1;
}

void vxWidget::close() {
    if (record.show) *record.show = false;
    zarnMainMenu::setChecked(record.menuItem, false);
}

void vxWidget::storePlacement() {
    // The options keep the widget's own place and the pilot's size, never a place or size the
    // view's placement chose for the moment (the message bar made narrower in a small window).
    if (record.position) *record.position = {ownPosition.x, ownPosition.y};
    if (record.size) *record.size = {pilotSize.x, pilotSize.y};
    if (record.dockPosition) *record.dockPosition = dockPosition;
}

bool vxWidget::beginLoading() {
    if (resourcesLoaded) return false;
    resourcesLoaded = true;
    return true;
}

bool vxWidget::releaseCollection(const std::string& collection) {
    if (!resourcesLoaded) return false;
    resourcesLoaded = false;
    if (g_resources) g_resources->destroyCollection(collection);
    return true;
}

void vxWidget::loadInto(const std::string& collection, const std::string& folder,
                        const std::vector<std::string>& files, const std::string& options) {
    if (!g_resources) return;
    // A file that is missing is said once in the log, not every time the widget is shown.
    static std::set<std::string> reportedMissing;
    g_resources->setCurrentCollection(collection);
    for (const std::string& file : files) {
        const std::string path = folder + "/" + file;
        if (!g_resources->loadResource(this, folder, file, options, false, true, 0) &&
            reportedMissing.insert(path).second)
            simLog("ERROR (vxWidget::loadResources): " + path + " not found\n");
    }
    g_resources->setCurrentCollection("general");
}

void vxWidget::clampIntoWindow(simVector2& p, const simVector2& s, float W, float H) {
    if (p.x < 5) p.x = 5;
    if (p.y < 30) p.y = 30;
    if (p.x + s.x > W - 5) p.x = W - s.x - 5;
    if (p.y + s.y > H - 5) p.y = H - s.y - 5;
}

int vxWidget::automaticDock(const simVector2& p, const simVector2& s, float W, float H) {
    bool left = p.x <= 5, top = p.y <= 30, right = p.x + s.x >= W - 5, bottom = p.y + s.y >= H - 5;
    if (left && top) return 1;
    if (right && top) return 3;
    if (left && bottom) return 7;
    if (right && bottom) return 5;
    if (top) return 2;
    if (right) return 4;
    if (bottom) return 6;
    if (left) return 8;
    return 0;
}

void vxWidget::applyDock(int dock, simVector2& p, const simVector2& s, float W, float H) {
    const float leftX = 5, rightX = W - s.x - 5, midX = W / 2 - s.x / 2;
    const float topY = 30, bottomY = H - s.y - 5, midY = H / 2 - s.y / 2;
    switch (dock) {
        case 1: p = {leftX, topY}; break;
        case 2: p.y = topY; break;
        case 3: p = {rightX, topY}; break;
        case 4: p.x = rightX; break;
        case 5: p = {rightX, bottomY}; break;
        case 6: p.y = bottomY; break;
        case 7: p = {leftX, bottomY}; break;
        case 8: p.x = leftX; break;
        case 9: p = {midX, midY}; break;
        case 10: p = {leftX, midY}; break;
        case 11: p = {midX, topY}; break;
        case 12: p = {rightX, midY}; break;
        case 13: p = {midX, bottomY}; break;
        default: break;
    }
}

void vxWidget::resizeFromCorner(int corner, float dx, float dy, bool keepRatio, float ratio,
                                const simVector2& minimum, const simVector2& maximum, simVector2& p, simVector2& s,
                                float W, float H) {
    const float w0 = s.x, h0 = s.y;
    float w = w0, h = h0;
    switch (corner) {
        case 1: w -= dx, h -= dy; break;
        case 2: w += dx, h -= dy; break;
        case 3: w += dx, h += dy; break;
        case 4: w -= dx, h += dy; break;
        default: return;
    }
    auto keep = [&] {
        if (!keepRatio) return;
        if (std::fabs(h0 - h) < std::fabs(w0 - w)) h = w * ratio;
        else w = h / ratio;
    };
    keep();
    w = std::max(w, minimum.x);
    h = std::max(h, minimum.y);
    w = std::min(w, maximum.x);
    h = std::min(h, maximum.y);
    keep();
    if (corner == 1) p.x += w0 - w, p.y += h0 - h;
    if (corner == 2) p.y += h0 - h;
    if (corner == 4) p.x += w0 - w;
    s = {w, h};
    clampIntoWindow(p, s, W, H);
}

float vxWidget::windowScale(float W, float H) { return std::min({1.0f, W / 1024, H / 768}); }

void vxWidget::placeOwn() {
    float W, H;
    windowSize(W, H);
    appliedScale = scalesWithWindow ? windowScale(W, H) : 1;
    ownSize = {pilotSize.x * appliedScale, pilotSize.y * appliedScale};
    // A size the window cannot hold (the message bar as wide as a larger window) is cut to it
    // for the moment; the pilot's stays as he gave it.
    const float roomW = std::max(1.0f, W - 10), roomH = std::max(1.0f, H - 35);
    if (ownSize.x > roomW || ownSize.y > roomH) {
        if (resizeMode == 2) {
            const float f = std::min(roomW / ownSize.x, roomH / ownSize.y);
            ownSize = {ownSize.x * f, ownSize.y * f};
        } else {
            ownSize = {std::min(ownSize.x, roomW), std::min(ownSize.y, roomH)};
        }
    }
    clampIntoWindow(ownPosition, ownSize, W, H);
    if (dockPosition == 0 && !dragging) dockPosition = automaticDock(ownPosition, ownSize, W, H);
    applyDock(dockPosition, ownPosition, ownSize, W, H);
}

void vxWidget::takePlacement(bool placed, bool shown, const simVector2& at, const simVector2& extent) {
    placedByLayout = placed && !dragging && resizeCorner == 0;
    hiddenByLayout = placed && !shown;
    placedPosition = at;
    placedSize = extent;
    position = placedByLayout ? placedPosition : ownPosition;
    size = placedByLayout ? placedSize : ownSize;
}

void vxWidget::update() {
    if (!isVisible() || widgetsStepAside() || hiddenForTheLesson()) return;
    placeOwn();
    if (!dragging && resizeCorner == 0) {
        position = placedByLayout ? placedPosition : ownPosition;
        size = placedByLayout ? placedSize : ownSize;
    }
    if (hiddenByLayout) return;
    if (hovered) {
        float mx, my;
        mousePosition(mx, my);
        bool inside = mx > position.x && mx < position.x + size.x && my > position.y && my < position.y + size.y;
        double limit = inside || overCloseButton ? 3000 : 500;
        if (resizeCorner == 0 && !dragging && idleStopwatch.getElapsed() > limit) {
            hovered = false;
            fadeStopwatch.reset();
            fadeStopwatch.start();
        }
    }
}

void vxWidget::handleInputEvent(const simInputEvent& e) {
    if (!isVisible() || stepsAside()) return;
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    auto capture = [] {
        if (g_input && g_input->mouse) g_input->mouse->takenThisFrame = true;
    };
    if (e.type == simInputEvent::mouseMove) {
        overCloseButton = overOptionsButton = false;
        idleStopwatch.reset();
        idleStopwatch.start();
        const bool guiInFront = guiInFrontAt(float(e.x), float(e.y));
        if (hasCloseButton && !guiInFront && mouseIn(x + w - 42, y - 21, x + w - 15, y)) overCloseButton = true;
        if (hasOptionsButton && !guiInFront && mouseIn(x + w - 72, y - 21, x + w - 45, y)) overOptionsButton = true;
        float W, H;
        windowSize(W, H);
        // A press turns into a drag or a resize only when the pointer moves: a click on the
        // body (the message bar's scroll arrows among it) leaves the widget where it stands.
        if ((dragging || resizeCorner != 0) && !takenInHand) {
            if (e.dx == 0 && e.dy == 0) return;
            takeInHand();
        }
        if (dragging) {
            ownPosition.x += float(e.dx);
            ownPosition.y += float(e.dy);
            capture();
            clampIntoWindow(ownPosition, ownSize, W, H);
            position = ownPosition;
        } else if (resizeCorner != 0) {
            // Its least and greatest sizes as the window's scale draws them.
            const simVector2 least(minimumSize.x * appliedScale, minimumSize.y * appliedScale);
            const simVector2 greatest(maximumSize.x * appliedScale, maximumSize.y * appliedScale);
            resizeFromCorner(resizeCorner, float(e.dx), float(e.dy), resizeMode == 2, aspectRatio, least, greatest,
                             position, size, W, H);
            // The size the pilot gives is his: kept (at the window's scale) and stored.
            pilotSize = pilotSizeOf(size);
            ownPosition = position;
            ownSize = size;
            capture();
        } else {
            float mx = float(e.x), my = float(e.y);
            if (mx > x && mx < x + w && my > y && my < y + h) {
                capture();
                if (!hovered) {
                    fadeStopwatch.reset();
                    fadeStopwatch.start();
                    hovered = true;
                }
            }
        }
        return;
    }
    if (e.type != simInputEvent::mouseButton || e.button != 0) return;
    const bool pressed = e.buttonState == 1;
    if (!pressed && e.buttonState != 4) {
        if (overCloseButton) {
            overCloseButton = false;
            close();
        }
        if (overOptionsButton) {
            overOptionsButton = false;
            showOptions();
        }
    }
    dragging = false;
    resizeCorner = 0;
    if (!pressed) return;
    float mx = float(e.x), my = float(e.y);
    if (!(mx > x && mx < x + w && my > y && my < y + h)) return;
    // A press on an element of the GUI over the body (the message bar's edit box, which the
    // pilot clicks to type) is the element's: it neither drags nor resizes the widget.
    if (guiInFrontAt(mx, my)) return;
    takenInHand = false;
    if (canResize()) {
        auto in = [&](float x0, float y0) { return mx > x0 && mx < x0 + 16 && my > y0 && my < y0 + 16; };
        const float corners[4][2] = {{x, y}, {x + w - 16, y}, {x + w - 16, y + h - 16}, {x, y + h - 16}};
        for (int c = 0; c < 4; ++c)
            if (in(corners[c][0], corners[c][1])) {
                resizeCorner = c + 1;
                return;
            }
    }
    if (canMove()) dragging = true;
}

void vxWidget::takeInHand() {
    // Taken in hand, the widget is the pilot's to place from where he sees it, at the size he
    // sees (the view's placement may have made the message bar narrower); from now on it
    // stands where his hand puts it, out of its dock while he drags it.
    takenInHand = true;
    ownPosition = position;
    if (size.x != ownSize.x || size.y != ownSize.y) {
        ownSize = size;
        pilotSize = pilotSizeOf(size);
    }
    placedByLayout = false;
    if (dragging) dockPosition = 0;
}

simVector2 vxWidget::pilotSizeOf(const simVector2& drawn) const {
    // The size at 1024 x 768 that the window's scale draws as `drawn`, within the widget's
    // least and greatest size (in a smaller window the greatest drawn size stands for it).
    auto within = [](float v, float lo, float hi) { return std::min(std::max(v, lo), std::max(lo, hi)); };
    return {within(drawn.x / appliedScale, minimumSize.x, maximumSize.x),
            within(drawn.y / appliedScale, minimumSize.y, maximumSize.y)};
}

void vxWidget::buildFrame(float alpha) {
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    quads.clear();
    if (frameStyle == 1 || frameStyle == 2)
        addNinePieces(quads, x, y, w, h, 16, whiteWithAlpha(frameStyle == 1 ? 255 : alpha), bodyPieces);
    if (frameStyle == 3 || alpha <= 0) return;
    if (!dragging) addNinePieces(quads, x, y, w, h, 32, whiteWithAlpha(alpha), glowPieces);
    if (hasCloseButton)
        addQuad(quads, x + w - 42, y - 21, x + w - 15, y, whiteWithAlpha(overCloseButton ? alpha : 0.7f * alpha),
                {159, 158, 186, 179});
    if (hasOptionsButton)
        addQuad(quads, x + w - 72, y - 21, x + w - 45, y, whiteWithAlpha(overOptionsButton ? alpha : 0.7f * alpha),
                {191, 158, 218, 179});
}

void vxWidget::drawArrows(float alpha) {
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    float s = std::min(std::max(std::min(w, h), 100.0f), 250.0f);
    float aw = s * 0.075f, al = s * 0.067f, cx = x + w / 2, cy = y + h / 2;
    uint32_t c = whiteWithAlpha(alpha);
    std::vector<simGuiQuad> arrows;
    addQuad(arrows, cx - aw / 2, y + 5, cx + aw / 2, y + 5 + al, c, {171, 88, 246, 155});
    addQuad(arrows, cx - aw / 2, y + h - 5 - al, cx + aw / 2, y + h - 5, c, {171, 155, 246, 88});
    addQuad(arrows, x + 5, cy - aw / 2, x + 5 + al, cy + aw / 2, c, {244, 12, 174, 86});
    addQuad(arrows, x + w - 5 - al, cy - aw / 2, x + w - 5, cy + aw / 2, c, {174, 12, 244, 86});
    if (simDrawTrace::current)
        for (const simGuiQuad& q : arrows)
            simDrawTrace::add(simDrawTrace::picture, "move arrow", q.left, q.top, q.right, q.bottom);
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r) return;
    setPointFiltering(true);
    r->drawRectangles(arrows, frameTexture);
    setPointFiltering(false);
}

void vxWidget::render() {
    if (stepsAside()) return;
    if (!isVisible()) {
        if (resourcesLoaded) releaseResources();
        return;
    }
    if (!resourcesLoaded) loadResources();
    simDrawOwnerScope owner(record.menuItem);
    // The frame's point filtering and whatever the widget draws inside it stay with it.
    simRendererStateBlock widgetStates;
    simDrawTrace::add(simDrawTrace::panel, record.menuItem, position.x, position.y, position.x + size.x,
                      position.y + size.y);
    // The title buttons above the body take their clicks whether or not the frame shows them.
    const float x = position.x, y = position.y, w = size.x;
    if (hasCloseButton) simDrawTrace::add(simDrawTrace::control, "close button", x + w - 42, y - 21, x + w - 15, y);
    if (hasOptionsButton) simDrawTrace::add(simDrawTrace::control, "options button", x + w - 72, y - 21, x + w - 45, y);
    double elapsed = fadeStopwatch.getElapsed() / 500.0;
    double a = hovered ? elapsed : 1.0 - elapsed;
    fadeAlpha = float(std::min(std::max(a * 255.0, 0.0), 255.0));
    buildFrame(fadeAlpha);
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (r) {
        setPointFiltering(true);
        r->drawRectangles(quads, frameTexture);
        setPointFiltering(false);
    }
    draw();
    if (frameStyle != 3 && fadeAlpha > 0 && resizeCorner == 0) drawArrows(fadeAlpha);
}

void vxWidget::drawPiece(simTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                         float v1, uint32_t colour) {
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (r) r->drawRectangleTexCoords({x0, y0}, {x1, y1}, colour, texture, u0, v0, u1, v1);
}

int vxWidget::digitSegments(char c) {
    enum { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };
    switch (c) {
        case '0': return A | B | C | D | E | F;
        case '1': return B | C;
        case '2': return A | B | D | E | G;
        case '3': return A | B | C | D | G;
        case '4': return B | C | F | G;
        case '5': return A | C | D | F | G;
        case '6': return A | C | D | E | F | G;
        case '7': return A | B | C;
        case '9': return A | B | C | D | F | G;
        case '+':
        case '-': return G;
        case '%':
        case '.': return 0;
        default: return A | B | C | D | E | F | G;
    }
}

float vxWidget::digitAdvance(char c, float cellWidth) { return c == '.' ? 0.5f * cellWidth : 1.35f * cellWidth; }

void vxWidget::drawDigit(char c, simVector2& p, const simVector2& cell, const simColour& colour) {
    // Strokes 0.18 of the cell wide leave 0.17 of a cell between the glyphs of a figure (a pixel
    // at the smallest read-out).
    const float x = p.x, y = p.y, cw = cell.x, ch = cell.y, t = 0.18f * cw;
    const uint32_t argb = colour.toD3DColor();
    // The vertical stroke (1,1)-(32,99) and the horizontal stroke (33,1)-(131,32) of the image.
    // The strokes' extent, for the trace of where the glyph lies.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    auto extend = [&](float x0, float y0, float x1, float y1) {
        left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
    };
    auto vertical = [&](float x0, float y0, float x1, float y1) {
        extend(x0, y0, x1, y1);
        drawPiece(digitsTexture, x0, y0, x1, y1, 1 / 256.0f, 1 / 256.0f, 32 / 256.0f, 99 / 256.0f, argb);
    };
    auto horizontal = [&](float x0, float y0, float x1, float y1) {
        extend(x0, y0, x1, y1);
        drawPiece(digitsTexture, x0, y0, x1, y1, 33 / 256.0f, 1 / 256.0f, 131 / 256.0f, 32 / 256.0f, argb);
    };
    const int s = digitSegments(c);
    if (s & 1) horizontal(x, y - t / 2, x + cw, y + t / 2);
    if (s & 2) vertical(x + cw - t / 2, y, x + cw + t / 2, y + ch / 2);
    if (s & 4) vertical(x + cw - t / 2, y + ch / 2, x + cw + t / 2, y + ch);
    if (s & 8) horizontal(x, y + ch - t / 2, x + cw, y + ch + t / 2);
    if (s & 16) vertical(x - t / 2, y + ch / 2, x + t / 2, y + ch);
    if (s & 32) vertical(x - t / 2, y, x + t / 2, y + ch / 2);
    if (s & 64) horizontal(x, y + ch / 2 - t / 2, x + cw, y + ch / 2 + t / 2);
    if (c == '+') vertical(x + cw / 2 - t / 2, y + ch / 4, x + cw / 2 + t / 2, y + 3 * ch / 4);
    if (c == '%') {
        extend(x, y + ch / 2, x + cw, y + ch);
        drawPiece(digitsTexture, x, y + ch / 2, x + cw, y + ch, 3 / 256.0f, 103 / 256.0f, 55 / 256.0f, 142 / 256.0f,
                  argb);
    }
    // The point sits midway between the digits on either side of it.
    if (c == '.') horizontal(x + 0.075f * cw - t / 2, y + ch - t / 2, x + 0.075f * cw + t / 2, y + ch + t / 2);
    if (left < right && colour.alpha > 0) simDrawTrace::add(simDrawTrace::glyph, std::string(1, c), left, top, right, bottom);
    p.x += digitAdvance(c, cw);
}

void vxWidget::drawDigits(const std::string& text, simVector2& p, const simVector2& cell, const simColour& colour) {
    const simVector2 start = p;
    for (char c : text) drawDigit(c, p, cell, colour);
    if (colour.alpha > 0) simDrawTrace::add(simDrawTrace::text, text, start.x, start.y, p.x, start.y + cell.y);
}

#include "app/core/zarnCamera.h"
#include "app/core/zarnModelCameraTarget.h"
#include "engine/scene/simScene.h"

namespace vxWidgetScene {

zarnCamera* camera() { return g_scene ? dynamic_cast<zarnCamera*>(g_scene->cameras.mainCamera) : nullptr; }

zarnCameraTrackingTarget* target() {
    zarnCamera* c = camera();
    return c ? c->getTrackingTarget() : nullptr;
}

zarnObject* followedSlotModel() {
    auto* t = dynamic_cast<zarnModelCameraTarget*>(target());
    if (!t || !g_zarnApplication) return nullptr;
    for (int slot = 0; slot < 8; ++slot)
        if (zarnObject* m = g_zarnApplication->getModel(slot))
            if (m == t->getModel()) return m;
    return nullptr;
}

}  // namespace vxWidgetScene
