/*
 * Tells whether the simulator still runs, by comparing the program file with the executable behind
 * a process's "exe" link. With a process id only that process is examined; without one the whole
 * process folder is searched. Files count as the same by device and inode, not by path.
 */
#include "installer/simulatorWatch.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A process that has ended but not yet been collected by its parent no longer runs.
bool isZombie(pid_t id, const std::string& processRoot) {
    std::ifstream in(processRoot + "/" + std::to_string(id) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return false;
    // The program name stands in parentheses and may contain some itself, so the last ')' is
    // sought. In "42 (a (b)) Z 1" the state letter is two places after it.
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

}  // namespace

simulatorWatch::simulatorWatch(const std::string& file, pid_t id) : programFile(file), processId(id) {}

bool simulatorWatch::isRunning() const {
    if (processId > 0) return processRuns(processId, programFile);
    return anyProcessRuns(programFile);
}

bool simulatorWatch::processRuns(pid_t id, const std::string& file, const std::string& processRoot) {
    // kill would take zero or a negative number as a process group.
    if (id <= 0) return false;
    // Signal 0 sends nothing and only tests for existence; EPERM means the process exists but
    // belongs to someone else.
    if (::kill(id, 0) != 0 && errno != EPERM) return false;
    if (isZombie(id, processRoot)) return false;
    struct stat program;
    struct stat running;
    if (::stat(file.c_str(), &program) != 0) return true;  // nothing to compare with: the id decides
    if (::stat((processRoot + "/" + std::to_string(id) + "/exe").c_str(), &running) != 0) return true;
    // A different file means that the id has passed to another program.
    return sameFile(program, running);
}

bool simulatorWatch::anyProcessRuns(const std::string& file, const std::string& processRoot) {
    struct stat program;
    if (::stat(file.c_str(), &program) != 0) return false;  // no program file: nothing runs it
    DIR* dir = ::opendir(processRoot.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        long id = std::strtol(e->d_name, &end, 10);
        // Skips names that are not purely a positive number, such as "self".
        if (id <= 0 || !end || *end) continue;
        struct stat running;
        std::string exe = processRoot + "/" + e->d_name + "/exe";
        if (::stat(exe.c_str(), &running) == 0 && sameFile(program, running) && !isZombie(pid_t(id), processRoot)) {
            // Leaves the loop rather than the function, so that the folder is still closed.
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
