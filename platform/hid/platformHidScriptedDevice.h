#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/hid/platformHid.h"
#include "platform/hid/platformHidScript.h"

// A USB interface that exists only in memory. Reports reach it in one of three ways:
// pushed by a test (any length, so short reads can be tried), replayed from a script on
// demand (advanceTo: deterministic, no real time involved), or replayed from a script in
// real time (the program run without the cable). Opened handles read from its queue.
class platformHidScriptedDevice : public std::enable_shared_from_this<platformHidScriptedDevice> {
public:
    platformHidScriptedDevice() = default;

    // Queues one report exactly as given.
    void pushReport(const std::string& bytes);
    // Queues the report that carries these eight channel values (channel 7 or channel 8 in
    // the last byte).
    void pushChannels(const uint8_t values[8], bool channel8);
    // Queues every scripted report due up to this many ms after the start.
    void useScript(const platformHidScript& script);
    void advanceTo(uint64_t ms);
    // Replays the script in real time from now on.
    void startRealTime(const platformHidScript& script);

    // Unplugging makes every read fail at once, as a removed device does.
    void unplug();
    bool isUnplugged() const;

    // Waits (up to the real-time limit) until every queued report has been taken and a reader
    // has come back for the next one; false on timeout.
    bool waitUntilIdle(int timeoutMs = 5000);
    // How many reads are blocked waiting for a report right now.
    int blockedReads() const;
    // A read waits for the owner to hand over a report (replayed on demand or pushed), with
    // none queued and the readers not held.
    bool readerWaitsForOwner() const;

    // The script the device replays (empty when reports are only pushed).
    platformHidScript currentScript() const;
    // True while the script is replayed in real time (startRealTime); reports pushed or
    // replayed on demand come only when the owner hands them over.
    bool followsRealClock() const;

    // Opens a reading handle.
    std::unique_ptr<platformHidDevice> open(const std::string& path);

    // A reader kept from the device as a thread that gets no processor time on a loaded
    // machine: while held, reads neither take reports nor come back (the reports queue up, a
    // real-time script's included); released, the reader takes what queued.
    void holdReaders(bool held);

    // The operations of an opened handle, named by its number. A read with a timeout of 0 or
    // more gives 0 when the time passes without a report (a real-time script) or when it takes
    // an empty report that its owner handed over (a device without a clock of its own).
    int read(int handle, uint8_t* buffer, int length, int timeoutMs = -1);  // -1 when unplugged or interrupted
    void setInterrupted(int handle, bool on);

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    platformHidScript script;
    bool realTime = false;
    std::chrono::steady_clock::time_point start;
    uint64_t nextScripted = 0;
    bool unplugged = false;
    bool readersHeld = false;
    bool readerCameBack = true;
    int waiting = 0;
    int handles = 0;
    std::set<int> interrupted;
};
