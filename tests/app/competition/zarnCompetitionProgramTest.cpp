#include <gtest/gtest.h>

#include "app/competition/zarnCompetition.h"
#include "app/competition/zarnCompetitionProgram.h"
#include "app/competition/zarnTrainingMode.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnObject.h"
#include "engine/core/simCollection.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "tests/app/competition/competitionProgram.h"
#include "tests/support/testSupport.h"
#include "app/site/vxFlyingSiteSpot.h"
#include "tools/flightRunner/flightRunner.h"
#include "app/competition/vxStreamer.h"
#include "app/competition/vxStreamerProgram.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include "app/competition/vxStreamer.h"
#include <cmath>
#include <map>

// The competition in the running program: the model host's mode entries reach it, a round
// counts down and runs, and the balloons of a bursting round appear.
TEST(zarnCompetitionProgram, ABalloonRoundRunsInTheProgram) {
    competitionProgram program(25);
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnApplication* app = session.app;
    ASSERT_NE(zarnCompetition::current(), nullptr);
    zarnModelHost& host = *app;
    EXPECT_EQ(host.getCompetitionMode(), 0);
    host.setCompetitionMode(1);
    EXPECT_EQ(host.getCompetitionMode(), 1);
    session.frames(10);
    EXPECT_EQ(zarnCompetition::current()->getRoundState(), 1);
    simGuiElement* label = g_guiManager->getElement("label_roundTime");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Round starting...");
    session.frames(600);
    EXPECT_EQ(zarnCompetition::current()->getRoundState(), 2);
    EXPECT_EQ(label->getText().rfind("Round time: ", 0), 0u) << label->getText();
    EXPECT_FALSE(zarnCompetition::current()->getBalloons().empty());
    EXPECT_NE(app->getModel(0), nullptr);  // the pilot's model came back for the round
    host.addCompetitionScore(0, 30);
    EXPECT_EQ(zarnCompetition::current()->getScore(0), 30);
    zarnCompetition::current()->showScoreboard();
    EXPECT_NE(g_guiManager->getElement("table_scores"), nullptr);
    simGuiElement* row = g_guiManager->getElement("label_playerScore");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getText(), "30");
    EXPECT_EQ(label->getText(), "Round complete");
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_scoreboard_playAgain", {}));
    EXPECT_EQ(zarnCompetition::current()->getRoundState(), 1);
    EXPECT_EQ(g_guiManager->getElement("dialog_scoreboard"), nullptr);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_scoreboard_finished", {}));
    EXPECT_EQ(host.getCompetitionMode(), 0);
    EXPECT_TRUE(zarnCompetition::current()->getBalloons().empty());
    EXPECT_EQ(g_guiManager->getElement("label_roundTime"), nullptr);
}

// Landing training in the program: the model starts on the approach to the spot, and once it has
// rested on the ground for 2 s it is rebuilt at that start.
TEST(zarnCompetitionProgram, ALandedModelIsRebuiltAtTheLandingStart) {
    competitionProgram program(100);
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnModelHost& host = *session.app;
    host.setTrainingMode(4);
    EXPECT_EQ(host.getTrainingMode(), 4);
    EXPECT_NE(g_guiManager->getElement("dialog_landingTraining"), nullptr);
    vxFlyingSiteSpot expected;
    ASSERT_TRUE(session.app->getModeStartPosition(0, 0, expected));
    // Frames until slot 0's model stands in the air near the start (a new model: the rebuilt one
    // may take the old one's memory); its position then.
    auto rebuiltAtStart = [&](int frames, simDynamicMath::vec3& at) {
        bool landed = false;
        for (int i = 0; i < frames; ++i) {
            session.frames(1);
            zarnObject* now = host.getModel(0);
            if (!now) continue;
            at = now->getPosition();
            if (now->inContact) landed = true;
            if (landed && at.y > expected.position.y - 300) return true;
        }
        return false;
    };
    // The model standing at the site's start rests on the ground: after 2 s it goes, and the
    // new one starts on the approach, 15 m up and 125 m out.
    simDynamicMath::vec3 start;
    ASSERT_TRUE(rebuiltAtStart(500, start));
    EXPECT_NEAR(start.x, expected.position.x, 300);
    EXPECT_NEAR(start.z, expected.position.z, 300);
    EXPECT_NEAR(start.y, expected.position.y, 300);
    // Down it comes; 2 s at rest and it is rebuilt at the start again.
    simDynamicMath::vec3 again;
    ASSERT_TRUE(rebuiltAtStart(1500, again));
    EXPECT_NEAR(again.x, expected.position.x, 300);
    EXPECT_NEAR(again.z, expected.position.z, 300);
    host.setTrainingMode(0);
    EXPECT_EQ(g_guiManager->getElement("dialog_landingTraining"), nullptr);
}

