#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "app/competition/zarnCompetition.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "app/multiplayer/zarnNetworkUser.h"
#include "platform/random/platformRandom.h"
#include "tests/app/multiplayer/sessionWorld.h"
#include "tests/support/logCapture.h"
#include "tests/support/testSupport.h"

namespace z = zarnNetworkMessages;

namespace {

// One program's competition in the session: its messages go through its own session client and
// server; its pilots and GUI are played by the test.
class sessionCompetition : public zarnCompetition {
public:
    sessionCompetition(sessionProgram& p, bool host) : zarnCompetition(false), program(p), hosting(host) {}
    sessionProgram& program;
    bool hosting;
    std::map<std::string, int> options;
    std::vector<std::string> scripts;
    pilotState pilots[8];

protected:
    pilotState pilot(int slot) const override { return pilots[slot]; }
    bool isHosting() const override { return hosting; }
    bool inSession() const override { return true; }
    void sendToAll(const std::vector<uint8_t>& bytes) override {
        if (program.server()) program.server()->sendToAll(bytes);
    }
    void sendToHost(const std::vector<uint8_t>& bytes) override {
        if (program.client()) program.client()->send(bytes.data(), bytes.size(), true, true);
    }
    int option(const std::string& key) const override {
        auto it = options.find(key);
        return it == options.end() ? 0 : it->second;
    }
    bool isPausedOrHeld() const override { return false; }
    void holdPhysics() override {}
    void destroyAllModels() override {}
    void postMessage(const std::string&) override {}
    void playPop(const simDynamicMath::vec3&) override {}
    double simulatedTimeOf(int) const override { return 0; }
    std::string sessionPilotName(int slot) const override { return "pilot" + std::to_string(slot); }
    void fillScoreTable(const std::vector<scoreRow>&) override {}
    // The dialogs the scripts would open: the round timer and the scoreboard.
    std::set<std::string> dialogs;
    bool hasElement(const std::string& name) const override { return dialogs.count(name) != 0; }
    void setLabel(const std::string&, const std::string&) override {}
    void destroyCollection(const std::string& name) override { dialogs.erase(name); }
    void runScript(const std::string&, const std::string& file) override {
        scripts.push_back(file);
        if (file == "roundTimerToolbar.sim") dialogs.insert("dialog_roundTimer");
        if (file.rfind("scoreboard", 0) == 0) dialogs.insert("dialog_scoreboard");
    }
};

using testSupport::logCapture;

// A host and its clients, each program's competition current while its frame runs (the
// received messages reach the competition of the program that received them).
struct competitionSession {
    sessionWorld world;
    std::vector<std::unique_ptr<sessionCompetition>> competitions;

