// The recorder's panel and tuition bar, built once by the recorder and shown, hidden and faded
// by it; every control calls a flightRecorder_* script function.
#include <initializer_list>

#include "app/core/zarnOptions.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderSkinLayout.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiCustomButton.h"
#include "engine/gui/simGuiCustomCheckBox.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/gui/simGuiSlider.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simTexture.h"

namespace {

using namespace recorderSkin;

// Pictures of a custom control: resting, highlight and pressed (or on) cut from the skin (as
// fractions of its size).
void cut(simGuiCustomControl* c, simTexture* skin, int restingCell, int onCell, int w, int h) {
    // Slots 0 and 1 both take the resting cell and only slot 2 takes the on cell, so a highlight
    // shows no picture of its own. A control given the same cell twice looks alike in all three
    // states.
    for (int i = 0; i < 3; ++i) {
        int cell = i == 2 ? onCell : restingCell;
        c->stateTextures[i] = skin;
        // The rectangle is stored as left, top, right, bottom. Here width and height are the whole
        // skin's size from recorderSkin, while w and h are the size of the one picture. Mixing
        // them up would still compile.
        c->stateRects[i][0] = float(cellX(cell)) / float(width);
        c->stateRects[i][1] = float(cellY(cell)) / float(height);
        c->stateRects[i][2] = float(cellX(cell) + w) / float(width);
        c->stateRects[i][3] = float(cellY(cell) + h) / float(height);
    }
}

// Does the work of cut for pictures that are addressed by skin pixels and not by a cell number:
// the title buttons and the in- and out-point buttons. There is no on picture, so all three states
// show the same region.
void cutRect(simGuiCustomControl* c, simTexture* skin, int x, int y, int w, int h) {
    for (int i = 0; i < 3; ++i) {
        c->stateTextures[i] = skin;
        c->stateRects[i][0] = float(x) / float(width);
        c->stateRects[i][1] = float(y) / float(height);
        c->stateRects[i][2] = float(x + w) / float(width);
        c->stateRects[i][3] = float(y + h) / float(height);
    }
}

// An image showing a region (skin pixels) of the skin.
simGuiImage* skinImage(const std::string& name, int x, int y, int w, int h, simTexture* skin, int sx, int sy, int sw,
                       int sh) {
    // The element's size (w, h) and the region's size (sw, sh) are separate. The callers below
    // pass equal sizes, such as 18 by 18 for the swatch and 5 by 46 for the caps, so the picture
    // is neither stretched nor shrunk.
    auto* image = new simGuiImage(name, x, y, w, h, skin);
    image->setTextureRect(float(sx) / float(width), float(sy) / float(height), float(sx + sw) / float(width),
                          float(sy + sh) / float(height));
    return image;
}

// The text is centred in the w by h box, so a label is placed by giving it the box of the thing it
// belongs to, not by measuring its text.
simGuiLabel* whiteLabel(const std::string& name, int x, int y, int w, int h, const std::string& font,
                        const std::string& text) {
    auto* label = new simGuiLabel(name, x, y, w, h, font, text, "centre");
    simColour white;
    white.set(255, 255, 255, 255);
    label->setColour(white);
    return label;
}

}  // namespace

