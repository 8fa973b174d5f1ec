#include <gtest/gtest.h>
#include <lua.hpp>

#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "guiTestFixture.h"

using guiTest::fixture;

namespace {

enum { altKey = 18, enter = 13, escape = 27, left = 37, up = 38, right = 39, down = 40 };

// The staged program's default theme, so that texts measure as they do in the program.
struct themedFixture : fixture {
    themedFixture() : fixture(recording, true) { EXPECT_TRUE(g_guiManager->loadTheme("default.thm")) << log(); }
    void alt() {
        simInputEvent e;
        e.type = simInputEvent::altKey;
        e.keyState = 2;
        g_input->postEvent(e);
    }
    void tap(int code) { key(code, 2); }
};

simGuiMenuBarItem* item(const std::string& name, const std::string& text, const std::string& function = "",
                        int alignment = 0) {
    return new simGuiMenuBarItem(name, text, nullptr, false, function, alignment);
}

// File (Open, divider, disabled Save, Recent >, Quit), a disabled Edit, View (Grid), Help at the
// right edge (About).
simGuiMenuBar* sampleBar(fixture& f) {
    f.run("calls = {}\nfunction onBar(bar, entry) calls[#calls + 1] = 'bar:' .. bar .. ':' .. entry end\n"
          "function onEntry(bar, entry) calls[#calls + 1] = 'entry:' .. bar .. ':' .. entry end\n");
    auto* bar = new simGuiMenuBar("mainMenuBar", nullptr, "onBar");
    simGuiMenuBarItem* file = bar->addItem(item("file", "File"));
    file->addItem(item("open", "Open", "onEntry"));
    file->addItem(item("div", ""));
    file->addItem(item("save", "Save", "onEntry"))->enabled = false;
    simGuiMenuBarItem* recent = file->addItem(item("recent", "Recent"));
    recent->addItem(item("recent0", "First.mdl", "onEntry"));
    recent->addItem(item("recent1", "Second.mdl", "onEntry"));
    file->addItem(item("quit", "Quit", "onEntry"));
    bar->addItem(item("edit", "Edit"))->enabled = false;
    bar->addItem(item("view", "View"))->addItem(item("grid", "Grid", "onEntry"));
    bar->addItem(item("help", "Help", "", 1))->addItem(item("about", "About", "onEntry"));
    return bar;
}

std::string calls(fixture& f) {
    f.run("joined = table.concat(calls, ' ')");
    return f.text("joined");
}

}  // namespace

TEST(GuiMenuBar, KeyboardStateMachine) {
    themedFixture f;
    simGuiMenuBar* bar = sampleBar(f);
    simGuiMenuBarItem* file = bar->getItem(0);
    simGuiMenuBarItem* view = bar->getItem(2);
    simGuiMenuBarItem* help = bar->getItem(3);
    f.alt();
    EXPECT_EQ(bar->highlightedItem, file);
    // While nothing is open Left and Right move the mark, skipping the disabled Edit and wrapping.
    struct markCase {
        int key;
        const char* expected;
    };
    const markCase marks[] = {{left, "help"}, {left, "view"}, {left, "file"}, {right, "view"}, {right, "help"},
                              {right, "file"}};
    for (const auto& c : marks) {
        f.tap(c.key);
        ASSERT_NE(bar->highlightedItem, nullptr);
        EXPECT_EQ(bar->highlightedItem->getName(), c.expected) << c.key;
        EXPECT_EQ(bar->findOpenItem(false), nullptr);
    }
    // Down opens the marked menu with its first entry marked; Down and Up skip the divider and
    // the disabled entry and wrap.
    f.tap(down);
    ASSERT_TRUE(file->isOpen);
    const markCase rows[] = {{down, "recent"}, {down, "quit"}, {down, "open"}, {up, "quit"}, {up, "recent"},
                             {up, "open"}};
    EXPECT_EQ(file->highlightedChild->getName(), "open");
    for (const auto& c : rows) {
        f.tap(c.key);
        ASSERT_NE(file->highlightedChild, nullptr);
        EXPECT_EQ(file->highlightedChild->getName(), c.expected) << c.key;
    }
    // Left on the first open menu opens the last enabled one; Right on the last opens the first.
    f.tap(left);
    EXPECT_FALSE(file->isOpen);
    EXPECT_TRUE(help->isOpen);
    EXPECT_EQ(help->highlightedChild->getName(), "about");
    f.tap(right);
    EXPECT_TRUE(file->isOpen);
    EXPECT_FALSE(help->isOpen);
    // Right on an entry with a submenu opens it; Enter there activates the entry and closes all.
    f.tap(down);
    ASSERT_EQ(file->highlightedChild->getName(), "recent");
    f.tap(right);
    simGuiMenuBarItem* recent = file->findItem("recent", false, true);
    EXPECT_TRUE(recent->isOpen);
    EXPECT_TRUE(file->isOpen);  // the submenu took the key
    EXPECT_EQ(recent->highlightedChild->getName(), "recent0");
    f.tap(down);
    f.tap(enter);
    EXPECT_EQ(calls(f), "bar:mainMenuBar:recent1 entry:mainMenuBar:recent1");
    EXPECT_EQ(bar->findOpenItem(true), nullptr);
    EXPECT_EQ(bar->highlightedItem, nullptr);
    // Enter on an entry with children opens it with the first entry marked; Esc closes a level.
    f.alt();
    f.tap(enter);
    f.tap(down);
    f.tap(enter);
    EXPECT_TRUE(recent->isOpen);
    f.tap(escape);
    EXPECT_FALSE(recent->isOpen);
    EXPECT_TRUE(file->isOpen);
    f.tap(escape);
    EXPECT_FALSE(file->isOpen);
    // Alt with a menu open closes everything.
    f.tap(enter);
    EXPECT_TRUE(file->isOpen);
    f.alt();
    EXPECT_EQ(bar->findOpenItem(true), nullptr);
    EXPECT_EQ(bar->highlightedItem, nullptr);
    (void)view;
}

