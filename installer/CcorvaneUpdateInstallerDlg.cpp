/*
 * Runs the update as a small state machine driven by a timer: OnInitDialog records the start, then
 * OnUpdate is called until it returns false. The early ticks only wait for the simulator to end;
 * the first tick that finds it gone does the whole installation before returning. installAll sorts
 * the packages into installedEntries and failedEntries, from which the log and the final report
 * are made.
 */
#include "installer/CcorvaneUpdateInstallerDlg.h"

#include <cstdio>
#include <filesystem>

#include "installer/updatePackageInstaller.h"
#include "platform/files/platformFiles.h"

namespace {
const char* const caption = "Corvane Update Installer";
}

CcorvaneUpdateInstallerDlg::CcorvaneUpdateInstallerDlg(const std::string& p, const std::string& u,
                                                       const simulatorWatch& w, installerView& v)
    : programFolder(p), userFolder(u), watch(w), view(v) {
    // Flushed on each call because several trace texts have no line end and would otherwise stay
    // in the buffer.
    trace = [](const std::string& text) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    };
}

void CcorvaneUpdateInstallerDlg::print(const std::string& text) {
    if (trace) trace(text);
}

void CcorvaneUpdateInstallerDlg::OnInitDialog(uint32_t nowMs) {
    view.setBar(installerView::currentBar, 0);
    view.setBar(installerView::allBar, 0);
    startTime = nowMs;
}

bool CcorvaneUpdateInstallerDlg::OnUpdate(uint32_t nowMs) {
    if (ended) return false;
    // Unsigned subtraction stays right when the millisecond clock wraps: a start of 4294967200 and
    // a time of 100 give 196.
    uint32_t elapsed = nowMs - startTime;
    // The limit is tested before the simulator is looked at, so a tick at 60001 ms gives up even
    // if the simulator has just ended. Nothing is deleted on this path.
    if (elapsed > waitLimitMs && !installStarted) {
        print("Timed out waiting for the simulator to end\n");
        timedOut = true;
        reportResults();
        ended = true;
        return false;
    }
    // A call that arrives while the installation is under way returns here and cannot start a
    // second one.
    if (elapsed <= firstTryMs || installStarted) return true;

    if (!waitShown) {
        print("Waiting for executable to become accessible...\n");
        view.setText(installerView::currentText, "Waiting for executable to become accessible...");
        waitShown = true;
    }
    if (watch.isRunning()) return true;  // the next tick looks again

    // Set before the view is used again, since a view may handle window events during the calls
    // below, and the close handler in main.cpp refuses to close once this is true.
    installStarted = true;
    print("Starting update installation...\n");
    view.restore();
    print("loading manifest...");
    if (!loadManifest(downloadFolder() + "/update_manifest.crv")) {
        // Answering "no" ends the cycle before the deletion below, so the download folder keeps
        // its packages.
        if (!view.askYesNo("Do you wish to install updates manually?", "Manual update install")) {
            ended = true;
            return false;
        }
        findPackagesManually();
    }
    print("installing updates...");
    installAll();
    // Has to follow installAll, which reads the packages from this same folder.
    deleteDownloadedPackages();
    print("updating log...");
    // Stored before reportResults, which mentions a failed log.
    logFailed = !writeInstalledLog();
    print("done...");
    reportResults();
    ended = true;
    return false;
}

bool CcorvaneUpdateInstallerDlg::loadManifest(const std::string& path) {
    if (!installerManifest::loadManifest(path, manifestEntries)) return false;
    print("checking updates...");
    return true;
}

void CcorvaneUpdateInstallerDlg::findPackagesManually() {
    manifestEntries.clear();
    std::vector<platformFiles::entry> found;
    platformFiles::listFolder(downloadFolder(), "*.crv", found);
    for (const platformFiles::entry& e : found) {
        if (e.folder) continue;
        std::string path = downloadFolder() + "/" + e.name;
        std::error_code ec;
        // The error_code form reports a failure instead of throwing, and such an entry is skipped.
        // The division further down drops the remainder: 1234567 bytes become "1234".
        uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec || !platformFiles::fileExists(path)) continue;
        // A package found this way carries no date and its size in thousands of bytes.
        manifestEntries.push_back({e.name, "00/00/00", std::to_string(size / 1000)});
    }
}

