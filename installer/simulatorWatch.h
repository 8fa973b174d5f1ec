#pragma once
#include <string>
#include <sys/types.h>

// Tells whether the simulator still runs, so that its files can be replaced. With the
// simulator's process id it watches that process (and only while that process still runs the
// simulator's program file, so a reused id does not count); without it, it looks for any
// process that runs the program file. It never opens, creates or changes the program file.
class simulatorWatch {
public:
    simulatorWatch(const std::string& programFile, pid_t processId);
    bool isRunning() const;

    // Whether a process exists and runs this file (same file system object); processRoot is
    // "/proc" except in tests.
    static bool processRuns(pid_t processId, const std::string& programFile, const std::string& processRoot = "/proc");
    static bool anyProcessRuns(const std::string& programFile, const std::string& processRoot = "/proc");

private:
    std::string programFile;
    pid_t processId;
};
