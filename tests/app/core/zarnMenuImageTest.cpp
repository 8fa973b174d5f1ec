#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnQuickSelect.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "engine/core/simResources.h"
#include "engine/core/simUpdateFunction.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/render/simRendererState.h"
#include "platform/time/platformClock.h"
#include "tests/app/core/frameCapture.h"
#include "tests/app/core/headlessSimulator.h"

namespace {

using frameCapture::cropBitmap;

// How a picture differs from another of the same size (R, G, B bytes): the pixels that differ
// by more than 24 in a channel, in all and in the worst 16 x 16 square.
struct pictureDifference {
    int differing = 0;
    int worstSquare = 0;
};

pictureDifference comparePictures(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
    pictureDifference d;
    if (a.size() != b.size() || a.size() != static_cast<size_t>(w) * h * 3) {
        d.differing = d.worstSquare = w * h;
        return d;
    }
    // Differing pixels summed over the rectangle from the origin, for the squares' counts.
    std::vector<int> sums(static_cast<size_t>(w + 1) * (h + 1), 0);
    auto at = [&sums, w](int x, int y) -> int& { return sums[static_cast<size_t>(y) * (w + 1) + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 3;
            int m = 0;
            for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(a[i + c] - b[i + c]));
            const int differs = m > 24;
            d.differing += differs;
            at(x + 1, y + 1) = differs + at(x, y + 1) + at(x + 1, y) - at(x, y);
        }
    const int side = 16;
    for (int y = 0; y + side <= h; ++y)
        for (int x = 0; x + side <= w; ++x)
            d.worstSquare = std::max(d.worstSquare, at(x + side, y + side) - at(x, y + side) - at(x + side, y) + at(x, y));
    return d;
}

// The limits of a picture against its reference: at most 1.5 % of the pixels may differ (text
// drawn by another font build), and no 16 x 16 square by more than an eighth of its pixels, so
// that a missing or wrong icon of the GUI's size never hides in the total.
bool withinLimits(const pictureDifference& d, int w, int h) {
    return d.differing <= w * h * 15 / 1000 && d.worstSquare <= 16 * 16 / 8;
}

std::string referencePath(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/app/core/reference/" + name + ".ppm";
}

std::string ppmHeader(int w, int h) { return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n"; }

// The reference's pixels (R, G, B bytes); empty when it is missing or of another size.
std::vector<uint8_t> readReference(const std::string& name, int w, int h) {
    const std::string header = ppmHeader(w, h);
    const std::string file = testSupport::readFile(referencePath(name));
    if (file.size() != header.size() + static_cast<size_t>(w) * h * 3 || file.compare(0, header.size(), header) != 0)
        return {};
    return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(header.size()), file.end());
}

// Draws one picture over the test's grey-blue background and saves it as a screenshot in the
// simulator's folder; returns its path.
std::string drawnPicture(headlessSimulator& sim, const std::string& file, const std::function<void()>& draw) {
    simRenderer* renderer = g_graphics->renderer;
    renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
    const std::string shot = sim.folder.file(file);
    renderer->beginScene(true, true, true);
    draw();
    renderer->endScene(false, nullptr);
    renderer->captureScreenshot(shot);
    return shot;
}

// Compares with the reference kept with the tests (a binary PPM) within the limits above. With
// CORVANE_WRITE_REFERENCES=1 the reference is written instead. The picture drawn is also left
// as <name>_actual.ppm in the working folder.
void expectMatchesReference(const std::vector<uint8_t>& rgb, int w, int h, const std::string& name) {
    ASSERT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3) << name;
    const std::string picture = ppmHeader(w, h) + std::string(rgb.begin(), rgb.end());
    testSupport::writeFile(name + "_actual.ppm", picture);
    const char* write = std::getenv("CORVANE_WRITE_REFERENCES");
    if (write && std::string(write) == "1") {
        testSupport::writeFile(referencePath(name), picture);
        std::printf("reference written: %s\n", referencePath(name).c_str());
        return;
    }
    const std::vector<uint8_t> expected = readReference(name, w, h);
    ASSERT_FALSE(expected.empty()) << referencePath(name);
    const pictureDifference d = comparePictures(rgb, expected, w, h);
    EXPECT_TRUE(withinLimits(d, w, h)) << name << ": " << d.differing << " pixels differ, " << d.worstSquare
                                       << " in the worst 16 x 16 square";
}

}  // namespace

