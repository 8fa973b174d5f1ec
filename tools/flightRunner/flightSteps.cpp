/*
 * Carries out a script of pilot actions on the program's dialogs, menus and chat, one step a line,
 * as the run's clock moves on. The constructor keeps the lines that hold a step, and each call of
 * advance() runs as many of them in order as it can, stopping at a wait or await that is not over
 * yet. Waits are measured on the time handed to advance(), awaits poll _condition(), and the other
 * verbs act at once through _run(). The first step that fails, or a quit, ends the script for
 * good. dialogRows() turns what the dialogs show into text, which the dump step writes to the log.
 */
#include "tools/flightRunner/flightSteps.h"

#include <cstdlib>
#include <sstream>

#include "app/core/zarnMainMenu.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/multiplayer/zarnNetworkUser.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "platform/files/platformFiles.h"

namespace {

// Counted in the milliseconds given to advance(), so on a manual clock this is simulated time.
const double awaitLimitMs = 60000;

// Null when there is no GUI manager; the callers' dynamic_cast passes a null on, so one test
// covers both a missing element and one of another type.
simGuiElement* element(const std::string& name) { return g_guiManager ? g_guiManager->getElement(name) : nullptr; }

zarnNetworkClient* sessionClient() { return g_zarnNetwork ? g_zarnNetwork->getClient() : nullptr; }

// Keeps an entry of several lines on one line of the dump, so that each line there stays one row.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = '|';
    return text;
}

// Parents come before their children, two spaces deeper per level. The item passed in is not
// written itself, which keeps the tree's root out of the dump.
void treeRows(const simGuiTreeViewBoxItem* item, int depth, std::string& out) {
    for (const simGuiTreeViewBoxItem* child : item->children) {
        out += "session tree: " + std::string(size_t(depth) * 2, ' ') + child->text + "\n";
        treeRows(child, depth + 1, out);
    }
}

// Splits "row list_users  Ann B" into "row" and "list_users  Ann B". Only spaces separate, and
// those at the end stay in the rest. The rest is cleared before the text is read, so the two must
// be different strings.
std::string firstWord(const std::string& text, std::string& rest) {
    rest.clear();
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::string();
    size_t end = text.find(' ', start);
    if (end == std::string::npos) return text.substr(start);
    size_t after = text.find_first_not_of(' ', end);
    if (after != std::string::npos) rest = text.substr(after);
    return text.substr(start, end - start);
}

}  // namespace

flightSteps::flightSteps(const std::string& script, const std::string& shotPrefix) : prefix(shotPrefix) {
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        // A script with CRLF line ends would otherwise carry the '\r' into names and values, and
        // no element would match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == '#') continue;
        lines.push_back(line.substr(start));
    }
}

std::string flightSteps::dialogRows() {
    std::string out;
    if (auto* tree = dynamic_cast<simGuiTreeViewBox*>(element("tree_sessionsFound")))
        if (tree->root) treeRows(tree->root, 0, out);
    if (simGuiElement* details = element("label_sessionDetails"))
        out += "session details: " + oneLine(details->getText()) + "\n";
    if (auto* users = dynamic_cast<simGuiListBox*>(element("list_users")))
        for (int i = 0; i < users->getTextCount(); ++i) out += "users row: " + oneLine(users->rows[size_t(i)]) + "\n";
    if (auto* banned = dynamic_cast<simGuiListBox*>(element("list_bannedUsers")))
        for (int i = 0; i < banned->getTextCount(); ++i) out += "banned row: " + banned->rows[size_t(i)] + "\n";
    if (element("menu_multiplayerPassword")) out += "password prompt: open\n";
    for (const char* button : {"button_kick", "button_banUser", "button_unbanUser"})
        if (simGuiElement* b = element(button)) out += std::string(button) + (b->isEnabled() ? ": enabled\n" : ": disabled\n");
    // The main menu's session entries as the pilot finds them.
    for (const char* key : {"gui_menu_multiplayer_createSession", "gui_menu_multiplayer_joinSession",
                            "gui_menu_multiplayer_disconnect", "gui_menu_multiplayer_viewUserInfo",
                            "gui_menu_multiplayer_spectate"})
        if (simGuiMenuBarItem* item = zarnMainMenu::findEntry(key))
            out += "menu " + std::string(key) + ": " + (item->enabled ? "enabled" : "disabled") + " \"" +
                   item->getText() + "\"\n";
    return out;
}

// Tests the state once without waiting. An unknown condition is simply false, so an await on a
// misspelt one runs until the time limit. Numbers go through atoi, which reads text without digits
// as 0.
bool flightSteps::_condition(const std::string& text) const {
    std::string rest;
    const std::string what = firstWord(text, rest);
    zarnNetworkClient* c = sessionClient();
    if (what == "users") {
        if (!c || !c->connected || !c->getLocalUser()) return false;
        return int(c->getUsers().size()) == std::atoi(rest.c_str());
    }
    if (what == "spectating") {
        zarnNetworkUser* local = c ? c->getLocalUser() : nullptr;
        return local && local->spectating == (std::atoi(rest.c_str()) != 0);
    }
    if (what == "banned") {
        zarnNetworkServer* s = g_zarnNetwork ? g_zarnNetwork->getServer() : nullptr;
        return s && int(s->banList.size()) == std::atoi(rest.c_str());
    }
    // Also true when there is no client at all, so it holds before a session was ever joined.
    if (what == "disconnected") return !c || !c->connected;
    // Searches the whole message log for a part of the text, so a message from before the await
    // counts too.
    if (what == "heard") {
        for (int i = 0; g_application && i < g_application->getMessageCount(); ++i)
            if (const simMessageLogEntry* m = g_application->getMessage(i))
                if (m->text.find(rest) != std::string::npos) return true;
        return false;
    }
    if (what == "log") {
        std::string log;
        return g_console && platformFiles::readFile(g_console->getPath(), log) && log.find(rest) != std::string::npos;
    }
    if (what == "element") return element(rest) != nullptr;
    return false;
}

