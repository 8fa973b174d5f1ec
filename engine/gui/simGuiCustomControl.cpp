/*
 * Supplies what the custom button and check box share: default pictures cut from the skin, a hit
 * test on a rectangle of their own, the gate for input and the drawing helpers. A derived class
 * calls beginInput first and goes on only if it returns true; that call also updates the state and
 * hover tracking from which the highlight is later drawn.
 */
#include "engine/gui/simGuiCustomControl.h"

#include "engine/core/simInputEvent.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

simGuiCustomControl::simGuiCustomControl(const std::string& elementName, int px, int py, int w, int h,
                                         const std::string& caption, const std::string& functionString,
                                         float cellTop, float cellWidth, float cellBottom)
    : simGuiElement(elementName, px, py, w, h), text(caption), function(functionString) {
    // The left and top stay 0 from the initialiser. The rectangle has to be complete before
    // isMouseOver reads it at the end of this constructor.
    hitRect[2] = static_cast<float>(w);
    hitRect[3] = static_cast<float>(h);
    simTexture* skin = g_guiManager ? g_guiManager->getSkin() : nullptr;
    for (int i = 0; i < 3; ++i) {
        stateTextures[i] = skin;
        // Rectangles are stored as fractions of a 512-pixel skin. With a cell width of 32, cell 1
        // spans 32 / 512 = 0.0625 to 64 / 512 = 0.125.
        stateRects[i][0] = 32.0f * static_cast<float>(i) / 512.0f;
        stateRects[i][1] = cellTop / 512.0f;
        stateRects[i][2] = (32.0f * static_cast<float>(i) + cellWidth) / 512.0f;
        stateRects[i][3] = cellBottom / 512.0f;
    }
    state = isMouseOver() ? 1 : 0;
    hoverClock.setElapsed(150);
    hoverClock.start();
}

void simGuiCustomControl::onSkinChanged(simTexture* oldSkin, simTexture* newSkin) {
    // A null texture here means no picture. Without this return, a null old skin would match those
    // empty entries and fill them with the new skin.
    if (!oldSkin) return;
    for (auto& t : stateTextures)
        if (t == oldSkin) t = newSkin;
    if (image == oldSkin) image = newSkin;
}

// hitRect holds left, top, right and bottom relative to the element's corner, and the edges
// themselves do not count. With the element at x 100 and a span of 0 to 32, pixels 101 to 131 hit.
bool simGuiCustomControl::isMouseOver() {
    int mx, my;
    getMousePosition(mx, my);
    const float ex = static_cast<float>(getX()), ey = static_cast<float>(getY());
    const float fx = static_cast<float>(mx), fy = static_cast<float>(my);
    return ex + hitRect[0] < fx && fx < ex + hitRect[2] && ey + hitRect[1] < fy && fy < ey + hitRect[3];
}

bool simGuiCustomControl::beginInput(const simInputEvent& event) {
    if (!visible || !enabled || inputTaken() || queued) {
        state = 0;
        return false;
    }
    simGuiElement::handleInputEvent(event);
    // Hover changes only on mouse moves; other events keep the state from the last one.
    if (event.type == simInputEvent::mouseMove) trackHover(isMouseOver(), state);
    return true;
}

void simGuiCustomControl::drawPicture(int i, uint32_t argb) {
    simRenderer* renderer = (g_graphics && g_graphics->renderer) ? g_graphics->renderer : nullptr;
    if (!renderer) return;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    renderer->drawRectangleTexRect(simVector2(X, Y), simVector2(X + W, Y + H), argb, stateTextures[i],
                                   simVector2(stateRects[i][0], stateRects[i][1]),
                                   simVector2(stateRects[i][2], stateRects[i][3]));
}

void simGuiCustomControl::drawRestingAndHighlight(float alpha) {
    if (stateTextures[0]) drawPicture(0, guiWhite(static_cast<int>(alpha * 255)));
    // The highlight lies over the resting picture with a strength taken from the hover clock, held
    // to 255 and scaled by alpha: 200 at alpha 0.5 gives 100.
    float a = simGuiButton::highlightLevel(hoverClock.getElapsed(), state != 0);
    if (a > 255) a = 255;
    // A pressed control swaps to the highlight picture during the flash phase, so flashing shows
    // even while it is held down.
    const int which = (state == 2 && !(flashing && flashPhase)) ? 2 : 1;
    if (a > 0 && stateTextures[which]) drawPicture(which, guiWhite(static_cast<int>(alpha * a)));
}

void simGuiCustomControl::drawCentredCaption(uint32_t argb) {
    if (!font) return;
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    float tw, th;
    measureGuiText(font, text, tw, th);
    // Positions are cut to whole pixels: with X 100, W 81 and a text 40 wide, 120.5 becomes 120.
    font->drawText(text, static_cast<float>(static_cast<int>(X + W / 2 - tw / 2)),
                   static_cast<float>(static_cast<int>(Y + H / 2 - th / 2)), argb);
}
