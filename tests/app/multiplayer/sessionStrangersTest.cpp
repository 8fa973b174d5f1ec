// Strangers against the real host on ENet loopback (the real clock): connections that wait to
// join without asking, from many sockets of one address and from one socket; users that asked
// to join and never say who they are. A joiner from another address still gets in, at 2 and at
// 8 pilots, the pilots already flying stay, and the host's log stays short.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "engine/network/simNetworkMessages.h"
#include "engine/network/simNetworkServer.h"
#include "sessionWorld.h"
#include "tests/support/logCapture.h"
#include "tests/support/netSocketStranger.h"

namespace {

struct strangersProgram {
    fakeSessionApplication app;
    std::unique_ptr<zarnNetwork> net = std::make_unique<zarnNetwork>(&app);
};

// What a stranger holds while the joiner comes.
enum class strangerHold { waitingSockets, waitingOneSocket, silentSockets, silentOneSocket };

struct strangersCase {
    const char* what;
    int maxUsers;
    int pilotsIn;  // pilots in the session besides the host, before the strangers come
    strangerHold hold;
    int connections;  // how many the stranger opens (beyond one address's waiting share: two addresses)
};

const strangersCase strangersCases[] = {
    {"2 pilots, 2 waiting connections", 2, 0, strangerHold::waitingSockets, 2},
    {"2 pilots, 12 waiting connections from one socket", 2, 0, strangerHold::waitingOneSocket, 12},
    {"2 pilots, 3 silent users asking", 2, 0, strangerHold::silentSockets, 3},
    {"2 pilots, 12 silent connections from one socket", 2, 0, strangerHold::silentOneSocket, 12},
    {"8 pilots with 4 in, 5 waiting connections", 8, 3, strangerHold::waitingSockets, 5},
    {"8 pilots with 4 in, 40 waiting connections", 8, 3, strangerHold::waitingSockets, 40},
    {"8 pilots with 4 in, 20 waiting connections from one socket", 8, 3, strangerHold::waitingOneSocket, 20},
    {"8 pilots with 4 in, 6 silent users asking", 8, 3, strangerHold::silentSockets, 6},
    {"8 pilots with 4 in, 20 silent connections from one socket", 8, 3, strangerHold::silentOneSocket, 20},
};

class strangersSession {
public:
    std::vector<std::unique_ptr<strangersProgram>> programs;
    std::vector<std::unique_ptr<netPeer>> peers;  // the strangers' sockets, one connection each
    std::unique_ptr<netSocketStranger> oneSocket;
    uint16_t port = 0;

    zarnNetworkServer* server() const { return programs.front()->net->getServer(); }

    bool host(int maxUsers) {
        programs.push_back(std::make_unique<strangersProgram>());
        programs.back()->app.pilot = "Host";
        zarnSessionSettings settings;
        settings.maxUsers = maxUsers;
        if (!programs.back()->net->hostSession(settings, 0, 3000)) return false;
        port = server()->localPort;
        return true;
    }

