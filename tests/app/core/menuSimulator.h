#pragma once
#include <cstdlib>
#include <string>

#include "app/core/zarnApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "platform/files/platformFiles.h"
#include "tests/app/core/returningPilot.h"
#include "tests/support/testSupport.h"

// The real simulator started headless on a manual clock for the menu tests: offscreen video,
// silent audio, a fresh settings folder holding a returning pilot's options followed by the
// test's own option lines, and message boxes recorded.
class menuSimulator {
public:
    explicit menuSimulator(const std::string& extraOptions = std::string()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string user = folder.path() + "/CorvaneSim";
        writeReturningPilotOptions(user);
        std::string options;
        platformFiles::readFile(user + "/Settings/options.sim", options);
        testSupport::writeFile(user + "/Settings/options.sim", options + "\n" + extraOptions + "\n");
        installEngineSystems();
        simApplication::setProcessCommandLine("\"" + std::string(CORVANE_PROGRAM_DIR) +
                                              "/CorvaneSim\" -SETTINGSPATH " + folder.path());
        app = new zarnApplication(simVersion(2, 0, 'n'), nullptr);
        simApplication::setProcessCommandLine("");
    }
    ~menuSimulator() {
        delete app;
        delete g_console;  // the application made it; the program's runner deletes it after the application
    }
    menuSimulator(const menuSimulator&) = delete;
    menuSimulator& operator=(const menuSimulator&) = delete;

    bool started() const { return app->getStatus(); }

    // n frames of 10 ms each: the clock moves, then the program updates and redraws.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(10);
            app->update();
            app->redraw();
        }
    }

    void moveMouse(float x, float y) {
        simMouse* m = g_input->mouse;
        simInputEvent move;
        move.type = simInputEvent::mouseMove;
        move.dx = static_cast<int>(x) - m->x;
        move.dy = static_cast<int>(y) - m->y;
        m->x = move.x = static_cast<int>(x);
        m->y = move.y = static_cast<int>(y);
        g_input->postEvent(move);
        frames(1);
    }

    // Presses and releases the left button where the mouse is.
    void click() {
        g_input->mouse->setButton(0, true);
        frames(2);
        g_input->mouse->setButton(0, false);
        frames(2);
    }

    // A key going down (state 1), repeated (2) or up (0).
    void key(int code, int state) {
        simInputEvent e;
        e.type = simInputEvent::key;
        e.code = code;
        e.keyState = state;
        g_input->postEvent(e);
    }

    // What the program has logged so far.
    std::string log() const { return g_console ? testSupport::readFile(g_console->getPath()) : std::string(); }

    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    testSupport::manualClock clock;
    zarnApplication* app = nullptr;
};
