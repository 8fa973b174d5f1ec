#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/render/simDrawTrace.h"
#include "guiChoiceInput.h"
#include "platform/window/platformClipboard.h"

using guiTest::fixture;
using guiTest::postKey;
using guiTest::tapKey;
using guiTest::typeText;

namespace {

// A clipboard held in memory that can be told to refuse.
struct memoryClipboard : platformClipboardStore {
    bool setUtf8(const std::string& utf8) override {
        if (refuse) return false;
        text = utf8;
        held = true;
        return true;
    }
    bool getUtf8(std::string& utf8) override {
        if (refuse || !held) return false;
        utf8 = text;
        return true;
    }
    std::string text;
    bool held = false;
    bool refuse = false;
};

struct clipboardScope {
    explicit clipboardScope(platformClipboardStore* s) { platformClipboard::setStore(s); }
    ~clipboardScope() { platformClipboard::setStore(nullptr); }
};

// An edit box at (100, 100)-(300, 130) whose function records (name, text) and counts calls.
simGuiEditBox* recordingBox(fixture& f, const std::string& name = "e") {
    f.run("commits = 0\nfunction onCommit(name, text) commits = commits + 1 lastName = name lastText = text end\n");
    return new simGuiEditBox(name, 100, 100, 200, 30, "onCommit");
}

// Clicks the box and waits out the edit guard.
void startEditing(fixture& f, int x = 150, int y = 115) {
    f.click(x, y);
    f.advance(150);
}

// The texts one drawn frame of the GUI puts on screen.
std::vector<std::string> tracedEditBoxTexts(fixture& f) {
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        g_graphics->renderer->beginScene(true, true, false);
        f.render();
        g_graphics->renderer->endScene(false, nullptr);
    }
    std::vector<std::string> texts;
    for (const simDrawTrace::item& i : trace.items)
        if (i.what == simDrawTrace::text) texts.push_back(i.content);
    return texts;
}

}  // namespace

TEST(GuiEditBox, StateMachineCommitCancelAndFocus) {
    fixture f;
    auto* e = recordingBox(f);
    e->setText("old");
    EXPECT_EQ(e->getState(), 0);
    f.moveTo(150, 115);
    EXPECT_EQ(e->getState(), 1);
    f.moveTo(10, 10);
    EXPECT_EQ(e->getState(), 1);  // leaving counts only after the edit guard
    f.advance(150);
    f.moveTo(10, 10);
    EXPECT_EQ(e->getState(), 0);
    startEditing(f);
    EXPECT_EQ(e->getState(), 4);
    EXPECT_EQ(g_guiManager->focusedEditBox, e);
    typeText("new");
    tapKey(27);  // Esc throws the buffer away
    EXPECT_EQ(e->getState(), 0);
    EXPECT_EQ(e->getText(), "old");
    EXPECT_EQ(g_guiManager->focusedEditBox, nullptr);
    EXPECT_EQ(f.number("commits"), 0);
    startEditing(f);
    typeText("new");
    tapKey(13);
    EXPECT_EQ(e->getText(), "new");
    EXPECT_EQ(f.number("commits"), 1);
    EXPECT_EQ(f.text("lastText"), "new");
    // A click outside commits as well.
    startEditing(f);
    typeText("x");
    f.click(500, 500);
    EXPECT_EQ(e->getState(), 0);
    EXPECT_EQ(e->getText(), "x");
    EXPECT_EQ(f.number("commits"), 2);
}

// A box still editing when another takes the typing (as a chat line that opens itself again
// after each line): the new box has the focus, the old one ends its edit with what it held,
// and what is typed from then on goes into the new box only.
TEST(GuiEditBox, TypingGoesOnlyToTheBoxWithTheFocus) {
    fixture f;
    f.run("chatSent = {}\nfunction onChat(name, text) chatSent[#chatSent + 1] = text end\n");
    auto* chat = new simGuiEditBox("chat", 100, 300, 200, 30, "onChat");
    auto* name = recordingBox(f, "name");
    chat->beginEdit();
    f.advance(150);
    typeText("hi");
    f.advance(10);
    // The other box begins its edit while the chat line still edits (a press on it that the
    // chat line's own function answered by editing again).
    name->beginEdit();
    f.advance(150);
    EXPECT_EQ(g_guiManager->focusedEditBox, name);
    EXPECT_EQ(chat->getState(), 0) << "the chat line ended its edit";
    typeText("Zed");
    f.advance(10);
    tapKey(13);
    f.advance(10);
    EXPECT_EQ(name->getText(), "Zed");
    EXPECT_EQ(f.text("lastText"), "Zed");
    EXPECT_EQ(chat->getText(), "hi");
    f.run("chatCommits = #chatSent\nlastChat = chatSent[#chatSent]\n");
    EXPECT_EQ(f.number("chatCommits"), 1) << "the chat line sent only what was typed into it";
    EXPECT_EQ(f.text("lastChat"), "hi");
}

