/*
 * Checks the rules of the competition and training modes without a running simulator. Two
 * subclasses replace the simulator's hooks with values set by the test and with recorders for
 * whatever the mode sends, posts or runs. A typical test sets pilots, options and session flags,
 * picks a mode, advances time in fixed steps, then reads getters and recorders. The round state
 * goes from 0 to 1 (countdown), 2 (running) and 3 (finished), so tests of a running round first
 * step through the 3000 ms countdown. Messages are recorded but not delivered, so a test that
 * needs a received message makes that call itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "app/competition/zarnCompetition.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "platform/random/platformRandom.h"

namespace {

using vec3 = simDynamicMath::vec3;

// A competition whose program is played by the test: pilots, options, session and GUI.
class playedCompetition : public zarnCompetition {
public:
    // The fixed seed makes random balloon and target choices repeat from run to run. Each new
    // instance seeds again, so creating a second one inside a test restarts the sequence.
    playedCompetition() : zarnCompetition(false) { platformRandom::seed(1234); }
    // Indexed by slot without a range check in pilot(), so slots must stay within 0 to 7.
    pilotState pilots[8];
    std::map<std::string, int> options;
    // hosting alone is enough for inSession() to be true. A pure client is session without
    // hosting, and a solo game has both false.
    bool hosting = false, session = false, held = false, indoor = false;
    int holds = 0, destroyedModels = 0, pops = 0;
    std::vector<std::vector<uint8_t>> sent, sentToHost;
    std::vector<std::string> messages, scripts, destroyed;
    // Doubles as the list of GUI elements that exist: hasElement() finds a name only once a test
    // or setLabel() has put it here.
    std::map<std::string, std::string> labels;
    vxFlyingSiteSpot spot;
    std::vector<scoreRow> table;
    std::vector<std::string> sessionTypes;

protected:
    pilotState pilot(int slot) const override { return pilots[slot]; }
    bool isHosting() const override { return hosting; }
    bool inSession() const override { return session || hosting; }
    void sendToAll(const std::vector<uint8_t>& bytes) override { sent.push_back(bytes); }
    void sendToHost(const std::vector<uint8_t>& bytes) override { sentToHost.push_back(bytes); }
    // A key the test did not set reads as 0, so tests name only the options they change.
    int option(const std::string& key) const override {
        auto it = options.find(key);
        return it == options.end() ? 0 : it->second;
    }
    bool isPausedOrHeld() const override { return held; }
    // Counts the calls and leaves held alone, so isPausedOrHeld() goes on answering false during
    // the countdown.
    void holdPhysics() override { ++holds; }
    void destroyAllModels() override { ++destroyedModels; }
    void postMessage(const std::string& text) override { messages.push_back(text); }
    bool isIndoorSite() const override { return indoor; }
    vxFlyingSiteSpot siteSpot() const override { return spot; }
    void playPop(const vec3&) override { ++pops; }
    // The same time for each slot: 125000 ms is 125 s, which the gliding test reads back as 02:05.
    double simulatedTimeOf(int) const override { return 125000; }
    std::string sessionPilotName(int slot) const override { return "pilot" + std::to_string(slot); }
    void fillScoreTable(const std::vector<scoreRow>& rows) override { table = rows; }
    bool hasElement(const std::string& name) const override { return labels.count(name) != 0; }
    void setLabel(const std::string& name, const std::string& text) override { labels[name] = text; }
    void destroyCollection(const std::string& name) override { destroyed.push_back(name); }
    void runScript(const std::string&, const std::string& file) override { scripts.push_back(file); }
    void setSessionType(const std::string& text) override { sessionTypes.push_back(text); }
};

// Runs steps of dt milliseconds until the total has passed.
void run(playedCompetition& c, double totalMs, double dt = 10) {
    // The small margin stops rounding in the summed t from adding an extra step. With dt 10, a
    // total of 3000 gives exactly 300 steps, and a total of 0 gives none.
    for (double t = 0; t < totalMs - 1e-6; t += dt) c.step(dt);
}

TEST(zarnCompetition, SetModeRunsTheToolbarOnceAndKeepsScoresOnTheSameMode) {
    playedCompetition c;
    c.setMode(1);
    EXPECT_EQ(c.scripts, std::vector<std::string>{"balloonBurstingToolbar.sim"});
    // Covers the whole countdown, so the score is added in a running round. Choosing mode 1 again
    // must then neither restart the round's scores nor run the toolbar script a second time.
    run(c, 3000);
    c.addScore(2, 40);
    c.setMode(1);
    EXPECT_EQ(c.scripts.size(), 1u);
    EXPECT_EQ(c.getScore(2), 40);
    c.setMode(5);  // spot landing has no toolbar
    EXPECT_EQ(c.scripts.size(), 1u);
    EXPECT_EQ(c.getRoundState(), 0);
}

// The host publishes the mode as its session's type; the landing and gliding modes keep the text.
TEST(zarnCompetition, TheHostPublishesTheModeAsTheSessionType) {
    playedCompetition c;
    c.hosting = true;
    // Seven changes give four published texts, since 3, 4 and 5 publish nothing. Mode 0 comes last
    // because a fresh competition is already in it.
    for (int mode : {1, 3, 4, 5, 6, 2, 0}) c.setMode(mode);
    EXPECT_EQ(c.sessionTypes, (std::vector<std::string>{"Balloon bursting", "Bomb drop", "Streamer cutting",
                                                         "Standard free-flight"}));
    playedCompetition alone;
    alone.setMode(1);
    EXPECT_TRUE(alone.sessionTypes.empty());
}

TEST(zarnCompetition, CountdownHoldsThePhysicsOutsideASessionOnly) {
    playedCompetition c;
    // The key has to be present for hasElement() to report the label as existing.
    c.labels["label_roundTime"] = "";
    c.setMode(6);
    c.step(10);
    EXPECT_EQ(c.getRoundState(), 1);
    EXPECT_EQ(c.labels["label_roundTime"], "Round starting...");
    // Together with the step above this makes 2990 ms, one step short of the end of the countdown.
    run(c, 2980);
    EXPECT_EQ(c.getRoundState(), 1);
    // The step that completes the 3000 ms both holds the physics one last time and switches to
    // state 2, hence exactly one more hold.
    const int holdsBefore = c.holds;
    c.step(10);
    EXPECT_EQ(c.getRoundState(), 2);
    EXPECT_EQ(c.holds, holdsBefore + 1);
    EXPECT_EQ(c.getRoundLength(), 60000);
    // The first running step already picked a target outside the ring around the origin.
    const vec3 target = c.getBombTarget();
    // The distance is horizontal only, and 1500 is the radius beyond which bombPoints() gives
    // nothing.
    EXPECT_GT(std::sqrt(target.x * target.x + target.z * target.z), 1500);

    playedCompetition hosted;
    hosted.hosting = true;
    hosted.setMode(6);
    // 500 ms is well inside the countdown, so the zero holds come from being in a session and not
    // from the round having started.
    run(hosted, 500);
    EXPECT_EQ(hosted.holds, 0);
}

// Option values 0, 1 and 2 give rounds of 1, 3 and 5 minutes in the rows below. An unknown value
// such as 7, or a mode without a round time such as 3, gives length 0, and those rows skip the
// end-of-round checks.
TEST(zarnCompetition, RoundLengthOptionsAndTimeLimit) {
    struct row {
        int mode;
        const char* key;
        int value;
        float length;
    } rows[] = {{1, "balloonBursting_roundTime", 0, 60000}, {2, "streamerCutting_roundTime", 1, 180000},
                {6, "bombDrop_roundTime", 2, 300000},    {1, "balloonBursting_roundTime", 7, 0},
                {3, "balloonBursting_roundTime", 0, 0}};
    for (const row& r : rows) {
        playedCompetition c;
        c.options[r.key] = r.value;
        c.pilots[0].present = true;
        c.pilots[0].position = vec3(0, 5000, 0);
        c.setMode(r.mode);
        run(c, 3010);
        EXPECT_EQ(c.getRoundLength(), r.length) << r.mode << " " << r.value;
        if (r.length > 0) {
            // For a 60000 ms round: 20 ms have run by now, 59970 more make 59990 and the state is
            // still 2. The next 10 ms reach 60000 exactly, which already ends the round.
            run(c, r.length - 30);  // the countdown's last step already ran 10 ms of the round
            EXPECT_EQ(c.getRoundState(), 2);
            run(c, 10);
            EXPECT_EQ(c.getRoundState(), 3);
            EXPECT_EQ(c.scripts.back(), "scoreboard.sim");
        }
    }
}

TEST(zarnCompetition, LandingModesEndWhenPlayerOneRestsTwoSecondsOrCrashes) {
    playedCompetition c;
    c.pilots[0].present = true;
    c.pilots[0].position = vec3(1234, 0, 0);
    c.setMode(5);
    run(c, 3010);
    ASSERT_EQ(c.getRoundState(), 2);
    // The first step on the ground records the touchdown point. Moving the pilot afterwards must
    // not change it.
    c.pilots[0].onGround = true;
    c.step(10);
    EXPECT_EQ(c.getTouchdownPoint().x, 1234);
    c.pilots[0].position = vec3(1234 + 1234, 0, 0);
    // Exactly 2000 ms of rest is not enough. The limit has to be exceeded, so 2001 ends the round.
    c.pilots[0].groundMs = 2000;
    c.step(10);
    EXPECT_EQ(c.getRoundState(), 2);
    c.pilots[0].groundMs = 2001;
    c.step(10);
    EXPECT_EQ(c.getRoundState(), 3);
    // The text stands for 1234 units at 100 units a metre. Measuring from the origin to the final
    // place, 2468 units, would read 24.7m.
    EXPECT_EQ(c.resultText(0), "12.3m");

    playedCompetition gliding;
    gliding.pilots[0].present = true;
    gliding.setMode(3);
    run(gliding, 3010);
    // A crash ends the round on the next step, with no two seconds of rest needed.
    gliding.pilots[0].crashed = true;
    gliding.step(10);
    EXPECT_EQ(gliding.getRoundState(), 3);
    EXPECT_EQ(gliding.resultText(0), "02:05");
}

TEST(zarnCompetition, BalloonsSpawnUpToTwentyRiseEscapeAndBurstForTheLowestSlot) {
    playedCompetition c;
    c.options["balloonBursting_roundTime"] = 2;
    c.setMode(1);
    // Long enough for the spawning to reach its cap of 20 balloons.
    run(c, 3000 + 30000, 50);
    EXPECT_EQ(c.getBalloons().size(), 20u);
    c.clearObjects();
    ASSERT_TRUE(c.addBalloon(2, vec3(0, 100, 0)));
    c.pilots[3].present = c.pilots[5].present = true;
    // Both pilots are about 71 units from the balloon, 50 up and 50 along z, so both touch it in
    // the same step. Only slot 3 is paid, and there is one pop.
    c.pilots[3].position = c.pilots[5].position = vec3(0, 150, 50);
    // A step of zero time tests for hits without moving the balloon or bringing the next spawn
    // closer.
    c.step(0);
    EXPECT_EQ(c.getScore(3), 30);
    EXPECT_EQ(c.getScore(5), 0);
    EXPECT_EQ(c.pops, 1);
    EXPECT_EQ(c.getBalloons().size(), 0u);
    // No replacement appears in the first 990 ms, and one is there after 1010 ms, so spawns are
    // about a second apart.
    run(c, 990, 10);
    EXPECT_EQ(c.getBalloons().size(), 0u);
    run(c, 20, 10);
    EXPECT_EQ(c.getBalloons().size(), 1u);
    // A balloon of difficulty 0 from 100 escapes after about 187 s, unscored (a pure client
    // spawns none of its own, so the one balloon is watched alone).
    playedCompetition escape;
    escape.session = true;
    zarnNetworkMessages::updateCompetitionMode running;
    running.mode = 1;
    running.roundState = 2;
    escape.applySettings(running);
    ASSERT_TRUE(escape.addBalloon(0, vec3(0, 100, 0)));
    // Brackets the escape between 186 and 187 s. The client still moves and removes balloons by
    // itself, although it spawns none.
    run(escape, 186000, 100);
    EXPECT_EQ(escape.getBalloons().size(), 1u);
    run(escape, 1000, 100);
    EXPECT_EQ(escape.getBalloons().size(), 0u);
    EXPECT_EQ(escape.pops, 0);
    // Difficulties run from 0 to 2. Values outside that range and positions that are not numbers
    // are refused instead of stored.
    EXPECT_FALSE(escape.addBalloon(3, vec3(0, 100, 0)));
    EXPECT_FALSE(escape.addBalloon(-1, vec3(0, 100, 0)));
    EXPECT_FALSE(escape.addBalloon(0, vec3(std::nanf(""), 0, 0)));
}

TEST(zarnCompetition, BombPointsGrowWithTheDistanceUpToTheRing) {
    EXPECT_EQ(zarnCompetition::bombPoints(0, 0), 0);
    // 1499 of 1500 is 99.9 points, cut down to 99 and not rounded up. Beyond 1500 the result drops
    // straight to 0.
    EXPECT_EQ(zarnCompetition::bombPoints(1499, 0), 99);
    EXPECT_EQ(zarnCompetition::bombPoints(1501, 0), 0);
    // 500 of 1500 is a third, or 33.3 points, and the expected values are three and nine times
    // that. Cutting to 33 before multiplying would give 99 and 297.
    EXPECT_EQ(zarnCompetition::bombPoints(500, 1), 100);
    EXPECT_EQ(zarnCompetition::bombPoints(500, 2), 300);
}

TEST(zarnCompetition, ScoresNeverGoBelowZeroAndBadBombsAreRefused) {
    playedCompetition c;
    c.setMode(6);
    c.addScore(1, -10);  // the drop's cost never takes a slot below 0
    EXPECT_EQ(c.getScore(1), 0);
    const float target[3] = {0, 0.5f, 0};
    c.setBombTarget(target);
    // Accepted although no step has run since the mode was set. The refusals below therefore come
    // from the slot, which must be 0 to 7, or from the infinite velocity.
    ASSERT_TRUE(c.addBomb(1, vec3(1499, 2000, 0), vec3(0, 0, 0)));
    EXPECT_FALSE(c.addBomb(8, vec3(0, 2000, 0), vec3()));
    EXPECT_FALSE(c.addBomb(-1, vec3(0, 2000, 0), vec3()));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(c.addBomb(0, vec3(0, 2000, 0), vec3(inf, 0, 0)));
}

TEST(zarnCompetition, BombLandsAfterTwoSeconds) {
    playedCompetition c;
    c.options["bombDrop_roundTime"] = 2;
    c.setMode(6);
    run(c, 3010);
    const float centre[3] = {0, 0.5f, 0};
    // Has to follow the run, because the first running step picks a random target that would
    // replace one set earlier.
    c.setBombTarget(centre);
    c.addBomb(4, vec3(1499, 2000, 0), vec3());
    // The bomb is still falling after 1990 ms and gone by 2020 ms, which brackets the two-second
    // fall from 2000 units.
    run(c, 1990);
    EXPECT_EQ(c.getBombs().size(), 1u);
    run(c, 30);
    EXPECT_EQ(c.getBombs().size(), 0u);
    // Slot 4 gets what bombPoints(1499, 0) returns for the horizontal distance to the centre.
    EXPECT_EQ(c.getScore(4), 99);
}

// Category and subClass use the same codes: 0 helicopter, 1 fixed-wing, 2 glider. A model passes
// by its declared subClass, as the glider with subClass 1 shows in modes 2 and 6. A null text
// means the model is allowed and nothing is posted.
TEST(zarnCompetition, EligibilityTable) {
    struct row {
        int mode, category, subClass;
        bool indoor, allowed;
        const char* text;
    } rows[] = {
        {0, 0, 0, true, true, nullptr},
        {1, 0, 0, true, true, nullptr},
        {2, 0, 0, false, false, "Only fixed-wing models can participate in Streamer Cutting"},
        {2, 2, 1, false, true, nullptr},  // a glider declared fixed-wing
        {3, 1, 1, false, false, "Only gliders can participate in Thermal Gliding"},
        {3, 2, 2, true, false, "This competition mode is not available in indoor flying sites"},
        {4, 0, 0, false, true, nullptr},
        {4, 1, 1, false, false, "Only helicopter models can participate in Precise Autorotation"},
        {5, 2, 2, false, false, "Only fixed-wing models can participate in Spot Landing"},
        {6, 2, 1, false, true, nullptr},
        {6, 0, 0, false, false, "Only fixed-wing models can participate in Bomb Drop"},
    };
    for (const row& r : rows) {
        // A new competition for each row, so that messages holds only that row's refusal.
        playedCompetition c;
        c.indoor = r.indoor;
        c.setMode(r.mode);
        EXPECT_EQ(c.isModelEligible(r.category, r.subClass), r.allowed) << r.mode << " " << r.category;
        if (r.text) EXPECT_EQ(c.messages, std::vector<std::string>{r.text});
        else EXPECT_TRUE(c.messages.empty());
    }
}

TEST(zarnCompetition, StartPositionsByMode) {
    vxFlyingSiteSpot site;
    site.position = simVector3(100, 10, 200);
    site.angle1 = 0;
    site.angle2 = 0.25f;
    vxFlyingSiteSpot out;
    ASSERT_TRUE(zarnCompetition::startPositionFor(3, site, 1, 0, 1, out));
    EXPECT_EQ(out.position.x, 600);
    EXPECT_EQ(out.position.y, 10000);
    EXPECT_EQ(out.position.z, 5000);
    ASSERT_TRUE(zarnCompetition::startPositionFor(5, site, 0, 0, 0, out));
    // Spot landing starts relative to the site: 15000 along z and 2000 above its height of 10.
    EXPECT_FLOAT_EQ(out.position.z, 200 + 15000);
    EXPECT_FLOAT_EQ(out.position.y, 2010);
    // The code's half turn is 3.1415, not a full-precision pi. EXPECT_FLOAT_EQ allows only a few
    // units in the last place, so 3.14159 would fail here.
    EXPECT_FLOAT_EQ(out.angle1, 3.1415f);
    EXPECT_FLOAT_EQ(out.angle2, 0.25f);
    // Only the second number after the site differs between the two autorotation calls, and it
    // picks the side: 1 starts at 7500 below the site's z, 2 at 7500 above it.
    ASSERT_TRUE(zarnCompetition::startPositionFor(4, site, 0, 1, 0, out));
    EXPECT_FLOAT_EQ(out.position.z, 200 - 7500);
    EXPECT_FLOAT_EQ(out.position.y, 4010);
    EXPECT_FLOAT_EQ(out.angle1, 0);
    EXPECT_FLOAT_EQ(out.angle2, 0.1745278f);
    ASSERT_TRUE(zarnCompetition::startPositionFor(4, site, 0, 2, 0, out));
    EXPECT_FLOAT_EQ(out.position.z, 200 + 7500);
    // The mirror image of the other side's angle: 3.1415 - 0.1745278 = 2.966972.
    EXPECT_FLOAT_EQ(out.angle2, 2.966972f);
    for (int mode : {0, 1, 2, 6}) EXPECT_FALSE(zarnCompetition::startPositionFor(mode, site, 0, 0, 0, out));
}

TEST(zarnCompetition, ScoreboardHasARowPerModelWithTheLeaderBold) {
    playedCompetition c;
    c.pilots[0].present = c.pilots[2].present = true;
    c.pilots[0].modelName = "Trainer";
    c.pilots[2].modelName = "Racer";
    c.setMode(6);
    run(c, 3010);
    // Makes slot 2 the leader, so the bold row is the second one. Rows follow slot order and are
    // not sorted by score.
    c.addScore(2, 25);
    c.showScoreboard();
    ASSERT_EQ(c.table.size(), 2u);
    // Outside a session the pilot is named by slot number. The client below shows the session's
    // pilot name instead.
    EXPECT_EQ(c.table[0].pilot, "0 (Trainer)");
    EXPECT_EQ(c.table[0].result, "0");
    EXPECT_FALSE(c.table[0].bold);
    EXPECT_EQ(c.table[1].pilot, "2 (Racer)");
    EXPECT_EQ(c.table[1].result, "25");
    EXPECT_TRUE(c.table[1].bold);
    EXPECT_EQ(c.scripts.back(), "scoreboard.sim");

    playedCompetition client;
    client.session = true;
    client.pilots[1].present = true;
    client.pilots[1].modelName = "Racer";
    zarnNetworkMessages::updateCompetitionMode finished;
    finished.mode = 2;
    finished.roundState = 3;
    // Receiving state 3 is enough to fill the table and open the client's scoreboard, with no step
    // in between.
    client.applySettings(finished);
    ASSERT_EQ(client.table.size(), 1u);
    EXPECT_EQ(client.table[0].pilot, "pilot1 (Racer)");
    EXPECT_EQ(client.scripts.front(), "scoreboard_client.sim");
}

TEST(zarnCompetition, LeaderIsTheLowestSlotOfTheHighestScore) {
    playedCompetition c;
    // With all scores at 0 the tie goes to slot 0, so there is a leader even before anyone has
    // scored.
    EXPECT_EQ(c.getLeader(), 0);
    c.addScore(3, 20);
    c.addScore(5, 20);
    EXPECT_EQ(c.getLeader(), 3);
    c.addScore(9, 100);  // no such slot
    EXPECT_EQ(c.getLeader(), 3);
}

TEST(zarnCompetition, APureClientFollowsTheHostAndNeverDecidesItself) {
    playedCompetition client;
    client.session = true;
    zarnNetworkMessages::updateCompetitionMode m;
    m.mode = 1;
    m.roundState = 2;
    m.roundLengthMs = 60000;
    // Only 10 ms short of the limit, so the 5000 ms run below goes far past it and shows that a
    // client does not end the round.
    m.roundElapsedMs = 59990;
    m.scores[2] = 50;
    client.applySettings(m);
    EXPECT_EQ(client.getMode(), 1);
    EXPECT_EQ(client.getScore(2), 50);
    // A client gets the round timer's toolbar, where the solo game runs balloonBurstingToolbar.sim
    // for the same mode.
    EXPECT_EQ(client.scripts, std::vector<std::string>{"roundTimerToolbar.sim"});
    run(client, 5000);
    EXPECT_EQ(client.getRoundState(), 2);  // the time limit is the host's to end
    EXPECT_TRUE(client.getBalloons().empty());
    EXPECT_TRUE(client.sent.empty());

    // Hostile settings change nothing.
    const float nan = std::nanf("");
    zarnNetworkMessages::updateCompetitionMode bad[4] = {m, m, m, m};
    bad[0].roundState = 9;
    bad[1].roundElapsedMs = nan;
    bad[2].scores[7] = -5;
    bad[3].roundLengthMs = -1;
    for (auto& b : bad) {
        // Marks each bad message: if any part of it were applied before the checks, getMode()
        // would return 6 instead of 1.
        b.mode = 6;
        client.applySettings(b);
        EXPECT_EQ(client.getMode(), 1);
    }
    // One bad coordinate refuses the whole target, and the previous one stays.
    const float target[3] = {nan, 0.5f, 0};
    client.setBombTarget(target);
    EXPECT_FALSE(std::isnan(client.getBombTarget().x));
    const float position[3] = {0, 1000, 0}, velocity[3] = {0, 0, 0};
    client.createBomb(12, position, velocity);
    EXPECT_TRUE(client.getBombs().empty());

    // The host ignores settings and sends its own with every change.
    playedCompetition host;
    host.hosting = true;
    host.applySettings(m);
    EXPECT_EQ(host.getMode(), 0);
    host.setMode(1);
    ASSERT_FALSE(host.sent.empty());
    EXPECT_EQ(host.sent.back()[0], zarnNetworkMessages::updateCompetitionModeId);
    // The 3000 ms countdown plus 1500 ms of round, enough for at least one spawn.
    run(host, 3000 + 1500);
    bool balloonSent = false;
    // The first byte is the message id. Settings and balloon messages share sent, so the list has
    // to be searched.
    for (const auto& bytes : host.sent) balloonSent = balloonSent || bytes[0] == zarnNetworkMessages::createBalloonId;
    EXPECT_TRUE(balloonSent);
    EXPECT_TRUE(host.getBalloons().empty());  // members create it when the message arrives
    // Stands in for the message coming back to the host, which creates its own balloon by the same
    // route as the other members.
    host.createBalloon(zarnNetworkMessages::createBalloon{});
    EXPECT_EQ(host.liveBalloons().size(), 1u);
    // A drop goes through sendToHost() even when the competition is itself the host.
    host.dropBomb(2, vec3(0, 1000, 0), vec3());
    ASSERT_EQ(host.sentToHost.size(), 1u);
    EXPECT_EQ(host.sentToHost[0][0], 103);
}

}  // namespace

#include "app/competition/zarnTrainingMode.h"

namespace {

// Supplies a default site and 0 for each option, and records messages, scripts and model removals.
// Tests that need option values pass them straight to the static startPositionFor().
class playedTraining : public zarnTrainingMode {
public:
    bool indoor = false;
    int destroyedModels = 0;
    std::vector<std::string> messages, scripts;

protected:
    int option(const std::string&) const override { return 0; }
    bool isIndoorSite() const override { return indoor; }
    vxFlyingSiteSpot siteSpot() const override { return vxFlyingSiteSpot(); }
    void postMessage(const std::string& text) override { messages.push_back(text); }
    void destroyAllModels() override { ++destroyedModels; }
    void destroyCollection(const std::string&) override {}
    void runScript(const std::string&, const std::string& file) override { scripts.push_back(file); }
};

// The same category and subClass codes as for competitions. Modes 3 and 4 go by the declared
// subClass, so a helicopter declared fixed-wing passes there and fails in 1 and 2. A refusal posts
// exactly one message.
TEST(zarnTrainingMode, EligibilityBySubClassAndIndoorSites) {
    struct row {
        int mode, category, subClass;
        bool indoor, allowed;
    } rows[] = {
        {1, 0, 0, true, true},    // hover indoors with a helicopter
        {4, 1, 1, true, false},   // landing indoors is refused even for fixed-wing
        {3, 0, 1, false, true},   // a helicopter declared fixed-wing may fly torque and landing
        {4, 0, 1, false, true},
        {1, 0, 1, false, false},  // but not hover or autorotation
        {2, 0, 1, false, false},
        {0, 2, 2, true, true},
    };
    for (const row& r : rows) {
        playedTraining t;
        t.indoor = r.indoor;
        t.setMode(r.mode);
        EXPECT_EQ(t.isModelEligible(r.category, r.subClass), r.allowed) << r.mode << " " << r.subClass;
        EXPECT_EQ(t.messages.size(), r.allowed ? 0u : 1u);
    }
}

TEST(zarnTrainingMode, SetModeRunsTheToolbarOnceAndLeavingRemovesTheModels) {
    playedTraining t;
    t.setMode(4);
    t.setMode(4);
    EXPECT_EQ(t.scripts, std::vector<std::string>{"landingTraining.sim"});
    t.restartModels();
    // The count is 1 after the restart, so neither entering mode 4 nor choosing it again removed
    // any models.
    EXPECT_EQ(t.destroyedModels, 1);
    t.setMode(0);
    EXPECT_EQ(t.destroyedModels, 2);
    // In mode 0 a restart does nothing, so the count stays where leaving mode 4 put it.
    t.restartModels();
    EXPECT_EQ(t.destroyedModels, 2);
}

TEST(zarnTrainingMode, StartPositions) {
    vxFlyingSiteSpot site, out;
    site.position = simVector3(100, 50, 300);
    zarnTrainingMode::setup o;
    o.hoverOrientation = 2;
    o.hoverInverted = 1;
    ASSERT_TRUE(zarnTrainingMode::startPositionFor(1, o, site, out));
    EXPECT_EQ(out.position.x, 600);
    EXPECT_EQ(out.position.y, 100);
    EXPECT_FLOAT_EQ(out.angle1, 3.1415f);
    EXPECT_FLOAT_EQ(out.angle2, 3.1415f);
    // The same setup goes on to the later calls, so the hover fields are still set when landing
    // and torque are computed.
    o.landingDistance = 2;
    o.landingHeight = 0;
    ASSERT_TRUE(zarnTrainingMode::startPositionFor(4, o, site, out));
    EXPECT_FLOAT_EQ(out.position.x, 100);
    EXPECT_FLOAT_EQ(out.position.y, 1550);
    // Offsets from the site: z is 300 + 20000, and the height above is 50 + 1500.
    EXPECT_FLOAT_EQ(out.position.z, 20300);
    EXPECT_FLOAT_EQ(out.angle1, 3.1415f);
    o.torqueOrientation = 1;
    ASSERT_TRUE(zarnTrainingMode::startPositionFor(3, o, site, out));
    EXPECT_EQ(out.position.z, -700);
    // A quarter turn the other way, as half of the code's 3.1415.
    EXPECT_FLOAT_EQ(out.angle2, -1.57075f);
    EXPECT_FALSE(zarnTrainingMode::startPositionFor(0, o, site, out));
}

}  // namespace

namespace {

// Balloons and bombs within 2500 units of the camera (here at the origin) cast shadows: a box
// 50 units each way around each; farther ones and mode 0 add none.
TEST(zarnCompetition, ShadowCasterBoxesOfNearObjects) {
    playedCompetition c;
    std::vector<const simBoundingBox*> boxes;
    c.updateForModel(boxes);
    EXPECT_TRUE(boxes.empty());
    c.setMode(1);
    ASSERT_TRUE(c.addBalloon(0, vec3(0, 100, 0)));
    ASSERT_TRUE(c.addBalloon(1, vec3(3000, 100, 0)));
    // Its distance is the square root of 2000² + 1000², about 2236, so it is inside 2500, while
    // the balloon at x 3000 is not.
    ASSERT_TRUE(c.addBomb(2, vec3(0, 2000, 1000), vec3(0, 0, 0)));
    c.updateForModel(boxes);
    // Balloons come before bombs in the list. No step has run, so the boxes sit around the
    // starting positions: 100 - 50 for the balloon's lowest y, 1000 - 50 for the bomb's lowest z.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[0]->min.y, 50);
    EXPECT_FLOAT_EQ(boxes[0]->max.x, 50);
    EXPECT_FLOAT_EQ(boxes[1]->min.z, 950);
    EXPECT_FLOAT_EQ(boxes[1]->max.y, 2050);
}

}  // namespace
