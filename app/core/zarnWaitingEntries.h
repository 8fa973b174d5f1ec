#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/model/zarnModelHost.h"
#include "app/site/vxSiteHost.h"

// The one list of the application's service entries (g_zarnServices), host entries
// (vxSiteHost, zarnModelHost) and script functions it calls that stay empty because the
// subsystem that fills them is not built yet, each with that subsystem. An entry on the list answers neutrally and logs one line the
// first time it is called; when its subsystem arrives, the subsystem fills it and the entry
// leaves the list (a test holds the list against the built subsystems and the filled entries).
struct zarnWaitingEntry {
    const char* name;       // "g_zarnServices.createNetwork", "vxSiteHost::sendMessage", "func_menu_initialSetup"
    const char* subsystem;  // "screens", "widgets", "multiplayer", "competitions", "recorder", "updates"
};

namespace zarnWaitingEntries {
const std::vector<zarnWaitingEntry>& list();
// The subsystem an entry waits for; empty when it is not on the list.
std::string subsystemOf(const std::string& name);
// Logs "Not built yet: <name> waits for the <subsystem> subsystem" the first time in this run.
void called(const std::string& name);
// A new run of the application begins: each entry is logged again at its first call.
void startRun();
// Fills every g_zarnServices entry on the list that is still empty with one that logs when
// called and answers neutrally; returns the names of the entries it filled.
std::vector<std::string> fillServices();
// Every function entry of g_zarnServices by name, with whether it is filled.
std::vector<std::pair<std::string, bool>> serviceEntries();
}  // namespace zarnWaitingEntries

// The application's answers to the host entries on the list while their subsystems are missing:
// the interfaces' neutral answers, and one log line at the first call. Every subsystem is built
// now, so no host entry waits.
class zarnWaitingHosts : public vxSiteHost, public zarnModelHost {};
