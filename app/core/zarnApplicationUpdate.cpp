// The per-frame update with the hold decision, pause and its button, quit with its two optional
// dialogs, the message log and the chat line.
#include <algorithm>
#include <cmath>

#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxControlSystems.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simConsole.h"
#include "engine/core/simProfiler.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/simUpdateFunction.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simTexture.h"

namespace {
void profilerBegin(const char* name) {
    if (g_profiler) g_profiler->begin(name);
}
void profilerEnd(const char* name) {
    if (g_profiler) g_profiler->end(name);
}

bool pilotReady(int pilot) {
    return g_controlProfileManager && g_controlProfileManager->getPilotProfile(pilot) && g_usbInterfaceManager &&
           g_usbInterfaceManager->getDeviceState(pilot) == 2;
}

simTexture* guiTexture(const std::string& name) {
    if (!g_resources || !g_zarnApplication) return nullptr;
    g_resources->loadResource(g_zarnApplication, "GUI", name, "noMipmaps", false, true, 0);
    return dynamic_cast<simTexture*>(g_resources->getResource(name, false));
}
}  // namespace

// A program that joined another pilot's session: its pilot spectates without a transmitter. The
// session's host flies as it does offline: without a transmitter it is held.
bool zarnApplication::isJoinedSession() {
    return isSessionClientNow() && !(g_zarnServices.isSessionHost && g_zarnServices.isSessionHost());
}

bool zarnApplication::decideHold() const {
    bool hold = false;
    if (!isJoinedSession()) {
        // Outside a session, and on the session's host, the transmitters hold the simulation; a
        // pilot who joined a session spectates instead (update).
        zarnObject* first = players[0];
        bool grace = first && first->stopwatches[zarnObject::runningWatch].getElapsed() < 1000;
        if (!pilotReady(0) && !grace) hold = true;
        for (int pilot = 1; pilot < 8; ++pilot)
            if (g_usbInterfaceManager && g_usbInterfaceManager->getInterface(pilot) && !pilotReady(pilot)) hold = true;
    }
    if (g_graphics && g_graphics->window && g_graphics->window->getWindowState() == 0) hold = true;
    if (flyingSite && positioning.isOn()) hold = true;
    if (g_zarnServices.isQuickMenuOpen && g_zarnServices.isQuickMenuOpen()) hold = true;
    if (g_guiManager && g_guiManager->modalDialog) hold = true;
    // A recording plays back whatever the steps above decided.
    if (g_zarnServices.isRecorderPlayingBack && g_zarnServices.isRecorderPlayingBack()) hold = false;
    return hold;
}

void zarnApplication::update() {
    profilerBegin("App-onUpdate");
    pollUsbDeviceChanges();
    // Said once when it happens, not every frame it lasts.
    bool ready = pilotReady(0);
    if (pilotOneReady && !ready && !isJoinedSession())
        simLog("The transmitter of pilot 1 stopped sending: the simulation is held\n");
    pilotOneReady = ready;
    // The local user of a joined session cannot fly without a ready transmitter: it becomes a
    // spectator.
    if (!ready && isJoinedSession() && g_zarnServices.spectateWithoutTransmitter)
        g_zarnServices.spectateWithoutTransmitter();
    // Flight needs the transmitter: keyboard-only flight stays impossible.
    heldThisFrame = decideHold();
    if (heldThisFrame) holdSimulation();
    profilerEnd("App-onUpdate");
    simApplication::update();

    profilerBegin("App-onUpdate2");
    if (g_guiManager && g_scriptManager) {
        if (g_guiManager->getElement("dialog_yourTransmitter"))
            g_scriptManager->callGlobalFunction("func_yourTransmitter_update", {});
        if (g_guiManager->getElement("dialog_editControlProfile") && g_controlProfileManager &&
            g_controlProfileManager->selectedProfile)
            g_scriptManager->callGlobalFunction("func_editControlProfile_update", {});
    }
    bool modal = g_guiManager && g_guiManager->modalDialog;
    if (!modal && modelPassStopwatch.getElapsed() > 100 && flyingSite && !flyingSite->isQueued()) {
        if (isSessionClientNow()) {
            if (g_zarnServices.syncNetworkModels) g_zarnServices.syncNetworkModels();
            if (g_zarnServices.followSpectatedUser) g_zarnServices.followSpectatedUser();
        } else {
            updateLocalModels();
        }
    }
    if (g_zarnServices.updateCompetition) g_zarnServices.updateCompetition();
    // The pause notice stands at the top of the view clear of the panels docked there (a round's
    // clock, the recorder's panel), whichever opened before or after it.
    if (paused && g_guiManager)
        if (auto* notice = dynamic_cast<simGuiDialogBox*>(g_guiManager->getElement("unpauseDialog")))
            notice->placeClearOfPanels();
    // The glow pass follows the sun-glow and glow options as they change while a site is loaded
    // (asked once per change, so a glow target that cannot be made is not tried every frame).
    if (flyingSite && !flyingSite->isQueued() && g_zarnOptions) {
        int glowOptions = (g_zarnOptions->default_sunGlow ? 2 : 0) | (g_zarnOptions->default_glows ? 1 : 0);
        if (glowOptions != appliedGlowOptions) flyingSite->applyGlowOptions();
        appliedGlowOptions = glowOptions;
    }
    if (!chatText.empty() && chatStopwatch.getElapsed() > 10000) chatText.clear();
    profilerEnd("App-onUpdate2");
}

