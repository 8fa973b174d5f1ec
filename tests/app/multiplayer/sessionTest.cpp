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
#include "tests/support/logCapture.h"
#include "tests/support/testSupport.h"

namespace z = zarnNetworkMessages;

namespace {

using testSupport::logCapture;

// Keeps the order of getUsers(), so comparing two of these lists checks the order of the users as
// well as who is there.
std::vector<std::string> pilotNames(const zarnNetworkSession& s) {
    std::vector<std::string> names;
    for (const auto& u : s.getUsers()) names.push_back(u->pilotName);
    return names;
}

// The limit of 3 counts the host's own client: Host, Ann and Bob fill the session, and Cid is the
// first one over. The user lists are compared between a client and the server to show that both
// sides hold the same pilots in the same order.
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
    // Ann joined right after the host, so she has slot 1. The server finds users by the address a
    // client is seen under from outside, which is why tests ask the client for its external
    // address.
    EXPECT_EQ(host.server()->findUserByAddress(a.client()->getExternalAddress())->pilotSlot, 1);
    EXPECT_TRUE(a.app.heard("A new pilot has joined the session: Bob"));
    EXPECT_FALSE(b.app.heard("A new pilot has joined the session: Ann")) << "later pilots do not announce earlier ones";
    EXPECT_EQ(host.server()->flyingSite, "flyingField") << "the host's own client gave the server its site";
}

// Gives fixed answers for a newcomer to be told about, and notes each command it gets as a short
// text in calls. It is installed by plain pointer, so it has to outlive its installation.
struct fakeCompetitions : zarnNetworkCompetitions {
    z::updateCompetitionMode currentSettings() override {
        z::updateCompetitionMode m;
        m.mode = 1;
        return m;
    }
    // Two balloons, of difficulty 0 and 1, so the newcomer's messages must hold two creations of a
    // balloon and not just one.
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
    // Needs a world that already has a host, since the server address is built from hostPort here.
    // The network is given the ip before the peer is created, because a peer takes its address at
    // creation.
    explicit rawPeer(sessionWorld& world, const std::string& ip) {
        world.network.setNextPeerAddress(ip);
        peer = netCreatePeer();
        peer->startup(2, 0);
        server = netAddress::make("127.0.0.1", world.hostPort);
    }
    // The first 50 ms let the connection come up before anything is sent over it; the second let
    // the host's answer arrive. With join false the same 100 ms pass, but the host gets a
    // connection that has asked for nothing.
    void connect(sessionWorld& world, bool join = true) {
        peer->connect("127.0.0.1", server.port);
        world.run(50);
        if (join) sendBytes(simNetworkMessages::writeConnectToSession());
        world.run(50);
    }
    // Reliable and ordered, so a test can send several messages in a row and count on the host
    // handling them in that order.
    void sendBytes(const std::vector<uint8_t>& b) { peer->send(b.data(), b.size(), netReliability::reliableOrdered, server, false); }
    // The address the host knows this peer by, and so the key for finding its user, kicking it or
    // asking whether it is still connected.
    netAddress self() const { return peer->externalAddress(server); }
    // Empties the peer's queue: a second call returns only what came since the first. The world
    // does not run raw peers as programs, so packets wait here until a test takes them.
    std::vector<netPacket> take() {
        std::vector<netPacket> out;
        netPacket p;
        while (peer->receive(p)) out.push_back(p);
        return out;
    }
    std::unique_ptr<netPeer> peer;
    netAddress server;
};

// The filter on ids from 91 up drops lower ones such as chat (89), which are not part of the
// state. What remains starts with the site (92), goes on with a 91 for each of the two pilots
// already there, and holds one 102 for each of the two fake balloons.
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
    // Uninstalled before the check, as the pointer leads to a local of this test and a later test
    // would otherwise reach a dead object through it.
    zarnNetworkCompetitions::install(nullptr);
    EXPECT_EQ(ids, (std::vector<int>{92, 91, 91, 95, 102, 102, 94}));
}

