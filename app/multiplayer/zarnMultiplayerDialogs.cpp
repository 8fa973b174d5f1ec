// The script functions of the create-session and sign-in dialogs: they move values between the
// dialogs' elements and the multiplayer options, and start a hosted session.
#include "app/multiplayer/zarnMultiplayerDialogs.h"

#include <lua.hpp>

#include <cstdlib>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/multiplayer/zarnNetwork.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"

namespace {

const char* const menusFolder = "GUI/scripts/menus";

// An element the dialog does not have is skipped, so a menu script may leave a box out without
// breaking the fill.
void setText(const char* name, const std::string& text) {
    if (simGuiElement* e = guiElement(name)) e->setText(text);
}

// A training or competition mode in progress keeps the pilot out of multiplayer.
bool modesInProgress() {
    // Before the application exists no mode can be running, so nothing is held back.
    if (!g_zarnApplication) return false;
    // Both modes must read 0 to let the pilot through; either one alone brings up the message and
    // a true result.
    if (g_zarnApplication->getCompetitionMode() == 0 && g_zarnApplication->getTrainingMode() == 0) return false;
    g_zarnApplication->addMessage(simMessageLogEntry(zarnApplication::getText("multiplayer_endTrainingCompetition"), 0));
    return true;
}

void runMenuScript(const char* name) {
    if (g_scriptManager) g_scriptManager->executeFile(menusFolder, name, 0);
}

void closeCollection(const char* name) {
    if (g_resources) g_resources->destroyCollection(name);
}

// The custom-port box takes whole numbers from 1000 to 9999 only.
void makePortBoxNumeric(simGuiElement* box) {
    // The limits come from the same constants that signinAccept checks against, so the box and the
    // check agree.
    box->setAttribute("numericOnlyInteger", "1");
    box->setAttribute("rangeLow", std::to_string(zarnMultiplayerDialogs::minimumPort));
    box->setAttribute("rangeHigh", std::to_string(zarnMultiplayerDialogs::maximumPort));
}

// The custom-port box: the automatic port shows 9002 (the box disabled), the own port the
// option's.
void showPort(bool automatic) {
    simGuiElement* box = guiElement("edit_customPort");
    if (!box) return;
    if (automatic) {
        // The disabled box still holds its text, and signinAccept reads the port from that text in
        // both cases.
        box->disable();
        makePortBoxNumeric(box);
        box->setText(std::to_string(zarnMultiplayerDialogs::automaticPort));
    } else {
        box->enable();
        // Without the engine's options the own port falls back to the automatic one, 9002.
        box->setText(std::to_string(g_options ? g_options->multiplayer_clientPort : zarnMultiplayerDialogs::automaticPort));
    }
}

// The script gets no results back (0 values on the Lua stack); a running mode shows only its
// message and the dialog stays unopened.
int createSession(lua_State*) {
    if (!modesInProgress()) runMenuScript("createMultiplayerSession.sim");
    return 0;
}

// Joining begins with the sign-in dialog; the join dialog opens from signinAccept once the port is
// accepted.
int joinSession(lua_State*) {
    if (!modesInProgress()) runMenuScript("multiplayerSignin.sim");
    return 0;
}

int createInit(lua_State*) {
    zarnMultiplayerDialogs::createInit();
    return 0;
}

int create(lua_State*) {
    zarnMultiplayerDialogs::create();
    return 0;
}

int signinInit(lua_State*) {
    zarnMultiplayerDialogs::signinInit();
    return 0;
}

// Runs when the tick changes. Ticking replaces a typed port with 9002; unticking brings back the
// stored client port, not the typed one, because only signinAccept stores it.
int autoSelectPortChanged(lua_State*) {
    simGuiElement* check = guiElement("check_autoSelectPort");
    if (check) showPort(check->getValue() != 0);
    return 0;
}

int signinAccept(lua_State*) {
    zarnMultiplayerDialogs::signinAccept();
    return 0;
}

// The dialogs' close buttons: the dialog goes, nothing is stored.
template <const char* const* collection>
int cancel(lua_State*) {
    closeCollection(*collection);
    return 0;
}
// The pointers have names at namespace scope because cancel takes their address as its template
// argument, which a string literal cannot be. create and signinAccept close their dialogs by the
// same names.
const char* const createCollection = "menu_createMultiplayerSession";
const char* const signinCollection = "menu_multiplayerSignin";

// The menu scripts call the handlers by these names, so renaming one here means changing the
// scripts that use it.
const simScriptFunction dialogFunctions[] = {
    {"func_createMultiplayerSession_cancel", &cancel<&createCollection>, 0},
    {"func_multiplayerSignin_cancel", &cancel<&signinCollection>, 0},
    {"func_multiplayer_createSession", &createSession, 0},
    {"func_createMultiplayerSession_init", &createInit, 0},
    {"func_createMultiplayerSession_create", &create, 0},
    {"func_multiplayer_joinSession", &joinSession, 0},
    {"func_multiplayerSignin_init", &signinInit, 0},
    {"func_multiplayerSignin_autoSelectPortChanged", &autoSelectPortChanged, 0},
    {"func_multiplayerSignin_accept", &signinAccept, 0},
};

}  // namespace

