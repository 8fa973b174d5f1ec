// One suite on both back-ends of the network peer: ENet on loopback (real clock, ephemeral
// ports) and the in-memory network (manual clock).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>

#include "platform/net/netMemoryNetwork.h"
#include "platform/net/netOfflineFrame.h"
#include "platform/net/netPeer.h"
#include "platform/time/platformClock.h"
#include "tests/support/netSocketStranger.h"

namespace {

// The parameter each suite test runs under. netCreatePeer takes no argument for it, so the choice
// reaches the peers only through what SetUp installs first.
enum class backend { enet, memory };

// Each test writes its steps once against netPeer and runs them on both back-ends. The fixture
// owns the peers and hands out raw pointers, which stay valid until TearDown. Packets are
// collected in `received` and kept for the whole test, so a condition may look for one that
// arrived during an earlier wait.
class NetPeerSuite : public ::testing::TestWithParam<backend> {
protected:
    // Broadcasts are pointed at the loopback network's own broadcast address, so an advertisement
    // to everybody stays on this machine. The manual clock and the in-memory network are installed
    // before a test can make a peer; `network` stays null on ENet, and tests use that to tell the
    // two apart.
    void SetUp() override {
        netPeer::setBroadcastAddress("127.255.255.255");
        if (GetParam() == backend::memory) {
            platformClock::install(&clock);
            network = std::make_unique<netMemoryNetwork>();
            netMemoryNetwork::install(network.get());
        }
    }
    // The order matters: the peers go first, while the network and clock they ran on are still
    // installed. The network is then uninstalled before it is destroyed, so the installed pointer
    // never refers to a dead object.
    void TearDown() override {
        peers.clear();
        if (network) {
            netMemoryNetwork::install(nullptr);
            network.reset();
            platformClock::install(nullptr);
        }
        netPeer::setBroadcastAddress("255.255.255.255");
    }

    // Port 0 lets the system choose, and tests read the result from localPort(). The returned
    // pointer survives later calls, because growth of `peers` moves the unique_ptrs and not the
    // peers they own.
    netPeer* make(int maxConnections, int maxIncoming, uint16_t port = 0) {
        peers.push_back(netCreatePeer());
        netPeer* p = peers.back().get();
        EXPECT_TRUE(p->startup(maxConnections, port));
        p->setMaximumIncomingConnections(maxIncoming);
        // Both timeouts lie well below the 6 s pumpUntil waits, so a lost link can be reported
        // before the wait gives up. Raising one towards 6000 would make the timeout tests fail.
        p->setTimeoutMs(GetParam() == backend::memory ? 3000 : 1000);
        return p;
    }

    // Runs every peer's receive until the condition holds (false after 6 s of the clock in use).
    bool pumpUntil(const std::function<bool()>& done) {
        // The unsigned difference stays right when the counter wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 512.
        uint32_t start = platformClock::milliseconds();
        while (platformClock::milliseconds() - start < 6000) {
            for (auto& p : peers) {
                netPacket packet;
                while (p->receive(packet)) received[p.get()].push_back(packet);
            }
            // Tested only after every peer has been served in this round, so one condition can
            // combine packets of several peers. A condition that already holds still costs one
            // round of receiving.
            if (done()) return true;
            platformClock::sleep(GetParam() == backend::memory ? 5 : 1);
        }
        return done();
    }

    // The pointer leads into the vector in `received`, so a later pumpUntil that adds a packet for
    // the same peer can invalidate it. Use it, or copy what is needed, before pumping again.
    const netPacket* first(netPeer* p, uint8_t id) {
        // operator[] makes an empty list for a peer that has received nothing, so the search then
        // ends in null.
        for (const netPacket& k : received[p])
            if (!k.data.empty() && k.data[0] == id) return &k;
        return nullptr;
    }
    // `p` and `id` are captured by value because the function is run after this call has returned;
    // only the fixture itself must outlive it.
    std::function<bool()> got(netPeer* p, uint8_t id) {
        return [this, p, id] { return first(p, id) != nullptr; };
    }
    netAddress serverAddress(netPeer* server) { return netAddress::make("127.0.0.1", server->localPort()); }

