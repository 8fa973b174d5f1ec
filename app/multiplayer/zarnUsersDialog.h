#pragma once
#include <string>

class zarnNetworkClient;
class zarnNetworkUser;

// The session users dialog and the in-session commands of the multiplayer menu.
namespace zarnUsersDialog {
void registerFunctions();
// Refills the users (and, on the host, the banned addresses) while the dialog is open.
void refresh();
void open();
// The three lines of a user's row.
std::string rowText(const zarnNetworkClient& client, const zarnNetworkUser& user, bool first);
// On the host: kick or ban the selected pilot (refused for the host's own pilot); lift the
// selected ban.
void kickSelected();
void banSelected();
void unbanSelected();
}  // namespace zarnUsersDialog
