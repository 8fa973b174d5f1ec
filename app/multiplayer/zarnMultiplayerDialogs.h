#pragma once

// The create-session and sign-in dialogs' handlers (their script functions call these).
namespace zarnMultiplayerDialogs {
constexpr int automaticPort = 9002;
constexpr int minimumPort = 1000;
constexpr int maximumPort = 9999;

// Registers the dialogs' script functions.
void registerFunctions();
void createInit();
// Stores the dialog's options and hosts the session; true once the server and the host's own
// client are up. On failure it leaves no session behind and shows why.
bool create();
void signinInit();
// Stores the pilot name and client port and opens the join dialog; false (dialog stays) for a
// port outside 1000 to 9999.
bool signinAccept();
}  // namespace zarnMultiplayerDialogs
