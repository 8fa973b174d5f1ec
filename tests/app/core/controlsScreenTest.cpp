#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiCustomButton.h"
#include "engine/gui/simGuiCustomCheckBox.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "platform/gfx/gfxDevice.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/core/headlessSimulator.h"

// The demonstration screen: one of every control of the GUI toolkit on one screen of the real
// simulator, headless on a manual clock. The screen script kept with the tests
// (data/controlsScreen.sim) builds every control that has a script function; the custom button,
// the custom check box, the table's columns and the menu bar have none, so they are built here
// in code on the same screen, as the program's own screens build them.
namespace {

const std::string dataFolder = std::string(CORVANE_SOURCE_DIR) + "/tests/app/core/data/";

simGuiMenuBarItem* entry(const std::string& name, const std::string& text, const std::string& function = "",
                         int alignment = 0) {
    return new simGuiMenuBarItem(name, text, nullptr, false, function, alignment);
}

simGuiLabel* cell(const std::string& name, const std::string& text, int width) {
    return new simGuiLabel(name, 0, 0, width, 18, "", text, "left");
}

class controlsScreen {
public:
    controlsScreen() : sim("controlsScreen.sim", testSupport::readFile(dataFolder + "controlsScreen.sim").c_str()) {}

    // Runs the screen script, then builds the controls that have no script function.
    bool build() {
        if (!sim.started() || !g_scriptManager->executeFile("screens", "controlsScreen.sim", 1)) return false;
        dialog = g_guiManager->getElement("controls");
        if (!dialog) return false;

        // The custom controls join the dialog as its children, under the table: an icon
        // button on the skin's 32-pixel button cells, and a check box on its 22-pixel check
        // cells with a label beside it.
        g_guiManager->currentDialogForm = dialog;
        custom = new simGuiCustomButton("controls_custom", 280, 497, 32, 32, "", "onControl");
        custom->setAttribute("image", "icon_warning.bmp");
        customCheck = new simGuiCustomCheckBox("controls_lights", 330, 502, 22, 22, "", "onControl");
        lightsLabel = new simGuiLabel("controls_lightsLabel", 358, 503, 70, 20, "", "Lights", "left");
        g_guiManager->currentDialogForm = nullptr;

        // The table's columns and rows.
        auto* table = static_cast<simGuiTable*>(g_guiManager->getElement("controls_scores"));
        auto* pilot = table->addColumn(new simGuiTableColumn("Pilot", 120, table));
        auto* time = table->addColumn(new simGuiTableColumn("Time", 80, table));
        const char* rows[][2] = {{"Alex", "41.2 s"}, {"Sam", "43.9 s"}, {"Robin", "47.5 s"}};
        for (const auto& r : rows) {
            pilot->addElement(new simGuiTableElement(cell(std::string("pilot_") + r[0], r[0], 110), 24, pilot));
            time->addElement(new simGuiTableElement(cell(std::string("time_") + r[0], r[1], 70), 24, time));
        }
        table->setValue(0);

        // The tree's first item opened on two models, the last one closed over its site.
        auto* tree = static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("controls_tree"));
        simGuiTreeViewBoxItem* aircraft = tree->root->getChild(0);
        simGuiTreeViewBoxItem* sites = tree->root->getChild(3);
        if (!aircraft || !sites) return false;
        aircraft->addChild(new simGuiTreeViewBoxItem("Trainer 40", nullptr, false, tree));
        aircraft->addChild(new simGuiTreeViewBoxItem("Pitts Special", nullptr, false, tree));
        sites->addChild(new simGuiTreeViewBoxItem("Flying field", nullptr, false, tree))->parent->collapse();
        tree->selectedItem = aircraft->getChild(1);

        // The menu bar across the top of the screen, its help menu at the right edge, open.
        menuBar = new simGuiMenuBar("controls_menu", nullptr, "onMenu");
        simGuiMenuBarItem* file = menuBar->addItem(entry("file", "File"));
        file->addItem(entry("open", "Open model...", "onMenu"));
        file->addItem(entry("divider", ""));
        file->addItem(entry("save", "Save flight", "onMenu"))->enabled = false;
        file->addItem(entry("quit", "Quit", "onMenu"));
        menuBar->addItem(entry("edit", "Edit"))->enabled = false;
        simGuiMenuBarItem* view = menuBar->addItem(entry("view", "View"));
        view->addItem(entry("grid", "Grid", "onMenu"))->checked = true;
        simGuiMenuBarItem* help = menuBar->addItem(entry("help", "Help", "", 1));
        help->addItem(entry("manual", "Manual", "onMenu"));
        help->addItem(entry("helpDivider", ""));
        help->addItem(entry("tips", "Show tips", "onMenu"))->checked = true;
        help->addItem(entry("update", "Check for updates", "onMenu"))->enabled = false;
        help->addItem(entry("about", "About", "onMenu"));
        return true;
    }