void zarnApplication::pause() {
    if (paused) return;
    paused = true;
    if (!g_resources) return;
    std::string collection = g_resources->getCurrentCollection();
    g_resources->setCurrentCollection("pauseButtonCollection");
    simGuiElement* form = g_guiManager ? g_guiManager->currentDialogForm : nullptr;
    if (g_guiManager) {
        // 175 pixels wide, or wider when the notice's text needs it (with room on both sides).
        const std::string text = getText("gui_menu_simulationPaused");
        float textWidth = 0, textHeight = 0;
        measureGuiText(g_guiManager->getFontInSlot(0), text, textWidth, textHeight);
        const int width = std::max(175, 2 * static_cast<int>(std::ceil(textWidth / 2)) + 30);
        auto* dialog = new simGuiDialogBox("unpauseDialog", 0, 0, width, 26, "", "topCentre", nullptr);
        dialog->setVisible(false);
        g_guiManager->currentDialogForm = dialog;
        new simGuiButton("unpauseButton", 0, 0, width, 26, text, "func_menu_unpause");
        g_guiManager->currentDialogForm = form;
    }
    g_resources->setCurrentCollection(collection);
}

void zarnApplication::unpause() {
    if (!paused) return;
    paused = false;
    if (g_resources) g_resources->destroyCollection("pauseButtonCollection");
}

void zarnApplication::quitNow() { stopRunning(); }

void zarnApplication::quit() {
    if (!initialised) {
        quitNow();
        return;
    }
    bool transmitterOn = g_usbInterfaceManager && g_usbInterfaceManager->getInterface(selectedPilot) &&
                         g_usbInterfaceManager->getDeviceState(selectedPilot) == 2;
    const bool* helpers = g_zarnOptions ? g_zarnOptions->default_showHelperDialogs : nullptr;
    if (transmitterOn && helpers && helpers[0]) {
        if (!(g_guiManager && g_guiManager->getElement("dialog_transmitterCheck"))) showTransmitterCheck();
        return;
    }
    if (helpers && helpers[2]) {
        showQuitConfirmation();
        return;
    }
    quitNow();
}

void zarnApplication::showTransmitterCheck() {
    if (!g_guiManager || !g_resources) {
        quitNow();
        return;
    }
    g_resources->setCurrentCollection("transmitterCheck");
    auto* dialog = new simGuiDialogBox("dialog_transmitterCheck", 0, 0, 480, 320, getText("gui_checkTransmitter_title"),
                                       "centre", nullptr);
    dialog->setModal(true);
    // Closing the dialog by its title bar is ignoring the check.
    dialog->addDialogButton(simGuiDialogBox::exitButton, "func_transmitterCheck_onIgnore");
    g_guiManager->currentDialogForm = dialog;
    new simGuiImage("image_TX", 20, 75, 64, 64, guiTexture("icon_connectTX_large.bmp"));
    auto* text = new simGuiLabel("text_transmitterCheck", 80, 65, 380, 200, "simGuiFontId_medium",
                                 getText("gui_checkTransmitter_line1") + "\n\n\n" + getText("gui_checkTransmitter_line2"),
                                 "centre");
    simColour black;
    black.set(255, 0, 0, 0);
    text->setColour(black);
    new simGuiCheckBox("check_doNotShowAgain", 10, 230, 26, 26, "", "func_transmitterCheck_doNotShow_onChange");
    // The label reaches to the dialog's right margin: its English text is four times as wide as
    // the check box beside it.
    new simGuiLabel("label_doNotShowAgain", 35, 230, 480 - 35 - 10, 26, "simGuiFontId_small",
                    getText("gui_checkTransmitter_doNotShow"), "left");
    auto* ignore = new simGuiButton("button_ignore", 190, 275, 100, 26, getText("gui_checkTransmitter_ignore"),
                                    "func_transmitterCheck_onIgnore");
    g_guiManager->okElement = ignore;
    g_guiManager->cancelElement = ignore;
    g_guiManager->currentDialogForm = nullptr;
    g_resources->setCurrentCollection("general");
    addUpdateFunction(new simUpdateFunction(&zarnApplication::watchTransmitterCheckCallback, 0, nullptr));
}

