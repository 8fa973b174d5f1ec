#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/model/zarnModelHost.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/widgets/vxMessageBar.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simKeyboard.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "tests/app/layout/layoutCheck.h"
#include "tests/app/layout/layoutProgram.h"
#include "tests/app/screens/screenTestSupport.h"
#include "tests/engine/gui/guiChoiceInput.h"
#include "tests/support/testSupport.h"

// The layout of what stands over the flight view, swept over the combinations a pilot meets: at
// 1024 x 768, at 800 x 600 and in a wide window (1280 x 720); with no instrument shown (a new
// pilot's program shows none), with the message bar alone and with every instrument; flying
// without a mode, in each training and competition mode, watching a tuition video, with the
// recorder's panel open and minimised (with and without a mode beside it) and in a session with
// chat (a round, the recorder's panel and the chat line together); and all of it again after
// the program has quit and started once more on the same settings folder, as a pilot starts it
// the next day. In each state the check looks at the frame (nothing leaves the window, nothing
// placed over the view covers another or the title buttons of an instrument, nothing stands over
// the followed model) and at last the log holds no failure.
//
// What it costs: one program start per window size, set of instruments and run (18 starts), and
// each start walks every state, so that a combination class is one check, not one start.
using namespace layoutTest;

namespace {

struct shownSet {
    const char* name;
    const char* options;
};
const shownSet shownSets[] = {{"no instrument", ""},
                              {"the message bar", "options.default_showMessageBar = 1\n"},
                              {"every instrument", allInstruments}};

// A key pressed and released, as the keyboard reports it.
void pressKey(layoutProgram& p, int code) {
    for (int state : {1, 0}) {
        simInputEvent e;
        e.type = simInputEvent::key;
        e.code = code;
        e.keyState = state;
        g_input->postEvent(e);
        p.frames(1);
    }
}

// The log of this run holds no failure: no "failed" and no "ERROR" line.
void checkTheLog(layoutProgram& p, const std::string& run) {
    const std::string log = testSupport::readFile(p.folder.path() + "/CorvaneSim/diagnostic.log");
    int reported = 0;
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if ((line.find("failed") != std::string::npos || line.find("ERROR") != std::string::npos) && reported++ < 5)
            p.failures.push_back(run + ": the log says \"" + line + "\"");
        start = end + 1;
    }
}