TEST(GuiEditBox, CaretAndSelectAll) {
    struct edit {
        const char* what;
        std::vector<int> keys;  // pressed and released
        const char* typed;
        const char* expected;
    };
    const edit edits[] = {
        {"typing replaces the selected text", {}, "ab", "ab"},
        {"Left cancels the selection and moves back", {37}, "X", "hellXo"},
        {"Right at the end stays", {39, 39}, "!", "hello!"},
        {"Home then typing inserts at the start", {36}, ">", ">hello"},
        {"Backspace with the selection empties", {8}, "z", "z"},
        {"Delete at the caret after Home", {36, 46}, "", "ello"},
        {"Backspace before the caret", {37, 8}, "", "helo"},
    };
    for (const edit& c : edits) {
        fixture f;
        auto* e = recordingBox(f);
        e->setText("hello");
        startEditing(f);
        EXPECT_TRUE(e->selectAll);
        EXPECT_EQ(e->caret, 5);
        for (int k : c.keys) tapKey(k);
        typeText(c.typed);
        tapKey(13);
        EXPECT_EQ(e->getText(), c.expected) << c.what;
    }
}

TEST(GuiEditBox, ClickInsideTogglesSelectAll) {
    fixture f;
    auto* e = recordingBox(f);
    e->setText("abc");
    startEditing(f);
    f.click(150, 115);
    EXPECT_FALSE(e->selectAll);
    typeText("d");
    EXPECT_EQ(e->buffer, "abcd");
    f.click(150, 115);
    EXPECT_TRUE(e->selectAll);
}

TEST(GuiEditBox, NumericRangesAndTheComma) {
    struct numeric {
        const char* what;
        const char* attribute;
        double low, high;
        const char* typed;
        bool byEnter;
        const char* expected;
    };
    const numeric cases[] = {
        {"a plain box keeps what was typed", nullptr, 0, 0, "2.7", true, "2.7"},
        {"float mode, comma by Enter", "numericOnlyFloat", 0, 0, "1,5", true, "1.5"},
        {"float mode, comma by a click outside", "numericOnlyFloat", 0, 0, "1,5", false, "1.5"},
        {"letters are refused", "numericOnlyInteger", 0, 0, "4a2", true, "42"},
        {"clamped to the high bound", "numericOnlyInteger", 1, 10, "50", true, "10"},
        {"clamped to the low bound", "numericOnlyInteger", 5, 10, "-3", true, "5"},
        {"a high bound of 0 applies", "numericOnlyInteger", 5, 0, "7", true, "0"},
        {"no number gives 0", "numericOnlyInteger", 0, 0, "-", true, "0"},
    };
    for (const numeric& c : cases) {
        fixture f;
        auto* e = recordingBox(f);
        if (c.attribute) e->setAttribute(c.attribute, "1");
        if (c.low != 0 || c.high != 0) {
            e->setAttribute("rangeLow", std::to_string(c.low));
            e->setAttribute("rangeHigh", std::to_string(c.high));
        }
        startEditing(f);
        typeText(c.typed);
        if (c.byEnter) tapKey(13);
        else f.click(500, 500);
        EXPECT_EQ(e->getText(), c.expected) << c.what;
    }
    fixture f;
    auto* e = recordingBox(f);
    e->setValue(2.7f);
    EXPECT_EQ(e->getText(), "2");
    e->setNumber(1e300);  // beyond any integer: held, never undefined
    EXPECT_EQ(e->getText(), "2147483647");
    e->integer = false;
    e->setNumber(-1e300);
    EXPECT_EQ(e->getText().find("inf"), std::string::npos);
    EXPECT_EQ(e->getText()[0], '-');
    e->integer = true;
    e->setText("3,25");
    EXPECT_FLOAT_EQ(e->getNumber(false), 3.25f);
    // A numeric commit calls the function twice: from setNumber and from the commit.
    e->setAttribute("numericOnlyInteger", "1");
    f.run("commits = 0");
    startEditing(f);
    typeText("8");
    tapKey(13);
    EXPECT_EQ(f.number("commits"), 2);
}

