/*
 * Builds elements by hand and checks them and their manager through public fields, getters and
 * counters kept in Lua globals. A new element becomes the child of whatever currentDialogForm
 * points at, so the tests set that pointer before building children and null it before building
 * anything that should stand alone. Raising and destroying are deferred: bringToFront and
 * safeDelete only ask for the change, and f.update() or f.deletePending() carries it out, which is
 * why the order of these calls matters. Time passes through f.advance(), so fades and tooltips can
 * be checked at exact points.
 */
#include <gtest/gtest.h>

#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiGroupFrame.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "guiTestFixture.h"

using guiTest::fixture;

namespace {
// The caller gets a plain pointer it does not delete: the manager holds the element, and
// safeDelete() with a later deletePending() removes it. The parent is taken from currentDialogForm
// at the time of the call.
simGuiLabel* label(const std::string& name, int x = 0, int y = 0, int w = 50, int h = 20) {
    return new simGuiLabel(name, x, y, w, h, "", "text", "left");
}
}  // namespace

TEST(GuiElement, ChildrenFollowTheirDialogThroughTheChain) {
    fixture f;
    auto* dialog = new simGuiDialogBox("d", 100, 100, 300, 200, "Title", "floating", nullptr);
    g_guiManager->currentDialogForm = dialog;
    auto* frame = label("frame", 120, 150);
    g_guiManager->currentDialogForm = frame;  // a child of a child
    auto* inner = label("inner", 130, 160);
    g_guiManager->currentDialogForm = nullptr;
    auto* top = label("top", 10, 10);
    EXPECT_EQ(frame->getParent(), dialog);
    EXPECT_EQ(inner->getParent(), frame);
    EXPECT_EQ(top->getParent(), nullptr);
    // Only the dialog's own fields change. The children's getters pick up the shift through their
    // parents: inner goes from 130 to 170 and from 160 to 135, two levels down, while top has no
    // parent and stays.
    dialog->x += 40;
    dialog->y -= 25;
    EXPECT_EQ(frame->getX(), 160);
    EXPECT_EQ(frame->getY(), 125);
    EXPECT_EQ(inner->getX(), 170);
    EXPECT_EQ(inner->getY(), 135);
    EXPECT_EQ(top->getX(), 10);
    // Destroying the parent frees its children of it.
    frame->safeDelete();
    f.deletePending();
    EXPECT_EQ(inner->getParent(), nullptr);
    // With its parent gone the dialog's shift no longer reaches inner, so it reports the 130 it
    // was built with and not 170.
    EXPECT_EQ(inner->getX(), 130);
}

TEST(GuiElement, FadesAndAlpha) {
    fixture f;
    auto* e = label("e");
    // Hidden first, so that the fade-in itself has to make the element visible.
    e->setVisible(false);
    e->fadeIn(400);
    EXPECT_TRUE(e->isVisible());
    EXPECT_NEAR(e->getAlpha(), 0.0f, 1e-6);
    f.advance(100);
    // 100 of 400 ms gives 0.25.
    EXPECT_NEAR(e->getAlpha(), 0.25f, 1e-4);
    e->fadeIn(1000);  // a second fade-in does not restart the fade
    f.advance(100);
    // 200 of the first 400 ms. Had the second call restarted the fade with its own length, this
    // would be 100 / 1000 = 0.1.
    EXPECT_NEAR(e->getAlpha(), 0.5f, 1e-4);
    f.advance(300);
    // 500 ms have passed, beyond the 400 of the fade; after updateState the flag is down and alpha
    // rests at 1.
    e->updateState();
    EXPECT_FALSE(e->fadingIn);
    EXPECT_FLOAT_EQ(e->getAlpha(), 1.0f);

    // The second argument chooses the end of the fade: false leaves the element hidden but alive,
    // true queues it for deletion. Alpha falls from 1, so 50 of 200 ms gives 0.75.
    e->fadeOut(200, false);
    f.advance(50);
    EXPECT_NEAR(e->getAlpha(), 0.75f, 1e-4);
    e->setVisible(false);
    EXPECT_EQ(e->getAlpha(), 0.0f);  // invisible: 0 even while a fade would run
    e->setVisible(true);
    e->fadeOut(200, false);
    f.advance(250);
    e->updateState();
    EXPECT_FALSE(e->isVisible());
    EXPECT_FALSE(e->isQueued());

    auto* d = label("d");
    d->fadeOut(100, true);
    f.advance(150);
    d->updateState();
    EXPECT_TRUE(d->isQueued());
    // Being queued is enough to drop out of the lookup by name; the deletion itself has not run
    // yet.
    EXPECT_EQ(f.element("d"), nullptr);
}