void zarnApplication::watchTransmitterCheckCallback(simFunctionArguments*) { watchTransmitterCheck(); }

void zarnApplication::onPositioningInput(const simInputEvent& event, simFunctionArguments*) {
    zarnApplication* app = g_zarnApplication;
    if (!app || !g_zarnOptions) return;
    vxFlyingSiteSpot stored = app->getStoredStart(0);
    if (!app->positioning.onInputEvent(event, stored)) return;
    zarnStartPosition& s = g_zarnOptions->default_modelStart[0];
    s.x = stored.position.x, s.y = stored.position.y, s.z = stored.position.z;
    s.angle1 = stored.angle1, s.angle2 = stored.angle2;
    s.name = stored.name;
    app->destroyAllModels(false);
}

void zarnApplication::watchTransmitterCheck() {
    zarnApplication* app = g_zarnApplication;
    if (!app) return;
    int pilot = app->selectedPilot;
    if (g_usbInterfaceManager && g_usbInterfaceManager->getInterface(pilot) &&
        g_usbInterfaceManager->getDeviceState(pilot) == 2)
        return;
    // The transmitter was switched off or the interface went away: as if "ignore" was clicked.
    if (g_scriptManager) g_scriptManager->callGlobalFunction("func_transmitterCheck_onIgnore", {});
}

void zarnApplication::showQuitConfirmation() {
    if (!g_guiManager || !g_resources) {
        quitNow();
        return;
    }
    simGuiDialogBox* box = simGuiMessageBox::showMessageBox(
        guiTexture("icon_exit.bmp"), getText("gui_menu_quit"), getText("gui_menu_quitText"),
        guiTexture("icon_exit_medium.bmp"), getText("common_yes"), "func_confirmQuit", getText("common_no"),
        "destroyCollection(\"quitMessageBox\")", "", "", "quitMessageBox");
    if (!box) return;
    box->height = 250;
    simGuiElement* a = g_guiManager->getElement("messageBox_buttonA");
    simGuiElement* b = g_guiManager->getElement("messageBox_buttonB");
    g_guiManager->okElement = a;
    g_guiManager->cancelElement = b;
    for (simGuiElement* button : {a, b})
        if (button) button->y = 205;
    g_guiManager->currentDialogForm = box;
    g_resources->setCurrentCollection("quitMessageBox");
    new simGuiCheckBox("check_doNotShowAgain", 10, 155, 26, 26, "", "");
    new simGuiLabel("label_doNotShowAgain", 35, 155, std::max(26, box->width - 35 - 10), 26, "simGuiFontId_small",
                    getText("gui_checkTransmitter_doNotShow"), "left");
    g_resources->setCurrentCollection("general");
    g_guiManager->currentDialogForm = nullptr;
}

std::string zarnApplication::chatMessageText(const std::string& pilotName, const std::string& text) {
    std::string line = pilotName + " says: " + text;
    // The field keeps its terminating zero byte: what does not fit is cut.
    if (line.size() > chatTextField - 1) line.resize(chatTextField - 1);
    return line;
}

void zarnApplication::addMessage(const simMessageLogEntry& entry) {
    if (entry.type == 4) {
        chatText = entry.text.substr(0, chatTextField - 1);
        chatStopwatch.reset();
        chatStopwatch.start();
    }
    simApplication::addMessage(entry);
    if (g_zarnServices.fitMessageBar) g_zarnServices.fitMessageBar();
}

void zarnApplication::onTextEntered(const simMessageLogEntry& entry) {
    // A typed line goes to the session host only from a session client with a local user.
    if (!isSessionClientNow() || !g_zarnServices.sendChatLine) return;
    std::string pilot = g_zarnServices.localPilotName ? g_zarnServices.localPilotName() : std::string();
    g_zarnServices.sendChatLine(chatMessageText(pilot, utils::filterWords(entry.text)), entry.type);
}
