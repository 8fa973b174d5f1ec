#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simDrawTrace.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/recorder/recordingFixture.h"
#include "tests/engine/gui/guiImageTest.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

// The rectangle (x, y, w, h) of the last frame as RGB rows.
std::vector<uint8_t> region(const frameCapture::picture& p, int x0, int y0, int w, int h) {
    std::vector<uint8_t> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.insert(out.end(), p.at(x, y), p.at(x, y) + 3);
    return out;
}

std::string reference(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/app/recorder/reference/" + name + ".png";
}

bool anyVisibleNamed(const std::string& prefix) {
    for (simGuiElement* e : g_flightRecorder->panelElements)
        if (e->getName().rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

// The close button's red box, drawn twice its art's size and standing above the panel's edge,
// ends above the row of buttons under it: the Load button's top border is seen whole.
TEST(RecorderPanel, TheTitleButtonsStandClearOfTheButtonsUnderThem) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "", 1));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
    s.frames(60);
    const frameCapture::picture frame = frameCapture::lastFrame();
    simGuiElement* close = g_guiManager->getElement("flightRecorder_exit");
    simGuiElement* load = g_guiManager->getElement("flightRecorder_load");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(load, nullptr);
    int red = 0, lowest = -1;
    for (int y = std::max(0, close->getY()); y < std::min(frame.height, close->getY() + close->getHeight()); ++y)
        for (int x = std::max(0, close->getX()); x < std::min(frame.width, close->getX() + close->getWidth()); ++x) {
            const uint8_t* p = frame.at(x, y);
            if (p[0] > 150 && p[1] < 90 && p[2] < 90) ++red, lowest = y;
        }
    EXPECT_GT(red, 200) << "the close button's box is drawn";
    EXPECT_LT(lowest, load->getY() - 2) << "the close button's box reaches the Load button at y " << load->getY();
}

// The panel opened from the menu's script function, at the top right of the window, once it has
// faded in.
TEST(RecorderPanel, ThePanelAsOpenedAgainstItsReference) {
    for (int developer : {0, 1}) {
        testSupport::tempFolder user;
        flightSession s(recorderProgram(user.path(), "options.developerVersion = " + std::to_string(developer) + "\n", 1));
        ASSERT_TRUE(s.started());
        ASSERT_NE(g_flightRecorder, nullptr);
        for (simGuiElement* e : g_flightRecorder->panelElements) EXPECT_FALSE(e->isVisible()) << e->getName();
        for (simGuiElement* e : g_flightRecorder->tuitionElements) EXPECT_FALSE(e->isVisible()) << e->getName();
        EXPECT_EQ(anyVisibleNamed("flightRecorder_dev_"), developer == 1);
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("flightRecorder_open", {}));
        s.frames(60);  // past the panel's fade-in and the loading screen's fade-out
        const frameCapture::picture frame = frameCapture::lastFrame();
        ASSERT_EQ(frame.width, 800);
        const int h = developer ? 250 : 140;  // the panel docks under the menu bar, to y 132
        std::string name = developer ? "panel_developer" : "panel";
        frameCapture::keep(frame, name);
        // The whole panel (418 wide, 5 from the window's right edge) with a little of the view.
        guiTest::compareWithReferenceFile(region(frame, 800 - 430, 0, 430, h), 430, h, reference(name), name);
    }
}

// The tuition bar with a recording playing, a message over it and a line in the message log.
TEST(RecorderPanel, TheTuitionBarWithAMessageAgainstItsReference) {
    testSupport::tempFolder user;
    flightSession s(recorderProgram(user.path(), "", 1));
    ASSERT_TRUE(s.started());
    vxFlightRecorder* r = g_flightRecorder;
    r->open(true, "Rolls");
    r->models.push_back(recordedModelFixture(101));
    r->recordingLength = 10000;
    r->messages = {{"Hold the sticks still", 0, 9000, false, {}}};
    r->play();
    s.frames(60);  // past the loading screen's fade-out
    // The recorder's line in the message log that the recorded model's sound is not installed
    // stands above the tuition bar and the subtitle: nothing else drawn in the frame reaches
    // into its rows.
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        s.frame(true);
    }
    const simDrawTrace::item* line = nullptr;
    for (const simDrawTrace::item& i : trace.items)
        if (i.what == simDrawTrace::text && i.content.rfind("Not installed, played without it", 0) == 0) line = &i;
    ASSERT_NE(line, nullptr) << "the line about what is not installed is drawn";
    for (const simDrawTrace::item& i : trace.items)
        if (&i != line && i.y0 < line->y1 && line->y0 < i.y1 && i.x0 < line->x1 && line->x0 < i.x1)
            ADD_FAILURE() << "\"" << i.content << "\" (" << i.owner << ") at rows " << i.y0 << " .. " << i.y1
                          << " reaches into the line's rows " << line->y0 << " .. " << line->y1;
    const frameCapture::picture frame = frameCapture::lastFrame();
    frameCapture::keep(frame, "tuition");
    // The bottom of the window: the tuition bar, the subtitle and the message log's line.
    guiTest::compareWithReferenceFile(region(frame, 0, 600 - 210, 800, 210), 800, 210, reference("tuition"),
                                      "tuition");
}