    // Every program's frame and every stranger's socket, for the seconds given or until done.
    bool pumpUntil(const std::function<bool()>& done, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            for (auto& p : programs) {
                p->net->update();
                p->net->executeDeferred();
            }
            for (auto& s : peers) {
                netPacket packet;
                while (s->receive(packet)) {
                }
            }
            if (oneSocket) oneSocket->pump(0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
        return done();
    }

    // A pilot's program joins as the join does (connect, ask to join, say who it is), without
    // blocking the others: true once the host has admitted it and it knows itself in the
    // session.
    bool join(const std::string& name) {
        programs.push_back(std::make_unique<strangersProgram>());
        strangersProgram& p = *programs.back();
        p.app.pilot = name;
        p.net->createClient(0);
        zarnNetworkClient* c = p.net->getClient();
        c->serverAddress = netAddress::make("127.0.0.1", port);
        c->getPeer()->connect("127.0.0.1", port);
        if (!pumpUntil([&] { return c->isConnectedTo(c->serverAddress); }, 5)) return false;
        c->connected = true;
        std::vector<uint8_t> ask = simNetworkMessages::writeConnectToSession();
        c->send(ask.data(), ask.size(), true, true);
        return pumpUntil([&] { return p.net->getClient() && p.net->getClient()->getLocalUser(); }, 5);
    }

    // Stranger connections from the address given, each its own socket; with ask, each asks to
    // join (and says nothing more).
    void strangers(const std::string& ip, int count, bool ask) {
        for (int i = 0; i < count; ++i) {
            peers.push_back(netCreatePeer());
            peers.back()->bindTo(ip);
            peers.back()->startup(2, 0);
            peers.back()->connect("127.0.0.1", port);
        }
        pumpUntil([] { return false; }, 0.5);
        if (!ask) return;
        const netAddress to = netAddress::make("127.0.0.1", port);
        std::vector<uint8_t> m = simNetworkMessages::writeConnectToSession();
        for (auto& s : peers) s->send(m.data(), m.size(), netReliability::reliableOrdered, to, false);
        pumpUntil([] { return false; }, 0.3);
    }

    bool userNamed(const std::string& name) const {
        for (const auto& u : server()->getUsers())
            if (u->pilotName == name) return true;
        return false;
    }
};

size_t linesOf(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(SessionStrangers, AJoinerFromAnotherAddressGetsIn) {
    for (const strangersCase& c : strangersCases) {
        SCOPED_TRACE(c.what);
        testSupport::logCapture log;
        strangersSession s;
        ASSERT_TRUE(s.host(c.maxUsers));
        for (int i = 0; i < c.pilotsIn; ++i) ASSERT_TRUE(s.join("Pilot" + std::to_string(i + 1)));
        const size_t linesBefore = linesOf(log.text());
        switch (c.hold) {
        case strangerHold::waitingSockets:
        case strangerHold::silentSockets: {
            const bool ask = c.hold == strangerHold::silentSockets;
            const int share = ask ? c.connections : std::min(c.connections, simNetworkServer::maxPendingPerAddress);
            s.strangers("127.0.0.2", share, ask);
            if (c.connections > share) s.strangers("127.0.0.3", c.connections - share, ask);
            break;
        }
        case strangerHold::waitingOneSocket:
        case strangerHold::silentOneSocket: {
            s.oneSocket = std::make_unique<netSocketStranger>("127.0.0.2");
            s.oneSocket->open("127.0.0.1", s.port, c.connections);
            s.pumpUntil([] { return false; }, 0.5);
            if (c.hold == strangerHold::silentOneSocket) {
                std::vector<uint8_t> m = simNetworkMessages::writeConnectToSession();
                s.oneSocket->sendAll(m.data(), m.size());
                s.pumpUntil([] { return false; }, 0.3);
            }
            break;
        }
        }
        const bool silent = c.hold == strangerHold::silentSockets || c.hold == strangerHold::silentOneSocket;
        // The host's network layer holds one connection per socket: what it counts is what the
        // session knows.
        const uint32_t strangerIp = netAddress::make("127.0.0.2", 0).ip;
        std::vector<std::string> held;
        for (const netAddress& a : s.server()->getPeer()->connectionList())
            if (a.ip == strangerIp) held.push_back(a.text());
        EXPECT_EQ(std::set<std::string>(held.begin(), held.end()).size(), held.size()) << "two connections of one socket";
        if (silent) {
            // The stranger's users fill the session and say nothing; one socket is one user.
            const int strangers = c.hold == strangerHold::silentOneSocket ? 1 : c.connections;
            EXPECT_EQ(s.server()->getUserCount(), std::min(c.maxUsers, c.pilotsIn + 1 + strangers));
            s.pumpUntil([] { return false; }, zarnNetworkServer::announceGraceMs / 1000.0 + 0.2);
        }
        if (!s.join("Joiner")) {
            ADD_FAILURE() << "the joiner was not admitted";
            continue;
        }
        EXPECT_TRUE(s.userNamed("Joiner"));
        // The pilots already in stay, and see the joiner.
        for (size_t i = 1; i + 1 < s.programs.size(); ++i) {
            strangersProgram& p = *s.programs[i];
            ASSERT_NE(p.net->getClient(), nullptr) << p.app.pilot;
            EXPECT_FALSE(p.app.heard(simNetworkServer::kickText)) << p.app.pilot;
            EXPECT_TRUE(s.userNamed(p.app.pilot)) << p.app.pilot;
        }
        // Users that never say who they are are gone after the time they have to do so; the
        // session holds its pilots only.
        s.pumpUntil([&] { return s.server()->getUserCount() == c.pilotsIn + 2; },
                    zarnNetworkServer::announceTimeoutMs / 1000.0 + 2);
        EXPECT_EQ(s.server()->getUserCount(), c.pilotsIn + 2);
        for (const auto& u : s.server()->getUsers()) EXPECT_TRUE(u->announced) << u->addressText;
        // A short log, however many connections came.
        const std::string text = log.text();
        EXPECT_LT(linesOf(text) - linesBefore, 50u) << text.substr(text.size() - std::min<size_t>(text.size(), 4000));
    }
}

}  // namespace