    // Opens the help menu with its first entry marked, as a pilot browsing it sees it.
    void openHelpMenu() {
        simGuiMenuBarItem* help = menuBar->findItem("help", false, true);
        menuBar->highlightedItem = help;
        help->open();
        help->highlightedChild = help->getChild(0);
    }

    headlessSimulator sim;
    simGuiElement* dialog = nullptr;
    simGuiCustomButton* custom = nullptr;
    simGuiCustomCheckBox* customCheck = nullptr;
    simGuiLabel* lightsLabel = nullptr;
    simGuiMenuBar* menuBar = nullptr;
};

// The back buffer as tightly packed R, G, B bytes of width x height (empty when unreadable or
// of another size).
std::vector<uint8_t> readBack(int width, int height) {
    frameCapture::picture frame = frameCapture::lastFrame();
    if (frame.width != width || frame.height != height) return {};
    return frame.rgb;
}

// Compares with the reference PNG kept in tests/app/core/reference, or writes it when
// CORVANE_WRITE_REFERENCES=1. A pixel differs when a channel is off by more than 24; text
// rasterised by another font build may move a few pixels here and there, but no control may
// go missing or move: at most 0.5 % of all pixels differ, and at most 16 of any 16 x 16 tile
// (the outline of a missing 22-pixel check box alone puts more than that into some tile).
void compareWithReference(const std::vector<uint8_t>& rgb, int W, int H, const std::string& name) {
    ASSERT_EQ(rgb.size(), static_cast<size_t>(W) * H * 3);
    stbi_write_png((name + "_actual.png").c_str(), W, H, 3, rgb.data(), W * 3);
    const std::string path = std::string(CORVANE_SOURCE_DIR) + "/tests/app/core/reference/" + name + ".png";
    if (const char* write = std::getenv("CORVANE_WRITE_REFERENCES"); write && std::string(write) == "1") {
        ASSERT_NE(stbi_write_png(path.c_str(), W, H, 3, rgb.data(), W * 3), 0) << path;
        GTEST_SKIP() << "reference written: " << path;
    }
    int w = 0, h = 0, n = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> ref(stbi_load(path.c_str(), &w, &h, &n, 3), stbi_image_free);
    ASSERT_NE(ref, nullptr) << "no reference image " << path;
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    const int tilesX = (W + 15) / 16, tilesY = (H + 15) / 16;
    std::vector<int> tiles(static_cast<size_t>(tilesX) * tilesY, 0);
    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = (static_cast<size_t>(y) * W + x) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(rgb[i + c]) - int(ref.get()[i + c])));
            if (d <= 24) continue;
            ++differing;
            ++tiles[static_cast<size_t>(y / 16) * tilesX + x / 16];
        }
    EXPECT_LE(differing, W * H / 200) << name << ": " << differing << " pixels differ";
    for (int t = 0; t < tilesX * tilesY; ++t)
        EXPECT_LE(tiles[t], 16) << name << ": the 16 x 16 tile at (" << t % tilesX * 16 << ", " << t / tilesX * 16
                                << ") differs in " << tiles[t] << " pixels";
}

}  // namespace