    // Declared before the network and the peers, so it is destroyed after them.
    platformManualClock clock;
    std::unique_ptr<netMemoryNetwork> network;
    std::vector<std::unique_ptr<netPeer>> peers;
    // Keyed by the peer's address, in order of arrival. Nothing clears it during a test, so counts
    // taken from it cover everything since the start.
    std::map<netPeer*, std::vector<netPacket>> received;
};

TEST_P(NetPeerSuite, ConnectsWithTheKitsIdsAndKnowsItsOwnAddress) {
    netPeer* server = make(4, 3);
    netPeer* client = make(2, 0);
    ASSERT_TRUE(client->connect("127.0.0.1", server->localPort()));
    ASSERT_TRUE(pumpUntil(got(client, netId::connectionAccepted)));
    // A second wait is needed: the acceptance and the host's report arrive at different peers, not
    // necessarily in the same round.
    ASSERT_TRUE(pumpUntil(got(server, netId::newIncomingConnection)));
    EXPECT_TRUE(client->isConnectedTo(serverAddress(server)));
    ASSERT_EQ(server->connectionList().size(), 1u);
    netAddress seen = server->connectionList()[0];
    // The address the client believes it has must be the one the host lists it under, since tests
    // use it to name a client to the host.
    EXPECT_EQ(client->externalAddress(serverAddress(server)), seen);
    EXPECT_EQ(seen.port, client->localPort());
    EXPECT_EQ(first(server, netId::newIncomingConnection)->sender, seen);
}

// A peer with a largest message takes messages up to it and never takes a longer one.
TEST_P(NetPeerSuite, MessagesLongerThanTheLargestAreDropped) {
    netPeer* server = make(4, 3);
    server->setMaximumMessageSize(2000);
    netPeer* client = make(2, 0);
    client->connect("127.0.0.1", server->localPort());
    ASSERT_TRUE(pumpUntil(got(client, netId::connectionAccepted)));
    // The first byte of each message serves as its id for first(). The first message is exactly at
    // the limit of 2000 bytes, the second far beyond it, and the third a short one that shows the
    // link carries messages.
    std::vector<uint8_t> atLimit(2000, 1), beyond(8 * 1024 * 1024, 2), after(3, 3);
    atLimit[0] = 101;
    beyond[0] = 102;
    after[0] = 103;
    client->send(atLimit.data(), atLimit.size(), netReliability::reliableOrdered, serverAddress(server), false);
    client->send(after.data(), after.size(), netReliability::reliableOrdered, serverAddress(server), false);
    // Sent last and without ordering, so that the two ordered messages need not wait behind a
    // message that never completes.
    client->send(beyond.data(), beyond.size(), netReliability::reliable, serverAddress(server), false);
    ASSERT_TRUE(pumpUntil(got(server, 103)));
    // No wait of its own is needed: 101 and 103 are both reliable and ordered, so the arrival of
    // 103 means that 101 came before it.
    ASSERT_NE(first(server, 101), nullptr);
    EXPECT_EQ(first(server, 101)->data.size(), 2000u);
    // Its pieces are never taken (ENet's connection stalls and ends; the memory network drops it).
    pumpUntil([] { return false; });
    EXPECT_EQ(first(server, 102), nullptr);
}

TEST_P(NetPeerSuite, EveryReliabilityKindArrivesAndOrderedStaysInOrder) {
    netPeer* server = make(4, 3);
    netPeer* client = make(2, 0);
    client->connect("127.0.0.1", server->localPort());
    ASSERT_TRUE(pumpUntil(got(client, netId::connectionAccepted)));
    const netReliability kinds[] = {netReliability::unreliable, netReliability::unreliableSequenced,
                                    netReliability::reliable, netReliability::reliableOrdered};
    uint8_t id = 100;
    for (netReliability k : kinds) {
        // The ids run from 100 to 103, one for each kind in the order of `kinds`.
        uint8_t bytes[3] = {id++, 7, 9};
        EXPECT_TRUE(client->send(bytes, 3, k, serverAddress(server), false));
    }
    for (int i = 0; i < 40; ++i) {
        uint8_t bytes[2] = {200, uint8_t(i)};
        client->send(bytes, 2, netReliability::reliableOrdered, serverAddress(server), false);
    }
    // Waits for the whole set, including the two unreliable kinds, which are expected to arrive
    // here because nothing loses packets on purpose.
    ASSERT_TRUE(pumpUntil([&] {
        int n = 0;
        for (const netPacket& p : received[server])
            if (p.data[0] == 200) ++n;
        return n == 40 && first(server, 100) && first(server, 101) && first(server, 102) && first(server, 103);
    }));
    // Each message with id 200 carries its number from 0 to 39 in its second byte, so one message
    // out of place breaks the comparison from there on.
    int expected = 0;
    for (const netPacket& p : received[server])
        if (p.data[0] == 200) EXPECT_EQ(p.data[1], expected++);
    // From the server to all, and to all but one.
    netPeer* second = make(2, 0);
    second->connect("127.0.0.1", server->localPort());
    ASSERT_TRUE(pumpUntil(got(second, netId::connectionAccepted)));
    // The client's acceptance does not prove that the host lists it already, and a broadcast sent
    // too early could miss it.
    ASSERT_TRUE(pumpUntil([&] { return server->connectionList().size() == 2; }));
    uint8_t all[1] = {150};
    // With the broadcast flag set, the address names the peer to leave out. An empty address
    // leaves out nobody, while the send below leaves out the first client.
    server->send(all, 1, netReliability::reliableOrdered, netAddress(), true);
    uint8_t allButFirst[1] = {151};
    server->send(allButFirst, 1, netReliability::reliableOrdered, client->externalAddress(serverAddress(server)), true);
    ASSERT_TRUE(pumpUntil([&] { return first(client, 150) && first(second, 150) && first(second, 151); }));
    EXPECT_EQ(first(client, 151), nullptr);
}

TEST_P(NetPeerSuite, ALeaverIsReportedToTheHostAndTheHostTellsTheOthers) {
    netPeer* server = make(4, 3);
    netPeer* a = make(2, 0);
    netPeer* b = make(2, 0);
    a->connect("127.0.0.1", server->localPort());
    b->connect("127.0.0.1", server->localPort());
    ASSERT_TRUE(pumpUntil([&] { return first(a, netId::connectionAccepted) && first(b, netId::connectionAccepted); }));
    // Read before the shutdown, while the link that gives the answer still exists.
    netAddress leaver = a->externalAddress(serverAddress(server));
    a->shutdown(300);
    ASSERT_TRUE(pumpUntil(got(server, netId::disconnectionNotification)));
    EXPECT_EQ(first(server, netId::disconnectionNotification)->sender, leaver);
    ASSERT_TRUE(pumpUntil(got(b, netId::remoteDisconnection)));
    // The notice comes to b over its link with the host, yet its sender is the peer that left,
    // which is how b learns who is gone.
    EXPECT_EQ(first(b, netId::remoteDisconnection)->sender, leaver);
    EXPECT_EQ(server->connectionList().size(), 1u);
}

TEST_P(NetPeerSuite, ASilentPeerTimesOutAndTheHostTellsTheOthers) {
    netPeer* server = make(4, 3);
    netPeer* a = make(2, 0);
    netPeer* b = make(2, 0);
    a->connect("127.0.0.1", server->localPort());
    b->connect("127.0.0.1", server->localPort());
    ASSERT_TRUE(pumpUntil([&] { return first(a, netId::connectionAccepted) && first(b, netId::connectionAccepted); }));
    netAddress vanished = a->externalAddress(serverAddress(server));
    // Each back-end needs its own way to vanish. The memory network cuts the address off, while on
    // ENet the peer drops its link without notifying the host. Either way the host can notice only
    // by its timeout, hence connectionLost and not disconnectionNotification.
    if (network) network->silence(vanished);
    else a->closeConnection(serverAddress(server), false);  // forgets the link without a word
    ASSERT_TRUE(pumpUntil(got(server, netId::connectionLost)));
    EXPECT_EQ(first(server, netId::connectionLost)->sender, vanished);
    ASSERT_TRUE(pumpUntil(got(b, netId::remoteConnectionLost)));
    EXPECT_EQ(first(b, netId::remoteConnectionLost)->sender, vanished);
}

TEST_P(NetPeerSuite, AConnectionBeyondTheIncomingLimitIsToldFull) {
    // Four connections but only one incoming, so it is the incoming limit that refuses the second
    // client and not the total.
    netPeer* server = make(4, 1);
    netPeer* a = make(2, 0);
    netPeer* b = make(2, 0);
    a->connect("127.0.0.1", server->localPort());
    // The first client must hold the place before the second one asks, or either of them could be
    // the one refused.
    ASSERT_TRUE(pumpUntil(got(a, netId::connectionAccepted)));
    b->connect("127.0.0.1", server->localPort());
    ASSERT_TRUE(pumpUntil(got(b, netId::noFreeIncomingConnections)));
    EXPECT_FALSE(b->isConnectedTo(serverAddress(server)));
    EXPECT_EQ(server->connectionList().size(), 1u);
    // A refusal is reported once, under its own id, and not as a failed connection as well.
    EXPECT_EQ(first(b, netId::connectionFailed), nullptr);
}

TEST_P(NetPeerSuite, AConnectionToNobodyFails) {
    netPeer* a = make(2, 0);
    netPeer* nobody = make(2, 0);
    // A port that was just in use and is then given up is a likely one to have no listener,
    // without fixing a number.
    uint16_t port = nobody->localPort();
    nobody->shutdown(0);
    a->setTimeoutMs(500);
    // The in-memory network keeps a connect timeout of its own, so it is shortened beside the
    // peer's.
    if (network) network->connectTimeoutMs = 500;
    a->connect("127.0.0.1", port);
    ASSERT_TRUE(pumpUntil(got(a, netId::connectionFailed)));
}

TEST_P(NetPeerSuite, APingIsAnsweredWithThePublished372ByteBlock) {
    netPeer* server = make(4, 3);
    netPeer* client = make(2, 0);
    std::vector<uint8_t> block(372);
    // Neighbouring bytes differ, so a shifted or cut block is noticed. The values wrap at 256: i =
    // 37 gives 259, stored as 3.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
    server->setOfflinePingResponse(block.data(), block.size());
    client->ping("127.0.0.1", server->localPort());
    ASSERT_TRUE(pumpUntil(got(client, netId::pong)));
    const netPacket* pong = first(client, netId::pong);
    // 377 is the 372 bytes of the block after 5 bytes in front, the first of which is the id. The
    // comparison below therefore starts at offset 5.
    ASSERT_EQ(pong->data.size(), 377u);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), pong->data.begin() + 5));
    EXPECT_EQ(pong->sender, serverAddress(server));
}

