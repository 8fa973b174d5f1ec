// The master-server client against the stand-in master server, programs on the in-memory network.
#include <gtest/gtest.h>

#include "app/multiplayer/zarnNetworkMasterClient.h"
#include "engine/network/simNetworkMessages.h"
#include "sessionWorld.h"
#include "tests/support/logCapture.h"
#include "tools/netFacilitator/netMasterStandIn.h"

namespace m = zarnMasterMessages;

namespace {
constexpr uint16_t masterPort = 9104;

struct masterWorld : sessionWorld {
    std::unique_ptr<netPeer> masterPeer;
    std::unique_ptr<netMasterStandIn> master;
    std::unique_ptr<netPeer> stranger;

    masterWorld() {
        zarnNetworkMasterClient::setMasterPort(masterPort);
        zarnNetworkMasterClient::setLocalPort(0);
        network.setNextPeerAddress("127.0.0.1");
        masterPeer = network.createPeer();
        masterPeer->startup(32, masterPort);
        masterPeer->setMaximumIncomingConnections(32);
        master = std::make_unique<netMasterStandIn>(masterPeer.get());
    }
    ~masterWorld() {
        programs.clear();
        master.reset();
        masterPeer.reset();
        stranger.reset();
        zarnNetworkMasterClient::setMasterPort(9004);
        zarnNetworkMasterClient::setLocalPort(9005);
    }
    void step(double ms) {
        for (double t = 0; t < ms; t += 10) {
            master->serve();
            run(10);
        }
    }
    // A host that advertises its session (the create dialog's settings).
    sessionProgram& advertisingHost(const std::string& password = std::string()) {
        network.setNextPeerAddress("127.0.0.1");
        programs.push_back(std::make_unique<sessionProgram>());
        sessionProgram& p = *programs.back();
        p.app.pilot = "Host";
        p.app.password = password;
        zarnSessionSettings s;
        s.sessionName = "Evening flying";
        s.password = password;
        s.maxUsers = 4;
        s.advertise = true;
        // The stand-in answers the connection while the client waits for it.
        p.net->hostSession(s, 0, 2000);
        hostPort = p.server()->localPort;
        step(300);
        return p;
    }
    sessionProgram& searcher(const std::string& ip) {
        network.setNextPeerAddress(ip);
        programs.push_back(std::make_unique<sessionProgram>());
        sessionProgram& p = *programs.back();
        p.app.pilot = "Joiner";
        p.app.serverPortOption = hostPort;
        // The other programs and the stand-in run while this one waits for answers.
        p.app.onRedraw = [this, &p] {
            master->serve();
            for (auto& q : programs)
                if (q.get() != &p) {
                    q->net->update();
                    q->net->executeDeferred();
                }
        };
        return p;
    }
    zarnNetworkMasterClient* link(sessionProgram& p) { return static_cast<zarnNetworkMasterClient*>(p.net->masterClient); }
};
}  // namespace

TEST(masterClient, hostAdvertisesItsRulesWithoutPasswordOrAddresses) {
    masterWorld w;
    sessionProgram& host = w.advertisingHost("secret");
    ASSERT_NE(host.net->masterClient, nullptr);
    ASSERT_EQ(w.master->entries.size(), 1u);
    const m::serverRecord& r = w.master->entries[0].record;
    EXPECT_EQ(r.address.port, w.hostPort) << "the record names the session's own port";
    ASSERT_NE(r.find("Session Name"), nullptr);
    EXPECT_EQ(r.find("Session Name")->text, "Evening flying");
    EXPECT_EQ(r.find("Password Protected")->value, 1);
    EXPECT_EQ(r.find("Max Users")->value, 4);
    EXPECT_EQ(r.find("Current Users")->value, 1);
    EXPECT_EQ(r.find("Password"), nullptr);
    for (const m::rule& x : r.rules) EXPECT_EQ(x.key.find("PilotAddress"), std::string::npos) << x.key;
}

TEST(masterClient, aRuleSetToItsValueSendsNothingAndAChangeSendsOneRecord) {
    masterWorld w;
    sessionProgram& host = w.advertisingHost();
    zarnNetworkMasterClient* mc = w.link(host);
    int sent = mc->recordsSent;
    mc->setRule("Session Name", std::string("Evening flying"));
    mc->setRule("Ping", 3);  // reserved: ignored
    w.step(100);
    EXPECT_EQ(mc->recordsSent, sent);
    mc->setRule("Flying Site", std::string("lake"));
    w.step(100);
    EXPECT_EQ(mc->recordsSent, sent + 1);
    EXPECT_EQ(w.master->entries[0].record.find("Flying Site")->text, "lake");
}

