/*
 * Gives each test process its own folders through two static objects that run before main, and
 * implements the helpers tests call afterwards. The folders' constructor points the home and XDG
 * variables at a new temporary tree, which its destructor removes at exit. The helpers cover
 * temporary folders, message boxes, files and UDP ports.
 */
#include "tests/support/testSupport.h"

#include "platform/net/netPeer.h"
#include "platform/window/platformDriverResidency.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Every test process gets its own runtime, home and documents folders, so that no test touches
// the real home folder and the single-instance lock of one test never meets another's.
struct processFolders {
    // Stays empty when mkdtemp fails; the environment is then left as it was and the destructor
    // removes nothing.
    std::string root;
    processFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvaneProcXXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy of the
        // pattern.
        if (!mkdtemp(buf.data())) return;
        root = buf.data();
        std::filesystem::create_directories(root + "/home/Documents");
        std::filesystem::create_directories(root + "/runtime");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root + "/home/Documents").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    }
    ~processFolders() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
} folders;

// The programs a test starts keep the graphics drivers loaded for the leak check at exit (the
// test process itself keeps them once it makes a GL context: gfxGLDevice).
struct preloadGraphicsDrivers {
    preloadGraphicsDrivers() { platformDriverResidency::preloadGraphicsDriversInStartedPrograms(); }
} graphicsDrivers;

}  // namespace

namespace testSupport {

tempFolder::tempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvaneTestXXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    folder = made ? made : pattern;
}

tempFolder::~tempFolder() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// The sink captures this object's address, so the destructor has to uninstall it. Each box is
// recorded and answered at once with its default result, so the calling code carries on.
messageBoxRecorder::messageBoxRecorder() {
    platformMessageBox::installSink([this](const platformMessageBox::request& r) {
        shown.push_back(r);
        return platformMessageBox::defaultResult(r);
    });
}

messageBoxRecorder::~messageBoxRecorder() { platformMessageBox::installSink(nullptr); }

// A missing file reads as "", the same as an empty one.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Both record paths stand inside single quotes in the script, so recordPath must not contain one.
// printf repeats its format for each argument; called with none, it writes one blank line.
void writeArgumentRecorder(const std::string& scriptPath, const std::string& recordPath) {
    writeFile(scriptPath, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + recordPath + ".part'\nmv '" + recordPath + ".part' '" +
                              recordPath + "'\n");
    std::filesystem::permissions(scriptPath, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
}

// Polls every 10 ms, so 2 seconds make at most 200 polls. The wait ends as soon as the file
// exists, whether or not its writer has finished, so the writer should rename a complete file into
// place.
std::string waitForFileText(const std::string& path, int seconds) {
    for (int i = 0; i < seconds * 100 && !std::filesystem::exists(path); ++i) usleep(10000);
    return readFile(path);
}

int freeUdpPort() { return netFreeLoopbackUdpPort(); }

int freeFourDigitUdpPort() {
    // Static, so later calls in the process continue the sequence instead of starting it again.
    static std::minstd_rand draws(static_cast<uint32_t>(::getpid()) ^ static_cast<uint32_t>(std::random_device()()));
    std::uniform_int_distribution<int> ports(1000, 9999);
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int port = ports(draws);
        // A skipped port still uses up one of the 500 attempts.
        if (port >= 9000 && port <= 9005) continue;
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) break;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        // Binding to every address fails if the port is held on any one of them. The socket is
        // closed again before returning, so the port is free but not reserved.
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (free) return port;
    }
    // 0 means that no socket could be made or that no draw found a free port.
    return 0;
}

}  // namespace testSupport