TEST(GuiElement, ColourAttribute) {
    fixture f;
    // The pieces are in the order alpha, red, green, blue.
    struct colourCase {
        const char* text;
        int a, r, g, b;
    };
    const colourCase cases[] = {
        {"255,255,0,0", 255, 255, 0, 0},   // opaque red
        {"128,0,0,0", 128, 0, 0, 0},       // half-transparent black
        {"255,0,128,255,9", 255, 0, 128, 255},  // further pieces are ignored
        {"x,10,20,30", 0, 10, 20, 30},     // no digits read as 0
        {"200,300,-5,7", 200, 255, 0, 7},  // held to 0..255
        {"100,50", 100, 50, 0, 0},         // missing pieces are 0
    };
    // One button serves all the cases, so each text has to set all four parts. The last case shows
    // it: blue must become 0 although the case before left it at 7.
    auto* b = new simGuiButton("b", 0, 0, 10, 10, "", "");
    for (const auto& c : cases) {
        b->setAttribute("colour", c.text);
        EXPECT_EQ(b->colour.alpha, c.a) << c.text;
        EXPECT_EQ(b->colour.red, c.r) << c.text;
        EXPECT_EQ(b->colour.green, c.g) << c.text;
        EXPECT_EQ(b->colour.blue, c.b) << c.text;
    }
    // A label's colour attribute recolours its text.
    auto* l = label("l");
    l->setAttribute("colour", "255,255,0,0");
    EXPECT_EQ(l->textColour.red, 255);
    EXPECT_EQ(l->colour.green, 255);  // the base colour is unchanged (white)

    b->setAttribute("flashing", "true");
    EXPECT_TRUE(b->flashing);
    b->setAttribute("enabled", "no");
    EXPECT_FALSE(b->isEnabled());
    b->setAttribute("visible", "false");
    EXPECT_FALSE(b->isVisible());
    b->setAttribute("unknown", "true");  // nothing
}

TEST(GuiElement, DataSlotBounds) {
    fixture f;
    auto* e = label("e");
    int marker = 0;
    // Slots 0 to 9 exist. The loop writes to both ends and one step past each; writes to -1 and 10
    // must be dropped, and reads there give an empty string, 0 or null.
    for (int i : {-1, 0, 9, 10}) {
        e->setDataString(i, "s");
        e->setDataNumber(i, 5);
        e->setDataPointer(i, &marker);
    }
    EXPECT_EQ(e->getDataString(0), "s");
    EXPECT_EQ(e->getDataString(9), "s");
    EXPECT_EQ(e->getDataString(10), "");
    EXPECT_EQ(e->getDataString(-1), "");
    EXPECT_EQ(e->getDataNumber(9), 5);
    EXPECT_EQ(e->getDataNumber(-1), 0);
    EXPECT_EQ(e->getDataPointer(0), &marker);
    EXPECT_EQ(e->getDataPointer(10), nullptr);
    // The slots in between were never written, so a value here would mean that a bad index had
    // landed in one of them.
    for (int i = 1; i < 9; ++i) EXPECT_EQ(e->getDataString(i), "");
}

TEST(GuiManager, NewestFirstLookupAndBringToFront) {
    fixture f;
    auto* older = label("twin");
    auto* newer = label("twin");
    EXPECT_EQ(f.element("twin"), newer);
    g_guiManager->bringToFront(older);
    EXPECT_EQ(f.element("twin"), newer);  // raised at the next update
    f.update();
    EXPECT_EQ(f.element("twin"), older);
    // The two lists run in opposite directions: the frontmost element is drawn last, over the
    // others, and is asked for input first.
    EXPECT_EQ(g_guiManager->getDrawList().back(), older);
    EXPECT_EQ(g_guiManager->getInputList().front(), older);
    // A marked element is not found but stays in the lists until the queue runs.
    older->safeDelete();
    EXPECT_EQ(f.element("twin"), newer);
    EXPECT_TRUE(g_guiManager->isElement(older));
    f.deletePending();
    EXPECT_FALSE(g_guiManager->isElement(older));
    // Two were made and one is gone; the count drops when the queue runs.
    EXPECT_EQ(g_guiManager->liveElementCount, 1);
    EXPECT_EQ(f.element("nothing"), nullptr);
    EXPECT_EQ(f.element("twi"), nullptr);  // exact names only
}

