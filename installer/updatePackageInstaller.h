#pragma once
#include <functional>
#include <string>
#include <vector>

#include "installer/installerManifest.h"

// Installs update packages into the two roots a package may write to: the program folder
// ("/Program Folder") and the user folder ("/Personal Settings"). A package is read and
// checked whole before anything is written; its files are written to temporary files beside
// their targets and renamed over them only when every one was written, and a rename that fails
// puts back what the earlier ones replaced. A package that fails leaves the folders as they were.
class updatePackageInstaller {
public:
    // What a package path means.
    struct mappedPath {
        enum kind { install, skip, reject } what = skip;
        std::string target;  // the real path, for install
        std::string reason;  // for reject
    };

    // programFolder ends in '/'; userFolder has no final '/'.
    updatePackageInstaller(const std::string& programFolder, const std::string& userFolder);

    // Installs the package file folder + "/" + entry's file name. True when the package was read
    // and every one of its files was written; otherwise error says why and nothing was changed.
    bool installPackage(const std::string& folder, const ManifestEntry& entry);

    // A path holding "/Program Folder" (looked for first) or "/Personal Settings" anywhere maps
    // the text after the marker's first occurrence below that root; the text before it is
    // dropped. The bare marker and a path with neither marker are skipped. A marker followed
    // by anything but '/', and a remainder with an empty, "." or ".." component, a '\' or a
    // control byte, is refused. Folder paths may end in one '/'.
    mappedPath mapInstallPath(const std::string& path, bool folder) const;

    // The first n characters when keep is set, else the text without its first n characters
    // (n is limited to the text's length).
    static std::string cutString(const std::string& text, size_t n, bool keep);

    // Called with the progress within the current package (0..100) at each step.
    std::function<void(float percent)> onProgress;
    // Lines of the progress trace ("install: <path>\n").
    std::function<void(const std::string& line)> onTrace;

    std::string error;

private:
    void progress(float percent);
    bool insideRoot(const std::string& target) const;

    std::string programFolder;
    std::string userFolder;
};
