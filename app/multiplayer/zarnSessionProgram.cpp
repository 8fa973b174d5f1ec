/*
 * Answers a session's questions by forwarding them to the application, options, resource, script
 * and GUI globals. Most of these globals are tested before use, and a missing one gives a fallback
 * value or makes the call do nothing. Peer-supplied names are checked against installed content by
 * separate methods, which callers use before loading. During a blocking wait the order is
 * showWaitNotice, then redrawWithProgress as often as needed, then closeWaitNotice.
 */
#include "app/multiplayer/zarnSessionProgram.h"

#include <lua.hpp>

#include <algorithm>

#include "app/multiplayer/zarnJoinSessionDialog.h"
#include "app/multiplayer/zarnUsersDialog.h"

#include "app/core/zarnApplication.h"
#include "app/core/zarnMainMenu.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelNames.h"
#include "app/model/zarnModelType.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/core/simEngineServices.h"
#include "engine/scene/simTexture.h"

namespace {
// One frame of a blocking wait drawn and shown: the graphics object's redraw ends the scene
// without presenting it (the main loop presents after its frame cap), so the wait presents it.
void presentSessionWaitFrame() {
    // Without a graphics object the wait simply runs on undrawn.
    if (!g_services.graphics) return;
    g_services.graphics->redraw();
    g_services.graphics->present();
}

// Requests the load and then fetches the texture by name; the result is null if the resource is
// absent or is not a texture.
simTexture* guiTexture(const std::string& name) {
    if (!g_resources || !g_zarnApplication) return nullptr;
    g_resources->loadResource(g_zarnApplication, "GUI", name, "noMipmaps", false, true, 0);
    return dynamic_cast<simTexture*>(g_resources->getResource(name, false));
}
}  // namespace

std::string zarnSessionProgram::pilotName() { return g_zarnOptions ? g_zarnOptions->multiplayer_pilotName : "New pilot"; }
std::string zarnSessionProgram::sessionPassword() { return g_zarnOptions ? g_zarnOptions->multiplayer_password : ""; }
std::string zarnSessionProgram::masterServerHost() {
    return g_zarnOptions ? g_zarnOptions->multiplayer_masterServerIp : zarnOptions::builtInMasterServer;
}
std::string zarnSessionProgram::location() { return g_zarnOptions ? g_zarnOptions->multiplayer_location : ""; }
// The ports come from the engine's options object, not the application's, so they have their own
// null test and defaults.
int zarnSessionProgram::clientPort() { return g_options ? g_options->multiplayer_clientPort : 9002; }
int zarnSessionProgram::serverPort() { return g_options ? g_options->multiplayer_serverPort : 9003; }
std::string zarnSessionProgram::versionText() {
    return g_zarnApplication ? g_zarnApplication->getVersion().toText() : std::string();
}
// The site now loaded wins; while its name is still empty, the default site from the options
// stands in.
std::string zarnSessionProgram::currentFlyingSite() {
    if (g_zarnApplication && !g_zarnApplication->currentFlyingSiteName.empty()) return g_zarnApplication->currentFlyingSiteName;
    return g_zarnOptions ? g_zarnOptions->default_flyingSite : std::string();
}
zarnModelSelection zarnSessionProgram::currentModelSelection() {
    return g_zarnOptions ? g_zarnOptions->default_model[0] : zarnModelSelection("pittsSpecial", "Default", "Default");
}
int zarnSessionProgram::competitionMode() { return g_zarnApplication ? g_zarnApplication->getCompetitionMode() : 0; }

std::string zarnSessionProgram::localText(const std::string& key) { return zarnApplication::getText(key); }

void zarnSessionProgram::addMessage(const std::string& text, int type) {
    if (g_zarnApplication) g_zarnApplication->addMessage(simMessageLogEntry(text, type));
}

bool zarnSessionProgram::isModelInstalled(const std::string& name) {
    // The search reports a miss with the text "NULL", not with an empty string, so the comparison
    // must be against that text.
    return zarnModelNames::findInside("objects/aircraft", name + ".vxm") != "NULL";
}

// The test for a plain file name comes first, so a name that fails it never reaches the file
// search.
bool zarnSessionProgram::isSiteInstalled(const std::string& name) {
    // Where the site loader finds it: with the program's sites or in the user's own.
    return vxFlyingSite::isPlainFileName(name) && g_zarnApplication && !g_zarnApplication->findFlyingSiteFile(name).empty();
}

int zarnSessionProgram::getModelCategory(const std::string& modelName) {
    // Category 5 is also what a new user record starts with, so an empty or unusable name leaves
    // the same value as no model at all.
    if (modelName.empty() || !zarnModelNames::isUsable(modelName)) return 5;
    return zarnApplication::getModelCategory(modelName);
}

zarnObject* zarnSessionProgram::getModel(int slot) { return g_zarnApplication ? g_zarnApplication->getModel(slot) : nullptr; }

void zarnSessionProgram::destroyModel(int slot) {
    if (g_zarnApplication) g_zarnApplication->destroyModelInSlot(slot);
}

void zarnSessionProgram::destroyAllModels(bool keep) {
    if (g_zarnApplication) g_zarnApplication->destroyAllModels(keep);
}

// An empty slot is ignored, and so is a model that is already queued, which makes repeated calls
// for one slot harmless.
void zarnSessionProgram::safeDeleteModel(int slot) {
    if (zarnObject* m = getModel(slot))
        if (!m->isQueued()) m->safeDelete();
}

void zarnSessionProgram::setPlayerModel(const zarnModelSelection& selection) {
    if (g_zarnApplication) g_zarnApplication->setPlayerModel(0, selection);
}

