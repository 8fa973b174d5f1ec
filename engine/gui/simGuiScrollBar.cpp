/*
 * Builds the quads of a vertical scroll bar and tracks the state of its two arrows and its thumb.
 * Neither function keeps anything between calls: the control owns the three part states, lets
 * handleGuiScrollBarParts change them on each event and passes them to drawGuiScrollBar. A state
 * of 0 is idle, 1 hovered and 2 pressed.
 */
#include "engine/gui/simGuiScrollBar.h"

#include "engine/core/simInputEvent.h"
#include "engine/render/simDrawTrace.h"

namespace {

void scrollSkinQuad(std::vector<simGuiQuad>& quads, float x1, float y1, float x2, float y2, uint32_t colour, float u1,
              float v1, float u2, float v2) {
    simGuiQuad q;
    // Texture positions are given in pixels of a 512 by 512 skin and scaled to 0..1 here.
    q.setTextured(simVector2(x1, y1), simVector2(x2, y2), colour, u1 / 512.0f, v1 / 512.0f, u2 / 512.0f, v2 / 512.0f);
    quads.push_back(q);
}

}  // namespace

void drawGuiScrollBar(const simVector2& topLeft, const simVector2& bottomRight, int upState, int downState,
                      int thumbState, float thumbStart, float thumbEnd, std::vector<simGuiQuad>& quads) {
    auto arrowColumn = [](int s) { return s == 2 ? 128.0f : s == 1 ? 112.0f : 96.0f; };
    const float R = bottomRight.x, T = topLeft.y, B = bottomRight.y;
    simDrawTrace::add(simDrawTrace::control, "scroll bar", R - 15, T, R, B);
    // The track is the height less two arrows of 16 pixels. With T = 0 and B = 232 it is 200 long,
    // and a window of 0.25 to 0.5 gives ta = 50 and tb = 100, so the thumb runs from y = 66 to
    // 116.
    const float L = B - T - 32;
    const float ta = static_cast<float>(static_cast<int>(L * thumbStart));
    float tb = static_cast<float>(static_cast<int>(L * thumbEnd));
    // A short thumb grows at its lower end: 0 to 20 becomes 0 to 32.
    if (tb - ta < 32) tb = ta + 32;
    const float Ua = arrowColumn(upState), Ud = arrowColumn(downState);
    const float Ut = thumbState == 2 ? 224.0f : thumbState == 1 ? 192.0f : 160.0f;
    const float G = T + 16 + (ta + tb) / 2;
    scrollSkinQuad(quads, R - 15, T, R, T + 16, 0xFFFFFFFFu, Ua, 64, Ua + 15, 80);
    // The v range runs backwards, which flips the up arrow's picture into a down arrow.
    scrollSkinQuad(quads, R - 15, B - 16, R, B, 0xFFFFFFFFu, Ud, 80, Ud + 15, 64);
    scrollSkinQuad(quads, R - 15, T + 15, R, B - 16, 0xFF8D8D8Du, 496, 496, 512, 512);
    scrollSkinQuad(quads, R - 15, T + 17, R - 1, B - 17, 0xFFD9D9D9u, 496, 496, 512, 512);
    scrollSkinQuad(quads, R - 15, T + 16 + ta, R - 1, T + 22 + ta, 0xFFFFFFFFu, Ut, 64, Ut + 14, 70);
    scrollSkinQuad(quads, R - 15, T + 10 + tb, R - 1, T + 16 + tb, 0xFFFFFFFFu, Ut, 81, Ut + 14, 87);
    // One row of skin pixels is stretched between the two 6-pixel end caps, so the thumb can have
    // any length.
    scrollSkinQuad(quads, R - 15, T + 22 + ta, R - 1, T + 10 + tb, 0xFFFFFFFFu, Ut, 70, Ut + 14, 71);
    scrollSkinQuad(quads, R - 15, G - 5, R - 1, G + 5, 0xFFFFFFFFu, Ut, 70, Ut + 14, 80);
}

void handleGuiScrollBarParts(const simInputEvent& event, const simGuiScrollParts& parts, int states[3], bool& pressed,
                             int& released) {
    pressed = false;
    released = -1;
    const bool leftButton = event.type == simInputEvent::mouseButton && event.button == 0;
    for (int i = 0; i < 3; ++i) {
        // Only a part that is already hovered can be pressed. A press on an idle part merely makes
        // it hovered, through the test further down.
        if (leftButton && event.buttonState == 1 && states[i] == 1) {
            states[i] = 2;
            pressed = true;
            continue;
        }
        if (leftButton && event.buttonState == 2 && states[i] == 2) {
            // The part goes idle even with the mouse still over it; the next mouse event makes it
            // hovered again.
            states[i] = 0;
            released = i;
            continue;
        }
        if ((states[i] == 0 || states[i] == 1) &&
            (event.type == simInputEvent::mouseMove || event.type == simInputEvent::mouseButton)) {
            const float mx = static_cast<float>(event.x), my = static_cast<float>(event.y);
            const bool over = parts.left < mx && mx < parts.right && parts.top[i] < my && my < parts.bottom[i];
            states[i] = over ? 1 : 0;
        }
    }
}