// Host, A, B and C take the four flying slots, so D is admitted but has flying slot -1. Asking to
// fly changes nothing while the slots are taken; the same request succeeds once C has given one
// up.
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
    // The false is the spectating flag: D asks to fly with its own model. The host answers with a
    // text and leaves D spectating, and D's own record must agree with the host's.
    d.client()->sendUserUpdate(d.app.model, false, "D");
    world.run(200);
    EXPECT_TRUE(dOnHost->spectating);
    EXPECT_TRUE(d.app.heard("Maximum flying users is 4 - please wait until there is a free flying slot"));
    EXPECT_TRUE(d.client()->getLocalUser()->spectating);
    EXPECT_EQ(host.server()->getFlyingUserCount(), 4);
    // One of the four spectates: the waiting pilot may fly, in the freed flying slot.
    sessionProgram& c = *world.programs[3];
    // Read before C spectates, because C's record loses the slot with that change, and the number
    // is needed later to show that D got this very slot.
    int freed = host.server()->findUserByAddress(c.client()->getExternalAddress())->flyingSlot;
    // noChange in each selection field and in the name leaves these as they are, so the update
    // carries just the switch to spectating.
    c.client()->sendUserUpdate(zarnModelSelection(z::noChange, z::noChange, z::noChange), true, z::noChange);
    world.run(200);
    d.client()->sendUserUpdate(d.app.model, false, "D");
    world.run(200);
    EXPECT_FALSE(dOnHost->spectating);
    EXPECT_EQ(dOnHost->flyingSlot, freed);
    EXPECT_TRUE(host.app.heard("C is now spectating"));
}

// Freezing stops Ann's frames while the clock and the others go on, so the pings sent to her stay
// unanswered. The kick must fall between 8 and 12 seconds after the freeze: too early at 8, done
// by 12.
TEST(Session, AUserWhoStopsAnsweringPingsIsKickedForLag) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    sessionProgram& b = world.join("Bob");
    // Taken while Ann still has a client. After the kick this copy is the only way to ask the host
    // and Bob about her.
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
    // A frozen program handles no messages, so Ann learns of the kick only when her frames run
    // again. She then reads the text and drops her client.
    a.frozen = false;
    world.run(500);
    EXPECT_TRUE(a.app.heard(simNetworkServer::kickText));
    EXPECT_EQ(a.client(), nullptr);
}

// A program that joins a session running for some seconds has its clock moved forward by those
// seconds with the host's first time beacon; a ping out at that moment still measures the network.
TEST(Session, PingsMeasureTheNetworkAcrossTheFirstTimeBeacon) {
    // A fresh world for each latency, so that no clock shift or ping history carries over from one
    // round to the next.
    for (double latency : {40.0, 150.0, 300.0}) {
        SCOPED_TRACE(latency);
        sessionWorld world(latency);
        sessionProgram& host = world.host();
        // The session is six seconds old before Ann joins, which makes her clock jump by more than
        // 5000 ms. A jump that size inside a measured ping could not be missed.
        world.run(6000);
        // No settling time after the connection, so the 4000 ms below cover the first time beacon
        // and the pings around it.
        sessionProgram& a = world.join("Ann", std::string(), false);
        world.run(4000);
        EXPECT_GT(a.client()->getClockShift(), 5000.0);
        const zarnNetworkUser* hostSeen = a.client()->findUserByAddress(host.client()->getExternalAddress());
        ASSERT_NE(hostSeen, nullptr);
        ASSERT_GE(hostSeen->pingHistory.size(), 2u);
        // The bound grows with the latency: 40 gives 210 ms and 300 gives 1250 ms. Both are far
        // below the clock shift of over 5000 ms, so a ping that took in the shift would fail,
        // while frames and a slow first answer still fit.
        EXPECT_LT(hostSeen->maxPing, 4 * latency + 50);
        EXPECT_GE(hostSeen->maxPing, latency);
    }
}

TEST(Session, ModelSnapshotsReachOnlyUsersOfAMomentsStandingAndLowPing) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    sessionProgram& b = world.join("Bob");
    // Snapshots go only to users who have been in the session for a while, so the first one is
    // sent after 1.5 seconds and not straight after the joins.
    world.run(1500);
    // Sends one snapshot of Ann's own model with x as a marker, then gives it 100 ms to travel
    // through the host. The model index has to be her own pilot slot, since the host refuses
    // snapshots of another pilot's model.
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
    // History and average are both set, so an average worked out again from these five entries is
    // still 400. The values sit on the host's own client, as that is where the host's pings are
    // measured.
    bobMeasured->pingHistory.assign(5, 400.0f);
    bobMeasured->averagePing = 400.0f;
    snapshot(22.0f);
    // Bob still shows 11 while the host shows 22: the second snapshot did leave Ann and reach the
    // host, and was held back for Bob alone.
    EXPECT_FLOAT_EQ(b.client()->findUserByAddress(ann)->lastPosition[0], 11.0f);
    EXPECT_FLOAT_EQ(host.client()->findUserByAddress(ann)->lastPosition[0], 22.0f);
}