// Count and index are set before the first package because the progress callback computes the
// overall percentage from them.
void CcorvaneUpdateInstallerDlg::installAll() {
    packageCount = static_cast<int>(manifestEntries.size());
    packageIndex = 0;
    updatePackageInstaller installer(programFolder, userFolder);
    installer.onProgress = [this](float percent) {
        currentPercent = percent;
        updateProgress();
    };
    installer.onTrace = [this](const std::string& line) { print(line); };
    for (const ManifestEntry& entry : manifestEntries) {
        if (installer.installPackage(downloadFolder(), entry)) {
            installedEntries.push_back(entry);
            print("installed: " + entry.fileName + "\n");
        } else {
            // The reason is copied now, as the same installer object goes on to the next package.
            failedEntries.push_back({entry, installer.error});
            print("failed: " + entry.fileName + ": " + installer.error + "\n");
        }
        // Comes before the index moves on: with the second of four packages at 100 percent, the
        // overall value is (1 + 1) / 4 = 50 percent; after the increment it would show 75.
        updateProgress();
        ++packageIndex;
    }
}

void CcorvaneUpdateInstallerDlg::updateProgress() {
    shownPercents.push_back(currentPercent);
    // Finished packages count as whole ones and the current one as a fraction: index 2 of 4 at 50
    // percent gives (0.5 + 2) / 4 = 62.5 percent. A count of zero gives 0 instead of a division by
    // zero.
    float overall = packageCount > 0 ? (currentPercent / 100.0f + static_cast<float>(packageIndex)) /
                                           static_cast<float>(packageCount) * 100.0f
                                     : 0.0f;
    // The bars take whole numbers, so 62.5 is cut to 62 here while the label keeps its decimal.
    view.setBar(installerView::currentBar, static_cast<int>(currentPercent));
    view.setBar(installerView::allBar, static_cast<int>(overall));
    char text[96];
    std::snprintf(text, sizeof(text), "Current update: %0.1f%% completed", currentPercent);
    view.setText(installerView::currentText, text);
    std::snprintf(text, sizeof(text), "All updates: %0.1f%% completed", overall);
    view.setText(installerView::allText, text);
    view.redrawNow();
}

// The name test accepts ".crv" anywhere in the name, so the manifest goes too, as do packages that
// failed to install.
void CcorvaneUpdateInstallerDlg::deleteDownloadedPackages() {
    std::vector<platformFiles::entry> found;
    platformFiles::listFolder(downloadFolder(), "*", found);
    for (const platformFiles::entry& e : found)
        if (!e.folder && e.name.find(".crv") != std::string::npos) platformFiles::deleteFile(downloadFolder() + "/" + e.name);
}

bool CcorvaneUpdateInstallerDlg::writeInstalledLog() {
    // With nothing installed the list is not touched, and this does not count as a failure.
    if (installedEntries.empty()) return true;
    std::string folder = userFolder + "/Settings";
    std::string path = folder + "/installedUpdates.crv";
    std::string text;
    // A list that is there but cannot be read is left as it was: written anew it would hold
    // only this run's packages.
    if (!platformFiles::readFileIfPresent(path, text)) return false;
    text = installerManifest::appendLines(text, installedEntries);
    return platformFiles::createFolder(folder) && platformFiles::writeFileAtomically(path, text);
}

// Text is gathered only for a timeout, a failed package or a failed log; after a full success it
// stays empty and no box appears.
void CcorvaneUpdateInstallerDlg::reportResults() {
    std::string text;
    if (timedOut) {
        // The number in this sentence is fixed text and has to be changed together with
        // waitLimitMs.
        text = "The simulator did not end within 60 seconds, so no updates were installed.\n"
               "The downloaded updates are kept for the next try.";
    } else if (!failedEntries.empty() || logFailed) {
        if (!installedEntries.empty()) {
            text += "Installed:\n";
            for (const ManifestEntry& e : installedEntries) text += "  " + e.fileName + "\n";
        }
        if (!failedEntries.empty()) {
            text += "Not installed (the files they would replace are unchanged):\n";
            for (const failedPackage& f : failedEntries) text += "  " + f.entry.fileName + ": " + f.reason + "\n";
        }
        if (logFailed) text += "The list of installed updates could not be written.\n";
    }
    if (!text.empty()) view.showMessage(text, caption);
}
