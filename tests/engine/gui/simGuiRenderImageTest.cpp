/*
 * Renders two GUI screens, a scripted dialog and a warning box, and compares the pixels read back
 * with the references named "dialog" and "warningBox". Each test sets up its resources first,
 * builds the screen, updates, advances by 300, renders and only then reads back. The dialog also
 * shows a picture made in memory, so no image file has to be supplied for it.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>

#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/scene/simTexture.h"
#include "guiImageTest.h"

using guiTest::compareWithReference;
using guiTest::fixture;
using guiTest::readBack;
using guiTest::renderGui;

namespace {

// A 48 x 48 picture: a sky gradient over green ground, with a small white aircraft shape.
void makePicture(fixture& f) {
    std::vector<uint8_t> px(48 * 48 * 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // Four tightly packed bytes per pixel, matching the stride of 48 * 4 given to the PNG
            // writer. The pixel x = 10, y = 17 starts at byte (17 * 48 + 10) * 4 = 3304.
            uint8_t* p = &px[(y * 48 + x) * 4];
            bool ground = y > 34;
            // Sky rows end at y = 34, so the two sums reach at most 144 and 194 and fit a byte.
            p[0] = ground ? 70 : static_cast<uint8_t>(110 + y);
            p[1] = ground ? 150 : static_cast<uint8_t>(160 + y);
            p[2] = ground ? 80 : 235;
            p[3] = 255;
            bool wing = y >= 17 && y <= 19 && x >= 10 && x <= 38;
            bool body = y >= 14 && y <= 22 && x >= 22 && x <= 26;
            if (wing || body) p[0] = p[1] = p[2] = 255;
        }
    std::string bytes;
    // stb takes a plain function pointer, so the lambda may not capture; the string travels
    // through the context argument. It appends because the output may arrive in pieces.
    stbi_write_png_to_func([](void* c, void* d, int s) { static_cast<std::string*>(c)->append(static_cast<char*>(d), s); },
                           &bytes, 48, 48, 4, px.data(), 48 * 4);
    // The name must stay equal to the one createGuiImage passes in the dialog test, and the
    // texture must exist before that script runs.
    new simTexture(f.app, "picture.png", bytes.data(), bytes.size());
}

class GuiImageFixture : public guiTest::imageFixture {};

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
