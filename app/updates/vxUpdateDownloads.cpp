// The downloads of the chosen packages, their check against the listing's SHA-256 (or, for a
// listing without one, the authenticated https transfer), the download manifest and the
// hand-over to the update installer.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/updates/vxGui_updates.h"
#include "app/updates/vxUpdateBoxes.h"
#include "app/updates/vxUpdatePackageCheck.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInternetConnection.h"
#include "engine/core/simResources.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiProgressBar.h"
#include "platform/files/platformFiles.h"
#include "platform/shell/platformShell.h"

namespace {

struct downloadState {
    int fileIndex = 0;
    int fileCount = 0;
    int fileSizeKB = 0;
    long long doneKB = 0;
    long long totalKB = 0;
    float lastShownFraction = 0;
    std::string fileDescription;
    simStopwatch transferStopwatch;
};
downloadState downloadProgress;
bool transferCancelled = false;
// Set while the downloads run: the progress callback re-enters the application's update, and
// no handler may start a second install or take the connection away meanwhile.
bool installRunning = false;

std::string downloadFolder() {
    return (g_application ? g_application->getSettingsFolder() : std::string()) + "Downloaded updates";
}

std::string manifestLine(const vxUpdateEntry& e) {
    return utils::getFileName(e.fileName) + ";" + e.date + ";" + std::to_string(e.size) + ";\n";
}

// Appends lines to a text file through a temporary file renamed over it. A file that is there
// but cannot be read is left as it was (written anew it would hold only the new lines): false,
// with the reason.
bool appendAtomically(const std::string& path, const std::string& lines, std::string& why) {
    std::string text;
    if (!platformFiles::readFileIfPresent(path, text)) {
        why = "cannot be read; it is left as it was";
        return false;
    }
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (platformFiles::writeFileAtomically(path, text + lines)) return true;
    why = "cannot be written";
    return false;
}

// Set when the ignored packages could not be added to the installed-updates list this run.
bool installedListFailed = false;

// The sentence that tells the pilot so.
std::string installedListFailure() { return zarnApplication::getText("gui_updates_installedListFailed"); }

void clearDownloadFolder() { utils::deleteFolder(downloadFolder(), "*.*", true); }

void showProgressBox() {
    simGuiDialogBox* box = simGuiMessageBox::showMessageBox(
        nullptr, zarnApplication::getText("gui_updates_downloadingTitle"), "", nullptr,
        zarnApplication::getText("common_cancel"), "func_updates_onCancelTransfer", "", "", "", "",
        "currentMessageBoxCollection");
    if (!box || !g_guiManager || !g_resources) return;
    box->x = 0;
    box->y = 0;
    box->width = 450;
    box->height = 260;
    g_guiManager->currentDialogForm = box;
    g_resources->setCurrentCollection("currentMessageBoxCollection");
    new simGuiLabel("label_progress", 10, 45, 400, 20, "simGuiFontId_bold", "Initialising downloads", "left");
    new simGuiLabel("label1", 10, 90, 400, 20, "", "Current update", "left");
    new simGuiProgressBar("update_progress_current", 10, 110, 430, 23);
    new simGuiLabel("label2", 10, 140, 400, 20, "", "All updates", "left");
    new simGuiProgressBar("update_progress_all", 10, 160, 430, 23);
    if (simGuiElement* button = guiElement("messageBox_buttonA")) {
        button->x = 330;
        button->y = 215;
    }
    g_resources->setCurrentCollection("general");
    g_guiManager->currentDialogForm = nullptr;
}

// The completion box: the packages that failed, and the hand-over only when at least one
// package arrived whole and verified and the manifest names it.
void showCompletionBox(int verified, const std::vector<std::string>& failed, bool unprotected) {
    std::string text = zarnApplication::getText(verified > 0 ? "gui_updates_complete" : "gui_updates_completeNothing");
    if (installedListFailed) text += "\n\n" + installedListFailure();
    if (!failed.empty()) {
        text += "\n\n" + zarnApplication::getText("gui_updates_failedPackages");
        size_t shown = failed.size() > 8 ? 7 : failed.size();
        for (size_t i = 0; i < shown; ++i) text += "\n" + failed[i];
        if (shown < failed.size()) text += "\n" + utils::format("(%d more)", static_cast<int>(failed.size() - shown));
    }
    if (unprotected) text += "\n\n" + zarnApplication::getText("gui_updates_unprotected");
    if (verified > 0)
        vxUpdateBoxes::show(zarnApplication::getText("gui_updates_completeTitle"), text,
                            zarnApplication::getText("common_cancel"), "func_updates_onCancel",
                            zarnApplication::getText("common_ok"), "func_updates_onCompleteProcess");
    else
        vxUpdateBoxes::show(zarnApplication::getText("gui_updates_completeTitle"), text,
                            zarnApplication::getText("common_ok"), "func_updates_onCancel");
}

// Downloads one entry into the folder and checks it; false with the reason when it is not
// kept (a failed or refused download leaves no file).
bool downloadPackage(const vxUpdateEntry& e, const std::string& folder, std::string& reason, bool& unprotected) {
    if (!vxGui_updates::checkPackageName(e.fileName, reason)) return false;
    // A package is checked against the SHA-256 its listing gives. Without one, only an https
    // transfer (authenticated) keeps it from being changed on its way: over plain http it is
    // refused.
    const bool hashed = !e.sha256.empty();
    if (hashed && !vxUpdatePackageCheck::isSha256Text(e.sha256)) {
        reason = "its SHA256 is not 64 hex digits";
        return false;
    }
    if (!hashed && !updateConnection->isAuthenticated()) {
        reason = "the listing gives no SHA256 for it and the update server is plain http, so nothing shows whether "
                 "it was changed on its way";
        unprotected = true;
        return false;
    }
    const std::string path = folder + "/" + utils::getFileName(e.fileName);
    // The body arrives under a temporary name and takes the package's name only once its hash
    // is the listed one: a crash or a cut connection never leaves an unchecked package behind.
    const std::string partial = path + vxGui_updates::partialSuffix;
    platformFiles::deleteFile(partial);
    // No body may be longer than the listed size by more than 1 KB, nor take longer than that
    // size allows at the slowest rate a download is waited for.
    const int64_t limit = static_cast<int64_t>(e.size) * 1024 + 1024;
    updateConnection->setTransferDeadline(vxGui_updates::packageDeadlineSeconds(e.size));
    const bool arrived = updateConnection->getToFile(vxGui_updates::requestPath(e.fileName), partial, limit);
    updateConnection->setTransferDeadline(0);
    if (!arrived) {
        reason = updateConnection->getLastError();
        platformFiles::deleteFile(partial);
        return false;
    }
    if (transferCancelled) {
        platformFiles::deleteFile(partial);
        return false;
    }
    std::string actual;
    if (hashed && !vxUpdatePackageCheck::fileSha256(partial, actual)) {
        reason = "the downloaded file cannot be read";
        platformFiles::deleteFile(partial);
        return false;
    }
    if (hashed && !vxUpdatePackageCheck::sameSha256(actual, e.sha256)) {
        reason = "its SHA-256 is " + actual + ", not the listed " + e.sha256;
        platformFiles::deleteFile(partial);
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        reason = "\"" + path + "\" cannot be written: " + std::strerror(errno);
        platformFiles::deleteFile(partial);
        return false;
    }
    return true;
}

// Why an entry's package may not be downloaded under its name this run; empty when it may. Its
// name becomes a file of the download folder: it may not be one that the folder's manifest or
// the installed-updates list goes by, nor that of an entry downloaded before it.
std::string nameConflict(const vxUpdateEntry& e, std::set<std::string>& taken) {
    const std::string name = utils::getFileName(e.fileName);
    if (name == vxGui_updates::manifestName || name == vxGui_updates::installedListName)
        return "its file name \"" + vxGui_updates::printable(name) +
               "\" is that of the download manifest or the installed-updates list";
    if (!taken.insert(name).second)
        return "another entry of the listing has the same file name \"" + vxGui_updates::printable(name) + "\"";
    return std::string();
}

}  // namespace

