#include "platform/shell/platformShell.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

bool platformShell::startProgram(const std::string& path, const std::vector<std::string>& arguments, std::string& error,
                                 pid_t* startedProcess) {
    if (path.empty() || path[0] != '/') {
        error = "\"" + path + "\" is not an absolute path";
        return false;
    }
    if (::access(path.c_str(), X_OK) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = {path};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t id = 0;
    int result = posix_spawn(&id, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = path + ": " + std::strerror(result);
        return false;
    }
    if (startedProcess) *startedProcess = id;
    return true;
}
