#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/core/zarnViewLayout.h"
#include "app/multiplayer/zarnNetworkCompetitions.h"
#include "app/site/vxFlyingSiteSpot.h"
#include "engine/core/simBoundingBox.h"
#include "engine/core/simUpdateObject.h"
#include "engine/physics/simDynamicMath.h"

// The one competition of the simulator: the mode (0 none, 1 balloon bursting, 2 streamer
// cutting, 3 thermal gliding, 4 precise autorotation, 5 spot landing, 6 bomb drop), the round
// (0 idle, 1 countdown, 2 running, 3 finished), the scores of the eight player slots, the live
// balloons and bombs and the bomb target. In a session the host decides: it sends the state
// (95), new balloons (102), bombs (103) and bomb targets (104); a pure client follows them.
//
// What the round reads of and does to the program goes through the protected operations
// below, which the program's defaults fill from the application and tests replace.
class zarnCompetition : public simUpdateObject, public zarnNetworkCompetitions {
public:
    struct balloon {
        int difficulty = 0;
        simDynamicMath::vec3 position;
        bool gone = false;
    };
    struct bomb {
        int owner = 0;
        simDynamicMath::vec3 position, velocity;
        bool gone = false;
    };
    // What the round needs to know of the model in a player slot.
    struct pilotState {
        bool present = false;
        simDynamicMath::vec3 position;
        bool onGround = false;
        bool crashed = false;
        double groundMs = 0;  // time on the ground since the last contact began
        std::string modelName;
    };
    // One row of the scoreboard: the pilot, the result, and whether it is the leader's (bold).
    struct scoreRow {
        int slot = 0;
        std::string pilot, result;
        bool bold = false;
    };

    static constexpr int maxBalloons = 20;
    static constexpr float countdownMs = 3000;
    // The longest round time option, and the longest a round without a limit is followed on a
    // client (a day).
    static constexpr float longestRoundMs = 300000;
    static constexpr float longestOpenRoundMs = 86400000;

    explicit zarnCompetition(bool registerObject = true);
    ~zarnCompetition() override;
    static zarnCompetition* current();

    void update() override;
    std::string getTypeName() const override { return "zarnCompetition"; }
    // One round step of dt simulation milliseconds (update computes dt and calls it).
    void step(double dt);

    void setMode(int mode);
    void restart();
    void showScoreboard();
    // The scoreboard in the middle of the window, or, where it would cover a docked panel (the
    // mode's toolbar, whose settings the pilot may change before he plays again; the
    // recorder's panel), below or beside those panels where it fits inside the window.
    void placeScoreboard();
    void clearObjects();
    void applyNetworkSettings(int mode, int roundState, float countdownClock, float roundElapsed, float roundLength,
                              const int32_t scores[8]);
    // Message 95 to every member when hosting; nothing otherwise.
    void sendCompetitionMode();

    int getMode() const { return mode; }
    int getRoundState() const { return roundState; }
    int getScore(int slot) const { return slot >= 0 && slot < 8 ? scores[slot] : 0; }
    // Adds points to a slot, never leaving it below 0; a slot outside 0-7 is refused.
    void addScore(int slot, int points);
    int getLeader() const;
    float getRoundElapsed() const { return roundElapsed; }
    float getRoundLength() const { return roundLength; }
    float getCountdownClock() const { return countdownClock; }
    const simDynamicMath::vec3& getBombTarget() const { return bombTarget; }
    const simDynamicMath::vec3& getTouchdownPoint() const { return touchdownPoint; }
    const std::vector<balloon>& getBalloons() const { return balloons; }
    const std::vector<bomb>& getBombs() const { return bombs; }

    // Whether a model of that category and sub-class may fly the mode (posts the refusal).
    bool isModelEligible(int category, int subClass);
    // The start spot of the pilot in the mode; false when the mode uses the site's default.
    bool getStartPosition(vxFlyingSiteSpot& spot, int kind, int pilot);
    // The start spot of the mode from the site's "spot" (the rules without the site).
    static bool startPositionFor(int mode, const vxFlyingSiteSpot& siteSpot, int pilot, int orientation,
                                 int initialHeight, vxFlyingSiteSpot& spot);
    // The text of a distance or time result: "%0.1fm", "mm:ss", or the crashed text.
    std::string resultText(int slot) const;

    // The rows of the scoreboard, one per slot holding a model at the end of the round.
    std::vector<scoreRow> scoreboardRows() const;

