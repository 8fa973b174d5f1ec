#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/updates/vxGui_updates.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simDrawTrace.h"
#include "tests/app/layout/layoutCheck.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

// The running program the layout tests look at, and what they share.
namespace layoutTest {

struct windowSize {
    int width, height;
};
// 1024 x 768 and the smallest window the program offers (800 x 600).
inline const windowSize sizes[] = {{1024, 768}, {800, 600}};

inline std::string sizeName(const windowSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Every instrument shown, as a pilot who switched them all on left them (without and with the
// message bar).
inline const char* const sixInstruments =
    "options.default_showSimulationSpeed = 1\noptions.default_showBinoculars = 1\n"
    "options.default_showVariometer = 1\noptions.default_showWindCompass = 1\n"
    "options.default_showController = 1\noptions.default_showFlightInfo = 1\n";
inline const char* const allInstruments =
    "options.default_showSimulationSpeed = 1\noptions.default_showBinoculars = 1\n"
    "options.default_showVariometer = 1\noptions.default_showWindCompass = 1\n"
    "options.default_showMessageBar = 1\noptions.default_showController = 1\n"
    "options.default_showFlightInfo = 1\n";

// The real program at a window size, on the manual clock, flown by a transmitter at rest.
struct layoutProgram {
    // twoPilots: a second pilot's transmitter on a second interface, as for split screen;
    // noInterface: no interface cable plugged in at all.
    explicit layoutProgram(const windowSize& size, const std::string& extraOptions = std::string(), bool twoPilots = false,
                           bool noInterface = false)
        : size(size) {
        // The update screen, the instruments and the recorder join the program as its start does.
        installUpdateServices();
        installWidgetServices();
        installRecorderServices();
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n";
        if (twoPilots) o.secondTransmitter = o.transmitter;
        if (noInterface) o.transmitter.clear();
        o.quitAtEnd = false;
        o.width = size.width;
        o.height = size.height;
        // Each check draws the frame it looks at; the frames between are drawn every 0.3 s for
        // what the program does as it draws (the mouse's place over the elements, tooltips).
        o.drawEvery = 30;
        // Sessions on ports of this run's own, free when it starts (the sign-in's own port, not
        // the automatic one), and the session list's link on any free port: another program on
        // the computer may hold the fixed ones.
        zarnNetworkMasterClient::setLocalPort(0);
        o.extraOptions = "options.multiplayer_serverPort = " + std::to_string(testSupport::freeUdpPort()) +
                         "\noptions.multiplayer_clientPort = " + std::to_string(testSupport::freeFourDigitUdpPort()) +
                         "\noptions.multiplayer_autoSelectPort = 0\n" + extraOptions;
        start();
    }
    ~layoutProgram() {
        session.reset();
        zarnNetworkMasterClient::setLocalPort(masterLocalPort);
    }
    // The program quits (saving its options) and the pilot starts it again on the same settings
    // folder, in the same window.
    void restart() {
        session.reset();
        o.prepareUserFolder = false;
        start();
    }
    bool started() const { return session && session->started(); }
    void frames(int n) { session->frames(n); }
    // The check of the frame drawn now; failures are added to the list.
    void check(const std::string& screen) {
        for (const std::string& f : layoutCheck::check(screen)) failures.push_back(f);
    }
    std::string report() const {
        std::string out;
        for (const std::string& f : failures) out += f + "\n";
        return out;
    }
    bool call(const std::string& source) { return g_scriptManager->runString(source) == 0; }

    windowSize size;
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    flightRunOptions o;
    std::unique_ptr<flightSession> session;
    std::vector<std::string> failures;
    uint16_t masterLocalPort = zarnNetworkMasterClient::localPort();  // the port before this run

private:
    void start() {
        session = std::make_unique<flightSession>(o);
        if (session->started()) session->frames(60);  // past the loading screen's fade-out
    }
};

// The mouse moved to (x, y), as the window reports a move.
inline void moveMouseTo(int x, int y) { g_input->postMouseMoveTo(x, y); }

// The pilot presses the left button at (x0, y0), moves to (x1, y1) holding it and lets go.
inline void dragWithTheMouse(layoutProgram& p, int x0, int y0, int x1, int y1) {
    moveMouseTo(x0, y0);
    p.frames(1);
    g_input->mouse->setButton(0, true);
    p.frames(2);
    moveMouseTo(x1, y1);
    p.frames(2);
    g_input->mouse->setButton(0, false);
    p.frames(10);
}

inline std::set<simGuiElement*> liveElements() {
    std::set<simGuiElement*> out;
    for (simGuiElement* e : g_guiManager->getDrawList())
        if (!e->isQueued()) out.insert(e);
    return out;
}

// Closes what a screen opened: every element made since, as its collection's release would.
inline void closeElementsSince(const std::set<simGuiElement*>& before) {
    for (simGuiElement* e : g_guiManager->getDrawList())
        if (!before.count(e) && !e->isQueued()) e->safeDelete();
}

// The frame drawn now, traced.
inline simDrawTrace tracedFrame() {
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        g_zarnApplication->redraw();
    }
    return trace;
}

}  // namespace layoutTest
