/*
 * Sends log text to the diagnostic file and, if wanted, to standard output. The free functions
 * reach the current console through g_console and drop the text when there is none. The print
 * overloads turn their value into text and pass it to _write, which also tracks whether the last
 * text ended a line, the state simLogLine relies on.
 */
#include "engine/core/simConsole.h"

#include "engine/core/simApplication.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/utils.h"

simConsole* g_console = nullptr;

void simLog(const std::string& text) {
    if (g_console) g_console->print(text);
}

void simLogLine(const std::string& line) {
    if (!g_console) return;
    // After "Loading..." without a line end, logging "done" writes a line end first, so "done"
    // gets its own line.
    g_console->print(g_console->atLineStart() ? line + "\n" : "\n" + line + "\n");
}

simConsole::simConsole(bool show, const std::string& fileName) : showWindow(show) {
    // Set first, so simLog already works during the rest of construction. The banner below reaches
    // only the window, because the file is not open yet.
    g_console = this;
    print("============================\n");
    print("Debug Console Log Started\n");
    print(utils::getDate() + " " + utils::getTime() + "\n");
    print("============================\n\n");

    std::string settings = g_application ? g_application->getSettingsFolder() : std::string();
    path = settings + "/" + fileName;
    // Mode "w" discards the log of the previous run. If opening fails, file stays null and later
    // texts go to the window only.
    file = std::fopen(path.c_str(), "w");
    if (!file) {
        print("ERROR:simConsole:error opening diagnostic file: " + path + "\n");
    }

    print("Application information:\n");
    print("version: ");
    print(g_application ? g_application->getVersion().toText() : std::string());
    print("\n");
    print("diagnostic: " + path + "\n");
    print("application: " + (g_application ? g_application->getProgramFolder() : std::string()) + "\n");
    print("settings: " + settings + "\n");
    print("============================\n\n");
}

simConsole::~simConsole() {
    printWindowOnly("[~simConsole-");
    // Cleared before the file is closed, so simLog calls from here on do nothing.
    g_console = nullptr;
    if (file) {
        std::fflush(file);
        std::fclose(file);
        file = nullptr;
    }
    printWindowOnly("~simConsole]");
}

void simConsole::printWindowOnly(const std::string& text) {
    if (showWindow) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

void simConsole::_write(const std::string& text) {
    // An empty text leaves the line state as it was.
    if (!text.empty()) lineStart = text.back() == '\n';
    printWindowOnly(text);
    if (file) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
    }
}

void simConsole::print(const char* text) { _write(text ? text : ""); }
void simConsole::print(const std::string& text) { _write(text); }
void simConsole::print(float value) { _write(utils::toText(value)); }
void simConsole::print(double value) { _write(utils::toText(value)); }
void simConsole::print(int value) { _write(utils::toText(value)); }
void simConsole::print(float x, float y) { _write(utils::toText(x, y)); }

void simConsole::drawDebugLine(const std::string& label, int x, int y, int width, int height) {
    if (g_services.gui) g_services.gui->drawDebugLine(label, x, y, width, height);
}
