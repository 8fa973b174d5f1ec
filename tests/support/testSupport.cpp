#include "tests/support/testSupport.h"

#include "platform/net/netPeer.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <limits.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// Every test process gets its own runtime, home and documents folders, so that no test touches
// the real home folder and the single-instance lock of one test never meets another's.
struct processFolders {
    std::string root;
    processFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvaneProcXXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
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

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: Mesa's EGL and GLX vendor libraries and its software GL driver are
// unloaded when the last display closes, and what they keep for the whole process then shows up
// as leaks of an unknown module that no suppression can name. Loaded here once and never
// unloaded, they stay mapped and their allocations stay reachable, while LeakSanitizer still
// checks everything of ours. Programs that tests start get them preloaded for the same reason.
struct keepGraphicsDriversLoaded {
    keepGraphicsDriversLoaded() {
        std::string preload;
        auto keep = [&preload](const std::string& path) {
            if (!dlopen(path.c_str(), RTLD_LAZY | RTLD_NODELETE)) return;
            preload += (preload.empty() ? "" : ":") + path;
        };
        for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
            void* handle = dlopen(library, RTLD_LAZY | RTLD_NODELETE);
            char origin[PATH_MAX] = {};
            if (!handle || dlinfo(handle, RTLD_DI_ORIGIN, origin) != 0) continue;
            keep(std::string(origin) + "/" + library);
            if (preload.find("swrast_dri.so") == std::string::npos) keep(std::string(origin) + "/dri/swrast_dri.so");
        }
        if (preload.empty()) return;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        const char* options = getenv("ASAN_OPTIONS");
        std::string childOptions = std::string(options ? options : "") + ":verify_asan_link_order=0";
        setenv("ASAN_OPTIONS", childOptions.c_str(), 1);
    }
} graphicsDrivers;
#endif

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
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

messageBoxRecorder::messageBoxRecorder() {
    platformMessageBox::installSink([this](const platformMessageBox::request& r) {
        shown.push_back(r);
        return platformMessageBox::defaultResult(r);
    });
}

messageBoxRecorder::~messageBoxRecorder() { platformMessageBox::installSink(nullptr); }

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

int freeUdpPort() { return netFreeLoopbackUdpPort(); }

}  // namespace testSupport