TEST_P(NetPeerSuite, AFloodOfPingsIsAnsweredOnlyInPart) {
    netPeer* server = make(4, 3);
    netPeer* client = make(2, 0);
    uint8_t block[4] = {1, 2, 3, 4};
    server->setOfflinePingResponse(block, 4);
    for (int i = 0; i < 100; ++i) client->ping("127.0.0.1", server->localPort());
    uint32_t start = platformClock::milliseconds();
    // The condition is only a timer: it keeps all peers served for 300 ms of the clock in use, and
    // its result is not needed.
    pumpUntil([&] { return platformClock::milliseconds() - start >= 300; });
    int pongs = 0;
    for (const netPacket& p : received[client])
        if (p.data[0] == netId::pong) ++pongs;
    EXPECT_GE(pongs, 1);
    // The bound leaves room for timing, with three seconds' allowance for a wait of about 300 ms.
    // It proves a limit only while three times the rate stays below the 100 pings sent.
    EXPECT_LE(pongs, 3 * netPeer::offlineRepliesPerSecond);
}

TEST_P(NetPeerSuite, AnAdvertisementReachesTheListenersOfThatPort) {
    netPeer* server = make(4, 3);
    netPeer* other = make(4, 3);
    netPeer* client = make(2, 0);
    client->advertise("255.255.255.255", server->localPort(), nullptr, 0);
    ASSERT_TRUE(pumpUntil(got(server, netId::advertiseSystem)));
    const netPacket* ad = first(server, netId::advertiseSystem);
    // An advertisement without data arrives as the id and one zero byte. With two zero bytes of
    // data, as in the answer below, it arrives as the id and those two.
    EXPECT_EQ(ad->data, (std::vector<uint8_t>{42, 0}));
    EXPECT_EQ(ad->sender.port, client->localPort());
    EXPECT_EQ(first(other, netId::advertiseSystem), nullptr);
    const uint8_t two[2] = {0, 0};
    // The answer goes straight to the address the advertisement came from, so it also shows that
    // this sender address can be reached.
    server->advertise(ad->sender.dotted(), ad->sender.port, two, 2);
    ASSERT_TRUE(pumpUntil(got(client, netId::advertiseSystem)));
    EXPECT_EQ(first(client, netId::advertiseSystem)->data, (std::vector<uint8_t>{42, 0, 0}));
}