// The start sides of the hover and torque training dialogs as the pilot sees them from his
// place, facing the field (+z; the world is right-handed with y up, so -x lies on his right):
// the side he chooses in the dialog's list by its name is where the helicopter starts.
TEST(zarnCompetitionProgram, TheTrainingStartSidesAreWhereThePilotSeesThem) {
    struct sideCase {
        const char* item;
        double x, z;  // the way from the pilot to the start
    } sides[] = {{"In front", 0, 1}, {"Behind", 0, -1}, {"Left", 1, 0}, {"Right", -1, 0}};
    // Hover training with the helicopter, torque training (hanging on the propeller) with the
    // biplane.
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode == 1 ? "hover training" : "torque training");
        competitionProgram program(100, [&](flightRunOptions& o) { o.model = mode == 1 ? "kestrelHeli" : "pittsSpecial"; });
        ASSERT_TRUE(program.session->started());
        flightSession& session = *program.session;
        zarnModelHost& host = *session.app;
        host.setTrainingMode(mode);
        session.frames(5);
        for (const sideCase& c : sides) {
            SCOPED_TRACE(c.item);
            auto* list = static_cast<simGuiComboBox*>(g_guiManager->getElement("combo_startOrient"));
            ASSERT_NE(list, nullptr);
            ASSERT_GE(list->selectItem(c.item, true), 0);
            session.frames(5);
            zarnObject* model = host.getModel(0);
            ASSERT_NE(model, nullptr);
            const simDynamicMath::vec3 at = model->getPosition();
            const double along = at.x * c.x + at.z * c.z, across = std::fabs(at.x * c.z - at.z * c.x);
            EXPECT_GT(along, 500) << "cm towards the side chosen; the model stands at " << at.x << ", " << at.z;
            EXPECT_LT(across, 100);
        }
        host.setTrainingMode(0);
        session.frames(5);
    }
}

// The balloon toolbar's difficulty, changed by the pilot, is stored and starts a new round.
TEST(zarnCompetitionProgram, TheBalloonToolbarsSettingsRestartTheRound) {
    competitionProgram program(50);
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    session.app->setCompetitionMode(1);
    session.frames(400);
    zarnCompetition* c = zarnCompetition::current();
    ASSERT_EQ(c->getRoundState(), 2);
    c->addScore(0, 40);
    simGuiElement* difficulty = g_guiManager->getElement("combo_difficulty");
    ASSERT_NE(difficulty, nullptr);
    EXPECT_EQ(difficulty->getValue(), 0);
    difficulty->setValue(2);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_changeBalloonBursting", {}));
    EXPECT_EQ(g_zarnOptions->balloonBursting_difficulty, 2);
    EXPECT_EQ(c->getRoundState(), 1);
    EXPECT_EQ(c->getScore(0), 0);
}

// Scoring in the program: a balloon at the model bursts for its points with the pop loaded, and a
// bomb dropped onto the target costs its drop and scores by its distance from the centre.
TEST(zarnCompetitionProgram, BalloonsAndBombsScoreInTheProgram) {
    competitionProgram program(50);
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnModelHost& host = *session.app;
    host.setCompetitionMode(1);
    session.frames(400);
    zarnCompetition* c = zarnCompetition::current();
    ASSERT_EQ(c->getRoundState(), 2);
    ASSERT_NE(g_resources->getResource("balloon_pop.wav", false), nullptr);
    const int before = c->getScore(0);
    const size_t live = c->getBalloons().size();
    ASSERT_TRUE(c->addBalloon(2, host.getModel(0)->getPosition() + simDynamicMath::vec3(0, 50, 0)));
    session.frames(2);
    EXPECT_EQ(c->getScore(0), before + 30);
    EXPECT_LE(c->getBalloons().size(), live + 1);

    host.setCompetitionMode(6);
    session.frames(400);
    ASSERT_EQ(c->getRoundState(), 2);
    const simDynamicMath::vec3 target = c->getBombTarget();
    // The model's drop: 10 points, then 14.99 m out on the easy ring: 99 more.
    c->addScore(0, 100);
    host.addCompetitionScore(0, -10);
    host.dropBomb(0, target + simDynamicMath::vec3(1499, 300, 0), simDynamicMath::vec3(0, 0, 0));
    EXPECT_EQ(c->getBombs().size(), 1u);
    session.frames(150);
    EXPECT_TRUE(c->getBombs().empty());
    EXPECT_EQ(c->getScore(0), 90 + 99);
}