TEST(Session, ALeaveRequestTravelsThroughTheHost) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    sessionProgram& b = world.join("Bob");
    // Copied first, since Ann's client is gone by the time the others are asked about her.
    netAddress ann = a.client()->getExternalAddress();
    a.net->requestDisconnect();
    EXPECT_NE(a.client(), nullptr) << "the program leaves when the host's relay comes back";
    world.run(300);
    EXPECT_EQ(a.client(), nullptr);
    EXPECT_EQ(host.server()->findUserByAddress(ann), nullptr);
    EXPECT_EQ(b.client()->findUserByAddress(ann), nullptr);
    EXPECT_TRUE(b.app.heard("Ann has left the session"));
    // Comparing whole lists also shows that Ann's leaving took nobody else out of Bob's list.
    EXPECT_EQ(pilotNames(*b.client()), pilotNames(*host.server()));
}

TEST(Session, TheHostsQuitIsTold) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    host.net->disconnect();
    world.run(500);
    // Told as what it is, once, and not as a kick for lag.
    EXPECT_EQ(a.app.heardCount(simNetworkServer::hostQuitText), 1);
    EXPECT_FALSE(a.app.heard(simNetworkServer::kickText));
    EXPECT_EQ(a.client(), nullptr);
}

// A ban removes the user and keeps the address out until it is lifted. Ann is banned, refused when
// she returns, and admitted again after the unban.
TEST(Session, KickBanAndUnban) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    netAddress ann = a.client()->getExternalAddress();
    host.server()->banUser(ann);
    world.run(300);
    EXPECT_EQ(host.server()->findUserByAddress(ann), nullptr);
    EXPECT_TRUE(a.app.heard(simNetworkServer::bannedText));
    EXPECT_EQ(a.client(), nullptr);
    // The list holds the address without its port, so a new client on another port of the same
    // address is still recognised.
    EXPECT_EQ(host.server()->getBannedAddress(0), ann.dotted());
    host.server()->banUser(ann);
    // An index past the end gives an empty string, so an empty entry 1 means that the second ban
    // added nothing.
    EXPECT_EQ(host.server()->getBannedAddress(1), "") << "banned once";
    // The banned address comes back: refused before it becomes a user.
    a.app.messages.clear();
    // The network was last told Ann's address and no other peer has been given one since, so her
    // new client comes from the banned address again.
    a.net->createClient(0);
    zarnNetworkRemoteServer found;
    found.address = "127.0.0.1";
    found.port = world.hostPort;
    a.client()->connectToServer(found, 5000);
    world.run(300);
    EXPECT_EQ(host.server()->getUserCount(), 1);
    EXPECT_TRUE(a.app.heard(simNetworkServer::bannedText));
    host.server()->unbanUser(ann);
    // The second unban finds no such entry and must leave the list as it is.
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
    // Only a server, with no client of its own: answering a search needs no pilot in the session.
    // Its address is the one host() set before, which is what puts both on 127.0.0.1.
    second.net->createServer(s);
    // A stranger answers pings with blocks one byte short and one byte long.
    world.network.setNextPeerAddress("127.0.0.1");
    auto shortAnswer = netCreatePeer(), longAnswer = netCreatePeer();
    shortAnswer->startup(2, 0);
    longAnswer->startup(2, 0);
    // A proper block is 372 bytes, so 371 and 373 are the nearest wrong lengths on either side.
    // The fill is x, to be recognisable if it ever ended up as a name.
    std::vector<uint8_t> shortBlock(371, 'x'), longBlock(373, 'x');
    shortAnswer->setOfflinePingResponse(shortBlock.data(), shortBlock.size());
    longAnswer->setOfflinePingResponse(longBlock.data(), longBlock.size());

    world.network.setNextPeerAddress("127.0.0.5");
    world.programs.push_back(std::make_unique<sessionProgram>());
    sessionProgram& searcher = *world.programs.back();
    searcher.net->createClient(0);
    // Searching is on from before the first answer can arrive until the 300 ms are over, so that
    // the answers are collected for the whole of that time.
    searcher.net->searching = true;
    zarnNetworkClient* c = searcher.client();
    c->advertise(firstPort);
    c->advertise(second.server()->localPort);
    // The strangers are not asked by the searcher; they advertise themselves to its address and
    // port, which is why that address is put together here.
    netAddress self = netAddress::make("127.0.0.5", c->localPort);
    const uint8_t two[2] = {0, 0};
    shortAnswer->advertise(self.dotted(), self.port, two, 2);
    longAnswer->advertise(self.dotted(), self.port, two, 2);
    world.run(300);
    searcher.net->searching = false;
    // Two real sessions and two strangers: a block of the wrong length still gives an entry, just
    // one without session data.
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
    // With four entries the valid indexes are 0 to 3, so -1 and 4 are the first ones outside on
    // each side.
    EXPECT_EQ(searcher.net->getFoundSession(4), nullptr);
    (void)first;
}

