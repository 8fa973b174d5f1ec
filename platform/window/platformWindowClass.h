#pragma once
#include <cstdint>
#include <string>

// The program's module instance as the owner of its window classes: an opaque handle that this
// platform never needs (programs pass none); declared so that owners are typed, not void.
class platformInstance;

// A named window class as the single-instance test sees it: registering takes a lock that
// other processes of the same user can test (the lock file lies in $XDG_RUNTIME_DIR, else in
// a per-user folder under /tmp). Names hold no path separators: they are made safe first.
namespace platformWindowClass {
// The class's atom (not 0), or 0 when the lock cannot be taken (another process holds it, or
// its file cannot be opened). Registering a class this process holds gives its atom again.
uint16_t registerClass(const std::string& name);
void unregisterClass(const std::string& name);
bool existsElsewhere(const std::string& name);  // another process holds the class
// Asks the process holding the class to restore and raise its window (best effort).
void activateOther(const std::string& name);
// True once per request from another instance to come to the front.
bool takeActivationRequest(const std::string& name);
// The lock file of a class name (for tests and for diagnostics).
std::string lockPath(const std::string& name);
}  // namespace platformWindowClass