void vxGui_updates::onInstall() {
    if (isInstallRunning()) return;
    simLog("Installing selected updates:");
    std::string ignoredLines;
    for (const vxUpdateEntry& e : updateListing)
        if (e.ignored) ignoredLines += manifestLine(e);
    std::string settings = g_application ? g_application->getSettingsFolder() : std::string();
    simLog("  Adding to installed update list...");
    std::string why;
    installedListFailed =
        !ignoredLines.empty() && !appendAtomically(settings + "Settings/" + installedListName, ignoredLines, why);
    if (!installedListFailed)
        simLog("done\n");
    else
        simLog("failed: \"" + settings + "Settings/" + installedListName + "\" " + why + "\n");

    int selectedCount = 0;
    long long totalKB = 0;
    for (const vxUpdateEntry& e : updateListing)
        if (e.selected) {
            ++selectedCount;
            totalKB += e.size;
        }
    if (selectedCount == 0) {
        simLog("  No updates selected\n");
        if (g_resources) {
            g_resources->destroyCollection("currentMessageBoxCollection");
            g_resources->destroyCollection("updates");
        }
        closeConnection();
        if (installedListFailed)
            vxUpdateBoxes::show(zarnApplication::getText("gui_updates_title"), installedListFailure(),
                                zarnApplication::getText("common_ok"), "destroyCollection\"currentMessageBoxCollection\"");
        return;
    }
    if (!updateConnection) return;
    installRunning = true;
    simLog("  Creating download dialog...");
    showProgressBox();
    simLog("done\n");
    updateConnection->setProgressCallback(&vxGui_updates::onDownloadProgress, 0, 0.0025f);

    const std::string folder = downloadFolder();
    platformFiles::createFolder(folder);
    simLog("  Clearing previous updates...");
    clearDownloadFolder();
    simLog("done\n");
    downloadProgress.fileCount = selectedCount;
    downloadProgress.totalKB = totalKB;
    downloadProgress.doneKB = 0;
    simLog("  Downloading:");
    downloadProgress.lastShownFraction = 0;
    downloadProgress.fileIndex = 0;
    transferCancelled = false;
    std::string manifest;
    std::set<std::string> taken;
    int verified = 0;
    std::vector<std::string> failed;
    bool unprotected = false;  // a package was refused for want of a hash over plain http
    const size_t n = updateListing.size();
    for (size_t i = 0; i < n && i < updateListing.size(); ++i) {
        const vxUpdateEntry e = updateListing[i];
        simLog("    " + std::to_string(i) + " / " + std::to_string(n) + " = " + printable(e.fileName) + "...");
        if (e.selected) {
            std::string reason;
            bool kept = false;
            if (utils::getExtension(e.fileName) != "crv") {
                reason = "it is not an update package (\".crv\")";
            } else if (!(reason = nameConflict(e, taken)).empty()) {
                // Refused before anything is fetched or written.
            } else {
                downloadProgress.fileSizeKB = e.size;
                downloadProgress.fileDescription = e.description;
                downloadProgress.transferStopwatch.reset();
                downloadProgress.transferStopwatch.start();
                kept = downloadPackage(e, folder, reason, unprotected);
                downloadProgress.fileIndex += 1;
                downloadProgress.doneKB += e.size;
            }
            if (transferCancelled) break;
            if (kept) {
                manifest += manifestLine(e);
                ++verified;
            } else {
                simLog("ERROR transferring file>>" + reason + "\n");
                failed.push_back(e.description.empty() ? printable(utils::getFileName(e.fileName)) : e.description);
                continue;
            }
        }
        simLog("done\n");
    }
    // The manifest names only packages that arrived whole and verified; it is written whole.
    if (!transferCancelled && !platformFiles::writeFileAtomically(folder + "/" + manifestName, manifest)) {
        simLog("    No manifest located\n");
        verified = 0;
    }
    simLog("  Download complete\n");
    if (updateConnection) updateConnection->setProgressCallback(nullptr, 0, 0.01f);
    installRunning = false;
    if (transferCancelled) {
        simLog("  Operation was cancelled\n");
        clearDownloadFolder();
        if (installedListFailed)
            vxUpdateBoxes::show(zarnApplication::getText("gui_updates_title"), installedListFailure(),
                                zarnApplication::getText("common_ok"), "destroyCollection\"currentMessageBoxCollection\"");
    } else {
        simLog("  Operation completed\n");
        closeConnection();
        if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection");
        showCompletionBox(verified, failed, unprotected);
    }
    simLog("Updates installed\n");
}