    sessionCompetition& add(sessionProgram& p, bool host) {
        competitions.push_back(std::make_unique<sessionCompetition>(p, host));
        competitions.back()->pilots[int(competitions.size()) - 1].present = true;
        return *competitions.back();
    }
    void run(double ms, double stepMs = 10) {
        for (double t = 0; t < ms; t += stepMs) {
            for (auto& c : competitions) {
                zarnNetworkCompetitions::install(c.get());
                c->program.net->update();
                c->program.net->executeDeferred();
                c->step(stepMs);
            }
            world.clock.advanceMs(stepMs);
        }
        zarnNetworkCompetitions::install(nullptr);
    }
};

// A host with one client, each with its competition.
struct hostAndClient {
    competitionSession s;
    sessionCompetition* host = nullptr;
    sessionCompetition* client = nullptr;
    hostAndClient() {
        sessionProgram& hostProgram = s.world.host();
        sessionProgram& clientProgram = s.world.join("Client");
        host = &s.add(hostProgram, true);
        client = &s.add(clientProgram, false);
    }
};

void expectSameBalloons(const zarnCompetition& a, const zarnCompetition& b) {
    ASSERT_EQ(a.getBalloons().size(), b.getBalloons().size());
    for (size_t i = 0; i < a.getBalloons().size(); ++i) {
        const auto& x = a.getBalloons()[i];
        const auto& y = b.getBalloons()[i];
        EXPECT_EQ(x.difficulty, y.difficulty) << i;
        EXPECT_FLOAT_EQ(float(x.position.x), float(y.position.x)) << i;
        EXPECT_FLOAT_EQ(float(x.position.z), float(y.position.z)) << i;
        EXPECT_NEAR(x.position.y, y.position.y, 5.0) << i;  // both rise; the client heard of it a little later
    }
}

TEST(CompetitionSession, AClientFollowsTheHostsBalloonRound) {
    platformRandom::seed(77);
    hostAndClient h;
    competitionSession& s = h.s;
    sessionCompetition& host = *h.host;
    sessionCompetition& client = *h.client;
    host.options["balloonBursting_difficulty"] = 2;
    host.setMode(1);
    s.run(200);
    EXPECT_EQ(client.getMode(), 1);
    EXPECT_EQ(client.getRoundState(), 1);
    EXPECT_EQ(client.scripts, std::vector<std::string>{"roundTimerToolbar.sim"});
    s.run(3000);
    ASSERT_EQ(host.getRoundState(), 2);
    EXPECT_EQ(client.getRoundState(), 2);
    EXPECT_FLOAT_EQ(client.getRoundLength(), 60000);
    s.run(5000);
    EXPECT_GE(host.getBalloons().size(), 4u);
    expectSameBalloons(host, client);

    // A newcomer receives the live balloons.
    sessionProgram& laterProgram = s.world.join("Later", std::string(), false);
    sessionCompetition& later = s.add(laterProgram, false);
    s.run(500);
    EXPECT_EQ(later.getMode(), 1);
    EXPECT_EQ(later.getRoundState(), 2);
    expectSameBalloons(host, later);

    // Points the host gives reach every member with its next state.
    host.addScore(1, 30);
    host.sendCompetitionMode();
    s.run(100);
    EXPECT_EQ(client.getScore(1), 30);
    EXPECT_EQ(later.getScore(1), 30);

    // The round ends by the host's clock; the clients show their own scoreboard.
    s.run(56000);
    EXPECT_EQ(host.getRoundState(), 3);
    EXPECT_EQ(client.getRoundState(), 3);
    EXPECT_TRUE(client.getBalloons().empty());
    EXPECT_EQ(host.scripts.back(), "scoreboard.sim");
    EXPECT_EQ(client.scripts.back(), "scoreboard_client.sim");
}

TEST(CompetitionSession, AClientSeesTheHostsBombsAndTarget) {
    platformRandom::seed(5);
    hostAndClient h;
    competitionSession& s = h.s;
    sessionCompetition& host = *h.host;
    sessionCompetition& client = *h.client;
    sessionProgram& hostProgram = host.program;
    host.setMode(6);
    s.run(3200);
    ASSERT_EQ(host.getRoundState(), 2);
    const simDynamicMath::vec3 target = host.getBombTarget();
    EXPECT_GT(std::sqrt(target.x * target.x + target.z * target.z), 1500);
    EXPECT_FLOAT_EQ(float(client.getBombTarget().x), float(target.x));
    EXPECT_FLOAT_EQ(float(client.getBombTarget().z), float(target.z));

    // The host's pilot drops a bomb: it goes by way of the server to every member.
    const int slot = hostProgram.client()->getLocalUser()->pilotSlot;
    host.dropBomb(slot, simDynamicMath::vec3(target.x, 2000, target.z), simDynamicMath::vec3(0, 0, 0));
    EXPECT_TRUE(host.getBombs().empty());  // not before the server hands it back
    s.run(50);
    ASSERT_EQ(host.getBombs().size(), 1u);
    ASSERT_EQ(client.getBombs().size(), 1u);
    EXPECT_EQ(client.getBombs()[0].owner, slot);
    s.run(2500);
    EXPECT_TRUE(host.getBombs().empty());
    EXPECT_TRUE(client.getBombs().empty());
}

// A host that sends what no host would: each message is refused and logged, and the client's
// competition keeps its state.
TEST(CompetitionSession, HostileCompetitionMessagesAreRefused) {
    logCapture log;
    hostAndClient h;
    competitionSession& s = h.s;
    sessionCompetition& host = *h.host;
    sessionCompetition& client = *h.client;
    sessionProgram& hostProgram = host.program;
    host.setMode(1);
    s.run(3200);
    ASSERT_EQ(client.getRoundState(), 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct hostile {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    z::updateCompetitionMode badMode;
    badMode.mode = 7;
    z::updateCompetitionMode badClock;
    badClock.mode = 1;
    badClock.roundState = 2;
    badClock.roundElapsedMs = nan;
    z::updateCompetitionMode badScore;
    badScore.mode = 1;
    badScore.roundState = 2;
    badScore.scores[3] = -5;
    z::createBalloon badDifficulty;
    badDifficulty.difficulty = 3;
    z::createBalloon badPosition;
    badPosition.position[1] = nan;
    z::bombTarget badTarget;
    badTarget.position[0] = std::numeric_limits<float>::infinity();
    std::vector<uint8_t> badBomb(64, 0);
    badBomb[0] = z::createBombId;
    badBomb[4] = 9;  // owner slot 9
    const hostile messages[] = {
        {"95 mode 7", z::write(badMode)},           {"95 NaN clock", z::write(badClock)},
        {"95 negative score", z::write(badScore)},  {"102 difficulty 3", z::write(badDifficulty)},
        {"102 NaN height", z::write(badPosition)},  {"104 infinite target", z::write(badTarget)},
        {"103 owner 9", badBomb},
    };
    for (const hostile& m : messages) {
        const size_t before = log.text().size();
        const size_t balloons = client.getBalloons().size();
        hostProgram.server()->sendToAll(m.bytes);
        s.run(40);
        EXPECT_EQ(client.getMode(), 1) << m.name;
        EXPECT_EQ(client.getRoundState(), 2) << m.name;
        EXPECT_LE(client.getBalloons().size(), balloons + 1) << m.name;  // at most the host's own spawn
        for (int i = 0; i < 8; ++i) EXPECT_GE(client.getScore(i), 0) << m.name;
        EXPECT_TRUE(std::isfinite(client.getRoundElapsed())) << m.name;
        EXPECT_TRUE(std::isfinite(float(client.getBombTarget().x))) << m.name;
        EXPECT_TRUE(client.getBombs().empty()) << m.name;
        const std::string added = log.text().substr(before);
        EXPECT_NE(added.find("refused"), std::string::npos) << m.name << ": " << added;
    }
}

// The host's round clocks as a client takes them over: as far as the mode allows. A round that
// ends only on landing is followed for hours and ends when the host ends it; a clock or limit
// beyond what the mode can reach is held to it, and the log says so.
TEST(CompetitionSession, AClientFollowsTheHostsClocksAsFarAsTheModeAllows) {
    logCapture log;
    hostAndClient h;
    competitionSession& s = h.s;
    sessionCompetition& host = *h.host;
    sessionCompetition& client = *h.client;
    sessionProgram& hostProgram = host.program;
    host.setMode(3);
    s.run(3200);
    ASSERT_EQ(client.getRoundState(), 2);
    const float hour = 3.6e6f, day = 24 * hour;
    struct clockCase {
        const char* name;
        int mode, state;
        float countdown, elapsed, length;
        float wantedElapsed, wantedLength;
        bool bounded;
    };
    const clockCase cases[] = {
        {"thermal gliding for 2 h", 3, 2, 0, 2 * hour, 0, 2 * hour, 0, false},
        {"thermal gliding for 3 days", 3, 2, 0, 3 * day, 0, day, 0, true},
        {"thermal gliding with a time limit", 3, 2, 0, 1000, 60000, 1000, 0, true},
        {"balloons, 30 s of a minute", 1, 2, 0, 30000, 60000, 30000, 60000, false},
        {"balloons with a limit of days", 1, 2, 0, 30000, 3 * day, 30000, 300000, true},
        {"balloons, days past the limit", 1, 2, 0, 3 * day, 60000, 63000, 60000, true},
        {"autorotation counting down for days", 4, 1, 3 * day, 0, 0, 0, 0, true},
    };
    for (const clockCase& c : cases) {
        const size_t before = log.text().size();
        z::updateCompetitionMode m;
        m.mode = c.mode;
        m.roundState = c.state;
        m.countdownMs = c.countdown;
        m.roundElapsedMs = c.elapsed;
        m.roundLengthMs = c.length;
        m.scores[1] = 7;
        hostProgram.server()->sendToAll(z::write(m));
        s.run(40);
        const std::string added = log.text().substr(before);
        EXPECT_EQ(client.getMode(), c.mode) << c.name;
        EXPECT_EQ(client.getScore(1), 7) << c.name;
        EXPECT_NEAR(client.getRoundElapsed(), c.wantedElapsed, 200) << c.name;
        EXPECT_EQ(client.getRoundLength(), c.wantedLength) << c.name;
        EXPECT_LE(client.getCountdownClock(), zarnCompetition::countdownMs) << c.name;
        EXPECT_EQ(added.find("refused") == std::string::npos, true) << c.name << ": " << added;
        EXPECT_EQ(added.find("bounded") != std::string::npos, c.bounded) << c.name << ": " << added;
    }

    // Two hours into thermal gliding the host ends the round: the client shows its scoreboard.
    z::updateCompetitionMode finished;
    finished.mode = 3;
    finished.roundState = 3;
    finished.roundElapsedMs = 2 * hour;
    hostProgram.server()->sendToAll(z::write(finished));
    s.run(40);
    EXPECT_EQ(client.getRoundState(), 3);
    EXPECT_EQ(client.scripts.back(), "scoreboard_client.sim");
}

// A host that announces balloons without end: a client keeps no more live at once than a round
// spawns, and logs each one it refuses.
TEST(CompetitionSession, AClientKeepsNoMoreBalloonsThanARoundSpawns) {
    logCapture log;
    hostAndClient h;
    competitionSession& s = h.s;
    sessionCompetition& host = *h.host;
    sessionCompetition& client = *h.client;
    host.setMode(1);
    s.run(200);
    ASSERT_EQ(client.getMode(), 1);
    for (int i = 0; i < 50; ++i) {
        z::createBalloon b;
        b.difficulty = i % 3;
        b.position[0] = 500.0f + 60.0f * float(i);
        b.position[1] = 100;
        b.position[2] = 500;
        host.program.server()->sendToAll(z::write(b));
    }
    s.run(40);
    EXPECT_EQ(client.getBalloons().size(), size_t(zarnCompetition::maxBalloons));
    EXPECT_EQ(host.getBalloons().size(), size_t(zarnCompetition::maxBalloons));
    EXPECT_NE(log.text().find("Competition: balloon refused (20 balloons are live)"), std::string::npos);
}

}  // namespace

namespace {

// Another pilot sends what only the host may: valid competition and layout messages. The
// server refuses and logs them; the other members never hear of them.
TEST(CompetitionSession, OnlyTheHostDecidesTheCompetition) {
    logCapture log;
    hostAndClient h;
    competitionSession& s = h.s;
    sessionProgram& eveProgram = s.world.join("Eve");
    sessionCompetition& eve = s.add(eveProgram, false);
    h.host->setMode(1);
    s.run(3200);
    ASSERT_EQ(h.client->getRoundState(), 2);
    z::updateCompetitionMode ended;
    ended.mode = 1;
    ended.roundState = 3;
    ended.scores[2] = 500;
    const std::vector<uint8_t> messages[] = {z::write(ended), z::write(z::createBalloon{2, {0, 100, 0}}),
                                             z::write(z::bombTarget{{2000, 0.5f, 2000}}),
                                             z::write(z::updateLayoutMode{2})};
    for (const std::vector<uint8_t>& m : messages) {
        const size_t before = log.text().size();
        const size_t balloons = h.client->getBalloons().size();
        eveProgram.client()->send(m.data(), m.size(), true, true);
        s.run(40);
        EXPECT_EQ(h.client->getRoundState(), 2) << int(m[0]);
        EXPECT_EQ(h.client->getScore(2), 0) << int(m[0]);
        EXPECT_LE(h.client->getBalloons().size(), balloons + 1) << int(m[0]);  // at most the host's own spawn
        EXPECT_NE(float(h.client->getBombTarget().x), 2000.0f) << int(m[0]);
        const std::string added = log.text().substr(before);
        EXPECT_NE(added.find("not the host"), std::string::npos) << int(m[0]) << ": " << added;
    }
    EXPECT_EQ(eve.getRoundState(), 2);
}

}  // namespace
