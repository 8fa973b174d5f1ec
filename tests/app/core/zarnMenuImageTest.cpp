#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnQuickSelect.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/render/simRendererState.h"
#include "tests/app/core/headlessSimulator.h"

namespace {

// A rectangle of a 24-bit BMP (as the renderer saves screenshots) as R, G, B bytes; empty when
// the file is not such a picture or is smaller.
std::vector<uint8_t> cropBitmap(const std::string& path, int x0, int y0, int w, int h) {
    std::string b = testSupport::readFile(path);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
    auto u32 = [&b](size_t at) {
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[at + k]);
        return v;
    };
    const int width = static_cast<int>(u32(18)), height = static_cast<int>(u32(22));
    const size_t offset = u32(10), row = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    if (x0 + w > width || y0 + h > height || b.size() < offset + row * height) return {};
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(w) * h * 3);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + offset +
                            static_cast<size_t>(height - 1 - y) * row + static_cast<size_t>(x) * 3;
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
    return out;
}

// Compares with the reference kept with the tests (a binary PPM): at most 1.5 % of the pixels
// may differ by more than 24 in a channel, for text drawn by another font build. With
// CORVANE_WRITE_REFERENCES=1 the reference is written instead. The picture drawn is also left
// as <name>_actual.ppm in the working folder.
void expectMatchesReference(const std::vector<uint8_t>& rgb, int w, int h, const std::string& name) {
    ASSERT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3) << name;
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    const std::string picture = header + std::string(rgb.begin(), rgb.end());
    testSupport::writeFile(name + "_actual.ppm", picture);
    const std::string reference = std::string(CORVANE_SOURCE_DIR) + "/tests/app/core/reference/" + name + ".ppm";
    const char* write = std::getenv("CORVANE_WRITE_REFERENCES");
    if (write && std::string(write) == "1") {
        testSupport::writeFile(reference, picture);
        std::printf("reference written: %s\n", reference.c_str());
        return;
    }
    const std::string expected = testSupport::readFile(reference);
    ASSERT_EQ(expected.size(), picture.size()) << reference;
    int differing = 0;
    for (size_t i = header.size(); i < picture.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(static_cast<unsigned char>(picture[i + c]) - static_cast<unsigned char>(expected[i + c])));
        differing += d > 24;
    }
    EXPECT_LE(differing, w * h * 15 / 1000) << name << ": " << differing << " pixels differ";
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
    simRenderer* renderer = g_graphics->renderer;
    renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
    simGuiMenuBar* bar = sim.app->mainMenuBar;
    sim.frames(5);
    std::vector<float> positions = bar->layoutItems();
    simGuiMenuBarItem* model = bar->findItem("gui_menu_model", false, true);
    sim.moveMouse(positions[static_cast<size_t>(model->getIndex())] + 10, 10);
    sim.click();
    ASSERT_TRUE(model->isOpen);
    sim.frames(40);  // the menu's fade-in is over

    const std::string menuShot = sim.folder.file("menu.bmp");
    renderer->beginScene(true, true, true);
    g_guiManager->render();
    renderer->endScene(false, nullptr);
    renderer->captureScreenshot(menuShot);
    expectMatchesReference(cropBitmap(menuShot, 0, 0, 320, 260), 320, 260, "mainMenuModel");

    bar->closeAll();
    sim.app->openQuickSelect();
    ASSERT_TRUE(sim.app->quickSelectOpen);
    EXPECT_EQ(sim.app->getQuickSelectIndex(), 2);
    const std::string quickShot = sim.folder.file("quick.bmp");
    renderer->beginScene(true, true, true);
    zarnQuickSelect::draw();
    renderer->endScene(false, nullptr);
    renderer->captureScreenshot(quickShot);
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
    simRenderer* renderer = g_graphics->renderer;
    renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
    const std::string shot = sim.folder.file("log.bmp");
    renderer->beginScene(true, true, true);
    graphics->renderOverlay();
    renderer->endScene(false, nullptr);
    renderer->captureScreenshot(shot);
    g_zarnServices.messageBarExists = nullptr;
    const int h = static_cast<int>(g_graphics->window->renderHeight);
    expectMatchesReference(cropBitmap(shot, 0, h - 150, 400, 150), 400, 150, "messageLog");
}