// Every control of the toolkit is on the screen, inside the screen's dialog (the message box
// and the menu bar are windows of their own), with the state the script gave it; nothing was
// reported while the screen was built.
TEST(ControlsScreen, HoldsOneOfEveryControl) {
    controlsScreen screen;
    ASSERT_TRUE(screen.build());
    const struct {
        const char* name;
        const char* type;
        bool inDialog;
    } controls[] = {
        {"controls", "simGuiDialogBox", false},
        {"controls_label", "simGuiLabel", true},
        {"controls_group", "simGuiGroupFrame", true},
        {"controls_smoke", "simGuiCheckBox", true},
        {"controls_smokeLabel", "simGuiLabel", true},
        {"controls_retracts", "simGuiCheckBox", true},
        {"controls_low", "simGuiRadioButton", true},
        {"controls_high", "simGuiRadioButton", true},
        {"controls_image", "simGuiImage", true},
        {"controls_name", "simGuiEditBox", true},
        {"controls_site", "simGuiComboBox", true},
        {"controls_help", "simGuiTextBox", true},
        {"controls_fly", "simGuiButton", true},
        {"controls_cancel", "simGuiButton", true},
        {"controls_models", "simGuiListBox", true},
        {"controls_scores", "simGuiTable", true},
        {"controls_tree", "simGuiTreeViewBox", true},
        {"controls_rate", "simGuiWheel", true},
        {"controls_trim", "simGuiSlider", true},
        {"controls_battery", "simGuiProgressBar", true},
        {"controls_custom", "simGuiButton", true},
        {"controls_lights", "simGuiCustomCheckBox", true},
        {"controls_lightsLabel", "simGuiLabel", true},
        {"controls_message", "simGuiDialogBox", false},
        {"controls_message_label", "simGuiLabel", false},
        {"controls_message_button", "simGuiButton", false},
        {"controls_menu", "simGuiMenu", false},
    };
    for (const auto& c : controls) {
        simGuiElement* e = g_guiManager->getElement(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->getTypeName(), c.type) << c.name;
        if (c.inDialog) {
            EXPECT_EQ(e->getParent(), screen.dialog) << c.name;
        }
    }
    EXPECT_EQ(g_guiManager->getElement("controls_message_button")->getParent(), g_guiManager->getElement("controls_message"));
    EXPECT_EQ(g_guiManager->getElement("controls_custom"), screen.custom);  // the button, not a namesake
    EXPECT_FLOAT_EQ(g_guiManager->getElement("controls_smoke")->getValue(), 1);
    EXPECT_FLOAT_EQ(g_guiManager->getElement("controls_low")->getValue(), 1);
    EXPECT_FLOAT_EQ(g_guiManager->getElement("controls_models")->getValue(), 1);
    EXPECT_FLOAT_EQ(g_guiManager->getElement("controls_rate")->getValue(), 40);
    EXPECT_FLOAT_EQ(g_guiManager->getElement("controls_trim")->getValue(), 50);
    EXPECT_NEAR(g_guiManager->getElement("controls_battery")->getValue(), 0.65, 1e-6);
    EXPECT_EQ(g_guiManager->getElement("controls_name")->getText(), "Trainer 40");
    EXPECT_TRUE(screen.sim.boxes.shown.empty());
    screen.sim.frames(5);
    EXPECT_TRUE(screen.sim.app->isRunning());
}

// Clicks on the screen reach the script's handlers through the clickable controls: both looks
// of the check box, a radio button, the custom controls, a push button and the message box's
// button; the check boxes toggle before their handlers run. The menu bar answers the keyboard.
TEST(ControlsScreen, ClicksReachTheScreensHandlers) {
    controlsScreen screen;
    ASSERT_TRUE(screen.build());
    headlessSimulator& sim = screen.sim;
    sim.frames(40);  // past the controls' 250 ms guard
    auto clickOn = [&](const char* name, int dx, int dy) {
        simGuiElement* e = g_guiManager->getElement(name);
        ASSERT_NE(e, nullptr) << name;
        sim.moveMouse(e->getX() + dx, e->getY() + dy);
        g_input->mouse->setButton(0, true);
        sim.frames(2);
        g_input->mouse->setButton(0, false);
        sim.frames(2);
    };
    clickOn("controls_smoke", 11, 11);
    clickOn("controls_high", 11, 11);
    clickOn("controls_retracts", 55, 13);
    clickOn("controls_custom", 16, 16);
    clickOn("controls_lights", 11, 11);
    clickOn("controls_fly", 50, 13);
    clickOn("controls_message_button", 20, 13);
    EXPECT_EQ(screenLuaText("log"),
              "controls_smoke=0;controls_rates>controls_high;controls_retracts=0;controls_custom=0;"
              "controls_lights=1;controls_fly=0;controls_message_button=0;");

    // The menu bar from the keyboard: Alt marks File, Down opens it on its first entry, Enter
    // activates that entry, which calls the bar's handler and the entry's own.
    auto release = [&](int type, int code) {
        simInputEvent e;
        e.type = type;
        e.code = code;
        e.keyState = 2;
        g_input->postEvent(e);
        sim.frames(1);
    };
    lua_State* L = g_scriptManager->getState();
    lua_pushstring(L, "");
    lua_setglobal(L, "log");
    release(simInputEvent::altKey, 18);
    EXPECT_EQ(screen.menuBar->highlightedItem, screen.menuBar->getItem(0));
    release(simInputEvent::key, 40);
    EXPECT_TRUE(screen.menuBar->getItem(0)->isOpen);
    release(simInputEvent::key, 13);
    EXPECT_EQ(screenLuaText("log"), "controls_menu>open;controls_menu>open;");
    EXPECT_FALSE(screen.menuBar->getItem(0)->isOpen);
    EXPECT_TRUE(sim.boxes.shown.empty());
    EXPECT_TRUE(sim.app->isRunning());
}

