// The overlay's failure panel and glider-launch hint in the running program, flown by the
// scripted transmitter: what a frame draws (through the draw trace) and what clicks on the
// panel's pictures do to the model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simWindow.h"
#include "tests/app/core/runningProgram.h"

namespace {

class overlayPanel : public runningProgram {
protected:
    // What one drawn frame puts on screen.
    std::vector<simDrawTrace::item> drawnFrame() {
        simDrawTrace trace;
        {
            simDrawTraceScope scope(trace);
            session->frame(true);
        }
        return trace.items;
    }
    static std::vector<simDrawTrace::item> ownedBy(const std::vector<simDrawTrace::item>& items, const std::string& owner) {
        std::vector<simDrawTrace::item> out;
        for (const auto& i : items)
            if (i.owner == owner) out.push_back(i);
        return out;
    }
    static bool hasPicture(const std::vector<simDrawTrace::item>& items, float x0, float y0, float x1, float y1) {
        for (const auto& i : items)
            if (i.what == simDrawTrace::picture && i.x0 == x0 && i.y0 == y0 && i.x1 == x1 && i.y1 == y1) return true;
        return false;
    }
    // The pointer over (x, y) for a drawn frame, then a left click there (before the next frame).
    void clickAt(float x, float y) {
        postMouseMove(int(x), int(y));
        session->frame(true);
        g_input->mouse->setButton(0, true);
        g_input->mouse->setButton(0, false);
    }
    static void postMouseMove(int x, int y) { g_input->postMouseMoveTo(x, y); }
};

}  // namespace

// Armed failures show the panel down the right edge: its shading strip, the fuel and crash
// pictures when the model is out of fuel or waits crashed, and one picture per armed failure of
// the first five kinds in a column around the middle. Clicks refuel the model, re-arm a failure
// that has struck and remove the crashed model; a failure not yet struck takes no click.
TEST_F(overlayPanel, ArmedFailuresShowThePanelAndItsClicksActOnTheModel) {
    start("options.default_crashBehaviour = 4\n");
    const float w = float(g_graphics->window->renderWidth), h = float(g_graphics->window->renderHeight);
    EXPECT_TRUE(ownedBy(drawnFrame(), "failurePanel").empty()) << "nothing armed: no panel";

    zarnObject* model = app->getModel(0);
    app->failureSettings[0][0] = 1;  // engine, after a random delay
    app->failureSettings[3][0] = 1;  // rudder, likewise
    model->setFailure(0, 1);          // the engine's has struck
    ASSERT_EQ(g_scriptManager->runString("objectType['pittsSpecial'].Maximum_fuel_flight_time = 0.005\n"), 0);
    session->frames(60);
    ASSERT_TRUE(model->outOfFuel);
    model->setCrashed();
    const std::vector<simDrawTrace::item> panel = ownedBy(drawnFrame(), "failurePanel");
    EXPECT_TRUE(hasPicture(panel, w - 48, 0, w, h)) << "the shading strip";
    EXPECT_TRUE(hasPicture(panel, w - 34, 50, w - 2, 114)) << "out of fuel";
    EXPECT_TRUE(hasPicture(panel, w - 34, 116, w - 2, 180)) << "crashed";
    const float top = float(int(h / 2 - 34.0f * 2 / 2));
    EXPECT_TRUE(hasPicture(panel, w - 34, top, w - 2, top + 32)) << "engine";
    EXPECT_TRUE(hasPicture(panel, w - 34, top + 34, w - 2, top + 66)) << "rudder";
    EXPECT_EQ(panel.size(), 5u);

    clickAt(w - 18, top + 50);  // the rudder's has not struck: inert
    EXPECT_FALSE(model->failures[3].active);
    clickAt(w - 18, top + 16);
    EXPECT_FALSE(model->failures[0].active) << "the engine failure is re-armed";
    EXPECT_GE(model->failures[0].delay, 10000);
    clickAt(w - 18, 82);
    EXPECT_LT(model->flightTime, 100) << "refuelled";
    session->frames(2);
    EXPECT_FALSE(model->outOfFuel);
    clickAt(w - 18, 148);
    EXPECT_TRUE(model->isQueued()) << "the crashed model is removed";
    session->frames(150);
    EXPECT_NE(app->getModel(0), nullptr) << "and built again";
}

// A glider that has stood on the ground for two seconds is shown the hint to launch it, in a band
// across the top of the view.
TEST_F(overlayPanel, AGliderOnTheGroundIsShownHowToLaunchIt) {
    start("options.default_crashBehaviour = 4\n", "skylarkGlider");
    zarnObject* glider = app->getModel(0);
    ASSERT_EQ(glider->category, 2);
    for (int i = 0; i < 3000 && !(glider->inContact && glider->stopwatches[zarnObject::contactWatch].getElapsed() > 2100);
         ++i)
        session->frame(false);
    ASSERT_GT(glider->stopwatches[zarnObject::contactWatch].getElapsed(), 2000);
    const std::string hint = zarnApplication::getText("message_launchGlider");
    ASSERT_FALSE(hint.empty());
    bool shown = false;
    for (const auto& i : drawnFrame())
        if (i.what == simDrawTrace::text && i.content == hint) shown = shown || (i.y0 < 65 && i.y1 > 65);
    EXPECT_TRUE(shown);
}

// The overlay draws in its order: the message bar lies under the glider-launch hint, and the
// competition's score is drawn over everything else of the flight view.
TEST_F(overlayPanel, TheMessageBarLiesUnderTheHintAndTheScoreOverTheRest) {
    installWidgetServices();  // the program's widgets, the message bar among them, as it installs them
    start("options.default_crashBehaviour = 4\noptions.default_showMessageBar = 1\n", "skylarkGlider");
    app->setCompetitionMode(1);
    session->frames(5);
    zarnObject* glider = nullptr;
    for (int i = 0; i < 3000; ++i) {
        glider = app->getModel(0);
        if (glider && glider->inContact && glider->stopwatches[zarnObject::contactWatch].getElapsed() > 2100) break;
        session->frame(false);
    }
    ASSERT_NE(glider, nullptr);
    ASSERT_EQ(glider->category, 2);
    const std::string hint = zarnApplication::getText("message_launchGlider");
    const std::vector<simDrawTrace::item> items = drawnFrame();
    int hintAt = -1, lastBar = -1, firstScore = -1, lastOverlay = -1;
    for (int i = 0; i < int(items.size()); ++i) {
        const simDrawTrace::item& item = items[size_t(i)];
        if (item.what == simDrawTrace::text && item.content == hint) hintAt = i;
        if (item.owner == "gui_menu_view_messages") lastBar = i;
        // The competition's drawing, each pilot's score box traced under a name of its own.
        const bool score = item.owner == "competitionOverlay" || item.owner.rfind("score of pilot ", 0) == 0;
        if (score && firstScore < 0) firstScore = i;
        if (item.owner == "overlay") lastOverlay = i;
    }
    ASSERT_GE(hintAt, 0) << "the glider is shown how to launch it";
    ASSERT_GE(lastBar, 0) << "the message bar is drawn";
    ASSERT_GE(firstScore, 0) << "the score is drawn";
    EXPECT_LT(lastBar, hintAt) << "the message bar is drawn before the hint";
    EXPECT_GT(firstScore, lastOverlay) << "the score comes last";
}
