/*
 * Lets one process at a time hold a named class, through an exclusive flock on a file per name.
 * The holder writes its pid there and handles SIGUSR1; another process reads the pid and sends
 * that signal, which sets a flag the holder polls. A process-wide map keeps each held name's
 * descriptor open, since closing it releases the lock.
 */
#include "platform/window/platformWindowClass.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

// Window classes: a lock file per class name, holding the owner's process id.

namespace {
struct heldClass {
    int fd = -1;
    uint16_t atom = 0;
};
// Atoms are handed out from the range the desktop uses for registered classes; 0 means failure.
uint16_t nextAtom = 0xC000;
std::map<std::string, heldClass> heldClasses;
volatile sig_atomic_t activationRequested = 0;

void onActivationSignal(int) { activationRequested = 1; }

std::string lockFolder() {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = (rt && *rt) ? std::string(rt) : "/tmp/corvane-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

}  // namespace

namespace platformWindowClass {
std::string lockPath(const std::string& name) {
    std::string safe;
    // "My App/2" gives "My_App_2", so names differing only in replaced characters share one lock
    // file.
    for (unsigned char c : name) safe += (std::isalnum(c) || c == '.' || c == '-' || c == '_') ? char(c) : '_';
    return lockFolder() + "/" + safe + ".instance";
}

uint16_t registerClass(const std::string& name) {
    auto held = heldClasses.find(name);
    if (held != heldClasses.end()) return held->second.atom;
    int fd = ::open(lockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 0;
    }
    std::string pid = std::to_string(::getpid());
    // Emptied first, or pid 812 written over 40213 would read back as 81213.
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
        // The pid only helps a second instance to raise this one; the lock itself is what counts.
    }
    heldClass& entry = heldClasses[name];
    entry.fd = fd;
    entry.atom = nextAtom;
    // Wraps within 0xC000 to 0xFFFF, so the failure value 0 is never reached.
    nextAtom = nextAtom == 0xFFFF ? 0xC000 : static_cast<uint16_t>(nextAtom + 1);
    struct sigaction sa{};
    sa.sa_handler = onActivationSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, nullptr);
    return entry.atom;
}

void unregisterClass(const std::string& name) {
    auto it = heldClasses.find(name);
    if (it == heldClasses.end()) return;
    ::unlink(lockPath(name).c_str());
    ::close(it->second.fd);
    heldClasses.erase(it);
}

bool existsElsewhere(const std::string& name) {
    // flock conflicts between two opens of one file even within a process, so testing a name held
    // here would report our own lock as another's.
    if (heldClasses.count(name)) return false;
    int fd = ::open(lockPath(name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held) ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}

void activateOther(const std::string& name) {
    FILE* f = std::fopen(lockPath(name).c_str(), "r");
    if (!f) return;
    long pid = 0;
    // kill with 0 or a negative pid would signal whole process groups.
    if (std::fscanf(f, "%ld", &pid) == 1 && pid > 0 && pid != ::getpid()) ::kill(static_cast<pid_t>(pid), SIGUSR1);
    std::fclose(f);
}

bool takeActivationRequest(const std::string& name) {
    // Asking for a name not held here leaves the request pending.
    if (!heldClasses.count(name) || !activationRequested) return false;
    activationRequested = 0;
    return true;
}
}  // namespace platformWindowClass