TEST(GuiMenuBar, LayoutHelpMenuAndSubmenuPlacement) {
    themedFixture f;
    auto* bar = new simGuiMenuBar("mainMenuBar", nullptr, "");
    for (int i = 0; i < 3; ++i) bar->addItem(item("gap" + std::to_string(i), ""));
    bar->addItem(item("file", "File"));
    simGuiMenuBarItem* help = bar->addItem(item("help", "Help", "", 1));
    help->addItem(item("about", "A rather long entry about the simulator"));
    std::vector<float> x = bar->layoutItems();
    ASSERT_EQ(x.size(), 5u);
    // An empty text measures 1 pixel: each spacer is 21 pixels wide and disabled.
    EXPECT_EQ(bar->getItem(0)->getWidth(), 21);
    EXPECT_FALSE(bar->getItem(0)->enabled);
    EXPECT_FLOAT_EQ(x[3], 5 + 63);
    // The help menu's right edge is 2 pixels from the screen's right edge.
    EXPECT_FLOAT_EQ(x[4] + static_cast<float>(help->getWidth()), 798);
    // Its submenu would leave the screen: it is moved left so that its 2-pixel shadow ends at
    // the right edge.
    float L = 0, W = 0;
    help->submenuPlacement(simVector2(x[4], 0), L, W);
    EXPECT_FLOAT_EQ(L + W + 2, 800);
    EXPECT_EQ(bar->getWidth(), 800);
    EXPECT_EQ(bar->getHeight(), 22);
    // A spacer is never highlighted by the pointer.
    f.moveTo(static_cast<int>(x[1]) + 5, 10);
    EXPECT_EQ(bar->highlightedItem, nullptr);
    f.moveTo(static_cast<int>(x[3]) + 5, 10);
    EXPECT_EQ(bar->highlightedItem, bar->getItem(3));
    // Lookup: entries of submenus only with recursive set.
    EXPECT_EQ(bar->findItem("about", false, true), nullptr);
    EXPECT_EQ(bar->findItem("about", true, true), help->getChild(0));
    EXPECT_EQ(bar->findItem("Help", false, false), help);
    EXPECT_EQ(bar->getItem(-1), nullptr);
    EXPECT_EQ(bar->getItem(5), nullptr);
    EXPECT_EQ(help->getData(10).text, "");
    EXPECT_EQ(bar->addItem(nullptr), nullptr);
}

