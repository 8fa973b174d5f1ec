/*
 * Shares one recursive mutex among the handles of a name through a registry of weak pointers. The
 * registry itself keeps no mutex alive, and registryLock guards its lookups and changes, not the
 * locking of the named mutexes.
 */
#include "platform/thread/platformThread.h"

#include <map>

namespace {
std::mutex registryLock;
std::map<std::string, std::weak_ptr<std::recursive_mutex>>& registry() {
    static std::map<std::string, std::weak_ptr<std::recursive_mutex>> r;
    return r;
}
}  // namespace

platformNamedMutex::platformNamedMutex(const std::string& n) : name(n) {
    std::lock_guard<std::mutex> guard(registryLock);
    auto& entry = registry()[name];
    mutex = entry.lock();
    if (!mutex) {
        mutex = std::make_shared<std::recursive_mutex>();
        entry = mutex;
    }
}

platformNamedMutex::~platformNamedMutex() {
    std::lock_guard<std::mutex> guard(registryLock);
    // The handle's own share must go first, or expired() below would never be true and the name
    // would stay in the registry.
    mutex.reset();
    auto it = registry().find(name);
    if (it != registry().end() && it->second.expired()) registry().erase(it);
}

void platformNamedMutex::lock() { mutex->lock(); }
bool platformNamedMutex::tryLock() { return mutex->try_lock(); }
void platformNamedMutex::unlock() { mutex->unlock(); }