// Builds three separate groups: the panel, the tuition bar and the bar of the minimised panel.
// Each has its own dialog and its own element list, and each ends up hidden. Without a gui manager
// or resources nothing is built and the lists stay as they were. The lists are only appended to,
// so a second call would add a second set of elements to them.
void vxFlightRecorder::createPanel(const std::string& skinName) {
    if (!g_guiManager || !g_resources) return;
    const std::string collection = g_resources->getCurrentCollection();
    g_resources->setCurrentCollection("flightRecorderGUI");
    const std::string skinFile = skinName + ".bmp";
    g_resources->loadResource(this, "GUI/flightRecorder", skinFile, "managedResourcePool | noCompression | noMipmaps",
                              false, true, 0);
    // The cast gives null both for a missing skin and for a resource of that name that is no
    // texture. Either is logged and the building goes on: the controls are made all the same, with
    // null textures, so code that uses their textures cannot count on one.
    simTexture* skin = dynamic_cast<simTexture*>(g_resources->getResource(skinFile, false));
    if (!skin) simLog("[ERROR: Theme not found: " + skinFile + "]");
    if (g_graphics && !g_resources->getResource("flightRecorderFont", false))
        new simFont(this, "flightRecorderFont", "Arial", 18, false, false);

    // Made at the origin, so that the controls' positions below count from the dialog's corner;
    // its place comes from the options afterwards.
    // 418 wide: the rows of controls keep 5 pixels inside each of the background's rounded ends
    // (its border and a gap), so that no button stands on the panel's edge.
    auto* dialog = new simGuiDialogBox("flightRecorderDialog", 0, 0, backgroundWidth, backgroundHeight, "Flight recorder",
                                       "topRight", nullptr);
    dialog->backgroundTexture = skin;
    // Texture rectangles are fractions of the skin.
    dialog->backgroundRect[0] = 0;
    // The region cut from the skin is as large as the dialog itself, backgroundWidth by
    // backgroundHeight, so the background maps one skin pixel to one panel pixel. Changing the
    // dialog's size alone would stretch it.
    dialog->backgroundRect[1] = float(backgroundTop) / float(height);
    dialog->backgroundRect[2] = float(backgroundWidth) / float(width);
    dialog->backgroundRect[3] = float(backgroundTop + backgroundHeight) / float(height);
    dialog->positionable = true;
    // Where the pilot left it: at the dock he left it in, or, dragged out of its dock, at the
    // place he put it (inside the window, which may be smaller than it was).
    if (g_zarnOptions) {
        dialog->x = int(g_zarnOptions->default_flightRecorder_position.x);
        dialog->y = int(g_zarnOptions->default_flightRecorder_position.y);
        const int dock = g_zarnOptions->default_flightRecorder_dockPosition;
        // A stored dock outside 0 to 13 is ignored: with -1 or 14 the dialog keeps the alignment
        // it was constructed with, while 0 or 5 replaces it.
        if (dock >= 0 && dock <= 13) dialog->alignment = dock;
        // Alignment 0 is the undocked case, where x and y decide the place. The test reads the
        // dialog's alignment and not the stored value, so it also holds when the stored dock was
        // ignored.
        if (dialog->alignment == 0) dialog->keepOnScreen();
    }
    panelDialog = dialog;
    // The dialog goes into the list along with its controls, so the loop that hides the panel's
    // elements covers it too.
    panelElements.push_back(dialog);
    simGuiElement* form = g_guiManager->currentDialogForm;
    // From here on the controls are made for this dialog. The form is switched again before the
    // tuition bar's and the minimised bar's controls, so a new panel control has to be created
    // before those switches.
    g_guiManager->currentDialogForm = dialog;

    // Every panel control has to pass through here, or the hiding loop below misses it. The
    // element is returned so that a drop-down list can hold it as well; such an element is then in
    // two lists as the same pointer, and must not be deleted through both.
    auto add = [this](simGuiElement* e, const char* tooltip = nullptr) {
        if (tooltip) e->setTooltip(tooltip, "");
        panelElements.push_back(e);
        return e;
    };
    auto customButton = [&](const char* name, int x, int y, int w, int h, const char* function, int cell,
                            const char* tooltip) {
        // The one cell serves as both resting and on picture, so pressing such a button does not
        // change its look.
        auto* b = new simGuiCustomButton(name, x, y, w, h, "", function);
        cut(b, skin, cell, cell, w, h);
        add(b, tooltip);
        return b;
    };
    // Unlike a button, a check box has a second cell for its on state: play turns into pause, for
    // example. The control is returned because the speed and colour boxes still need a font, and
    // the speed box a text.
    auto customCheck = [&](const char* name, int x, int y, int w, int h, const char* function, int cell, int onCell,
                           const char* tooltip) {
        auto* b = new simGuiCustomCheckBox(name, x, y, w, h, "", function);
        cut(b, skin, cell, onCell, w, h);
        add(b, tooltip);
        return b;
    };
    auto titleButton = [&](const char* name, int x, const char* function, int skinY, const char* tooltip) {
        // 8 above the panel: docked under the 22-pixel menu bar (at 30), they stay clear of it.
        auto* b = new simGuiCustomButton(name, x, -8, 64, 42, "", function);
        // Both title buttons are cut at the same skin column and differ only in skinY, the row of
        // their picture.
        cutRect(b, skin, titleX, skinY, titleWidth, titleHeight);
        add(b, tooltip);
    };
    titleButton("flightRecorder_exit", 345, "flightRecorder_close", closeY, "Close flight recorder");
    titleButton("flightRecorder_minimise", 305, "flightRecorder_minimise", minimiseY, "Minimise flight recorder");
    // The row steps by 45 pixels, a 43-pixel control and a gap of 2: loop at 51, rewind at 96,
    // play at 141, and so on to load at 366. Load is 46 wide and ends at 412.
    customCheck("flightRecorder_play", 141, 23, 43, 46, "flightRecorder_play", playCell, pauseCell, "Play/pause");
    customCheck("flightRecorder_record", 231, 23, 43, 46, "flightRecorder_record", recordCell, recordingCell,
                "Start/stop Recording");
    customCheck("flightRecorder_loop", 51, 23, 43, 46, "flightRecorder_loop", loopCell, loopOnCell, "Loop playback");
    // The three mode buttons occupy the same rectangle and call the same function. They are meant
    // to be seen one at a time, so whoever shows the panel has to pick one and not simply show
    // every element.
    customButton("flightRecorder_spectate", 5, 23, 44, 46, "flightRecorder_changeMode", spectateCell, "Spectate recording");
    customButton("flightRecorder_fly", 5, 23, 44, 46, "flightRecorder_changeMode", flyCell, "Fly with recording");
    customButton("flightRecorder_freeLook", 5, 23, 44, 46, "flightRecorder_changeMode", freeLookCell, "Free-look");
    customButton("flightRecorder_stop", 186, 23, 43, 46, "flightRecorder_stop", stopCell, "Stop recording/playback");
    customButton("flightRecorder_rewind", 96, 23, 43, 46, "", rewindCell, "Rewind playback");
    customButton("flightRecorder_fastforward", 276, 23, 43, 46, "", fastForwardCell, "Fast-forward playback");
    customButton("flightRecorder_save", 321, 23, 43, 46, "flightRecorder_save", saveCell, "Save recording");
    customButton("flightRecorder_load", 366, 23, 46, 46, "flightRecorder_load", loadCell, "Load a recording");
    // The speed box is wide enough for its figure ("0.1" to "2.0" in the bold font) with room
    // on either side; the colour box and the progress bar follow it.
    auto* speedBox = customCheck("flightRecorder_speed", 6, 70, speedBoxWidth, 25, "flightRecorder_speed", speedCell,
                                 speedCell, "Change playback speed");
    speedBox->text = "1.0";
    speedBox->setFont(g_guiManager->getFontInSlot(1));
    // This row is packed tightly: the colour box runs from 34 to 56, the progress bar from 59 to
    // 385, and the point buttons start at 387. Widening one of them means moving its neighbours.
    auto* colourBox = customCheck("flightRecorder_colour", 34, 70, 22, 25, "flightRecorder_colour", colourCell, colourCell,
                                  "Change playback colour");
    colourBox->setFont(g_guiManager->getFontInSlot(1));
    // The swatch lies inside the colour box, 2 pixels in from its left and right edges (36 to 54
    // within 34 to 56), and is tinted with the playback colour, so the box shows the current
    // choice.
    simGuiImage* swatch = skinImage("flightRecorder_colourImage", 36, 73, 18, 18, skin, swatchX, swatchY, 18, 18);
    swatch->setColour(playbackColour);
    add(swatch);

    auto strip = [&](const char* name, int y) {
        return skinImage(name, 13, y, stripWidth, stripHeight, skin, 0, stripY, stripWidth, stripHeight);
    };
    // A slider's knob stands centred on its top edge, 9 pixels above it, and the track runs
    // through its middle: the rows' sliders are 20 high and stand low in their strips, the knob
    // and the track across the middle of the strip, so that no knob covers the slider of the
    // row above, the progress bar or the in- and out-point buttons over the first row.
    auto slider = [&](const char* name, int y, const char* function, float low, float high, float value) {
        auto* s = new simGuiSlider(name, 70, y, 330, 20, function);
        s->setRange(low, high);
        s->setValue(value);
        return s;
    };
    // The speed drop-down (3) and the colour drop-down (12).
    speedDropDown.push_back(add(strip("flightRecorder_dropSpeed", 96)));
    // The colour list is filled by kind, not by row: four strips, then four labels, then four
    // sliders, each group in the order alpha, red, green, blue. Code that goes by index finds the
    // red slider at 9, not next to the red strip at 1.
    colourDropDown.push_back(add(strip("flightRecorder_dropA", 96)));
    colourDropDown.push_back(add(strip("flightRecorder_dropR", 127)));
    colourDropDown.push_back(add(strip("flightRecorder_dropG", 158)));
    colourDropDown.push_back(add(strip("flightRecorder_dropB", 189)));
    colourDropDown.push_back(add(whiteLabel("flightRecorder_opacityTextA", 13, 96, 50, 25, "", "opacity")));
    colourDropDown.push_back(add(whiteLabel("flightRecorder_opacityTextR", 13, 127, 50, 25, "", "red")));
    colourDropDown.push_back(add(whiteLabel("flightRecorder_opacityTextG", 13, 158, 50, 25, "", "green")));
    colourDropDown.push_back(add(whiteLabel("flightRecorder_opacityTextB", 13, 189, 50, 25, "", "blue")));
    speedDropDown.push_back(add(whiteLabel("flightRecorder_speedText", 13, 96, 50, 25, "", "speed")));
    const char* const channels[4] = {"flightRecorder_colour_A", "flightRecorder_colour_R", "flightRecorder_colour_G",
                                     "flightRecorder_colour_B"};
    // The order must match the names in channels, alpha first, because the loop below pairs the
    // two arrays by index.
    const int components[4] = {playbackColour.alpha, playbackColour.red, playbackColour.green, playbackColour.blue};
    // Rows are 31 pixels apart and each slider starts 14 below its strip: for i = 2 the slider is
    // at 172 and the green strip at 158. A component of 0 to 255 becomes a percentage, so 51 gives
    // 20 and 255 gives 100. The conversion to float comes first, so the fraction is kept.
    for (int i = 0; i < 4; ++i)
        colourDropDown.push_back(add(slider(channels[i], 110 + 31 * i, "flightRecorder_colourChanged", 0, 100,
                                            float(components[i]) * 100 / 255)));
    // The slider works in percent while playbackSpeed is a factor: the range 10 to 200 stands for
    // 0.1 to 2.0, and a speed of 1 puts the knob at 100.
    speedDropDown.push_back(
        add(slider("flightRecorder_slider_speed", 110, "flightRecorder_speedChanged", 10, 200, playbackSpeed * 100)));

    // The index counts pictures along the skin's row of point buttons, pointWidth apart, so index
    // 2 starts at 2 * pointWidth.
    struct point {
        const char* name;
        int x, w, index;
        const char* tooltip;
    };
    // Set and clear of the same point share one x, 387 for in and 399 for out, so only one of each
    // pair should be visible at a time. The clear buttons are a pixel wider, and the in pair still
    // ends at 398, short of the out pair.
    for (const point& p : {point{"flightRecorder_setIn", 387, 10, 0, "Set playback in-point"},
                           point{"flightRecorder_clearIn", 387, 11, 1, "Clear playback in-point"},
                           point{"flightRecorder_setOut", 399, 10, 2, "Set playback out-point"},
                           point{"flightRecorder_clearOut", 399, 11, 3, "Clear playback out-point"}}) {
        // The name is passed a second time as the script function, so renaming one of these
        // controls also changes the function it calls.
        auto* b = new simGuiCustomButton(p.name, p.x, 70, p.w, 25, "", p.name);
        cutRect(b, skin, p.index * pointWidth, pointTop, p.w, pointHeight);
        add(b, p.tooltip);
    }
    auto* status = new simGuiProgressBar("flightRecorder_status", 59, 73, 326, 19);
    status->scrubbable = true;
    status->scrubFunction = "flightRecorder_status_onScrub";
    add(status);
    // The label has exactly the progress bar's rectangle, so its text stands centred over the bar.
    // If the bar is moved or resized, the label must follow.
    add(new simGuiLabel("flightRecorder_label", 59, 73, 326, 19, "simGuiFontId_bold", "[idle]", "centre"));

    // The option is read once, as the panel is built. Without it these controls do not exist at
    // all, so code that looks them up by name has to allow for finding none.
    if (g_zarnOptions && g_zarnOptions->developerVersion) {
        add(new simGuiEditBox("flightRecorder_dev_messageText", 5, 125, 400, 26, ""));
        add(new simGuiButton("flightRecorder_dev_newMessage", 5, 155, 130, 26, "New message",
                             "flightRecorder_newMessage"));
        add(new simGuiButton("flightRecorder_dev_endMessage", 138, 155, 130, 26, "End message",
                             "flightRecorder_endMessage"));
        add(new simGuiButton("flightRecorder_dev_clearMessage", 271, 155, 130, 26, "Clear message",
                             "flightRecorder_clearMessage"));
        add(new simGuiEditBox("flightRecorder_dev_commentary", 5, 185, 250, 26, ""));
        add(new simGuiButton("flightRecorder_dev_attachCommentary", 271, 185, 130, 26, "Attach",
                             "flightRecorder_attachCommentary"));
    }
    // This also closes both drop-downs, since their elements went through add and are in
    // panelElements too.
    for (simGuiElement* e : panelElements) e->setVisible(false);

    // The tuition bar.
    g_resources->loadResource(this, "GUI/graphics", "black_fade_vertical.bmp", "noCompression", false, true, 0);
    simTexture* fade = dynamic_cast<simTexture*>(g_resources->getResource("black_fade_vertical.bmp", false));
    auto* bar = new simGuiDialogBox("flightRecorder_tuitionMode_dialog", 0, 0, 800, 100, "", "bottomCentre", nullptr);
    bar->dialogStyle = simGuiDialogBox::invisible;
    tuitionElements.push_back(bar);
    // The positions that follow are within the tuition bar's 800 by 100 dialog, no longer within
    // the panel.
    g_guiManager->currentDialogForm = bar;
    // The counterpart of add for the tuition bar: it files the control in tuitionElements, so that
    // the panel and the bar can be shown and hidden independently.
    auto tuition = [this](simGuiElement* e, const char* tooltip = nullptr) {
        if (tooltip) e->setTooltip(tooltip, "");
        tuitionElements.push_back(e);
        return e;
    };
    // The fade reaches far beyond the 800-pixel dialog, from -5000 to 5000, so that it spans the
    // window's full width although the dialog is only centred in it. It is made before the other
    // controls, as their backdrop.
    tuition(new simGuiImage("flightRecorder_tuitionMode_blackBar", -5000, -10, 10000, 115, fade));
    tuition(whiteLabel("flightRecorder_tuitionMode_title", 0, 10, 800, 26, "simGuiFontId_medium", "Tuition Title"));
    // The caps close off the row of buttons: six controls of 43 pixels run from 271 to 529, with a
    // 5-pixel cap on either side. The whole goes from 266 to 534, centred on 400, the middle of
    // the dialog. Adding a button means moving all of them.
    tuition(skinImage("flightRecorder_tuitionMode_cap1", 266, 35, 5, 46, skin, capX, capY, 5, 46));
    struct tuitionControl {
        const char* name;
        int x;
        const char* function;
        int cell, onCell;
        bool check;
        const char* tooltip;
    };
    // Play and stop call the same script functions as the panel's own buttons, so both bars drive
    // one playback. The plain buttons repeat their cell as onCell, while the check boxes give a
    // second picture.
    for (const tuitionControl& c :
         {tuitionControl{"flightRecorder_tuitionMode_showTransmitter", 271, "flightRecorder_toggleTransmitter",
                         transmitterCell, transmitterOnCell, true, "Toggle transmitter"},
          tuitionControl{"flightRecorder_tuitionMode_playCommentary", 314, "flightRecorder_toggleCommentary", commentaryCell,
                         commentaryOnCell, true, "Toggle commentary"},
          tuitionControl{"flightRecorder_tuitionMode_rewind", 357, "", rewindCell, rewindCell, false, "Rewind playback"},
          tuitionControl{"flightRecorder_tuitionMode_play", 400, "flightRecorder_play", playCell, pauseCell, true, "Play/pause"},
          tuitionControl{"flightRecorder_tuitionMode_stop", 443, "flightRecorder_stop", stopCell, stopCell, false,
                         "Stop recording/playback"},
          tuitionControl{"flightRecorder_tuitionMode_fastforward", 486, "", fastForwardCell, fastForwardCell, false,
                         "Fast-forward playback"}}) {
        // Both kinds of control are handled through their common base, so the cutting and filing
        // below are written once.
        simGuiCustomControl* e;
        if (c.check) e = new simGuiCustomCheckBox(c.name, c.x, 35, 43, 46, "", c.function);
        else e = new simGuiCustomButton(c.name, c.x, 35, 43, 46, "", c.function);
        cut(e, skin, c.cell, c.onCell, 43, 46);
        tuition(e, c.tooltip);
    }
    tuition(skinImage("flightRecorder_tuitionMode_cap2", 529, 35, 5, 46, skin, capX, capY, 5, 46));
    auto* tuitionStatus = new simGuiProgressBar("flightRecorder_tuitionMode_status", 200, 83, 400, 19);
    tuitionStatus->scrubbable = true;
    // The same function as for the panel's progress bar, so scrubbing on either bar is handled in
    // one place.
    tuitionStatus->scrubFunction = "flightRecorder_status_onScrub";
    tuition(tuitionStatus);
    tuition(new simGuiLabel("flightRecorder_tuitionMode_label", 300, 83, 200, 19, "simGuiFontId_bold", "[idle]",
                            "centre"));
    for (simGuiElement* e : tuitionElements) e->setVisible(false);

    // The bar a minimised panel leaves: placed where the panel was as it minimises.
    auto* minimisedBar = new simGuiDialogBox("flightRecorder_minimisedBar", 0, 0, 150, 34, "", "floating", nullptr);
    // Without a title bar the 150 by 34 dialog is just a frame for its button, which is 142 by 26
    // and leaves 4 pixels on every side.
    minimisedBar->dialogStyle = simGuiDialogBox::noTitleBar;
    minimisedElements.push_back(minimisedBar);
    g_guiManager->currentDialogForm = minimisedBar;
    // Restoring calls the same function as the panel's minimise button, so that function has to
    // work in both directions.
    auto* restoreButton = new simGuiButton("flightRecorder_restore", 4, 4, 142, 26, "Flight recorder", "flightRecorder_minimise");
    restoreButton->setTooltip("Restore flight recorder", "");
    minimisedElements.push_back(restoreButton);
    for (simGuiElement* e : minimisedElements) e->setVisible(false);
    g_guiManager->currentDialogForm = nullptr;
    (void)form;
    g_resources->setCurrentCollection("general");
}
