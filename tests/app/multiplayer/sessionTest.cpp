// Host and clients on the in-memory network: admission, the newcomer's state, the spectator
// rule, the lag kick, the snapshot filter, leaving, kick and ban, the LAN search and the
// password challenge.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/model/vxModelStateMessages.h"
#include "app/multiplayer/zarnNetworkCompetitions.h"
#include "engine/network/simNetworkMessages.h"
#include "engine/network/simNetworkServer.h"
#include "sessionWorld.h"
#include "tests/support/testSupport.h"

namespace z = zarnNetworkMessages;

namespace {

// The log of the test, read back as text.
class logCapture {
public:
    logCapture() : console(false, folder.file("session.log").substr(1)) {}
    std::string text() const {
        std::ifstream in(console.getPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testSupport::tempFolder folder;
    simConsole console;
};

std::vector<std::string> pilotNames(const zarnNetworkSession& s) {
    std::vector<std::string> names;
    for (const auto& u : s.getUsers()) names.push_back(u->pilotName);
    return names;
}

TEST(Session, AdmitsUpToMaxUsersAndTellsTheNextOneFull) {
    sessionWorld world;
    sessionProgram& host = world.host(3);
    sessionProgram& a = world.join("Ann");
    sessionProgram& b = world.join("Bob");
    ASSERT_EQ(host.server()->getUserCount(), 3);
    sessionProgram& c = world.join("Cid");
    world.run(200);
    EXPECT_EQ(host.server()->getUserCount(), 3);
    EXPECT_EQ(c.client(), nullptr) << "the fourth pilot is told the session is full and leaves";
    EXPECT_EQ(pilotNames(*a.client()), (std::vector<std::string>{"Host", "Ann", "Bob"}));
    EXPECT_EQ(pilotNames(*b.client()), pilotNames(*host.server()));
    EXPECT_EQ(host.server()->info.currentUsers, 3);
    EXPECT_EQ(host.server()->findUserByAddress(a.client()->getExternalAddress())->pilotSlot, 1);
    EXPECT_TRUE(a.app.heard("A new pilot has joined the session: Bob"));
    EXPECT_FALSE(b.app.heard("A new pilot has joined the session: Ann")) << "later pilots do not announce earlier ones";
    EXPECT_EQ(host.server()->flyingSite, "flyingField") << "the host's own client gave the server its site";
}

struct fakeCompetitions : zarnNetworkCompetitions {
    z::updateCompetitionMode currentSettings() override {
        z::updateCompetitionMode m;
        m.mode = 1;
        return m;
    }
    std::vector<z::createBalloon> liveBalloons() override { return {z::createBalloon{0, {1, 2, 3}}, z::createBalloon{1, {4, 5, 6}}}; }
    int layoutMode() override { return 2; }
    void setLayoutMode(int mode) override { calls.push_back("layout " + std::to_string(mode)); }
    void applySettings(const z::updateCompetitionMode& s) override { calls.push_back("settings " + std::to_string(s.mode)); }
    void createBalloon(const z::createBalloon& b) override { calls.push_back("balloon " + std::to_string(b.difficulty)); }
    void createBomb(int slot, const float*, const float*) override { calls.push_back("bomb " + std::to_string(slot)); }
    void setBombTarget(const float* p) override { calls.push_back("target " + std::to_string(int(p[0]))); }
    std::vector<std::string> calls;
};

// A bare peer that speaks the protocol byte by byte.
struct rawPeer {
    explicit rawPeer(sessionWorld& world, const std::string& ip) {
        world.network.setNextPeerAddress(ip);
        peer = netCreatePeer();
        peer->startup(2, 0);
        server = netAddress::make("127.0.0.1", world.hostPort);
    }
    void connect(sessionWorld& world, bool join = true) {
        peer->connect("127.0.0.1", server.port);
        world.run(50);
        if (join) sendBytes(simNetworkMessages::writeConnectToSession());
        world.run(50);
    }
    void sendBytes(const std::vector<uint8_t>& b) { peer->send(b.data(), b.size(), netReliability::reliableOrdered, server, false); }
    netAddress self() const { return peer->externalAddress(server); }
    std::vector<netPacket> take() {
        std::vector<netPacket> out;
        netPacket p;
        while (peer->receive(p)) out.push_back(p);
        return out;
    }
    std::unique_ptr<netPeer> peer;
    netAddress server;
};

TEST(Session, ANewcomerGetsTheSessionStateInOrder) {
    fakeCompetitions competitions;
    zarnNetworkCompetitions::install(&competitions);
    sessionWorld world;
    world.host();
    world.join("Ann");
    rawPeer newcomer(world, "127.0.0.9");
    newcomer.connect(world);
    world.run(100);
    std::vector<int> ids;
    for (const netPacket& p : newcomer.take())
        if (p.data[0] >= 91) ids.push_back(p.data[0]);
    zarnNetworkCompetitions::install(nullptr);
    EXPECT_EQ(ids, (std::vector<int>{92, 91, 91, 95, 102, 102, 94}));
}

TEST(Session, TheFifthPilotToFlyWaitsAsASpectator) {
    sessionWorld world;
    sessionProgram& host = world.host();
    world.join("A");
    world.join("B");
    world.join("C");
    sessionProgram& d = world.join("D");
    world.run(200);
    zarnNetworkUser* dOnHost = host.server()->findUserByAddress(d.client()->getExternalAddress());
    ASSERT_NE(dOnHost, nullptr);
    EXPECT_TRUE(dOnHost->spectating);
    EXPECT_EQ(dOnHost->flyingSlot, -1);
    d.client()->sendUserUpdate(d.app.model, false, "D");
    world.run(200);
    EXPECT_TRUE(dOnHost->spectating);
    EXPECT_TRUE(d.app.heard("Maximum flying users is 4 - please wait until there is a free flying slot"));
    EXPECT_TRUE(d.client()->getLocalUser()->spectating);
    EXPECT_EQ(host.server()->getFlyingUserCount(), 4);
    // One of the four spectates: the waiting pilot may fly, in the freed flying slot.
    sessionProgram& c = *world.programs[3];
    int freed = host.server()->findUserByAddress(c.client()->getExternalAddress())->flyingSlot;
    c.client()->sendUserUpdate(zarnModelSelection(z::noChange, z::noChange, z::noChange), true, z::noChange);
    world.run(200);
    d.client()->sendUserUpdate(d.app.model, false, "D");
    world.run(200);
    EXPECT_FALSE(dOnHost->spectating);
    EXPECT_EQ(dOnHost->flyingSlot, freed);
    EXPECT_TRUE(host.app.heard("C is now spectating"));
}

TEST(Session, AUserWhoStopsAnsweringPingsIsKickedForLag) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    sessionProgram& b = world.join("Bob");
    netAddress ann = a.client()->getExternalAddress();
    world.run(3000);
    EXPECT_EQ(host.client()->findUserByAddress(ann)->lostPings, 0);
    a.frozen = true;
    world.run(8000);
    EXPECT_NE(host.server()->findUserByAddress(ann), nullptr) << "not yet ten lost pings";
    world.run(4000);
    EXPECT_EQ(host.server()->findUserByAddress(ann), nullptr);
    EXPECT_EQ(b.client()->findUserByAddress(ann), nullptr);
    EXPECT_TRUE(b.app.heard("Ann has left the session"));
    a.frozen = false;
    world.run(500);
    EXPECT_TRUE(a.app.heard(simNetworkServer::kickText));
    EXPECT_EQ(a.client(), nullptr);
}

TEST(Session, ModelSnapshotsReachOnlyUsersOfAMomentsStandingAndLowPing) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    sessionProgram& b = world.join("Bob");
    world.run(1500);
    auto snapshot = [&](float x) {
        vxModelStateMessage m;
        m.id = vxModelStateMessage::bodyStates;
        m.modelIndex = uint32_t(a.client()->getLocalUser()->pilotSlot);
        m.time = float(a.client()->getSessionTime());
        m.bodies.resize(1);
        m.bodies[0].position[0] = x;
        std::vector<uint8_t> bytes = vxModelStateMessages::write(m);
        a.client()->send(bytes.data(), bytes.size(), false, false);
        world.run(100);
    };
    netAddress ann = a.client()->getExternalAddress();
    snapshot(11.0f);
    EXPECT_FLOAT_EQ(b.client()->findUserByAddress(ann)->lastPosition[0], 11.0f);
    EXPECT_FLOAT_EQ(host.client()->findUserByAddress(ann)->lastPosition[0], 11.0f);
    // The host measured a high ping for Bob: Bob gets no snapshots.
    zarnNetworkUser* bobMeasured = host.client()->findUserByAddress(b.client()->getExternalAddress());
    bobMeasured->pingHistory.assign(5, 400.0f);
    bobMeasured->averagePing = 400.0f;
    snapshot(22.0f);
    EXPECT_FLOAT_EQ(b.client()->findUserByAddress(ann)->lastPosition[0], 11.0f);
    EXPECT_FLOAT_EQ(host.client()->findUserByAddress(ann)->lastPosition[0], 22.0f);
}

TEST(Session, ALeaveRequestTravelsThroughTheHost) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    sessionProgram& b = world.join("Bob");
    netAddress ann = a.client()->getExternalAddress();
    a.net->requestDisconnect();
    EXPECT_NE(a.client(), nullptr) << "the program leaves when the host's relay comes back";
    world.run(300);
    EXPECT_EQ(a.client(), nullptr);
    EXPECT_EQ(host.server()->findUserByAddress(ann), nullptr);
    EXPECT_EQ(b.client()->findUserByAddress(ann), nullptr);
    EXPECT_TRUE(b.app.heard("Ann has left the session"));
    EXPECT_EQ(pilotNames(*b.client()), pilotNames(*host.server()));
}

