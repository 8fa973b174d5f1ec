// The join-session dialog: the sessions a search found as a tree (the local branch, and the
// internet branch by region), the details of the selected one, and the join with its version
// check and password prompt.
#include "app/multiplayer/zarnJoinSessionDialog.h"

#include <lua.hpp>

#include <cstdio>

#include "app/core/zarnApplication.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "app/multiplayer/zarnSessionApplication.h"
#include "engine/core/simOptions.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/simVersion.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simFont.h"
#include "engine/scene/simTexture.h"

namespace {

const char* const regions[] = {"Europe", "North America", "South America", "Australia",
                               "Africa", "Russia",        "Asia",          "Other"};

simGuiTreeViewBox* tree() { return dynamic_cast<simGuiTreeViewBox*>(guiElement("tree_sessionsFound")); }
std::string text(const char* key) { return zarnApplication::getText(key); }

// The text broken at blanks into lines no wider than the label (in its own font); a word wider
// than the label stands on a line of its own.
std::string wrapToLabel(const std::string& text, simGuiElement& label) {
    simFont* font = g_guiManager ? g_guiManager->getFont("simGuiFontId_main") : nullptr;
    if (!font) return text;
    auto width = [font](const std::string& s) {
        gfxRect r;
        font->getTextRect(s, -1, r);
        return int(r.right - r.left);
    };
    const int room = label.getWidth() - 4;
    std::string out, line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        if (!line.empty() && width(line + " " + word) > room) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char ch : text) {
        if (ch == ' ') {
            flushWord();
        } else if (ch == '\n') {
            flushWord();
            out += line + "\n";
            line.clear();
        } else {
            word += ch;
        }
    }
    flushWord();
    return out + line;
}

simTexture* icon(const std::string& name) {
    simResource* r = g_resources ? g_resources->getResource(name, false) : nullptr;
    return dynamic_cast<simTexture*>(r);
}

simGuiTreeViewBoxItem* addItem(simGuiTreeViewBoxItem* parent, const std::string& label, const std::string& image) {
    simGuiTreeViewBox* t = tree();
    return parent->addChild(new simGuiTreeViewBoxItem(label, icon(image), false, t));
}

bool masterUp() {
    auto* mc = g_zarnNetwork ? dynamic_cast<zarnNetworkMasterClient*>(g_zarnNetwork->masterClient) : nullptr;
    return mc && mc->isConnected();
}

// The found session of the selected row; root, region and message items name none.
zarnNetworkRemoteServer* selectedSession() {
    simGuiTreeViewBox* t = tree();
    simGuiTreeViewBoxItem* item = t ? t->getSelectedItem(true, true) : nullptr;
    if (!item || item->data[0].kind != zarnJoinSessionDialog::sessionRowKind || !g_zarnNetwork) return nullptr;
    return g_zarnNetwork->getFoundSession(item->id);
}

void connect(zarnNetworkRemoteServer& session) {
    if (!g_zarnNetwork) return;
    if (g_zarnApplication)
        g_zarnApplication->addMessage(
            simMessageLogEntry(text("gui_multiplayer_attemptingConnection") + session.address + "...", 3));
    if (!g_zarnNetwork->getClient())
        g_zarnNetwork->createClient(uint16_t(g_options ? g_options->multiplayer_clientPort : 9002));
    // The copy keeps the session while the join runs (a search may replace the list).
    zarnNetworkRemoteServer chosen = session;
    if (zarnNetworkClient* c = g_zarnNetwork->getClient()) c->connectToServer(chosen, 5000.0f);
}

template <void (*step)()>
int run(lua_State*) {
    step();
    return 0;
}

void createSession() {
    if (g_zarnNetwork) g_zarnNetwork->disconnect();
    if (g_resources) g_resources->destroyCollection("menu_joinMultiplayerSession");
    if (g_scriptManager) g_scriptManager->callGlobalFunction("func_multiplayer_createSession", {});
}

void passwordCancel() {
    if (g_resources) g_resources->destroyCollection("menu_multiplayerPassword");
    // A connection that waited for the password is let go (the join dialog's search client
    // goes with it; the next join makes one).
    zarnNetworkClient* c = g_zarnNetwork ? g_zarnNetwork->getClient() : nullptr;
    if (c && c->connected && !c->getLocalUser() && !g_zarnNetwork->getServer()) g_zarnNetwork->disconnect();
}

// The close button: the dialog goes, and the client made for the search with it.
void close() {
    if (g_resources) g_resources->destroyCollection("menu_joinMultiplayerSession");
    if (g_zarnNetwork && !g_zarnNetwork->getServer() && g_zarnNetwork->getClient() && !g_zarnNetwork->getClient()->connected)
        g_zarnNetwork->disconnect();
}