// The names end up in the test's full name, as in
// Backends/NetPeerSuite.AConnectionToNobodyFails/Enet, so a filter can pick one back-end.
INSTANTIATE_TEST_SUITE_P(Backends, NetPeerSuite, ::testing::Values(backend::enet, backend::memory),
                         [](const ::testing::TestParamInfo<backend>& i) {
                             return std::string(i.param == backend::enet ? "Enet" : "Memory");
                         });

// One datagram for the decoder, whether it must be taken, and the words shown when the result
// differs.
struct FrameCase {
    std::vector<uint8_t> bytes;
    bool ok;
    const char* why;
};

TEST(NetOfflineFrame, RoundTripsAndRefusesMalformedDatagrams) {
    std::vector<uint8_t> data(372, 5);
    // The four bytes of the time all differ, so a mix-up of byte order would show: reversed, it
    // would read 0x04030201.
    auto pong = netOfflineFrame::encode(netOfflineFrame::pong, 0x01020304, data.data(), data.size());
    auto ping = netOfflineFrame::encode(netOfflineFrame::ping, 77, nullptr, 0);
    auto ad = netOfflineFrame::encode(netOfflineFrame::advertise, 0, nullptr, 0);
    std::vector<uint8_t> tooLong = netOfflineFrame::encode(netOfflineFrame::advertise, 0, nullptr, 0);
    // Starts from a valid advertisement without data and adds one byte more than the limit, so
    // only the length can be the reason for refusal.
    tooLong.resize(tooLong.size() + netOfflineFrame::maxData + 1);
    std::vector<uint8_t> unknownKind = ad;
    // Byte 4, just after the four-byte mark, holds the kind.
    unknownKind[4] = 9;
    // A ping has one exact length: one byte less and one byte more must both be refused.
    std::vector<uint8_t> shortPing(ping.begin(), ping.end() - 1);
    std::vector<uint8_t> longPing = ping;
    longPing.push_back(0);
    const FrameCase cases[] = {
        {pong, true, "pong"},           {ping, true, "ping"},
        {ad, true, "advertisement"},    {tooLong, false, "data beyond the limit"},
        {unknownKind, false, "kind"},   {shortPing, false, "short ping"},
        {longPing, false, "long ping"}, {{0xFF, 0xFF, 'C'}, false, "mark cut short"},
        {{0x00, 0x01, 'C', 'V', 1, 0, 0, 0, 0}, false, "no mark"},
    };
    for (const FrameCase& c : cases) {
        netOfflineFrame::kind k;
        uint32_t t;
        std::vector<uint8_t> payload;
        EXPECT_EQ(netOfflineFrame::decode(c.bytes.data(), c.bytes.size(), k, t, payload), c.ok) << c.why;
    }
    netOfflineFrame::kind k;
    uint32_t t;
    std::vector<uint8_t> payload;
    ASSERT_TRUE(netOfflineFrame::decode(pong.data(), pong.size(), k, t, payload));
    EXPECT_EQ(k, netOfflineFrame::pong);
    EXPECT_EQ(t, 0x01020304u);
    EXPECT_EQ(payload, data);
}