// Options outside what the dialogs store (an edited options file) are known as such, so that the
// program logs them once and goes on with the rules.
TEST(zarnCompetitionProgram, OptionsOutsideTheirDialogsRanges) {
    struct rangeCase {
        const char* key;
        int value;
        bool inRange;
    };
    const rangeCase cases[] = {
        {"balloonBursting_roundTime", 2, true},       {"balloonBursting_roundTime", 7, false},
        {"bombDrop_difficulty", -1, false},           {"bombDrop_difficulty", 0, true},
        {"preciseAutorotation_orientation", 3, true}, {"preciseAutorotation_orientation", 9, false},
        {"default_training_hover_setup", 4, true},    {"default_training_hover_inverted", 2, false},
        {"someOtherOption", 12345, true},
    };
    for (const rangeCase& c : cases)
        EXPECT_EQ(zarnCompetitionProgram::inRange(c.key, c.value), c.inRange) << c.key << " " << c.value;
}

// An options file with a round time of 7 and a difficulty of -1: the round runs without a time
// limit on the easy ring, and each value is logged once.
TEST(zarnCompetitionProgram, ARoundWithOptionsOutOfRangeGoesOn) {
    competitionProgram program(50, "interval 10\n0 128 128 0 128 0 0 0 0\n",
                               "options.bombDrop_roundTime = 7\noptions.bombDrop_difficulty = -1\n");
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    session.app->setCompetitionMode(6);
    session.frames(400);
    zarnCompetition* c = zarnCompetition::current();
    ASSERT_EQ(c->getRoundState(), 2);
    EXPECT_EQ(c->getRoundLength(), 0);
    session.frames(100);
    EXPECT_EQ(c->getRoundState(), 2);
    const std::string log = testSupport::readFile(program.folder.path() + "/CorvaneSim/diagnostic.log");
    const std::string line = "Option bombDrop_difficulty = -1 is outside 0-2";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);
    EXPECT_NE(log.find("Option bombDrop_roundTime = 7 is outside 0-2"), std::string::npos);
}