TEST(GuiEditBox, KeyRepeatDeletesAfter900MsThenEvery50) {
    fixture f;
    auto* e = recordingBox(f);
    e->setText("abcdefghij");
    startEditing(f);
    tapKey(39);  // cancels the selection
    postKey(8, 1);
    EXPECT_EQ(e->buffer, "abcdefghi");
    struct held {
        double advance;
        const char* expected;
    };
    const held steps[] = {
        {100, "abcdefghi"},  // held, no repeat yet
        {700, "abcdefghi"},  // 800 ms
        {150, "abcdefgh"},   // 950 ms: the first repeat
        {20, "abcdefgh"},    // too soon for the next
        {40, "abcdefg"},     // 60 ms after the last
        {60, "abcdef"},
    };
    for (const held& s : steps) {
        f.advance(s.advance);
        postKey(8, 3);
        EXPECT_EQ(e->buffer, s.expected) << "after " << s.advance;
    }
}

TEST(GuiEditBox, TabStopsMoveTheEditing) {
    fixture f;
    f.run("keys = ''\nfunction onKey(name, code) keys = keys .. name .. ':' .. code .. ' ' end\n");
    auto* first = recordingBox(f, "first");
    auto* second = new simGuiEditBox("second", 100, 200, 200, 30, "onCommit");
    second->setText("two");
    first->setKeyHandlerFunction("onKey");
    ASSERT_EQ(f.run("gui_setEditBoxTabStopElement('first', 'second')\n"
                    "gui_setEditBoxTabStopElement('first', 'nothing')\n"
                    "gui_setEditBoxTabStopElement('second', 'first')\n"),
              0);
    EXPECT_EQ(first->tabStopElement, "second");
    startEditing(f);
    typeText("one");
    tapKey(9);
    EXPECT_EQ(first->getState(), 0);
    EXPECT_EQ(first->getText(), "one");
    EXPECT_EQ(f.number("commits"), 1);
    EXPECT_EQ(second->getState(), 4);
    EXPECT_TRUE(second->selectAll);
    EXPECT_EQ(g_guiManager->focusedEditBox, second);
    EXPECT_EQ(f.text("keys"), "");  // the Tab moved; no key handler call
    // Without a tab stop the Tab goes to the key handler and its character is typed.
    f.advance(150);
    tapKey(27);
    first->setTabStopElement("");
    startEditing(f);
    tapKey(39);
    tapKey(9);
    typeText("\t");
    EXPECT_EQ(f.text("keys"), "first:39 first:9 ");
    EXPECT_EQ(first->buffer, "one\t");
}

TEST(GuiEditBox, ClipboardRoundTripKeepsWindows1252Characters) {
    fixture f;
    memoryClipboard clip;
    clipboardScope scope(&clip);
    auto* e = recordingBox(f);
    const std::string text = "Pr\xE9vol \x80 5\xB0 \x93ok\x94";  // é, euro, degree, curly quotes
    e->setText(text);
    startEditing(f);
    tapKey(67, true);
    EXPECT_EQ(clip.text, "Pr\xC3\xA9vol \xE2\x82\xAC 5\xC2\xB0 \xE2\x80\x9Cok\xE2\x80\x9D");
    tapKey(88, true);  // cut: copied again, then emptied
    EXPECT_EQ(e->buffer, "");
    tapKey(86, true);
    tapKey(86, true);
    EXPECT_EQ(e->buffer, text + text);
    // Bytes the code page leaves unassigned do not survive, and nothing breaks.
    e->buffer = "a\x81" "b";
    tapKey(67, true);
    std::string back;
    ASSERT_TRUE(platformClipboard::getText(back));
    EXPECT_EQ(back, "ab");
}

TEST(GuiEditBox, DesktopClipboardRoundTrip) {
    fixture f;
    const std::string text = "Sch\xF6n \x80\x85";
    if (!platformClipboard::setText(text)) GTEST_SKIP() << "no clipboard on this display";
    std::string back;
    ASSERT_TRUE(platformClipboard::getText(back));
    EXPECT_EQ(back, text);
}

TEST(GuiEditBox, PasteFiltersAndAFailedCutKeepsTheText) {
    fixture f;
    memoryClipboard clip;
    clipboardScope scope(&clip);
    auto* e = recordingBox(f);
    e->setAttribute("numericOnlyFloat", "1");
    e->excludedCharacters.push_back('_');
    clip.setUtf8("12_a,5\n-x");
    clip.held = true;
    startEditing(f);
    tapKey(86, true);
    EXPECT_EQ(e->buffer, "12,5-");  // the typed-text filter applies to pasted text
    clip.refuse = true;
    tapKey(88, true);
    EXPECT_EQ(e->buffer, "12,5-");  // the copy failed: the text stays
    tapKey(86, true);               // nothing to paste: nothing happens
    EXPECT_EQ(e->buffer, "12,5-");
}