TEST(masterClient, searchListsTheSessionOnceAndTheHostsEndDelistsIt) {
    masterWorld w;
    w.advertisingHost("secret");
    sessionProgram& s = w.searcher("127.0.0.9");
    s.net->searchForSessions(1000, true, true, true);
    ASSERT_EQ(s.net->foundSessions.size(), 1u) << "found on the LAN and on the list: once";
    EXPECT_EQ(s.net->foundSessions[0]->port, w.hostPort);
    EXPECT_TRUE(s.net->foundSessions[0]->isLocal);
    // Only the master server lists it: an internet row with the session's port.
    s.net->searchForSessions(1000, false, true, true);
    ASSERT_EQ(s.net->foundSessions.size(), 1u);
    const zarnNetworkRemoteServer& f = *s.net->foundSessions[0];
    EXPECT_FALSE(f.isLocal);
    EXPECT_EQ(f.port, w.hostPort);
    EXPECT_EQ(f.info.sessionName, "Evening flying");
    EXPECT_TRUE(f.info.passwordProtected);
    EXPECT_TRUE(f.info.password.empty());
    w.programs[0]->net->disconnect();
    w.step(400);
    EXPECT_TRUE(w.master->entries.empty());
}

TEST(masterClient, aShorterListDropsTheMissingServersAndKeepsThePingOfOthers) {
    masterWorld w;
    sessionProgram& s = w.searcher("127.0.0.9");
    zarnNetworkMasterClient* mc = new zarnNetworkMasterClient(s.net.get(), "127.0.0.1", masterPort, 0);
    // The connection is made by the program's updates, not inside the constructor.
    EXPECT_FALSE(mc->isConnected());
    w.step(100);
    ASSERT_TRUE(mc->isConnected());
    netAddress conn = w.masterPeer->connectionList().at(0);
    m::serverRecord a, b;
    a.address = netAddress::make("10.0.0.1", 9003);
    b.address = netAddress::make("10.0.0.2", 9003);
    a.set({"Session Name", true, "A", 0});
    b.set({"Session Name", true, "B", 0});
    // A answers pings, as a host does; B is silent.
    w.network.setNextPeerAddress("10.0.0.1");
    std::unique_ptr<netPeer> aPeer = w.network.createPeer();
    aPeer->startup(4, 9003);
    uint8_t answer[4] = {1, 2, 3, 4};
    aPeer->setOfflinePingResponse(answer, sizeof answer);
    auto list2 = m::writeServerList(m::serverListId, {a, b});
    w.masterPeer->send(list2.data(), list2.size(), netReliability::reliableOrdered, conn, false);
    w.step(100);
    ASSERT_EQ(mc->serverList().size(), 2u);
    ASSERT_NE(mc->serverList()[0].find("Ping"), nullptr);
    int ping = mc->serverList()[0].find("Ping")->value;
    EXPECT_NE(ping, 9999) << "measured by the pong";
    EXPECT_EQ(mc->serverList()[1].find("Ping")->value, 9999);
    std::vector<uint8_t> onlyA = m::writeServerList(m::serverListId, {a});
    w.masterPeer->send(onlyA.data(), onlyA.size(), netReliability::reliableOrdered, conn, false);
    w.step(50);
    ASSERT_EQ(mc->serverList().size(), 1u);
    EXPECT_EQ(mc->serverList()[0].find("Session Name")->text, "A");
    EXPECT_EQ(mc->serverList()[0].find("Ping")->value, ping);
}

TEST(masterClient, pushedTextsAndDisconnectionsActOnlyFromTheMasterServer) {
    masterWorld w;
    sessionProgram& host = w.advertisingHost();
    zarnNetworkMasterClient* mc = w.link(host);
    ASSERT_NE(mc, nullptr);
    // A stranger connects to the master peer's own port and pushes the same messages.
    w.network.setNextPeerAddress("127.0.0.66");
    w.stranger = w.network.createPeer();
    w.stranger->startup(4, 0);
    std::vector<netAddress> before = w.masterPeer->connectionList();
    ASSERT_FALSE(before.empty());
    uint16_t mcPort = 0;
    for (const netAddress& a : before)
        if (a.port != w.hostPort) mcPort = a.port;
    w.stranger->connect("127.0.0.1", mcPort);
    w.step(100);
    auto text = std::vector<uint8_t>{89, 'h', 'i', 0};
    auto bye = std::vector<uint8_t>{84, 'g', 'o', 0};
    netAddress mcAddress = netAddress::make("127.0.0.1", mcPort);
    w.stranger->send(text.data(), text.size(), netReliability::reliableOrdered, mcAddress, false);
    w.stranger->send(bye.data(), bye.size(), netReliability::reliableOrdered, mcAddress, false);
    w.step(100);
    EXPECT_FALSE(host.app.heard("hi"));
    EXPECT_NE(host.net->getServer(), nullptr);
    // The master server's own pushes act.
    for (const auto& e : w.master->entries) w.master->pushText(e.connection, "Maintenance at noon");
    w.step(100);
    EXPECT_TRUE(host.app.heard("Maintenance at noon"));
    for (const auto& e : w.master->entries) w.master->pushDisconnect(e.connection, "Session closed by the service");
    w.step(1500);
    EXPECT_TRUE(host.app.heard("Session closed by the service"));
}

