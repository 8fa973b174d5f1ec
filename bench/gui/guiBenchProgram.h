#pragma once
// The engine's GUI system on an offscreen 800 x 600 window, drawn on OpenGL or on the recording
// back-end (the engine's own cost): what the GUI benchmarks draw with. Headless with
// SDL_VIDEODRIVER=offscreen; the settings folder holds the run's user folder.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simOptions.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simSceneLoaders.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "tests/support/sceneSystemScope.h"

class guiBenchProgram {
public:
    guiBenchProgram(bool useOpenGL, const std::string& settings, const char* name) : opengl(useOpenGL) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        simApplication::setProcessCommandLine("\"" + std::string(CORVANE_PROGRAM_DIR) + "/CorvaneSim\" -SETTINGSPATH \"" +
                                              settings + "\"");
        app = new simApplication(simVersion(1, 0, 'a'), name, nullptr, true, 100.0f);
        new simConsole(false, "diagnostic.log");
        new simOptions();
        app->createWindow(nullptr);
        if (opengl) gfxGLInterface::install();
        else gfxRecordingInterface::install(setup);
        registerSceneLoaders();
        scenes = std::make_unique<sceneSystemScope>();
        new simGraphics(0, 0, 800, 600, 800, 600, 60, false, false, false, 1, 0, 1);
        new simInput();
        new simMouse();
        new simKeyboard();
        simCreateGuiSystem();
        ready = app->getStatus() && g_guiManager->loadTheme("default.thm");
        if (!ready) std::fprintf(stderr, "renderer or theme did not start: %s\n", app->getStatusReason().c_str());
    }
    ~guiBenchProgram() {
        delete app;
        delete g_console;
        gfxSetInterfaceFactory(nullptr);
    }
    guiBenchProgram(const guiBenchProgram&) = delete;
    guiBenchProgram& operator=(const guiBenchProgram&) = delete;

    bool started() const { return ready; }
    // The end of a measured frame: OpenGL finishes its drawing, the recording drops its calls.
    void finish() {
        if (opengl) glFinish();
        else setup->calls.clear();
    }

private:
    bool opengl;
    bool ready = false;
    simApplication* app = nullptr;
    std::shared_ptr<gfxRecordingSetup> setup = std::make_shared<gfxRecordingSetup>();
    std::unique_ptr<sceneSystemScope> scenes;
};
