// The session users dialog: the pilots with their model preview, state, role and ping, and on
// the host the banned addresses with kick, ban and unban. Also the menu's spectate and leave.
#include "app/multiplayer/zarnUsersDialog.h"

#include <lua.hpp>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnApplicationServices.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/multiplayer/zarnNetworkUser.h"
#include "app/multiplayer/zarnSessionApplication.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiListBox.h"
#include "engine/scene/simTexture.h"

namespace {

simGuiListBox* list(const char* name) { return dynamic_cast<simGuiListBox*>(guiElement(name)); }
zarnNetworkClient* client() { return g_zarnNetwork ? g_zarnNetwork->getClient() : nullptr; }
zarnNetworkServer* hostServer() { return g_zarnNetwork && client() ? g_zarnNetwork->getServer() : nullptr; }
void message(const std::string& text, int type) {
    if (g_zarnApplication) g_zarnApplication->addMessage(simMessageLogEntry(text, type));
}

// The picture of that name: the one loaded already, else loaded from the folder (or below it).
simTexture* picture(const std::string& folder, const std::string& name) {
    auto* t = dynamic_cast<simTexture*>(g_resources->getResource(name, false));
    if (!t && g_resources->loadResource(nullptr, folder, name, "noMipmaps | noCompression", false, true, 0))
        t = dynamic_cast<simTexture*>(g_resources->getResource(name, false));
    return t;
}

// A preview only for an installed model's name; a spectator, or a model without one, shows the
// unknown one (drawn with the program's other icons).
simTexture* preview(const zarnNetworkUser& u) {
    if (!g_resources) return nullptr;
    const std::string& model = u.modelSelection.modelName;
    simTexture* t = nullptr;
    if (!u.spectating && !model.empty() && g_zarnNetwork && g_zarnNetwork->getApplication()->isModelInstalled(model))
        t = picture("objects/aircraft", model + "_preview.bmp");
    return t ? t : picture("GUI/icons", "unknown_preview.bmp");
}

// The session user the users list's selection names: each row carries its user's address and
// port (pilot names need not be unique, and a peer may take the host's).
zarnNetworkUser* selectedUser() {
    simGuiListBox* users = list("list_users");
    zarnNetworkClient* c = client();
    if (!users || !c) return nullptr;
    int row = int(users->getValue());
    if (row < 0 || row >= users->getTextCount()) return nullptr;
    const std::string key = users->getItemData(row).text;
    for (const auto& u : c->getUsers())
        if (u->address.text() == key) return u.get();
    return nullptr;
}

// The key a row carries in its item data ("" for no such row).
std::string keyOfRow(const simGuiListBox& box, int row) {
    return row >= 0 && row < box.getTextCount() ? box.getItemData(row).text : std::string();
}

template <void (*step)()>
int usersRun(lua_State*) {
    step();
    return 0;
}

void toggleSpectate() {
    if (g_zarnServices.toggleSpectate) g_zarnServices.toggleSpectate();
}

void leave() {
    message(zarnApplication::getText("gui_multiplayer_disconnectedFromSession"), 0);
    if (g_zarnNetwork) g_zarnNetwork->requestDisconnect();
    if (g_resources) g_resources->destroyCollection("dialog_scoreboard");
    if (g_zarnNetwork) g_zarnNetwork->getApplication()->resetModes();
}

// The close button: the dialog's place (position and dock) is kept for the next time.
void finished() {
    if (auto* box = dynamic_cast<simGuiDialogBox*>(guiElement("dialog_networkUsers"))) {
        if (g_zarnOptions) {
            g_zarnOptions->default_sessionInfo_position.x = float(box->x);
            g_zarnOptions->default_sessionInfo_position.y = float(box->y);
            g_zarnOptions->default_sessionInfo_dockPosition = box->alignment;
        }
    }
    if (g_resources) g_resources->destroyCollection("menu_viewNetworkUserInfo");
}

const simScriptFunction usersFunctions[] = {
    {"func_multiplayer_toggleSpectate", &usersRun<&toggleSpectate>, 0},
    {"func_multiplayer_disconnect", &usersRun<&leave>, 0},
    {"func_multiplayer_viewUserInfo", &usersRun<&zarnUsersDialog::open>, 0},
    {"func_multiplayer_viewUserInfo_finished", &usersRun<&finished>, 0},
    {"func_multiplayer_viewUserInfo_kickUser", &usersRun<&zarnUsersDialog::kickSelected>, 0},
    {"func_multiplayer_viewUserInfo_banUser", &usersRun<&zarnUsersDialog::banSelected>, 0},
    {"func_multiplayer_viewUserInfo_unbanUser", &usersRun<&zarnUsersDialog::unbanSelected>, 0},
};

}  // namespace