TEST(masterClient, theReverseJoinIsForwardedAndTheHostConnectsBack) {
    masterWorld w;
    sessionProgram& host = w.advertisingHost();
    sessionProgram& s = w.searcher("127.0.0.9");
    s.net->createClient(0);
    new zarnNetworkMasterClient(s.net.get(), "127.0.0.1", masterPort, 0);
    ASSERT_NE(s.net->masterClient, nullptr);
    s.net->masterClient->sendConnectionNotification("127.0.0.1");
    w.step(300);
    // The host's server opened a connection to the joiner's client.
    bool back = false;
    for (const netAddress& a : host.server()->getPeer()->connectionList())
        if (a.ip == netAddress::make("127.0.0.9", 0).ip && a.port == s.client()->localPort) back = true;
    EXPECT_TRUE(back);
}

// An internet join to a host that takes no connection it did not open: the direct tries fail,
// the joiner asks (through the master server) to be connected back, and the connection the host
// opens is the joiner's way in: admitted, flying and seen by the host.
TEST(masterClient, theReverseJoinAdmitsTheJoiner) {
    testSupport::logCapture log;
    masterWorld w;
    w.network.setNextPeerAddress("127.0.0.1");
    std::unique_ptr<netPeer> facilitator = w.network.createPeer();
    ASSERT_TRUE(facilitator->startup(8, simNetwork::facilitatorPort()));
    facilitator->setMaximumIncomingConnections(8);
    sessionProgram& host = w.advertisingHost();
    w.network.closeToIncoming(netAddress::make("127.0.0.1", w.hostPort));
    sessionProgram& joiner = w.searcher("127.0.0.9");
    joiner.app.pilot = "Ann";
    joiner.net->createClient(0);
    new zarnNetworkMasterClient(joiner.net.get(), "127.0.0.1", masterPort, 0);
    w.step(100);
    ASSERT_TRUE(w.link(joiner)->isConnected());
    zarnNetworkRemoteServer found;
    found.address = "127.0.0.1";
    found.port = w.hostPort;
    found.isLocal = false;
    joiner.client()->connectToServer(found, 5000);
    w.step(1000);
    ASSERT_NE(joiner.client(), nullptr) << log.text();
    EXPECT_TRUE(joiner.client()->connected);
    EXPECT_EQ(host.server()->getUserCount(), 2);
    zarnNetworkUser* self = joiner.client()->getLocalUser();
    ASSERT_NE(self, nullptr) << "the joiner knows itself in the session";
    EXPECT_FALSE(self->spectating);
    bool seen = false;
    for (const auto& u : host.client()->getUsers()) seen = seen || (u->pilotName == "Ann" && !u->spectating);
    EXPECT_TRUE(seen) << "the host sees the joiner fly";
    EXPECT_EQ(joiner.client()->getUsers().size(), 2u);
    // Joined, the program needs the master server no more: its link is let go (its local port
    // with it, for another program on this computer to list or search).
    EXPECT_EQ(joiner.net->masterClient, nullptr);
}

TEST(masterClient, hostileListsAreRefusedWhole) {
    std::vector<m::serverRecord> records;
    std::string reason;
    // A huge count in a short packet.
    std::vector<uint8_t> huge{39, 0xFF, 0xFF, 1, 2, 3};
    EXPECT_FALSE(m::readServerList(huge.data(), huge.size(), records, reason));
    // A rule text of 100 KB is cut to 256 bytes by the writer; a length above 256 is refused.
    m::serverRecord r;
    r.address = netAddress::make("10.0.0.1", 9003);
    r.set({"Session Name", true, std::string(100000, 'x'), 0});
    auto bytes = m::writeServerList(39, {r});
    ASSERT_TRUE(m::readServerList(bytes.data(), bytes.size(), records, reason)) << reason;
    EXPECT_EQ(records[0].find("Session Name")->text.size(), 256u);
    bytes[3 + 8 + 2 + 12 + 1 + 1] = 0x02;  // length 0x0200 + ...
    EXPECT_FALSE(m::readServerList(bytes.data(), bytes.size(), records, reason));
    // A text without its end, a mistyped flag.
    auto cut = m::writeServerList(39, {r});
    cut.resize(cut.size() - 10);
    EXPECT_FALSE(m::readServerList(cut.data(), cut.size(), records, reason));
    auto flag = m::writeServerList(39, {r});
    flag[3 + 8 + 2 + 12] = 7;
    EXPECT_FALSE(m::readServerList(flag.data(), flag.size(), records, reason));
    // A sender's reserved keys are dropped.
    m::serverRecord withIp = r;
    withIp.rules.push_back({"IP", true, "6.6.6.6", 0});
    auto w40 = m::writeSetServer(withIp);
    m::serverRecord back;
    ASSERT_TRUE(m::readSetServer(w40.data(), w40.size(), back, reason));
    EXPECT_EQ(back.find("IP"), nullptr);
}