// The flight view's menu bar with the Model menu open (its icons, dividers and the recent
// models' arrow), and the quick-select row with its title, slots, folder and the highlighted
// entry's name, drawn on OpenGL offscreen.
TEST(MenuImages, MenuBarAndQuickSelectMatchTheirReferences) {
    headlessSimulator sim("options.default_model_1 = { \"bravo\", \"Default\", \"Default\" }\n"
                      "options.favouriteModel1 = { \"Alpha\", 0, \"alpha\", \"Default\", \"Default\" }\n"
                      "options.favouriteModel2 = { \"Gliders\", 1, \"\", \"\", \"\" }\n"
                      "options.favouriteModel3 = { \"Bravo Stunt\", 0, \"bravo\", \"Default\", \"Default\" }\n"
                      "options.favouriteModel4 = { \"Charlie\", 0, \"charlie\", \"Default\", \"Default\" }\n");
    ASSERT_TRUE(sim.started());
    ASSERT_NE(g_graphics, nullptr);
    simGuiMenuBar* bar = sim.app->mainMenuBar;
    sim.frames(5);
    std::vector<float> positions = bar->layoutItems();
    simGuiMenuBarItem* model = bar->findItem("gui_menu_model", false, true);
    sim.moveMouse(positions[static_cast<size_t>(model->getIndex())] + 10, 10);
    sim.click();
    ASSERT_TRUE(model->isOpen);
    sim.frames(40);  // the menu's fade-in is over

    const std::string menuShot = drawnPicture(sim, "menu.bmp", [] { g_guiManager->render(); });
    expectMatchesReference(cropBitmap(menuShot, 0, 0, 320, 260), 320, 260, "mainMenuModel");

    // The comparison sees a missing icon: the same menu with the icons of all its entries taken
    // away, and with only one of them taken away, is out of the limits.
    const std::vector<uint8_t> reference = readReference("mainMenuModel", 320, 260);
    ASSERT_FALSE(reference.empty());
    auto withoutIcons = [&](int only) {
        std::vector<simTexture*> icons;
        for (simGuiMenuBarItem* entry : model->children) icons.push_back(entry->icon);
        int n = 0;
        for (simGuiMenuBarItem* entry : model->children)
            if (entry->icon && (only < 0 || n++ == only)) entry->icon = nullptr;
        const std::string shot = drawnPicture(sim, "menuWithoutIcons.bmp", [] { g_guiManager->render(); });
        for (size_t i = 0; i < icons.size(); ++i) model->children[i]->icon = icons[i];
        return comparePictures(cropBitmap(shot, 0, 0, 320, 260), reference, 320, 260);
    };
    int withIcon = 0;
    for (simGuiMenuBarItem* entry : model->children) withIcon += entry->icon != nullptr;
    ASSERT_GE(withIcon, 3);
    for (int only : {-1, 0, withIcon / 2, withIcon - 1}) {
        const pictureDifference d = withoutIcons(only);
        EXPECT_FALSE(withinLimits(d, 320, 260))
            << "icons taken away: " << (only < 0 ? std::string("all") : "entry " + std::to_string(only)) << ", "
            << d.differing << " pixels differ, " << d.worstSquare << " in the worst square";
    }

    bar->closeAll();
    sim.app->openQuickSelect();
    ASSERT_TRUE(sim.app->quickSelectOpen);
    EXPECT_EQ(sim.app->getQuickSelectIndex(), 2);
    const std::string quickShot = drawnPicture(sim, "quick.bmp", [] { zarnQuickSelect::draw(); });
    const int w2 = static_cast<int>(g_graphics->window->renderWidth / 2);
    const int h2 = static_cast<int>(g_graphics->window->renderHeight / 2);
    expectMatchesReference(cropBitmap(quickShot, w2 - 160, h2 - 70, 320, 150), 320, 150, "quickSelectRow");
    sim.app->closeQuickSelect();
}

// The overlay's message log, bottom left: the six newest lines of the log over their dark bands,
// in the colour of their kind, the lines older than five seconds fading out; drawn by the
// graphics object's overlay on OpenGL offscreen. The message bar is not part of this program,
// so the test says it exists and is hidden (the log shows only then).
TEST(MenuImages, MessageLogMatchesItsReference) {
    headlessSimulator sim("options.default_flyingSite = \"\"\n");
    ASSERT_TRUE(sim.started());
    auto* graphics = dynamic_cast<zarnGraphics*>(g_graphics);
    ASSERT_NE(graphics, nullptr);
    g_zarnServices.messageBarExists = [] { return true; };
    struct line {
        const char* text;
        int type;
    };
    const line lines[] = {{"An early line that has scrolled away", 4},
                          {"Model reset", 4},
                          {"Failure: engine stopped", 0},
                          {"Connect the transmitter", 1},
                          {"Screenshot saved", 2},
                          {"Pilot 2 joined", 3},
                          {"Thermal ahead", 5}};
    for (int i = 0; i < 7; ++i) {
        sim.app->addMessage(simMessageLogEntry(lines[i].text, lines[i].type));
        if (i == 3) sim.frames(550);  // the four first lines are half faded by the time of the picture
    }
    sim.frames(2);
    const std::string shot = drawnPicture(sim, "log.bmp", [graphics] { graphics->renderOverlay(); });
    g_zarnServices.messageBarExists = nullptr;
    const int h = static_cast<int>(g_graphics->window->renderHeight);
    expectMatchesReference(cropBitmap(shot, 0, h - 150, 400, 150), 400, 150, "messageLog");
}