const simScriptFunction joinFunctions[] = {
    {"func_joinMultiplayerSession_init", &run<&zarnJoinSessionDialog::refresh>, 0},
    {"func_joinMultiplayerSession_refresh", &run<&zarnJoinSessionDialog::refresh>, 0},
    {"func_joinMultiplayerSession_sessionSelected", &run<&zarnJoinSessionDialog::showDetails>, 0},
    {"func_joinMultiplayerSession_joinSession", &run<&zarnJoinSessionDialog::join>, 0},
    {"func_joinMultiplayerSession_createSession", &run<&createSession>, 0},
    {"func_multiplayerPassword_join", &run<&zarnJoinSessionDialog::passwordJoin>, 0},
    {"func_multiplayerPassword_cancel", &run<&passwordCancel>, 0},
    {"func_joinMultiplayerSession_close", &run<&close>, 0},
};

}  // namespace

namespace zarnJoinSessionDialog {

void registerFunctions() { simRegisterScriptFunctions(joinFunctions); }

std::string details(const zarnNetworkRemoteServer& s) {
    const zarnSessionInfo& i = s.info;
    char line[1024];
    std::snprintf(line, sizeof line,
                  "Session name: %s\nSession type: %s\nProgram version: %s\nFlying on: %s\n\nCurrent pilots: %d/%d\n%s",
                  i.sessionName.c_str(), i.sessionType.c_str(), i.version.c_str(), i.flyingSite.c_str(),
                  int(i.currentUsers), int(i.maxUsers), i.passwordProtected ? "Password protected" : "");
    return line;
}

std::string regionOf(const std::string& location) {
    for (int r = 0; r < 7; ++r)
        if (location == regions[r]) return regions[r];
    return "Other";
}

std::string rowText(const zarnNetworkRemoteServer& s) {
    if (s.isLocal) return s.info.sessionName + " (" + s.address + ")";
    return s.info.sessionName + " (" + s.address + ":" + std::to_string(s.port) + ")";
}

void buildTree() {
    simGuiTreeViewBox* t = tree();
    if (!t || !g_zarnNetwork) return;
    t->clear();
    t->iconSize = 20;
    simGuiTreeViewBoxItem* local = addItem(t->root, text("gui_multiplayer_localSessions"), "multiplayer_session_local.bmp");
    simGuiTreeViewBoxItem* internet =
        addItem(t->root, text("gui_multiplayer_internetSessions"), "multiplayer_session_remote.bmp");
    bool up = masterUp();
    const auto& found = g_zarnNetwork->foundSessions;
    // A search that could not open its port found nothing because it could not look: the row
    // says which port and how to choose another.
    zarnNetworkClient* c = g_zarnNetwork->getClient();
    const bool portFailed = c && !c->getPeer();
    if (found.empty()) {
        addItem(internet, text(up ? "gui_multiplayer_noSessionsFound" : "multiplayer_noMasterServer"), "");
        addItem(local, portFailed ? zarnNetwork::portInUseText(c->localPort) : text("gui_multiplayer_noSessionsFound"), "");
        // The advice in full where there is room for it: the details beside the list.
        if (portFailed)
            if (simGuiElement* label = guiElement("label_sessionDetails")) {
                std::string advice;
                for (const std::string& line : zarnNetwork::portInUseAdvice(c->localPort))
                    advice += (advice.empty() ? "" : "\n\n") + line;
                label->setText(wrapToLabel(advice, *label));
            }
        return;
    }
    simGuiTreeViewBoxItem* regionItems[8] = {};
    if (up)
        for (int r = 0; r < 8; ++r) regionItems[r] = addItem(internet, regions[r], "multiplayer_session_world.bmp");
    else
        addItem(internet, text("multiplayer_noMasterServer"), "");
    for (size_t i = 0; i < found.size(); ++i) {
        const zarnNetworkRemoteServer& s = *found[i];
        const std::string& type = s.info.sessionType;
        std::string image = type != "Standard free-flight" && type != zarnSessionInfo::awaiting
                                ? "icon_competition.bmp"
                                : (s.isLocal ? "multiplayer_session_local.bmp" : "multiplayer_session_remote.bmp");
        simGuiTreeViewBoxItem* parent = local;
        if (!s.isLocal) {
            if (!up) continue;
            std::string region = regionOf(s.info.location);
            for (int r = 0; r < 8; ++r)
                if (region == regions[r]) parent = regionItems[r];
        }
        simGuiTreeViewBoxItem* row = addItem(parent, rowText(s), image);
        row->id = int(i);
        row->data[0].kind = sessionRowKind;
    }
}

void refresh() {
    simGuiElement* label = guiElement("label_sessionDetails");
    if (!label || !g_zarnNetwork) return;
    label->setText(text("gui_menu_multiplayer_pleaseSelectSession"));
    zarnSessionApplication* app = g_zarnNetwork->getApplication();
    app->showWaitNotice(text("gui_multiplayer_searchingForSessions"), text("gui_multiplayer_pleaseWaitSearchingSessions"),
                        "session_search_progress");
    g_zarnNetwork->searchForSessions(searchTimeMs, true, true, true);
    app->closeWaitNotice();
    buildTree();
}

void refreshRows() {
    simGuiTreeViewBox* t = tree();
    if (!t || !g_zarnNetwork) return;
    simGuiTreeViewBoxItem* selected = t->getSelectedItem(true, true);
    std::vector<simGuiTreeViewBoxItem*> rows;
    if (simGuiTreeViewBoxItem* local = t->findItem(text("gui_multiplayer_localSessions")))
        for (auto* c : local->children) rows.push_back(c);
    if (simGuiTreeViewBoxItem* internet = t->findItem(text("gui_multiplayer_internetSessions")))
        for (auto* region : internet->children)
            for (auto* c : region->children) rows.push_back(c);
    for (simGuiTreeViewBoxItem* row : rows) {
        if (row->data[0].kind != sessionRowKind) continue;
        zarnNetworkRemoteServer* s = g_zarnNetwork->getFoundSession(row->id);
        if (!s) continue;
        row->text = rowText(*s);
        if (row == selected)
            if (simGuiElement* label = guiElement("label_sessionDetails")) label->setText(details(*s));
        if (s->info.passwordProtected) {
            row->image = icon("multiplayer_session_password.bmp");
            if (s->info.sessionType != "Standard free-flight") row->image = icon("icon_competition.bmp");
        }
    }
}

void showDetails() {
    simGuiElement* label = guiElement("label_sessionDetails");
    if (!label) return;
    label->setText(text("gui_menu_multiplayer_pleaseSelectSession"));
    if (zarnNetworkRemoteServer* s = selectedSession())
        label->setText(s->info.sessionName == text("gui_multiplayer_awaitingSessionInfo")
                           ? text("gui_multiplayer_awaitingSessionInfo")
                           : details(*s));
}

bool versionMatches(const std::string& versionText) {
    if (!g_application) return true;
    simVersion v;
    v.parse(versionText);
    return !v.differs(g_application->getVersion());
}

void join() {
    zarnNetworkRemoteServer* s = selectedSession();
    if (!s) return;
    if (!versionMatches(s->info.version)) {
        simGuiMessageBox::showWarningBox(text("gui_multiplayer_sessionVersionMismatch"), "currentWarningCollection");
        return;
    }
    if (s->info.passwordProtected) {
        if (!s->isLocal) {
            openPasswordPrompt();
            return;
        }
        // On the local network the host is asked first: a banned address, or a session that
        // has become full, is refused before the pilot types a password; when the host asks
        // for it, the prompt opens (zarnNetworkClient::onPasswordWanted).
        if (!g_zarnNetwork) return;
        if (!g_zarnNetwork->getClient())
            g_zarnNetwork->createClient(uint16_t(g_options ? g_options->multiplayer_clientPort : 9002));
        if (zarnNetworkClient* c = g_zarnNetwork->getClient()) {
            c->setJoinPassword(std::string());
            c->askPasswordWhenWanted = true;
        }
    }
    connect(*s);
}

void openPasswordPrompt() {
    if (g_scriptManager) g_scriptManager->executeFile("GUI/scripts/menus", "multiplayerPassword.sim", 0);
    // The typed password is shown as stars, not as typed.
    if (auto* box = dynamic_cast<simGuiEditBox*>(guiElement("edit_password"))) box->masked = true;
}

void passwordJoin() {
    simGuiElement* box = guiElement("edit_password");
    zarnNetworkRemoteServer* s = selectedSession();
    if (!box || !s || !g_zarnNetwork) return;
    // The host checks the typed password (this program never holds the session's own).
    std::string typed = box->getText();
    if (g_resources) g_resources->destroyCollection("menu_multiplayerPassword");
    // The host asked for it on a connection that still waits: the answer goes there.
    if (zarnNetworkClient* c = g_zarnNetwork->getClient())
        if (c->answerPendingChallenge(typed)) return;
    if (!g_zarnNetwork->getClient())
        g_zarnNetwork->createClient(uint16_t(g_options ? g_options->multiplayer_clientPort : 9002));
    if (zarnNetworkClient* c = g_zarnNetwork->getClient()) {
        c->setJoinPassword(typed);
        c->askPasswordWhenWanted = false;
    }
    connect(*s);
}

}  // namespace zarnJoinSessionDialog
