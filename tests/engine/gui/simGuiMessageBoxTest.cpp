/*
 * Checks the message boxes built from C++ and from script: their size and button positions, the
 * modal state they set, and how they close. A box's elements belong to a named collection, and
 * closing the box means destroying that collection, either directly or through the script source
 * tied to its button. The tests therefore run the pending deletions before they look an element up
 * by name again. Expected widths are computed from the font in slot 0, which has to be installed
 * before the box is created.
 */
#include <gtest/gtest.h>

#include "engine/core/simResources.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/render/simFont.h"
#include "guiTestFixture.h"

using guiTest::fixture;

namespace {
// Measures with the font in slot 0, so expected widths follow whatever font is installed instead
// of fixed pixel counts.
float textWidth(const std::string& text) {
    float w, h;
    measureGuiText(g_guiManager->fonts[0], text, w, h);
    return w;
}
}  // namespace

TEST(GuiMessageBox, GeometryWithTwoButtons) {
    fixture f;
    g_guiManager->fonts[0] = new simFont(f.app, "main", "Arial", 10, false, false);
    auto* d = simGuiMessageBox::showMessageBox(nullptr, "Question", "Keep the changes?", nullptr, "Yes", "onYes", "No",
                                               "onNo", "", "", "box");
    const float tw = textWidth("Keep the changes?");
    // The content is as wide as the widest of the button row, the title plus 30, and the message.
    // Two buttons need 100 + 110 = 210. If that is the widest, the dialog is 210 + 50 = 260 wide,
    // B starts at 210 + 25 - 100 = 135 and A at 25, which leaves 25 pixels free on both sides.
    float W = std::max(100.0f + 110.0f, std::max(textWidth("Question") + 30, tw));
    EXPECT_EQ(d->getName(), "messageBox_dialog");
    EXPECT_EQ(d->getWidth(), static_cast<int>(W + 50));
    EXPECT_EQ(d->dialogStyle, simGuiDialogBox::divider);
    EXPECT_EQ(d->alignment, 9);
    EXPECT_EQ(g_guiManager->modalDialog, d);
    EXPECT_EQ(g_guiManager->currentDialogForm, nullptr);
    auto* a = f.element("messageBox_buttonA");
    auto* b = f.element("messageBox_buttonB");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(f.element("messageBox_buttonC"), nullptr);
    EXPECT_EQ(b->x, static_cast<int>(W + 25 - 100));  // B at the right edge
    EXPECT_EQ(a->x, b->x - 110);                       // A 10 pixels left of it
    EXPECT_EQ(a->getWidth(), 100);
    EXPECT_EQ(a->getHeight(), 26);
    EXPECT_EQ(a->getParent(), d);
    auto* label = f.element("messageBox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Keep the changes?");
    EXPECT_EQ(label->getParent(), d);
    EXPECT_NE(f.log().find("Message:\n  Question\n  Keep the changes?\n"), std::string::npos);
    // Centring the dialog takes its children with it.
    int before = a->getX();
    // The button moves by the dialog's whole x, so the dialog stood at 0 until this update placed
    // it.
    d->update();
    EXPECT_EQ(a->getX() - before, d->x);
    // Destroying the collection closes the box.
    g_resources->destroyCollection("box");
    f.deletePending();
    EXPECT_EQ(f.element("messageBox_dialog"), nullptr);
    EXPECT_EQ(g_guiManager->modalDialog, nullptr);
}

TEST(GuiMessageBox, LongTitleWidensTheBoxAndNoButtonsMeansNone) {
    fixture f;
    g_guiManager->fonts[0] = new simFont(f.app, "main", "Arial", 10, false, false);
    std::string title = "A rather long title for a message box that goes on and on";
    auto* d = simGuiMessageBox::showMessageBox(nullptr, title, "x", nullptr, "", "", "", "", "", "", "c");
    // The 80 is the title's own 30 plus the 50 of side margins; this title is long enough to
    // outweigh the other widths.
    EXPECT_EQ(d->getWidth(), static_cast<int>(textWidth(title) + 80));
    EXPECT_EQ(f.element("messageBox_buttonA"), nullptr);
    // Without any font the box takes its minimum size.
    g_guiManager->fonts[0] = nullptr;
    auto* small = simGuiMessageBox::showMessageBox(nullptr, "", "", nullptr, "Ok", "", "", "", "", "", "c2");
    // With no font the texts add nothing, which leaves 100 + 50.
    EXPECT_EQ(small->getWidth(), 150);
    EXPECT_EQ(small->getHeight(), 150);
}