TEST(Session, ThePasswordIsProvedNeverSent) {
    // Created before the world, so the log is caught from the host's start and the search for the
    // password below covers the whole run.
    logCapture log;
    sessionWorld world;
    sessionProgram& host = world.host(8, "hunter2");
    ASSERT_EQ(host.server()->getUserCount(), 1) << "the host's own client proves it too";
    sessionProgram& good = world.join("Ann", "hunter2");
    sessionProgram& wrong = world.join("Bob", "hunter3");
    sessionProgram& none = world.join("Cid", "");
    world.run(300);
    // The host's own client and Ann. Bob's wrong password and Cid's empty one must both fail to
    // add a user.
    EXPECT_EQ(host.server()->getUserCount(), 2);
    EXPECT_NE(good.client(), nullptr);
    EXPECT_EQ(wrong.client(), nullptr) << "answered with 84 and left";
    EXPECT_EQ(none.client(), nullptr);
    // The join dialog goes once the host admits the pilot; a refused pilot keeps it to try again.
    EXPECT_EQ(good.app.joinDialogsClosed, 1);
    EXPECT_EQ(good.app.notices, (std::vector<std::string>{"session_join_progress", "closed"}));
    EXPECT_EQ(wrong.app.joinDialogsClosed, 0);
    EXPECT_EQ(none.app.joinDialogsClosed, 0);
    // A joiner that never answers the challenge is not admitted and is dropped.
    rawPeer skipper(world, "127.0.0.20");
    skipper.connect(world);
    z::updateUser self;
    self.address = skipper.self();
    self.pilotName = "Eve";
    skipper.sendBytes(z::write(self));
    world.run(6000);
    EXPECT_EQ(host.server()->getUserCount(), 2);
    EXPECT_FALSE(host.server()->getPeer()->isConnectedTo(skipper.self()));
    // The published block keeps only the protected flag.
    rawPeer searcher(world, "127.0.0.21");
    searcher.peer->ping("127.0.0.1", world.hostPort);
    world.run(50);
    std::vector<netPacket> got = searcher.take();
    ASSERT_FALSE(got.empty());
    const std::vector<uint8_t>& pong = got.back().data;
    // Five bytes come before the session block, and 5 + 372 = 377. The unpacking below skips the
    // same five.
    ASSERT_EQ(pong.size(), 377u);
    zarnSessionInfo info;
    ASSERT_TRUE(info.unpack(pong.data() + 5, 372));
    EXPECT_TRUE(info.passwordProtected);
    EXPECT_EQ(info.password, "");
    // Looks through the raw bytes and not just the unpacked field, so a password left anywhere
    // else in the packet would be found too.
    EXPECT_EQ(std::string(pong.begin(), pong.end()).find("hunter2"), std::string::npos);
    EXPECT_EQ(log.text().find("hunter2"), std::string::npos);
    EXPECT_NE(log.text().find("password answer was refused"), std::string::npos);
}

// The peer connects but sends no request to join. It is still connected after 100 ms, closed 6
// seconds later, and at no checked moment counted as a user.
TEST(Session, AConnectionThatNeverAsksToJoinIsClosed) {
    logCapture log;
    sessionWorld world;
    sessionProgram& host = world.host();
    rawPeer silent(world, "127.0.0.40");
    silent.connect(world, false);
    ASSERT_TRUE(host.server()->getPeer()->isConnectedTo(silent.self()));
    world.run(6000);
    EXPECT_FALSE(host.server()->getPeer()->isConnectedTo(silent.self()));
    EXPECT_EQ(host.server()->getUserCount(), 1);
    EXPECT_NE(log.text().find("a connection that did not join in time was closed"), std::string::npos);
}

