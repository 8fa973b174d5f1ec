/*
 * Holds the active training mode and derives from it the toolbar to open, the models allowed and
 * the place where they start. getStartPosition reads the stored options afresh on each call, so a
 * changed option counts from the next start, which restartModels brings about by removing the
 * models. The start rules are in a static function that gets the options and the site's spot as
 * arguments; the virtual methods at the end pass the other work on to zarnCompetitionProgram.
 */
#include "app/competition/zarnTrainingMode.h"

#include <cmath>

#include "app/competition/zarnCompetition.h"
#include "app/competition/zarnCompetitionProgram.h"
#include "engine/core/simConsole.h"

namespace {
zarnTrainingMode* g_trainingMode = nullptr;
// Indexed by mode, so its five entries must agree with the 0 to 4 range that setMode accepts. Mode
// 0 opens no toolbar.
const char* const trainingToolbarOf[5] = {nullptr, "hoverTraining.sim", "autorotationTraining.sim", "torqueTraining.sim",
                                  "landingTraining.sim"};
}  // namespace

zarnTrainingMode::zarnTrainingMode() { g_trainingMode = this; }
zarnTrainingMode::~zarnTrainingMode() {
    if (g_trainingMode == this) g_trainingMode = nullptr;
}
zarnTrainingMode* zarnTrainingMode::current() { return g_trainingMode; }

void zarnTrainingMode::setMode(int newMode) {
    if (newMode < 0 || newMode > 4) {
        simLogLine("Training: mode " + std::to_string(newMode) + " refused");
        return;
    }
    if (newMode == mode) return;
    mode = newMode;
    // The old toolbar is removed on every change, also when going straight from one mode to
    // another. Removing the models is done here only on the return to mode 0.
    destroyCollection("currentTrainingToolbarCollection");
    if (mode == 0) destroyAllModels();
    else runScript("GUI/scripts/training", trainingToolbarOf[mode]);
}

void zarnTrainingMode::restartModels() {
    if (mode != 0) destroyAllModels();
}

// This is not a silent query: each refusal also posts its message. The indoor check comes first,
// so a fixed-wing model in autorotation training at an indoor site is told about the site and not
// about its class. As the messages show, class 0 is a helicopter and class 1 a fixed-wing model.
bool zarnTrainingMode::isModelEligible(int category, int subClass) {
    if (mode == 0) return true;
    const int modelClass = zarnCompetitionProgram::modelClass(category, subClass);
    const char* refusal = nullptr;
    if ((mode == 2 || mode == 4) && isIndoorSite()) refusal = "This training mode is not available in indoor flying sites";
    else if (mode == 1 && modelClass != 0) refusal = "Only helicopter models can be used with Hover Training";
    else if (mode == 3 && modelClass != 1) refusal = "Only fixed-wing models can be used with Torque Training";
    else if (mode == 2 && modelClass != 0) refusal = "Only helicopter models can be used with Autorotation Training";
    else if (mode == 4 && modelClass != 1) refusal = "Only fixed-wing models can be used with Landing Training";
    if (!refusal) return true;
    postMessage(refusal);
    return false;
}

bool zarnTrainingMode::startPositionFor(int mode, const setup& o, const vxFlyingSiteSpot& site, vxFlyingSiteSpot& spot) {
    // Unit directions as x and z: +z, -z, +x, -x.
    static const float sides[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    spot = site;
    const float theta = site.angle1;
    switch (mode) {
        case 1: {
            // The mask keeps the index inside the table for whatever number is stored: 5 becomes
            // 1.
            const int side = o.hoverOrientation & 3;
            // Measured from the world origin and not from the site's spot: side 2 gives (600, 100,
            // 0).
            spot.position = simVector3(600 * sides[side][0], 100, 600 * sides[side][1]);
            spot.angle1 = spot.angle2 = o.hoverInverted ? 3.1415f : 0.0f;
            return true;
        }
        case 3: {
            const int side = o.torqueOrientation & 3;
            spot.position = simVector3(700 * sides[side][0], 200, 700 * sides[side][1]);
            spot.angle1 = 0;
            spot.angle2 = -1.57075f;
            return true;
        }
        // Uses the start rule of competition mode 4, the precise autorotation, passing only the
        // orientation from the training options.
        case 2: return zarnCompetition::startPositionFor(4, site, 0, o.autoOrientation, 0, spot);
        case 4: {
            // An unlisted distance option gives 12500, an unlisted height option 2000. With theta
            // 0, distance 1 and height 0 the model starts 15000 along z from the spot and 1500
            // above it; adding half a turn to theta points it back at the spot.
            const float s = o.landingDistance == 1 ? 15000.0f : o.landingDistance == 2 ? 20000.0f : 12500.0f;
            const float h = o.landingHeight == 0 ? 1500.0f : o.landingHeight == 2 ? 2500.0f : 2000.0f;
            spot.position = simVector3(site.position.x + s * std::sin(theta), site.position.y + h,
                                       site.position.z + s * std::cos(theta));
            spot.angle1 = theta + 3.1415f;
            spot.angle2 = site.angle2;
            return true;
        }
        // Mode 0 ends here, with the site's spot already copied into spot.
        default: return false;
    }
}

bool zarnTrainingMode::getStartPosition(vxFlyingSiteSpot& spot, int kind, int pilot) {
    (void)kind;
    (void)pilot;
    setup o;
    o.hoverOrientation = option("default_training_hover_startOrient");
    o.hoverInverted = option("default_training_hover_inverted");
    o.autoOrientation = option("default_training_auto_startOrient");
    o.torqueOrientation = option("default_training_torque_startOrient");
    o.landingDistance = option("default_training_landing_startDistance");
    o.landingHeight = option("default_training_landing_startHeight");
    return startPositionFor(mode, o, siteSpot(), spot);
}

int zarnTrainingMode::option(const std::string& key) const { return zarnCompetitionProgram::option(key); }
bool zarnTrainingMode::isIndoorSite() const { return zarnCompetitionProgram::isIndoorSite(); }
vxFlyingSiteSpot zarnTrainingMode::siteSpot() const { return zarnCompetitionProgram::siteSpot(); }
void zarnTrainingMode::postMessage(const std::string& text) { zarnCompetitionProgram::postMessage(text); }
void zarnTrainingMode::destroyAllModels() { zarnCompetitionProgram::destroyAllModels(); }
void zarnTrainingMode::destroyCollection(const std::string& name) { zarnCompetitionProgram::destroyCollection(name); }
void zarnTrainingMode::runScript(const std::string& folder, const std::string& file) {
    zarnCompetitionProgram::runScript(folder, file);
}