TEST(GuiMessageBox, TwoWarningBoxesEachCloseWithTheirOwnButton) {
    fixture f;
    f.run("function onForm() end");
    auto* screen = new simGuiDialogBox("screen", 0, 0, 300, 300, "", "floating", nullptr);
    g_guiManager->currentDialogForm = screen;
    simGuiMessageBox::showWarningBox("first", "warnA");
    // Both boxes give their elements the same names, so the first button has to be fetched before
    // the second box exists; the same lookup afterwards returns the newer button.
    auto* firstOk = static_cast<simGuiButton*>(f.element("messageBox_buttonA"));
    simGuiMessageBox::showWarningBox("second \"quoted\" \\ name", "warn\"B");
    auto* secondOk = static_cast<simGuiButton*>(f.element("messageBox_buttonA"));
    EXPECT_EQ(g_guiManager->currentDialogForm, nullptr);  // cleared, not restored
    ASSERT_NE(firstOk, secondOk);
    EXPECT_EQ(f.element("messageBox_dialog")->getText(), "Warning");
    firstOk->activate();  // closes the first box only
    f.deletePending();
    // Compared by pointer, because the name alone could not tell which of the two boxes is gone.
    EXPECT_TRUE(g_guiManager->isElement(secondOk));
    EXPECT_FALSE(g_guiManager->isElement(firstOk));
    EXPECT_NE(f.element("messageBox_dialog"), nullptr);
    // The global function closes the newest box (a collection name with quotes is escaped).
    f.run("currentWarningMessageBoxFunction()");
    f.deletePending();
    EXPECT_EQ(f.element("messageBox_dialog"), nullptr);
    // A script error would have been recorded here, so an empty list also shows that the quotes
    // and the backslash in the names did not break the generated source.
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(GuiMessageBox, ErrorBoxCanCloseTheProgram) {
    fixture f;
    simGuiMessageBox::showErrorBox("Something failed", false, "err");
    EXPECT_EQ(f.element("messageBox_dialog")->getText(), "Error");
    static_cast<simGuiButton*>(f.element("messageBox_buttonA"))->activate();
    f.deletePending();
    EXPECT_EQ(f.element("messageBox_dialog"), nullptr);
    // With false as the second argument, the button closes the box and the program keeps running.
    EXPECT_TRUE(f.app->isRunning());
    simGuiMessageBox::showErrorBox("Fatal", true, "fatal");
    f.run("currentErrorMessageBoxFunction()");
    f.deletePending();
    EXPECT_EQ(f.element("messageBox_dialog"), nullptr);
    // The quote in the name is escaped for the Lua string, and true appends the close() call: a"b
    // becomes destroyCollection("a\"b") close().
    EXPECT_EQ(simGuiMessageBox::closeSource("a\"b", true), "destroyCollection(\"a\\\"b\") close()");
}

TEST(GuiMessageBox, ScriptMessageBox) {
    fixture f;
    f.run("createGuiMessageBox('note', 100, 100, 300, 150, 'Note', 'Saved.', 'Fine', 'onFine')");
    auto* d = f.element("note");
    // The script function derives the names of the label and the button from the dialog's name,
    // here "note".
    auto* label = f.element("note_label");
    auto* button = f.element("note_button");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(d->getTypeName(), "simGuiDialogBox");
    EXPECT_EQ(label->getParent(), d);
    EXPECT_EQ(button->getParent(), d);
    EXPECT_EQ(label->getText(), "Saved.");
    EXPECT_EQ(static_cast<simGuiLabel*>(label)->alignment, "centre");
    EXPECT_EQ(button->getText(), "Fine");
    // Unlike showMessageBox, the script version does not make its dialog the modal one.
    EXPECT_EQ(g_guiManager->modalDialog, nullptr);
    EXPECT_EQ(g_guiManager->currentDialogForm, nullptr);
}
