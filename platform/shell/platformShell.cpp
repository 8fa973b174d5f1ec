/*
 * Finds programs, starts them with posix_spawn and collects their exit with waitpid. The process
 * id from startProgram goes either to reapInBackground or to repeated hasEnded calls: an exit can
 * be collected only once, so whichever comes second finds no child.
 */
#include "platform/shell/platformShell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include <cerrno>
#include <cstring>

extern char** environ;

bool platformShell::startProgram(const std::string& path, const std::vector<std::string>& arguments, std::string& error,
                                 pid_t* startedProcess) {
    if (path.empty() || path[0] != '/') {
        error = "\"" + path + "\" is not an absolute path";
        return false;
    }
    // Checked beforehand so that the usual failures, a missing file or no execute permission, give
    // a clear reason.
    if (::access(path.c_str(), X_OK) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = {path};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must be complete before this loop and
    // outlive the spawn call.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t id = 0;
    int result = posix_spawn(&id, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        // posix_spawn returns the error number itself, so errno is not consulted here.
        error = path + ": " + std::strerror(result);
        return false;
    }
    if (startedProcess) *startedProcess = id;
    return true;
}

std::string platformShell::findProgram(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The bound includes the size so that the last folder is handled like the others; without a
    // further colon, start ends up one past the size and the loop stops.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // Only absolute folders: an empty or relative entry would name the working folder.
        if (folder.empty() || folder[0] != '/') continue;
        const std::string candidate = folder + "/" + name;
        struct stat info;
        // Folders can pass the X_OK test too, so the regular file check keeps them out.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::string();
}

void platformShell::reapInBackground(pid_t process) {
    if (process <= 0) return;
    std::thread([process] {
        int status = 0;
        // A signal may interrupt the wait before the child ends; only then is it repeated.
        while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool platformShell::hasEnded(pid_t process, int& exitStatus) {
    exitStatus = -1;
    if (process <= 0) return true;
    int status = 0;
    pid_t result;
    while ((result = ::waitpid(process, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    // With WNOHANG, 0 means the child still runs. An error such as an unknown child falls through
    // and reports ended with status -1.
    if (result == 0) return false;
    if (result == process && WIFEXITED(status)) exitStatus = WEXITSTATUS(status);
    return true;
}
