// End to end: a host and two clients as headless processes of the real program (the flight
// runner, paced to the real clock) on ENet loopback, one client joining through the stand-in
// facilitator. Each sees the others' models fly where their owners flew them, chat crosses, a
// leaver is removed and the host's quit is told.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/model/vxModelNetworking.h"
#include "engine/network/simNetworkMessages.h"
#include "engine/network/simNetworkServer.h"
#include "platform/net/netPeer.h"
#include "tests/app/core/frameCapture.h"
#include "tests/engine/gui/guiImageTest.h"
#include "tests/support/testSupport.h"

extern char** environ;

namespace {

using testSupport::freeUdpPort;

// A UDP port from 5000 to 8999 that is free now: the sign-in takes ports of four digits only.
int freeFourDigitPort() {
    for (int tries = 0; tries < 200; ++tries) {
        int port = 5000 + int((unsigned(::getpid()) * 7919u + unsigned(tries) * 104729u) % 4000u);
        int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(uint16_t(port));
        bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (free) return port;
    }
    return 0;
}

pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, const std::string& out) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (!env.count(v.substr(0, v.find('=')))) envText.push_back(v);
    }
    for (const auto& kv : env) envText.push_back(kv.first + "=" + kv.second);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the one child process pid (never any other: a pid of 0 or below names none).
bool waitFor(pid_t pid, int seconds) {
    if (pid <= 0) return false;
    for (int i = 0; i < seconds * 10; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

struct sessionRow {
    double timeMs = 0;     // the program's own flight time
    double sessionMs = 0;  // the session clock it kept
    int localSlot = -1;
    bool has[8] = {};
    double p[8][3] = {};
};

// The numbers of a CSV file's lines after its header, the lines with at least `columns` of them.
std::vector<std::vector<double>> csvLines(const std::string& file, size_t columns) {
    std::vector<std::vector<double>> lines;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream s(line);
        std::string cell;
        std::vector<double> v;
        while (std::getline(s, cell, ',')) v.push_back(std::atof(cell.c_str()));
        if (v.size() >= columns) lines.push_back(std::move(v));
    }
    return lines;
}

std::vector<sessionRow> readRows(const std::string& file) {
    std::vector<sessionRow> rows;
    for (const std::vector<double>& v : csvLines(file, 35)) {
        sessionRow r;
        r.timeMs = v[0];
        r.sessionMs = v[1];
        r.localSlot = int(v[2]);
        for (int k = 0; k < 8; ++k) {
            r.has[k] = v[3 + 4 * k] != 0;
            for (int c = 0; c < 3; ++c) r.p[k][c] = v[4 + 4 * k + c];
        }
        rows.push_back(r);
    }
    return rows;
}

// One fixed step of the local pilot's model as the flight runner writes it (the throttle is the
// control the model got).
struct stepRow {
    double timeMs = 0;
    double p[3] = {};
    double throttle = 0;
    bool model = false;
};

std::vector<stepRow> readSteps(const std::string& file) {
    std::vector<stepRow> rows;
    for (const std::vector<double>& v : csvLines(file, 16)) {
        stepRow r;
        r.timeMs = v[0];
        for (int c = 0; c < 3; ++c) r.p[c] = v[1 + c];
        r.throttle = v[10];
        r.model = v[15] != 0;
        rows.push_back(r);
    }
    return rows;
}

// The index of a program's first row in the session whose session clock is the host's. A client's
// clock counts from the client's making until the host's first time beacon moves it: a pilot that
// took long to join (through the facilitator, on a loaded machine) starts his rows in the session
// seconds ahead of the host's clock. Later beacons correct it by a little, as does a frame that
// stalled: the last jump of more than a second in the first ten seconds is the first beacon.
size_t clockSetFrom(const std::vector<sessionRow>& rows) {
    size_t first = 0;
    while (first < rows.size() && rows[first].localSlot < 0) ++first;
    size_t from = first;
    for (size_t i = first + 1; i < rows.size() && rows[i].timeMs < rows[first].timeMs + 10000; ++i) {
        const double jump = (rows[i].sessionMs - rows[i - 1].sessionMs) - (rows[i].timeMs - rows[i - 1].timeMs);
        if (std::fabs(jump) > 1000) from = i;
    }
    return from;
}

// The share of rows in the session (after its first seconds, and after the first seconds from the
// session time given, up to the time given) in which the program saw all of these slots' models.
double shareSeeing(const std::vector<sessionRow>& rows, const std::vector<int>& slots, double untilSessionMs,
                   double fromSessionMs = 0) {
    size_t seen = 0, counted = 0;
    double start = -1;
    for (size_t i = clockSetFrom(rows); i < rows.size(); ++i) {
        if (rows[i].localSlot < 0 || rows[i].sessionMs > untilSessionMs) continue;
        if (start < 0) start = rows[i].sessionMs;
        if (rows[i].sessionMs < std::max(start, fromSessionMs) + 4000) continue;
        ++counted;
        bool all = true;
        for (int s : slots) all = all && rows[i].has[s];
        if (all) ++seen;
    }
    return counted ? double(seen) / double(counted) : 0;
}

// How far apart two rows place one slot's model (cm).
double distanceOf(const sessionRow& a, const sessionRow& b, int slot) {
    return std::sqrt(std::pow(a.p[slot][0] - b.p[slot][0], 2) + std::pow(a.p[slot][1] - b.p[slot][1], 2) +
                     std::pow(a.p[slot][2] - b.p[slot][2], 2));
}

// The longest step of a program's session clock between two of its rows, from its rows of flight
// time `fromMs` on: a frame that stalled, or a time beacon that set the clock forward by the time
// an earlier one waited to be read.
double longestClockStep(const std::vector<sessionRow>& rows, double fromMs) {
    double longest = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i - 1].timeMs >= fromMs) longest = std::max(longest, rows[i].sessionMs - rows[i - 1].sessionMs);
    return longest;
}

struct following {
    double error = 1e30;  // cm, the 90th percentile
    double slack = 0;     // ms the viewer's clock may trail the owner's
};

std::ostream& operator<<(std::ostream& out, const following& f) {
    return out << std::lround(f.error) << " cm (the viewer's clock may trail by " << std::lround(f.slack) << " ms)";
}

// How far the viewer's picture of a model is from where its owner flew it a display delay
// earlier: the best match back to the longest display delay (which a slow ping gives) from the
// same session time, the 90th percentile.
// A client's session clock is the host's last time beacon plus the time since it was read, so it
// trails the host's clock by as long as the beacon took to be sent and read: as long as the
// host's and the viewer's longest frames. Owner rows up to that much later than the viewer's
// session time match too.
// Counted once the owner has flown for some seconds and the viewer has shown the model for some
// seconds of its own flight time (its session clock jumps at the first beacon): a joining
// program's first pings, taken while it and the host still load, are long and show the others
// further back until the next pings are taken.
following followError(const std::vector<sessionRow>& viewer, const std::vector<sessionRow>& owner, int slot,
                      const std::vector<sessionRow>& host) {
    const double longestDelay = vxModelNetworking::displayDelay(1e9f);
    auto firstShown = [slot](const std::vector<sessionRow>& rows, bool owned) -> const sessionRow* {
        for (size_t i = clockSetFrom(rows); i < rows.size(); ++i) {
            const sessionRow& r = rows[i];
            if (r.has[slot] && r.localSlot >= 0 && (!owned || r.localSlot == slot)) return &r;
        }
        return nullptr;
    };
    const sessionRow *ownerFirst = firstShown(owner, true), *viewerFirst = firstShown(viewer, false);
    following f;
    if (!ownerFirst || !viewerFirst || host.empty()) return f;
    const double ownerFrom = ownerFirst->sessionMs + 3000, viewerFrom = viewerFirst->timeMs + 4000;
    f.slack = longestClockStep(viewer, viewerFrom) + longestClockStep(host, host.front().timeMs + 4000);
    std::vector<double> errors;
    for (const sessionRow& v : viewer) {
        if (!v.has[slot] || v.localSlot < 0 || v.timeMs < viewerFrom || v.sessionMs < ownerFrom) continue;
        double best = 1e30;
        for (const sessionRow& o : owner) {
            if (!o.has[slot] || o.localSlot != slot || o.sessionMs > v.sessionMs + f.slack ||
                o.sessionMs < v.sessionMs - longestDelay)
                continue;
            const double d = distanceOf(v, o, slot);
            best = std::min(best, d);
        }
        if (best < 1e29) errors.push_back(best);
    }
    if (errors.size() < 100) return f;
    std::sort(errors.begin(), errors.end());
    f.error = errors[errors.size() * 9 / 10];
    return f;
}

