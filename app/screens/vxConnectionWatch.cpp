/*
 * Decides in each call which connection box should be on the screen, and builds it. It keeps no
 * state between calls: whether a box is up is read from the existence of an element with the box's
 * name. The interface is looked at first, and the transmitter only when there is an interface.
 */
#include "app/screens/vxConnectionWatch.h"

#include "app/controls/vxUsbInterface.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardList.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMessageBox.h"

namespace {

const char* const transmitterBox = "messageBox_dialog_Tx";
const char* const interfaceBox = "messageBox_dialog_Usb";
const char* const transmitterCollection = "currentMessageBoxCollection_TX";
const char* const interfaceCollection = "currentMessageBoxCollection_USB";

bool exists(const char* name) { return g_guiManager && g_guiManager->getElement(name); }

void destroy(const char* collection) {
    if (g_resources) g_resources->destroyCollection(collection);
}

}  // namespace

void vxConnectionWatch::run(const std::string& wizardName, int stage) const {
    // The wizard may be null: the boxes still come and go, and just the stage changes and the bars
    // are left out.
    vxWizard* wizard = vxScreenParts::findWizard(wizardName);
    if (stage < firstStage || stage > lastStage) return;
    const bool question = hasQuestion && exists("messageBox_confirmCancel");
    // Without a backStage function the wizard goes back to the first watched stage; a negative
    // result removes the box and leaves the stage alone.
    const int back = backStage ? backStage(stage) : firstStage;
    vxUsbInterface* usb = vxScreenParts::setupInterface();
    if (!usb) {
        // The interface box takes the place of a transmitter box, so that one is destroyed first.
        // While the question is open nothing is removed or put up.
        if (!exists(interfaceBox) && !question) {
            destroy(transmitterCollection);
            showBox(false);
        }
        return;
    }
    // The interface is back. The code goes on from here, so a transmitter that is still silent
    // gets its own box in the same call.
    if (exists(interfaceBox)) {
        destroy(interfaceCollection);
        if (wizard && back >= 0) wizard->setStage(back);
    }
    if (usb->active) {
        if (exists(transmitterBox)) {
            destroy(transmitterCollection);
            if (wizard && back >= 0) wizard->setStage(back);
        }
        if (wizard) vxScreenParts::showChannelBars(*usb, wizard->getDialog());
    } else if (!exists(transmitterBox) && !question) {
        showBox(true);
    }
}

void vxConnectionWatch::showBox(bool transmitter) const {
    const char* collection = transmitter ? transmitterCollection : interfaceCollection;
    const std::string& titleKey = transmitter ? transmitterTitleKey : interfaceTitleKey;
    const std::string& textKey = transmitter ? transmitterTextKey : interfaceTextKey;
    // A large box gets an empty text here, because its text goes into a label of its own further
    // down.
    simGuiDialogBox* box = simGuiMessageBox::showMessageBox(
        vxScreenParts::texture(transmitter ? "connectTransmitter.bmp" : "icon_connectInterface.bmp"),
        vxScreenParts::text(titleKey), largeBoxes ? std::string() : vxScreenParts::text(textKey),
        vxScreenParts::texture(transmitter ? "icon_connectTX_large.bmp" : "icon_connectInterface_large.bmp"),
        vxScreenParts::text("common_cancel"), cancelFunction, "", "", "", "", collection);
    if (!box) return;
    if (largeBoxes && g_resources && g_guiManager) {
        // The new parts must belong to the box and its collection, so that they go with it; the
        // caller's collection and form are put back at the end.
        const std::string previous = g_resources->getCurrentCollection();
        g_resources->setCurrentCollection(collection);
        simGuiElement* previousForm = g_guiManager->currentDialogForm;
        g_guiManager->currentDialogForm = box;
        const int width = 470, height = 235;
        box->width = width;
        box->height = height;
        // The picture at the left of the box's face, centred between the title and the band of
        // the button (the 64 pixels at the bottom); the flashing box with the text right of it,
        // clear of the picture, and the button centred in its band: the box was laid out for a
        // narrower one.
        const int faceMiddle = (25 + height - 64) / 2;
        int pictureRight = 20;
        if (simGuiElement* picture = g_guiManager->getElementIn(box, "messageBox_image")) {
            picture->x = 20;
            picture->y = faceMiddle - picture->height / 2;
            pictureRight = picture->x + picture->width;
        }
        // A picture 100 wide ends at 120, so the flashing box starts at 132 and is 470 - 16 - 132
        // = 322 wide, and the label inside it 314. Without a picture it starts at 32.
        const int flasherX = pictureRight + 12;
        auto* flasher = new simGuiButton("messageBox_flasher", flasherX, faceMiddle - 25, width - 16 - flasherX, 50, "", "");
        flasher->setFlashing(true);
        // The text centred inside the flashing box: the English transmitter text is 299 pixels
        // wide.
        new simGuiLabel("messageBox_label", flasherX + 4, faceMiddle - 25, width - 16 - flasherX - 8, 50, "simGuiFontId_bold",
                        vxScreenParts::text(textKey), "centre");
        if (simGuiElement* cancel = g_guiManager->getElementIn(box, "messageBox_buttonA")) {
            cancel->x = (width - cancel->width) / 2;
            cancel->y = height - 45;
        }
        g_guiManager->currentDialogForm = previousForm;
        g_resources->setCurrentCollection(previous);
    }
    // run() recognises the box by this name; without it the next call would find no box and put up
    // another.
    box->name = transmitter ? transmitterBox : interfaceBox;
}
