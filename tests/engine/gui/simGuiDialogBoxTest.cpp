/*
 * Checks how dialog boxes are placed, dragged, snapped to the screen edges, darkened behind,
 * titled and given title buttons. Expected positions follow from the fixture's 800 x 600 screen,
 * with margins of 5 pixels at the left, right and bottom and 30 at the top. The alignment drives
 * the position: update moves an aligned dialog to its place, draw keeps a floating one on the
 * screen, and releasing a drag turns the position reached back into an alignment. Pointer tests
 * therefore need the dialog placed before they press on it.
 */
#include <gtest/gtest.h>

#include "engine/gui/simGuiCustomButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/render/simFont.h"
#include "guiTestFixture.h"

using guiTest::fixture;

TEST(GuiDialogBox, AlignmentPlacement) {
    fixture f;  // an 800 x 600 screen
    struct alignmentCase {
        const char* name;
        int x, y;
    };
    // For a 200 x 150 dialog the right column is 800 - 200 - 5 = 595, the bottom row 600 - 150 - 5
    // = 445 and the centre (300, 225). A name that fixes one axis leaves the other as created:
    // "top" keeps x 40 and "left" keeps y 50.
    const alignmentCase cases[] = {
        {"floating", 40, 50},   {"topLeft", 5, 30},      {"top", 40, 30},         {"topRight", 595, 30},
        {"right", 595, 50},     {"bottomRight", 595, 445}, {"bottom", 40, 445},   {"bottomLeft", 5, 445},
        {"left", 5, 50},        {"centre", 300, 225},    {"leftCentre", 5, 225},  {"topCentre", 300, 30},
        {"rightCentre", 595, 225}, {"bottomCentre", 300, 445},
    };
    for (const auto& c : cases) {
        auto* d = new simGuiDialogBox(c.name, 40, 50, 200, 150, "", c.name, nullptr);
        d->update();
        EXPECT_EQ(d->x, c.x) << c.name;
        EXPECT_EQ(d->y, c.y) << c.name;
    }
    // Offsets move what getX and getY report, not the stored position.
    auto* d = new simGuiDialogBox("offset", 40, 50, 200, 150, "", "topLeft", nullptr);
    // The sum is cut to a whole number, not rounded: 5 + 10.7 gives 15. Vertically 30 - 4 gives
    // 26.
    d->alignmentOffsetX = 10.7f;
    d->alignmentOffsetY = -4;
    d->update();
    EXPECT_EQ(d->getX(), 15);
    EXPECT_EQ(d->getY(), 26);
}

TEST(GuiDialogBox, DrawKeepsItOnScreen) {
    fixture f;
    auto* d = new simGuiDialogBox("d", 0, 0, 200, 100, "", "floating", nullptr);
    // Drawing changes the stored position itself, so x and y can be read directly afterwards.
    d->draw();
    EXPECT_EQ(d->x, 5);
    EXPECT_EQ(d->y, 30);
    d->x = 900;
    d->y = 900;
    d->draw();
    EXPECT_EQ(d->x, 595);
    // The lower limit depends on the dialog's height: 600 - 100 - 5 = 495.
    EXPECT_EQ(d->y, 495);
}