// Two dialogs holding elements of the same name: each finds its own inside it, and a dialog
// raised with everything in it becomes the modal one with its children in front of it.
TEST(GuiManager, LookupInsideADialogAndRaisingADialog) {
    fixture f;
    auto* first = new simGuiDialogBox("first", 0, 0, 300, 200, "First", "floating", nullptr);
    g_guiManager->currentDialogForm = first;
    auto* frame = label("frame", 10, 30);
    g_guiManager->currentDialogForm = frame;
    auto* firstBar = label("bar", 20, 40);  // a child's child
    g_guiManager->currentDialogForm = nullptr;
    first->setModal(true);
    // Built after first was made modal, it takes over when it becomes modal itself, so raising
    // first later has something to change.
    auto* second = new simGuiDialogBox("second", 50, 50, 300, 200, "Second", "floating", nullptr);
    g_guiManager->currentDialogForm = second;
    auto* secondBar = label("bar", 60, 90);
    g_guiManager->currentDialogForm = nullptr;
    second->setModal(true);
    auto* loose = label("loose");
    // The plain lookup takes the newest match in the whole GUI, here the one in the second dialog.
    // getElementIn looks only below the element it is given, at any depth: firstBar is found
    // through frame. An element without children, or a null one, gives null.
    EXPECT_EQ(f.element("bar"), secondBar);
    EXPECT_EQ(g_guiManager->getElementIn(first, "bar"), firstBar);
    EXPECT_EQ(g_guiManager->getElementIn(second, "bar"), secondBar);
    EXPECT_EQ(g_guiManager->getElementIn(first, "loose"), nullptr);
    EXPECT_EQ(g_guiManager->getElementIn(loose, "bar"), nullptr);
    EXPECT_EQ(g_guiManager->getElementIn(nullptr, "bar"), nullptr);
    // Marked but not yet deleted: the lookup skips it, yet it keeps its place in the lists. That
    // is why it is still the last entry of the draw list below.
    firstBar->safeDelete();
    EXPECT_EQ(g_guiManager->getElementIn(first, "bar"), nullptr);

    EXPECT_EQ(g_guiManager->modalDialog, second);
    // Takes effect at the next update, which moves the dialog with its whole subtree past loose
    // and the second dialog, and makes it the modal one.
    g_guiManager->bringDialogToFront(first);
    f.update();
    EXPECT_EQ(g_guiManager->modalDialog, first);
    const auto& draw = g_guiManager->getDrawList();
    EXPECT_EQ(*std::prev(draw.end(), 3), first);  // then its children, in their order
    EXPECT_EQ(*std::prev(draw.end(), 2), frame);
    EXPECT_EQ(draw.back(), firstBar);
}