// The screen drawn by the program on OpenGL (offscreen) at the program's default 1024 x 768
// matches its reference: every control visible, legible, apart from the others and in the
// theme's look, with the help menu open and the Fly button hovered showing its tooltip. The GUI is drawn alone over a plain slate clear, so the picture depends on the
// controls only.
TEST(ControlsScreen, MatchesItsReferenceImage) {
    controlsScreen screen;
    ASSERT_TRUE(screen.build());
    screen.openHelpMenu();
    // The pointer rests on the Fly button: its highlight and, after a second, its tooltip.
    simGuiElement* fly = g_guiManager->getElement("controls_fly");
    screen.sim.frames(30);  // buttons take no input in their first 250 ms
    screen.sim.moveMouse(fly->getX() + 30, fly->getY() + 13);
    screen.sim.frames(150);  // every fade-in done, the tooltip shown
    float W = 0, H = 0;
    simGuiElement::getScreenSize(W, H);
    ASSERT_EQ(W, 1024.0f);
    ASSERT_EQ(H, 768.0f);
    simRenderer* renderer = g_graphics->renderer;
    renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
    renderer->beginScene(true, true, true);
    g_guiManager->render();
    renderer->endScene(false, nullptr);
    std::vector<uint8_t> rgb = readBack(1024, 768);
    compareWithReference(rgb, 1024, 768, "controlsScreen");
}