TEST(GuiDialogBox, DraggingAndSnapping) {
    fixture f;
    auto* d = new simGuiDialogBox("d", 300, 200, 200, 100, "", "floating", nullptr);
    f.advance(300);
    // Grab the title bar and drag to the top-left corner.
    f.moveTo(350, 210);
    f.press();
    EXPECT_TRUE(d->dragging);
    EXPECT_TRUE(f.app->getInputTaken());
    // The dialog was grabbed 50 pixels right of and 10 below its corner, so following the pointer
    // would put it at (-50, -10). The limits hold it at (5, 30).
    f.moveTo(0, 0);
    EXPECT_EQ(d->x, 5);
    EXPECT_EQ(d->y, 30);
    f.release();
    EXPECT_FALSE(d->dragging);
    EXPECT_EQ(d->alignment, 1);  // topLeft
    // The dialog is now aligned, so update places it again; it must stay where the drag left it.
    f.update();
    EXPECT_EQ(d->x, 5);

    // Snapping rules from the released position.
    struct snapCase {
        int x, y, alignment;
    };
    // Touching two edges gives a corner, touching one gives a side and touching none gives 0. The
    // numbers run clockwise from 1 at the top left to 8 at the left.
    const snapCase cases[] = {{5, 30, 1},   {595, 30, 3}, {5, 495, 7},   {595, 495, 5}, {300, 30, 2},
                              {595, 200, 4}, {300, 495, 6}, {5, 200, 8}, {300, 200, 0}};
    for (const auto& c : cases) {
        // Cleared for each row so that the result comes from the position and not from the row
        // before.
        d->alignment = 0;
        d->x = c.x;
        d->y = c.y;
        EXPECT_EQ(d->snapAlignment(), c.alignment) << c.x << "," << c.y;
    }

    // An aligned dialog is not dragged unless positionable; then it floats when the drag starts.
    auto* aligned = new simGuiDialogBox("aligned", 0, 0, 200, 100, "", "centre", nullptr);
    // Puts the dialog at its centre position, (300, 250), before getX and getY are used to aim at
    // its title bar.
    aligned->update();
    f.advance(300);
    f.release();
    g_input->mouse->update();
    f.moveTo(aligned->getX() + 50, aligned->getY() + 10);
    f.press();
    EXPECT_FALSE(aligned->dragging);
    f.release();
    g_input->mouse->update();
    aligned->setAttribute("positionable", "1");
    f.press();
    EXPECT_TRUE(aligned->dragging);
    EXPECT_EQ(aligned->alignment, 0);
    // A press below the title bar starts no drag.
    f.release();
    g_input->mouse->update();
    aligned->dragging = false;
    // The title bar is 25 pixels high, so 40 pixels down is in the body.
    f.moveTo(aligned->getX() + 50, aligned->getY() + 40);
    f.press();
    EXPECT_FALSE(aligned->dragging);
}

// Two floating dialogs overlap; a press lands on the front one where the title bar of the one
// behind lies under it. Only the front dialog may move with the pointer.
TEST(GuiDialogBox, APressOnADialogInFrontDragsNothingBehindIt) {
    struct overlapCase {
        const char* what;
        int frontY;            // the back dialog's title bar spans y 100..125
        bool frontDrags;
    };
    const overlapCase cases[] = {
        {"on both title bars", 110, true},
        {"on the front dialog's body", 60, false},
    };
    for (const auto& c : cases) {
        fixture f;
        auto* back = new simGuiDialogBox("back", 100, 100, 300, 200, "Back", "floating", nullptr);
        auto* front = new simGuiDialogBox("front", 150, c.frontY, 300, 200, "Front", "floating", nullptr);
        f.advance(300);
        // The point lies in the back dialog's title bar in both rows. The front one's title bar
        // spans y 110..135 in the first row and 60..85 in the second, where the press meets its
        // body.
        f.moveTo(200, 115);
        f.press();
        EXPECT_EQ(front->dragging, c.frontDrags) << c.what;
        EXPECT_FALSE(back->dragging) << c.what;
        f.moveTo(240, 145);
        f.release();
        g_input->mouse->update();
        EXPECT_EQ(back->x, 100) << c.what;
        EXPECT_EQ(back->y, 100) << c.what;
        // The pointer moves 40 pixels right, which takes a dragged front dialog from 150 to 190.
        EXPECT_EQ(front->x, c.frontDrags ? 190 : 150) << c.what;
    }
}

TEST(GuiDialogBox, ShortensLongTitles) {
    fixture f;
    // The font must be in place before the dialog is created, because the title is shortened
    // during construction.
    g_guiManager->fonts[2] = new simFont(f.app, "title", "Arial", 10, true, false);
    std::string longTitle(80, 'W');
    auto* d = new simGuiDialogBox("d", 0, 0, 300, 100, longTitle, "floating", nullptr);
    // Stops the test on a title shorter than three characters, for which size() - 3 would wrap
    // round and substr would throw.
    ASSERT_GE(d->title.size(), 3u);
    EXPECT_EQ(d->title.substr(d->title.size() - 3), "...");
    float w, h;
    measureGuiText(g_guiManager->fonts[2], d->title, w, h);
    // The title may take the dialog's width of 300 less 10 pixels.
    EXPECT_LE(w, 290);
    // A title that fits is kept; setText stores without shortening.
    auto* fits = new simGuiDialogBox("fits", 0, 0, 300, 100, "Settings", "floating", nullptr);
    EXPECT_EQ(fits->getText(), "Settings");
    fits->setText(longTitle);
    EXPECT_EQ(fits->getText(), longTitle);
    // Without the title font nothing is shortened.
    g_guiManager->fonts[2] = nullptr;
    auto* plain = new simGuiDialogBox("plain", 0, 0, 30, 100, longTitle, "floating", nullptr);
    EXPECT_EQ(plain->getText(), longTitle);
}

