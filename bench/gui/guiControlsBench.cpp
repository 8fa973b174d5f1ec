// A screen of 200 controls (40 each of buttons, labels, sliders, progress bars and wheels)
// updated and drawn per frame through the GUI manager, against the same number of plain
// rectangles and texts drawn directly through the renderer: milliseconds per frame on the
// recording backend (the engine's own cost) and on OpenGL (offscreen, each frame finished),
// and the ratios. Runs headless with SDL_VIDEODRIVER=offscreen.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/sceneSystemScope.h"
#include "bench/benchRounds.h"
#include "bench/gui/guiBenchProgram.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simOptions.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/gui/simGuiSlider.h"
#include "engine/gui/simGuiWheel.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"

namespace {

// The grid in measure is sized for this count: 8 columns 98 pixels apart and 25 rows 23 apart. The
// last control (i = 199) lies at x = 10 + 7 * 98 = 696, y = 10 + 24 * 23 = 562, so a 90 x 20 cell
// ends at 786 x 582, inside the 800 x 600 window.
const int controlCount = 200;

benchRounds::figures measure(bool opengl, int frames, const std::string& settings) {
    // Each call builds its own application and window, torn down on return, so one backend leaves
    // no controls to the next.
    guiBenchProgram program(opengl, settings, "CorvaneGuiBench");
    benchRounds::figures out;
    // A failed start yields the default figures, and main still prints a row for them.
    if (!program.started()) return out;
    simRenderer* renderer = g_graphics->renderer;
    for (int i = 0; i < controlCount; ++i) {
        const int x = 10 + (i % 8) * 98, y = 10 + (i / 8) * 23;
        const std::string name = "c" + std::to_string(i);
        switch (i % 5) {
        case 0: new simGuiButton(name, x, y, 90, 20, "Button", ""); break;
        case 1: new simGuiLabel(name, x, y, 90, 20, "", "Label text", "left"); break;
        case 2: new simGuiSlider(name, x, y + 10, 90, 10, ""); break;
        // The bar is fetched back by its name to be set to 0.6, so the names must stay unique; the
        // running index in them sees to that.
        case 3: new simGuiProgressBar(name, x, y, 90, 20); g_guiManager->getElement(name)->setValue(0.6f); break;
        default: new simGuiWheel(name, x, y, "Rate", ""); break;
        }
    }
    // Font and skin come from the theme, which is loaded only once the program has started, so
    // this must stay below the started check.
    simFont* font = g_guiManager->getFontInSlot(0);
    simTexture* skin = g_guiManager->getSkin();
    auto finish = [&] { program.finish(); };
    // Finishing inside the frame charges OpenGL's queued drawing to the side that issued it,
    // instead of letting it run into the other side's turn.
    auto guiFrame = [&] {
        renderer->beginScene(true, true, true);
        g_guiManager->update();
        g_guiManager->render();
        renderer->endScene(false, nullptr);
        finish();
    };
    auto plainFrame = [&] {
        renderer->beginScene(true, true, true);
        for (int i = 0; i < controlCount; ++i) {
            const float x = static_cast<float>(10 + (i % 8) * 98), y = static_cast<float>(10 + (i / 8) * 23);
            renderer->drawRectangle(simVector2(x, y), simVector2(x + 90, y + 20), 0xFFFFFFFFu, skin);
            // Without a font in slot 0 the plain side draws its rectangles alone.
            if (font) font->drawText("Label text", x, y, 0xFF000000u);
        }
        renderer->endScene(false, nullptr);
        finish();
    };
    out = benchRounds::alternate(frames, guiFrame, plainFrame);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = benchRounds::framesArgument(argc, argv, 200);
    // A writable array, because mkdtemp replaces the X's in place; both backends then use the same
    // settings folder.
    char folder[] = "/tmp/corvaneGuiBenchXXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::printf("%d controls, %d frames each, milliseconds per frame (update + draw)\n", controlCount, frames);
    benchRounds::printHeading(12, "controls", 10, "plain");
    const bool backends[] = {false, true};
    for (bool opengl : backends) {
        benchRounds::figures f = measure(opengl, frames, folder);
        benchRounds::printRow(opengl ? "OpenGL" : "recording", 12, 10, f);
    }
    return 0;
}