TEST(GuiMenuBar, MouseOpensOnPressAndActivatesOnRelease) {
    themedFixture f;
    simGuiMenuBar* bar = sampleBar(f);
    simGuiMenuBarItem* file = bar->getItem(0);
    std::vector<float> x = bar->layoutItems();
    f.moveTo(static_cast<int>(x[0]) + 10, 10);
    f.press();
    EXPECT_TRUE(file->isOpen);
    f.release();
    g_input->mouse->update();
    float L = 0, W = 0;
    file->submenuPlacement(simVector2(x[0], 0), L, W);
    // Rows start 25 below the bar's top: Open 25..50, divider 50..55, Save 55..80, Recent 80..105.
    f.moveTo(static_cast<int>(L) + 30, 92);
    EXPECT_EQ(file->highlightedChild->getName(), "recent");
    f.advance(500);
    f.press();
    simGuiMenuBarItem* recent = file->findItem("recent", false, true);
    EXPECT_TRUE(recent->isOpen);  // an entry with children opens on the press
    f.release();
    g_input->mouse->update();
    EXPECT_TRUE(recent->isOpen);  // and does nothing on the release
    EXPECT_EQ(calls(f), "");
    // The nested submenu opens at (L + W, row top - 20): its first row at the parent row's top + 5.
    f.moveTo(static_cast<int>(L + W) + 20, 80 + 5 + 10);
    EXPECT_EQ(recent->highlightedChild->getName(), "recent0");
    EXPECT_EQ(file->highlightedChild, nullptr);
    EXPECT_TRUE(recent->isOpen);  // the row stays open while the pointer is in its submenu
    f.advance(500);
    f.press();
    f.release();
    g_input->mouse->update();
    EXPECT_EQ(calls(f), "bar:mainMenuBar:recent0 entry:mainMenuBar:recent0");
    EXPECT_EQ(bar->findOpenItem(true), nullptr);
    // A disabled top-level item is never highlighted.
    f.moveTo(static_cast<int>(x[1]) + 10, 10);
    EXPECT_EQ(bar->highlightedItem, nullptr);
}

TEST(GuiMenuBar, HandlersMayFailOrRebuildTheMenu) {
    themedFixture f;
    simGuiMenuBar* bar = sampleBar(f);
    simGuiMenuBarItem* recent = bar->findItem("recent", true, true);
    // The bar's handler fails; the entry's own handler still runs; nothing is fatal.
    f.run("function onBar(bar, entry) error('bar handler failed') end\n");
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    f.alt();
    f.tap(enter);
    f.tap(down);
    f.tap(right);
    f.tap(enter);
    EXPECT_FALSE(f.boxes.shown.empty());
    EXPECT_EQ(calls(f), "entry:mainMenuBar:recent0");
    EXPECT_EQ(lua_gettop(L), top);
    // A handler that rebuilds the submenu holding the activated entry (as the recent lists do).
    static simGuiMenuBarItem* rebuilt = nullptr;
    rebuilt = recent;
    lua_pushcfunction(L, [](lua_State*) -> int {
        rebuilt->clearItems();
        rebuilt->addItem(new simGuiMenuBarItem("recent0", "Third.mdl", nullptr, false, "onEntry", 0));
        return 0;
    });
    lua_setglobal(L, "onBar");
    f.alt();
    f.tap(enter);
    f.tap(down);
    f.tap(right);
    f.tap(enter);
    EXPECT_EQ(recent->getChildCount(), 1);
    EXPECT_EQ(recent->getChild(0)->getText(), "Third.mdl");
    EXPECT_EQ(bar->findOpenItem(true), nullptr);
    // An entry whose function is no function, or that belongs to no bar, calls nothing.
    f.run("calls = {}");
    auto* loose = new simGuiMenuBarItem("loose", "Loose", nullptr, false, "onEntry", 0);
    loose->activate();
    delete loose;
    bar->findItem("grid", true, true)->function = "print('not run as source')";
    bar->findItem("grid", true, true)->activate();
    f.run("function onBar() end");
    EXPECT_EQ(calls(f), "");
}

TEST(GuiMenuBar, AutoHideAndDrawing) {
    themedFixture f;
    simGuiMenuBar* bar = sampleBar(f);
    auto* exitButton = new simGuiButton("exit", 770, 0, 30, 22, "X", "");
    bar->addCompanion(exitButton);
    EXPECT_EQ(bar->getBarAlpha(), 0);  // fades in over 250 ms from creation
    f.advance(125);
    EXPECT_EQ(bar->getBarAlpha(), 127);
    f.advance(200);
    f.render();
    EXPECT_FALSE(bar->hidden);
    f.advance(3100);
    f.render();
    EXPECT_TRUE(bar->hidden);
    EXPECT_EQ(bar->getBarAlpha(), 255);
    EXPECT_TRUE(exitButton->fadingOut);  // the companion fades out with the bar
    f.advance(250);
    EXPECT_EQ(bar->getBarAlpha(), 0);
    f.render();
    EXPECT_FALSE(exitButton->isVisible());
    // Nothing of the bar is drawn while its alpha is below 1.
    size_t before = f.setup->calls.size();
    f.render();
    const size_t hiddenCalls = f.setup->calls.size() - before;
    // A move of one pixel keeps it hidden; more brings it back.
    f.moveTo(static_cast<int>(bar->hidePosition.x) + 1, static_cast<int>(bar->hidePosition.y));
    EXPECT_TRUE(bar->hidden);
    f.moveTo(static_cast<int>(bar->hidePosition.x) + 5, static_cast<int>(bar->hidePosition.y));
    EXPECT_FALSE(bar->hidden);
    EXPECT_TRUE(exitButton->isVisible());  // and back in
    EXPECT_TRUE(exitButton->fadingIn);
    f.advance(250);
    before = f.setup->calls.size();
    f.render();
    EXPECT_GT(f.setup->calls.size() - before, hiddenCalls);
    EXPECT_TRUE(exitButton->isVisible());
    // The bar and its companion are kept in front of everything else.
    EXPECT_EQ(g_guiManager->getDrawList().back(), exitButton);
    // An open menu keeps the bar shown and is drawn; a submenu fades in over 250 ms.
    f.alt();
    f.tap(enter);
    simGuiMenuBarItem* file = bar->getItem(0);
    file->getChild(3)->checked = true;
    file->getChild(2)->checked = true;
    f.advance(5000);
    f.render();
    EXPECT_FALSE(bar->hidden);
    f.run("calls = {}");
}

