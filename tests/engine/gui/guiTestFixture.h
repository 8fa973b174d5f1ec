#pragma once
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simSceneLoaders.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "tests/support/testSupport.h"

struct lua_State;

namespace guiTest {

// An application with a log, options, input, the graphics system (recording backend for
// logic tests, OpenGL offscreen for image tests) and the GUI system, on a manual clock. The
// program folder is a temporary one unless the staged program folder is asked for (which
// holds the default theme, its skin and the warning pictures).
class fixture {
public:
    enum backend { recording, opengl };
    explicit fixture(backend b = recording, bool stagedProgram = false, int width = 800, int height = 600) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        programFolder = stagedProgram ? std::string(CORVANE_PROGRAM_DIR) : folder.file("program");
        simApplication::setProcessCommandLine("\"" + programFolder + "/CorvaneSim\" -SETTINGSPATH \"" + folder.path() +
                                              "\"");
        app = new simApplication(simVersion(1, 0, 'a'), "CorvaneGuiTest", nullptr, true, 100.0f);
        simApplication::setProcessCommandLine("");
        new simConsole(false, "diagnostic.log");
        new simOptions();
        app->createWindow(nullptr);
        if (b == recording) gfxRecordingInterface::install(setup);
        else gfxGLInterface::install();
        new simGraphics(0, 0, static_cast<float>(width), static_cast<float>(height), width, height, 60, false, false,
                        false, 1, 0, 1);
        registerSceneLoaders();
        new simInput();
        new simMouse();
        new simKeyboard();
        simCreateGuiSystem();
    }
    ~fixture() {
        delete app;
        delete g_console;
        gfxSetInterfaceFactory(nullptr);
    }

    std::string log() const { return testSupport::readFile(folder.file("diagnostic.log")); }
    void advance(double ms) { clock.advanceMs(ms); }
    // Runs the safe-deletion queue.
    void deletePending() { app->deletePendingObjects(); }
    void update() { g_guiManager->update(); }
    void render() { g_guiManager->render(); }
    int run(const std::string& source) { return g_scriptManager->runString(source); }
    double number(const std::string& global);
    std::string text(const std::string& global);
    simGuiElement* element(const std::string& name) { return g_guiManager->getElement(name); }

    // Synthetic input through the input hub, as the window's messages would post it.
    void moveTo(int x, int y) {
        simMouse* m = g_input->mouse;
        simInputEvent e;
        e.type = simInputEvent::mouseMove;
        e.dx = x - m->x;
        e.dy = y - m->y;
        m->previousX = m->x;
        m->previousY = m->y;
        m->x = e.x = x;
        m->y = e.y = y;
        g_input->postEvent(e);
    }
    void press() { g_input->mouse->setButton(0, true); }
    void release() { g_input->mouse->setButton(0, false); }
    void click(int x, int y) {
        moveTo(x, y);
        press();
        release();
        g_input->mouse->update();
    }
    void key(int code, int state) {
        simInputEvent e;
        e.type = simInputEvent::key;
        e.code = code;
        e.keyState = state;
        g_input->postEvent(e);
    }

    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    testSupport::messageBoxRecorder boxes;
    std::shared_ptr<gfxRecordingSetup> setup = std::make_shared<gfxRecordingSetup>();
    std::string programFolder;
    simApplication* app = nullptr;
};

// Writes a file below the fixture's program folder's "resources".
void writeResource(fixture& f, const std::string& relativePath, const std::string& bytes);
// A small solid PNG image (w x h, one colour RGBA).
std::string solidPng(int w, int h, uint32_t rgba);

}  // namespace guiTest