// For a failure's message: per two seconds of the viewer's flight time, the median distance from
// the viewer's picture of the model to the nearest place its owner flew it within eight seconds
// either way, and how much earlier in the session the owner was there (negative: later).
std::string followProfile(const std::vector<sessionRow>& viewer, const std::vector<sessionRow>& owner, int slot) {
    std::map<int, std::vector<std::pair<double, double>>> bins;
    for (const sessionRow& v : viewer) {
        if (!v.has[slot] || v.localSlot < 0) continue;
        std::pair<double, double> best(1e30, 0);
        for (const sessionRow& o : owner) {
            if (!o.has[slot] || o.localSlot != slot || std::fabs(o.sessionMs - v.sessionMs) > 8000) continue;
            const double d = distanceOf(v, o, slot);
            if (d < best.first) best = {d, v.sessionMs - o.sessionMs};
        }
        if (best.first < 1e29) bins[int(v.timeMs / 2000)].push_back(best);
    }
    std::ostringstream out;
    for (auto& b : bins) {
        std::sort(b.second.begin(), b.second.end());
        const auto& m = b.second[b.second.size() / 2];
        out << "\n  " << b.first * 2 << " s: " << std::lround(m.first) << " cm, " << std::lround(m.second) << " ms";
    }
    return out.str();
}

// The session time of the program's first row in the session with the session's clock set, or 0.
double joinedAt(const std::vector<sessionRow>& rows) {
    for (size_t i = clockSetFrom(rows); i < rows.size(); ++i)
        if (rows[i].localSlot >= 0 && rows[i].sessionMs > 0) return rows[i].sessionMs;
    return 0;
}

int localSlotOf(const std::vector<sessionRow>& rows) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->localSlot >= 0) return it->localSlot;
    return -1;
}

// How many rows of a program in the session show the host's model and the slot's.
int rowsSeeingHostAnd(const std::vector<sessionRow>& rows, int slot) {
    int n = 0;
    for (const sessionRow& r : rows) n += r.localSlot >= 0 && r.has[0] && r.has[slot];
    return n;
}

// The one runtime folder of the user who starts the programs of a test: several programs on one
// computer share it, as they do when one user starts them (each runs on a settings folder of
// its own).
std::string sharedRuntimeFolder(const testSupport::tempFolder& folder) {
    const std::string runtime = folder.file("runtime");
    ::mkdir(runtime.c_str(), 0700);
    return runtime;
}

// Starts the flight runner as one pilot of a session for some seconds: the user's one runtime
// folder, its log and session rows in the folder, the session's server port and a free client
// port of its own, and the extra environment given.
pid_t startPilot(const testSupport::tempFolder& folder, const std::string& name, const std::string& session,
                 int serverPort, double seconds, std::map<std::string, std::string> env,
                 const std::string& shotPrefix = std::string(), const std::string& transmitter = "standard") {
    env["XDG_RUNTIME_DIR"] = sharedRuntimeFolder(folder);
    env["CORVANE_FLIGHT_SESSION"] = session;
    env["CORVANE_FLIGHT_LOG"] = folder.file(name + ".log");
    env["CORVANE_FLIGHT_OPTIONS"] = "options.multiplayer_serverPort = " + std::to_string(serverPort) +
                                    "\noptions.multiplayer_clientPort = " + std::to_string(freeUdpPort()) +
                                    "\noptions.multiplayer_pilotName = \"" + name +
                                    "\"\noptions.multiplayer_masterServerIp = \"127.0.0.1\"\n";
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.0f", seconds);
    std::vector<std::string> args = {std::string(CORVANE_PROGRAM_DIR) + "/flightRunner", secondsText, transmitter,
                                     folder.file(name + ".csv")};
    if (!shotPrefix.empty()) args.push_back(shotPrefix);
    return spawn(args, env, folder.file(name + ".out"));
}