namespace zarnUsersDialog {

void registerFunctions() { simRegisterScriptFunctions(usersFunctions); }

std::string rowText(const zarnNetworkClient& c, const zarnNetworkUser& u, bool first) {
    bool local = c.isLocalUser(&u);
    std::string state = u.spectating ? "[spectating]" : "flying " + u.modelSelection.modelName;
    std::string role = local ? (first ? "(Host, Local)" : "(Local)") : (first ? "(Host)" : "");
    std::string text = u.pilotName + "\n" + state + "\n" + role;
    if (!local) text += " Ping: " + std::to_string(int(u.lastPing)) + "ms";
    return text;
}

void refresh() {
    zarnNetworkClient* c = client();
    simGuiListBox* users = list("list_users");
    if (!c || !guiElement("dialog_networkUsers") || !users) return;
    zarnNetworkUser* selected = selectedUser();
    std::string selectedKey = selected ? selected->address.text() : std::string();
    // The row under the mouse stays highlighted (and a click there still chooses it).
    const std::string hoverKey = keyOfRow(*users, users->hoverRow);
    users->clear();
    users->imageSize = 64;
    bool first = true;
    int row = 0;
    for (const auto& u : c->getUsers()) {
        users->addItem(rowText(*c, *u, first));
        users->setItemData(row, simGuiItemData(u->address.text()));
        users->setItemPointer(preview(*u), row);
        if (!selectedKey.empty() && u->address.text() == selectedKey) users->setSelectedIndex(row);
        if (!hoverKey.empty() && u->address.text() == hoverKey) users->hoverRow = row;
        first = false;
        ++row;
    }
    zarnNetworkServer* server = hostServer();
    simGuiListBox* banned = list("list_bannedUsers");
    if (!server || !banned) return;
    std::string bannedSelection = banned->getText();
    const std::string bannedHover = keyOfRow(*banned, banned->hoverRow);
    banned->clear();
    int bannedRow = 0;
    for (const std::string& entry : server->banList) {
        if (entry.empty()) continue;
        banned->addItem(entry);
        banned->setItemData(bannedRow, simGuiItemData(entry));
        if (entry == bannedSelection) banned->setSelectedIndex(bannedRow);
        if (entry == bannedHover) banned->hoverRow = bannedRow;
        ++bannedRow;
    }
}

void open() {
    if (guiElement("dialog_networkUsers")) return;
    if (g_scriptManager) g_scriptManager->executeFile("GUI/scripts/menus", "networkUserInfo.sim", 0);
    // Where the pilot left it last time.
    if (auto* box = dynamic_cast<simGuiDialogBox*>(guiElement("dialog_networkUsers"))) {
        if (g_zarnOptions) {
            box->x = int(g_zarnOptions->default_sessionInfo_position.x);
            box->y = int(g_zarnOptions->default_sessionInfo_position.y);
            box->alignment = g_zarnOptions->default_sessionInfo_dockPosition;
        }
        // Docked or not, the pilot may drag it away by its title (and dock it again at an edge).
        box->positionable = true;
    }
    refresh();
    if (!hostServer())
        for (const char* name : {"button_kick", "button_banUser", "button_unbanUser"})
            if (simGuiElement* b = guiElement(name)) b->disable();
}

void kickSelected() {
    zarnNetworkServer* server = hostServer();
    zarnNetworkUser* u = selectedUser();
    if (!server || !u) return;
    if (client()->isLocalUser(u)) {
        message(zarnApplication::getText("gui_multiplayer_cannotKickSelf"), 1);
        return;
    }
    server->kickUser(u->address, simNetworkServer::kickedText);
    refresh();
}

void banSelected() {
    zarnNetworkServer* server = hostServer();
    zarnNetworkUser* u = selectedUser();
    if (!server || !u) return;
    if (client()->isLocalUser(u)) {
        message("You cannot ban yourself from the session", 1);
        return;
    }
    server->banUser(u->address);
    refresh();
}

void unbanSelected() {
    zarnNetworkServer* server = hostServer();
    simGuiListBox* banned = list("list_bannedUsers");
    if (!server || !banned) return;
    std::string entry = banned->getText();
    netAddress address;
    if (!entry.empty() && netResolve(entry, 12345, address)) server->unbanUser(address);
    refresh();
}

}  // namespace zarnUsersDialog