void zarnSessionProgram::runModelScript(const std::string& modelName) {
    // The name becomes part of a script path, so nothing is run unless the model is found among
    // the installed ones.
    if (!isModelInstalled(modelName) || !g_scriptManager) return;
    // If the script fails, stop here: applyDefaults is called on the table that the script makes.
    if (!g_scriptManager->executeFile("objects/aircraft", modelName + ".vxm", 0)) return;
    // The script makes the model's table anew, which the models of that kind already flying read
    // from their next step on: its tuned values are put in at once, as the aircraft selection does.
    zarnModelType::call(g_scriptManager->getState(), modelName, "applyDefaults");
}

bool zarnSessionProgram::loadFlyingSite(const std::string& name) {
    // With a loading phase of its own: the loading screen shows, and its steps serve the
    // network while the site loads.
    return g_zarnApplication && g_zarnApplication->loadFlyingSite(name, true);
}

void zarnSessionProgram::showSiteMissing(const std::string& name) {
    if (!g_guiManager || !g_resources) return;
    std::string text = "You have been disconnected because the host has changed to a\nflying site not installed on your computer: " +
                       name + "\n\nPlease download and install this site to rejoin the session.";
    // The Continue button runs the script text given here, which destroys the collection holding
    // the box and so closes it.
    simGuiMessageBox::showMessageBox(guiTexture("icon_warning.bmp"), "Disconnected from session", text,
                                     guiTexture("icon_error_large.bmp"), "Continue",
                                     "destroyCollection(\"currentMessageBoxCollection\")", "", "", "", "",
                                     "currentMessageBoxCollection");
}

vxWeather* zarnSessionProgram::getWeather() { return g_zarnApplication ? g_zarnApplication->getWeather() : nullptr; }

void zarnSessionProgram::refreshSessionMenus() {
    if (g_zarnApplication) g_zarnApplication->refreshSessionMenus();
}

void zarnSessionProgram::refreshUsersDialog() { zarnUsersDialog::refresh(); }
void zarnSessionProgram::refreshJoinList() { zarnJoinSessionDialog::refreshRows(); }

void zarnSessionProgram::showWarning(const std::string& text) {
    // Warnings have a collection of their own, so closeWaitNotice does not take them down with the
    // wait box.
    if (g_guiManager && g_resources) simGuiMessageBox::showWarningBox(text, "currentWarningCollection");
}

void zarnSessionProgram::askForSessionPassword() { zarnJoinSessionDialog::openPasswordPrompt(); }

void zarnSessionProgram::closeJoinDialog() {
    if (g_resources) g_resources->destroyCollection("menu_joinMultiplayerSession");
}

void zarnSessionProgram::closeUsersDialog() {
    if (g_resources) g_resources->destroyCollection("menu_viewNetworkUserInfo");
}

void zarnSessionProgram::setSpectateLabel(bool spectating) {
    // The entry names what choosing it will do next, not the present state: a spectator is shown
    // the text for flying. Nothing happens if the menu has no such entry.
    if (simGuiMenuBarItem* item = zarnMainMenu::findEntry("gui_menu_multiplayer_spectate"))
        item->setText(zarnApplication::getText(spectating ? "gui_menu_multiplayer_fly" : "gui_menu_multiplayer_spectate"));
}

void zarnSessionProgram::redrawWithProgress(float progress) {
    // A negative progress leaves the bars as they are but still draws a frame. Either bar may be
    // missing, since the cast of a null element gives null and is skipped.
    if (progress >= 0 && g_guiManager)
        for (const char* name : {"session_join_progress", "session_search_progress"})
            if (auto* bar = dynamic_cast<simGuiProgressBar*>(g_guiManager->getElement(name))) bar->setValue(progress);
    presentSessionWaitFrame();
}

void zarnSessionProgram::showWaitNotice(const std::string& title, const std::string& text, const std::string& barName) {
    if (!g_guiManager || !g_resources) return;
    // The empty button texts make a box the user cannot dismiss, so it stays until closeWaitNotice
    // is called.
    simGuiDialogBox* box = simGuiMessageBox::showMessageBox(nullptr, title, text, nullptr, "", "", "", "", "", "",
                                                            "currentMessageBoxCollection");
    if (!box) return;
    // The bar's constructor is given neither its box nor its collection. Both are therefore made
    // current around its creation, and the earlier form is put back afterwards so that later
    // elements do not land in this box.
    simGuiElement* previousForm = g_guiManager->currentDialogForm;
    g_guiManager->currentDialogForm = box;
    g_resources->setCurrentCollection("currentMessageBoxCollection");
    // As wide as the box lets it be: a short text makes a narrower box.
    new simGuiProgressBar(barName, 10, 120, std::min(375, box->getWidth() - 20), 26);
    g_resources->setCurrentCollection("");
    g_guiManager->currentDialogForm = previousForm;
    // On screen before the wait: once more than the frames the window keeps in flight.
    for (int i = 0; i < 3; ++i) presentSessionWaitFrame();
}

void zarnSessionProgram::closeWaitNotice() {
    // This removes whatever is in the collection, including the box from showSiteMissing, so that
    // notice should be shown after a wait has been closed.
    if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection");
}

void zarnSessionProgram::resetModes() {
    if (!g_zarnApplication) return;
    // A session that ends leaves no mode of its own behind: competition, layout and training.
    g_zarnApplication->setCompetitionMode(0);
    // Layout mode is left through a service hook that may be unset, so the hook is tested first.
    // Layout and training are touched only when active, whereas competition mode is set to 0 each
    // time.
    if (g_zarnServices.setLayoutMode && g_zarnApplication->getLayoutMode() != 0) g_zarnServices.setLayoutMode(0);
    if (g_zarnApplication->getTrainingMode() != 0) g_zarnApplication->setTrainingMode(0);
}