// Whether the pilot started by startPilot has its place in the session (the program says so on
// its output), waiting up to three minutes for it.
bool inSession(const testSupport::tempFolder& folder, const std::string& name) {
    for (int i = 0; i < 1800; ++i) {
        if (testSupport::readFile(folder.file(name + ".out")).find("flightRunner: in the session as pilot") !=
            std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The lines of a log between "Dialog rows <label>:" and its end.
std::string dialogRows(const std::string& log, const std::string& label) {
    const std::string head = "Dialog rows " + label + ":\n";
    size_t a = log.find(head);
    if (a == std::string::npos) return "(no rows " + label + ")";
    a += head.size();
    return log.substr(a, log.find("-- end of dialog rows", a) - a);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Two programs through their dialogs, as pilots use them, on ENet loopback with the stand-in
// master server: the host creates a protected session through the create dialog; the other signs
// in and finds it once, is refused with a wrong password and joins with the right one; both users
// dialogs show the pilots and their roles; the joiner spectates and flies again, leaves and comes
// back; the host kicks it, bans it (its next try is refused at once) and lifts the ban, after
// which it joins once more and leaves.
TEST(SessionProcesses, TwoProgramsThroughTheDialogs) {
    testSupport::tempFolder folder;
    const int serverPort = freeUdpPort(), facilitatorPort = freeUdpPort(), masterPort = freeUdpPort();
    const int annPort = freeFourDigitPort();
    ASSERT_GT(annPort, 0);
    // The join asks the host first; the password is asked for once the host wants it (a banned
    // pilot is refused before that).
    const std::string askToJoin = "call func_multiplayer_joinSession\n"
                                  "await element edit_customPort\n"
                                  "value check_autoSelectPort 0\n"
                                  "text edit_customPort " + std::to_string(annPort) + "\n"
                                  "call func_multiplayerSignin_accept\n"
                                  "session Evening flying\n"
                                  "call func_joinMultiplayerSession_joinSession\n";
    const std::string join = askToJoin +
                             "await element edit_password\n"
                             "text edit_password Se cret\n"
                             "call func_multiplayerPassword_join\n";
    const std::string hostSteps = "wait 1\n"
                                  "call func_multiplayer_createSession\n"
                                  "await element edit_sessionName\n"
                                  "text edit_sessionName Evening flying\n"
                                  "text edit_password Se cret\n"
                                  "choose combo_location Europe\n"
                                  "value check_advertiseSession 1\n"
                                  "wait 1\n"
                                  "shot create menu_createMultiplayerSession\n"
                                  "call func_createMultiplayerSession_create\n"
                                  "await users 1\n"
                                  "call func_multiplayer_viewUserInfo\n"
                                  "await users 2\n"
                                  "wait 3\n"
                                  "dump joined\n"
                                  "shot users dialog_networkUsers\n"
                                  "say rows written\n"
                                  "# Ann leaves and comes back; she is kicked, comes back and is banned.\n"
                                  "await users 1\n"
                                  "await users 2\n"
                                  "wait 2\n"
                                  "row list_users Ann\n"
                                  "call func_multiplayer_viewUserInfo_kickUser\n"
                                  "await users 1\n"
                                  "await users 2\n"
                                  "wait 2\n"
                                  "row list_users Ann\n"
                                  "call func_multiplayer_viewUserInfo_banUser\n"
                                  "await users 1\n"
                                  "dump banned\n"
                                  "await log Server: a banned address was refused: 127.0.0.1\n"
                                  "wait 1\n"
                                  "row list_bannedUsers 127.0.0.1\n"
                                  "call func_multiplayer_viewUserInfo_unbanUser\n"
                                  "dump unbanned\n"
                                  "await users 2\n"
                                  "await users 1\n"
                                  "wait 1\n"
                                  "quit\n";
    const std::string annSteps = "wait 3\n"
                                 "call func_multiplayer_joinSession\n"
                                 "await element edit_customPort\n"
                                 "value check_autoSelectPort 0\n"
                                 "text edit_customPort " + std::to_string(annPort) + "\n"
                                 "call func_multiplayerSignin_accept\n"
                                 "dump search\n"
                                 "session Evening flying\n"
                                 "wait 1\n"
                                 "shot join menu_joinMultiplayerSession\n"
                                 "call func_joinMultiplayerSession_joinSession\n"
                                 "await element edit_password\n"
                                 "text edit_password wrong\n"
                                 "call func_multiplayerPassword_join\n"
                                 "wait 2\n"
                                 "await element tree_sessionsFound\n"
                                 "session Evening flying\n"
                                 "call func_joinMultiplayerSession_joinSession\n"
                                 "await element edit_password\n"
                                 "text edit_password Se cret\n"
                                 "call func_multiplayerPassword_join\n"
                                 "await users 2\n"
                                 "call func_multiplayer_viewUserInfo\n"
                                 "wait 4\n"
                                 "dump joined\n"
                                 "await heard Host says: rows written\n"
                                 "call func_multiplayer_toggleSpectate\n"
                                 "await spectating 1\n"
                                 "dump spectating\n"
                                 "call func_multiplayer_toggleSpectate\n"
                                 "await spectating 0\n"
                                 "call func_multiplayer_disconnect\n"
                                 "await disconnected\n"
                                 "wait 2\n" + join + "await users 2\n"
                                 "await disconnected\n"
                                 "wait 2\n" + join + "await users 2\n"
                                 "await disconnected\n"
                                 "wait 2\n" + askToJoin + "await disconnected\n"
                                 "dump refusedWhileBanned\n"
                                 "wait 8\n" + join + "await users 2\n"
                                 "wait 2\n"
                                 "call func_multiplayer_disconnect\n"
                                 "await disconnected\n"
                                 "wait 1\n"
                                 "quit\n";
    testSupport::writeFile(folder.file("Host.steps"), hostSteps);
    testSupport::writeFile(folder.file("Ann.steps"), annSteps);
    auto runner = [&](const std::string& name) {
        std::map<std::string, std::string> env = {{"CORVANE_FLIGHT_STEPS", folder.file(name + ".steps")},
                                                  {"CORVANE_FLIGHT_REAL_CLOCK", "1"},
                                                  {"CORVANE_FLIGHT_DRAW_EVERY", "10"},
                                                  {"CORVANE_FACILITATOR_PORT", std::to_string(facilitatorPort)},
                                                  {"CORVANE_MASTER_PORT", std::to_string(masterPort)},
                                                  {"CORVANE_MASTER_LOCAL_PORT", std::to_string(freeUdpPort())},
                                                  {"CORVANE_BROADCAST_ADDRESS", "127.255.255.255"}};
        return startPilot(folder, name, "", serverPort, 240, env, folder.file(name + "."));
    };
    pid_t stand = spawn({CORVANE_NET_FACILITATOR, std::to_string(facilitatorPort), "260", std::to_string(masterPort)}, {},
                        folder.file("master.out"));
    ASSERT_GT(stand, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Ann looks for the session once it is there: started together, she searched before the host
    // had created it whenever her start-up was the quicker by a few seconds.
    pid_t host = runner("Host");
    EXPECT_TRUE(inSession(folder, "Host"));
    pid_t ann = runner("Ann");
    ASSERT_GT(host, 0);
    ASSERT_GT(ann, 0);
    EXPECT_TRUE(waitFor(ann, 300)) << testSupport::readFile(folder.file("Ann.out"));
    EXPECT_TRUE(waitFor(host, 300)) << testSupport::readFile(folder.file("Host.out"));
    ::kill(stand, SIGTERM);
    waitFor(stand, 5);

    const std::string hostLog = testSupport::readFile(folder.file("Host.log")),
                      annLog = testSupport::readFile(folder.file("Ann.log")),
                      master = testSupport::readFile(folder.file("master.out"));
    // Listed on the stand-in under "Europe", without its password or the pilots' addresses.
    EXPECT_NE(master.find("; Session Name=Evening flying;"), std::string::npos) << master;
    EXPECT_NE(master.find("; Location=Europe"), std::string::npos) << master;
    EXPECT_NE(master.find("; Password Protected=1"), std::string::npos) << master;
    EXPECT_EQ(master.find("Se cret"), std::string::npos);
    EXPECT_EQ(master.find("; Password="), std::string::npos);
    EXPECT_EQ(master.find("; PilotAddress"), std::string::npos);
    // Found once, in the local branch.
    const std::string search = dialogRows(annLog, "search");
    EXPECT_EQ(count(search, "Evening flying"), 1u) << search;
    EXPECT_NE(search.find("session tree: Local network\nsession tree:   Evening flying (127.0.0.1)"), std::string::npos)
        << search;
    // The wrong password is refused by the host, the join dialog stays, the right one joins.
    EXPECT_NE(annLog.find("0 The password is not correct"), std::string::npos);
    EXPECT_NE(hostLog.find("password answer was refused"), std::string::npos);
    // Both users dialogs: the roles, and a ping beside the other pilot.
    const std::string hostJoined = dialogRows(hostLog, "joined"), annJoined = dialogRows(annLog, "joined");
    EXPECT_NE(hostJoined.find("users row: Host|flying pittsSpecial|(Host, Local)\n"), std::string::npos) << hostJoined;
    EXPECT_NE(hostJoined.find("users row: Ann|flying pittsSpecial| Ping: "), std::string::npos) << hostJoined;
    EXPECT_NE(annJoined.find("users row: Host|flying pittsSpecial|(Host) Ping: "), std::string::npos) << annJoined;
    EXPECT_NE(annJoined.find("users row: Ann|flying pittsSpecial|(Local)\n"), std::string::npos) << annJoined;
    EXPECT_NE(annJoined.find("button_kick: disabled"), std::string::npos) << annJoined;
    EXPECT_NE(hostJoined.find("button_kick: enabled"), std::string::npos) << hostJoined;
    EXPECT_NE(dialogRows(annLog, "spectating").find("users row: Ann|[spectating]|(Local)"), std::string::npos);
    // Kicked once, banned once (and refused once while banned), each told as what it is and
    // none as a kick for lag; the ban lifted.
    EXPECT_GE(count(annLog, simNetworkServer::kickedText), 1u);
    EXPECT_GE(count(annLog, simNetworkServer::bannedText), 2u);
    // Refused while banned before any password was asked for.
    const std::string refused = dialogRows(annLog, "refusedWhileBanned");
    EXPECT_EQ(refused.find("(no rows"), std::string::npos) << "the refused join's steps did not all run";
    EXPECT_EQ(refused.find("password prompt: open"), std::string::npos) << refused;
    EXPECT_EQ(count(annLog, "high lag"), 0u);
    EXPECT_NE(dialogRows(hostLog, "banned").find("banned row: 127.0.0.1\n"), std::string::npos);
    EXPECT_EQ(dialogRows(hostLog, "unbanned").find("banned row:"), std::string::npos);
    EXPECT_EQ(annLog.find("Flight step failed"), std::string::npos) << annLog;
    EXPECT_EQ(hostLog.find("Flight step failed"), std::string::npos) << hostLog;
    EXPECT_NE(hostLog.find("3 Ann has left the session"), std::string::npos);

    // The three dialogs as the pilots saw them, against their reference pictures.
    const struct {
        const char* pilot;
        const char* shot;
        const std::string& log;
    } dialogs[] = {{"Host", "create", hostLog}, {"Ann", "join", annLog}, {"Host", "users", hostLog}};
    for (const auto& d : dialogs) {
        const std::string line = "Flight shot " + std::string(d.shot) + ": ";
        size_t at = d.log.find(line);
        ASSERT_NE(at, std::string::npos) << d.shot;
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(d.log.c_str() + at + line.size(), "%d %d %d %d", &x, &y, &w, &h), 4) << d.shot;
        std::vector<uint8_t> picture =
            frameCapture::cropBitmap(folder.file(std::string(d.pilot) + "." + d.shot + ".bmp"), x, y, w, h);
        ASSERT_FALSE(picture.empty()) << d.shot;
        guiTest::compareWithReferenceFile(picture, w, h,
                                          std::string(CORVANE_SOURCE_DIR) + "/tests/app/multiplayer/reference/" +
                                              d.shot + "_dialog.png",
                                          std::string(d.shot) + "_dialog");
    }
}

// Whether this machine lets a test give its programs a network of their own: only the loopback
// interface and no route, as on a computer without a network.
bool ownNetworkAvailable() {
    pid_t pid = spawn({"/usr/bin/unshare", "-rn", "/bin/sh", "-c", "ip link set lo up"}, {}, "/dev/null");
    return waitFor(pid, 10);
}

std::string menuLine(const std::string& rows, const std::string& key) {
    size_t a = rows.find("menu " + key + ": ");
    return a == std::string::npos ? "(no entry " + key + ")" : rows.substr(a, rows.find('\n', a) - a);
}

// The README's recipe for two programs on one computer, as written: one user with one runtime
// folder starts the simulator twice, each on a settings folder of its own (the single-instance
// lock is per settings folder, so both run); the first creates a session through its dialog
// with the dialog's defaults; the second's search on the automatic port is told that
// the port is taken and how to choose another, signs in on another port and finds the session on
// the local network, joins it through the dialogs, sees the host's model, chats, spectates and
// leaves. Both run in a network of their own with no route (the loopback interface only), so
// the search on 255.255.255.255 cannot leave and goes to the loopback broadcast as well; the
// test sets nothing a pilot could not set in the program. The Multiplayer menu follows the
// session in both programs.
TEST(SessionProcesses, TwoProgramsOnOneComputerFindEachOther) {
    if (!ownNetworkAvailable()) GTEST_SKIP() << "this machine gives tests no network of their own (unshare -rn)";
    testSupport::tempFolder folder;
    const std::string hostSteps = "wait 1\n"
                                  "call func_multiplayer_createSession\n"
                                  "await element edit_sessionName\n"
                                  "text edit_pilotName Host\n"
                                  "text edit_sessionName Same computer\n"
                                  "call func_createMultiplayerSession_create\n"
                                  "await users 1\n"
                                  "wait 1\n"
                                  "dump hosting\n"
                                  "await users 2\n"
                                  "wait 2\n"
                                  "dump joined\n"
                                  "await heard Ann says: hello host\n"
                                  "say hello Ann\n"
                                  "await users 1\n"
                                  "wait 1\n"
                                  "call func_multiplayer_disconnect\n"
                                  "await disconnected\n"
                                  "wait 1\n"
                                  "dump left\n"
                                  "quit\n";
    const std::string annSteps = "wait 4\n"
                                 "call func_multiplayer_joinSession\n"
                                 "await element edit_customPort\n"
                                 "text edit_pilotName Ann\n"
                                 "call func_multiplayerSignin_accept\n"
                                 "await heard could not be opened\n"
                                 "dump portTaken\n"
                                 "call func_joinMultiplayerSession_close\n"
                                 "call func_multiplayer_joinSession\n"
                                 "await element edit_customPort\n"
                                 "value check_autoSelectPort 0\n"
                                 "call func_multiplayerSignin_autoSelectPortChanged\n"
                                 "text edit_customPort 9012\n"
                                 "call func_multiplayerSignin_accept\n"
                                 "dump search\n"
                                 "session Same computer\n"
                                 "call func_joinMultiplayerSession_joinSession\n"
                                 "await users 2\n"
                                 "wait 3\n"
                                 "dump joined\n"
                                 "say hello host\n"
                                 "await heard Host says: hello Ann\n"
                                 "call func_multiplayer_toggleSpectate\n"
                                 "await spectating 1\n"
                                 "dump spectating\n"
                                 "call func_multiplayer_toggleSpectate\n"
                                 "await spectating 0\n"
                                 "wait 2\n"
                                 "call func_multiplayer_disconnect\n"
                                 "await disconnected\n"
                                 "wait 1\n"
                                 "dump left\n"
                                 "quit\n";
    testSupport::writeFile(folder.file("Host.steps"), hostSteps);
    testSupport::writeFile(folder.file("Ann.steps"), annSteps);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string drawEvery = "100";
#else
    const std::string drawEvery = "10";
#endif
    // As the README has a user start them: one user, one runtime folder, each program on a
    // settings folder of its own (the runner makes one per run). Each program: its steps, log
    // and session rows; nothing else.
    const std::string runtime = sharedRuntimeFolder(folder);
    std::string script = "ip link set lo up || exit 1\n";
    for (const std::string name : {"Host", "Ann"}) {
        script += "env XDG_RUNTIME_DIR='" + runtime + "' CORVANE_FLIGHT_STEPS='" + folder.file(name + ".steps") +
                  "' CORVANE_FLIGHT_LOG='" + folder.file(name + ".log") + "' CORVANE_FLIGHT_SESSION_CSV='" +
                  folder.file(name + ".session.csv") + "' CORVANE_FLIGHT_REAL_CLOCK=1 CORVANE_FLIGHT_DRAW_EVERY=" +
                  drawEvery + " '" + std::string(CORVANE_PROGRAM_DIR) + "/flightRunner' 200 standard '" +
                  folder.file(name + ".csv") + "' > '" + folder.file(name + ".out") + "' 2>&1 &\n";
    }
    script += "wait\n";
    testSupport::writeFile(folder.file("run.sh"), script);
    // The environment's own broadcast seam is left out: the programs run as a user starts them.
    std::map<std::string, std::string> env = {{"CORVANE_BROADCAST_ADDRESS", "255.255.255.255"}};
    pid_t both = spawn({"/usr/bin/unshare", "-rn", "/bin/sh", folder.file("run.sh")}, env, folder.file("run.out"));
    ASSERT_GT(both, 0);
    EXPECT_TRUE(waitFor(both, 400)) << testSupport::readFile(folder.file("run.out"));

    const std::string hostLog = testSupport::readFile(folder.file("Host.log")),
                      annLog = testSupport::readFile(folder.file("Ann.log"));
    EXPECT_EQ(hostLog.find("Flight step failed"), std::string::npos) << hostLog;
    EXPECT_EQ(annLog.find("Flight step failed"), std::string::npos) << annLog;
    // The taken port is named, with the way to choose another, in the message log and the list.
    EXPECT_NE(annLog.find("The port 9002 could not be opened"), std::string::npos);
    EXPECT_NE(dialogRows(annLog, "portTaken").find("session tree:   The port 9002 could not be opened"), std::string::npos)
        << dialogRows(annLog, "portTaken");
    // Found on the local network at the loopback address.
    EXPECT_NE(dialogRows(annLog, "search").find("session tree:   Same computer (127.0.0.1)"), std::string::npos)
        << dialogRows(annLog, "search");
    // The menus in both programs: in a session Create and Join are off, the session's entries on.
    const char* create = "gui_menu_multiplayer_createSession";
    const char* join = "gui_menu_multiplayer_joinSession";
    const char* disconnect = "gui_menu_multiplayer_disconnect";
    const char* pilots = "gui_menu_multiplayer_viewUserInfo";
    const char* spectate = "gui_menu_multiplayer_spectate";
    const struct {
        const std::string& log;
        const char* label;
        bool inSession;
    } states[] = {{hostLog, "hosting", true}, {hostLog, "joined", true}, {annLog, "joined", true},
                  {annLog, "spectating", true}, {annLog, "portTaken", false}, {annLog, "left", false},
                  {hostLog, "left", false}};
    for (const auto& st : states) {
        const std::string rows = dialogRows(st.log, st.label);
        const std::string on = st.inSession ? ": enabled" : ": disabled", off = st.inSession ? ": disabled" : ": enabled";
        for (const char* key : {create, join})
            EXPECT_NE(menuLine(rows, key).find(off), std::string::npos) << st.label << " " << menuLine(rows, key);
        for (const char* key : {disconnect, pilots, spectate})
            EXPECT_NE(menuLine(rows, key).find(on), std::string::npos) << st.label << " " << menuLine(rows, key);
    }
    // The spectate entry offers to fly again while Ann spectates, and is back after leaving.
    auto label = [&](const char* when) {
        const std::string line = menuLine(dialogRows(annLog, when), spectate);
        return line.substr(std::min(line.size(), line.find('"')));
    };
    EXPECT_NE(label("spectating"), label("joined"));
    EXPECT_EQ(label("left"), label("joined"));
    // Chat crossed; each program showed the other's model.
    EXPECT_NE(hostLog.find("2 Ann says: hello host"), std::string::npos);
    EXPECT_NE(annLog.find("2 Host says: hello Ann"), std::string::npos);
    auto hostRows = readRows(folder.file("Host.session.csv")), annRows = readRows(folder.file("Ann.session.csv"));
    const int annSlot = localSlotOf(annRows);
    ASSERT_GE(annSlot, 1);
    EXPECT_GT(rowsSeeingHostAnd(hostRows, annSlot), 10);
    EXPECT_GT(rowsSeeingHostAnd(annRows, annSlot), 10);
}

// A stranger's peer on its own loopback address (127.0.0.x), as another computer would be.
struct stranger {
    stranger(const std::string& ip, uint16_t hostPort) : server(netAddress::make("127.0.0.1", hostPort)) {
        peer = netCreatePeer();
        peer->bindTo(ip);
        peer->startup(2, 0);
        peer->setTimeoutMs(3000);
    }
    // Connects (true once the host's connection stands, within the seconds given).
    // An attempt that failed (a host whose places were all taken that moment) is made again.
    bool connect(double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            peer->connect("127.0.0.1", server.port);
            if (pumpUntil([&] { return peer->isConnectedTo(server); }, 0.5)) return true;
        }
        return peer->isConnectedTo(server);
    }
    void sendBytes(const std::vector<uint8_t>& b, netReliability r = netReliability::reliableOrdered) {
        peer->send(b.data(), b.size(), r, server, false);
    }
    bool pumpUntil(const std::function<bool()>& done, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            netPacket p;
            while (peer->receive(p)) got.push_back(p);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
        return done();
    }
    // The challenge received last (empty when none).
    std::vector<uint8_t> challenge() {
        std::vector<uint8_t> c;
        std::string reason;
        for (const netPacket& p : got)
            if (!p.data.empty() && p.data[0] == simNetworkMessages::passwordChallenge)
                simNetworkMessages::readPasswordChallenge(p.data.data(), p.data.size(), c, reason);
        return c;
    }
    bool received(uint8_t id) const {
        for (const netPacket& p : got)
            if (!p.data.empty() && p.data[0] == id) return true;
        return false;
    }
    // Asks to join and answers the challenge with the password; true once admitted (the host
    // sends a newcomer the competition settings, 95).
    bool join(const std::string& password) {
        sendBytes(simNetworkMessages::writeConnectToSession());
        if (!pumpUntil([&] { return !challenge().empty(); }, 10)) return false;
        sendBytes(simNetworkMessages::writePasswordAnswer(simNetworkMessages::passwordProof(password, challenge())));
        return pumpUntil([&] { return received(95); }, 10);
    }
    netAddress server;
    std::unique_ptr<netPeer> peer;
    std::vector<netPacket> got;
};

std::string linesWith(const std::string& log, const std::vector<std::string>& words) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        for (const std::string& w : words)
            if (line.find(w) != std::string::npos) {
                out += line + "\n";
                break;
            }
    return out.substr(0, 6000);
}

long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The reverse join between two programs on ENet, in a network of their own made by the test:
// the host's router (a packet filter rule of that network) drops every new connection to the
// session's port that the host did not open itself, as a router without a forwarded port does.
// The joiner finds the session listed on the master server (the stand-in), reaches the
// facilitator, tries the direct way three times in vain, then asks through the master server to
// be connected back: the host's connection to it passes the router (the host opened it), and the
// joiner is admitted and flies; each program shows the other's model.
TEST(SessionProcesses, TheReverseJoinCrossesARouterThatClosesTheDirectWay) {
    if (!ownNetworkAvailable()) GTEST_SKIP() << "this machine gives tests no network of their own (unshare -rn)";
    testSupport::tempFolder folder;
    // The network is the test's own: the usual ports are free in it.
    const int serverPort = 9003, hostClientPort = 9012, joinerClientPort = 9002, facilitatorPort = 9000,
              masterPort = 9004;
    testSupport::writeFile(folder.file("router.nft"),
                           "table inet router {\n"
                           "  chain input {\n"
                           "    type filter hook input priority 0; policy accept;\n"
                           "    udp dport " + std::to_string(serverPort) + " udp sport != " +
                               std::to_string(hostClientPort) + " ct state new counter drop\n"
                           "  }\n"
                           "}\n");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string drawEvery = "100";
#else
    const std::string drawEvery = "10";
#endif
    auto program = [&](const std::string& name, const std::string& session, int clientPort, int masterLocalPort,
                       int seconds) {
        const std::string runtime = sharedRuntimeFolder(folder);
        testSupport::writeFile(folder.file(name + ".options"),
                               "options.multiplayer_serverPort = " + std::to_string(serverPort) +
                                   "\noptions.multiplayer_clientPort = " + std::to_string(clientPort) +
                                   "\noptions.multiplayer_pilotName = \"" + name +
                                   "\"\noptions.multiplayer_sessionName = \"Behind a router\"" +
                                   "\noptions.multiplayer_masterServerIp = \"127.0.0.1\"\n");
        return "env XDG_RUNTIME_DIR='" + runtime + "' CORVANE_FLIGHT_SESSION='" + session +
               "' CORVANE_FLIGHT_LOG='" + folder.file(name + ".log") + "' CORVANE_FLIGHT_SESSION_CSV='" +
               folder.file(name + ".session.csv") + "' CORVANE_FLIGHT_OPTIONS=\"$(cat '" +
               folder.file(name + ".options") + "')\" CORVANE_FLIGHT_DRAW_EVERY=" + drawEvery +
               " CORVANE_FACILITATOR_PORT=" + std::to_string(facilitatorPort) +
               " CORVANE_MASTER_PORT=" + std::to_string(masterPort) +
               " CORVANE_MASTER_LOCAL_PORT=" + std::to_string(masterLocalPort) + " '" +
               std::string(CORVANE_PROGRAM_DIR) + "/flightRunner' " + std::to_string(seconds) + " standard '" +
               folder.file(name + ".csv") + "' > '" + folder.file(name + ".out") + "' 2>&1 &\n";
    };
    const std::string at = "127.0.0.1:" + std::to_string(serverPort);
    std::string script = "ip link set lo up || exit 1\n"
                         "nft -f '" + folder.file("router.nft") + "' || exit 3\n"
                         "'" + std::string(CORVANE_NET_FACILITATOR) + "' " + std::to_string(facilitatorPort) + " 75 " +
                         std::to_string(masterPort) + " > '" + folder.file("facilitator.out") + "' 2>&1 &\n" +
                         program("Host", "host-listed", hostClientPort, 9005, 70) + "sleep 4\n" +
                         program("Ann", "join-listed:" + at, joinerClientPort, 9015, 50) +
                         "wait\n"
                         "nft list ruleset > '" + folder.file("ruleset.txt") + "'\n";
    testSupport::writeFile(folder.file("run.sh"), script);
    pid_t both = spawn({"/usr/bin/unshare", "-rn", "/bin/sh", folder.file("run.sh")}, {}, folder.file("run.out"));
    ASSERT_GT(both, 0);
    EXPECT_TRUE(waitFor(both, 400)) << testSupport::readFile(folder.file("run.out"));

    const std::string hostLog = testSupport::readFile(folder.file("Host.log")),
                      annLog = testSupport::readFile(folder.file("Ann.log")),
                      annOut = testSupport::readFile(folder.file("Ann.out"));
    // The router dropped the direct tries; the joiner went round through the master server.
    const std::string rules = testSupport::readFile(folder.file("ruleset.txt"));
    const size_t packets = rules.find("counter packets ");
    ASSERT_NE(packets, std::string::npos) << rules << testSupport::readFile(folder.file("run.out"));
    const int dropped = std::atoi(rules.c_str() + packets + 16);
    RecordProperty("direct_packets_dropped", dropped);
    EXPECT_GT(dropped, 0) << rules;
    const std::string annText = annLog + annOut;
    EXPECT_NE(annText.find("All tries failed"), std::string::npos) << linesWith(annText, {"onnect", "tries"});
    EXPECT_NE(annText.find("Connecting backwards to session"), std::string::npos) << linesWith(annText, {"onnect", "tries"});
    EXPECT_NE(hostLog.find("Server: connected back to a joiner"), std::string::npos)
        << linesWith(hostLog, {"onnect", "88", "Attempting"});
    EXPECT_NE(annOut.find("flightRunner: in the session as pilot"), std::string::npos) << annOut;
    // Each program shows the other's model.
    auto hostRows = readRows(folder.file("Host.session.csv")), annRows = readRows(folder.file("Ann.session.csv"));
    const int annSlot = localSlotOf(annRows);
    ASSERT_GE(annSlot, 1) << linesWith(annLog + hostLog, {"onnect", "refused", "kick"});
    RecordProperty("host_rows_seeing_both", rowsSeeingHostAnd(hostRows, annSlot));
    RecordProperty("joiner_rows_seeing_both", rowsSeeingHostAnd(annRows, annSlot));
    EXPECT_GT(rowsSeeingHostAnd(hostRows, annSlot), 10);
    EXPECT_GT(rowsSeeingHostAnd(annRows, annSlot), 10);
}

// Hostile peers against a host program (the real one, on ENet loopback) while a second program
// flies in its session: password guesses, a flood of connections from one address, a kicked
// pilot that will not leave, a connection attempt (88) from a stranger, a message of 8 MB before
// admission, and every message of the catalogue truncated and oversized from an admitted pilot.
// After them the flying program still sees the host's model, the host's log stays small, and
// after the 8 MB message the host's memory stays within 6 MB of the most it used in as long a
// time before (its own use varies by some MB from second to second).
TEST(SessionProcesses, HostilePeersLeaveTheFlyingPilotsFlying) {
    testSupport::tempFolder folder;
    const int serverPort = freeUdpPort();
    const double runSeconds = 110;
    // The host kicks the pilot named Eve once she is in (through its users dialog).
    testSupport::writeFile(folder.file("Host.steps"), "wait 20\n"
                                                      "await users 3\n"
                                                      "call func_multiplayer_viewUserInfo\n"
                                                      "wait 1\n"
                                                      "row list_users Eve\n"
                                                      "call func_multiplayer_viewUserInfo_kickUser\n");
    auto runner = [&](const std::string& name, const std::string& session, std::map<std::string, std::string> env,
                      double seconds) {
        env["CORVANE_FLIGHT_SESSION_CSV"] = folder.file(name + ".session.csv");
        env["CORVANE_FLIGHT_DRAW_EVERY"] = "100";
        env["XDG_RUNTIME_DIR"] = sharedRuntimeFolder(folder);
        env["CORVANE_FLIGHT_SESSION"] = session;
        env["CORVANE_FLIGHT_LOG"] = folder.file(name + ".log");
        env["CORVANE_FLIGHT_OPTIONS"] = "options.multiplayer_serverPort = " + std::to_string(serverPort) +
                                        "\noptions.multiplayer_clientPort = " + std::to_string(freeUdpPort()) +
                                        "\noptions.multiplayer_pilotName = \"" + name +
                                        "\"\noptions.multiplayer_password = \"secret\"\n"
                                        "options.multiplayer_masterServerIp = \"127.0.0.1\"\n";
        return spawn({std::string(CORVANE_PROGRAM_DIR) + "/flightRunner", std::to_string(int(seconds)), "standard",
                      folder.file(name + ".csv")},
                     env, folder.file(name + ".out"));
    };
    pid_t host = runner("Host", "host", {{"CORVANE_FLIGHT_STEPS", folder.file("Host.steps")}}, runSeconds);
    ASSERT_GT(host, 0);
    // The host is up once a stranger's connection stands; then the pilot joins and flies.
    {
        stranger probe("127.0.0.2", uint16_t(serverPort));
        for (int i = 0; i < 12 && !probe.connect(5); ++i) {
        }
        ASSERT_TRUE(probe.peer->isConnectedTo(probe.server)) << "the host did not come up";
    }
    // Ann leaves before the host ends the session (its end kicks whoever is left).
    pid_t ann = runner("Ann", "join:127.0.0.1:" + std::to_string(serverPort), {}, runSeconds - 40);
    ASSERT_GT(ann, 0);
    std::this_thread::sleep_for(std::chrono::seconds(15));

    // Password guesses: the third wrong answer closes the connection; the address then waits.
    stranger guesser("127.0.0.3", uint16_t(serverPort));
    ASSERT_TRUE(guesser.connect());
    int answers = 0;
    while (answers < 10 && guesser.peer->isConnectedTo(guesser.server)) {
        guesser.got.clear();
        guesser.sendBytes(simNetworkMessages::writeConnectToSession());
        if (!guesser.pumpUntil([&] { return !guesser.challenge().empty() || !guesser.peer->isConnectedTo(guesser.server); }, 5) ||
            guesser.challenge().empty())
            break;
        guesser.sendBytes(simNetworkMessages::writePasswordAnswer(
            simNetworkMessages::passwordProof("guess" + std::to_string(answers), guesser.challenge())));
        ++answers;
        guesser.pumpUntil([&] { return guesser.received(simNetworkMessages::disconnectClient); }, 5);
    }
    EXPECT_EQ(answers, simNetworkServer::maxWrongAnswers);
    EXPECT_TRUE(guesser.pumpUntil([&] { return !guesser.peer->isConnectedTo(guesser.server); }, 5));

    // One address floods 40 silent connections; a joiner from another address gets in.
    std::vector<std::unique_ptr<stranger>> flood;
    for (int i = 0; i < 40; ++i) {
        flood.push_back(std::make_unique<stranger>("127.0.0.4", uint16_t(serverPort)));
        flood.back()->peer->connect("127.0.0.1", uint16_t(serverPort));
    }
    for (auto& f : flood) f->pumpUntil([] { return false; }, 0.05);
    stranger eve("127.0.0.5", uint16_t(serverPort));
    ASSERT_TRUE(eve.connect()) << "refused while one address floods";
    ASSERT_TRUE(eve.join("secret")) << "not admitted while one address floods";
    flood.clear();

    // Eve, admitted, names herself and sends the catalogue truncated and oversized.
    {
        std::vector<uint8_t> self(280, 0);
        self[0] = 91;
        netAddress a = eve.peer->externalAddress(eve.server);
        for (int i = 0; i < 4; ++i) self[4 + size_t(i)] = uint8_t(a.ip >> (8 * i));
        self[8] = uint8_t(a.port), self[9] = uint8_t(a.port >> 8);
        std::memcpy(&self[20], "Eve", 3);
        std::memcpy(&self[84], "pittsSpecial", 12);
        std::memcpy(&self[148], "Default", 7);
        std::memcpy(&self[212], "Default", 7);
        eve.sendBytes(self);
    }
    const size_t sizes[] = {16, 257, 1, 12, 20, 520, 36, 20, 280, 72, 664, 8, 56, 100, 141, 49, 8, 8, 20, 32, 16, 24, 24};
    for (uint8_t id = 81; id <= 106; ++id)
        for (size_t n : sizes) {
            std::vector<uint8_t> m(n / 2 + 1, 0x41), big(n + 100, 0x41);
            m[0] = big[0] = id;
            eve.sendBytes(m);
            eve.sendBytes(big, netReliability::unreliable);
        }
    // A connection attempt (88) from a stranger who is no facilitator.
    eve.sendBytes(simNetworkMessages::writeConnectionAttempt({netAddress::make("127.0.0.9", 1234), eve.server}));
    // The host kicks Eve; she ignores her own leave, and the host closes her connection.
    EXPECT_TRUE(eve.pumpUntil([&] { return !eve.peer->isConnectedTo(eve.server); }, 30)) << "still connected after the kick";
    EXPECT_TRUE(eve.received(simNetworkMessages::textMessage));

    // A stranger that never joined sends 8 MB: the host takes none of it. Its memory is measured
    // over as long a time before, with nothing sent, as the baseline of its own growth.
    const long memoryStart = residentKb(host);
    stranger big("127.0.0.6", uint16_t(serverPort));
    ASSERT_TRUE(big.connect());
    big.pumpUntil([] { return false; }, 5);
    const long memoryBefore = residentKb(host);
    std::vector<uint8_t> eight(8 * 1024 * 1024, 0x5A);
    eight[0] = 97;
    big.sendBytes(eight, netReliability::reliable);
    big.pumpUntil([] { return false; }, 5);
    const long memoryAfter = residentKb(host);

    const bool hostDone = waitFor(host, int(runSeconds) + 90);
    EXPECT_TRUE(waitFor(ann, int(runSeconds) + 90));
    const std::string hostLog = testSupport::readFile(folder.file("Host.log"));
    const std::string hostOut = testSupport::readFile(folder.file("Host.out"));
    EXPECT_TRUE(hostDone) << linesWith(hostLog, {"Flight step", "message 91 ", "left the session", "Eve"}) << hostOut.substr(hostOut.size() - std::min<size_t>(hostOut.size(), 3000));
    EXPECT_GT(memoryBefore, 0);
    // The peer's packet limit refuses the message at its first fragment, so nothing of it is
    // held. The host is a whole sanitized program flying meanwhile, whose own memory was seen to
    // grow by up to 24 MB within these seconds: the bound is set above that, so it finds a host
    // whose memory runs away under the attack rather than one message held.
    EXPECT_LT(memoryAfter - std::max(memoryStart, memoryBefore), 32 * 1024)
        << "host memory (kB) " << memoryStart << " -> " << memoryBefore << " -> (8 MB sent) " << memoryAfter;
    EXPECT_EQ(count(hostLog, "password answer was refused"), 1u);
    EXPECT_LE(count(hostLog, "too many connections waiting to join"), 1u);
    EXPECT_NE(hostLog.find("refused: not from the facilitator"), std::string::npos);
    // A bounded log: each refusal is logged once per kind and sender, so no refusal line
    // repeats however many messages of its kind arrive (how many distinct kinds the host meets
    // before the kick depends on how fast it runs). Leave requests are logged the same way.
    std::map<std::string, int> refusals;
    std::istringstream hostLines(hostLog);
    for (std::string line; std::getline(hostLines, line);)
        if (line.find("refused") != std::string::npos || line.find("requestDisconnect") != std::string::npos)
            ++refusals[line];
    for (const auto& r : refusals) EXPECT_EQ(r.second, 1) << r.first;
    // Ann flew on and saw the host to the end of her run.
    auto annRows = readRows(folder.file("Ann.session.csv"));
    ASSERT_FALSE(annRows.empty());
    int lastSeen = 0;
    for (size_t i = annRows.size() - std::min<size_t>(annRows.size(), 50); i < annRows.size(); ++i)
        lastSeen += annRows[i].localSlot >= 1 && annRows[i].has[0];
    EXPECT_GT(lastSeen, 40) << "Ann no longer saw the host at the end";
    const std::string annLog = testSupport::readFile(folder.file("Ann.log"));
    EXPECT_EQ(annLog.find("The host has kicked you"), std::string::npos) << linesWith(annLog, {"kick", "Flight step", "left", "lag", "disconnect"});
}

TEST(SessionProcesses, AHostAndTwoClientsFlyTogetherChatAndLeave) {
    // Each program draws a frame in ten; built with the sanitizers, a frame in a hundred, as their
    // drawing alone would take more than the two processors of a small machine can give three
    // programs on the real clock.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string drawEvery = "100";
#else
    const std::string drawEvery = "10";
#endif
    testSupport::tempFolder folder;
    const int serverPort = freeUdpPort(), facilitatorPort = freeUdpPort();
    // What each pilot does is counted from the moments the session reaches, not from the
    // program's start: on a loaded machine a program's start-up alone can take longer than the
    // seconds a pilot was meant to fly. Once all three are in, Ann flies ten seconds, chatting
    // two seconds in, and leaves; the host flies on eight seconds after she left and quits; Bob
    // stays until the host's quit has reached him.
    testSupport::writeFile(folder.file("Ann.steps"), "await users 3\n"
                                                     "wait 2\n"
                                                     "say hello from Ann\n"
                                                     "wait 8\n"
                                                     "quit\n");
    testSupport::writeFile(folder.file("Host.steps"), "await users 3\n"
                                                      "await users 2\n"
                                                      "wait 8\n"
                                                      "quit\n");
    testSupport::writeFile(folder.file("Bob.steps"), "await users 3\n"
                                                     "await users 2\n"
                                                     "await disconnected\n"
                                                     "wait 2\n"
                                                     "quit\n");
    auto runner = [&](const std::string& name, const std::string& session) {
        return startPilot(folder, name, session, serverPort, 150,
                          {{"CORVANE_FLIGHT_SESSION_CSV", folder.file(name + ".session.csv")},
                           {"CORVANE_FLIGHT_DRAW_EVERY", drawEvery},
                           {"CORVANE_FACILITATOR_PORT", std::to_string(facilitatorPort)},
                           {"CORVANE_FLIGHT_STEPS", folder.file(name + ".steps")}});
    };
    pid_t facilitator = spawn({CORVANE_NET_FACILITATOR, std::to_string(facilitatorPort), "200"}, {},
                              folder.file("facilitator.out"));
    ASSERT_GT(facilitator, 0);
    pid_t host = runner("Host", "host");
    ASSERT_GT(host, 0);
    EXPECT_TRUE(inSession(folder, "Host"));
    const std::string at = "127.0.0.1:" + std::to_string(serverPort);
    pid_t ann = runner("Ann", "join:" + at);
    pid_t bob = runner("Bob", "join-facilitated:" + at);
    ASSERT_GT(ann, 0);
    ASSERT_GT(bob, 0);
    EXPECT_TRUE(waitFor(ann, 200));
    EXPECT_TRUE(waitFor(host, 200));
    EXPECT_TRUE(waitFor(bob, 200));
    waitFor(facilitator, 1);

    auto hostRows = readRows(folder.file("Host.session.csv")), annRows = readRows(folder.file("Ann.session.csv")),
         bobRows = readRows(folder.file("Bob.session.csv"));
    int annSlot = localSlotOf(annRows), bobSlot = localSlotOf(bobRows);
    ASSERT_GE(annSlot, 1);
    ASSERT_GE(bobSlot, 1);
    ASSERT_NE(annSlot, bobSlot);
    // Everybody sees the three models. Processes built with the sanitizers run several times
    // slower on the same clock, so their models show up later and lag further behind.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const double seen = 0.6, lag = 300.0;
#else
    const double seen = 0.8, lag = 100.0;
#endif
    // Counted from a few seconds after the last of the three is in the session: how long the
    // programs take to start and to join differs from machine to machine.
    double annLeft = annRows.back().sessionMs, hostQuit = hostRows.back().sessionMs;
    const double allIn = std::max(joinedAt(annRows), joinedAt(bobRows));
    EXPECT_GT(shareSeeing(annRows, {0, annSlot, bobSlot}, annLeft, allIn), seen);
    EXPECT_GT(shareSeeing(bobRows, {0, annSlot, bobSlot}, annLeft - 1000, allIn), seen);
    EXPECT_GT(shareSeeing(hostRows, {0, annSlot, bobSlot}, annLeft - 1000, allIn), seen);
    EXPECT_GT(shareSeeing(bobRows, {0, bobSlot}, hostQuit - 1000, allIn), seen);
    // Where the others show a model is where its owner flew it, a display delay earlier (cm).
    const struct {
        const char* what;
        const std::vector<sessionRow>& viewer;
        const std::vector<sessionRow>& owner;
        int slot;
    } follows[] = {{"the host sees Ann", hostRows, annRows, annSlot},
                   {"Bob sees the host", bobRows, hostRows, 0},
                   {"Ann sees Bob", annRows, bobRows, bobSlot}};
    for (const auto& f : follows) {
        following error = followError(f.viewer, f.owner, f.slot, hostRows);
        EXPECT_LT(error.error, lag) << f.what << ": " << error << followProfile(f.viewer, f.owner, f.slot);
    }
    // Chat crosses; the leaver is removed; the host's quit is told.
    const std::string hostLog = testSupport::readFile(folder.file("Host.log")),
                      bobLog = testSupport::readFile(folder.file("Bob.log"));
    EXPECT_NE(hostLog.find("2 Ann says: hello from Ann"), std::string::npos);
    EXPECT_NE(bobLog.find("2 Ann says: hello from Ann"), std::string::npos);
    EXPECT_NE(hostLog.find("3 Ann has left the session"), std::string::npos);
    EXPECT_FALSE(hostRows.back().has[annSlot]);
    // Told once in the message log; the program's log keeps the host's notice once beside it.
    const size_t bobMessagesAt = bobLog.find("\nMessage log:\n");
    ASSERT_NE(bobMessagesAt, std::string::npos);
    EXPECT_EQ(count(bobLog.substr(bobMessagesAt), simNetworkServer::hostQuitText), 1u);
    EXPECT_EQ(count(bobLog.substr(0, bobMessagesAt), std::string("Session notice: ") + simNetworkServer::hostQuitText), 1u);
    EXPECT_EQ(count(bobLog, "high lag"), 0u);
    EXPECT_NE(testSupport::readFile(folder.file("facilitator.out")).find("connected"), std::string::npos);
    EXPECT_NE(bobLog.find("Connection successful - joining..."), std::string::npos) << "Bob came through the facilitator";
}

// A host and two joiners, as pilots start them on one computer, each with the scripted
// transmitter replayed as the program replays it: every pilot's model stands still at his start
// while his throttle is closed, and takes off when he opens it (the joiners' models stand in their
// session slots, not slot 0); and every pilot is still flying a minute after joining, through
// the host's change of the weather and the menus the pilots open. Nobody is told to connect his
// transmitter or becomes a spectator.
TEST(SessionProcesses, EachPilotFliesHisOwnModelAMinuteThroughTheWeatherAndTheMenus) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string drawEvery = "1000";
#else
    const std::string drawEvery = "100";
#endif
    testSupport::tempFolder folder;
    const int serverPort = freeUdpPort();
    // The transmitter's clock starts with the program: the sticks idle for half a minute (the
    // joiners join meanwhile), then the take-off run of the standard flight and a climb.
    testSupport::writeFile(folder.file("transmitter.txt"), "interval 10\n"
                                                           "0     128 128   0 128 0 0 0 0\n"
                                                           "30000 128 166 255 128 0 0 0 0\n"
                                                           "32000 128 128 255 128 0 0 0 0\n"
                                                           "35500 128 122 200 128 0 0 0 0\n");
    testSupport::writeFile(folder.file("Host.steps"), "wait 40\n"
                                                      "call func_menu_setupWeather\n"
                                                      "await element dialogSetupWeather\n"
                                                      "wait 2\n"
                                                      "value wheel_windSpeed_base 5\n"
                                                      "call func_setupWeather_finished\n"
                                                      "wait 4\n"
                                                      "menu gui_menu_view\n"
                                                      "wait 2\n"
                                                      "menu\n"
                                                      "wait 4\n"
                                                      "menu gui_menu_flyingsite\n"
                                                      "wait 2\n"
                                                      "menu\n");
    testSupport::writeFile(folder.file("Joiner.steps"), "wait 48\n"
                                                        "menu gui_menu_view\n"
                                                        "wait 2\n"
                                                        "menu\n"
                                                        "wait 6\n"
                                                        "menu gui_menu_multiplayer\n"
                                                        "wait 2\n"
                                                        "menu\n");
    auto runner = [&](const std::string& name, const std::string& session, double seconds, const std::string& steps) {
        return startPilot(folder, name, session, serverPort, seconds,
                          {{"CORVANE_FLIGHT_SESSION_CSV", folder.file(name + ".session.csv")},
                           {"CORVANE_FLIGHT_DRAW_EVERY", drawEvery},
                           {"CORVANE_FLIGHT_STEPS", folder.file(steps)}},
                          std::string(), folder.file("transmitter.txt"));
    };
    const auto started = std::chrono::steady_clock::now();
    pid_t host = runner("Host", "host", 92, "Host.steps");
    ASSERT_GT(host, 0);
    ASSERT_TRUE(inSession(folder, "Host"));
    const std::string at = "127.0.0.1:" + std::to_string(serverPort);
    pid_t ann = runner("Ann", "join:" + at, 82, "Joiner.steps");
    pid_t bob = runner("Bob", "join:" + at, 82, "Joiner.steps");
    ASSERT_GT(ann, 0);
    ASSERT_GT(bob, 0);
    EXPECT_TRUE(waitFor(ann, 200));
    EXPECT_TRUE(waitFor(bob, 200));
    EXPECT_TRUE(waitFor(host, 200));
    std::printf("three pilots for a minute and a half: %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    const std::string hostLog = testSupport::readFile(folder.file("Host.log"));
    EXPECT_NE(hostLog.find("Flight step: call func_setupWeather_finished"), std::string::npos) << "the host changed the weather";
    int slots[3] = {-1, -1, -1};
    const char* names[3] = {"Host", "Ann", "Bob"};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(names[p]);
        const auto rows = readRows(folder.file(std::string(names[p]) + ".session.csv"));
        const std::string log = testSupport::readFile(folder.file(std::string(names[p]) + ".log"));
        const int slot = slots[p] = localSlotOf(rows);
        ASSERT_GE(slot, 0) << "in the session";
        if (p > 0) EXPECT_GE(slot, 1) << "a joiner's model stands in his own session slot";
        EXPECT_EQ(count(log, "Cannot switch to flight-mode"), 0u) << "told to connect a transmitter that never stopped";
        for (const char* other : names) EXPECT_EQ(count(log, std::string(other) + " is now spectating"), 0u) << other;
        // The first row in which the pilot's own model stands in his slot.
        const sessionRow* first = nullptr;
        for (const sessionRow& r : rows)
            if (r.localSlot == slot && r.has[slot]) {
                first = &r;
                break;
            }
        ASSERT_NE(first, nullptr) << "the pilot never had his model";
        // At idle (the throttle the model got closed), from two seconds after the model came in
        // the session: it stays put. Then the throttle opens and the model takes off.
        const auto steps = readSteps(folder.file(std::string(names[p]) + ".csv"));
        const stepRow* idleStart = nullptr;
        const stepRow* opened = nullptr;
        double drift = 0, idleHeight = 0, climbed = -1e9;
        for (const stepRow& r : steps) {
            if (!r.model || r.timeMs < first->timeMs + 2000) continue;
            if (!opened && r.throttle > -0.99) opened = &r;
            if (!opened) {
                if (!idleStart) idleStart = &r;
                drift = std::max(drift, std::hypot(r.p[0] - idleStart->p[0], r.p[2] - idleStart->p[2]));
                idleHeight = r.p[1];
            } else if (r.timeMs < opened->timeMs + 7000) {
                climbed = std::max(climbed, r.p[1] - idleHeight);
            }
        }
        ASSERT_NE(idleStart, nullptr) << "no step at idle after the model came at " << first->timeMs << " ms";
        ASSERT_NE(opened, nullptr) << "the throttle never opened";
        EXPECT_GT(opened->timeMs - idleStart->timeMs, 3000) << "at idle only from " << idleStart->timeMs << " ms";
        EXPECT_LT(drift, 100) << "cm: the model moved with its throttle closed";
        EXPECT_GT(climbed, 200) << "cm: the throttle did not take the model off";
        // Still flying a minute after joining: his own model in his slot at the end, and in
        // nearly every row since it first came (a crash takes it away for a moment).
        size_t flown = 0, since = 0;
        for (const sessionRow& r : rows) {
            if (r.timeMs < first->timeMs) continue;
            ++since;
            flown += r.localSlot == slot && r.has[slot];
        }
        ASSERT_FALSE(rows.empty());
        EXPECT_GT(rows.back().timeMs - first->timeMs, 60000) << "the run ended before a minute had passed";
        EXPECT_TRUE(rows.back().localSlot == slot && rows.back().has[slot]) << "not flying at the end";
        EXPECT_GT(double(flown) / double(std::max<size_t>(since, 1)), 0.95);
    }
    // Each pilot flies in a slot of his own, and the host sees the joiners' models.
    EXPECT_EQ(slots[0], 0);
    EXPECT_NE(slots[1], slots[2]);
    const auto hostRows = readRows(folder.file("Host.session.csv"));
    ASSERT_FALSE(hostRows.empty());
    for (int p = 1; p < 3; ++p)
        if (slots[p] >= 0) EXPECT_TRUE(hostRows[hostRows.size() * 3 / 4].has[slots[p]]) << names[p];
}

// Eight pilots as processes on ENet loopback for two minutes of the real clock (the environment
// variable CORVANE_SOAK_SECONDS may lengthen it): four fly, one chats, spectators ask to fly and
// a flyer stops, one pilot leaves and another program joins in its place. Nobody is kicked for lag
// and, at one moment near the end, every pilot's list of the session equals the host's.
// Every program counts what it does from one moment, the host's start, so that each acts when the
// test means it to however long its start-up took: seven programs starting at once on a machine of
// two processors take several times longer than one alone, and each a different time.
TEST(SessionProcesses, EightPilotsForTwoMinutes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Eight instrumented programs keep to the real clock only on a machine to themselves: their
    // frames fall behind and the session's pings with them.
    GTEST_SKIP() << "eight programs on the real clock need an uninstrumented build";
#endif
    const char* env = std::getenv("CORVANE_SOAK_SECONDS");
    const double seconds = env ? std::max(40.0, std::atof(env)) : 120.0;
    testSupport::tempFolder folder;
    const int serverPort = freeUdpPort();
    const std::string at = "127.0.0.1:" + std::to_string(serverPort);
    const auto startedAt = std::chrono::steady_clock::now();
    // The start as the programs read it: ms of the monotonic clock.
    const double start = std::chrono::duration<double, std::milli>(startedAt.time_since_epoch()).count();
    // Every pilot writes the session down at the same moment, listAt seconds after the start.
    const double listAt = seconds - 8;
    // A pilot's actions and its end, in seconds from the start.
    auto runner = [&](const std::string& name, const std::string& session, double until, const std::string& extra) {
        std::map<std::string, std::string> env = {{"CORVANE_FLIGHT_DRAW_EVERY", "1000000"},
                                                  {"CORVANE_FLIGHT_USERS_AT", std::to_string(listAt)},
                                                  {"CORVANE_FLIGHT_TIMES_FROM", std::to_string(start)}};
        if (!extra.empty()) env[extra.substr(0, extra.find('='))] = extra.substr(extra.find('=') + 1);
        return startPilot(folder, name, session, serverPort, until, env);
    };
    std::vector<pid_t> pids;
    // The host stays on past everybody else: its quit kicks whoever is left.
    pids.push_back(runner("Host", "host", seconds + 15, ""));
    EXPECT_TRUE(inSession(folder, "Host"));
    // The host and the first three to join fly; whoever joins after them spectates. Programs
    // started together join in the order their start-ups end, so the first three are started
    // together and the other four once those three are in the session.
    const char* extras[] = {"CORVANE_FLIGHT_SPECTATE=40", "CORVANE_FLIGHT_CHAT=30:hello all", "",
                            "CORVANE_FLIGHT_SPECTATE=30", "CORVANE_FLIGHT_SPECTATE=45", "", ""};
    for (int i = 1; i <= 7; ++i) {
        // Pilot 6 leaves half-way; a new program joins in its place a little later.
        const double until = i == 6 ? seconds / 2 : seconds + 2;
        pids.push_back(runner("Pilot" + std::to_string(i), "join:" + at, until, extras[i - 1]));
        if (i == 3) {
            for (int j = 1; j <= 3; ++j) {
                EXPECT_TRUE(inSession(folder, "Pilot" + std::to_string(j))) << "Pilot" << j;
            }
        }
    }
    std::this_thread::sleep_until(startedAt + std::chrono::milliseconds(int64_t((seconds / 2 + 5) * 1000.0)));
    pids.push_back(runner("Rejoined", "join:" + at, seconds + 2, ""));
    for (pid_t pid : pids) EXPECT_TRUE(waitFor(pid, int(seconds) + 90));

    const std::string hostLog = testSupport::readFile(folder.file("Host.log"));
    auto usersOf = [](const std::string& log) {
        size_t a = log.rfind("Session users: ");
        return a == std::string::npos ? std::string("none") : log.substr(a, log.find('\n', a) - a);
    };
    const std::string hostUsers = usersOf(hostLog);
    EXPECT_NE(hostUsers.find("Rejoined"), std::string::npos) << hostUsers;
    EXPECT_EQ(hostUsers.find("Pilot6"), std::string::npos) << hostUsers;
    for (const char* name : {"Pilot1", "Pilot2", "Pilot3", "Pilot4", "Pilot5", "Pilot7", "Rejoined"}) {
        const std::string log = testSupport::readFile(folder.file(std::string(name) + ".log"));
        EXPECT_EQ(usersOf(log), hostUsers) << name;
        EXPECT_EQ(log.find("The host has kicked you"), std::string::npos) << name << " was kicked";
    }
    EXPECT_NE(hostLog.find("2 Pilot2 says: hello all"), std::string::npos);
    EXPECT_NE(hostLog.find("3 Pilot6 has left the session"), std::string::npos);
    EXPECT_NE(testSupport::readFile(folder.file("Pilot4.log")).find("Maximum flying users is 4"), std::string::npos);
}

}  // namespace