void vxGui_updates::onCancelTransfer() {
    if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection");
    if (updateConnection) updateConnection->cancel();
    transferCancelled = true;
}

void vxGui_updates::onDownloadProgress(simInternetConnection*, float fraction, int) {
    downloadState& d = downloadProgress;
    if (std::fabs(d.lastShownFraction - fraction) >= 0.01f) {
        if (simGuiElement* bar = guiElement("update_progress_current")) bar->setValue(fraction);
        double all = d.totalKB > 0 ? (fraction * d.fileSizeKB + d.doneKB) / static_cast<double>(d.totalKB) : 0.0;
        if (simGuiElement* bar = guiElement("update_progress_all")) bar->setValue(static_cast<float>(all));
        if (simGuiElement* label = guiElement("label_progress")) {
            double seconds = d.transferStopwatch.getElapsed() / 1000.0;
            double rate = seconds > 0 ? fraction * d.fileSizeKB / seconds : 0.0;
            label->setText(utils::format("Downloading %d/%d - %s\n%d%% of %dKB @ %0.1f KB/s", d.fileIndex + 1, d.fileCount,
                                         d.fileDescription.c_str(), static_cast<int>(fraction * 100), d.fileSizeKB, rate));
        }
        if (g_application) g_application->redraw();
        d.lastShownFraction = fraction;
    }
    if (g_application) g_application->update();
}

