#include <gtest/gtest.h>

#include <string>

#include "app/recorder/vxFlightRecorder.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/support/testSupport.h"

// The bars fade on the program's manual clock: the panel over 250 ms as it opens, minimises,
// restores and closes; the tuition bar over 500 ms as the mouse pointer hides and comes back.
namespace {

simGuiElement* element(const char* name) { return g_guiManager->getElement(name); }

struct step {
    const char* call;  // a recorder script function, or nullptr
    int frames;        // 10 ms frames run after it (each one drawn)
    float alpha;       // of the panel's dialog and its play box afterwards
    bool visible;
};

}  // namespace

TEST(RecorderPanelFades, ThePanelFadesOver250MsAsItOpensMinimisesRestoresAndCloses) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "", 1));
    ASSERT_TRUE(s.started());
    const step steps[] = {
        {"flightRecorder_open", 0, 0.0f, true},   {nullptr, 10, 0.4f, true},  {nullptr, 10, 0.8f, true},
        {nullptr, 10, 1.0f, true},                {"flightRecorder_minimise", 0, 1.0f, true},
        {nullptr, 10, 0.6f, true},                {nullptr, 20, 0.0f, false}, {"flightRecorder_minimise", 0, 0.0f, true},
        {nullptr, 15, 0.6f, true},                {nullptr, 15, 1.0f, true},  {"flightRecorder_close", 0, 1.0f, true},
        {nullptr, 5, 0.8f, true},                 {nullptr, 25, 0.0f, false},
    };
    int at = 0;
    for (const step& st : steps) {
        if (st.call) { ASSERT_TRUE(g_scriptManager->callGlobalFunction(st.call, {})) << st.call; }
        s.frames(st.frames);
        at += st.frames * 10;
        for (const char* name : {"flightRecorderDialog", "flightRecorder_play"}) {
            simGuiElement* e = element(name);
            ASSERT_NE(e, nullptr) << name;
            EXPECT_NEAR(e->getAlpha(), st.alpha, 1e-3) << name << " at " << at << " ms";
            EXPECT_EQ(e->isVisible(), st.visible) << name << " at " << at << " ms";
        }
    }
    // The drop-downs of the panel stay closed while it fades in.
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
    s.frames(10);
    EXPECT_FALSE(element("flightRecorder_slider_speed")->isVisible());
    EXPECT_FALSE(element("flightRecorder_colour_A")->isVisible());
}

// In tuition mode the bar fades out over 500 ms once the pointer has rested for 3 s, and back in
// when the mouse moves.
TEST(RecorderPanelFades, TheTuitionBarFollowsTheMousePointerOver500Ms) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "", 5));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    r->open(true, "Rolls");
    r->models.push_back(recordedModelFixture(101));
    r->recordingLength = 10000;
    r->setLoop(true);
    r->play();
    simGuiElement* bar = element("flightRecorder_tuitionMode_dialog");
    simGuiElement* play = element("flightRecorder_tuitionMode_play");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(play, nullptr);
    g_input->mouse->x += 20;  // the mouse moves: the pointer shows for 3000 ms from here
    s.frames(290);
    EXPECT_EQ(bar->getAlpha(), 1.0f);
    EXPECT_FALSE(bar->isFading());
    int more = 0;
    while (!bar->isFading() && more < 20) {
        s.frames(1);
        ++more;
    }
    ASSERT_TRUE(bar->isFading());
    EXPECT_LE(more, 15) << "the fade starts as the pointer hides";
    s.frames(25);
    EXPECT_NEAR(bar->getAlpha(), 0.5f, 1e-3);
    EXPECT_NEAR(play->getAlpha(), 0.5f, 1e-3);
    s.frames(30);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(play->isVisible());
    g_input->mouse->x += 20;  // the mouse moves
    s.frames(1);
    EXPECT_TRUE(bar->isVisible());
    s.frames(25);
    EXPECT_NEAR(bar->getAlpha(), 0.5f, 0.021f);
    s.frames(30);
    EXPECT_EQ(play->getAlpha(), 1.0f);
    EXPECT_FALSE(play->isFading());
}