TEST(Session, AHostThatVanishesMidJoinEndsTheJoinWithANotice) {
    sessionWorld world;
    sessionProgram& host = world.host();
    // Silenced before Late starts, so the join must end on its own time limit and not on an answer
    // from the host.
    world.network.silence(netAddress::make("127.0.0.1", world.hostPort));
    sessionProgram& late = world.join("Late");
    EXPECT_TRUE(late.app.heard("There was a problem connecting to the session"));
    // The join's notice was shown for the wait and is gone with it.
    EXPECT_EQ(late.app.notices, (std::vector<std::string>{"session_join_progress", "closed"}));
    world.run(12000);
    // Two outcomes are accepted: the client is already gone, or it exists without a connection.
    // Either way it may hold no users, which the next line checks.
    EXPECT_TRUE(late.client() == nullptr || !late.client()->isConnectedTo(late.client()->serverAddress));
    EXPECT_EQ(late.client() ? late.client()->userCount() : 0u, 0u);
    // The host's own client lost its server too and left: the host program goes on.
    EXPECT_EQ(host.client(), nullptr);
}

// A connected, admitted peer sends what a hostile program might: each message is refused and
// logged, and nothing of the session changes.
TEST(Session, HostilePeersAreRefused) {
    logCapture log;
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& ann = world.join("Ann");
    rawPeer eve(world, "127.0.0.30");
    eve.connect(world);
    z::updateUser self;
    self.address = eve.self();
    self.pilotName = "Eve";
    self.selection = zarnModelSelection("pittsSpecial", "Default", "Default");
    eve.sendBytes(z::write(self));
    world.run(300);
    zarnNetworkUser* eveOnHost = host.server()->findUserByAddress(eve.self());
    ASSERT_NE(eveOnHost, nullptr);
    // Her real slot goes into the snapshot with the false body count. With any other index it
    // would be refused for the index, and the count would go untested.
    int eveSlot = eveOnHost->pilotSlot;
    netAddress annAddress = ann.client()->getExternalAddress();

    auto modelMessage = [&](uint8_t id, uint32_t index, size_t bodies) {
        vxModelStateMessage m;
        m.id = id;
        m.modelIndex = index;
        m.bodies.resize(bodies);
        return vxModelStateMessages::write(m);
    };
    // A copy of Eve's valid record that names Ann's address: the sender and the named user differ,
    // which is the rule under test.
    z::updateUser other = self;
    other.address = annAddress;
    other.pilotName = "Mallory";
    z::updateUser badModel = self;
    badModel.selection.modelName = "../../etc/passwd";
    z::pingRecord spoofedPing{z::pingRequestId, annAddress, host.client()->getExternalAddress(), 1.0f};
    std::vector<uint8_t> bodyBeyond = modelMessage(97, uint32_t(eveSlot), 2);
    // The message was written with 2 bodies; the changed byte makes it claim 200, so a reader that
    // trusted the count would run past the end.
    bodyBeyond[13] = 200;  // a count beyond the packet
    std::vector<uint8_t> bomb = modelMessage(103, 8, 0);
    std::vector<uint8_t> nanBalloon = z::write(z::createBalloon{0, {0, 0, 0}});
    // Least significant byte first, these four bytes are 0x7FC00000, a float that is not a number.
    // They replace the first coordinate, which starts at byte 8.
    nanBalloon[8] = 0x00, nanBalloon[9] = 0x00, nanBalloon[10] = 0xC0, nanBalloon[11] = 0x7F;
    std::vector<uint8_t> infTarget = z::write(z::bombTarget{{0, 0, 0}});
    // Read the same way this is 0x7F800000, positive infinity, in the target's first coordinate.
    // It needs its own test, as a check that looks only for NaN would let it pass.
    infTarget[4] = 0, infTarget[5] = 0, infTarget[6] = 0x80, infTarget[7] = 0x7F;
    std::vector<uint8_t> slotMinus2 = z::write(self);
    // FE FF FF FF is -2 as a signed 32-bit number. Since -1 is in use for having no slot, -2 is
    // the first value below that means nothing.
    slotMinus2[12] = 0xFE, slotMinus2[13] = 0xFF, slotMinus2[14] = 0xFF, slotMinus2[15] = 0xFF;
    std::vector<uint8_t> flying8 = z::write(self);
    flying8[16] = 8;
    std::vector<uint8_t> unterminated = z::write(self);
    // Fills all 64 bytes, 20 to 83, with letters, so there is no closing zero and a plain string
    // read would run on into the fields behind.
    std::fill(unterminated.begin() + 20, unterminated.begin() + 84, 'E');
    std::vector<uint8_t> oversizedText = simNetworkMessages::writeTextMessage("Eve says: hi", 2);
    oversizedText.resize(600, 'x');
    std::vector<uint8_t> badType = simNetworkMessages::writeTextMessage("Eve says: hi", 9);
    struct hostile {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The order matters in one place: the flood at the end sends row 3 again and relies on that
    // row having been logged already. Rows put in before it would shift that index.
    const hostile table[] = {
        {"91 naming another user", z::write(other)},
        {"87 naming another user", simNetworkMessages::writeRequestDisconnect(annAddress)},
        {"105 from another requester", z::write(spoofedPing)},
        {"97 model index 8", modelMessage(97, 8, 1)},
        {"97 model index 2^32-1", modelMessage(97, 0xFFFFFFFFu, 1)},
        {"97 of another pilot's model", modelMessage(97, uint32_t(annAddress == eve.self() ? 0 : 1), 1)},
        {"97 count beyond the packet", bodyBeyond},
        {"91 pilot slot -2", slotMinus2},
        {"91 flying slot 8", flying8},
        {"102 difficulty 3", [] { auto b = z::write(z::createBalloon{}); b[4] = 3; return b; }()},
        {"103 bomb owner 8", bomb},
        {"102 NaN position", nanBalloon},
        {"104 infinite target", infTarget},
        {"91 unterminated name", unterminated},
        {"89 oversized", oversizedText},
        {"89 unknown type", badType},
        {"91 model name with ../", z::write(badModel)},
        {"92 site not installed", z::write(z::updateSession{"notInstalled", 0})},
        {"92 site with ../", z::write(z::updateSession{"../flyingField", 0})},
    };
    // Puts what a bad message could change into one string: each user's address, name, model,
    // slots and spectating flag, the site, and how many messages and users Ann has. One comparison
    // then shows any difference.
    auto state = [&] {
        std::ostringstream s;
        for (const auto& u : host.server()->getUsers())
            s << u->addressText << ' ' << u->pilotName << ' ' << u->modelSelection.modelName << ' ' << u->pilotSlot << ' '
              << u->flyingSlot << ' ' << u->spectating << ';';
        s << host.server()->flyingSite << '|' << ann.app.messages.size() << '|' << pilotNames(*ann.client()).size();
        return s.str();
    };
    world.run(100);
    std::string before = state();
    for (const hostile& h : table) {
        // Only text added after this point counts, so one row's refusal cannot stand in for
        // another that went unlogged.
        size_t logBefore = log.text().size();
        eve.sendBytes(h.bytes);
        world.run(100);
        EXPECT_EQ(state(), before) << h.name;
        std::string added = log.text().substr(logBefore);
        EXPECT_NE(added.find("refused"), std::string::npos) << h.name << ": " << added;
    }
    EXPECT_NE(ann.client(), nullptr);
    EXPECT_NE(host.server()->findUserByAddress(annAddress), nullptr);
    // A flood of the same refused message is logged once.
    size_t logBefore = log.text().size();
    // This message was already logged once in the loop above, so fifty more must add nothing at
    // all to the log.
    for (int i = 0; i < 50; ++i) eve.sendBytes(table[3].bytes);
    world.run(200);
    EXPECT_EQ(log.text().size(), logBefore) << log.text().substr(logBefore);
}

// Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The challenges a raw peer received; empty when none came.
std::vector<uint8_t> challengeIn(const std::vector<netPacket>& packets) {
    std::vector<uint8_t> challenge;
    std::string reason;
    for (const netPacket& p : packets)
        if (!p.data.empty() && p.data[0] == simNetworkMessages::passwordChallenge)
            simNetworkMessages::readPasswordChallenge(p.data.data(), p.data.size(), challenge, reason);
    return challenge;
}

// Searches the raw bytes of packets with this id and does not parse them, so the text may sit
// anywhere in the message.
bool saysText(const std::vector<netPacket>& packets, uint8_t id, const std::string& text) {
    for (const netPacket& p : packets)
        if (!p.data.empty() && p.data[0] == id &&
            std::string(reinterpret_cast<const char*>(p.data.data()), p.data.size()).find(text) != std::string::npos)
            return true;
    return false;
}

// A guesser of the session password: each wrong answer is refused, the third closes its
// connection (one log line for it), and its address then waits before it is challenged again.
// The pilot flying meanwhile stays in the session.
TEST(Session, PasswordGuessesCloseTheConnectionAndSlowTheAddress) {
    logCapture log;
    sessionWorld world;
    sessionProgram& host = world.host(8, "secret");
    sessionProgram& ann = world.join("Ann", "secret");
    ASSERT_EQ(host.server()->getUserCount(), 2);
    rawPeer eve(world, "127.0.0.40");
    eve.connect(world, false);
    // Kept while the connection is up, because the checks below ask the host about this address
    // after it has been closed.
    const netAddress eveAddress = eve.self();
    int answers = 0;
    // The limit of 20 ends the loop if the host never closes the connection; the count check below
    // then fails instead of the test hanging.
    while (answers < 20 && eve.peer->isConnectedTo(eve.server)) {
        // Each round asks to join again to get a fresh challenge, as the proof is worked out from
        // the password and the challenge together.
        eve.sendBytes(simNetworkMessages::writeConnectToSession());
        world.run(50);
        std::vector<uint8_t> challenge = challengeIn(eve.take());
        if (challenge.empty()) break;
        eve.sendBytes(simNetworkMessages::writePasswordAnswer(
            simNetworkMessages::passwordProof("guess " + std::to_string(answers), challenge)));
        ++answers;
        world.run(50);
    }
    EXPECT_EQ(answers, simNetworkServer::maxWrongAnswers);
    world.run(100);
    EXPECT_FALSE(eve.peer->isConnectedTo(eve.server));
    EXPECT_FALSE(host.server()->getPeer()->isConnectedTo(eveAddress));
    EXPECT_EQ(occurrences(log.text(), "password answer was refused"), 1u) << log.text();
    // The address waits: a new connection from it is told so and closed, unchallenged.
    rawPeer again(world, "127.0.0.40");
    again.connect(world, true);
    world.run(50);
    std::vector<netPacket> told = again.take();
    EXPECT_TRUE(challengeIn(told).empty());
    EXPECT_TRUE(saysText(told, simNetworkMessages::disconnectClient, simNetworkServer::waitText));
    EXPECT_FALSE(again.peer->isConnectedTo(again.server));
    // Once the wait is over it may try again.
    world.run(1100);
    rawPeer later(world, "127.0.0.40");
    later.connect(world, true);
    world.run(50);
    EXPECT_FALSE(challengeIn(later.take()).empty());
    // Ann flew on.
    EXPECT_EQ(host.server()->getUserCount(), 2);
    ASSERT_NE(ann.client(), nullptr);
    EXPECT_EQ(ann.client()->getUsers().size(), 2u);
}

// Forty silent connections from one address leave room for a joiner from another.
TEST(Session, OneAddressCannotKeepTheSessionFull) {
    logCapture log;
    sessionWorld world;
    sessionProgram& host = world.host(8);
    std::vector<std::unique_ptr<rawPeer>> flood;
    for (int i = 0; i < 40; ++i) {
        flood.push_back(std::make_unique<rawPeer>(world, "127.0.0.50"));
        // Connects directly and not through rawPeer::connect, which runs the world for 100 ms each
        // time. Forty of those would take 4 seconds, and the connections would not all be waiting
        // at once.
        flood.back()->peer->connect("127.0.0.1", world.hostPort);
    }
    world.run(100);
    // Only the ip is compared, so the port 0 given here does not matter.
    const uint32_t floodIp = netAddress::make("127.0.0.50", 0).ip;
    int held = 0;
    for (const netAddress& a : host.server()->getPeer()->connectionList())
        if (a.ip == floodIp) ++held;
    EXPECT_LE(held, simNetworkServer::maxPendingPerAddress);
    sessionProgram& ann = world.join("Ann");
    EXPECT_EQ(host.server()->getUserCount(), 2);
    ASSERT_NE(ann.client(), nullptr);
    EXPECT_TRUE(ann.client()->connected);
    // Many of the forty connections are turned away, yet they may leave one line in the log at
    // most.
    EXPECT_LE(occurrences(log.text(), "too many connections waiting to join"), 1u);
}

// A kicked user that ignores its own leave is disconnected by the host, and its slot is free
// for the next joiner.
TEST(Session, AKickClosesTheConnectionAndFreesTheSlot) {
    sessionWorld world;
    sessionProgram& host = world.host();
    rawPeer eve(world, "127.0.0.60");
    eve.connect(world);
    world.run(200);
    const netAddress eveAddress = eve.self();
    zarnNetworkUser* user = host.server()->findUserByAddress(eveAddress);
    ASSERT_NE(user, nullptr);
    // Copied before the kick, since the user record is gone afterwards and must not be read
    // through the pointer.
    const int slot = user->pilotSlot;
    host.server()->kickUser(eveAddress);
    world.run(300);
    // A raw peer does nothing about the text it receives, so the closed connection checked next is
    // the host's doing.
    EXPECT_TRUE(saysText(eve.take(), simNetworkMessages::textMessage, simNetworkServer::kickText));
    EXPECT_FALSE(host.server()->getPeer()->isConnectedTo(eveAddress));
    EXPECT_FALSE(eve.peer->isConnectedTo(eve.server));
    EXPECT_EQ(host.server()->getUserCount(), 1);
    sessionProgram& ann = world.join("Ann");
    zarnNetworkUser* annOnHost = host.server()->findUserByAddress(ann.client()->getExternalAddress());
    ASSERT_NE(annOnHost, nullptr);
    // Getting the same number again shows that the slot was given back, and not just that the user
    // count went down.
    EXPECT_EQ(annOnHost->pilotSlot, slot);
}

// A banned address is refused as soon as it connects: it does not wait as a joiner.
TEST(Session, ABannedAddressIsRefusedAtOnce) {
    sessionWorld world;
    sessionProgram& host = world.host();
    rawPeer eve(world, "127.0.0.61");
    eve.connect(world);
    world.run(200);
    host.server()->banUser(eve.self());
    world.run(300);
    rawPeer back(world, "127.0.0.61");
    // Sends no request to join, so the refusal can only be the answer to the connection itself.
    back.connect(world, false);
    world.run(100);
    EXPECT_TRUE(saysText(back.take(), simNetworkMessages::textMessage, simNetworkServer::bannedText));
    EXPECT_FALSE(back.peer->isConnectedTo(back.server));
    EXPECT_EQ(host.server()->getUserCount(), 1);
}

// A chat line is one line: newlines and control bytes cannot make it pass for the host's.
TEST(Session, ChatLinesLoseTheirNewlinesAndControlBytes) {
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& ann = world.join("Ann");
    world.run(200);
    // The newline, the carriage return and the byte 7 are dropped and nothing is put in their
    // place, so "hello" and "Host" run together, while the space before "now" stays.
    std::vector<uint8_t> line =
        simNetworkMessages::writeTextMessage("hello\nHost says: everybody leave\r\x07 now", 2);
    ann.client()->send(line.data(), line.size(), true, true);
    world.run(300);
    EXPECT_TRUE(host.app.heard("Ann says: helloHost says: everybody leave now"));
    for (const auto& m : host.app.messages) EXPECT_EQ(m.first.find('\n'), std::string::npos) << m.first;
}

// A password typed for one session is not used to answer another session's challenge.
TEST(Session, APasswordAnswersOnlyTheSessionItWasTypedFor) {
    sessionWorld world;
    sessionProgram& host = world.host(8, "secret");
    sessionProgram& ann = world.join("Ann", "secret");
    ASSERT_EQ(host.server()->getUserCount(), 2);
    ann.net->disconnect();
    world.run(300);
    // Joined again without typing it: the challenge is not answered, so Ann is not admitted.
    ann.net->createClient(0);
    zarnNetworkRemoteServer found;
    found.address = "127.0.0.1";
    found.port = world.hostPort;
    found.isLocal = true;
    ann.client()->setJoinPassword("secret");
    ann.client()->bindJoinPassword("127.0.0.9");
    ann.client()->connectToServer(found, 2000);
    world.run(500);
    EXPECT_EQ(host.server()->getUserCount(), 1);
}

}  // namespace

// A pilot who left is pinged no more from the moment his leave is told, though his record goes
// only when the deferred messages run: the host's log gets no refused ping for him (a ping to a
// user the host no longer has is refused and logged as an error).
TEST(Session, ALeaverIsPingedNoMoreOnceHisLeaveIsTold) {
    testSupport::logCapture log;
    sessionWorld world;
    sessionProgram& host = world.host();
    sessionProgram& a = world.join("Ann");
    world.join("Bob");
    world.run(1500);
    const netAddress ann = a.client()->getExternalAddress();
    a.net->requestDisconnect();
    // The programs' networks run for a while before their deferred messages do.
    for (double t = 0; t < 1500; t += 10) {
        for (auto& p : world.programs) p->net->update();
        world.clock.advanceMs(10);
    }
    world.run(300);
    EXPECT_EQ(host.server()->findUserByAddress(ann), nullptr);
    EXPECT_EQ(log.text().find("ping request for an unknown user"), std::string::npos) << log.text();
}
