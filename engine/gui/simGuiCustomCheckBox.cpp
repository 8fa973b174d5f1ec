#include "engine/gui/simGuiCustomCheckBox.h"

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

simGuiCustomCheckBox::simGuiCustomCheckBox(const std::string& elementName, int px, int py, int w, int h,
                                           const std::string& caption, const std::string& functionString)
    : simGuiElement(elementName, px, py, w, h), text(caption), function(functionString) {
    hitRect[2] = static_cast<float>(w);
    hitRect[3] = static_cast<float>(h);
    simTexture* skin = g_guiManager ? g_guiManager->getSkin() : nullptr;
    // The skin's three 22-pixel check cells.
    for (int i = 0; i < 3; ++i) {
        stateTextures[i] = skin;
        stateRects[i][0] = 32.0f * static_cast<float>(i) / 512.0f;
        stateRects[i][1] = 128.0f / 512.0f;
        stateRects[i][2] = (32.0f * static_cast<float>(i) + 22.0f) / 512.0f;
        stateRects[i][3] = 150.0f / 512.0f;
    }
    state = isMouseOver() ? 1 : 0;
    hoverClock.setElapsed(150);
    hoverClock.start();
}

void simGuiCustomCheckBox::onSkinChanged(simTexture* oldSkin, simTexture* newSkin) {
    if (!oldSkin) return;
    for (auto& t : stateTextures)
        if (t == oldSkin) t = newSkin;
    if (image == oldSkin) image = newSkin;
}

void simGuiCustomCheckBox::activate() { callFunctionString(function, false); }

bool simGuiCustomCheckBox::isMouseOver() {
    int mx, my;
    getMousePosition(mx, my);
    const float ex = static_cast<float>(getX()), ey = static_cast<float>(getY());
    const float fx = static_cast<float>(mx), fy = static_cast<float>(my);
    return ex + hitRect[0] < fx && fx < ex + hitRect[2] && ey + hitRect[1] < fy && fy < ey + hitRect[3];
}

void simGuiCustomCheckBox::setVisible(bool show) {
    if (visible == show) return;
    simGuiElement::setVisible(show);
    state = isMouseOver() ? 1 : 0;
}

void simGuiCustomCheckBox::handleInputEvent(const simInputEvent& event) {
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
    const bool dragEnded = g_input && g_input->mouse && g_input->mouse->dragEnded[0];
    if (event.type == simInputEvent::mouseButton && event.button == 0 && (state == 1 || state == 2)) {
        if (event.buttonState == 1) {
            state = 2;
        } else if (event.buttonState == 2 && !dragEnded) {
            state = 1;
            value = value == 1.0f ? 0.0f : 1.0f;
            activate();
        }
    }
}

void simGuiCustomCheckBox::draw() {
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
    if (!enabled) {
        picture(0, guiWhite(static_cast<int>(alpha * 100)));
    } else if (value == 0) {
        if (stateTextures[0]) picture(0, guiWhite(static_cast<int>(alpha * 255)));
        float a = simGuiButton::highlightLevel(hoverClock.getElapsed(), state != 0);
        if (a > 255) a = 255;
        const int which = (state == 2 && !(flashing && flashPhase)) ? 2 : 1;
        if (a > 0 && stateTextures[which]) picture(which, guiWhite(static_cast<int>(alpha * a)));
    } else if (stateTextures[2]) {
        picture(2, guiWhite(static_cast<int>(alpha * 255)));
    }
    if (image && renderer) {
        const int q = (state == 0 && value == 0) ? 100 : colour.alpha;
        renderer->drawRectangle(simVector2(X, Y + W / 2 - H / 2), simVector2(X + W, Y + H),
                                guiColour(static_cast<int>(alpha * static_cast<float>(q)), colour), image);
    }
    if (font) {
        float tw, th;
        measureGuiText(font, text, tw, th);
        font->drawText(text, static_cast<float>(static_cast<int>(X + W / 2 - tw / 2)),
                       static_cast<float>(static_cast<int>(Y + H / 2 - th / 2)), colour);
    }
}