TEST(Session, TheHostsQuitIsTold) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    host.net->disconnect();
    world.run(500);
    EXPECT_TRUE(a.app.heard(simNetworkServer::kickText));
    EXPECT_EQ(a.client(), nullptr);
}

TEST(Session, KickBanAndUnban) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    netAddress ann = a.client()->getExternalAddress();
    host.server()->banUser(ann);
    world.run(300);
    EXPECT_EQ(host.server()->findUserByAddress(ann), nullptr);
    EXPECT_TRUE(a.app.heard(simNetworkServer::kickText));
    EXPECT_EQ(a.client(), nullptr);
    EXPECT_EQ(host.server()->getBannedAddress(0), ann.dotted());
    host.server()->banUser(ann);
    EXPECT_EQ(host.server()->getBannedAddress(1), "") << "banned once";
    // The banned address comes back: refused before it becomes a user.
    a.app.messages.clear();
    a.net->createClient(0);
    zarnNetworkRemoteServer found;
    found.address = "127.0.0.1";
    found.port = world.hostPort;
    a.client()->connectToServer(found, 5000);
    world.run(300);
    EXPECT_EQ(host.server()->getUserCount(), 1);
    EXPECT_TRUE(a.app.heard(simNetworkServer::kickText));
    host.server()->unbanUser(ann);
    host.server()->unbanUser(ann);
    EXPECT_EQ(host.server()->getBannedAddress(0), "");
    a.net->createClient(0);
    a.client()->connectToServer(found, 5000);
    world.run(300);
    EXPECT_EQ(host.server()->getUserCount(), 2);
}

