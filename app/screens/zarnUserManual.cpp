#include "app/screens/zarnUserManual.h"

#include <lua.hpp>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>

#include "app/core/zarnApplication.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptArguments.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/simUpdateFunction.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simWindow.h"
#include "platform/shell/platformShell.h"
#include "platform/window/platformWindow.h"

namespace zarnUserManual {

namespace {

const char* const documentExtensions[] = {"html", "htm", "pdf", "txt"};

std::string realPath(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The page as it may appear in a log line: control bytes shown as '?'.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// A text field of the table currentLanguage; empty (and reported) when it is not a text.
std::string languageField(const char* field) {
    if (!g_scriptManager) return std::string();
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    lua_getglobal(L, "currentLanguage");
    std::string value;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, field);
        if (lua_type(L, -1) == LUA_TSTRING) value = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    if (value.empty()) simLogLine(std::string("ERROR (zarnUserManual::languageField): currentLanguage.") + field + " is not a text");
    return value;
}

bool fullscreen() { return g_graphics && g_graphics->window && g_graphics->window->isFullscreen(); }

void askForWindowedMode(const std::string& yesSource) {
    simGuiMessageBox::showMessageBox(nullptr, "Go to windowed mode?",
                                     "In order to view the user manual you must be in windowed mode.\n"
                                     "Do you wish to change to windowed mode now?",
                                     nullptr, zarnApplication::getText("common_yes"), yesSource,
                                     zarnApplication::getText("common_no"),
                                     "destroyCollection(\"currentMessageBoxCollection\")", "", "",
                                     "currentMessageBoxCollection");
}

void showNotFoundBox() {
    simGuiMessageBox::showErrorBox(
        "Corvane was unable to find the user documentation on your computer.\n\n"
        "You can download the documentation from the downloads section of the Corvane web site, "
        "https://www.corvane.example/downloads.",
        false, "currentErrorCollection");
}

// Without a viewer nothing else would show: the pilot is told where the manual is.
void showNoViewerBox(const std::string& path) {
    simGuiMessageBox::showErrorBox("Corvane could not open the user manual: no program to show it was found "
                                   "on this computer.\n\nThe manual is the file " + path + ".",
                                   false, "currentErrorCollection");
}

// The openers started and not yet ended, with the document each was given. The opener starts
// the viewer and reports by its exit status whether it could: 2 the document is missing, 3 no
// program on this computer shows documents of its kind.
struct startedOpener {
    pid_t process;
    std::string path;
};
std::vector<startedOpener> runningOpeners;

void checkOpeners(simFunctionArguments*) {
    std::vector<startedOpener> ended;
    for (auto it = runningOpeners.begin(); it != runningOpeners.end();) {
        int status = 0;
        if (!platformShell::hasEnded(it->process, status)) {
            ++it;
            continue;
        }
        if (status == 2) {
            simLogLine("ERROR (zarnUserManual::openDocument): xdg-open did not find " + it->path);
            showNotFoundBox();
        } else if (status == 3) {
            simLogLine("ERROR (zarnUserManual::openDocument): xdg-open found no program to show " + it->path +
                       " (exit status 3)");
            showNoViewerBox(it->path);
        } else if (status != 0) {
            simLogLine("ERROR (zarnUserManual::openDocument): xdg-open could not show " + it->path + " (exit status " +
                       std::to_string(status) + ")");
        }
        it = runningOpeners.erase(it);
    }
    if (runningOpeners.empty() && g_application)
        if (simUpdateFunction* watch = g_application->findUpdateFunction(&checkOpeners)) watch->safeDelete();
}

// Keeps an eye on the started opener from the main loop: its exit status is looked at once it
// ends, and a failure is told to the pilot.
void watchOpener(pid_t process, const std::string& path) {
    if (!g_application) {
        platformShell::reapInBackground(process);
        return;
    }
    if (!g_application->findUpdateFunction(&checkOpeners)) {
        // Openers left by an application that has ended are only collected.
        for (const startedOpener& left : runningOpeners) platformShell::reapInBackground(left.process);
        runningOpeners.clear();
        // The watch belongs to no screen: closing the dialog whose help button was pressed
        // leaves it running.
        const std::string remembered = g_resources ? g_resources->getCurrentCollection() : std::string();
        if (g_resources) g_resources->setCurrentCollection("general");
        g_application->addUpdateFunction(new simUpdateFunction(&checkOpeners, 0, nullptr));
        if (g_resources) g_resources->setCurrentCollection(remembered);
    }
    runningOpeners.push_back({process, path});
}

// Opens the document below "resources/manual/": the window leaves full screen first, then the
// desktop's viewer starts with the document's path as its one argument.
void openDocument(const std::string& relative) {
    if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection");
    if (g_graphics && g_graphics->window) {
        g_graphics->window->setFullscreen(false);
        g_graphics->window->applyChanges();
    }
    // The simulator's window goes to the bottom of the window order, so that the viewer opens
    // in front of it (where the window system allows it; the log says when it does not).
    platformWindow* window = g_application ? g_application->getWindow() : nullptr;
    if (window && !window->lowerToBottom())
        simLogLine("zarnUserManual::openDocument: the window system cannot put the simulator's window behind others");
    const std::string programFolder = g_application ? g_application->getProgramFolder() : std::string();
    bool missing = false;
    const std::string path = resolvePage(programFolder, relative, missing);
    if (path.empty()) {
        if (missing) {
            showNotFoundBox();
        } else {
            simLogLine("ERROR (zarnUserManual::openDocument): the manual page \"" + printable(relative) +
                       "\" is refused: it is not a document inside the manual folder");
        }
        return;
    }
    const std::string opener = platformShell::findProgram("xdg-open");
    std::string error = opener.empty() ? std::string("xdg-open is not installed") : std::string();
    pid_t process = 0;
    if (opener.empty() || !platformShell::startProgram(opener, {path}, error, &process)) {
        simLogLine("ERROR (zarnUserManual::openDocument): the manual viewer could not be started: " + error);
        showNoViewerBox(path);
        return;
    }
    watchOpener(process, path);
}

// The page: the last Lua argument.
std::string pageArgument(lua_State* L) {
    simScriptArguments args(L, lua_gettop(L));
    return args.count() > 0 && args.isString(args.count() - 1) ? args.getString(args.count() - 1) : std::string();
}

int userManual(lua_State*) {
    if (fullscreen()) askForWindowedMode("func_userManualConfirmed()");
    else openDocument(languageField("userManualStart"));
    return 0;
}

int userManualConfirmed(lua_State*) {
    openDocument(languageField("userManualStart"));
    return 0;
}

int openManualPage(lua_State* L) {
    const std::string page = pageArgument(L);
    // The page goes into the Yes button's line of Lua as a quoted literal, never as code.
    if (fullscreen()) askForWindowedMode("func_openManualPageConfirmed(" + simScriptManager::quoteText(page) + ")");
    else openDocument(languageField("userManualRoot") + page);
    return 0;
}

int openManualPageConfirmed(lua_State* L) {
    openDocument(languageField("userManualRoot") + pageArgument(L));
    return 0;
}

const simScriptFunction table[] = {
    {"func_menu_userManual", &userManual, 2},
    {"func_userManualConfirmed", &userManualConfirmed, 0},
    {"func_openManualPage", &openManualPage, 1},
    {"func_openManualPageConfirmed", &openManualPageConfirmed, 1},
};

}  // namespace

bool isAcceptablePage(const std::string& relative) {
    if (relative.empty() || relative[0] == '/') return false;
    if (relative.find('\\') != std::string::npos) return false;
    for (char c : relative)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    // ".." as a whole part of the path.
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string resolvePage(const std::string& programFolder, const std::string& relative, bool& missing) {
    missing = false;
    if (!isAcceptablePage(relative)) return std::string();
    const std::string folder = realPath(programFolder + "/resources/manual");
    if (folder.empty()) {
        missing = true;
        return std::string();
    }
    const std::string full = programFolder + "/resources/manual/" + relative;
    struct stat info;
    if (::lstat(full.c_str(), &info) != 0) {
        missing = true;
        return std::string();
    }
    const std::string resolved = realPath(full);
    if (resolved.empty() || resolved.compare(0, folder.size() + 1, folder + "/") != 0) return std::string();
    if (::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
    const size_t dot = resolved.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : resolved.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* allowed : documentExtensions)
        if (extension == allowed) return resolved;
    return std::string();
}

std::vector<simScriptFunction> menuFunctions() { return {std::begin(table), std::end(table)}; }

}  // namespace zarnUserManual