// Hostile texts, as a script or a peer may hand them over, into every control of the screen
// through gui_setText, and into a menu entry and a table cell as the program would put a file
// name there: each is kept as a text, drawn with the menu and the combo box open, and nothing
// is reported or lost. "#CLEAR" empties the list box and the text box, as screens clear them,
// and is a text everywhere else.
TEST(ControlsScreen, HostileTextsInEveryControl) {
    controlsScreen screen;
    ASSERT_TRUE(screen.build());
    const std::string hostile[] = {
        std::string(5000, 'W'),                  // a very long line
        "\x01\x02\t\r\n\x1b[31m\x7f",            // control characters
        "\x81\x8d\x8f\x90\x9d\xff",              // bytes Windows-1252 leaves unassigned, and 0xFF
        "#CLEAR",                                // a text, not a command
        "%s%n%d{}",                              // format directives
        std::string("before\0after", 12),        // an embedded zero byte
    };
    lua_State* L = g_scriptManager->getState();
    lua_newtable(L);
    for (size_t i = 0; i < std::size(hostile); ++i) {
        lua_pushlstring(L, hostile[i].data(), hostile[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setglobal(L, "hostile");
    auto* models = static_cast<simGuiListBox*>(g_guiManager->getElement("controls_models"));
    auto* site = static_cast<simGuiComboBox*>(g_guiManager->getElement("controls_site"));
    auto* tree = static_cast<simGuiTreeViewBox*>(g_guiManager->getElement("controls_tree"));
    auto* help = static_cast<simGuiTextBox*>(g_guiManager->getElement("controls_help"));
    const int items = site->getItemCount(), branches = tree->root->getChildCount();

    const char* const controls[] = {"controls", "controls_label", "controls_group", "controls_smoke",
                                    "controls_smokeLabel", "controls_low", "controls_image", "controls_name",
                                    "controls_site", "controls_help", "controls_fly", "controls_models",
                                    "controls_scores", "controls_tree", "controls_rate", "controls_trim",
                                    "controls_battery", "controls_retracts", "controls_custom", "controls_lights",
                                    "controls_message", "controls_message_label", "controls_menu"};
    lua_newtable(L);
    for (size_t i = 0; i < std::size(controls); ++i) {
        lua_pushstring(L, controls[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setglobal(L, "hostileTargets");
    screen.sim.frames(40);
    ASSERT_EQ(g_scriptManager->runString("for _, name in ipairs(hostileTargets) do\n"
                                         "    for _, text in ipairs(hostile) do gui_setText(name, text) end\n"
                                         "end\n"),
              0);
    simGuiMenuBarItem* file = screen.menuBar->findItem("file", false, true);
    for (const std::string& text : hostile) file->getChild(0)->setText(text);
    static_cast<simGuiLabel*>(g_guiManager->getElement("pilot_Alex"))->setText(hostile[0]);
    screen.menuBar->highlightedItem = file;
    file->open();
    site->open = true;
    screen.sim.frames(30);

    // Each text became one row, item, branch or line; "#CLEAR" emptied the list and the text
    // box, which hold the texts after it only.
    const size_t afterClear = 4;
    ASSERT_EQ(hostile[afterClear - 1], "#CLEAR");
    EXPECT_EQ(models->rows, std::vector<std::string>(hostile + afterClear, std::end(hostile)));
    EXPECT_EQ(site->getItemCount(), items + static_cast<int>(std::size(hostile)));
    EXPECT_EQ(tree->root->getChildCount(), branches + static_cast<int>(std::size(hostile)));
    ASSERT_FALSE(help->lines.empty());
    EXPECT_EQ(help->lines.front()->text, hostile[afterClear]);
    for (const auto& line : help->lines) EXPECT_NE(line->text, "#CLEAR");
    // Controls that hold one text keep the last one, byte for byte.
    for (const char* name : {"controls_label", "controls_name", "controls_fly", "controls_retracts", "controls_custom",
                             "controls_message_label"})
        EXPECT_EQ(g_guiManager->getElement(name)->getText(), hostile[std::size(hostile) - 1]) << name;
    EXPECT_EQ(file->getChild(0)->getText(), hostile[std::size(hostile) - 1]);
    EXPECT_TRUE(screen.sim.boxes.shown.empty());
    EXPECT_TRUE(screen.sim.app->isRunning());
}

// Out-of-range and non-finite numbers from a script into every control that takes a value:
// each is drawn in the next frame and read back through gui_getData and gui_getText; an index
// beyond a list names no row (an empty text or one of the list's own), and nothing is
// reported or crashes (the sanitized run catches a read past a list).
TEST(ControlsScreen, OutOfRangeValuesFromTheScript) {
    controlsScreen screen;
    ASSERT_TRUE(screen.build());
    screen.sim.frames(40);
    const char* const values[] = {"0/0", "1/0", "-1/0", "1e30", "-1e30", "-1", "1e6", "2.5", "0.5"};
    const char* const controls[] = {"controls_smoke", "controls_low", "controls_high", "controls_name",
                                    "controls_site", "controls_help", "controls_models", "controls_scores",
                                    "controls_tree", "controls_rate", "controls_trim", "controls_battery",
                                    "controls_retracts", "controls_lights", "controls_custom", "controls_message"};
    const std::string models[] = {"Trainer 40", "Pitts Special", "Glider", "Hot liner", "Scale cub", "Pylon racer",
                                  "Delta"};
    const std::string sites[] = {"Flying field", "Lake", "Slope"};
    for (const char* value : values)
        for (const char* control : controls) {
            const std::string source = std::string("gui_setData('") + control + "', " + value +
                                       ")\nreadBack = gui_getData('" + control + "')\nreadText = gui_getText('" +
                                       control + "')\n";
            ASSERT_EQ(g_scriptManager->runString(source), 0) << control << " " << value;
            screen.sim.frames(1);
            const std::string text = screenLuaText("readText");
            if (std::string(control) == "controls_models") {
                EXPECT_TRUE(text.empty() || std::find(std::begin(models), std::end(models), text) != std::end(models))
                    << value << ": " << text;
            }
            if (std::string(control) == "controls_site") {
                EXPECT_TRUE(text.empty() || std::find(std::begin(sites), std::end(sites), text) != std::end(sites))
                    << value << ": " << text;
            }
        }
    screen.sim.frames(5);
    EXPECT_TRUE(screen.sim.boxes.shown.empty());
    EXPECT_TRUE(screen.sim.app->isRunning());
}
