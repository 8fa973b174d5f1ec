#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/updates/vxUpdateEntry.h"

class simInternetConnection;

// The program updates: the listing of the update server matched against the installed-updates
// list, the start-up check, the updates screen, the downloads and the hand-over to the update
// installer. All of it runs on the main thread; the screen's handlers are script globals.
class vxGui_updates {
public:
    // --- Listing and installed list (vxUpdateListing.cpp) ---
    // Every non-empty line of the installed list's text (LF ends a line; a last line without
    // LF counts).
    static std::vector<vxInstalledUpdate> readInstalledList(const std::string& text);
    // A record matches an entry: the entry's file name without folders, its date and its size.
    static bool matches(const vxInstalledUpdate& record, const vxUpdateEntry& entry);
    // The listing's lines as entries (every LF ends a line, an empty line too; bytes after the
    // last LF form the last line), each marked installed at its first matching record. A
    // listing above the byte or line limit is refused whole; an entry with an unsafe file
    // name is left out; an entry with a size out of range (read as 0) or an impossible date is
    // kept. Each refusal or kept malformed entry is one text in refusals; false when the
    // listing was refused whole.
    static bool parseListing(const char* bytes, size_t count, const std::vector<vxInstalledUpdate>& installed,
                             std::vector<vxUpdateEntry>& out, std::vector<std::string>& refusals);
    // Re-reads the installed list, downloads the listing through updateConnection, parses it
    // into updateListing. False (the listing empty) when the download fails or is refused.
    static bool downloadListing(const std::string& objectName);
    // Groups by class 0-3 (class 4 dropped), each group by date, oldest first, stable.
    static void sortListing();
    static void sortEntries(std::vector<vxUpdateEntry>& entries);
    static int countEntries(int updateClass);
    // "x/y/z": the leading integers of day, month and year (0 when none).
    static void parseDate(const std::string& text, int& day, int& month, int& year);
    // -1 when a is earlier, 1 when later, 0 when the same day (year, then month, then day).
    static int compareDates(const std::string& a, const std::string& b);
    // Today as dd/mm/yy.
    static std::string today();
    // A listing FILENAME that may become a request and a local file: folders and a last
    // component that are plain names (no "", ".", "..", '\', control bytes). False with the reason.
    static bool checkPackageName(const std::string& fileName, std::string& reason);
    // "/files/" followed by the checked name's components, each percent-encoded.
    static std::string requestPath(const std::string& fileName);
    // A text made printable for the log (control bytes and bytes above 126 as \xNN).
    static std::string printable(const std::string& text);

    // Set while the listing is on its way.
    static bool listingRunning;
    static constexpr size_t maximumListingBytes = 1 << 20;
    static constexpr size_t maximumListingLines = 10000;
    // The file names of the download folder's manifest and of the installed-updates list.
    static constexpr const char* manifestName = "update_manifest.crv";
    static constexpr const char* installedListName = "installedUpdates.crv";
    // A package arrives under its name followed by this, and is renamed once it is checked.
    static constexpr const char* partialSuffix = ".download";

    // --- Start-up check (vxUpdateCheck.cpp) ---
    static void autoCheck();
    // The first entry, in listing order, not installed and dated after lastDate; -1 when none.
    static int firstNewerEntry(const std::vector<vxUpdateEntry>& entries, const std::string& lastDate);
    // A new connection to the update server of the options (deleted and null on failure).
    static bool openConnection();
    // Logs a warning when the update server of the options is plain http (at every check).
    static void warnIfPlainHttp();
    static void closeConnection();
    // How long connecting may take, and how long a transfer may stall, in seconds: a server
    // that stops answering never holds start-up or the screen for longer.
    static long connectTimeoutSeconds;
    static long stallTimeoutSeconds;
    // A file of certificate authorities that https servers are checked against instead of the
    // system's (tests); empty: the system's.
    static std::string certificateAuthorities;
    // The listing must arrive whole within listingDeadlineSeconds; a package within
    // packageDeadlineSeconds of its listed size: the time that size takes at
    // minimumRateKBPerSecond, plus listingDeadlineSeconds for the start.
    static double listingDeadlineSeconds;
    static double minimumRateKBPerSecond;
    static double packageDeadlineSeconds(int sizeKB);
    // Keeps the window alive while a transfer waits for the server: the program's update and
    // redraw (the loading screen's redraw during start-up).
    static void onTransferWait(simInternetConnection* connection, int userData);
    // How often the window is kept alive while a transfer runs, in milliseconds.
    static constexpr long waitIntervalMs = 40;

    // --- Updates screen (vxUpdateScreen.cpp) ---
    static void buildTable();
    static void onInitialise();
    static void onCancel();
    static void setAutoCheckFromElement(const std::string& elementName);
    static bool showInstalledUpdates;

    // --- Downloads and hand-over (vxUpdateDownloads.cpp) ---
    static void onInstall();
    static void onCancelTransfer();
    static void onCompleteProcess();
    static void onDownloadProgress(simInternetConnection* connection, float fraction, int userData);
    // The listing or the downloads are on their way (the screen's other handlers and the
    // menu's check then do nothing).
    static bool isInstallRunning();
    // The arguments the update installer is started with: -SETTINGSPATH (when the simulator
    // has one) and -PID.
    static std::vector<std::string> installerArguments(const std::string& settingsPath, bool settingsPathGiven, long processId);
};

// The shared state of the updates: the listing as received (then sorted for the screen), the
// installed list read last, and the connection the listing and the packages come through.
extern std::vector<vxUpdateEntry> updateListing;
extern std::vector<vxInstalledUpdate> installedUpdates;
extern simInternetConnection* updateConnection;

// Fills the application's entries for the updates (the start-up check and the script
// functions) and installs nothing else; called once before the application is made.
void installUpdateServices();