namespace zarnMultiplayerDialogs {

void registerFunctions() { simRegisterScriptFunctions(dialogFunctions); }

// Fills the dialog from the stored options. The masking comes before the options check, so the
// password is hidden even when there are no options to show.
void createInit() {
    // The session password is shown as stars, not as typed.
    if (auto* box = dynamic_cast<simGuiEditBox*>(guiElement("edit_password"))) box->masked = true;
    if (!g_zarnOptions) return;
    const zarnOptions& o = *g_zarnOptions;
    setText("edit_pilotName", o.multiplayer_pilotName);
    setText("edit_sessionName", o.multiplayer_sessionName);
    setText("edit_password", o.multiplayer_password);
    if (simGuiElement* e = guiElement("check_advertiseSession")) e->setValue(o.multiplayer_advertiseServer ? 1.0f : 0.0f);
    if (simGuiElement* e = guiElement("check_allowVoiceChat")) e->setValue(o.multiplayer_allowVoiceChat ? 1.0f : 0.0f);
    // The list starts at 2 pilots: a stored 8 selects entry 6, and create adds the 2 back. The two
    // offsets must change together.
    if (simGuiElement* e = guiElement("combo_maxPilots")) e->setValueAndNotify(o.multiplayer_maxPilots - 2, true);
    // The location is kept as its text, not as an index, and is selected again by that text.
    if (auto* combo = dynamic_cast<simGuiComboBox*>(guiElement("combo_location")))
        combo->selectItem(o.multiplayer_location, true);
}

// Works in three steps: the elements' values go into the options, the dialog closes, and the
// session is built from the options. An element that is absent leaves its option as it was.
bool create() {
    if (!g_zarnOptions) return false;
    zarnOptions& o = *g_zarnOptions;
    if (simGuiElement* e = guiElement("edit_pilotName")) o.multiplayer_pilotName = utils::filterWords(e->getText());
    if (simGuiElement* e = guiElement("edit_sessionName")) o.multiplayer_sessionName = utils::filterWords(e->getText());
    // Unlike the names, the password skips filterWords: it must stay exactly as typed for joining
    // pilots to match it.
    if (simGuiElement* e = guiElement("edit_password")) o.multiplayer_password = e->getText();
    if (simGuiElement* e = guiElement("check_advertiseSession")) o.multiplayer_advertiseServer = e->getValue() != 0;
    if (simGuiElement* e = guiElement("combo_maxPilots")) o.multiplayer_maxPilots = int(e->getValue()) + 2;
    if (simGuiElement* e = guiElement("combo_location")) o.multiplayer_location = e->getText();
    // Every element has been read by now; the dialog's elements go with the collection.
    closeCollection(createCollection);

    zarnSessionSettings settings;
    // The server's fallback port, 9003, differs from the client's 9002 because hostSession opens
    // both in this one program.
    settings.port = uint16_t(g_options ? g_options->multiplayer_serverPort : 9003);
    settings.sessionName = o.multiplayer_sessionName;
    settings.password = o.multiplayer_password;
    settings.maxUsers = o.multiplayer_maxPilots;
    settings.advertise = o.multiplayer_advertiseServer;
    settings.creationFlag = false;
    // This is the port signinAccept stored last, if the pilot has signed in before.
    uint16_t clientPort = uint16_t(g_options ? g_options->multiplayer_clientPort : automaticPort);
    // With no network object the result is simply false and takes the same failure path. The 5000
    // ms is the time limit for the host's own client to connect to its server.
    bool up = g_zarnNetwork && g_zarnNetwork->hostSession(settings, clientPort, 5000.0f);
    if (!up) {
        // Nothing half-made stays: no server, no client, no master-server link.
        if (g_zarnNetwork) g_zarnNetwork->disconnect();
        if (g_zarnApplication) g_zarnApplication->addMessage(simMessageLogEntry(zarnApplication::getText("multiplayer_createSessionFailed"), 0));
        return false;
    }
    if (g_zarnApplication)
        g_zarnApplication->addMessage(simMessageLogEntry(zarnApplication::getText("gui_multiplayer_startedSession") + o.multiplayer_sessionName, 3));
    return true;
}

// Shows the stored name, port and tick; without options the dialog keeps what its script gave it.
void signinInit() {
    if (!g_zarnOptions) return;
    setText("edit_pilotName", g_zarnOptions->multiplayer_pilotName);
    // Numeric whichever port shows: a pilot who keeps his own port types into it straight away.
    if (simGuiElement* box = guiElement("edit_customPort")) makePortBoxNumeric(box);
    showPort(g_zarnOptions->multiplayer_autoSelectPort);
    if (simGuiElement* e = guiElement("check_autoSelectPort")) e->setValue(g_zarnOptions->multiplayer_autoSelectPort ? 1.0f : 0.0f);
}

bool signinAccept() {
    if (!g_zarnOptions) return false;
    std::string portText;
    if (simGuiElement* e = guiElement("edit_customPort")) portText = e->getText();
    // Text without leading digits, or a missing box, gives 0 and is refused below. With the
    // automatic port the box holds 9002, which passes.
    int port = std::atoi(portText.c_str());
    // A port outside the box's range is refused: the dialog stays.
    if (port < minimumPort || port > maximumPort) {
        if (g_zarnApplication) g_zarnApplication->addMessage(simMessageLogEntry(zarnApplication::getText("multiplayer_portOutOfRange"), 0));
        return false;
    }
    // Storing starts only after the port check, so a refused sign-in changes no option.
    if (simGuiElement* e = guiElement("edit_pilotName")) g_zarnOptions->multiplayer_pilotName = utils::filterWords(e->getText());
    // An automatic choice stores 9002 here too, in place of an earlier own port. create reads this
    // value for the host's client.
    if (g_options) g_options->multiplayer_clientPort = port;
    // The pilot's choice of an automatic or own port is kept for the next sign-in.
    if (simGuiElement* e = guiElement("check_autoSelectPort")) g_zarnOptions->multiplayer_autoSelectPort = e->getValue() != 0;
    closeCollection(signinCollection);
    runMenuScript("joinMultiplayerSession.sim");
    return true;
}

}  // namespace zarnMultiplayerDialogs