// A clock that only moves when told, which counts its readings and from the 200th on jumps a
// second at each: a wait that only the clock could end is then ended by it, and it is seen.
struct pushingClock : platformManualClock {
    uint32_t milliseconds() override {
        // Counts first and moves the clock before reading it, so the caller sees the jump at once:
        // readings 1 to 199 leave the time alone, the 200th returns it 1000 ms later and the 201st
        // 2000 ms later.
        if (++readings >= 200) {
            advanceMs(1000);
            pushed = true;
        }
        return platformManualClock::milliseconds();
    }
    int readings = 0;
    bool pushed = false;
};

// A leaver on a clock that only moves when told (the tests', the flight runner's) whose host
// does not answer (its program is the one ending, or it is gone): the wait for the host's
// One socket that opens many connections to a host holds one: the others are dropped at once,
// unreported and uncounted, so a joiner from another socket still finds a place; closing the
// socket's address closes what it holds.
TEST(NetEnetPeerOneSocket, HoldsOneConnectionAndIsClosedAsOne) {
    std::unique_ptr<netPeer> server = netCreatePeer();
    ASSERT_TRUE(server->startup(8, 0));
    // Two places against the stranger's six connections: if the dropped ones were counted, the
    // joiner below would find no place.
    server->setMaximumIncomingConnections(2);
    // Another loopback address than the joiner's, so the two cannot be taken for the same one.
    netSocketStranger stranger("127.0.0.2");
    stranger.open("127.0.0.1", server->localPort(), 6);
    int told = 0;
    // Serves the host and the stranger in turn, since neither makes progress unless it is called.
    // Only reports of new connections are counted; other packets are thrown away.
    auto pump = [&](int ms) {
        for (int i = 0; i < ms; ++i) {
            netPacket packet;
            while (server->receive(packet))
                if (!packet.data.empty() && packet.data[0] == netId::newIncomingConnection) ++told;
            stranger.pump(0);
            platformClock::sleep(1);
        }
    };
    pump(500);
    EXPECT_EQ(told, 1);
    ASSERT_EQ(server->connectionList().size(), 1u);
    const netAddress held = server->connectionList()[0];
    EXPECT_EQ(held, netAddress::make("127.0.0.2", stranger.port()));
    std::unique_ptr<netPeer> joiner = netCreatePeer();
    ASSERT_TRUE(joiner->startup(2, 0));
    ASSERT_TRUE(joiner->connect("127.0.0.1", server->localPort()));
    bool accepted = false;
    for (int i = 0; i < 3000 && !accepted; ++i) {
        netPacket packet;
        while (joiner->receive(packet))
            if (!packet.data.empty() && packet.data[0] == netId::connectionAccepted) accepted = true;
        // The joiner's connection needs the host served as well, so each round also pumps the
        // other side.
        pump(1);
    }
    EXPECT_TRUE(accepted) << "a joiner from another socket found no place";
    server->closeConnection(held, true);
    EXPECT_FALSE(server->isConnectedTo(held));
    // The one left is the joiner, so closing the stranger's address took nothing from others.
    EXPECT_EQ(server->connectionList().size(), 1u);
}