namespace {

// Frames until the overlay's pulsing highlight is plain white (sin(t / 500) below zero), so that
// pictures of prompts do not depend on the moment.
void waitForPlainHighlight(headlessSimulator& sim) {
    for (int i = 0; i < 400 && std::sin(platformClock::milliseconds() / 500.0) >= 0; ++i) sim.frames(1);
}

}  // namespace

// A returning pilot without an interface: the overlay asks for the cable in the theme's panel
// frame with the interface's picture on its left, centred at (W/2 + 32, 0.6 H), above the bottom row
// of instruments.
TEST(MenuImages, ConnectionPromptMatchesItsReference) {
    headlessSimulator sim("options.default_flyingSite = \"\"\n");
    ASSERT_TRUE(sim.started());
    auto* graphics = dynamic_cast<zarnGraphics*>(g_graphics);
    ASSERT_NE(graphics, nullptr);
    ASSERT_NE(g_usbInterfaceManager, nullptr);
    ASSERT_EQ(g_usbInterfaceManager->getInterface(0), nullptr);
    EXPECT_EQ(sim.log().find("Resource not found: icon_connectInterface_large.bmp"), std::string::npos);
    waitForPlainHighlight(sim);
    const std::string shot = drawnPicture(sim, "prompt.bmp", [graphics] { graphics->renderOverlay(); });
    const int w = static_cast<int>(g_graphics->window->renderWidth);
    const int h = static_cast<int>(g_graphics->window->renderHeight);
    expectMatchesReference(cropBitmap(shot, w / 2 - 240, h * 6 / 10 - 40, 480, 80), 480, 80, "connectionPrompt");
}

// The pause notice: its text fits inside its button, the button stands below the menu bar at
// the top centre, and a click on it continues the simulation.
TEST(MenuImages, PauseNoticeFitsBelowTheMenuBarAndAClickContinues) {
    headlessSimulator sim("options.default_flyingSite = \"\"\n");
    ASSERT_TRUE(sim.started());
    sim.frames(5);
    sim.app->pause();
    sim.frames(2);
    simGuiElement* button = g_guiManager->getElement("unpauseButton");
    ASSERT_NE(button, nullptr);
    float textWidth = 0, textHeight = 0;
    measureGuiText(button->getFont() ? button->getFont() : g_guiManager->getFontInSlot(0), button->getText(), textWidth,
                   textHeight);
    EXPECT_LE(textWidth + 16, static_cast<float>(button->getWidth())) << button->getText();
    const int w = static_cast<int>(g_graphics->window->renderWidth);
    EXPECT_GE(button->getY(), sim.app->mainMenuBar->getY() + 25) << "below the menu bar";
    EXPECT_EQ(button->getX() + button->getWidth() / 2, w / 2) << "centred";
    EXPECT_TRUE(button->isVisible());

    const std::string shot = drawnPicture(sim, "pause.bmp", [] { g_guiManager->render(); });
    expectMatchesReference(cropBitmap(shot, w / 2 - 160, 0, 320, 80), 320, 80, "pauseNotice");

    sim.frames(30);  // a button takes clicks a quarter of a second after it appears
    sim.moveMouse(static_cast<float>(button->getX() + button->getWidth() / 2),
                  static_cast<float>(button->getY() + button->getHeight() / 2));
    sim.click();
    EXPECT_FALSE(sim.app->isPaused());
    EXPECT_EQ(g_guiManager->getElement("unpauseButton"), nullptr);
}

// The two questions at quit with their pictures: the transmitter check with the transmitter,
// and the confirmation with the quit sign in its title and beside its text.
TEST(MenuImages, QuestionsAtQuitMatchTheirReferences) {
    headlessSimulator sim("options.default_flyingSite = \"\"\n");
    ASSERT_TRUE(sim.started());
    sim.frames(60);  // the loading screen has faded out
    const int w = static_cast<int>(g_graphics->window->renderWidth);
    const int h = static_cast<int>(g_graphics->window->renderHeight);
    // Drawn at once: without a receiving interface its watch would answer it on the next step.
    sim.app->showTransmitterCheck();
    std::string shot = drawnPicture(sim, "check.bmp", [] { g_guiManager->render(); });
    expectMatchesReference(cropBitmap(shot, w / 2 - 250, h / 2 - 170, 500, 340), 500, 340, "transmitterCheck");
    g_resources->destroyCollection("transmitterCheck");
    if (simUpdateFunction* watch = sim.app->findUpdateFunction(&zarnApplication::watchTransmitterCheckCallback))
        watch->safeDelete();

    sim.app->showQuitConfirmation();
    sim.frames(40);
    auto* box = g_guiManager->getElement("messageBox_dialog");
    ASSERT_NE(box, nullptr);
    shot = drawnPicture(sim, "confirm.bmp", [] { g_guiManager->render(); });
    expectMatchesReference(cropBitmap(shot, box->getX() - 10, box->getY() - 10, box->getWidth() + 20, 270),
                           box->getWidth() + 20, 270, "quitConfirmation");
}
