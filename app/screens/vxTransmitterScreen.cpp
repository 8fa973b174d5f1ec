#include "app/screens/vxTransmitterScreen.h"

#include <lua.hpp>

#include "app/controls/vxUsbInterface.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/zarnScreens.h"
#include "app/screens/zarnSplitScreenSetup.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"

namespace {

const char* const transmitterDialogName = "dialog_yourTransmitter";

simGuiElement* screenDialog() { return g_guiManager ? g_guiManager->getElement(transmitterDialogName) : nullptr; }

// An element of the screen's own dialog (the wizards on top use the same names).
simGuiElement* screenElement(const std::string& name) {
    simGuiElement* dialog = screenDialog();
    return dialog && g_guiManager ? g_guiManager->getElementIn(dialog, name) : nullptr;
}

int init(lua_State*) {
    simGuiElement* dialog = screenDialog();
    if (splitScreenSetupActive && dialog)
        dialog->setText(vxScreenParts::text("gui_transmitterCalibration") +
                        utils::format(" - Transmitter %d", setupPilot + 1));
    return 0;
}

int finished(lua_State*) {
    if (g_resources) g_resources->destroyCollection("transmitterCalibration");
    if (splitScreenSetupActive && g_scriptManager)
        g_scriptManager->executeFile("GUI/scripts/system", "splitScreenSetup.sim", 0);
    return 0;
}

void showError(const std::string& key) {
    if (simGuiElement* error = screenElement("label_EM_errorMessage")) {
        error->setText(vxScreenParts::text(key));
        error->setVisible(true);
    }
}

// Every frame while the screen exists. The bars follow the interface; a missing interface or a
// silent transmitter shows the error line instead. A calibration wizard on top watches the
// connection itself and puts up its own box, so the screen never adds a second one.
int transmitterUpdate(lua_State*) {
    if (!g_usbInterfaceManager || !screenDialog()) return 0;
    vxUsbInterface* usb = vxScreenParts::setupInterface();
    if (!usb) {
        showError("message_connectInterface");
        vxTransmitterScreen::showTransmitterControls(false);
    } else if (!usb->active) {
        showError("message_connectTransmitter");
        vxTransmitterScreen::showTransmitterControls(false);
    } else {
        if (simGuiElement* error = screenElement("label_EM_errorMessage")) error->setVisible(false);
        vxTransmitterScreen::showTransmitterControls(true);
        if (screenElement("progress_1")) vxScreenParts::showChannelBars(*usb, screenDialog());
    }
    return 0;
}

const simScriptFunction transmitterFunctions[] = {
    {"func_yourTransmitter_init", &init, 0},
    {"func_yourTransmitter_update", &transmitterUpdate, 0},
    {"func_yourTransmitter_finished", &finished, 0},
};

}  // namespace

namespace vxTransmitterScreen {

simScriptFunctionTable screenFunctions() { return simScriptFunctionTable(transmitterFunctions); }

void showTransmitterControls(bool show) {
    if (simGuiElement* button = screenElement("buttonCalibrate")) {
        if (show) button->enable();
        else button->disable();
    }
    if (simGuiElement* help = screenElement("labelCalibrateHelp")) help->setVisible(show);
    for (int c = 1; c <= 8; ++c) {
        if (simGuiElement* bar = screenElement(utils::format("progress_%d", c))) bar->setVisible(show);
        if (simGuiElement* caption = screenElement(utils::format("textChannel_%d", c))) caption->setVisible(show);
    }
}

int openForFirstPilot(lua_State*) {
    if (zarnSplitScreenSetup::openForSeveralInterfaces()) return 0;
    setupPilot = 0;
    if (simGuiElement* open = screenDialog()) {
        // Already open: raised instead of a second screen.
        g_guiManager->bringDialogToFront(open);
        return 0;
    }
    if (g_scriptManager) g_scriptManager->executeFile("GUI/scripts/system", "yourTransmitter.sim", 0);
    return 0;
}

}  // namespace vxTransmitterScreen
