#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The source tree keeps its layers: platform -> engine -> app, and the platform's libraries
// (SDL, OpenGL, hidraw, udev, OpenAL, FAudio, ENet, libcurl, GTK) are included below platform/ only. The
// two small programs (installer/, usbscope/) keep GTK in their own "gtk" folder.

namespace {

namespace fs = std::filesystem;

// The headers of the platform's libraries, by how their include names begin.
const char* const platformLibraryHeaders[] = {
    "SDL.h", "SDL2/", "SDL_",                        // SDL
    "GL/", "GLES", "EGL/", "KHR/", "glad/",          // OpenGL
    "linux/hidraw.h", "libudev.h",                   // hidraw, udev
    "AL/",                                           // OpenAL
    "FAudio", "F3DAudio", "FAPO", "FACT",            // FAudio
    "enet/",                                         // ENet
    "curl/",                                         // libcurl
    "gtk/", "gdk/", "glib.h", "glib/", "gio/",       // GTK
};

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

bool isGtkHeader(const std::string& header) {
    for (const char* g : {"gtk/", "gdk/", "glib.h", "glib/", "gio/"})
        if (startsWith(header, g)) return true;
    return false;
}

bool isPlatformLibraryHeader(const std::string& header) {
    for (const char* h : platformLibraryHeaders)
        if (startsWith(header, h)) return true;
    return false;
}

// The reason why a file at `path` (relative to the source root) may not include `header`;
// empty when it may.
std::string violation(const std::string& path, const std::string& header) {
    if (startsWith(path, "platform/")) {
        if (startsWith(header, "engine/") || startsWith(header, "app/")) return "platform includes a higher layer";
        return std::string();
    }
    if (startsWith(path, "engine/") && startsWith(header, "app/")) return "engine includes the application";
    if (!isPlatformLibraryHeader(header)) return std::string();
    bool programGtkFolder = startsWith(path, "installer/gtk/") || startsWith(path, "usbscope/gtk/");
    if (programGtkFolder && isGtkHeader(header)) return std::string();
    return "a platform library above platform/";
}

// The name inside the quotes or angle brackets of an include line; empty for other lines.
std::string includedName(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return std::string();
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::string();
    i = line.find_first_of("\"<", i + 7);
    if (i == std::string::npos) return std::string();
    size_t end = line.find(line[i] == '"' ? '"' : '>', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

struct finding {
    std::string path;
    int line;
    std::string header;
    std::string reason;
};

std::vector<finding> scanTree(const fs::path& root, int& filesRead) {
    std::vector<finding> found;
    filesRead = 0;
    for (const char* top : {"platform", "engine", "app", "installer", "usbscope"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".c") continue;
            std::string path = fs::relative(entry.path(), root).generic_string();
            ++filesRead;
            std::ifstream in(entry.path());
            std::string text;
            int number = 0;
            while (std::getline(in, text)) {
                ++number;
                std::string header = includedName(text);
                if (header.empty()) continue;
                std::string reason = violation(path, header);
                if (!reason.empty()) found.push_back({path, number, header, reason});
            }
        }
    }
    return found;
}

}  // namespace

TEST(Layering, RulesCatchEachKindOfBreach) {
    struct ruleCase {
        const char* path;
        const char* line;
        bool allowed;
    };
    const ruleCase cases[] = {
        {"platform/window/platformEvents.cpp", "#include <SDL.h>", true},
        {"platform/gfx/gl/gfxGLDevice.cpp", "#include \"engine/core/simConsole.h\"", false},
        {"platform/hid/platformHid.cpp", "  #  include \"app/controls/vxUsbInterface.h\"", false},
        {"engine/core/simApplication.cpp", "#include \"app/core/zarnOptions.h\"", false},
        {"engine/core/simApplication.cpp", "#include \"platform/window/platformWindow.h\"", true},
        {"engine/render/simRenderer.cpp", "#include <SDL2/SDL_video.h>", false},
        {"engine/render/simRenderer.cpp", "#include <GL/gl.h>", false},
        {"engine/sound/openal/simSound_openAL.cpp", "#include <AL/al.h>", false},
        {"engine/sound/xaudio/simSound_xaudio.cpp", "#include <FAudio.h>", false},
        {"app/controls/vxUsbInterface.cpp", "#include <linux/hidraw.h>", false},
        {"app/controls/vxUsbInterfaceManager.cpp", "#include <libudev.h>", false},
        {"app/multiplayer/zarnNetwork.cpp", "#include <enet/enet.h>", false},
        {"app/core/zarnApplication.cpp", "#include \"engine/core/simApplication.h\"", true},
        {"app/core/zarnApplication.cpp", "#include <gtk/gtk.h>", false},
        {"installer/gtk/installerWindow.cpp", "#include <gtk/gtk.h>", true},
        {"usbscope/gtk/scopeWindow.cpp", "#include <gtk/gtk.h>", true},
        {"installer/installerPackage.cpp", "#include <gtk/gtk.h>", false},
        {"usbscope/gtk/scopeWindow.cpp", "#include <SDL.h>", false},
        {"engine/core/utils.cpp", "// #include <SDL.h> is not an include", true},
    };
    for (const auto& c : cases) {
        std::string header = includedName(c.line);
        bool allowed = header.empty() || violation(c.path, header).empty();
        EXPECT_EQ(allowed, c.allowed) << c.path << ": " << c.line;
    }
}

TEST(Layering, SourceTreeKeepsItsLayers) {
    int filesRead = 0;
    std::vector<finding> found = scanTree(CORVANE_SOURCE_DIR, filesRead);
    EXPECT_GT(filesRead, 300);  // the whole tree was read, not an empty folder
    for (const auto& f : found) ADD_FAILURE() << f.path << ":" << f.line << " includes " << f.header << ": " << f.reason;
    EXPECT_TRUE(found.empty());
}

namespace {

// Whether a line of code (its comment cut off) passes an untyped pointer: `void*`, `void *`
// or `void* const`, but not a function returning or taking nothing.
bool passesUntypedPointer(const std::string& line) {
    std::string code = line.substr(0, line.find("//"));
    for (size_t at = code.find("void"); at != std::string::npos; at = code.find("void", at + 4)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_')) continue;
        size_t next = code.find_first_not_of(" \t", at + 4);
        if (next != std::string::npos && code[next] == '*') return true;
    }
    return false;
}

}  // namespace

TEST(Layering, UntypedPointerRuleCatchesEachSpelling) {
    struct ruleCase {
        const char* line;
        bool untyped;
    };
    const ruleCase cases[] = {
        {"    virtual void* findElement(const std::string& name) = 0;", true},
        {"    virtual void setVisible(void *element, bool visible) {}", true},
        {"    virtual void render() {}", false},
        {"    virtual void drawElement(simGuiElement* element) {}", false},
        {"    std::function<void()> createSite;  // no void* here", false},
        {"    avoid* notAVoid;", false},
    };
    for (const auto& c : cases) EXPECT_EQ(passesUntypedPointer(c.line), c.untyped) << c.line;
}

// The interfaces through which a lower layer calls a higher one name the types they pass
// (declared only), so that no call needs a cast to find out what it was given.
TEST(Layering, ServiceInterfacesPassNoUntypedPointers) {
    for (const char* header : {"engine/core/simEngineServices.h", "app/core/zarnApplicationServices.h"}) {
        std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/" + header);
        ASSERT_TRUE(in.good()) << header;
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            if (passesUntypedPointer(text)) ADD_FAILURE() << header << ":" << number << ": " << text;
        }
        EXPECT_GT(number, 20) << header;
    }
}