namespace {

// The pilot presses the left button at (x0, y0), moves to (x1, y1) holding it and lets go.
void dragWithTheMouse(flightSession& s, int x0, int y0, int x1, int y1) {
    g_input->postMouseMoveTo(x0, y0);
    s.frames(1);
    g_input->mouse->setButton(0, true);
    s.frames(2);
    g_input->postMouseMoveTo(x1, y1);
    s.frames(2);
    g_input->mouse->setButton(0, false);
    s.frames(10);
}

// The panel opened from the menu, as its item does, once it has faded in.
simGuiDialogBox* openedPanel(flightSession& s) {
    if (!g_scriptManager->callGlobalFunction("flightRecorder_open", {})) return nullptr;
    s.frames(60);
    return g_flightRecorder ? dynamic_cast<simGuiDialogBox*>(g_flightRecorder->panelDialog) : nullptr;
}

}  // namespace

// The pilot drags the panel by its title out of its top-right dock into the middle of the
// window, quits and starts the program again on the same settings folder: opened again, the
// panel stands where he left it. Dragged back into the top-right corner it docks there, and
// after the next restart it comes back docked.
TEST(RecorderPanel, ThePanelKeepsWhereThePilotLeftItAcrossARestart) {
    testSupport::tempFolder user;
    flightRunOptions o = recorderProgram(user.path());
    auto s = std::make_unique<flightSession>(o);
    ASSERT_TRUE(s->started());
    simGuiDialogBox* panel = openedPanel(*s);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->alignment, 3) << "a fresh folder's panel docks at the top right";
    const int w = panel->getWidth(), h = panel->getHeight();
    EXPECT_EQ(panel->getX(), 800 - w - 5);
    // Taken by its title, left of the title buttons, and let go with its corner in the middle.
    const int grabX = panel->getX() + 60, grabY = panel->getY() + 10;
    const int toX = 400 - w / 2, toY = 300 - h / 2;
    dragWithTheMouse(*s, grabX, grabY, grabX + toX - panel->getX(), grabY + toY - panel->getY());
    EXPECT_EQ(panel->alignment, 0) << "out of its dock";
    EXPECT_NEAR(panel->getX(), toX, 2);
    EXPECT_NEAR(panel->getY(), toY, 2);
    const int leftX = panel->getX(), leftY = panel->getY();
    s.reset();
    o.prepareUserFolder = false;
    s = std::make_unique<flightSession>(o);
    ASSERT_TRUE(s->started());
    panel = openedPanel(*s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->alignment, 0) << "still out of its dock";
    EXPECT_NEAR(panel->getX(), leftX, 2) << "where the pilot left it";
    EXPECT_NEAR(panel->getY(), leftY, 2) << "where the pilot left it";
    frameCapture::keep(frameCapture::lastFrame(), "panel_restored");
    // Back into the top-right corner: docked there, also after a restart.
    const int x2 = panel->getX() + 60, y2 = panel->getY() + 10;
    dragWithTheMouse(*s, x2, y2, x2 + 800 - panel->getX(), y2 - panel->getY());
    EXPECT_EQ(panel->alignment, 3) << "docked in the corner it was let go in";
    s.reset();
    s = std::make_unique<flightSession>(o);
    ASSERT_TRUE(s->started());
    panel = openedPanel(*s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->alignment, 3) << "docked again";
    EXPECT_EQ(panel->getX(), 800 - w - 5);
}
