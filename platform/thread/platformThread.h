#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Threads and process-wide named mutexes. A named mutex is re-entrant (the same thread may
// lock it again, as the USB interface's read lock expects) and every open of one name shares
// the same mutex while any handle to it lives.
class platformNamedMutex {
public:
    explicit platformNamedMutex(const std::string& name);
    ~platformNamedMutex();
    platformNamedMutex(const platformNamedMutex&) = delete;
    platformNamedMutex& operator=(const platformNamedMutex&) = delete;

    void lock();
    bool tryLock();
    void unlock();
    const std::string& getName() const { return name; }

private:
    std::string name;
    std::shared_ptr<std::recursive_mutex> mutex;
};

// A started thread; join() waits for it. Destroying a joinable thread joins it.
class platformThread {
public:
    platformThread() = default;
    explicit platformThread(std::function<void()> body) : thread(std::move(body)) {}
    ~platformThread() { join(); }
    platformThread(platformThread&&) = default;
    platformThread& operator=(platformThread&& other) {
        join();
        thread = std::move(other.thread);
        return *this;
    }
    void join() {
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    }
    bool running() const { return thread.joinable(); }

private:
    std::thread thread;
};
