#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>

#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "guiChoiceInput.h"
#include "platform/gfx/gfxDevice.h"

using guiTest::fixture;

// A small screen with one of each choice and text control, drawn on the OpenGL backend
// (offscreen) and compared with a reference image kept with the tests.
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

std::string referencePath(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/tests/engine/gui/reference/" + name + ".png";
}

// Compares with the reference within a tolerance: a few pixels of text may differ between
// font builds, so at most 1.5 % of the pixels may differ by more than 24 in any channel.
void compareWithReference(const std::vector<uint8_t>& rgb, const std::string& name) {
    ASSERT_EQ(rgb.size(), static_cast<size_t>(W) * H * 3);
    stbi_write_png((name + "_actual.png").c_str(), W, H, 3, rgb.data(), W * 3);
    const std::string path = referencePath(name);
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

void renderGui() {
    g_graphics->renderer->beginScene(true, true, true);
    g_guiManager->render();
    g_graphics->renderer->endScene(false, nullptr);
}

}  // namespace

TEST(GuiChoiceImage, OneOfEachControl) {
    fixture f(fixture::opengl, true, W, H);
    ASSERT_TRUE(f.app->getStatus()) << f.log();
    g_graphics->renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
    ASSERT_TRUE(g_guiManager->loadTheme("default.thm")) << f.log();
    g_input->mouse->x = g_input->mouse->y = -100;
    ASSERT_EQ(f.run("createGuiDialogBox('demo', 8, 8, 304, 224, 'Flight setup', 'floating', '')\n"
                    "gui_setCurrentDialogForm('demo')\n"
                    "createGuiCheckBox('smoke', 24, 48, 22, 22, '', '')\n"
                    "createGuiLabel('smokeLabel', 52, 49, 80, 20, '', 'Smoke', 'left')\n"
                    "createGuiCheckBox('lights', 24, 76, 100, 28, 'Lights', '')\n"
                    "createGuiRadioButtonGroup('rates', '')\n"
                    "createGuiRadioButton('low', 'rates', 24, 110, 110, 20, 'Low rates', '')\n"
                    "createGuiRadioButton('high', 'rates', 24, 132, 110, 20, 'High rates', '')\n"
                    "createGuiEditBox('span', 24, 160, 110, 26, '')\n"
                    "gui_setAttribute('span', 'units', 'mm')\n"
                    "gui_setText('span', '1520')\n"
                    "createGuiComboBox('site', 24, 194, 120, 26, '', '', '', '')\n"
                    "createGuiListBox('models', 150, 44, 150, 92, '', '')\n"
                    "gui_setText('models', 'Pitts Special')\n"
                    "gui_setText('models', 'Trainer 40')\n"
                    "gui_setText('models', '')\n"
                    "gui_setText('models', 'Glider')\n"
                    "gui_setData('models', 1)\n"
                    "createGuiTextBox('help', 150, 142, 150, 80, '', 'Hold the sticks at their centres, then press Next.', 'left')\n"
                    "gui_setCurrentDialogForm('')\n"
                    "gui_setData('smoke', 1)\ngui_setData('lights', 1)\ngui_setData('high', 1)\n"),
              0);
    static_cast<simGuiComboBox*>(f.element("site"))->addItem("Flying field", false, nullptr, 0);
    for (const char* name : {"smoke", "smokeLabel", "lights", "low", "high", "span", "site", "models", "help"})
        g_guiManager->bringToFront(f.element(name));
    f.update();
    f.advance(300);
    renderGui();
    compareWithReference(readBack(), "choiceControls");
}

TEST(GuiChoiceImage, OpenComboScrollingTextAndEditing) {
    fixture f(fixture::opengl, true, W, H);
    ASSERT_TRUE(f.app->getStatus()) << f.log();
    g_graphics->renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
    ASSERT_TRUE(g_guiManager->loadTheme("default.thm")) << f.log();
    g_input->mouse->x = g_input->mouse->y = -100;
    auto* text = new simGuiTextBox("log", 10, 10, 140, 110, "", "Lap 1: 42.7 s", "left");
    for (int i = 2; i <= 9; ++i) text->setText("Lap " + std::to_string(i) + ": " + std::to_string(40 + i) + ".1 s");
    auto* edit = new simGuiEditBox("pilot", 10, 130, 140, 26, "");
    edit->setText("Pilot");
    edit->beginEdit();
    auto* combo = new simGuiComboBox("channel", 170, 10, 140, 26, "", "", "", "");
    combo->maximumVisible = 5;  // a short screen: five items and a scroll bar
    for (int i = 1; i <= 7; ++i) combo->addItem("Channel " + std::to_string(i), i == 1, nullptr, 0);
    combo->getItem(2)->enabled = false;
    combo->setItemValue(1, 0.6f);
    combo->open = true;
    combo->hoverItem = 3;
    f.update();
    f.advance(300);
    renderGui();  // lays the list out
    renderGui();
    compareWithReference(readBack(), "choiceControlsOpen");
}
