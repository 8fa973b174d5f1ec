#include "engine/gui/simGuiCustomButton.h"

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

simGuiCustomButton::simGuiCustomButton(const std::string& elementName, int px, int py, int w, int h,
                                       const std::string& caption, const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), text(caption), function(functionString) {
    font = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
    hitRect[2] = static_cast<float>(w);
    hitRect[3] = static_cast<float>(h);
    simTexture* skin = g_guiManager ? g_guiManager->getSkin() : nullptr;
    for (int i = 0; i < 3; ++i) {
        stateTextures[i] = skin;
        stateRects[i][0] = 32.0f * static_cast<float>(i) / 512.0f;
        stateRects[i][1] = 96.0f / 512.0f;
        stateRects[i][2] = 32.0f * static_cast<float>(i + 1) / 512.0f;
        stateRects[i][3] = 128.0f / 512.0f;
    }
    state = isMouseOver() ? 1 : 0;
    hoverClock.setElapsed(150);
    hoverClock.start();
}

void simGuiCustomButton::onSkinChanged(simTexture* oldSkin, simTexture* newSkin) {
    for (auto& t : stateTextures)
        if (t == oldSkin && oldSkin) t = newSkin;
    if (image == oldSkin && oldSkin) image = newSkin;
}

void simGuiCustomButton::setAttribute(const std::string& attribute, const std::string& valueText) {
    if (attribute == "image")
        image = g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(valueText, false)) : nullptr;
}

void simGuiCustomButton::activate() { callFunctionString(function, true); }

bool simGuiCustomButton::isMouseOver() {
    int mx, my;
    getMousePosition(mx, my);
    const float ex = static_cast<float>(getX()), ey = static_cast<float>(getY());
    const float fx = static_cast<float>(mx), fy = static_cast<float>(my);
    return ex + hitRect[0] < fx && fx < ex + hitRect[2] && ey + hitRect[1] < fy && fy < ey + hitRect[3];
}

static bool strictlyInsideElement(simGuiElement& e) {
    int mx, my;
    simGuiElement::getMousePosition(mx, my);
    int ex = e.getX(), ey = e.getY();
    return ex < mx && mx < ex + e.getWidth() && ey < my && my < ey + e.getHeight();
}

void simGuiCustomButton::enable() {
    enabled = true;
    if (strictlyInsideElement(*this)) state = 1;
}

void simGuiCustomButton::setVisible(bool show) {
    if (visible == show) return;
    simGuiElement::setVisible(show);
    if (show) {
        state = 0;
        if (strictlyInsideElement(*this)) {
            state = 1;
            fired = true;
        }
    }
}

void simGuiCustomButton::handleInputEvent(const simInputEvent& event) {
    if (!visible || !enabled || inputTaken() || queued) {
        state = 0;
        return;
    }
    simGuiElement::handleInputEvent(event);
    if (event.type == simInputEvent::mouseMove) {
        if (isMouseOver()) {
            if (state == 0) {
                simRestartStopwatch(hoverClock);
                state = 1;
            }
            setInputTaken();
        } else if (state == 1) {
            simRestartStopwatch(hoverClock);
            state = 0;
        }
    }
    const bool old = millisecondsSinceCreation() > 250;
    if (old && event.type == simInputEvent::mouseButton && event.button == 0 && (state == 1 || state == 2)) {
        const bool dragEnd = g_input && g_input->mouse && g_input->mouse->dragEnded[0];
        if (event.buttonState == 1) {
            fired = false;
            state = 2;
        } else if ((event.buttonState == 0 || event.buttonState == 2) && !fired && !dragEnd) {
            state = 1;
            activate();
            fired = true;
        }
    }
    if (old && event.type == simInputEvent::key && event.keyState == 2 && g_guiManager && !g_guiManager->focusedEditBox &&
        g_guiManager->editFocusClock.getElapsed() > 250) {
        if ((event.code == 13 && g_guiManager->okElement == this) ||
            (event.code == 27 && g_guiManager->cancelElement == this))
            activate();
    }
}

void simGuiCustomButton::draw() {
    if (!visible) return;
    updateState();
    simRenderer* renderer = (g_graphics && g_graphics->renderer) ? g_graphics->renderer : nullptr;
    const float alpha = getAlpha();
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    auto picture = [&](int i, uint32_t argb) {
        if (!renderer) return;
        renderer->drawRectangleTexRect(simVector2(X, Y), simVector2(X + W, Y + H), argb, stateTextures[i],
                                       simVector2(stateRects[i][0], stateRects[i][1]),
                                       simVector2(stateRects[i][2], stateRects[i][3]));
    };
    int captionAlpha;
    if (!enabled) {
        picture(0, guiWhite(static_cast<int>(alpha * 125)));
        captionAlpha = static_cast<int>(alpha * 125);
    } else {
        if (stateTextures[0]) picture(0, guiWhite(static_cast<int>(alpha * 255)));
        float a = simGuiButton::highlightLevel(hoverClock.getElapsed(), state != 0);
        if (a > 255) a = 255;
        int which = (state == 2 && !(flashing && flashPhase)) ? 2 : 1;
        if (a > 0 && stateTextures[which]) picture(which, guiWhite(static_cast<int>(alpha * a)));
        captionAlpha = colour.alpha;
    }
    if (image && renderer) {
        int factor = !enabled ? 90 : (state == 0 ? 180 : static_cast<int>(alpha * 255));
        float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
        renderer->drawRectangle(simVector2(X + W / 2 - iw / 2, Y + H / 2 - ih / 2),
                                simVector2(X + W / 2 + iw / 2, Y + H / 2 + ih / 2),
                                guiWhite(static_cast<int>(alpha * static_cast<float>(factor))), image);
    }
    if (!text.empty() && font) {
        float tw, th;
        measureGuiText(font, text, tw, th);
        font->drawText(text, static_cast<float>(static_cast<int>(X + W / 2 - tw / 2)),
                       static_cast<float>(static_cast<int>(Y + H / 2 - th / 2)), guiColour(captionAlpha, colour));
    }
}
