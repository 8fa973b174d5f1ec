/*
 * Drives the GUI through the Lua functions that scripts call, then checks the resulting C++
 * elements and the Lua globals that the scripts set. The cases cover the declared argument counts,
 * a whole screen, duplicate and unknown names, malformed arguments and the dialog's help button.
 * Elements are found by name through the fixture, which also records message boxes, so an empty
 * record is how a test proves that a call raised no complaint. The tests reach the manager and the
 * script host through globals, and each one starts with its own fixture.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiGroupFrame.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "guiTestFixture.h"

using guiTest::fixture;

TEST(GuiScriptFunctions, ArgumentCounts) {
    fixture f;
    struct countCase {
        const char* name;
        int count;
    };
    // The numbers are the arguments each function reads. Change an entry together with the
    // function's registration, since the test compares it with the count stored there.
    const countCase cases[] = {
        {"createGuiDialogBox", 8}, {"createGuiLabel", 8}, {"createGuiGroupFrame", 6}, {"createGuiButton", 7},
        {"createGuiImage", 6}, {"createGuiMessageBox", 9}, {"destroyGuiElement", 1}, {"gui_exists", 1},
        {"gui_setText", 2}, {"gui_getText", 1}, {"gui_setData", 2}, {"gui_getData", 1}, {"gui_setTooltip", 3},
        {"gui_setAttribute", 3}, {"gui_setEnabledState", 2}, {"gui_getEnabledState", 1},
        {"gui_setVisibleState", 2}, {"gui_setCurrentDialogForm", 1}, {"gui_setOkElement", 1},
        {"gui_setCancelElement", 1}, {"gui_dialogBox_setStyle", 2}, {"gui_setDialogBoxAlignmentOffset", 3},
        {"gui_addDialogButton", 3},
    };
    lua_State* L = g_scriptManager->getState();
    for (const auto& c : cases) {
        lua_getglobal(L, c.name);
        ASSERT_TRUE(lua_iscfunction(L, -1)) << c.name;
        // The count is the C function's first upvalue. With no upvalue, lua_getupvalue returns
        // null and pushes nothing, so the test has to stop here before it reads the stack top.
        ASSERT_NE(lua_getupvalue(L, -1, 1), nullptr) << c.name;
        EXPECT_EQ(lua_tonumber(L, -1), c.count) << c.name;
        // Removes the upvalue and the function, so that the shared Lua stack does not grow with
        // each case.
        lua_pop(L, 2);
    }
}

TEST(GuiScriptFunctions, ScreenBuiltFromScript) {
    fixture f;
    ASSERT_EQ(f.run("createGuiDialogBox('dlg', 100, 80, 400.9, 300, 'Options', 'floating', 'noIcon')\n"
                    "gui_setCurrentDialogForm('dlg')\n"
                    "createGuiLabel('lbl', 120, 120, 200, 20, 'simGuiFontId_bold', 'Hello', 'left')\n"
                    "createGuiGroupFrame('grp', 110, 110, 300, 100, 'simGuiFrameStyle_thinBorder')\n"
                    "createGuiButton('btn', 120, 200, 100, 26, 'OK', 'onOk')\n"
                    "createGuiImage('img', 300, 200, 64, 64, 'missing.png')\n"
                    "gui_setCurrentDialogForm('')\n"
                    "createGuiButton('top', 0, 0, 10, 10, '', '')\n"),
              0);
    auto* dlg = static_cast<simGuiDialogBox*>(f.element("dlg"));
    ASSERT_NE(dlg, nullptr);
    // The script passes 400.9: the fraction is cut off, not rounded up to 401.
    EXPECT_EQ(dlg->getWidth(), 400);
    EXPECT_EQ(dlg->icon, nullptr);
    // The four elements made while 'dlg' was the current form become its children. 'top' is
    // created after the form was set to '' and so has no parent.
    for (const char* child : {"lbl", "grp", "btn", "img"}) EXPECT_EQ(f.element(child)->getParent(), dlg) << child;
    EXPECT_EQ(f.element("top")->getParent(), nullptr);
    EXPECT_EQ(static_cast<simGuiGroupFrame*>(f.element("grp"))->frameKind, 2);
    // A picture that cannot be found does not stop the image element from being created; it just
    // has no frames.
    EXPECT_TRUE(static_cast<simGuiImage*>(f.element("img"))->frames.empty());

    f.run("gui_setText('lbl', 'Changed') t = gui_getText('lbl')");
    EXPECT_EQ(f.text("t"), "Changed");
    f.run("gui_setData('btn', 3.5) v = gui_getData('btn')");
    EXPECT_EQ(f.number("v"), 3.5);
    EXPECT_EQ(f.element("btn")->getDataNumber(0), 0);  // the value, not the data slots
    f.run("gui_setEnabledState('btn', 0) e = gui_getEnabledState('btn')");
    EXPECT_EQ(f.number("e"), 0);
    f.run("gui_setVisibleState('dlg', 0)");
    EXPECT_FALSE(dlg->isVisible());
    f.run("gui_setTooltip('btn', 'tip', 'lbl')");
    EXPECT_EQ(f.element("btn")->tooltipTarget, "lbl");
    f.run("gui_setAttribute('lbl', 'colour', '255,255,0,0')");
    EXPECT_EQ(static_cast<simGuiLabel*>(f.element("lbl"))->textColour.red, 255);
    f.run("gui_dialogBox_setStyle('dlg', 'simGuiDialogBoxStyle_divider')");
    EXPECT_EQ(dlg->dialogStyle, 3);
    // An unknown style name does not leave the old style in place: it goes from 3 back to 0.
    f.run("gui_dialogBox_setStyle('dlg', 'whatever')");
    EXPECT_EQ(dlg->dialogStyle, 0);
    f.run("gui_dialogBox_setStyle('btn', 'simGuiDialogBoxStyle_divider')");  // not a dialog: nothing
    f.run("gui_setDialogBoxAlignmentOffset('dlg', 12, -7)");
    EXPECT_FLOAT_EQ(dlg->alignmentOffsetX, 12);
    EXPECT_FLOAT_EQ(dlg->alignmentOffsetY, -7);
    // An unknown button type falls back to the exit button. The element's name is built from the
    // dialog's name, here 'dlg' plus '_button_exit'.
    f.run("gui_addDialogButton('dlg', 'someOtherType', 'onClose')");
    ASSERT_NE(f.element("dlg_button_exit"), nullptr);
    EXPECT_EQ(f.element("dlg_button_exit")->getParent(), dlg);
    EXPECT_EQ(g_guiManager->currentDialogForm, nullptr);  // restored
    // Naming an element that does not exist gives a null cancel element and no error.
    f.run("gui_setOkElement('btn') gui_setCancelElement('nothing')");
    EXPECT_EQ(g_guiManager->okElement, f.element("btn"));
    EXPECT_EQ(g_guiManager->cancelElement, nullptr);
    // The name is gone as soon as destroyGuiElement returns: gui_exists already answers 0 within
    // the same script, before any further frame.
    f.run("destroyGuiElement('top') x = gui_exists('top') y = gui_exists('btn')");
    EXPECT_EQ(f.number("x"), 0);
    EXPECT_EQ(f.number("y"), 1);
    // Covers the whole test: neither the missing picture, the unknown style, the style set on a
    // button nor the unknown names opened a message box.
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(GuiScriptFunctions, DuplicateNamesAndMissingElements) {
    fixture f;
    f.run("createGuiButton('twin', 0, 0, 10, 10, 'first', '')\ncreateGuiButton('twin', 0, 0, 10, 10, 'second', '')\n"
          "gui_setText('twin', 'changed')\n");
    // A second element of the same name does not replace the first; both stay alive and both are
    // in the draw list.
    EXPECT_EQ(g_guiManager->liveElementCount, 2);
    // The list holds the elements in creation order here, so front is 'first' and back is
    // 'second'. Since the back one has the changed text, a lookup by name reaches the later
    // element.
    auto& list = g_guiManager->getDrawList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front()->getText(), "first");  // the earlier one keeps its state
    EXPECT_EQ(list.back()->getText(), "changed");
    // On an unknown name the getters give 0 or an empty string, and the calls that would change
    // something do nothing. None of them opens a message box.
    f.run("a = gui_getEnabledState('none') b = gui_getText('none') c = gui_exists('none') d = gui_getData('none')\n"
          "gui_setText('none', 'x') destroyGuiElement('none') gui_addDialogButton('none', 'x', 'y')");
    EXPECT_EQ(f.number("a"), 0);
    EXPECT_EQ(f.text("b"), "");
    EXPECT_EQ(f.number("c"), 0);
    EXPECT_EQ(f.number("d"), 0);
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(GuiScriptFunctions, BadArgumentsAreReportedAndNothingCrashes) {
    fixture f;
    struct badCase {
        const char* source;
        const char* report;
    };
    // A null report marks a case that must pass without any message box: there the numbers are
    // extreme but still numbers.
    const badCase cases[] = {
        {"createGuiButton('b1', 1, 2, 3, 'text', 'f')", "getString - invalid value"},  // one missing
        {"createGuiButton('b2', 'x', 2, 3, 4, 'text', 'f')", "getNumber - invalid value"},
        {"createGuiLabel({}, 1, 2, 3, 4, '', 'text', 'left')", "getString - invalid value"},
        {"createGuiDialogBox()", "getString - invalid value"},
        {"createGuiImage('i', 0/0, 1e300, -1e300, 4, 'none')", nullptr},
        {"gui_setText()", "getString - invalid value"},
        {"gui_setAttribute('b1', nil, nil)", "getString - invalid value"},
    };
    for (const auto& c : cases) {
        // Without this, front() below could return a report left by an earlier case.
        f.boxes.shown.clear();
        // Bad arguments do not make the script fail: run still returns 0 and the complaint arrives
        // as a message box.
        EXPECT_EQ(f.run(c.source), 0) << c.source;
        if (c.report) {
            ASSERT_FALSE(f.boxes.shown.empty()) << c.source;
            // One call may report several arguments, so only the first box is compared.
            EXPECT_NE(f.boxes.shown.front().text.find(c.report), std::string::npos) << c.source;
        } else {
            EXPECT_TRUE(f.boxes.shown.empty()) << c.source;
        }
    }
    // An extra leading argument shifts every argument: the last seven are read.
    f.run("createGuiButton('extra', 'shifted', 5, 6, 7, 8, 'caption', 'fn')");
    // Eight arguments are given and seven read, so 'extra' is dropped, 'shifted' becomes the name,
    // and 5, 6, 7 and 8 become the position and size.
    auto* b = static_cast<simGuiButton*>(f.element("shifted"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 5);
    EXPECT_EQ(b->getText(), "caption");
    // Made by the case with 0/0 and 1e300 above: not-a-number turns into 0, and the huge value is
    // held at 10000000 instead of overflowing the integer.
    auto* image = f.element("i");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->x, 0);
    EXPECT_EQ(image->y, 10000000);
    // Drawing must also survive the elements left over from the bad cases, such as the image with
    // extreme coordinates.
    f.render();
}

TEST(GuiScriptFunctions, HelpButtonOpensTheManualPage) {
    fixture f;
    f.run("createGuiDialogBox('dlg', 100, 100, 300, 200, 'Help me', 'floating', '')\n"
          "gui_addDialogButton('dlg', 'simGuiDialogBoxButton_help', 'Flying basics')\n");
    simGuiElement* help = f.element("dlg_button_help");
    ASSERT_NE(help, nullptr);
    // Without the screens' function the script host reports the error through its alert hook
    // and nothing else happens.
    f.run("function _ALERT(message) alerted = message end");
    // func_openManualPage is not defined yet, so the call fails inside Lua; the alert text must
    // name the function, which tells a script writer what is missing.
    help->activate();
    EXPECT_NE(f.text("alerted").find("func_openManualPage"), std::string::npos) << f.text("alerted");
    f.run("function func_openManualPage(page) openedPage = page end");
    f.advance(300);
    // The point lies 32 right of and 22 below the button's top left corner. The click must now
    // reach the function just defined, with the third argument of gui_addDialogButton as the page.
    f.click(help->getX() + 32, help->getY() + 22);
    EXPECT_EQ(f.text("openedPage"), "Flying basics");
}
