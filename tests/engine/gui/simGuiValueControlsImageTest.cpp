#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>

#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiSlider.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "guiTestFixture.h"
#include "platform/gfx/gfxDevice.h"

using guiTest::fixture;

// A small screen with a menu bar, a tree view, a table, a wheel, a slider and a progress bar,
// drawn on OpenGL (offscreen) and compared with a reference kept with the tests.
// CORVANE_UPDATE_REFERENCES=1 rewrites the reference.
namespace {

const int W = 320, H = 240;

std::vector<uint8_t> readBack() {
    std::vector<uint8_t> rgb;
    gfxSurface* back = nullptr;
    if (g_graphics->renderer->getDevice()->getBackBuffer(0, &back) != gfxOk) return rgb;
    gfxLockedRect r;
    if (back->lockRect(r, nullptr, gfxLock::readOnly) == gfxOk) {
        const auto* bits = static_cast<const uint8_t*>(r.bits);
        rgb.resize(static_cast<size_t>(W) * H * 3);
        for (int i = 0; i < W * H; ++i) {  // B, G, R, A in memory
            rgb[i * 3] = bits[i * 4 + 2];
            rgb[i * 3 + 1] = bits[i * 4 + 1];
            rgb[i * 3 + 2] = bits[i * 4];
        }
        back->unlockRect();
    }
    back->release();
    return rgb;
}

// At most 1.5 % of the pixels may differ by more than 24 in a channel (text differs a little
// between font builds).
void compareWithReference(const std::vector<uint8_t>& rgb, const std::string& name) {
    ASSERT_EQ(rgb.size(), static_cast<size_t>(W) * H * 3);
    stbi_write_png((name + "_actual.png").c_str(), W, H, 3, rgb.data(), W * 3);
    const std::string path = std::string(CORVANE_SOURCE_DIR) + "/tests/engine/gui/reference/" + name + ".png";
    const char* update = std::getenv("CORVANE_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        stbi_write_png(path.c_str(), W, H, 3, rgb.data(), W * 3);
        GTEST_SKIP() << "reference written: " << path;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* ref = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(ref, nullptr) << "no reference image " << path;
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    int differing = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(rgb[i + c]) - int(ref[i + c])));
        if (d > 24) ++differing;
    }
    stbi_image_free(ref);
    EXPECT_LE(differing, W * H * 15 / 1000) << name << ": " << differing << " pixels differ";
}

simGuiTreeViewBoxItem* add(simGuiTreeViewBoxItem* parent, const std::string& text, bool bold = false) {
    return parent->addChild(new simGuiTreeViewBoxItem(text, nullptr, bold, parent->tree));
}

}  // namespace

TEST(GuiValueControlsImage, ScreenWithOneOfEach) {
    fixture f(fixture::opengl, true, W, H);
    ASSERT_TRUE(f.app->getStatus()) << f.log();
    g_graphics->renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
    ASSERT_TRUE(g_guiManager->loadTheme("default.thm")) << f.log();
    g_input->mouse->x = g_input->mouse->y = -100;

    auto* bar = new simGuiMenuBar("mainMenuBar", nullptr, "");
    bar->addItem(new simGuiMenuBarItem("file", "File", nullptr, false, "", 0));
    bar->addItem(new simGuiMenuBarItem("view", "View", nullptr, false, "", 0));
    bar->addItem(new simGuiMenuBarItem("help", "Help", nullptr, false, "", 1));
    bar->highlightedItem = bar->getItem(0);

    ASSERT_EQ(f.run("createGuiTreeViewBox('models', 8, 32, 140, 96, '', '')\n"
                    "createGuiTable('scores', 8, 136, 140, 96, '')\n"
                    "createGuiWheel('rate', 168, 34, 'Rate', '')\n"
                    "gui_setAttribute('rate', 'unitsText', '%')\n"
                    "gui_setData('rate', 40)\n"
                    "createGuiSlider('trim', 168, 160, 140, 12, '')\n"
                    "gui_setAttribute('trim', 'divisions', '5')\n"
                    "gui_setAttribute('trim', 'showDivisions', '1')\n"
                    "gui_setAttribute('trim', 'divisionLabel', '0:0')\n"
                    "gui_setAttribute('trim', 'divisionLabel', '4:100')\n"
                    "createGuiProgressBar('battery', 168, 204, 140, 20)\n"
                    "gui_setAttribute('battery', 'positionMarkers', '1')\n"),
              0)
        << f.log();
    auto* tree = static_cast<simGuiTreeViewBox*>(f.element("models"));
    simGuiTreeViewBoxItem* models = add(tree->root, "Models", true);
    add(models, "Trainer 40");
    add(models, "Glider");
    add(add(tree->root, "Sites"), "Airfield")->parent->collapse();
    tree->selectedItem = models->getChild(0);

    auto* table = static_cast<simGuiTable*>(f.element("scores"));
    auto* pilot = table->addColumn(new simGuiTableColumn("Pilot", 80, table));
    auto* score = table->addColumn(new simGuiTableColumn("Score", 60, table));
    const char* rows[][2] = {{"Alex", "920"}, {"Sam", "870"}};
    for (const auto& r : rows) {
        pilot->addElement(new simGuiTableElement(
            new simGuiLabel(std::string("p") + r[0], 0, 0, 70, 18, "", r[0], "left"), 24, pilot));
        score->addElement(new simGuiTableElement(
            new simGuiLabel(std::string("s") + r[0], 0, 0, 50, 18, "", r[1], "left"), 24, score));
    }
    table->setValue(0);

    f.element("trim")->setValue(75);
    f.element("battery")->setValue(0.65f);
    g_guiManager->bringToFront(bar);
    f.update();
    f.advance(400);
    f.render();  // lays the table's cells out
    g_graphics->renderer->beginScene(true, true, true);
    g_guiManager->render();
    g_graphics->renderer->endScene(false, nullptr);
    compareWithReference(readBack(), "valueControls");
}