// goodbye ends after a round that waited in vain without the clock moving, instead of lasting
// until ENet gives the host up.
TEST(NetEnetPeerShutdown, OnAClockThatDoesNotMoveTheWaitForAnAnswerEndsByItself) {
    std::unique_ptr<netPeer> server = netCreatePeer(), client = netCreatePeer();
    ASSERT_TRUE(server->startup(4, 0));
    server->setMaximumIncomingConnections(3);
    ASSERT_TRUE(client->startup(2, 0));
    ASSERT_TRUE(client->connect("127.0.0.1", server->localPort()));
    bool accepted = false;
    // Both ends run in this one thread, so the host must be served in each round even though its
    // packets are not looked at.
    for (int round = 0; round < 6000 && !accepted; ++round) {
        netPacket packet;
        while (server->receive(packet)) {
        }
        while (client->receive(packet))
            if (!packet.data.empty() && packet.data[0] == netId::connectionAccepted) accepted = true;
        platformClock::sleep(1);
    }
    ASSERT_TRUE(accepted);
    // Put in place only once the connection stands, so that connecting runs on the ordinary clock.
    // The scope is declared after the clock and so ends before it, and before the two peers are
    // destroyed.
    pushingClock clock;
    platformScopedClock scope(&clock);
    client->shutdown(300);  // the host is not served meanwhile
    // Holds only if the shutdown ended within 199 readings; from the 200th on, the clock itself
    // could have ended the wait.
    EXPECT_FALSE(clock.pushed) << "the wait went on for " << clock.readings << " readings of the clock";
}

}  // namespace

// A port for a program that must not meet others on a fixed one: free, and below the range the
// system hands to sockets that ask for no port, so that no such socket opened meanwhile (ENet's
// own, another program's) can take it before the program binds it.
TEST(NetFreePort, IsFreeAndBelowThePortsTheSystemHandsOut) {
    // Used when the system's range cannot be read.
    int low = 32768, high = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        ASSERT_EQ(std::fscanf(f, "%d %d", &low, &high), 2);
        std::fclose(f);
    }
    // The ports are expected from 10000 up to just below `low`, so with such a range there is
    // nothing left to draw from.
    if (low <= 10000) GTEST_SKIP() << "this system hands out ports from " << low;
    std::set<uint16_t> seen;
    for (int i = 0; i < 20; ++i) {
        const uint16_t port = netFreeLoopbackUdpPort();
        ASSERT_GE(port, 10000);
        EXPECT_LT(port, low);
        seen.insert(port);
        // Free: a socket binds it.
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port goes in network byte order. The socket is closed again in each round, so a port
        // drawn twice can still be bound.
        a.sin_port = htons(port);
        EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << port;
        ::close(s);
    }
    // More than 10 different ports in 20 draws allows for repeats, yet fails for a fixed port.
    EXPECT_GT(seen.size(), 10u) << "the ports are drawn, not one fixed port";
}
