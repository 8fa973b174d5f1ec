#include "engine/gui/simGuiSkinQuads.h"

#include <lua.hpp>

#include "engine/core/simScriptManager.h"

void pushGuiNumber(void* context) {
    if (g_scriptManager) lua_pushnumber(g_scriptManager->getState(), *static_cast<float*>(context));
}

#include "engine/core/simInputEvent.h"

void appendScrollBarQuads(float R, float T, float B, int upState, int downState, int thumbState, float thumbStart,
                          float thumbEnd, std::vector<simGuiQuad>& quads) {
    auto column = [](int state, float base, float stride) {
        return base + stride * static_cast<float>(state < 0 ? 0 : (state > 2 ? 2 : state));
    };
    const float L = B - T - 32;
    float ta = static_cast<float>(static_cast<int>(L * thumbStart));
    float tb = static_cast<float>(static_cast<int>(L * thumbEnd));
    if (tb - ta < 32) tb = ta + 32;
    const float Ua = column(upState, 96, 16), Ud = column(downState, 96, 16), Ut = column(thumbState, 160, 32);
    appendSkinQuad(quads, R - 15, T, R, T + 16, Ua, 64, Ua + 15, 80, 0xFFFFFFFFu);
    appendSkinQuad(quads, R - 15, B - 16, R, B, Ud, 80, Ud + 15, 64, 0xFFFFFFFFu);
    appendSkinQuad(quads, R - 15, T + 15, R, B - 16, 496, 496, 512, 512, 0xFF8D8D8Du);
    appendSkinQuad(quads, R - 15, T + 17, R - 1, B - 17, 496, 496, 512, 512, 0xFFD9D9D9u);
    appendSkinQuad(quads, R - 15, T + 16 + ta, R - 1, T + 22 + ta, Ut, 64, Ut + 14, 70, 0xFFFFFFFFu);
    appendSkinQuad(quads, R - 15, T + 10 + tb, R - 1, T + 16 + tb, Ut, 81, Ut + 14, 87, 0xFFFFFFFFu);
    appendSkinQuad(quads, R - 15, T + 22 + ta, R - 1, T + 10 + tb, Ut, 70, Ut + 14, 71, 0xFFFFFFFFu);
    const float G = T + 16 + (ta + tb) / 2;
    appendSkinQuad(quads, R - 15, G - 5, R - 1, G + 5, Ut, 70, Ut + 14, 80, 0xFFFFFFFFu);
}

int stepScrollBarParts(int states[3], const simInputEvent& event, float left, float right, const float tops[3],
                       const float bottoms[3], bool clicked[3]) {
    int pressed = -1;
    const bool button = event.type == simInputEvent::mouseButton && event.button == 0;
    for (int part = 0; part < 3; ++part) {
        clicked[part] = false;
        if (button && event.buttonState == 1 && states[part] == 1) {
            states[part] = 2;
            pressed = part;
        } else if (button && (event.buttonState == 2 || event.buttonState == 0) && states[part] == 2) {
            states[part] = 0;
            clicked[part] = event.buttonState == 2;
        }
        if (states[part] != 2 && (event.type == simInputEvent::mouseMove || event.type == simInputEvent::mouseButton)) {
            const float mx = static_cast<float>(event.x), my = static_cast<float>(event.y);
            states[part] = (left < mx && mx < right && tops[part] < my && my < bottoms[part]) ? 1 : 0;
        }
    }
    return pressed;
}

void pushGuiString(void* context) {
    if (!g_scriptManager) return;
    const std::string& s = *static_cast<const std::string*>(context);
    lua_pushlstring(g_scriptManager->getState(), s.data(), s.size());
}
