// Eight programs in one session on ENet loopback for two minutes of the real clock (the
// environment variable CORVANE_SOAK_SECONDS may lengthen it): four fly, they chat, spectators
// toggle, one leaves and joins again. Nobody is kicked for lag and every user list equals the
// host's.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "app/model/vxModelStateMessages.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "engine/network/simNetworkMessages.h"
#include "engine/network/simNetworkServer.h"
#include "sessionWorld.h"

namespace z = zarnNetworkMessages;

namespace {

// One string per user, in a set, so two lists compare equal whatever order each program keeps its
// users in. The spectating flag is part of the string, so a toggle that did not reach a program
// makes its list differ.
std::set<std::string> usersOf(const zarnNetworkSession& s) {
    std::set<std::string> out;
    for (const auto& u : s.getUsers()) out.insert(u->addressText + " " + u->pilotName + " " + std::to_string(u->spectating));
    return out;
}

// app stands before net because net is built with its address: members are constructed in this
// order and destroyed in reverse, so app outlives net.
struct program {
    fakeSessionApplication app;
    std::unique_ptr<zarnNetwork> net = std::make_unique<zarnNetwork>(&app);
};

TEST(SessionEnetSoak, EightProgramsOnLoopback) {
    const char* env = std::getenv("CORVANE_SOAK_SECONDS");
    const double seconds = env ? std::atof(env) : 120.0;
    std::vector<std::unique_ptr<program>> programs;
    for (int i = 0; i < 8; ++i) {
        programs.push_back(std::make_unique<program>());
        programs.back()->app.pilot = "Pilot" + std::to_string(i);
    }
    // One thread drives all eight programs in turn, so anything that waits must wait through this.
    // The do loop gives each program at least one update, however short the time.
    auto pump = [&](double ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(int64_t(ms * 1000));
        do {
            for (auto& p : programs) {
                p->net->update();
                p->net->executeDeferred();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
    };
    zarnSessionSettings settings;
    settings.maxUsers = 8;
    ASSERT_TRUE(programs[0]->net->hostSession(settings, 0, 3000));
    const uint16_t port = programs[0]->net->getServer()->localPort;
    // Joins that do not block: the other programs of the process keep running meanwhile.
    auto join = [&](program& p) {
        p.net->createClient(0);
        zarnNetworkClient* c = p.net->getClient();
        c->serverAddress = netAddress::make("127.0.0.1", port);
        c->getPeer()->connect("127.0.0.1", port);
        // Up to 1000 pumps of at least 2 ms each. Running out is not reported here; it shows in
        // the user counts checked later.
        for (int k = 0; k < 1000 && !c->isConnectedTo(c->serverAddress); ++k) pump(2);
        c->connected = true;
        std::vector<uint8_t> m = simNetworkMessages::writeConnectToSession();
        c->send(m.data(), m.size(), true, true);
    };
    for (size_t i = 1; i < programs.size(); ++i) join(*programs[i]);
    pump(3000);
    zarnNetworkServer* server = programs[0]->net->getServer();
    ASSERT_EQ(server->getUserCount(), 8);
    auto start = std::chrono::steady_clock::now();
    int tick = 0;
    // Each tick lasts at least 100 ms, so tick 300 comes after thirty seconds or more. A run that
    // ends between ticks 200 and 300 leaves program 5 out and fails the final checks.
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
        ++tick;
        // Every 100 ms the flying pilots' snapshots; every second a chat line or a spectate toggle.
        for (auto& p : programs) {
            zarnNetworkClient* c = p->net->getClient();
            zarnNetworkUser* self = c ? c->getLocalUser() : nullptr;
            if (!self || self->spectating) continue;
            vxModelStateMessage m;
            m.id = vxModelStateMessage::bodyStates;
            m.modelIndex = uint32_t(self->pilotSlot);
            m.time = float(c->getSessionTime());
            m.bodies.resize(3);
            std::vector<uint8_t> bytes = vxModelStateMessages::write(m);
            c->send(bytes.data(), bytes.size(), false, false);
        }
        if (tick % 10 == 0) {
            // Picks joiners 1 to 7 in turn, never the host: tick 10 gives 2, tick 60 gives 7, tick
            // 70 gives 1.
            program& p = *programs[size_t(1 + (tick / 10) % 7)];
            zarnNetworkClient* c = p.net->getClient();
            if (c && c->getLocalUser()) {
                // Every third turn toggles. As 3 and 7 share no factor, each joiner gets its
                // toggle: ticks 30, 60, 90 and 120 reach programs 4, 7, 3 and 6.
                if (tick % 30 == 0)
                    c->sendUserUpdate(zarnModelSelection(z::noChange, z::noChange, z::noChange),
                                      !c->getLocalUser()->spectating, z::noChange);
                std::vector<uint8_t> chat = simNetworkMessages::writeTextMessage(p.app.pilot + " says: hello", 2);
                c->send(chat.data(), chat.size(), true, true);
            }
        }
        if (tick == 200) programs[5]->net->requestDisconnect();
        if (tick == 300) join(*programs[5]);
        pump(100);
    }
    // Lets the last toggles and chat lines arrive before the lists are compared.
    pump(3000);
    for (size_t i = 1; i < programs.size(); ++i) {
        program& p = *programs[i];
        ASSERT_NE(p.net->getClient(), nullptr) << p.app.pilot;
        EXPECT_FALSE(p.app.heard(simNetworkServer::kickText)) << p.app.pilot << " was kicked";
        EXPECT_EQ(usersOf(*p.net->getClient()), usersOf(*server)) << p.app.pilot;
    }
    EXPECT_EQ(server->getUserCount(), 8);
    // An upper bound, as the toggles change how many fly at the end.
    EXPECT_LE(server->getFlyingUserCount(), 4);
}

}  // namespace
