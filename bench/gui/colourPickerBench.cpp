// The colour picker drawn per frame (its dialog and controls through the GUI manager, then the
// shade field's and hue strip's pictures, the swatches and the preview) against the same dialog without field, strip and swatches: milliseconds per frame on
// the recording backend and on OpenGL (offscreen, each frame finished), and the ratios. Runs
// headless with SDL_VIDEODRIVER=offscreen.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/screens/vxColourPicker.h"
#include "bench/benchRounds.h"
#include "bench/gui/guiBenchProgram.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simOptions.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simSceneLoaders.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "tests/support/sceneSystemScope.h"

namespace {

benchRounds::figures measure(bool opengl, int frames, const std::string& settings) {
    guiBenchProgram program(opengl, settings, "CorvaneColourPickerBench");
    benchRounds::figures out;
    if (!program.started()) return out;
    simColour initial;
    initial.set(255, 40, 120, 200);
    auto* picker = new vxColourPicker(initial);
    // No script host here: the picker is drawn directly below, not by its image's script call.
    if (auto* image = dynamic_cast<simGuiImage*>(g_guiManager->getElement("vxColourPicker_image")))
        image->setRenderFunction("");
    simRenderer* renderer = g_graphics->renderer;
    auto finish = [&] { program.finish(); };
    auto pickerFrame = [&] {
        renderer->beginScene(true, true, true);
        g_guiManager->update();
        g_guiManager->render();
        picker->render();
        renderer->endScene(false, nullptr);
        finish();
    };
    auto dialogFrame = [&] {
        renderer->beginScene(true, true, true);
        g_guiManager->update();
        g_guiManager->render();
        renderer->endScene(false, nullptr);
        finish();
    };
    out = benchRounds::alternate(frames, pickerFrame, dialogFrame);
    picker->cancel();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = benchRounds::framesArgument(argc, argv, 100);
    char folder[] = "/tmp/corvanePickerBenchXXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::printf("colour picker, %d frames each, milliseconds per frame (update + draw); target ratio at most 1.5\n",
                frames);
    benchRounds::printHeading(12, "picker", 10, "dialog");
    const bool backends[] = {false, true};
    for (bool opengl : backends) {
        benchRounds::figures f = measure(opengl, frames, folder);
        benchRounds::printRow(opengl ? "OpenGL" : "recording", 12, 10, f);
    }
    return 0;
}
