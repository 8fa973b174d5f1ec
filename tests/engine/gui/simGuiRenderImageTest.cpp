#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simTexture.h"
#include "guiTestFixture.h"
#include "platform/gfx/gfxDevice.h"

using guiTest::fixture;

// Image tests on the OpenGL backend (offscreen, Mesa's software rasteriser) against small
// reference images kept with the tests. CORVANE_UPDATE_REFERENCES=1 rewrites the references.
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

// A 48 x 48 picture: a sky gradient over green ground, with a small white aircraft shape.
void makePicture(fixture& f) {
    std::vector<uint8_t> px(48 * 48 * 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            uint8_t* p = &px[(y * 48 + x) * 4];
            bool ground = y > 34;
            p[0] = ground ? 70 : static_cast<uint8_t>(110 + y);
            p[1] = ground ? 150 : static_cast<uint8_t>(160 + y);
            p[2] = ground ? 80 : 235;
            p[3] = 255;
            bool wing = y >= 17 && y <= 19 && x >= 10 && x <= 38;
            bool body = y >= 14 && y <= 22 && x >= 22 && x <= 26;
            if (wing || body) p[0] = p[1] = p[2] = 255;
        }
    std::string bytes;
    stbi_write_png_to_func([](void* c, void* d, int s) { static_cast<std::string*>(c)->append(static_cast<char*>(d), s); },
                           &bytes, 48, 48, 4, px.data(), 48 * 4);
    new simTexture(f.app, "picture.png", bytes.data(), bytes.size());
}

void renderGui() {
    g_graphics->renderer->beginScene(true, true, true);
    g_guiManager->render();
    g_graphics->renderer->endScene(false, nullptr);
}

class GuiImageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<fixture>(fixture::opengl, true, W, H);
        ASSERT_TRUE(f->app->getStatus()) << f->log();
        g_graphics->renderer->state->setState(simRenderState_clearColour, 0xFF5A6B7Du);
        ASSERT_TRUE(g_guiManager->loadTheme("default.thm")) << f->log();
        g_input->mouse->x = g_input->mouse->y = -100;
    }
    void TearDown() override { f.reset(); }
    std::unique_ptr<fixture> f;
};

}  // namespace

TEST_F(GuiImageFixture, DialogWithLabelButtonsAndImage) {
    makePicture(*f);
    ASSERT_EQ(f->run("createGuiDialogBox('setup', 20, 20, 280, 180, 'Flight setup', 'centre', '')\n"
                     "gui_setCurrentDialogForm('setup')\n"
                     "gui_addDialogButton('setup', 'simGuiDialogBoxButton_exit', 'onClose')\n"
                     "createGuiImage('preview', 40, 60, 64, 64, 'picture.png')\n"
                     "createGuiLabel('model', 116, 62, 170, 20, 'simGuiFontId_bold', 'Trainer 40', 'left')\n"
                     "createGuiLabel('site', 116, 86, 170, 20, '', 'Flying field, calm', 'left')\n"
                     "createGuiGroupFrame('frame', 32, 52, 264, 80, 'simGuiFrameStyle_thinBorder')\n"
                     "createGuiButton('fly', 80, 160, 100, 28, 'Fly', 'onFly')\n"
                     "createGuiButton('cancel', 190, 160, 100, 28, 'Cancel', 'onCancel')\n"
                     "gui_setCurrentDialogForm('')\n"),
              0);
    // The group frame goes behind the picture and the texts.
    g_guiManager->bringToFront(f->element("preview"));
    g_guiManager->bringToFront(f->element("model"));
    g_guiManager->bringToFront(f->element("site"));
    g_guiManager->bringToFront(f->element("fly"));
    g_guiManager->bringToFront(f->element("cancel"));
    f->update();
    f->advance(300);
    renderGui();
    compareWithReference(readBack(), "dialog");
}

TEST_F(GuiImageFixture, WarningBox) {
    g_resources->loadResource(f->app, "GUI", "icon_warning.bmp", "noMipmaps", false, true, 0);
    g_resources->loadResource(f->app, "GUI", "icon_warning_large.bmp", "noMipmaps", false, true, 0);
    simGuiMessageBox::showWarningBox("The battery is low.", "warning");
    f->update();
    f->advance(300);
    renderGui();
    compareWithReference(readBack(), "warningBox");
}