TEST(GuiManager, ModalDialogFiltersInputAndDrawing) {
    fixture f;
    auto* behind = new simGuiButton("behind", 10, 10, 100, 30, "", "");
    auto* filtered = new simGuiButton("filtered", 200, 10, 100, 30, "", "");
    // The flag shuts the element out while a modal dialog is up and it does not belong to that
    // dialog, whatever its place in the lists.
    filtered->setModalFilter(true);
    auto* modal = new simGuiDialogBox("modal", 300, 200, 200, 150, "Modal", "floating", nullptr);
    g_guiManager->currentDialogForm = modal;
    auto* inside = new simGuiButton("inside", 320, 250, 100, 30, "", "");
    g_guiManager->currentDialogForm = nullptr;
    modal->setModal(true);
    EXPECT_EQ(g_guiManager->modalDialog, modal);
    g_guiManager->bringToFront(filtered);  // raised in front of the dialog: still filtered
    f.update();
    f.advance(300);
    f.moveTo(330, 260);
    EXPECT_EQ(inside->getState(), 1);
    f.moveTo(20, 20);
    EXPECT_EQ(behind->getState(), 0);  // behind the modal dialog: no input
    f.moveTo(210, 20);
    EXPECT_EQ(filtered->getState(), 0);
    // Drawing: a filtered element outside the modal dialog is skipped, others are drawn.
    f.run("drawnFiltered = 0 drawnPlain = 0\n"
          "function onFilteredDraw() drawnFiltered = drawnFiltered + 1 end\n"
          "function onPlainDraw() drawnPlain = drawnPlain + 1 end\n");
    // Both images are built after the dialog and so lie in front of it; only the flag tells them
    // apart. The render functions count the draws.
    auto* filteredImage = new simGuiImage("filteredImage", 0, 0, 10, 10, nullptr);
    filteredImage->setModalFilter(true);
    filteredImage->setRenderFunction("onFilteredDraw");
    g_guiManager->currentDialogForm = nullptr;
    auto* plainImage = new simGuiImage("plainImage", 0, 0, 10, 10, nullptr);
    plainImage->setRenderFunction("onPlainDraw");
    f.render();
    EXPECT_EQ(f.number("drawnFiltered"), 0);
    EXPECT_EQ(f.number("drawnPlain"), 1);

    // A second modal dialog that is destroyed leaves the first one modal.
    auto* second = new simGuiDialogBox("second", 0, 0, 100, 100, "", "floating", nullptr);
    second->setAttribute("modal", "1");
    EXPECT_EQ(g_guiManager->modalDialog, second);
    second->safeDelete();
    // The mark alone hands the modal role back at the update, before the deletion; deletePending
    // must then leave it as it is.
    f.update();
    EXPECT_EQ(g_guiManager->modalDialog, modal);
    f.deletePending();
    EXPECT_EQ(g_guiManager->modalDialog, modal);
    modal->setModal(false);
    EXPECT_EQ(g_guiManager->modalDialog, nullptr);
    f.moveTo(20, 20);
    EXPECT_EQ(behind->getState(), 1);
}

TEST(GuiManager, TooltipShowsAfterOneSecondAndFades) {
    fixture f;
    // Group frames draw (and so request their tooltip) without a theme.
    auto* e = new simGuiGroupFrame("tipped", 100, 100, 80, 20, 1);
    e->setTooltip("Helpful words", "");
    f.advance(300);
    f.moveTo(120, 110);
    // The 300 ms before the move do not count: the rest time starts again when the mouse moves,
    // otherwise 1200 ms would already show the tooltip.
    f.advance(900);
    f.render();
    EXPECT_FALSE(g_guiManager->tooltipRequested);
    EXPECT_EQ(g_guiManager->lastTooltipAlpha, 0.0f);
    f.advance(200);  // more than 1000 ms at rest
    f.render();
    EXPECT_TRUE(g_guiManager->tooltipRequested);
    EXPECT_EQ(g_guiManager->tooltipText, "Helpful words");
    // Placed from the element and not from the mouse: half its width across and just below its
    // lower edge, each 2 pixels further.
    EXPECT_FLOAT_EQ(g_guiManager->tooltipX, 100 + 40 + 2);
    EXPECT_FLOAT_EQ(g_guiManager->tooltipY, 100 + 20 + 2);
    f.advance(125);
    f.render();
    EXPECT_NEAR(g_guiManager->lastTooltipAlpha, 0.5f, 0.01f);  // fading in over 250 ms
    f.advance(200);
    f.render();
    EXPECT_FLOAT_EQ(g_guiManager->lastTooltipAlpha, 1.0f);
    // Moving the mouse hides it within 250 ms.
    f.moveTo(500, 500);
    // The fade-out also takes 250 ms: 1 - 100 / 250 = 0.6.
    f.advance(100);
    f.render();
    EXPECT_NEAR(g_guiManager->lastTooltipAlpha, 0.6f, 0.01f);
    f.advance(200);
    f.render();
    EXPECT_EQ(g_guiManager->lastTooltipAlpha, 0.0f);
}

TEST(GuiManager, TooltipTargetShowsTheText) {
    fixture f;
    auto* help = label("helpLine", 0, 500, 300, 20);
    auto* a = new simGuiGroupFrame("a", 0, 0, 50, 20, 1);
    auto* b = new simGuiGroupFrame("b", 100, 0, 50, 20, 1);
    a->setTooltip("about a", "helpLine");
    b->setTooltip("about b", "helpLine");
    f.moveTo(10, 10);
    // With a target element named, the text goes there at the first drawn frame, without the
    // one-second wait.
    f.render();
    EXPECT_EQ(help->getText(), "about a");
    f.moveTo(110, 10);
    f.render();
    EXPECT_EQ(help->getText(), "about b");
    f.moveTo(400, 300);
    f.render();
    // The mouse is over neither frame now; the target keeps the last text and is not cleared.
    EXPECT_EQ(help->getText(), "about b");
}

