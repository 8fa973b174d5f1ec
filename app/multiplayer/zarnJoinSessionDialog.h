#pragma once
#include <string>

class zarnNetworkRemoteServer;

// The join-session dialog's handlers (their script functions call these).
namespace zarnJoinSessionDialog {
constexpr int searchTimeMs = 5000;
// The data kind that marks a tree row as a found session (its id is the session's index).
constexpr int sessionRowKind = 1;

void registerFunctions();
// Searches and rebuilds the tree.
void refresh();
void buildTree();
// Rows, icons and the selected row's details after a host's answer arrived.
void refreshRows();
void showDetails();
void join();
// The session password prompt (the join with the typed password is passwordJoin).
void openPasswordPrompt();
void passwordJoin();

std::string details(const zarnNetworkRemoteServer& session);
// One of the eight regions; "Other" for an empty or unknown location.
std::string regionOf(const std::string& location);
std::string rowText(const zarnNetworkRemoteServer& session);
}  // namespace zarnJoinSessionDialog