TEST(GuiEditBox, HostileTextsDrawAndCommit) {
    fixture f;
    guiTest::installFont(f);
    auto* e = recordingBox(f);
    std::string huge(200000, 'W');
    e->setText(huge + "\x01\x02\x81\x8D#CLEAR\n\r");
    std::string shown = e->displayText();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), '\x85');  // ellipsised to the width
    EXPECT_LT(shown.size(), 100u);
    g_graphics->renderer->beginScene(true, true, false);
    f.render();
    g_graphics->renderer->endScene(false, nullptr);
    startEditing(f);
    typeText(std::string("\x01\x7F\xFF", 3));
    tapKey(13);
    EXPECT_EQ(e->getText(), "\x01\x7F\xFF");
    ASSERT_EQ(f.run("gui_setText('e', '#CLEAR')\nt = gui_getText('e')\ngui_setData('e', 0/0)\n"), 0);
    EXPECT_EQ(f.text("t"), "#CLEAR");
    EXPECT_EQ(e->getText(), "0");
}

TEST(GuiEditBox, ArrowKeysWhileEditingMoveNoList) {
    fixture f;
    f.run("picks = 0\nfunction onPick(name, text) picks = picks + 1 end\n");
    auto* list = new simGuiListBox("list", 400, 100, 150, 200, "", "onPick");
    list->addItem("a");
    list->addItem("b");
    auto* e = recordingBox(f);
    startEditing(f);
    tapKey(40);
    EXPECT_EQ(list->getValue(), 0);
    tapKey(13);
    f.advance(300);
    tapKey(40);
    EXPECT_EQ(list->getValue(), 0);  // the click on the edit box took the keys from the list
    f.click(420, 112);               // row 0 of the list
    tapKey(40);
    EXPECT_EQ(list->getValue(), 1);
    (void)e;
}

TEST(GuiEditBox, APressOnAButtonInFrontCommitsBeforeTheButtonActs) {
    fixture f;
    auto* e = recordingBox(f);
    e->setText("old");
    f.run("seen = ''\nfunction onOk(name) seen = gui_getText('e') end\n");
    auto* ok = new simGuiButton("ok", 100, 200, 100, 30, "OK", "onOk");  // in front of the box
    f.advance(300);
    startEditing(f);
    typeText("Trainer 40");
    f.click(150, 215);
    EXPECT_EQ(e->getState(), 0);
    EXPECT_EQ(f.text("seen"), "Trainer 40");
    EXPECT_EQ(f.number("commits"), 1);
    (void)ok;
}

// A password box: what is typed is drawn as one star a character, while editing and after, and
// its text keeps what was typed; copy and cut give the clipboard nothing (a cut keeps the text);
// a paste into it still lands.
TEST(GuiEditBox, AMaskedBoxDrawsStarsAndCopiesNothing) {
    fixture f;
    guiTest::installFont(f);
    memoryClipboard clip;
    clipboardScope scope(&clip);
    auto* e = recordingBox(f);
    e->masked = true;
    clip.setUtf8("before");
    startEditing(f);
    typeText("Se cret");
    EXPECT_EQ(e->buffer, "Se cret");
    EXPECT_EQ(tracedEditBoxTexts(f), std::vector<std::string>{"*******"});
    tapKey(67, true);
    EXPECT_EQ(clip.text, "before") << "a copy from a password box";
    tapKey(88, true);
    EXPECT_EQ(clip.text, "before") << "a cut from a password box";
    EXPECT_EQ(e->buffer, "Se cret") << "the cut copied nothing, so the text stays";
    tapKey(86, true);
    EXPECT_EQ(e->buffer, "Se cretbefore");
    EXPECT_EQ(tracedEditBoxTexts(f), std::vector<std::string>{"*************"});
    tapKey(13);
    EXPECT_EQ(e->getText(), "Se cretbefore");
    EXPECT_EQ(f.text("lastText"), "Se cretbefore");
    EXPECT_EQ(tracedEditBoxTexts(f), std::vector<std::string>{"*************"}) << "after the edit";
    // The same box unmasked shows its text (what the traces above would have held).
    e->masked = false;
    EXPECT_EQ(tracedEditBoxTexts(f), std::vector<std::string>{"Se cretbefore"});
}