// Most verbs take a name and a value; session, say and dump use the whole rest, since their text
// may hold spaces. False means the step failed, also for an unknown verb.
bool flightSteps::_run(const std::string& verb, const std::string& rest) {
    std::string value;
    const std::string name = firstWord(rest, value);
    if (verb == "call") return g_scriptManager && g_scriptManager->callGlobalFunction(name, {});
    if (verb == "text" || verb == "value") {
        simGuiElement* e = element(name);
        if (!e) return false;
        if (verb == "text") e->setText(value);
        else e->setValue(float(std::atof(value.c_str())));
        return true;
    }
    if (verb == "choose") {
        auto* combo = dynamic_cast<simGuiComboBox*>(element(name));
        return combo && combo->selectItem(value, false) >= 0;
    }
    if (verb == "session") {
        auto* tree = dynamic_cast<simGuiTreeViewBox*>(element("tree_sessionsFound"));
        if (!tree || !tree->root) return false;
        std::vector<simGuiTreeViewBoxItem*> pending(tree->root->children.begin(), tree->root->children.end());
        // Walks the tree with a stack taken from its end, so of several matches under one parent
        // the last is found first. Only an item without children can match, by the beginning of
        // its text; a group is just searched through.
        while (!pending.empty()) {
            simGuiTreeViewBoxItem* item = pending.back();
            pending.pop_back();
            if (item->text.compare(0, rest.size(), rest) == 0 && item->children.empty()) {
                tree->setSelectedItem(item, true, true);
                return true;
            }
            pending.insert(pending.end(), item->children.begin(), item->children.end());
        }
        return false;
    }
    if (verb == "row") {
        auto* list = dynamic_cast<simGuiListBox*>(element(name));
        if (!list) return false;
        // A row matches by its item data, its full text or its first line alone, so a script can
        // name a row of several lines by the first.
        for (int i = 0; i < list->getTextCount(); ++i)
            if (list->getItemData(i).text == value || list->rows[size_t(i)] == value ||
                list->rows[size_t(i)].substr(0, list->rows[size_t(i)].find('\n')) == value) {
                list->setSelectedIndex(i);
                return true;
            }
        return false;
    }
    if (verb == "say") {
        if (!g_application) return false;
        g_application->onTextEntered(simMessageLogEntry(rest, 2));
        return true;
    }
    if (verb == "dump") {
        simLog("Dialog rows " + rest + ":\n" + dialogRows() + "-- end of dialog rows\n");
        return true;
    }
    if (verb == "shot") {
        if (!g_graphics || !g_graphics->renderer || !g_application) return false;
        // The frame as it is now (the run may draw only every few frames).
        g_application->redraw();
        g_graphics->renderer->captureScreenshot(prefix + name + ".bmp");
        // With a second word, the element's place and size go to the log, so that it can be found
        // in the picture.
        if (simGuiElement* e = value.empty() ? nullptr : element(value))
            simLog("Flight shot " + name + ": " + std::to_string(e->getX()) + " " + std::to_string(e->getY()) + " " +
                   std::to_string(e->getWidth()) + " " + std::to_string(e->getHeight()) + "\n");
        return true;
    }
    if (verb == "menu") {
        // Without a key every menu closes, as a click beside them does.
        if (name.empty()) {
            auto* bar = dynamic_cast<simGuiMenuBar*>(element("mainMenuBar"));
            if (bar) bar->closeAll();
            return bar != nullptr;
        }
        simGuiMenuBarItem* item = zarnMainMenu::findEntry(name);
        if (!item) return false;
        item->open();
        // The item's own state decides, so an entry that did not open fails the step.
        return item->isOpen;
    }
    if (verb == "quit") {
        quit = true;
        return true;
    }
    return false;
}

void flightSteps::advance(double ms) {
    while (next < lines.size() && !failure && !quit) {
        std::string rest;
        const std::string verb = firstWord(lines[next], rest);
        if (verb == "wait") {
            // A negative holdUntil means no wait is running. "wait 1.5" first met at 2000 ms sets
            // it to 3500; later calls return until then, and it is reset so that the next wait
            // counts from its own start.
            if (holdUntil < 0) holdUntil = ms + std::atof(rest.c_str()) * 1000.0;
            if (ms < holdUntil) return;
            holdUntil = -1;
            ++next;
            continue;
        }
        if (verb == "await") {
            bool due = true;
            // The log condition reads the whole file, so it is tried at most once in 200 ms;
            // between tries the time limit still counts.
            if (rest.compare(0, 4, "log ") == 0) {
                due = ms - lastLogRead >= 200;
                if (due) lastLogRead = ms;
            }
            if (due && _condition(rest)) {
                awaitSince = -1;
                ++next;
                continue;
            }
            // Set at the first unfulfilled look: an await begun at 5000 ms fails at 65000. The
            // condition is tested before the limit, so one fulfilled by that last call still
            // passes.
            if (awaitSince < 0) awaitSince = ms;
            if (ms - awaitSince < awaitLimitMs) return;
            simLog("Flight step failed: " + lines[next] + " (not reached in a minute)\n");
            failure = true;
            return;
        }
        // Logged before the step runs, so its own log lines follow it.
        simLog("Flight step: " + lines[next] + "\n");
        if (!_run(verb, rest)) {
            simLog("Flight step failed: " + lines[next] + "\n");
            // next stays on the failed line, and the loop's condition keeps later calls from
            // trying it again.
            failure = true;
            return;
        }
        ++next;
    }
}