bool vxGui_updates::isInstallRunning() { return installRunning || listingRunning; }

std::vector<std::string> vxGui_updates::installerArguments(const std::string& settingsPath, bool settingsPathGiven,
                                                          long processId) {
    std::vector<std::string> args;
    if (settingsPathGiven) {
        args.push_back("-SETTINGSPATH");
        args.push_back(settingsPath);
    }
    args.push_back("-PID");
    args.push_back(std::to_string(processId));
    return args;
}

void vxGui_updates::onCompleteProcess() {
    if (installRunning) return;
    setAutoCheckFromElement("checkAutoCheck");
    if (!g_application) return;
    std::string path = g_application->getProgramFolder() + "corvaneUpdateInstaller";
    std::string settingsPath = g_application->getCommandLineValue("-SETTINGSPATH");
    std::vector<std::string> args = installerArguments(settingsPath, settingsPath != "NULL", static_cast<long>(::getpid()));
    std::string error;
    if (!platformShell::startProgram(path, args, error)) {
        simLog("vxGui_updates::onCompleteProcess - the update installer could not be started: " + error + "\n");
        if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection");
        vxUpdateBoxes::show(zarnApplication::getText("gui_updates_completeTitle"),
                            zarnApplication::getText("gui_updates_installerMissing") + "\n" + error,
                            zarnApplication::getText("common_ok"), "func_updates_onCancel");
        return;
    }
    simLog("Update installer started: " + path + "\n");
    if (g_resources) {
        g_resources->destroyCollection("currentMessageBoxCollection");
        g_resources->destroyCollection("updates");
    }
    // The main loop ends after this frame; the normal shut-down saves the options and frees
    // the program file for the installer.
    g_application->stopRunning();
}