TEST(GuiDialogBox, ModalDarkeningFadesIn) {
    fixture f;
    auto* d = new simGuiDialogBox("d", 0, 0, 100, 100, "", "floating", nullptr);
    d->setModal(true);
    EXPECT_EQ(d->darkeningAlpha(), 0);
    // The alpha rises evenly to 100 over 250 units of time, so half of that gives 50. After 250 it
    // stays at 100.
    f.advance(125);
    EXPECT_EQ(d->darkeningAlpha(), 50);
    f.advance(125);
    EXPECT_EQ(d->darkeningAlpha(), 100);
    f.advance(1000);
    EXPECT_EQ(d->darkeningAlpha(), 100);
}

TEST(GuiDialogBox, AttributesAndVisibility) {
    fixture f;
    auto* d = new simGuiDialogBox("d", 0, 0, 100, 100, "", "floating", nullptr);
    d->setAttribute("visible", "false");  // a dialog answers only its own words
    EXPECT_TRUE(d->isVisible());
    d->setAttribute("modal", "1");
    EXPECT_TRUE(d->modal);
    // The attribute changes both the dialog's own flag and the manager's pointer, and the two have
    // to agree.
    EXPECT_EQ(g_guiManager->modalDialog, d);
    d->setAttribute("modal", "0");
    EXPECT_EQ(g_guiManager->modalDialog, nullptr);
    d->setVisible(false);
    EXPECT_FALSE(d->isVisible());
}

TEST(GuiDialogBox, TitleButtons) {
    fixture f;
    auto* d = new simGuiDialogBox("settings", 100, 100, 400, 300, "Settings", "floating", nullptr);
    // The dialog is the current form only while its buttons are being added.
    g_guiManager->currentDialogForm = d;
    d->addDialogButton(simGuiDialogBox::exitButton, "onExit");
    // The quote and parenthesis in this name would close a call put together by plain joining, and
    // os.exit(1) would then end the test program.
    d->addDialogButton(simGuiDialogBox::helpButton, "page\") os.exit(1) --");
    d->addDialogButton(simGuiDialogBox::minimiseButton, "onMinimise");
    g_guiManager->currentDialogForm = nullptr;
    struct buttonCase {
        const char* name;
        int x;
        float u;
        float v;
    };
    // x counts back from the dialog's right edge at 100 + 400 = 500; u and v are the button's
    // corner in the texture, in pixels.
    const buttonCase cases[] = {{"settings_button_exit", 500 - 64, 0, 192},
                                {"settings_button_help", 500 - 100, 0, 352},
                                {"settings_button_minimise", 500 - 124, 192, 192}};
    for (const auto& c : cases) {
        auto* b = static_cast<simGuiCustomButton*>(f.element(c.name));
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->getTypeName(), "simGuiButton");
        EXPECT_EQ(b->getX(), c.x) << c.name;
        EXPECT_EQ(b->getY(), 90) << c.name;
        EXPECT_EQ(b->getWidth(), 64);
        EXPECT_EQ(b->getHeight(), 42);
        EXPECT_EQ(b->getParent(), d);
        // Buttons 64 pixels wide at x 376, 400 and 436 overlap, so each reacts only within a
        // smaller rectangle inside its own area.
        EXPECT_FLOAT_EQ(b->hitRect[0], 16);
        EXPECT_FLOAT_EQ(b->hitRect[3], 32);
        // State 1 lies one button width to the right of u in the texture. For the exit button its
        // left edge is 64 / 512 and the bottom of state 2 is (192 + 42) / 512.
        EXPECT_FLOAT_EQ(b->stateRects[1][0], (c.u + 64) / 512.0f);
        EXPECT_FLOAT_EQ(b->stateRects[2][3], (c.v + 42) / 512.0f);
    }
    auto* exit = static_cast<simGuiCustomButton*>(f.element("settings_button_exit"));
    EXPECT_EQ(exit->function, "onExit");
    // The page name is passed as a string literal: it cannot end the call.
    auto* help = static_cast<simGuiCustomButton*>(f.element("settings_button_help"));
    EXPECT_EQ(help->function, "func_openManualPage(\"page\\\") os.exit(1) --\")");
    f.run("openedPage = nil\nfunction func_openManualPage(page) openedPage = page end\n");
    // Runs the stored call as Lua source. The function has to receive the name exactly as given,
    // with the added backslash gone again.
    help->activate();
    EXPECT_EQ(f.text("openedPage"), "page\") os.exit(1) --");
    // The buttons follow their dialog.
    d->x += 20;
    // The dialog's right edge is now at 520, and 520 - 64 = 456 without any update in between.
    EXPECT_EQ(exit->getX(), 456);
}