// The pilot says a line in the session: where the message bar is shown he clicks into its box,
// else the "Enter chat text" key opens the bar for the line. He types it and sends it, and it
// comes back from the session into the message log, which the bar shows.
void chat(layoutProgram& p, screenMouse& mouse, const std::string& line) {
    if (g_messageBar && g_messageBar->isVisible() && g_messageBar->editBox && g_messageBar->editBox->isVisible()) {
        EXPECT_TRUE(mouse.clickOn(g_messageBar->editBox));
    } else {
        g_input->keyboard->onKey('C', true);
        p.frames(1);
        g_input->keyboard->onKey('C', false);
        p.frames(12);
    }
    guiTest::typeText(line);
    p.frames(1);
    pressKey(p, 13);
    auto said = [&line] {
        for (int i = 0; i < g_application->getMessageCount(); ++i)
            if (g_application->getMessage(i)->text.find(line) != std::string::npos) return true;
        return false;
    };
    // The session's round trip runs on the real clock.
    for (int i = 0; i < 200 && !said(); ++i) {
        p.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(said()) << "the chat line sent is not in the message log: " << line;
}

// The pilot takes the message bar by its body and drags it into the window's bottom-left
// corner.
void dragTheBarIntoTheCorner(layoutProgram& p) {
    const float grabX = g_messageBar->position.x + 40, grabY = g_messageBar->position.y + 30;
    dragWithTheMouse(p, int(grabX), int(grabY), int(grabX - g_messageBar->position.x),
                     int(grabY + float(p.size.height) - g_messageBar->position.y - g_messageBar->size.y));
}

// Every state of the sweep, on the running program.
void sweepStates(layoutProgram& p, const std::string& run, bool firstStart, bool barAlone) {
    auto at = [&](const std::string& state) { p.check(run + ": " + state); };
    screenMouse mouse([&p](int n) { p.frames(n); });
    // The pointer put aside and left there: an instrument or the bar it was over lets go of it
    // half a second after its last move and fades its move arrows out in another half.
    auto rest = [&] {
        moveMouseTo(2, p.size.height / 2);
        p.frames(110);
    };
    zarnModelHost& host = zarnModelHost::current();
    rest();
    at("flying");
    // Each mode with a model it takes (a mode refuses another as the model loads): the
    // helicopter in hover and autorotation training and in the precise autorotation, the
    // glider in thermal gliding, else the biplane.
    struct modeStep {
        bool training;
        int mode;
        const char* model;
    };
    const char* const helicopter = "kestrelHeli";
    const char* const glider = "skylarkGlider";
    const char* const biplane = "pittsSpecial";
    const modeStep modes[] = {{true, 1, helicopter}, {true, 2, helicopter}, {false, 4, helicopter},
                              {false, 3, glider},    {true, 3, biplane},    {true, 4, biplane},
                              {false, 1, biplane},   {false, 2, biplane},   {false, 5, biplane},
                              {false, 6, biplane}};
    std::string flown = biplane;
    for (const modeStep& m : modes) {
        if (m.model != flown) {
            flown = m.model;
            p.session->app->setPlayerModel(0, zarnModelSelection(flown, "Default", "Default"));
            p.frames(60);
        }
        if (m.training) host.setTrainingMode(m.mode);
        else host.setCompetitionMode(m.mode);
        p.frames(m.training ? 60 : 350);  // a round: past the countdown, the round runs and its score shows
        at((m.training ? "training mode " : "competition mode ") + std::to_string(m.mode) + " (" + flown + ")");
        if (m.training) host.setTrainingMode(0);
        else host.setCompetitionMode(0);
        p.frames(20);
    }

    // The shipped tuition video from the browser: its bar shown as the mouse moves, and faded
    // out with the resting pointer; stopped, it returns to the browser, which the pilot closes.
    EXPECT_TRUE(p.call("func_menu_tuitionVideoBrowser('mainMenuBar', 'gui_menu_training_tuitionVideos')"));
    p.frames(10);
    EXPECT_TRUE(p.call("func_tuitionVideoBrowser_start()"));
    p.frames(250);
    moveMouseTo(p.size.width / 2, p.size.height / 3);
    p.frames(60);
    at("tuition video, its bar shown");
    p.frames(400);
    at("tuition video, its bar faded out");
    EXPECT_TRUE(p.call("flightRecorder_stop()"));
    p.frames(10);
    EXPECT_TRUE(p.call("func_tuitionVideoBrowser_finished()"));
    rest();

    // The recorder's panel open, alone and beside a round and a training exercise, then
    // minimised to its bar, alone and beside a round.
    EXPECT_TRUE(p.call("flightRecorder_open()"));
    rest();
    at("the recorder's panel");
    host.setCompetitionMode(1);
    p.frames(350);
    at("the recorder's panel and a balloon round");
    host.setCompetitionMode(0);
    p.frames(20);
    host.setTrainingMode(4);
    p.frames(60);
    at("the recorder's panel and landing training");
    host.setTrainingMode(0);
    p.frames(20);
    if (g_flightRecorder && g_flightRecorder->panelState != vxFlightRecorder::minimised) {
        EXPECT_TRUE(p.call("flightRecorder_minimise()"));
    }
    rest();
    at("the recorder's panel minimised");
    host.setCompetitionMode(1);
    p.frames(350);
    at("the recorder's panel minimised and a balloon round");
    host.setCompetitionMode(0);
    p.frames(20);
    EXPECT_TRUE(p.call("flightRecorder_close()"));
    rest();

    // A session the pilot hosts through its dialog (not listed on the internet), with chat: a
    // line typed in the chat line, one typed in the message bar's box where it is shown (the
    // pilot clicks into it), and a balloon round with the recorder's panel open beside them.
    EXPECT_TRUE(p.call("func_multiplayer_createSession('mainMenuBar', 'gui_menu_multiplayer_createSession')"));
    p.frames(10);
    if (simGuiElement* advertise = g_guiManager->getElement("check_advertiseSession")) advertise->setValue(0);
    EXPECT_TRUE(mouse.clickOn("button_create"));
    p.frames(60);
    chat(p, mouse, "Anyone for a balloon round?");
    at("a session, a chat line sent");
    chat(p, mouse, "Ready when you are");
    EXPECT_TRUE(p.call("flightRecorder_open()"));
    host.setCompetitionMode(1);
    p.frames(350);
    chat(p, mouse, "Three balloons down");
    rest();
    at("a session with chat, a balloon round and the recorder's panel");
    host.setCompetitionMode(0);
    p.frames(20);
    EXPECT_TRUE(p.call("flightRecorder_close()"));
    EXPECT_TRUE(p.call("func_multiplayer_disconnect('mainMenuBar', 'gui_menu_multiplayer_disconnect')"));
    rest();
    at("the session left");
    // The bar alone in the window, placed by hand in the bottom-left corner: it stays there,
    // also after the restart.
    if (barAlone && firstStart) {
        dragTheBarIntoTheCorner(p);
        rest();
    }
    if (barAlone) {
        at("the message bar placed by hand");
        EXPECT_EQ(g_messageBar->dockPosition, 7) << run;
    }
    checkTheLog(p, run);
}

void sweep(const windowSize& size) {
    for (const shownSet& shown : shownSets) {
        layoutProgram p(size, shown.options);
        ASSERT_TRUE(p.started()) << shown.name;
        const std::string name = sizeName(size) + ", " + shown.name;
        const bool barAlone = std::string(shown.options) == "options.default_showMessageBar = 1\n";
        sweepStates(p, name + ", first start", true, barAlone);
        p.restart();
        // A program that does not come back is this set's failure (its log says why); the next
        // sets still run.
        if (p.started()) {
            sweepStates(p, name + ", after a restart", false, barAlone);
        } else {
            p.failures.push_back(name + ": the program did not start again on its settings folder");
            checkTheLog(p, name + ", the failed restart");
        }
        EXPECT_TRUE(p.failures.empty()) << p.report();
    }
}

}  // namespace

TEST(LayoutSweep, At1024x768) { sweep({1024, 768}); }
TEST(LayoutSweep, At800x600) { sweep({800, 600}); }
TEST(LayoutSweep, At1280x720) { sweep({1280, 720}); }

// The sweep's own rule on the log, shown its planted fault: a line that reports a failure, as
// the renderer writes one, is found; the log of a program that wrote none has none.
TEST(LayoutSweep, FindsAFailureInTheLog) {
    layoutProgram p(sizes[0]);
    ASSERT_TRUE(p.started());
    p.frames(10);
    checkTheLog(p, "as started");
    EXPECT_TRUE(p.failures.empty()) << p.report();
    simLog("failed: simRenderer::setViewport - failed: D3DERR_INVALIDCALL (planted)\n");
    checkTheLog(p, "planted");
    ASSERT_EQ(p.failures.size(), 1u) << p.report();
    EXPECT_NE(p.failures[0].find("D3DERR_INVALIDCALL (planted)"), std::string::npos) << p.failures[0];
}
