// Eight pilots for ten simulated minutes on the in-memory network with 100 ms latency and 1 %
// loss: four fly, they chat, spectators toggle, one leaves and joins again. Nobody is kicked for
// lag, every user list equals the host's and the network's queues stay flat.
#include <gtest/gtest.h>

#include <set>

#include "app/multiplayer/zarnNetworkMessages.h"
#include "engine/network/simNetworkMessages.h"
#include "engine/network/simNetworkServer.h"
#include "sessionWorld.h"

namespace z = zarnNetworkMessages;

namespace {

// One string per user from address, name, slot and spectating flag. The set drops list order, so
// two programs' lists compare equal whenever they hold the same users in the same state.
std::set<std::string> soakUsersOf(const zarnNetworkSession& s) {
    std::set<std::string> out;
    for (const auto& u : s.getUsers())
        out.insert(u->addressText + " " + u->pilotName + " " + std::to_string(u->pilotSlot) + " " +
                   std::to_string(u->spectating));
    return out;
}

TEST(SessionSoak, EightPilotsForTenMinutesOnALossyLink) {
    sessionWorld world(100.0, 0.01);
    world.network.link.jitterMs = 20;
    sessionProgram& host = world.host();
    std::vector<sessionProgram*> pilots;
    for (int i = 1; i < 8; ++i) pilots.push_back(&world.join("Pilot" + std::to_string(i)));
    // Three simulated seconds in steps of 20 ms let the joins settle; the count of 8 is the host
    // plus the seven joined pilots.
    world.run(3000, 20);
    ASSERT_EQ(host.server()->getUserCount(), 8);
    size_t inFlightAtHalf = 0;
    for (int second = 0; second < 600; ++second) {
        // With seven pilots the turn is second % 7, so the spectator toggle below, due when second
        // % 7 is 0, falls on pilots[0] each time.
        sessionProgram& p = *pilots[size_t(second) % pilots.size()];
        // The null check matters between seconds 200 and 230, when pilots[3] may have no client.
        if (second % 7 == 0 && p.client())
            p.client()->sendUserUpdate(zarnModelSelection(z::noChange, z::noChange, z::noChange),
                                       !p.client()->getLocalUser()->spectating, z::noChange);
        if (second % 5 == 0 && p.client()) {
            std::vector<uint8_t> chat = simNetworkMessages::writeTextMessage(
                p.app.pilot + " says: line " + std::to_string(second), 2);
            p.client()->send(chat.data(), chat.size(), true, true);
        }
        if (second == 200) pilots[3]->net->requestDisconnect();
        // The same program rejoins with a new client, so the final checks cover it like the
        // others.
        if (second == 230) {
            sessionProgram& back = *pilots[3];
            back.net->createClient(0);
            zarnNetworkRemoteServer found;
            found.address = "127.0.0.1";
            found.port = world.hostPort;
            back.client()->connectToServer(found, 5000);
        }
        world.run(1000, 20);
        // Sampled after the rejoin, as the baseline for the queue check at the end.
        if (second == 300) inFlightAtHalf = world.network.inFlight();
    }
    // Updates still under way or lost need time to arrive before the lists are compared.
    world.run(3000, 20);
    for (sessionProgram* p : pilots) {
        ASSERT_NE(p->client(), nullptr) << p->app.pilot;
        EXPECT_FALSE(p->app.heard(simNetworkServer::kickText)) << p->app.pilot << " was kicked";
        EXPECT_EQ(soakUsersOf(*p->client()), soakUsersOf(*host.server())) << p->app.pilot;
        EXPECT_EQ(p->net->pendingDeferred(), 0u);
    }
    EXPECT_EQ(soakUsersOf(*host.client()), soakUsersOf(*host.server()));
    EXPECT_LE(host.server()->getFlyingUserCount(), 4);
    EXPECT_LE(world.network.inFlight(), inFlightAtHalf + 64) << "the queues stay flat";
    // Second 15 is a multiple of 5 and 15 % 7 is 1, so pilots[1], named Pilot2, sent this line.
    EXPECT_TRUE(pilots[0]->app.heard("Pilot2 says: line 15"));
    EXPECT_TRUE(pilots[3]->app.heard("Connection established to: 127.0.0.1")) << "the leaver came back";
    EXPECT_GT(world.network.datagramsSent, 100000u) << "ten minutes of pings, beacons and chat went over the link";
}

}  // namespace
