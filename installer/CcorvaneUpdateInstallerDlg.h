#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "installer/installerManifest.h"
#include "installer/installerView.h"
#include "installer/simulatorWatch.h"

// The installer's dialog cycle, apart from any window toolkit: it waits until the simulator
// has ended, installs every package of the download manifest (or, when there is none and the
// user agrees, every package in the download folder), deletes the downloaded packages, appends
// the installed ones to the installed-updates list and reports the packages that failed.
class CcorvaneUpdateInstallerDlg {
public:
    struct failedPackage {
        ManifestEntry entry;
        std::string reason;
    };

    // programFolder ends in '/'; userFolder has no final '/'.
    CcorvaneUpdateInstallerDlg(const std::string& programFolder, const std::string& userFolder,
                               const simulatorWatch& watch, installerView& view);

    // Starts the cycle at this time (milliseconds of the platform clock).
    void OnInitDialog(uint32_t nowMs);
    // One timer step; false once the dialog is to end.
    bool OnUpdate(uint32_t nowMs);

    bool loadManifest(const std::string& path);
    void findPackagesManually();
    void installAll();
    void updateProgress();
    void deleteDownloadedPackages();
    bool writeInstalledLog();
    void reportResults();

    std::string downloadFolder() const { return userFolder + "/Downloaded updates"; }

    // Lines of the progress trace; standard output unless replaced.
    std::function<void(const std::string&)> trace;

    std::string programFolder;
    std::string userFolder;
    std::vector<ManifestEntry> manifestEntries;
    std::vector<ManifestEntry> installedEntries;
    std::vector<failedPackage> failedEntries;
    int packageCount = 0;
    int packageIndex = 0;
    float currentPercent = 0.0f;
    uint32_t startTime = 0;
    bool installStarted = false;
    bool timedOut = false;
    bool logFailed = false;
    // The current-package values as they were shown, for tests of the progress sequence.
    std::vector<float> shownPercents;

    static const uint32_t waitLimitMs = 60000;
    static const uint32_t firstTryMs = 500;

private:
    void print(const std::string& text);
    const simulatorWatch& watch;
    installerView& view;
    bool ended = false;
    bool waitShown = false;
};
