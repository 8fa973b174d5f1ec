/*
 * Draws two small screens of controls and compares the pixels read back with named reference
 * images. Each test creates the controls and gives them their state, then runs update and advance,
 * and only then draws and reads the screen. Changing a coordinate, text or value here changes the
 * picture, so the reference image has to change with it.
 */
#include <gtest/gtest.h>

#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiTextBox.h"
#include "guiChoiceInput.h"
#include "guiImageTest.h"

using guiTest::compareWithReference;
using guiTest::readBack;
using guiTest::renderGui;

// A small screen with one of each choice and text control, drawn on the OpenGL backend
// (offscreen) and compared with a reference image kept with the tests.
class GuiChoiceImage : public guiTest::imageFixture {};

TEST_F(GuiChoiceImage, OneOfEachControl) {
    // The controls are created between the two gui_setCurrentDialogForm calls, while the dialog is
    // the current form; the empty name ends that. The values are set last, once the controls they
    // name exist.
    ASSERT_EQ(f->run("createGuiDialogBox('demo', 8, 8, 304, 224, 'Flight setup', 'floating', '')\n"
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
    static_cast<simGuiComboBox*>(f->element("site"))->addItem("Flying field", false, nullptr, 0);
    // The dialog covers the area of all these controls, so each is raised in turn to be drawn
    // above it.
    for (const char* name : {"smoke", "smokeLabel", "lights", "low", "high", "span", "site", "models", "help"})
        g_guiManager->bringToFront(f->element(name));
    f->update();
    f->advance(300);
    renderGui();
    compareWithReference(readBack(), "choiceControls");
}

TEST_F(GuiChoiceImage, OpenComboScrollingTextAndEditing) {
    auto* text = new simGuiTextBox("log", 10, 10, 140, 110, "", "Lap 1: 42.7 s", "left");
    // Adds lines running from "Lap 2: 42.1 s" to "Lap 9: 49.1 s" after the one given at creation.
    for (int i = 2; i <= 9; ++i) text->setText("Lap " + std::to_string(i) + ": " + std::to_string(40 + i) + ".1 s");
    auto* edit = new simGuiEditBox("pilot", 10, 130, 140, 26, "");
    edit->setText("Pilot");
    edit->beginEdit();
    auto* combo = new simGuiComboBox("channel", 170, 10, 140, 26, "", "", "", "");
    combo->maximumVisible = 5;  // a short screen: five items and a scroll bar
    for (int i = 1; i <= 7; ++i) combo->addItem("Channel " + std::to_string(i), i == 1, nullptr, 0);
    // Indexes start at 0 but the captions at 1, so this disables "Channel 3", and the value 0.6
    // below goes to "Channel 2".
    combo->getItem(2)->enabled = false;
    combo->setItemValue(1, 0.6f);
    // The list is opened and an item marked as hovered by setting the fields, so the picture does
    // not depend on a pointer position.
    combo->open = true;
    combo->hoverItem = 3;
    f->update();
    f->advance(300);
    renderGui();  // lays the list out
    // The frame that is compared is this one, drawn with the list layout worked out by the first.
    renderGui();
    compareWithReference(readBack(), "choiceControlsOpen");
}