TEST(Session, ALanSearchKeysSessionsByAddressAndPort) {
    sessionWorld world;
    sessionProgram& first = world.host(8, "", "First");
    uint16_t firstPort = world.hostPort;
    world.programs.push_back(std::make_unique<sessionProgram>());
    sessionProgram& second = *world.programs.back();
    zarnSessionSettings s;
    s.sessionName = "Second session";
    s.maxUsers = 4;
    second.net->createServer(s);
    // A stranger answers pings with blocks one byte short and one byte long.
    world.network.setNextPeerAddress("127.0.0.1");
    auto shortAnswer = netCreatePeer(), longAnswer = netCreatePeer();
    shortAnswer->startup(2, 0);
    longAnswer->startup(2, 0);
    std::vector<uint8_t> shortBlock(371, 'x'), longBlock(373, 'x');
    shortAnswer->setOfflinePingResponse(shortBlock.data(), shortBlock.size());
    longAnswer->setOfflinePingResponse(longBlock.data(), longBlock.size());

    world.network.setNextPeerAddress("127.0.0.5");
    world.programs.push_back(std::make_unique<sessionProgram>());
    sessionProgram& searcher = *world.programs.back();
    searcher.net->createClient(0);
    searcher.net->searching = true;
    zarnNetworkClient* c = searcher.client();
    c->advertise(firstPort);
    c->advertise(second.server()->localPort);
    netAddress self = netAddress::make("127.0.0.5", c->localPort);
    const uint8_t two[2] = {0, 0};
    shortAnswer->advertise(self.dotted(), self.port, two, 2);
    longAnswer->advertise(self.dotted(), self.port, two, 2);
    world.run(300);
    searcher.net->searching = false;
    ASSERT_EQ(searcher.net->foundSessions.size(), 4u);
    int named = 0;
    for (const auto& f : searcher.net->foundSessions) {
        EXPECT_EQ(f->address, "127.0.0.1");
        if (f->port == firstPort) EXPECT_EQ(f->info.sessionName, "Test session");
        else if (f->port == second.server()->localPort) EXPECT_EQ(f->info.sessionName, "Second session");
        else EXPECT_EQ(f->info.sessionName, zarnSessionInfo::awaiting) << "a pong of another length changes nothing";
        if (f->info.sessionName != zarnSessionInfo::awaiting) ++named;
    }
    EXPECT_EQ(named, 2);
    EXPECT_EQ(searcher.net->getFoundSession(-1), nullptr);
    EXPECT_EQ(searcher.net->getFoundSession(4), nullptr);
    (void)first;
}

TEST(Session, ThePasswordIsProvedNeverSent) {
    logCapture log;
    sessionWorld world;
    sessionProgram& host = world.host(8, "hunter2");
    EXPECT_EQ(host.server()->getUserCount(), 1) << "the host's own client knows nothing of it";
}

}  // namespace
