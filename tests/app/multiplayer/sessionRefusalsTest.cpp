// What a joining pilot is told, against the real host over ENet on loopback: "Connection
// established" only once the host has admitted the joiner; a refusal after connecting (a full
// session, a banned address, too many wrong passwords) in its own words; a kick, a ban and the
// host's close each as what it is, never as a kick for high lag.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/network/simNetworkServer.h"
#include "sessionWorld.h"
#include "tests/support/logCapture.h"

namespace {

struct refusalProgram {
    fakeSessionApplication app;
    std::unique_ptr<zarnNetwork> net = std::make_unique<zarnNetwork>(&app);
};

// A host and the programs that join it, all in this process on the real clock: each blocking
// join keeps the others running through its redraws, as a program's window keeps drawing.
struct refusalWorld {
    std::vector<std::unique_ptr<refusalProgram>> programs;
    uint16_t port = 0;

    refusalProgram& host(int maxUsers, const std::string& password = std::string()) {
        programs.push_back(std::make_unique<refusalProgram>());
        refusalProgram& h = *programs.back();
        h.app.pilot = "Host";
        zarnSessionSettings settings;
        settings.maxUsers = maxUsers;
        settings.password = password;
        EXPECT_TRUE(h.net->hostSession(settings, 0, 3000));
        port = h.net->getServer() ? h.net->getServer()->localPort : 0;
        pump(300);
        return h;
    }
    refusalProgram& add(const std::string& pilot) {
        programs.push_back(std::make_unique<refusalProgram>());
        refusalProgram& p = *programs.back();
        p.app.pilot = pilot;
        p.app.onRedraw = [this, &p] { pumpOthers(&p); };
        return p;
    }
    // The pilot's join through the join dialog's call, with the password typed (if any).
    void join(refusalProgram& p, const std::string& password = std::string()) {
        p.net->createClient(0);
        ASSERT_NE(p.net->getClient(), nullptr);
        p.net->getClient()->setJoinPassword(password);
        zarnNetworkRemoteServer found;
        found.address = "127.0.0.1";
        found.port = port;
        found.isLocal = true;
        p.net->getClient()->connectToServer(found, 5000);
    }
    // A pilot that has joined and been admitted.
    refusalProgram& admitted(const std::string& pilot) {
        refusalProgram& p = add(pilot);
        join(p);
        pump(1000);
        EXPECT_NE(p.net->getClient(), nullptr);
        EXPECT_TRUE(p.net->getClient() && p.net->getClient()->getLocalUser()) << pilot << " was not admitted";
        return p;
    }
    void pumpOthers(const refusalProgram* except) {
        for (auto& q : programs)
            if (q.get() != except) {
                q->net->update();
                q->net->executeDeferred();
            }
    }
    void pump(double ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(int64_t(ms * 1000));
        do {
            pumpOthers(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
    }
};

const std::string establishedText = "Connection established to: 127.0.0.1";

std::string heardLines(const fakeSessionApplication& app) {
    std::string out;
    for (const auto& m : app.messages) out += "  " + m.first + "\n";
    return out;
}

}  // namespace

// Admitted: told once, and only after the host's admission has arrived.
TEST(SessionRefusals, ConnectionEstablishedIsToldOnceTheHostAdmits) {
    refusalWorld world;
    world.host(8);
    refusalProgram& ann = world.add("Ann");
    world.join(ann);
    ASSERT_NE(ann.net->getClient(), nullptr);
    EXPECT_FALSE(ann.app.heard(establishedText)) << "connected is not yet admitted";
    world.pump(1500);
    ASSERT_NE(ann.net->getClient(), nullptr);
    ASSERT_NE(ann.net->getClient()->getLocalUser(), nullptr);
    EXPECT_EQ(ann.app.heardCount(establishedText), 1) << heardLines(ann.app);
}

// Refusals after the connection stands: each in its own words, and never "Connection
// established".
TEST(SessionRefusals, RefusalsAfterConnectingAreShownInTheirOwnWords) {
    const std::string fullLine = std::string("You have been disconnected because: ") + simNetworkServer::fullText;
    {
        SCOPED_TRACE("a full session");
        refusalWorld world;
        world.host(2);
        refusalProgram& bob = world.admitted("Bob");
        ASSERT_TRUE(bob.app.heard(establishedText)) << heardLines(bob.app);
        refusalProgram& ann = world.add("Ann");
        world.join(ann);
        world.pump(1500);
        EXPECT_TRUE(ann.app.heard(fullLine)) << heardLines(ann.app);
        EXPECT_FALSE(ann.app.heard(establishedText)) << heardLines(ann.app);
        EXPECT_EQ(ann.net->getClient(), nullptr);
    }
    {
        SCOPED_TRACE("a banned address");
        refusalWorld world;
        refusalProgram& host = world.host(8);
        refusalProgram& ann = world.admitted("Ann");
        ASSERT_NE(ann.net->getClient(), nullptr);
        host.net->getServer()->banUser(ann.net->getClient()->getExternalAddress());
        world.pump(1000);
        EXPECT_EQ(ann.app.heardCount(simNetworkServer::bannedText), 1) << heardLines(ann.app);
        EXPECT_EQ(ann.net->getClient(), nullptr);
        ann.app.messages.clear();
        world.join(ann);
        world.pump(1500);
        EXPECT_TRUE(ann.app.heard(simNetworkServer::bannedText)) << heardLines(ann.app);
        EXPECT_FALSE(ann.app.heard(establishedText)) << heardLines(ann.app);
        EXPECT_FALSE(ann.app.heard(simNetworkServer::kickText)) << heardLines(ann.app);
    }
    {
        SCOPED_TRACE("too many wrong passwords");
        refusalWorld world;
        world.host(8, "right");
        refusalProgram& ann = world.add("Ann");
        const std::string waitLine = std::string("You have been disconnected because: ") + simNetworkServer::waitText;
        // Tries one after the other, as a guesser does: after a few, the address must wait.
        for (int attempt = 0; attempt < 2 * simNetworkServer::wrongAnswersBeforePenalty && !ann.app.heard(waitLine);
             ++attempt) {
            world.join(ann, "wrong");
            world.pump(200);
        }
        EXPECT_TRUE(ann.app.heard("multiplayer_incorrectPassword")) << heardLines(ann.app);
        EXPECT_TRUE(ann.app.heard(waitLine)) << heardLines(ann.app);
        EXPECT_FALSE(ann.app.heard(establishedText)) << heardLines(ann.app);
    }
}

// Removed by the host's choice: a kick, a ban and the host's close are told as what they are,
// once, and none as a kick for high lag.
TEST(SessionRefusals, KickBanAndTheHostsCloseAreToldAsWhatTheyAre) {
    struct removalCase {
        const char* name;
        std::function<void(refusalProgram& host, const netAddress& ann)> remove;
        const char* told;
    };
    const removalCase cases[] = {
        {"kick", [](refusalProgram& h, const netAddress& a) { h.net->getServer()->kickUser(a, simNetworkServer::kickedText); },
         simNetworkServer::kickedText},
        {"ban", [](refusalProgram& h, const netAddress& a) { h.net->getServer()->banUser(a); }, simNetworkServer::bannedText},
        {"host closes", [](refusalProgram& h, const netAddress&) { h.net->disconnect(); }, simNetworkServer::hostQuitText},
    };
    for (const removalCase& c : cases) {
        SCOPED_TRACE(c.name);
        testSupport::logCapture log;
        refusalWorld world;
        refusalProgram& host = world.host(8);
        refusalProgram& ann = world.admitted("Ann");
        ASSERT_NE(ann.net->getClient(), nullptr);
        const auto callsBefore = ann.app.calls.size();
        c.remove(host, ann.net->getClient()->getExternalAddress());
        world.pump(1500);
        EXPECT_EQ(ann.net->getClient(), nullptr);
        EXPECT_EQ(ann.app.heardCount(c.told), 1) << heardLines(ann.app);
        EXPECT_FALSE(ann.app.heard(simNetworkServer::kickText)) << heardLines(ann.app);
        // The notice fades from the screen; the program's log keeps it.
        EXPECT_NE(log.text().find(std::string("Session notice: ") + c.told + "\n"), std::string::npos) << log.text();
        // Every way out leaves no competition or layout mode of the session behind.
        EXPECT_NE(std::find(ann.app.calls.begin() + long(callsBefore), ann.app.calls.end(), "resetModes"),
                  ann.app.calls.end());
    }
}

// A host's notice is written to the program's log as one line of its own: a line break in the
// host's text cannot add a line that looks like the program's own.
TEST(SessionRefusals, AHostsNoticeIsLoggedOnOneLine) {
    testSupport::logCapture log;
    refusalWorld world;
    refusalProgram& host = world.host(8);
    refusalProgram& ann = world.admitted("Ann");
    ASSERT_NE(ann.net->getClient(), nullptr);
    host.net->getServer()->kickUser(ann.net->getClient()->getExternalAddress(), "Gone\nERROR (forged line)\r");
    world.pump(1500);
    EXPECT_EQ(ann.net->getClient(), nullptr);
    EXPECT_NE(log.text().find("Session notice: Gone ERROR (forged line) \n"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("\nERROR (forged line)"), std::string::npos) << log.text();
}
