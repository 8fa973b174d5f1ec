/*
 * Wraps POSIX calls and std::filesystem behind functions that report failure through their return
 * value; the file operations run their paths through normalise first. The folder lookups build on
 * each other: userFolder takes its root from settingsRootFolder, which falls back to
 * documentsFolder and from there to the home folder. readFileIfPresent looks with stat before
 * handing over to readFile. No state is kept here between calls, but changeFolder moves the
 * working folder of the whole process and so changes what relative paths mean to the other
 * functions.
 */
#include "platform/files/platformFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace platformFiles {

namespace {
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as missing; otherwise "" + "/Documents" would name a folder at the
    // root.
    return home && *home ? home : "/tmp";
}
}  // namespace

std::string normalise(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string documentsFolder() {
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    if (xdg && *xdg) return xdg;
    std::string docs = homeFolder() + "/Documents";
    std::error_code ec;
    // The overload with an error code makes a missing or unreachable folder answer false instead
    // of throwing.
    if (fs::is_directory(docs, ec)) return docs;
    return homeFolder();
}

std::string localDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return xdg;
    return homeFolder() + "/.local/share";
}

std::string settingsRootFolder(const char* settingsPathValue) {
    return settingsPathValue ? std::string(settingsPathValue) : documentsFolder();
}

std::string canonicalFolder(const std::string& path) {
    std::string plain = normalise(path);
    // Given a null buffer, realpath allocates the result, which has to be freed here. It fails
    // when a part of the path does not exist; the fallback then works on the text alone, so a
    // relative path stays relative and ".." stays in it.
    if (char* resolved = ::realpath(plain.c_str(), nullptr)) {
        std::string result(resolved);
        std::free(resolved);
        return result;
    }
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    return plain;
}

std::string userFolderOf(const std::string& settingsRoot) {
    std::string root = settingsRoot;
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
    // The loop stops at one character, so a bare "/" gets this far. Emptying it gives
    // "/CorvaneSim" rather than "//CorvaneSim".
    if (root == "/" || root == "\\") root.clear();
    return root + "/CorvaneSim";
}

std::string userFolder(const char* settingsPathValue) {
    return userFolderOf(settingsRootFolder(settingsPathValue));
}

std::string executablePath() {
    std::error_code ec;
    // The kernel keeps this link to the running program; if it cannot be read, the result is an
    // empty string.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

bool createFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(normalise(path), ec);
    // create_directories returns false when the folder was already there, so its result is ignored
    // and the error code and a second look decide.
    return !ec && fs::is_directory(normalise(path), ec);
}

bool folderExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(normalise(path), ec);
}

bool fileExists(const std::string& path) {
    FILE* f = std::fopen(normalise(path).c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    std::error_code ec;
    // On Linux a folder can be opened with "rb" too, so it has to be ruled out separately.
    return !fs::is_directory(normalise(path), ec);
}

bool deleteFile(const std::string& path) { return ::unlink(normalise(path).c_str()) == 0; }

bool removeEmptyFolder(const std::string& path) { return ::rmdir(normalise(path).c_str()) == 0; }

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy_file(normalise(from), normalise(to), fs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool changeFolder(const std::string& path) { return ::chdir(normalise(path).c_str()) == 0; }

// Matches from left to right, case-sensitively. star remembers the last '*' and mark where the
// text it covers ends; on a mismatch that '*' takes one more character and matching resumes behind
// it. With "*.geo" and "a.b.geo", the first '.' matches but 'g' meets 'b', so the '*' grows until
// it covers "a.b".
bool wildcardMatch(const std::string& pattern, const std::string& name) {
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so a pattern with anything but '*' left over fails: "a?" does not match
    // "a".
    return p == pattern.size();
}

bool listFolder(const std::string& folder, const std::string& pattern, std::vector<entry>& out) {
    out.clear();
    std::error_code ec;
    fs::directory_iterator it(normalise(folder), ec);
    if (ec) return false;
    for (const auto& e : it) {
        std::string name = e.path().filename().string();
        if (name == "." || name == "..") continue;
        if (!wildcardMatch(pattern.empty() ? "*" : pattern, name)) continue;
        // Separate error codes turn a failed query into false, so an entry that vanishes meanwhile
        // is still listed. is_directory follows links, which is why a link to a folder sets both
        // flags.
        std::error_code ec2, ec3;
        out.push_back({name, e.is_directory(ec2), e.is_symlink(ec3)});
    }
    std::sort(out.begin(), out.end(), [](const entry& a, const entry& b) { return a.name < b.name; });
    return true;
}

bool lastChange(const std::string& path, int64_t& changed, int64_t& now) {
    struct stat st {};
    if (::stat(normalise(path).c_str(), &st) != 0) return false;
    timespec present{};
    ::clock_gettime(CLOCK_REALTIME, &present);
    // The seconds are widened before multiplying, so the product is formed in 64 bits: 2 s and 5
    // ns give 2000000005.
    changed = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    now = static_cast<int64_t>(present.tv_sec) * 1000000000 + present.tv_nsec;
    return true;
}

bool readFile(const std::string& path, std::string& out) {
    // Read straight into the text, sized once from the file's length: no stream buffers and no
    // copies in between (the start-up reads megabytes of textures, effects and scripts this way).
    // A file whose length is not known ahead (or that grew meanwhile) is read on in chunks.
    FILE* f = std::fopen(normalise(path).c_str(), "rb");
    if (!f) return false;
    struct stat st {};
    std::string bytes;
    size_t expected = 0;
    // Pipes and files reporting length 0 leave expected at 0, and the chunk loop then reads them
    // entirely.
    if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) expected = static_cast<size_t>(st.st_size);
    bytes.resize(expected);
    size_t got = expected ? std::fread(&bytes[0], 1, expected, f) : 0;
    // A file that shrank after fstat delivers fewer bytes; the text is cut to what arrived.
    bytes.resize(got);
    if (got == expected) {
        char chunk[16384];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.append(chunk, n);
    }
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    // out changes only here, so a failed read leaves the caller's text as it was.
    out.swap(bytes);
    return true;
}

bool readFileIfPresent(const std::string& path, std::string& out) {
    out.clear();
    struct stat st {};
    // Only ENOENT means absent, which includes a link whose target is gone; other errors count as
    // failure.
    if (::stat(normalise(path).c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) return false;
    return readFile(path, out);
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    std::string target = normalise(path);
    // The process id keeps two processes from sharing a temporary name. Being in the target's
    // folder, the file can be renamed within one file system, where rename replaces the target in
    // one step.
    std::string temp = target + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    // The data must reach the disk before the rename gives it the target's name. With the call
    // placed before "&& ok", each step runs even after an earlier failure, so the file is closed
    // in any case.
    ok = (::fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, unsigned mode) {
    std::string target = normalise(path);
    std::string temp = target + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    // The mask of the process may have removed bits; the requested mode is what the file gets.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    size_t done = 0;
    // write may accept fewer bytes than asked for, so the loop carries on from done. The
    // permission bits are already set before the first byte goes in.
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool setPermissions(const std::string& path, unsigned mode) {
    return ::chmod(normalise(path).c_str(), static_cast<mode_t>(mode)) == 0;
}

}  // namespace platformFiles
