// The start-up update check and the connection to the update server.
#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/updates/vxGui_updates.h"
#include "app/updates/vxUpdateBoxes.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInternetConnection.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiCheckBox.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"

// Both timeouts are handed over in openConnection, so a changed value counts from the next
// connection on.
long vxGui_updates::connectTimeoutSeconds = 10;
long vxGui_updates::stallTimeoutSeconds = 15;
std::string vxGui_updates::certificateAuthorities;
double vxGui_updates::listingDeadlineSeconds = 30;
// Must stay above zero, since packageDeadlineSeconds divides by it.
double vxGui_updates::minimumRateKBPerSecond = 4;

// With the defaults, a package of 400 KB gets 30 + 400 / 4 = 130 seconds. A size of 0, which is
// also how an out-of-range size is read, gets the 30 seconds alone.
double vxGui_updates::packageDeadlineSeconds(int sizeKB) {
    return listingDeadlineSeconds + (sizeKB > 0 ? double(sizeKB) / minimumRateKBPerSecond : 0.0);
}

void vxGui_updates::onTransferWait(simInternetConnection*, int) {
    if (!g_application) return;
    if (g_zarnApplication && !g_zarnApplication->isInitialised()) {
        // Start-up: the loading screen is drawn again and the window's events are taken.
        g_zarnApplication->pumpMessages();
        // Setting the status to its present value changes no text; the call is made for the
        // redraw.
        g_zarnApplication->setLoadingStatus(g_zarnApplication->getLoadingStatus());
        return;
    }
    // The update can run handlers in the middle of a transfer, which is why those that touch the
    // connection first ask isInstallRunning.
    g_application->update();
    g_application->redraw();
}

// Replaces any earlier connection, so pointers to the old one are invalid after this call. On
// success the caller has to call closeConnection when it is done.
bool vxGui_updates::openConnection() {
    closeConnection();
    updateConnection = new simInternetConnection();
    updateConnection->setTimeouts(connectTimeoutSeconds, stallTimeoutSeconds);
    if (!certificateAuthorities.empty()) updateConnection->setCertificateAuthorities(certificateAuthorities);
    // Set before connect, so that the window is kept alive during the connecting too.
    updateConnection->setWaitCallback(&vxGui_updates::onTransferWait, 0, waitIntervalMs);
    std::string server = g_zarnOptions ? g_zarnOptions->updates_serverAddress : std::string();
    // The window stays alive while the server is reached (see onTransferWait), as while the
    // listing arrives: the menu's check and the screen's handlers do nothing meanwhile.
    listingRunning = true;
    const bool connected = updateConnection->connect(server);
    // Cleared before the result is looked at: left set after a failure, it would make
    // isInstallRunning true and block later checks and installs.
    listingRunning = false;
    if (!connected) {
        // The error text is read from the connection, so it must be noted before closeConnection
        // deletes it.
        vxUpdateBoxes::noteProblem("the update server \"" + printable(server) + "\" does not answer: " +
                                   updateConnection->getLastError());
        closeConnection();
        return false;
    }
    return true;
}

void vxGui_updates::warnIfPlainHttp() {
    const std::string server = g_zarnOptions ? g_zarnOptions->updates_serverAddress : std::string();
    // Over plain http anyone on the way can change the listing together with its hashes.
    if (server.compare(0, 7, "http://") == 0)
        simLogLine("WARNING (vxGui_updates): the update server \"" + printable(server) +
                   "\" is plain http: the listing's hashes do not protect the packages, since anyone on the way "
                   "can change both");
}

// May be called with no connection open. The null pointer is what other code tests before using
// the connection.
void vxGui_updates::closeConnection() {
    delete updateConnection;
    updateConnection = nullptr;
}

// The comparison is strict: with a lastDate of 05/03/24, an entry of 05/03/24 is passed over and
// one of 06/03/24 is found.
int vxGui_updates::firstNewerEntry(const std::vector<vxUpdateEntry>& entries, const std::string& lastDate) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].installed && compareDates(entries[i].date, lastDate) > 0) return static_cast<int>(i);
    return -1;
}

namespace {

void showQuestionBox() {
    simGuiDialogBox* box = vxUpdateBoxes::show(zarnApplication::getText("gui_updates_autoCheckFoundTitle"),
                                               zarnApplication::getText("gui_updates_autoCheckFound"),
                                               zarnApplication::getText("common_yes"), "func_menu_checkForUpdates",
                                               zarnApplication::getText("common_no"),
                                               "destroyCollection\"currentMessageBoxCollection\"");
    // Without a box there is nothing to put the check box on, so the question's extras are left
    // out.
    if (!box || !g_guiManager || !g_resources) return;
    g_guiManager->currentDialogForm = box;
    // Has to be chosen again, because show leaves "general" as the current collection. The check
    // box and label then go away together with the box.
    g_resources->setCurrentCollection("currentMessageBoxCollection");
    auto* check = new simGuiCheckBox("check_alwaysCheck", 10, static_cast<int>(box->height) - 90, 26, 26, "",
                                     "func_updates_onAutoCheckAlwaysCheckChanged");
    check->setValue(g_zarnOptions && g_zarnOptions->default_showHelperDialogs[3] ? 1.0f : 0.0f);
    new simGuiLabel("label_alwaysCheck", 35, static_cast<int>(box->height) - 90, 100, 26, "simGuiFontId_main",
                    zarnApplication::getText("gui_updates_alwaysCheckForUpdates"), "left");
    // Both settings are shared by whatever creates elements next, so they are put back once the
    // two are made.
    g_resources->setCurrentCollection("general");
    g_guiManager->currentDialogForm = nullptr;
}

}  // namespace

void vxGui_updates::autoCheck() {
    // A check started from within onTransferWait would otherwise reach openConnection and delete
    // the connection still in use.
    if (isInstallRunning()) return;
    warnIfPlainHttp();
    simLog("Checking for updates...");
    std::string outcome;
    if (!openConnection()) {
        // openConnection has already deleted its connection on failure, so unlike the next branch
        // this one does not close it.
        if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection");
        outcome = "Could not connect\n";
    } else if (!downloadListing("/files/update_file_listing.crv")) {
        if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection");
        closeConnection();
        outcome = "Could not download manifest\n";
    } else {
        // The comparison and the question need only updateListing, so the connection is not held
        // while the pilot decides.
        closeConnection();
        if (firstNewerEntry(updateListing, g_zarnOptions ? g_zarnOptions->lastUpdateCheckDate : std::string()) >= 0)
            showQuestionBox();
        outcome = "done\n";
    }
    // The outcome completes the line begun by "Checking for updates...". The reasons were
    // collected meanwhile so that they follow it instead of breaking into it.
    simLog(outcome);
    vxUpdateBoxes::logProblems();
}