namespace {

// A pilot's hands on the rudder that keep a taxiing model on the line z = lineZ, heading along +x:
// the further off the line, the more the nose is turned back towards it, and a steady trim
// against the propeller's swing.
struct linePilot {
    explicit linePilot(double lineZ, int throttle) : lineZ(lineZ), throttle(throttle) {}
    void operator()(const zarnObject& m, uint8_t channels[8]) {
        const double offLine = m.position.z - lineZ;
        const double wanted = pi / 2 + std::max(-0.4, std::min(0.4, 0.005 * offLine));
        // How far the nose must turn to the right (right rudder): the world is right-handed with
        // y up, so a turn to the right makes atan2(x, z) of the heading fall.
        double error = std::atan2(m.forward.x, m.forward.z) - wanted;
        while (error > pi) error -= 2 * pi;
        while (error < -pi) error += 2 * pi;
        trim = std::max(-100.0, std::min(100.0, trim + 3 * error));
        channels[3] = uint8_t(std::max(0.0, std::min(255.0, 128 + 250 * error + trim)));  // rudder
        channels[2] = uint8_t(throttle);
        channels[1] = 150;  // a touch of up elevator keeps the tail down
    }
    static constexpr double pi = 3.14159265358979;
    double lineZ;
    int throttle;
    double trim = 0;
};

double distance(const simDynamicMath::vec3& a, const simDynamicMath::vec3& b) {
    const simDynamicMath::vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

// Streamer cutting in split screen: two pilots, each on a transmitter of its own, line up one
// behind the other on the runway (pilot 2 has chosen the start spot "default 3"). Pilot 1 taxis
// ahead trailing the streamers of its wing tips; pilot 2 follows faster, a little off the centre
// line, and runs through one of them. Meeting an element younger than 2 s cuts nothing; once they
// are older the cut scores 100 for pilot 2, and the streamer falls free. Pilot 1 never scores on
// its own streamers.
TEST(zarnCompetitionProgram, TwoPilotsInSplitScreenCutAStreamer) {
    // The round starts 5.1 s in (the mode is chosen at 0.3 s, then the countdown).
    linePilot ahead(2500, 120), behind(2530, 200);
    competitionProgram program(5, [&](flightRunOptions& o) {
        o.secondTransmitter = o.transmitter;
        o.extraOptions = "options.default_modelStart_2 = { 0,0,0, 0,0, \"default 3\" }\n";
        o.sticks = [&](double ms, zarnApplication& app, uint8_t channels[8]) {
            if (zarnObject* m = app.getModel(0)) if (ms >= 5000) ahead(*m, channels);
        };
        o.secondSticks = [&](double ms, zarnApplication& app, uint8_t channels[8]) {
            if (zarnObject* m = app.getModel(1)) if (ms >= 5000) behind(*m, channels);
        };
    });
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnApplication& app = *session.app;
    EXPECT_EQ(app.playerCameraCount(), 2);
    app.setCompetitionMode(2);
    zarnCompetition* c = zarnCompetition::current();

    bool metYoungElement = false;
    vxStreamer* cut = nullptr;
    double cutAt = 0;
    while (session.elapsedMs() < 10000 && !cut) {
        session.frames(1);
        zarnObject* one = app.getModel(0);
        zarnObject* two = app.getModel(1);
        if (!one || !two || !vxStreamerManager::current()) continue;
        for (vxStreamer* s : vxStreamerManager::current()->streamers) {
            if (s->owner->ownerBody() != one->mainBody()->getODEBody()) continue;
            if (!s->attached) {
                cut = s;
                cutAt = session.elapsedMs();
            }
            for (vxStreamerElement* e : s->elements)
                if (e->life.getElapsed() < 1900 && distance(e->render, two->position) < vxStreamerProgram::cutRadiusOf(*two))
                    metYoungElement = true;
        }
        if (!cut) {
            EXPECT_EQ(c->getScore(1), 0) << session.elapsedMs();
        }
    }
    ASSERT_NE(cut, nullptr) << "pilot 2 never cut pilot 1's streamer";
    EXPECT_TRUE(metYoungElement);
    EXPECT_EQ(cut->elements.size(), 4u);  // the default length, 1000 units
    EXPECT_EQ(c->getScore(1), 100);
    EXPECT_EQ(c->getScore(0), 0);
    // The cut streamer fades and is gone 5 s after the cut; the other one still trails.
    while (session.elapsedMs() < cutAt + 5200) session.frames(10);
    size_t left = 0;
    for (vxStreamer* s : vxStreamerManager::current()->streamers)
        if (s->owner->ownerBody() == app.getModel(0)->mainBody()->getODEBody()) ++left;
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(c->getScore(0), 0);

    // Pilot 2 runs through the other streamer too: with none left, pilot 1's model is out of
    // the round and goes.
    const std::string logPath = program.folder.path() + "/CorvaneSim/diagnostic.log";
    auto destroyed = [&] {
        const std::string text = testSupport::readFile(logPath);
        size_t n = 0;
        for (size_t at = text.find("Destroying model..."); at != std::string::npos; at = text.find("Destroying model...", at + 1)) ++n;
        return n;
    };
    const size_t destroyedBefore = destroyed();
    zarnObject* one = app.getModel(0);
    ASSERT_NE(one, nullptr);
    vxStreamer* other = nullptr;
    for (vxStreamer* s : vxStreamerManager::current()->streamers)
        if (s->owner && s->attached && s->owner->ownerBody() == one->mainBody()->getODEBody()) other = s;
    ASSERT_NE(other, nullptr);
    for (int i = 0; i < 100 && other->attached; ++i) {
        zarnObject* two = app.getModel(1);
        ASSERT_NE(two, nullptr);
        const simDynamicMath::vec3 at = other->elements[other->elements.size() / 2]->render;
        two->setPosition(at.x, at.y, at.z, true);
        session.frames(1);
    }
    ASSERT_FALSE(other->attached) << "pilot 2 never cut the second streamer";
    EXPECT_EQ(c->getScore(1), 200);
    session.frames(5);
    EXPECT_GT(destroyed(), destroyedBefore) << "the model without streamers flies on";
}

namespace {

// The scoreboard's result for player 1, once the round has ended by itself (within `seconds`).
std::string roundResult(flightSession& session, double seconds) {
    zarnCompetition* c = zarnCompetition::current();
    const double end = session.elapsedMs() + seconds * 1000;
    while (session.elapsedMs() < end && !g_guiManager->getElement("dialog_scoreboard")) session.frames(1);
    simGuiElement* result = g_guiManager->getElement("label_playerScore");
    return c && result ? result->getText() : std::string("(no scoreboard)");
}

}  // namespace

// A program of one pilot flying `model` with hands on the transmitter, drawn every 50th frame.
competitionProgram handFlown(const std::string& model, std::function<void(double, zarnApplication&, uint8_t[8])> hands) {
    return competitionProgram(50, [&](flightRunOptions& o) {
        o.model = model;
        o.sticks = std::move(hands);
    });
}

// Chooses the competition mode and runs the countdown; once the round runs, the first pilot's
// model (null when the round did not start or the pilot has no model).
zarnObject* startRound(flightSession& session, int mode) {
    session.app->setCompetitionMode(mode);
    zarnCompetition* c = zarnCompetition::current();
    for (int i = 0; i < 100 && c && c->getRoundState() != 2; ++i) session.frames(10);
    return c && c->getRoundState() == 2 ? session.app->getModel(0) : nullptr;
}

// A pilot's hands on an approach: the elevator holds a shallow descent and, close to the ground,
// a flare; the throttle is part open until the flare, then closed.
struct approachPilot {
    void operator()(double ms, zarnApplication& app, uint8_t channels[8]) {
        zarnObject* m = app.getModel(0);
        if (!m) return;
        const double pitch = std::asin(std::max(-1.0, std::min(1.0, double(m->forward.y))));
        const double rate = ms > lastMs ? (pitch - lastPitch) / ((ms - lastMs) / 1000.0) : 0;
        lastPitch = pitch, lastMs = ms;
        const double height = m->position.y;
        const double wanted = height > 120 ? -0.12 : 0.05;
        channels[1] = uint8_t(std::max(0.0, std::min(255.0, 128 + 400 * (wanted - pitch) - 40 * rate)));
        channels[2] = height > 120 ? 60 : 0;
    }
    double lastPitch = 0, lastMs = -1;
};

// Spot landing flown in the program: the default aircraft starts on the approach, its pilot
// flies a shallow descent on part throttle and flares over the field, and the round ends once
// the model has been on the ground for 2 s. The scoreboard gives how far it went from where it
// first touched down, in metres with one decimal (or the crash).
TEST(zarnCompetitionProgram, ASpotLandingIsScoredWhereTheModelStops) {
    approachPilot pilot;
    competitionProgram program = handFlown("pittsSpecial", [&](double ms, zarnApplication& app, uint8_t channels[8]) { pilot(ms, app, channels); });
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnApplication& app = *session.app;
    zarnObject* model = startRound(session, 5);
    ASSERT_NE(model, nullptr);
    zarnCompetition* c = zarnCompetition::current();
    EXPECT_GT(model->position.y, 1500.0f);  // it starts on the approach, in the air
    simDynamicMath::vec3 last = model->position;
    const std::string result = roundResult(session, 60);
    if (app.getModel(0)) last = app.getModel(0)->position;
    ASSERT_NE(result, zarnApplication::getText("common_crashedShort"));
    const simDynamicMath::vec3 touchdown = c->getTouchdownPoint();
    ASSERT_FALSE(touchdown.x == 0 && touchdown.y == 0 && touchdown.z == 0) << result;
    const simDynamicMath::vec3 d = last - touchdown;
    // Metres with one decimal; the model may roll on a few centimetres in the frame that ends the round.
    ASSERT_GE(result.size(), 4u);
    EXPECT_EQ(result.substr(result.size() - 3, 1) + result.back(), ".m") << result;
    EXPECT_NEAR(std::atof(result.c_str()), std::sqrt(d.x * d.x + d.z * d.z) / 100.0, 0.2) << result;
}

// Thermal gliding flown in the program: the glider is thrown from the mode's height, its pilot
// holds the nose a little down and circles it down to the field, and the round ends once it has
// been on the ground for 2 s. The score is the time it flew, minutes and seconds.
TEST(zarnCompetitionProgram, ThermalGlidingScoresTheTimeFlown) {
    double lastPitch = 0;
    competitionProgram program = handFlown("skylarkGlider", [&](double, zarnApplication& app, uint8_t channels[8]) {
        zarnObject* m = app.getModel(0);
        if (!m) return;
        const double pitch = std::asin(std::max(-1.0, std::min(1.0, double(m->forward.y))));
        channels[1] = uint8_t(std::max(0.0, std::min(255.0, 128 + 300 * (-0.06 - pitch) - 3000 * (pitch - lastPitch))));
        lastPitch = pitch;
        channels[3] = 150;  // rudder: a wide circle over the field
    });
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnApplication& app = *session.app;
    zarnObject* glider = startRound(session, 3);
    ASSERT_NE(glider, nullptr);
    EXPECT_GT(glider->position.y, 4000.0f);  // thrown from the mode's lowest height, 50 m
    const double start = session.elapsedMs();
    double down = -1;
    while (session.elapsedMs() < start + 300000 && !g_guiManager->getElement("dialog_scoreboard")) {
        session.frames(1);
        if (down < 0 && app.getModel(0) == glider && glider->inContact) down = session.elapsedMs();
    }
    simGuiElement* label = g_guiManager->getElement("label_playerScore");
    ASSERT_NE(label, nullptr);
    ASSERT_GT(down, start);
    const std::string text = label->getText();
    ASSERT_EQ(text.size(), 5u) << text;
    EXPECT_EQ(text[2], ':') << text;
    const int seconds = std::atoi(text.substr(0, 2).c_str()) * 60 + std::atoi(text.substr(3, 2).c_str());
    // It flew from the round's start until it came down, and glided a while: over half a minute.
    EXPECT_GE(seconds, int((down - start) / 1000) - 1) << text;
    EXPECT_LE(seconds, int((session.elapsedMs() - start) / 1000) + 1) << text;
    EXPECT_GT(seconds, 30) << text;
}

// Precise autorotation flown in the program: the helicopter starts 40 m up at the mode's start.
// Its pilot leaves the sticks at rest, collective down, so it comes down hard: the round ends at
// the crash and the scoreboard says so.
TEST(zarnCompetitionProgram, AnAutorotationThatCrashesIsScoredAsACrash) {
    competitionProgram program = handFlown("kestrelHeli", [](double, zarnApplication&, uint8_t[8]) {});
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnObject* heli = startRound(session, 4);
    ASSERT_NE(heli, nullptr);
    EXPECT_EQ(heli->modelSelection.modelName, "kestrelHeli");
    EXPECT_GT(heli->position.y, 3500.0f);  // it starts 40 m up
    EXPECT_EQ(roundResult(session, 60), zarnApplication::getText("common_crashedShort"));
}

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "app/core/zarnRecentLists.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/screens/vxQuickMenu.h"
#include "app/site/vxFlyingSite.h"

using testSupport::freeUdpPort;

// A round starts again whenever a flying site loads, whichever way it is loaded: the recent-sites
// menu, the quick menu, or the session's site change from the host. The old site's clock,
// points and balloons do not come along.
TEST(zarnCompetitionProgram, EverySiteLoadStartsANewRound) {
    const int serverPort = freeUdpPort(), clientPort = freeUdpPort();
    // No frame is drawn: the copied site finds no panorama of its own, and the picture is not
    // what this test looks at.
    competitionProgram program(1000000, [&](flightRunOptions& o) {
        o.session = "host";
        o.extraOptions = "options.multiplayer_serverPort = " + std::to_string(serverPort) +
                         "\noptions.multiplayer_clientPort = " + std::to_string(clientPort) + "\n";
    });
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnApplication* app = session.app;
    ASSERT_TRUE(g_zarnNetwork && g_zarnNetwork->getServer());
    // A second site: the stock field's file and preview (the quick menu lists sites with one)
    // under another name in the user's "Flying sites".
    const std::string sites = program.folder.path() + "/CorvaneSim/Flying sites/";
    const std::string stock = std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/flyingField";
    std::filesystem::create_directories(sites);
    std::filesystem::copy_file(stock + ".vxf", sites + "fieldCopy.vxf");
    std::filesystem::copy_file(stock + "preview.dds", sites + "fieldCopypreview.dds");
    zarnCompetition* c = zarnCompetition::current();
    app->setCompetitionMode(1);

    // A running round with points and a balloon the host has announced.
    auto runningRound = [&](const char* way) {
        session.frames(400);
        ASSERT_EQ(c->getRoundState(), 2) << way;
        c->addScore(0, 40);
        zarnNetworkMessages::createBalloon balloon;
        balloon.position[0] = 2000;
        balloon.position[1] = 100;
        balloon.position[2] = 2000;
        c->createBalloon(balloon);
        ASSERT_FALSE(c->getBalloons().empty()) << way;
    };
    auto expectNewRound = [&](const std::string& site, const char* way) {
        EXPECT_EQ(app->currentFlyingSiteName, site) << way;
        EXPECT_EQ(c->getMode(), 1) << way;
        EXPECT_EQ(c->getRoundState(), 1) << way;
        EXPECT_EQ(c->getScore(0), 0) << way;
        EXPECT_EQ(c->getRoundElapsed(), 0) << way;
        EXPECT_LT(c->getCountdownClock(), 1000) << way;
        EXPECT_TRUE(c->getBalloons().empty()) << way;
    };

    runningRound("recent sites");
    zarnRecentLists::noteFlyingSite(g_zarnOptions->recentFlyingSites, "fieldCopy");
    app->refreshRecentFlyingSitesMenu();
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_onRecentFlyingSite", {"mainMenuBar", "recentFlyingSite0"}));
    expectNewRound("fieldCopy", "recent sites");

    runningRound("session");
    zarnNetworkMessages::updateSession change;
    change.flyingSite = "flyingField";
    change.competitionMode = 1;
    g_zarnNetwork->getServer()->sendToAll(zarnNetworkMessages::write(change));
    for (int i = 0; i < 20 && app->currentFlyingSiteName != "flyingField"; ++i) session.frames(1);
    expectNewRound("flyingField", "session");

    runningRound("quick menu");
    ASSERT_NE(g_quickMenu, nullptr);
    g_quickMenu->select();  // opens on "Exit"
    g_quickMenu->next();    // "Change flying site"
    g_quickMenu->select();
    ASSERT_EQ(g_quickMenu->getPage(), vxQuickMenu::sitePage);
    const auto& listed = g_quickMenu->getSites();
    int wanted = -1;
    for (size_t i = 0; i < listed.size(); ++i)
        if (listed[i].fileName == "fieldCopy.vxf") wanted = int(i);
    ASSERT_GE(wanted, 0);
    while (g_quickMenu->getSiteSelection() < wanted) g_quickMenu->next();
    while (g_quickMenu->getSiteSelection() > wanted) g_quickMenu->previous();
    g_quickMenu->select();
    expectNewRound("fieldCopy", "quick menu");
}

// A hosting program. Its balloon round: the host announces every balloon to the session, its own
// client included, and the balloon appears in the host's program when that announcement comes
// back (once, not twice). Its site change reaches the session when the site is installed in the
// user's own "Flying sites" folder: the host's server takes it, and its own client loads it and
// stays in the session. A name that would reach outside the site folders is refused as before.
TEST(zarnCompetitionProgram, AHostingProgramsBalloonsAndSiteChanges) {
    const int serverPort = freeUdpPort(), clientPort = freeUdpPort();
    competitionProgram program(1000000, [&](flightRunOptions& o) {
        o.session = "host";
        o.extraOptions = "options.multiplayer_serverPort = " + std::to_string(serverPort) +
                         "\noptions.multiplayer_clientPort = " + std::to_string(clientPort) + "\n";
    });
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnApplication* app = session.app;
    ASSERT_TRUE(g_zarnNetwork && g_zarnNetwork->getServer() && g_zarnNetwork->getClient());
    zarnCompetition* competition = zarnCompetition::current();
    ASSERT_NE(competition, nullptr);

    // The round runs after its 3 s countdown; the first balloon is due a second later.
    app->setCompetitionMode(1);
    for (int i = 0; i < 400 && competition->getRoundState() != 2; ++i) session.frames(1);
    ASSERT_EQ(competition->getRoundState(), 2);
    int frames = 0;
    while (frames < 200 && competition->getBalloons().empty()) session.frames(1), ++frames;
    EXPECT_FALSE(competition->getBalloons().empty()) << "no balloon within 2 s of the running round";
    // One a second from then on: four more seconds give four more, give or take one on its way.
    session.frames(400);
    EXPECT_GE(competition->getBalloons().size(), 4u);
    EXPECT_LE(competition->getBalloons().size(), 6u);
    app->setCompetitionMode(0);

    const std::string sites = program.folder.path() + "/CorvaneSim/Flying sites/";
    std::filesystem::create_directories(sites);
    std::filesystem::copy_file(std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/flyingField.vxf",
                               sites + "fieldCopy.vxf");
    struct change {
        const char* site;
        bool fromServer;     // the server tells every member; else the host's client tells its server
        const char* loaded;  // the site loaded afterwards
    } changes[] = {
        {"fieldCopy", false, "fieldCopy"},
        {"../Flying sites/fieldCopy", false, "fieldCopy"},
        {"flyingField", false, "flyingField"},
        {"fieldCopy", true, "fieldCopy"},
    };
    for (const change& c : changes) {
        // The host's own client tells its server the site as it does when it is admitted, or
        // the server sends the session's site to its members.
        const std::vector<uint8_t> bytes = zarnNetworkMessages::write(zarnNetworkMessages::updateSession{c.site, 0});
        if (c.fromServer) g_zarnNetwork->getServer()->sendToAll(bytes);
        else g_zarnNetwork->getClient()->send(bytes.data(), bytes.size(), true, true);
        for (int i = 0; i < 20 && app->currentFlyingSiteName != c.loaded; ++i) session.frames(1);
        session.frames(5);
        EXPECT_EQ(app->currentFlyingSiteName, c.loaded) << c.site;
        ASSERT_TRUE(g_zarnNetwork->getServer() && g_zarnNetwork->getClient()) << c.site << ": the session goes on";
        const simCollection* boxes = g_resources->getCollection("currentMessageBoxCollection");
        EXPECT_TRUE(!boxes || boxes->members.empty()) << c.site << ": no \"Disconnected from session\" box";
    }
}

// The indoor rule in the program: once the loaded site is an indoor one, spot landing and landing
// training refuse the model with the indoor text and the mode falls back to none; outdoors the
// same model flies them.
TEST(zarnCompetitionProgram, AnIndoorSiteRefusesTheOpenSkyModes) {
    competitionProgram program(50);
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnApplication* app = session.app;
    ASSERT_NE(app->flyingSite, nullptr);
    EXPECT_FALSE(app->flyingSite->indoor) << "a site read from its file is an outdoor one";
    // Whether the pilot's message log holds the text.
    auto posted = [&](const std::string& text) {
        for (int i = 0; i < app->getMessageCount(); ++i)
            if (app->getMessage(i)->text == text) return true;
        return false;
    };
    struct modeCase {
        bool competition;
        int mode;
        const char* refusal;
    };
    const modeCase cases[] = {
        {true, 5, "This competition mode is not available in indoor flying sites"},
        {false, 4, "This training mode is not available in indoor flying sites"},
    };
    for (const modeCase& m : cases) {
        for (bool indoor : {false, true}) {
            app->flyingSite->indoor = indoor;
            if (m.competition) {
                app->setCompetitionMode(m.mode);
            } else {
                // The exercise starts again: the models are made anew at its start.
                app->setTrainingMode(m.mode);
                zarnTrainingMode::current()->restartModels();
            }
            // Until the pilot's model is built again (or refused).
            auto mode = [&] { return m.competition ? app->getCompetitionMode() : app->getTrainingMode(); };
            session.frames(5);
            for (int i = 0; i < 400 && mode() != 0 && !app->getModel(0); ++i) session.frames(1);
            session.frames(5);
            const int now = mode();
            EXPECT_EQ(now, indoor ? 0 : m.mode) << m.refusal << (indoor ? " indoors" : " outdoors");
            EXPECT_EQ(posted(m.refusal), indoor) << m.refusal << (indoor ? " indoors" : " outdoors");
            if (m.competition) app->setCompetitionMode(0);
            else app->setTrainingMode(0);
            session.frames(5);
        }
    }
    app->flyingSite->indoor = false;
}

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxControlProfileMapping.h"

// Out of the box, on a fresh user folder, the pilot's stock "Mode 2" has the gear switch on
// channel 5 (the glider's spoilers, the biplane's smoke) and the bomb drop on the switch of
// channel 7, and each follows its switch.
TEST(zarnCompetitionProgram, TheStockProfileHasTheGearAndBombSwitches) {
    competitionProgram program(50, "interval 10\n0 128 128 0 128 0 0 0 0\n500 128 128 0 128 255 0 255 0\n");
    ASSERT_TRUE(program.session->started());
    vxControlProfile* profile = g_controlProfileManager->getPilotProfile(0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getName(), "Mode 2");
    struct switchCase {
        const char* control;
        const char* input;
    };
    const switchCase switches[] = {
        {"retract_gear", "Controller channel 5"},
        {"simple_functions", "Controller channel 5"},
        {"bomb_drop", "Controller channel 7"},
    };
    for (const switchCase& s : switches) {
        vxControlProfileMapping* m = profile->findMapping(s.control);
        ASSERT_NE(m, nullptr) << s.control;
        EXPECT_EQ(m->getInputText(), s.input) << s.control;
        EXPECT_LT(m->getValue(0, false), 0) << s.control << " with its switch off";
    }
    program.session->frames(60);
    for (const switchCase& s : switches)
        EXPECT_GT(profile->findMapping(s.control)->getValue(0, false), 0) << s.control << " with its switch on";
}

// The round's clock stands still while a modal dialog is open (the simulation is held under it)
// and runs on once it closes: the Malfunctions dialog opened from the Model menu during a balloon
// round, on the real clock, where time passes between a frame's fixed steps and the rest of it.
TEST(zarnCompetitionProgram, TheRoundsClockStandsUnderAModalDialog) {
    competitionProgram program(1000, [](flightRunOptions& o) { o.realClock = true; });
    ASSERT_TRUE(program.session->started());
    flightSession& session = *program.session;
    zarnModelHost& host = *session.app;
    host.setCompetitionMode(1);
    for (int guard = 0; guard < 2000 && zarnCompetition::current()->getRoundState() != 2; ++guard) session.frames(1);
    ASSERT_EQ(zarnCompetition::current()->getRoundState(), 2);
    session.frames(20);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_setupFailures", {"mainMenuBar", "gui_menu_model_malfunctions"}));
    ASSERT_NE(g_guiManager->modalDialog, nullptr);
    session.frames(1);
    const float opened = zarnCompetition::current()->getRoundElapsed();
    const std::string shown = g_guiManager->getElement("label_roundTime")->getText();
    session.frames(60);
    EXPECT_EQ(zarnCompetition::current()->getRoundElapsed(), opened);
    EXPECT_EQ(g_guiManager->getElement("label_roundTime")->getText(), shown);
    ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_setupFailures_cancel", {}));
    session.frames(30);
    EXPECT_EQ(g_guiManager->modalDialog, nullptr);
    EXPECT_GT(zarnCompetition::current()->getRoundElapsed(), opened) << "the round goes on";
}