TEST(sessionPassword, theHostsRefusalOfATypedPasswordIsShownAndTheRightOneJoins) {
    sessionWorld w;
    sessionProgram& host = w.host(8, "secret");
    sessionProgram& wrong = w.join("Bob", "Secret", false);
    w.run(2000);
    EXPECT_TRUE(wrong.app.heard("multiplayer_incorrectPassword"));
    EXPECT_EQ(host.server()->userCount(), 1u);
    sessionProgram& right = w.join("Ann", "secret", false);
    w.run(2000);
    EXPECT_FALSE(right.app.heard("multiplayer_incorrectPassword"));
    EXPECT_EQ(host.server()->userCount(), 2u);
}

TEST(masterClient, aSearchAfterTheMasterServerWasUnreachableConnectsAgain) {
    masterWorld w;
    w.master.reset();
    w.masterPeer.reset();
    sessionProgram& s = w.searcher("127.0.0.9");
    s.app.onRedraw = nullptr;
    s.net->searchForSessions(500, false, true, false);
    ASSERT_NE(w.link(s), nullptr);
    EXPECT_FALSE(w.link(s)->isConnected());
    w.network.setNextPeerAddress("127.0.0.1");
    w.masterPeer = w.network.createPeer();
    w.masterPeer->startup(32, masterPort);
    w.masterPeer->setMaximumIncomingConnections(32);
    w.master = std::make_unique<netMasterStandIn>(w.masterPeer.get());
    s.net->searchForSessions(500, false, true, false);
    EXPECT_TRUE(w.link(s)->isConnected());
}

// A pilot who joins in a slot another pilot held before is listed as the newcomer from the
// moment the host admits him: every held slot's pilot rules are set anew, not only the count,
// so the list never shows the pilot who left in his place (even before the newcomer has said
// who he is).
TEST(masterClient, aNewcomerInAFreedSlotReplacesTheLeaversRules) {
    masterWorld w;
    sessionProgram& host = w.advertisingHost();
    sessionProgram& ann = w.join("Ann");
    w.step(300);
    const auto rule = [&w](const std::string& key) -> const m::rule* {
        return w.master->entries.empty() ? nullptr : w.master->entries[0].record.find(key);
    };
    ASSERT_NE(rule("PilotName 1"), nullptr);
    EXPECT_EQ(rule("PilotName 1")->text, "Ann");
    EXPECT_EQ(rule("PilotModelName 1")->text, "pittsSpecial");
    ann.net->requestDisconnect();
    w.step(300);
    ASSERT_EQ(host.server()->userCount(), 1u);
    // Gone, the pilot is listed no more: his slot is empty until another pilot takes it.
    EXPECT_EQ(rule("Current Users")->value, 1);
    ASSERT_NE(rule("PilotName 1"), nullptr);
    EXPECT_EQ(rule("PilotName 1")->text, "") << "the pilot who left is still listed";
    EXPECT_EQ(rule("PilotModelName 1")->text, "");
    // The newcomer's connection asks to join and says nothing more yet.
    w.network.setNextPeerAddress("127.0.0.40");
    w.stranger = w.network.createPeer();
    w.stranger->startup(2, 0);
    w.stranger->connect("127.0.0.1", w.hostPort);
    w.step(100);
    std::vector<uint8_t> join = simNetworkMessages::writeConnectToSession();
    w.stranger->send(join.data(), join.size(), netReliability::reliableOrdered, netAddress::make("127.0.0.1", w.hostPort),
                     false);
    w.step(300);
    ASSERT_EQ(host.server()->userCount(), 2u);
    EXPECT_EQ(rule("Current Users")->value, 2);
    ASSERT_NE(rule("PilotName 1"), nullptr);
    EXPECT_EQ(rule("PilotName 1")->text, "") << "the leaver's name stays listed in the newcomer's slot";
    EXPECT_EQ(rule("PilotModelName 1")->text, "");
    EXPECT_EQ(rule("PilotSpectating 1")->value, 0);
    EXPECT_EQ(rule("PilotName 0")->text, "Host");
}