    // Balloons and bombs; a bad difficulty or owner, or a non-finite vector, is refused.
    bool addBalloon(int difficulty, const simDynamicMath::vec3& position);
    bool addBomb(int owner, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity);
    // A model's drop: message 103 when hosting, the bomb itself outside a session.
    void dropBomb(int owner, const simDynamicMath::vec3& position, const simDynamicMath::vec3& velocity);
    // The points of a bomb landing at that horizontal distance from the target.
    static int bombPoints(float distance, int difficulty);
    static float bombRingRadius(int difficulty);
    static int balloonPoints(int difficulty) { return 10 * (difficulty + 1); }
    static float balloonRiseRate(int difficulty);
    // 60000, 180000 or 300000 ms for the option's 0, 1 or 2; -1 for any other value.
    static float roundLengthOf(int option);
    // Balloon bursting, streamer cutting and bomb drop end by time; the others on landing.
    static bool isTimedMode(int mode);

    // Drawing: the balloons and bombs in the colour pass and into the shadow map, their boxes
    // among the shadow casters, the mode's ground markings and the overlay of the 3-D view
    // (countdown, bomb-target indicator, score). Nothing in mode 0.
    void renderObjects();
    void renderShadowCasters();
    void updateForModel(std::vector<const simBoundingBox*>& boxes);
    void renderMarkers();
    void drawScoreOverlay();
    // What the competition and the training show over the view, for the view's placement: the
    // mode's toolbars (one placed with the others, or where the pilot dragged it), each pilot's
    // score box and the round's countdown; and where it put the toolbars.
    void reportToLayout(zarnViewLayout::scene& scene);
    static void placeToolbars(const zarnViewLayout& layout);
    // Each pilot's score box at its own place (125 x 32, centred 100 pixels above the bottom of
    // his view): the local pilot's in a session, else each pilot's with a model in his view.
    void forEachScoreBox(float w, float h,
                         const std::function<void(int slot, int view, const zarnViewLayout::box&)>& each);

    // The session's side (zarnNetworkCompetitions).
    zarnNetworkMessages::updateCompetitionMode currentSettings() override;
    std::vector<zarnNetworkMessages::createBalloon> liveBalloons() override;
    int layoutMode() override;
    void setLayoutMode(int mode) override;
    void applySettings(const zarnNetworkMessages::updateCompetitionMode& settings) override;
    void createBalloon(const zarnNetworkMessages::createBalloon& message) override;
    void createBomb(int pilotSlot, const float position[3], const float velocity[3]) override;
    void setBombTarget(const float position[3]) override;

protected:
    virtual pilotState pilot(int slot) const;
    virtual bool isHosting() const;
    virtual bool inSession() const;
    virtual void sendToAll(const std::vector<uint8_t>& bytes);
    // The hosted session's type text, republished (and given to the master server).
    virtual void setSessionType(const std::string& text);
    virtual void sendToHost(const std::vector<uint8_t>& bytes);
    virtual int option(const std::string& key) const;
    virtual bool isPausedOrHeld() const;
    virtual void holdPhysics();
    virtual void destroyAllModels();
    virtual void postMessage(const std::string& text);
    virtual bool isIndoorSite() const;
    virtual vxFlyingSiteSpot siteSpot() const;
    virtual void playPop(const simDynamicMath::vec3& position);
    virtual double simulatedTimeOf(int slot) const;
    // GUI: whether an element exists, setting a label, destroying a collection, running a script.
    virtual bool hasElement(const std::string& name) const;
    virtual void setLabel(const std::string& name, const std::string& text);
    virtual void destroyCollection(const std::string& name);
    virtual void runScript(const std::string& folder, const std::string& file);
    // The session pilot's name of a slot (empty outside a session); the table "table_scores" filled.
    virtual std::string sessionPilotName(int slot) const;
    virtual void fillScoreTable(const std::vector<scoreRow>& rows);

    // The program's generator, seeded at start-up (tests seed it).
    virtual uint32_t random();

private:
    void updateObjects(double dt);
    void spawnBalloon();
    void chooseBombTarget();
    void setRoundLength(const char* key);

    int mode = 0, roundState = 0;
    std::vector<simBoundingBox> casterBoxes;
    int32_t scores[8] = {};
    float countdownClock = 0, roundElapsed = 0, roundLength = 0;
    float balloonSpawnTimer = 0, bombTargetTimer = 0;
    simDynamicMath::vec3 touchdownPoint, bombTarget;
    double finalTime[8] = {};
    bool finalCrashed[8] = {}, finalPresent[8] = {};
    std::string finalModel[8];
    simDynamicMath::vec3 finalPosition[8];
    std::vector<balloon> balloons;
    std::vector<bomb> bombs;
};

// Installs the competitions in the program: the competition among the in-flight systems, the
// per-frame update, the model and site hosts' competition entries.
void installCompetitionServices();
