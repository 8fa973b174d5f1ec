#pragma once
#include <string>
#include <vector>

#include "platform/time/platformClock.h"
#include "platform/window/platformMessageBox.h"

// Shared helpers of the test suites: a fresh temporary folder, a message-box sink that records
// what would have been shown, and a manual clock installed for the test's lifetime.
namespace testSupport {

// A new empty folder under the system's temporary folder, removed by the destructor.
class tempFolder {
public:
    tempFolder();
    ~tempFolder();
    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + "/" + name; }

private:
    std::string folder;
};

class messageBoxRecorder {
public:
    messageBoxRecorder();
    ~messageBoxRecorder();
    std::vector<platformMessageBox::request> shown;
};

class manualClock {
public:
    manualClock() : scope(&clock) {}
    void advanceMs(double ms) { clock.advanceMs(ms); }
    platformManualClock clock;

private:
    platformScopedClock scope;
};

// A UDP port on the loopback address that is free now (the kernel's choice), for a session of a
// test's own that must not meet another test's or a default port.
int freeUdpPort();
// A UDP port of four digits (1000 to 9999, as the session sign-in takes them), free on every
// address now and none of the program's fixed ones (9000 to 9005), drawn at random so that
// tests started side by side take different ones.
int freeFourDigitUdpPort();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Writes an executable shell script at scriptPath that records its arguments in recordPath, one
// per line. The record appears whole (written beside it, then renamed), so a test that waits for
// the file never reads it half written.
void writeArgumentRecorder(const std::string& scriptPath, const std::string& recordPath);

// The text of the file at path once it exists, waiting up to the given seconds; "" if it never
// appears.
std::string waitForFileText(const std::string& path, int seconds);

}  // namespace testSupport
