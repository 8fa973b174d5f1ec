#pragma once
#include <memory>

#include "app/core/zarnOptions.h"
#include "engine/render/simWindow.h"
#include "tests/engine/gui/guiTestFixture.h"

// The GUI test application (recording graphics, input, GUI, manual clock) with the simulator's
// options, in which one widget at a time is made; the window is 1024 x 768.
struct widgetFixture : guiTest::fixture {
    widgetFixture() : guiTest::fixture(recording, false, 1024, 768) {
        // The simulator's options take the place of the engine's.
        delete g_options;
        options = std::make_unique<zarnOptions>();
        // The program's measurement units (metric by default).
        run(testSupport::readFile(std::string(CORVANE_SOURCE_DIR) + "/data/resources/script/conversions.sim"));
    }
    void resizeWindow(float w, float h) {
        g_graphics->window->renderWidth = w;
        g_graphics->window->renderHeight = h;
    }
    // The mouse's left button: down, then up (a release after a hold).
    void leftDown() { g_input->mouse->setButton(0, true); }
    void leftUp() {
        g_input->mouse->setButton(0, false);
        g_input->mouse->update();
    }
    std::unique_ptr<zarnOptions> options;
};
