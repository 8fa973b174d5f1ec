/*
 * Runs the flying competitions: rounds, scores, balloons, bombs and the scoreboard. step drives a
 * round from state 0 (to be restarted) through 1 (countdown) and 2 (running) to 3 (scoreboard),
 * and the mode decides the time limit, what scores and what ends the round. The host decides
 * spawns, targets and the end of a round and sends out its whole state; a pure client runs its own
 * clocks and objects between those messages. Offline, the same code acts without sending. Times
 * are in milliseconds and distances in units of a hundredth of a metre.
 */
#include "app/competition/zarnCompetition.h"
#include "app/competition/zarnCompetitionProgram.h"
#include "app/competition/zarnLayoutMode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnObject.h"
#include "app/model/vxModelStateMessages.h"
#include <algorithm>
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiTable.h"
#include "engine/gui/simGuiTableColumn.h"
#include "engine/gui/simGuiTableElement.h"
#include "engine/physics/simDynamics.h"
#include "engine/sound/simSoundeffect.h"
#include "platform/random/platformRandom.h"

namespace {

// The instance made last; an older one clears it on destruction only if it is still the current
// one.
zarnCompetition* g_competition = nullptr;
constexpr float pi = 3.1415f;

// Indexed by mode. Modes 0 and 5 have no toolbar script.
const char* const toolbarOf[7] = {nullptr,
                                  "balloonBurstingToolbar.sim",
                                  "streamerCuttingToolbar.sim",
                                  "thermalGlidingToolbar.sim",
                                  "preciseAutorotationToolbar.sim",
                                  nullptr,
                                  "bombDropToolbar.sim"};

bool finite(const simDynamicMath::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Height is ignored, so only the distance over the ground counts.
float horizontalDistance(const simDynamicMath::vec3& a, const simDynamicMath::vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// The exact origin stands for "not set yet"; step uses this to record only the first touchdown.
bool isNone(const simDynamicMath::vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

// Also registers the instance as the receiver of the network's competition messages.
zarnCompetition::zarnCompetition(bool registerObject) : simUpdateObject(registerObject, false) {
    g_competition = this;
    zarnNetworkCompetitions::install(this);
}

zarnCompetition::~zarnCompetition() {
    balloons.clear();
    bombs.clear();
    if (zarnNetworkCompetitions::current() == this) zarnNetworkCompetitions::install(nullptr);
    if (g_competition == this) g_competition = nullptr;
}

zarnCompetition* zarnCompetition::current() { return g_competition; }

// One, three or five minutes. The -1 for any other option makes setRoundLength leave the limit
// alone, which after a restart is 0, meaning no limit.
float zarnCompetition::roundLengthOf(int option) {
    switch (option) {
        case 0: return 60000;
        case 1: return 180000;
        case 2: return 300000;
        default: return -1;
    }
}

// Radii of 15, 10 and 5 m for difficulties 0, 1 and 2; an unknown difficulty gets the widest ring.
float zarnCompetition::bombRingRadius(int difficulty) {
    return difficulty == 1 ? 1000.0f : difficulty == 2 ? 500.0f : 1500.0f;
}

int zarnCompetition::bombPoints(float distance, int difficulty) {
    const float r = bombRingRadius(difficulty);
    const int most = difficulty == 1 ? 200 : difficulty == 2 ? 300 : 100;
    if (!(distance >= 0) || distance > r) return 0;
    return int(std::floor(distance / r * float(most)));
}

// Units per millisecond. A balloon rises from its spawn height of 100 to the limit of 1500, so the
// slowest takes 1400 / 0.0075, about 187 s, and the fastest 1400 / 0.03, about 47 s.
float zarnCompetition::balloonRiseRate(int difficulty) {
    return difficulty == 1 ? 0.015f : difficulty == 2 ? 0.03f : 0.0075f;
}

// The sum is made in 64 bits and then clamped, so a score neither wraps nor goes negative: 50 with
// -80 added gives 0.
void zarnCompetition::addScore(int slot, int points) {
    if (slot < 0 || slot > 7) {
        simLogLine("Competition: score for player slot " + std::to_string(slot) + " refused");
        return;
    }
    const int64_t sum = int64_t(scores[slot]) + points;
    scores[slot] = int32_t(sum < 0 ? 0 : sum > INT32_MAX ? INT32_MAX : sum);
}

// The strict comparison gives a tie to the lower slot, so with all scores at zero the leader is
// slot 0.
int zarnCompetition::getLeader() const {
    int best = 0;
    for (int i = 1; i < 8; ++i)
        if (scores[i] > scores[best]) best = i;
    return best;
}

void zarnCompetition::setMode(int newMode) {
    if (newMode < 0 || newMode > 6) {
        simLogLine("Competition: mode " + std::to_string(newMode) + " refused");
        return;
    }
    // Choosing the current mode again doesn't restart the round; restart is there for that.
    if (newMode == mode) return;
    mode = newMode;
    roundLength = countdownClock = roundElapsed = 0;
    touchdownPoint = simDynamicMath::vec3();
    // State 0 makes the next step call restart, which clears the scores and removes the models.
    // Until then the old scores remain, and the message sent below still carries them.
    roundState = 0;
    if (hasElement("dialog_scoreboard")) destroyCollection("dialog_scoreboard");
    destroyCollection("currentCompetitionToolbarCollection");
    if (isHosting()) {
        // Thermal gliding, precise autorotation and spot landing leave the text as it was.
        static const char* const sessionTypes[7] = {"Standard free-flight", "Balloon bursting", "Streamer cutting",
                                                    nullptr, nullptr, nullptr, "Bomb drop"};
        if (sessionTypes[mode]) setSessionType(sessionTypes[mode]);
        sendCompetitionMode();
    }
    clearObjects();
    if (mode == 0) {
        destroyCollection("dialog_roundTimer");
        // Needed only here, because step returns at once in mode 0 and so never reaches restart.
        destroyAllModels();
    } else if (toolbarOf[mode]) {
        runScript("GUI/scripts/competition", toolbarOf[mode]);
    }
}

// Begins a new countdown with the same mode. The state is set before the message goes out, so that
// clients see the countdown and drop their own scoreboard and objects.
void zarnCompetition::restart() {
    if (mode == 0) return;
    clearObjects();
    destroyAllModels();
    for (int32_t& s : scores) s = 0;
    roundLength = countdownClock = roundElapsed = 0;
    touchdownPoint = simDynamicMath::vec3();
    roundState = 1;
    if (hasElement("dialog_scoreboard")) destroyCollection("dialog_scoreboard");
    if (isHosting()) sendCompetitionMode();
}

void zarnCompetition::clearObjects() {
    balloons.clear();
    bombs.clear();
}

// Ends the round. Positions, times and model names are copied first, so the table shows the moment
// the round ended even if the models then move or vanish. The script has to run before
// fillScoreTable, which needs the table it creates.
void zarnCompetition::showScoreboard() {
    if (mode == 0) return;
    clearObjects();
    roundState = 3;
    if (hasElement("label_roundTime")) setLabel("label_roundTime", "Round complete");
    for (int slot = 0; slot < 8; ++slot) {
        const pilotState p = pilot(slot);
        finalPosition[slot] = p.position;
        finalCrashed[slot] = p.crashed;
        finalTime[slot] = simulatedTimeOf(slot);
        finalPresent[slot] = p.present;
        finalModel[slot] = p.modelName;
    }
    const bool pureClient = inSession() && !isHosting();
    runScript("GUI/scripts/competition", pureClient ? "scoreboard_client.sim" : "scoreboard.sim");
    fillScoreTable(scoreboardRows());
    placeScoreboard();
    if (isHosting()) sendCompetitionMode();
}

void zarnCompetition::placeScoreboard() {
    // Over the middle of the view, or beside the panels docked there.
    if (auto* board = g_guiManager ? dynamic_cast<simGuiDialogBox*>(g_guiManager->getElement("dialog_scoreboard")) : nullptr)
        board->placeClearOfPanels();
}

std::vector<zarnCompetition::scoreRow> zarnCompetition::scoreboardRows() const {
    std::vector<scoreRow> rows;
    const bool points = mode == 1 || mode == 2 || mode == 6;
    const int leader = getLeader();
    for (int slot = 0; slot < 8; ++slot) {
        // A slot with no model at the end of the round gets no row.
        if (!finalPresent[slot]) continue;
        scoreRow row;
        row.slot = slot;
        const std::string name = inSession() ? sessionPilotName(slot) : std::to_string(slot);
        row.pilot = name + " (" + finalModel[slot] + ")";
        // The landing and gliding rounds watch player 1's model: every row shows its result.
        row.result = resultText(points || mode == 4 ? slot : 0);
        // Only the modes decided by points have a leader to show in bold.
        row.bold = points && slot == leader;
        rows.push_back(row);
    }
    return rows;
}

std::string zarnCompetition::resultText(int slot) const {
    if (slot < 0 || slot > 7) return std::string();
    char text[64];
    if (mode == 3) {
        // Whole seconds, rounded down: 125400 ms gives 125 and is shown as 02:05.
        const int total = int(finalTime[slot] / 1000.0);
        std::snprintf(text, sizeof text, "%02d:%02d", total / 60, total % 60);
        return text;
    }
    if (mode == 4 || mode == 5) {
        if (finalCrashed[slot]) return zarnApplication::getText("common_crashedShort");
        // Mode 5 measures from where the model first touched the ground, so the result is how far
        // it ended up from there; mode 4 measures from the site's spot. A distance of 1250 units
        // is shown as 12.5m.
        simDynamicMath::vec3 centre = touchdownPoint;
        if (mode == 4) centre = siteSpot().position;
        std::snprintf(text, sizeof text, "%0.1fm", horizontalDistance(finalPosition[slot], centre) / 100.0f);
        return text;
    }
    return std::to_string(scores[slot]);
}

void zarnCompetition::setRoundLength(const char* key) {
    const float length = roundLengthOf(option(key));
    if (length >= 0) roundLength = length;
}

void zarnCompetition::update() {
    updateDeltaTime();
    step(getDeltaTime());
    // The panels beside it move (the recorder's panel opened, the window's size changed).
    placeScoreboard();
}

// Advances the round by dt milliseconds and does nothing in mode 0. Clients run it too, but leave
// before the decisions that belong to the host.
void zarnCompetition::step(double dt) {
    if (mode == 0) return;
    // Comes before the pause test, so a newly chosen mode is set up even while the simulation is
    // paused.
    if (roundState == 0) restart();
    if (isPausedOrHeld()) return;
    const bool pureClient = inSession() && !isHosting();
    if (roundState == 1) {
        // Offline the models are held for the whole countdown, so the hold is renewed on each
        // call. In a session physics goes on.
        if (!inSession()) holdPhysics();
        countdownClock += float(dt);
        if (hasElement("label_roundTime")) setLabel("label_roundTime", "Round starting...");
        if (countdownClock < countdownMs) return;
        countdownClock = 0;
        // The step that ends the countdown goes on into the running round, so roundElapsed becomes
        // dt within this same call.
        roundElapsed = 0;
        roundState = 2;
        if (mode == 1) {
            setRoundLength("balloonBursting_roundTime");
            // Points made during the countdown don't count.
            for (int32_t& s : scores) s = 0;
        } else if (mode == 6) {
            setRoundLength("bombDrop_roundTime");
            for (int32_t& s : scores) s = 0;
            // With the timer already at its limit, the first running step passes 30000 and picks a
            // target at once.
            bombTargetTimer = 30000;
        } else if (mode == 2) {
            setRoundLength("streamerCutting_roundTime");
        }
        if (isHosting()) sendCompetitionMode();
    }
    if (roundState != 2) {
        updateObjects(dt);
        return;
    }
    roundElapsed += float(dt);
    // The spawn clock waits while 20 balloons are live, so spawning resumes a second after one goes.
    if (int(balloons.size()) < maxBalloons) balloonSpawnTimer += float(dt);
    if (hasElement("label_roundTime")) {
        const bool timed = isTimedMode(mode);
        // A timed round counts down and stops at zero; the others count up.
        const float shown = timed ? std::max(0.0f, roundLength - roundElapsed) : roundElapsed;
        int hours = 0, minutes = 0, seconds = 0, ms = 0;
        utils::splitMilliseconds(shown, &hours, &minutes, &seconds, &ms);
        char text[256];
        // Hours are folded into the minutes: 3725000 ms is 1 h 2 min 5 s and is shown as 62:05.
        std::snprintf(text, sizeof text, "%s: %02d:%02d", zarnApplication::getText("common_roundTime").c_str(),
                      minutes + 60 * hours, seconds);
        setLabel("label_roundTime", text);
    }
    updateObjects(dt);
    // Spawning, targets and the end of the round come from the host. A client has moved its clocks
    // and objects above so that the display runs on between messages.
    if (pureClient) return;
    if (mode == 1 && balloonSpawnTimer > 1000 && int(balloons.size()) < maxBalloons) spawnBalloon();
    if (mode == 6) {
        bombTargetTimer += float(dt);
        if (bombTargetTimer > 30000) chooseBombTarget();
    }
    const pilotState first = pilot(0);
    // Set once per round, because after the first contact touchdownPoint is no longer the zero
    // vector.
    if (first.present && first.onGround && isNone(touchdownPoint)) touchdownPoint = first.position;
    // A limit of 0 means the round has none.
    if (roundLength != 0 && roundElapsed >= roundLength) {
        showScoreboard();
        return;
    }
    // The gliding and landing rounds depend on the model in slot 0 alone. It must stay on the
    // ground for more than 2 s, so a bounce doesn't end the round.
    if ((mode == 3 || mode == 4 || mode == 5) && (!first.present || first.crashed || first.groundMs > 2000))
        showScoreboard();
}

void zarnCompetition::spawnBalloon() {
    balloonSpawnTimer = 0;
    const int setting = option("balloonBursting_difficulty");
    int difficulty = 0;
    // The setting is an upper limit, not the difficulty itself: setting 1 draws 0 or 1, setting 2
    // draws 0, 1 or 2, and any other gives 0.
    if (setting == 1) difficulty = int(random() % 2);
    else if (setting == 2) difficulty = int(random() % 3);
    // The remainder is made signed before the subtraction, since an unsigned one would wrap. The
    // range is -2500 to 2500, both ends included.
    const float x = float(int(random() % 5001) - 2500);
    const float z = float(int(random() % 5001) - 2500);
    const simDynamicMath::vec3 position(x, 100, z);
    // A host only sends the balloon and doesn't add it here; createBalloon is the way a received
    // one enters the list.
    if (isHosting()) {
        zarnNetworkMessages::createBalloon message;
        message.difficulty = difficulty;
        message.position[0] = position.x;
        message.position[1] = position.y;
        message.position[2] = position.z;
        sendToAll(zarnNetworkMessages::write(message));
    } else {
        addBalloon(difficulty, position);
    }
}

void zarnCompetition::chooseBombTarget() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const float x = float(int(random() % 6001) - 3000);
        const float z = float(int(random() % 6001) - 3000);
        // Draws again when the point is within 1500 units of the origin: (1000, 1000) lies at
        // about 1414 and is refused, (1200, 1200) at about 1697 is taken. The 0.25 is the square
        // of the target's height of 0.5.
        if (std::sqrt(x * x + 0.25f + z * z) <= 1500) continue;
        if (isHosting()) {
            zarnNetworkMessages::bombTarget message;
            message.position[0] = x;
            message.position[1] = 0.5f;
            message.position[2] = z;
            sendToAll(zarnNetworkMessages::write(message));
        } else {
            bombTarget = simDynamicMath::vec3(x, 0.5f, z);
        }
        break;
    }
    // Reset even if no draw succeeded, so the old target then stays for another 30 s.
    bombTargetTimer = 0;
}

// Moves the balloons and bombs, and scores their hits. Finished ones are only marked in the loops
// and erased at the end, because erasing would invalidate the loop in progress.
void zarnCompetition::updateObjects(double dt) {
    for (balloon& b : balloons) {
        if (b.gone) continue;
        b.position.y += float(dt) * balloonRiseRate(b.difficulty);
        if (b.position.y > 1500) {
            b.gone = true;
            continue;
        }
        for (int slot = 0; slot < 8; ++slot) {
            const pilotState p = pilot(slot);
            if (!p.present) continue;
            const simDynamicMath::vec3 d = p.position - b.position;
            // Compares squares, so a hit is a distance under 100 units. Slots are tried in order
            // and the first hit ends the search, so one balloon scores for one pilot only.
            if (d.x * d.x + d.y * d.y + d.z * d.z >= 10000) continue;
            addScore(slot, balloonPoints(b.difficulty));
            playPop(b.position);
            b.gone = true;
            break;
        }
    }
    for (bomb& b : bombs) {
        if (b.gone) continue;
        // dt milliseconds take dt units per second off the speed, which is 1000 units, or 10 m,
        // per second squared. The next line multiplies by 0.001 because velocity is per second.
        b.velocity.y -= float(dt);
        b.position = b.position + b.velocity * float(0.001 * dt);
        if (b.position.y > 0) continue;
        const int difficulty = option("bombDrop_difficulty");
        // Measured against the target at the moment of impact, which may have changed since the
        // drop.
        const float d = horizontalDistance(b.position, bombTarget);
        if (d <= bombRingRadius(difficulty)) addScore(b.owner, bombPoints(d, difficulty));
        b.gone = true;
    }
    balloons.erase(std::remove_if(balloons.begin(), balloons.end(), [](const balloon& b) { return b.gone; }),
                   balloons.end());
    bombs.erase(std::remove_if(bombs.begin(), bombs.end(), [](const bomb& b) { return b.gone; }), bombs.end());
}

bool zarnCompetition::addBalloon(int difficulty, const simDynamicMath::vec3& position) {
    // Messages come in through here too. A NaN position would fail the distance test in
    // updateObjects and so count as a hit for the first pilot present.
    if (difficulty < 0 || difficulty > 2 || !finite(position)) {
        simLogLine("Competition: balloon refused (difficulty " + std::to_string(difficulty) + ")");
        return false;
    }
    // No more are live at once than a round spawns, whoever announces them.
    if (int(balloons.size()) >= maxBalloons) {
        simLogLine("Competition: balloon refused (" + std::to_string(maxBalloons) + " balloons are live)");
        return false;
    }
    balloon b;
    b.difficulty = difficulty;
    b.position = position;
    balloons.push_back(b);
    return true;
}

bool zarnCompetition::addBomb(int owner, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity) {
    // The owner is later used as a score slot. A NaN height would fail the above-ground test and
    // count as an impact at once.
    if (owner < 0 || owner > 7 || !finite(position) || !finite(velocity)) {
        simLogLine("Competition: bomb refused (owner slot " + std::to_string(owner) + ")");
        return false;
    }
    bomb b;
    b.owner = owner;
    b.position = position;
    b.velocity = velocity;
    bombs.push_back(b);
    return true;
}

void zarnCompetition::dropBomb(int owner, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity) {
    if (!inSession()) {
        addBomb(owner, position, velocity);
        return;
    }
    // In a session the drop goes to the host's server, which hands it to every member.
    if (owner < 0 || owner > 7 || !finite(position) || !finite(velocity)) return;
    // Nothing is added locally in a session; bombs from the network enter through createBomb.
    vxModelStateMessage message;
    message.id = vxModelStateMessage::competitionBomb;
    message.modelIndex = uint32_t(owner);
    const float values[6] = {position.x, position.y, position.z, velocity.x, velocity.y, velocity.z};
    for (int i = 0; i < 3; ++i) {
        message.position[i] = values[i];
        message.velocity[i] = values[3 + i];
    }
    sendToHost(vxModelStateMessages::write(message));
}

// Timed modes end at a limit, the others when the flight ends.
bool zarnCompetition::isTimedMode(int mode) { return mode == 1 || mode == 2 || mode == 6; }

// Has a side effect: a refusal is also posted as a message. The indoor rule is tested first, so at
// an indoor site it is the reason given, whatever the model.
bool zarnCompetition::isModelEligible(int category, int subClass) {
    if (mode == 0) return true;
    const char* refusal = nullptr;
    const int modelClass = zarnCompetitionProgram::modelClass(category, subClass);
    const bool fixedWing = modelClass == 1, glider = modelClass == 2, helicopter = modelClass == 0;
    if (mode >= 3 && isIndoorSite()) refusal = "This competition mode is not available in indoor flying sites";
    else if (mode == 2 && !fixedWing) refusal = "Only fixed-wing models can participate in Streamer Cutting";
    else if (mode == 3 && !glider) refusal = "Only gliders can participate in Thermal Gliding";
    else if (mode == 4 && !helicopter) refusal = "Only helicopter models can participate in Precise Autorotation";
    else if (mode == 5 && !fixedWing) refusal = "Only fixed-wing models can participate in Spot Landing";
    else if (mode == 6 && !fixedWing) refusal = "Only fixed-wing models can participate in Bomb Drop";
    if (!refusal) return true;
    postMessage(refusal);
    return false;
}

// Computes a start from the site's spot and its heading. It returns true only for the modes that
// have a start of their own; otherwise spot holds a plain copy of the site's spot.
bool zarnCompetition::startPositionFor(int mode, const vxFlyingSiteSpot& site, int pilot, int orientation,
                                       int initialHeight, vxFlyingSiteSpot& spot) {
    const float theta = site.angle1, s = std::sin(theta), c = std::cos(theta);
    const simVector3& p = site.position;
    spot = site;
    switch (mode) {
        case 4: {
            const bool behind = orientation == 1 || orientation == 3;
            const float sign = behind ? -1.0f : 1.0f;
            // 75 m from the spot along its heading, or the same distance the other way, and 40 m
            // up. With heading 0 and orientation 0 this adds 4000 to y and 7500 to z.
            spot.position = simVector3(p.x + sign * 7500 * s, p.y + 4000, p.z + sign * 7500 * c);
            const bool turned = orientation == 0 || orientation == 3;
            spot.angle1 = turned ? theta + pi : theta;
            spot.angle2 = orientation >= 2 ? 2.966972f : 0.1745278f;
            return true;
        }
        case 3: {
            const int h = initialHeight < 0 || initialHeight > 2 ? 0 : initialHeight;
            // Pilots start side by side, 600 units apart, and the height option picks a level:
            // pilot 2 at height option 1 starts at (1200, 10000, 5000).
            spot.position = simVector3(600.0f * float(pilot), 5000.0f * float(h + 1), 5000.0f);
            spot.angle1 = spot.angle2 = 0;
            return true;
        }
        case 5:
            spot.position = simVector3(p.x + 15000 * s, p.y + 2000, p.z + 15000 * c);
            spot.angle1 = theta + pi;
            spot.angle2 = site.angle2;
            return true;
        default: return false;
    }
}

bool zarnCompetition::getStartPosition(vxFlyingSiteSpot& spot, int kind, int pilotIndex) {
    (void)kind;
    return startPositionFor(mode, siteSpot(), pilotIndex, option("preciseAutorotation_orientation"),
                            option("thermalGliding_initialHeight"), spot);
}

// Holds the full state of the round, so that a receiver can replace its own instead of applying
// changes.
zarnNetworkMessages::updateCompetitionMode zarnCompetition::currentSettings() {
    zarnNetworkMessages::updateCompetitionMode m;
    m.mode = mode;
    m.roundState = roundState;
    m.roundElapsedMs = roundElapsed;
    m.countdownMs = countdownClock;
    m.roundLengthMs = roundLength;
    for (int i = 0; i < 8; ++i) m.scores[i] = scores[i];
    return m;
}

void zarnCompetition::sendCompetitionMode() {
    // Lets callers such as onCut send without asking first whether this machine hosts.
    if (!isHosting()) return;
    sendToAll(zarnNetworkMessages::write(currentSettings()));
}

// Describes the live balloons in the same message as a new spawn, with their present heights, so
// createBalloon can take them up as they are.
std::vector<zarnNetworkMessages::createBalloon> zarnCompetition::liveBalloons() {
    std::vector<zarnNetworkMessages::createBalloon> out;
    if (mode != 1) return out;
    for (const balloon& b : balloons) {
        zarnNetworkMessages::createBalloon m;
        m.difficulty = b.difficulty;
        m.position[0] = b.position.x;
        m.position[1] = b.position.y;
        m.position[2] = b.position.z;
        out.push_back(m);
    }
    return out;
}

int zarnCompetition::layoutMode() { return zarnLayoutMode::current() ? zarnLayoutMode::current()->getMode() : 0; }

// Message 94 from the host: the mode is stored, the site's flags stay as they are.
void zarnCompetition::setLayoutMode(int newMode) {
    if (zarnLayoutMode* l = zarnLayoutMode::current()) l->set(newMode);
}

void zarnCompetition::applySettings(const zarnNetworkMessages::updateCompetitionMode& m) {
    applyNetworkSettings(m.mode, m.roundState, m.countdownMs, m.roundElapsedMs, m.roundLengthMs, m.scores);
}

void zarnCompetition::applyNetworkSettings(int newMode, int newState, float countdown, float elapsed, float length,
                                           const int32_t newScores[8]) {
    // A host is the authority and never takes over settings from others.
    if (isHosting()) return;
    // The host's state is taken over only whole and sound: a round never has a negative or
    // non-finite clock or a negative score.
    bool valid = newMode >= 0 && newMode <= 6 && newState >= 0 && newState <= 3;
    for (float t : {countdown, elapsed, length}) valid = valid && std::isfinite(t) && t >= 0;
    for (int i = 0; valid && i < 8; ++i) valid = newScores[i] >= 0;
    if (!valid) {
        simLogLine("Competition: settings from the host refused (mode " + std::to_string(newMode) + ", round state " +
                   std::to_string(newState) + ")");
        return;
    }
    // The clocks are held to what the mode allows: the countdown to its 3 s, a time limit to the
    // longest round option (none in the modes without one), and the running clock to the limit,
    // or to a day in a round that ends only on landing.
    const float sentCountdown = countdown, sentElapsed = elapsed, sentLength = length;
    countdown = std::min(countdown, countdownMs);
    length = isTimedMode(newMode) ? std::min(length, longestRoundMs) : 0.0f;
    // With a limit of 60000 ms and the 3 s countdown as allowance, elapsed is held to 63000.
    elapsed = std::min(elapsed, length > 0 ? length + countdownMs : longestOpenRoundMs);
    if (countdown != sentCountdown || elapsed != sentElapsed || length != sentLength)
        simLogLine(utils::format("Competition: round clocks from the host bounded (countdown %.0f ms, round %.0f ms, "
                                 "limit %.0f ms in mode %d)",
                                 double(sentCountdown), double(sentElapsed), double(sentLength), newMode));
    mode = newMode;
    roundState = newState;
    countdownClock = countdown;
    roundElapsed = elapsed;
    roundLength = length;
    for (int i = 0; i < 8; ++i) scores[i] = newScores[i];
    if (mode == 0) destroyCollection("dialog_roundTimer");
    if (mode == 0 || roundState == 1) {
        if (hasElement("dialog_scoreboard")) destroyCollection("dialog_scoreboard");
        clearObjects();
    }
    // Comes after the scores are stored, because the rows are made from them. Repeated messages
    // leave an open scoreboard alone, so its snapshot isn't taken again.
    if (roundState == 3 && !hasElement("dialog_scoreboard")) showScoreboard();
    // Brings up the round timer if this client doesn't have it yet.
    if (mode != 0 && !hasElement("dialog_roundTimer")) runScript("GUI/scripts/competition", "roundTimerToolbar.sim");
}

void zarnCompetition::createBalloon(const zarnNetworkMessages::createBalloon& message) {
    addBalloon(message.difficulty,
               simDynamicMath::vec3(message.position[0], message.position[1], message.position[2]));
}

void zarnCompetition::createBomb(int pilotSlot, const float position[3], const float velocity[3]) {
    addBomb(pilotSlot, simDynamicMath::vec3(position[0], position[1], position[2]),
            simDynamicMath::vec3(velocity[0], velocity[1], velocity[2]));
}

void zarnCompetition::setBombTarget(const float position[3]) {
    const simDynamicMath::vec3 target(position[0], position[1], position[2]);
    // With a non-finite target each distance to it would be NaN, and no bomb could score until the
    // next one came.
    if (!finite(target)) {
        simLogLine("Competition: bomb target refused");
        return;
    }
    bombTarget = target;
}

// The program's defaults.

zarnCompetition::pilotState zarnCompetition::pilot(int slot) const {
    pilotState p;
    zarnObject* model = zarnModelHost::current().getModel(slot);
    if (!model) return p;
    p.present = true;
    p.position = model->getPosition();
    p.onGround = model->inContact;
    p.crashed = model->crashed;
    p.modelName = model->modelSelection.modelName;
    // Time since ground contact began, and 0 in the air, so the 2 s test in step starts afresh
    // with each contact.
    p.groundMs = model->inContact ? model->stopwatches[zarnObject::contactWatch].getElapsed() : 0;
    return p;
}

double zarnCompetition::simulatedTimeOf(int slot) const {
    zarnObject* model = zarnModelHost::current().getModel(slot);
    return model ? model->stopwatches[zarnObject::runningWatch].getElapsed() : 0;
}

// A hook that isn't set counts as no, so without network services this is offline play.
bool zarnCompetition::isHosting() const { return g_zarnServices.isSessionHost && g_zarnServices.isSessionHost(); }

// True for the host as well; together with isHosting it singles out a pure client.
bool zarnCompetition::inSession() const {
    return isHosting() || (g_zarnServices.isSessionClient && g_zarnServices.isSessionClient());
}

void zarnCompetition::sendToHost(const std::vector<uint8_t>& bytes) {
    if (g_zarnServices.sendSessionMessage) g_zarnServices.sendSessionMessage(bytes);
}

void zarnCompetition::setSessionType(const std::string& text) {
    zarnNetworkServer* server = g_zarnNetwork ? g_zarnNetwork->getServer() : nullptr;
    if (!server) return;
    server->info.sessionType = text;
    server->updateSessionInfo();
    // The type is written both to the server's own session info and, if there is a master client,
    // to its rules, so the two agree.
    if (g_zarnNetwork->masterClient) g_zarnNetwork->masterClient->setRule("Session Type", text);
}

void zarnCompetition::sendToAll(const std::vector<uint8_t>& bytes) {
    if (g_zarnNetwork && g_zarnNetwork->getServer()) g_zarnNetwork->getServer()->sendToAll(bytes);
}

int zarnCompetition::option(const std::string& key) const { return zarnCompetitionProgram::option(key); }

uint32_t zarnCompetition::random() { return uint32_t(platformRandom::next()); }

bool zarnCompetition::isPausedOrHeld() const { return zarnModelHost::current().isPausedOrHeld(); }

void zarnCompetition::holdPhysics() {
    if (g_dynamics) g_dynamics->skipStep = true;
}

void zarnCompetition::destroyAllModels() { zarnCompetitionProgram::destroyAllModels(); }

void zarnCompetition::postMessage(const std::string& text) { zarnCompetitionProgram::postMessage(text); }

bool zarnCompetition::isIndoorSite() const { return zarnCompetitionProgram::isIndoorSite(); }

vxFlyingSiteSpot zarnCompetition::siteSpot() const { return zarnCompetitionProgram::siteSpot(); }

void zarnCompetition::playPop(const simDynamicMath::vec3& position) {
    auto* sound = g_resources ? dynamic_cast<simSoundeffect*>(g_resources->getResource("balloon_pop.wav", false)) : nullptr;
    if (sound) sound->play(false, 95, 100, position, simVector3(0, 0, 0), nullptr);
}

// Empty when there is no pilot list or no pilot in that slot.
std::string zarnCompetition::sessionPilotName(int slot) const {
    if (g_zarnServices.sessionPilots)
        for (const zarnSessionPilot& p : g_zarnServices.sessionPilots())
            if (p.slot == slot) return p.name;
    return std::string();
}

void zarnCompetition::fillScoreTable(const std::vector<scoreRow>& rows) {
    // Adds its two columns on each call, so it expects a table fresh from the script.
    auto* table = dynamic_cast<simGuiTable*>(g_guiManager ? g_guiManager->getElement("table_scores") : nullptr);
    if (!table || !g_resources) return;
    simGuiTableColumn* pilots = table->addColumn(new simGuiTableColumn("Pilot", 230, table));
    simGuiTableColumn* results = table->addColumn(new simGuiTableColumn("Score", 75, table));
    // The cells belong to the table's collection and to the dialog the table is in.
    const std::string previousCollection = g_resources->getCurrentCollection();
    simGuiElement* previousForm = g_guiManager->currentDialogForm;
    g_resources->setCurrentCollection(table->collectionName());
    g_guiManager->currentDialogForm = table->getParent();
    for (const scoreRow& row : rows) {
        const char* font = row.bold ? "simGuiFontId_bold" : "simGuiFontId_main";
        pilots->addElement(new simGuiTableElement(new simGuiLabel("label_PlayerID", 0, 0, 170, 20, font, row.pilot, "left"),
                                                  30, pilots));
        results->addElement(new simGuiTableElement(
            new simGuiLabel("label_playerScore", 0, 0, 100, 20, font, row.result, "left"), 30, results));
    }
    // The current collection and dialog are global state; left changed, elements created later
    // would land in the score table's.
    g_resources->setCurrentCollection(previousCollection);
    g_guiManager->currentDialogForm = previousForm;
}

bool zarnCompetition::hasElement(const std::string& name) const { return zarnCompetitionProgram::hasElement(name); }

void zarnCompetition::setLabel(const std::string& name, const std::string& text) {
    zarnCompetitionProgram::setLabel(name, text);
}

void zarnCompetition::destroyCollection(const std::string& name) { zarnCompetitionProgram::destroyCollection(name); }

void zarnCompetition::runScript(const std::string& folder, const std::string& file) {
    zarnCompetitionProgram::runScript(folder, file);
}
