#pragma once
#include <lua.hpp>

#include <cstdlib>
#include <string>

#include "app/core/zarnApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "platform/files/platformFiles.h"
#include "platform/window/platformEvents.h"
#include "tests/app/core/returningPilot.h"
#include "tests/support/testSupport.h"

// Posts a move of the program's mouse to (x, y), as the window reports one.
inline void postMouseMoveTo(int x, int y) {
    g_input->postMouseMoveTo(x, y);
}

// The buttons of the pilot's mouse, as the window reports them.
enum class windowButton { left, middle, right };

// A button of the pilot's mouse going down or up where the pointer is, as a message of the
// program's window; the program takes it in its next frame.
inline void postWindowButton(windowButton button, bool down) {
    static const uint32_t ids[3][2] = {
        {pmLButtonUp, pmLButtonDown}, {pmMButtonUp, pmMButtonDown}, {pmRButtonUp, pmRButtonDown}};
    const int x = g_input && g_input->mouse ? g_input->mouse->x : 0, y = g_input && g_input->mouse ? g_input->mouse->y : 0;
    platformEvents::post({g_application ? g_application->getWindow() : nullptr, ids[int(button)][down ? 1 : 0], 0,
                          pm::makeLong(x, y)});
}

// Presses the left mouse button and releases it, running two frames after each.
template <typename Frames>
inline void clickMouseButton(Frames&& frames) {
    g_input->mouse->setButton(0, true);
    frames(2);
    g_input->mouse->setButton(0, false);
    frames(2);
}

// The real simulator started headless on a manual clock for screen and menu tests: offscreen
// video and silent audio, a fresh settings folder holding a returning pilot's options, and
// message boxes recorded. Either the test's own option lines follow the returning pilot's, or
// the user folder holds one screen script under "screens": construct it, check started(), then
// run the script with g_scriptManager->executeFile("screens", <name>, 1).
class headlessSimulator {
public:
    explicit headlessSimulator(const std::string& extraOptions = std::string()) {
        const std::string user = prepareUserFolder();
        std::string options;
        platformFiles::readFile(user + "/Settings/options.sim", options);
        testSupport::writeFile(user + "/Settings/options.sim", options + "\n" + extraOptions + "\n");
        start();
    }
    headlessSimulator(const std::string& screenFile, const char* screenScript) {
        const std::string user = folder.path() + "/CorvaneSim";
        platformFiles::createFolder(user + "/screens");
        testSupport::writeFile(user + "/screens/" + screenFile, screenScript);
        prepareUserFolder();
        start();
    }
    // The program started on a computer whose sound devices are the ones named (OpenAL Soft's
    // ALSOFT_DRIVERS, SDL's SDL_AUDIODRIVER) in place of the silent null devices, with the test's
    // option lines. OpenAL Soft reads its drivers once in a process: the program's start must be
    // the process's first use of it.
    struct soundDevices {
        std::string openAL;
        std::string sdl;
        std::string extraOptions;
    };
    explicit headlessSimulator(const soundDevices& devices) {
        const std::string user = prepareUserFolder();
        setenv("ALSOFT_DRIVERS", devices.openAL.c_str(), 1);
        setenv("SDL_AUDIODRIVER", devices.sdl.c_str(), 1);
        std::string options;
        platformFiles::readFile(user + "/Settings/options.sim", options);
        testSupport::writeFile(user + "/Settings/options.sim", options + "\n" + devices.extraOptions + "\n");
        start();
    }
    // The program started again on the settings folder that an earlier run left below root (a
    // restart): nothing in the folder is changed before the start.
    struct restart {
        std::string root;
        std::string programFolder = std::string();  // the staged program folder when empty
    };
    explicit headlessSimulator(const restart& r) : root(r.root), programFolder(r.programFolder) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        start();
    }
    ~headlessSimulator() {
        delete app;
        delete g_console;  // the application made it; the program's runner deletes it after the application
    }
    headlessSimulator(const headlessSimulator&) = delete;
    headlessSimulator& operator=(const headlessSimulator&) = delete;

    bool started() const { return app->getStatus(); }

    // n frames of 10 ms each: the clock moves, then the program updates; every fifth frame and
    // the last are drawn (what a test looks at after them is a drawn frame; the program's logic
    // does not wait for drawing, and drawing is most of a frame's time without a graphics card).
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advanceMs(10);
            app->update();
            if (i == n - 1 || ++framesRun % 5 == 0) app->redraw();
        }
    }

    // Posts a mouse move to (x, y) without running a frame.
    void postMouseMove(int x, int y) { postMouseMoveTo(x, y); }

    // Moves the mouse to (x, y) and runs one frame.
    void moveMouse(float x, float y) {
        postMouseMove(static_cast<int>(x), static_cast<int>(y));
        frames(1);
    }

    // Presses and releases the left button where the mouse is.
    void click() {
        clickMouseButton([this](int n) { frames(n); });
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

private:
    long framesRun = 0;
    std::string root;  // the folder given as -SETTINGSPATH; the own temporary one when empty
    std::string programFolder;  // the folder of the program file; the staged one when empty
    // The environment of a headless run and the returning pilot's options; the user folder.
    std::string prepareUserFolder() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string user = folder.path() + "/CorvaneSim";
        writeReturningPilotOptions(user);
        return user;
    }
    void start() {
        installEngineSystems();
        simApplication::setProcessCommandLine("\"" + (programFolder.empty() ? std::string(CORVANE_PROGRAM_DIR) : programFolder) +
                                              "/CorvaneSim\" -SETTINGSPATH " +
                                              (root.empty() ? folder.path() : root));
        app = new zarnApplication(simVersion(2, 0, 'n'), nullptr);
        simApplication::setProcessCommandLine("");
    }
};

// A global of the running screen script, as a number and as a text ("" when it is not one).
inline double screenLuaNumber(const char* name) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, name);
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

inline std::string screenLuaText(const char* name) {
    lua_State* L = g_scriptManager->getState();
    lua_getglobal(L, name);
    const char* s = lua_tostring(L, -1);
    std::string out = s ? s : "";
    lua_pop(L, 1);
    return out;
}