// The keys the bar answers while a menu is marked or open are taken: a tree's selection and the
// OK button behind the bar stay as they were. Once nothing is marked, the same keys reach them.
TEST(GuiMenuBar, KeysItAnswersDoNotReachTheControlsBehind) {
    themedFixture f;
    ASSERT_EQ(f.run("okCount = 0\nfunction onOk() okCount = okCount + 1 end\n"
                    "createGuiTreeViewBox('tree', 10, 60, 150, 100, '', '')\n"
                    "gui_setText('tree', 'First')\ngui_setText('tree', 'Second')\n"),
              0);
    auto* ok = new simGuiButton("ok", 200, 60, 80, 26, "OK", "onOk");
    g_guiManager->okElement = ok;
    auto* tree = static_cast<simGuiTreeViewBox*>(f.element("tree"));
    simGuiTreeViewBoxItem* first = tree->root->getChild(0);
    tree->selectedItem = first;
    simGuiMenuBar* bar = sampleBar(f);
    g_guiManager->bringToFront(bar);
    f.advance(300);

    f.alt();       // File marked
    f.tap(down);   // File open on Open
    f.tap(up);     // past the divider and the disabled entry to Quit
    f.tap(down);   // back to Open
    f.key(enter, 1);
    f.key(enter, 2);
    EXPECT_EQ(calls(f), "bar:mainMenuBar:open entry:mainMenuBar:open");
    EXPECT_EQ(tree->selectedItem, first);
    EXPECT_EQ(f.number("okCount"), 0);

    if (bar->highlightedItem) f.tap(escape);  // drops the mark
    ASSERT_EQ(bar->highlightedItem, nullptr);
    ASSERT_EQ(bar->findOpenItem(true), nullptr);
    f.tap(down);
    EXPECT_EQ(tree->selectedItem, tree->root->getChild(1));
    f.key(enter, 1);
    f.key(enter, 2);
    EXPECT_EQ(f.number("okCount"), 1);
}

// A greyed entry is never chosen from the keyboard either: opening a menu with the keys marks
// its first entry even when that one is greyed (as "Create a session" is while hosting), and
// Enter on it then does nothing. Once it is enabled again the same keys choose it.
TEST(GuiMenuBar, GreyedEntriesAreNeverChosenFromTheKeyboard) {
    themedFixture f;
    simGuiMenuBar* bar = sampleBar(f);
    simGuiMenuBarItem* open = bar->findItem("open", true, true);
    struct keysCase {
        const char* what;
        std::vector<int> keys;
    };
    const keysCase cases[] = {
        {"Down opens File on its first entry", {down, enter}},
        {"Enter opens File on its first entry", {enter, enter}},
        {"Right, then Left back to File", {down, right, left, enter}},
    };
    for (bool enabled : {false, true}) {
        open->enabled = enabled;
        for (const keysCase& c : cases) {
            f.run("calls = {}");
            f.alt();
            for (int key : c.keys) f.tap(key);
            ASSERT_EQ(bar->getItem(0)->highlightedChild, enabled ? nullptr : open) << c.what;
            EXPECT_EQ(calls(f), enabled ? "bar:mainMenuBar:open entry:mainMenuBar:open" : "") << c.what;
            if (bar->findOpenItem(false)) f.alt();  // closes what stayed open
            ASSERT_EQ(bar->findOpenItem(true), nullptr) << c.what;
            ASSERT_EQ(bar->highlightedItem, nullptr) << c.what;
        }
    }
}