TEST(GuiManager, ForgetsOkAndCancelElementsThatAreDestroyed) {
    fixture f;
    auto* ok = new simGuiButton("ok", 0, 0, 10, 10, "", "");
    auto* cancel = new simGuiButton("cancel", 0, 0, 10, 10, "", "");
    g_guiManager->okElement = ok;
    g_guiManager->cancelElement = cancel;
    // The manager holds plain pointers in all three fields. Each must be nulled when its element
    // is destroyed, or the next use would follow a dangling one.
    g_guiManager->currentDialogForm = ok;
    ok->safeDelete();
    cancel->safeDelete();
    f.deletePending();
    EXPECT_EQ(g_guiManager->okElement, nullptr);
    EXPECT_EQ(g_guiManager->cancelElement, nullptr);
    EXPECT_EQ(g_guiManager->currentDialogForm, nullptr);
}

TEST(GuiManager, EngineServiceSetsValuesAndFadesElements) {
    fixture f;
    ASSERT_EQ(g_services.gui, g_guiManager);
    auto* e = label("loadingProgress");
    EXPECT_TRUE(g_services.gui->setElementValue("loadingProgress", 0.5f));
    EXPECT_FLOAT_EQ(e->getValue(), 0.5f);
    EXPECT_FALSE(g_services.gui->setElementValue("missing", 1));
    int notAnElement = 0;
    // The second pointer is the address of an int. The manager has to compare addresses with the
    // elements it knows and must not read through it.
    g_services.gui->fadeOutElements({e, reinterpret_cast<simGuiElement*>(&notAnElement)}, 500);
    EXPECT_TRUE(e->fadingOut);
    f.advance(600);
    e->updateState();
    // Elements faded through the service are queued for deletion once the 500 ms are over.
    EXPECT_TRUE(e->isQueued());
}

// What the application asks the GUI through the engine service before it acts on a key: a
// modal dialog shuts its screens, an edit box being typed in takes the keys.
TEST(GuiManager, EngineServiceReportsModalDialogAndTyping) {
    fixture f;
    simGuiService* service = g_services.gui;
    ASSERT_EQ(service, g_guiManager);
    auto* dialog = new simGuiDialogBox("d", 0, 0, 100, 100, "", "centre", nullptr);
    auto* edit = new simGuiEditBox("e", 0, 0, 50, 20, "");
    EXPECT_FALSE(service->hasModalDialog());
    EXPECT_FALSE(service->isTextInputFocused());
    dialog->setModal(true);
    EXPECT_TRUE(service->hasModalDialog());
    edit->beginEdit();
    EXPECT_TRUE(service->isTextInputFocused());
    edit->endEdit();
    EXPECT_FALSE(service->isTextInputFocused());
    dialog->setModal(false);
    EXPECT_FALSE(service->hasModalDialog());
    dialog->setModal(true);
    // Destroyed while still modal, without setModal(false) first: the role must end with the
    // dialog.
    dialog->safeDelete();
    f.deletePending();
    EXPECT_FALSE(service->hasModalDialog());
}

TEST(GuiElement, PositionValueAndNotify) {
    fixture f;
    f.run("notified = 0 function onNotify(name) notified = notified + 1 end");
    auto* b = new simGuiButton("b", 0, 0, 10, 10, "", "onNotify");
    // Fractions are cut towards zero, so -3.7 becomes -3 and not -4.
    b->setPosition(simVector2(12.9f, -3.7f));
    EXPECT_EQ(b->x, 12);
    EXPECT_EQ(b->y, -3);
    // The value is stored either way; the flag only decides whether the element's function is
    // called.
    b->setValueAndNotify(3, false);
    EXPECT_FLOAT_EQ(b->getValue(), 3);
    EXPECT_EQ(f.number("notified"), 0);
    b->setValueAndNotify(4, true);
    EXPECT_EQ(f.number("notified"), 1);
}
