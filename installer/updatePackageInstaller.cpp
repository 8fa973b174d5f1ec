#include "installer/updatePackageInstaller.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "installer/updatePackage.h"
#include "platform/files/platformFiles.h"

namespace fs = std::filesystem;

namespace {

const char* const programMarker = "/Program Folder";
const char* const userMarker = "/Personal Settings";

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Checks the part of a path below its root marker: components separated by '/', none empty,
// "." or "..", no '\' and no control bytes.
bool checkRemainder(const std::string& rest, std::string& reason) {
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(start, end - start);
        if (part.empty()) {
            reason = "empty path component";
            return false;
        }
        if (part == "." || part == "..") {
            reason = "\"" + part + "\" in a path";
            return false;
        }
        for (unsigned char c : part) {
            if (c == '\\') {
                reason = "backslash in a path";
                return false;
            }
            if (c < 0x20 || c == 0x7F) {
                reason = "control character in a path";
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeWhole(const std::string& path, const std::string& data, std::string& why) {
    FILE* f = std::fopen(path.c_str(), "wbx");  // never follows or reuses an existing name
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fflush(f) == 0 && ok;
    if (!ok) why = std::strerror(errno);
    ok = std::fclose(f) == 0 && ok;
    if (!ok && why.empty()) why = "write failed";
    if (!ok) ::unlink(path.c_str());
    return ok;
}

// Reads a downloaded package whole. The file is opened without following a link and without
// waiting on a pipe or device, and it must be a regular file: a link in the download folder
// could otherwise bring in a package from anywhere.
bool readPackageFile(const std::string& path, std::string& bytes, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errno == ELOOP ? "the package is a link, not a file in the download folder"
                             : "the package cannot be read: " + std::string(std::strerror(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "the package is not a regular file";
        ::close(fd);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "the package cannot be read: " + std::string(std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// One file of a package on its way to its target.
struct stagedFile {
    std::string target;
    std::string temporary;
    std::string backup;  // the replaced file while the package is being committed
    bool staged = false;
    bool renamed = false;
    bool backedUp = false;
};

}  // namespace

updatePackageInstaller::updatePackageInstaller(const std::string& p, const std::string& u)
    : programFolder(p), userFolder(u) {
    if (programFolder.empty() || programFolder.back() != '/') programFolder += '/';
    while (userFolder.size() > 1 && userFolder.back() == '/') userFolder.pop_back();
}

std::string updatePackageInstaller::cutString(const std::string& text, size_t n, bool keep) {
    if (n > text.size()) n = text.size();
    return keep ? text.substr(0, n) : text.substr(n);
}

updatePackageInstaller::mappedPath updatePackageInstaller::mapInstallPath(const std::string& path, bool folder) const {
    mappedPath m;
    const std::string program = programMarker;
    const std::string user = userMarker;
    // The markers are found anywhere in the path (a packaging tool may leave the folder it
    // staged the package in before them), the program folder's first; what comes before the
    // marker is dropped, what follows it is the path below that root.
    std::string root;
    std::string rest;
    size_t at = path.find(program);
    if (at != std::string::npos && path != program) {
        root = programFolder;
        rest = path.substr(at + program.size());
    } else if ((at = path.find(user)) != std::string::npos && path != user) {
        root = userFolder + "/";
        rest = path.substr(at + user.size());
    } else {
        return m;  // neither marker, or a bare one: not installed
    }
    // "/Personal Settingsx/..." would name a folder beside the user folder, not one inside it.
    if (!rest.empty() && rest[0] != '/') {
        m.what = mappedPath::reject;
        m.reason = "a root marker that is not followed by '/' in \"" + path + "\"";
        return m;
    }
    rest = cutString(rest, 1, false);
    if (folder && !rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty()) {
        if (folder) return m;  // the root itself exists already
        m.what = mappedPath::reject;
        m.reason = "a file path names a root folder";
        return m;
    }
    if (!checkRemainder(rest, m.reason)) {
        m.what = mappedPath::reject;
        m.reason += ": \"" + path + "\"";
        return m;
    }
    m.what = mappedPath::install;
    m.target = root + rest;
    return m;
}

void updatePackageInstaller::progress(float percent) {
    if (onProgress) onProgress(percent);
}

bool updatePackageInstaller::insideRoot(const std::string& target) const {
    // The folder a file lands in, with every link resolved, stays inside one of the two roots.
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(folderOf(target), ec);
    if (ec) return false;
    for (const std::string& r : {programFolder, userFolder}) {
        fs::path root = fs::weakly_canonical(r, ec);
        if (ec) continue;
        std::string rootText = root.string();
        while (rootText.size() > 1 && rootText.back() == '/') rootText.pop_back();
        std::string f = folder.string();
        if (f == rootText || startsWith(f, rootText == "/" ? rootText : rootText + "/")) return true;
    }
    return false;
}

bool updatePackageInstaller::installPackage(const std::string& folder, const ManifestEntry& entry) {
    error.clear();
    std::string path = folder + "/" + entry.fileName;
    if (onTrace) onTrace("install: " + path + "\n");
    progress(0.0f);
    if (!installerManifest::isPlainFileName(entry.fileName)) {
        error = "the package name \"" + entry.fileName + "\" is not a plain file name";
        return false;
    }
    std::string bytes;
    if (!readPackageFile(path, bytes, error)) return false;

    // The whole package is read and checked before anything is written.
    updatePackage package;
    if (!package.readContainer(bytes)) {
        error = package.error;
        return false;
    }
    bytes.clear();
    progress(5.0f);
    if (!package.inflate()) {
        error = package.error;
        return false;
    }
    progress(10.0f);
    if (!package.parseBody()) {
        error = package.error;
        return false;
    }
    std::vector<std::string> folders;
    for (const std::string& f : package.folders) {
        mappedPath m = mapInstallPath(f, true);
        if (m.what == mappedPath::reject) {
            error = m.reason;
            return false;
        }
        if (m.what == mappedPath::install) folders.push_back(m.target);
    }
    std::vector<stagedFile> staged(package.files.size());
    for (size_t i = 0; i < package.files.size(); ++i) {
        mappedPath m = mapInstallPath(package.files[i].path, false);
        if (m.what == mappedPath::reject) {
            error = m.reason;
            return false;
        }
        staged[i].target = m.target;  // empty: skipped
    }

    // Folders, with their missing parents; the ones made here are removed again on failure.
    std::vector<std::string> created;
    bool failed = false;
    for (const std::string& f : folders) {
        std::vector<std::string> missing;
        for (std::string p = f; !p.empty() && p != "/" && !platformFiles::folderExists(p); p = folderOf(p)) {
            missing.push_back(p);
            if (p.find('/') == std::string::npos) break;
        }
        // Checked before it is made: a link in the existing part of the path may lead elsewhere.
        if (!insideRoot(f + "/x")) {
            if (!failed) error = "the folder \"" + f + "\" lies outside the installation";
            failed = true;
            continue;
        }
        if (!platformFiles::createFolder(f)) {
            if (!failed) error = "the folder \"" + f + "\" cannot be created";
            failed = true;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            if (platformFiles::folderExists(*it)) created.push_back(*it);
    }
    progress(15.0f);

    // Files, each written whole to a temporary file beside its target.
    const size_t count = staged.size();
    const std::string tag = std::to_string(::getpid());
    for (size_t i = 0; i < count; ++i) {
        stagedFile& s = staged[i];
        if (!s.target.empty() && !failed) {
            std::string why;
            std::string dir = folderOf(s.target);
            s.temporary = dir + "/." + nameOf(s.target) + ".install-" + tag + "-" + std::to_string(i);
            if (!platformFiles::folderExists(dir)) {
                why = "its folder does not exist";
            } else if (!insideRoot(s.target)) {
                why = "its folder lies outside the installation";
            } else if (writeWhole(s.temporary, package.files[i].data, why)) {
                s.staged = true;
            }
            if (!s.staged) {
                error = "\"" + s.target + "\" cannot be written: " + why;
                failed = true;
            }
        }
        progress(15.0f + 85.0f * static_cast<float>(i) / static_cast<float>(count));
    }

    // Every file is staged: make the written data durable, with one flush per file system rather
    // than one per file.
    if (!failed) {
        for (const std::string& root : {programFolder, userFolder}) {
            int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) continue;  // a root nothing was written to may not exist
            if (::syncfs(fd) != 0) {
                error = "the written files cannot be saved to disk: " + std::string(std::strerror(errno));
                failed = true;
            }
            ::close(fd);
        }
    }
    // Move them into place, keeping what they replace until all are in.
    for (size_t i = 0; i < count && !failed; ++i) {
        stagedFile& s = staged[i];
        if (!s.staged) continue;
        struct stat st;
        if (::lstat(s.target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            s.backup = folderOf(s.target) + "/." + nameOf(s.target) + ".replaced-" + tag + "-" + std::to_string(i);
            if (std::rename(s.target.c_str(), s.backup.c_str()) != 0) {
                error = "\"" + s.target + "\" cannot be replaced: " + std::strerror(errno);
                failed = true;
                break;
            }
            s.backedUp = true;
        }
        if (std::rename(s.temporary.c_str(), s.target.c_str()) != 0) {
            error = "\"" + s.target + "\" cannot be replaced: " + std::strerror(errno);
            failed = true;
            break;
        }
        s.renamed = true;
    }

    if (failed) {
        // Put back what this package replaced, newest first, then clear away its traces.
        for (auto it = staged.rbegin(); it != staged.rend(); ++it) {
            if (it->renamed && !it->backedUp) ::unlink(it->target.c_str());
            if (it->backedUp) std::rename(it->backup.c_str(), it->target.c_str());
            if (it->staged && !it->renamed) ::unlink(it->temporary.c_str());
        }
        for (auto it = created.rbegin(); it != created.rend(); ++it) platformFiles::removeEmptyFolder(*it);
        return false;
    }
    for (const stagedFile& s : staged)
        if (s.backedUp) ::unlink(s.backup.c_str());
    return true;
}
