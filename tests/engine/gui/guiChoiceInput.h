#pragma once
#include <string>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "guiTestFixture.h"

// Synthetic keyboard and wheel input and a measuring font for the tests of the choice and
// text controls.
namespace guiTest {

inline void postKey(int code, int state, bool control = false, bool shift = false) {
    simInputEvent e;
    e.type = simInputEvent::key;
    e.code = code;
    e.keyState = state;
    e.control = control;
    e.shift = shift;
    g_input->postEvent(e);
}

// A key pressed and released.
inline void tapKey(int code, bool control = false, bool shift = false) {
    postKey(code, 1, control, shift);
    postKey(code, 2, control, shift);
}

inline void typeText(const std::string& text) {
    for (char c : text) {
        simInputEvent e;
        e.type = simInputEvent::character;
        e.code = static_cast<unsigned char>(c);
        g_input->postEvent(e);
    }
}

inline void wheel(bool towardUser) {
    simInputEvent e;
    e.type = simInputEvent::mouseWheel;
    e.wheelBackward = towardUser;
    g_input->postEvent(e);
}

// Puts a real font into slot 0 (and slot 1), so that texts measure as they draw.
inline simFont* installFont(fixture& f) {
    auto* font = new simFont(f.app, "testFont", "DejaVu Sans", 12, false, false);
    g_guiManager->fonts[0] = font;
    g_guiManager->fonts[1] = font;
    return font;
}

}  // namespace guiTest
