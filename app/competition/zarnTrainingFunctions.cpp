/*
 * Copies values between the toolbar controls and the stored options, driven by one table that ties
 * each control to a family, a mode and an option key. The script handlers at the end are thin:
 * each calls initDialog, changeDialog or one program method with its family or mode built in.
 * Access to the GUI, the options and the modes goes through the program interface, whose own
 * methods act on the running application and which setProgram can replace.
 */
#include "app/competition/zarnTrainingFunctions.h"

#include <cmath>

#include "app/competition/zarnCompetition.h"
#include "app/competition/zarnCompetitionProgram.h"
#include "app/competition/zarnTrainingMode.h"
#include "app/core/zarnApplicationServices.h"
#include "engine/core/simScriptFunction.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"

namespace zarnTrainingFunctions {

namespace {

program g_defaultProgram;
program* g_program = nullptr;

// Looked up on each use, so a call to setProgram takes effect from the next handler on.
program& current() { return g_program ? *g_program : g_defaultProgram; }

}  // namespace

// The same mode number occurs in both families (1 is hover training and also balloon bursting), so
// a lookup must compare kind and mode together. Rows of one mode must name the same dialog,
// because changeDialog keeps the name from the last matching row. A mode without rows, such as 0,
// gives both functions nothing to copy.
const std::vector<control>& controls() {
    static const std::vector<control> table = {
        {training, 1, "dialog_hoverTraining", "check_inverted", "default_training_hover_inverted"},
        {training, 1, "dialog_hoverTraining", "combo_startOrient", "default_training_hover_startOrient"},
        {training, 1, "dialog_hoverTraining", "combo_startSetup", "default_training_hover_setup"},
        {training, 3, "dialog_torqueTraining", "combo_startOrient", "default_training_torque_startOrient"},
        {training, 3, "dialog_torqueTraining", "combo_startSetup", "default_training_torque_setup"},
        {training, 2, "dialog_autorotationTraining", "combo_startOrient", "default_training_auto_startOrient"},
        {training, 2, "dialog_autorotationTraining", "combo_startHeight", "default_training_auto_startHeight"},
        {training, 4, "dialog_landingTraining", "combo_startHeight", "default_training_landing_startHeight"},
        {training, 4, "dialog_landingTraining", "combo_startDistance", "default_training_landing_startDistance"},
        {competition, 1, "dialog_balloonBurstingToolbar", "combo_difficulty", "balloonBursting_difficulty"},
        {competition, 1, "dialog_balloonBurstingToolbar", "combo_roundTime", "balloonBursting_roundTime"},
        {competition, 6, "dialog_bombDropToolbar", "combo_difficulty", "bombDrop_difficulty"},
        {competition, 6, "dialog_bombDropToolbar", "combo_roundTime", "bombDrop_roundTime"},
        {competition, 2, "dialog_streamerCuttingToolbar", "combo_streamerLength", "streamerCutting_streamerLength"},
        {competition, 2, "dialog_streamerCuttingToolbar", "combo_roundTime", "streamerCutting_roundTime"},
        {competition, 4, "dialog_preciseAutorotationToolbar", "combo_orientation", "preciseAutorotation_orientation"},
        {competition, 4, "dialog_preciseAutorotationToolbar", "combo_startHeight", "preciseAutorotation_height"},
        {competition, 3, "dialog_thermalGlidingToolbar", "combo_initialHeight", "thermalGliding_initialHeight"},
    };
    return table;
}

// Only the pointer is kept: the caller still owns the program and must keep it alive until it is
// replaced.
void setProgram(program* p) { g_program = p; }

// The mode is the active one, not an argument, so it has to be set before the dialog's script asks
// for its values. zarnTrainingMode::setMode keeps to this by storing the mode before it runs the
// toolbar script.
void initDialog(family kind) {
    program& p = current();
    const int mode = p.currentMode(kind);
    for (const control& c : controls())
        if (c.kind == kind && c.mode == mode && p.hasElement(c.element))
            p.setElementValue(c.element, float(p.option(c.key)));
}

void changeDialog(family kind, int mode) {
    program& p = current();
    if (!p.hasFlyingSite()) return;
    const char* dialog = nullptr;
    for (const control& c : controls())
        if (c.kind == kind && c.mode == mode) dialog = c.dialog;
    // Element names repeat between dialogs: combo_startOrient occurs in three of them. The dialog
    // itself must therefore exist before a control of that name is read as this mode's.
    if (!dialog || !p.hasElement(dialog)) return;
    for (const control& c : controls()) {
        if (c.kind != kind || c.mode != mode || !p.hasElement(c.element)) continue;
        const float value = p.elementValue(c.element);
        // A control's value is an index or a state: a value no int holds is not stored.
        if (std::isfinite(value) && std::fabs(value) < 1e6f) p.setOption(c.key, int(value));
    }
    // The restart comes last, so that the new start is worked out from the options just stored.
    if (kind == training) p.restartTraining();
    else p.restartCompetition();
}

// The running program.

bool program::hasFlyingSite() { return g_zarnServices.hasFlyingSite && g_zarnServices.hasFlyingSite(); }

int program::currentMode(family kind) {
    if (kind == training) return zarnTrainingMode::current() ? zarnTrainingMode::current()->getMode() : 0;
    return zarnCompetition::current() ? zarnCompetition::current()->getMode() : 0;
}

bool program::hasElement(const std::string& name) { return guiElement(name) != nullptr; }

// The 0 for a missing element looks like a real value, so changeDialog asks hasElement first.
float program::elementValue(const std::string& name) {
    simGuiElement* e = guiElement(name);
    return e ? e->getValue() : 0.0f;
}

void program::setElementValue(const std::string& name, float value) {
    if (simGuiElement* e = guiElement(name)) e->setValue(value);
}

int program::option(const std::string& key) { return zarnCompetitionProgram::option(key); }

void program::setOption(const std::string& key, int value) { zarnCompetitionProgram::setOption(key, value); }

// Removes the models and keeps the mode; in mode 0 restartModels does nothing.
void program::restartTraining() {
    if (zarnTrainingMode* t = zarnTrainingMode::current()) t->restartModels();
}

void program::restartCompetition() {
    if (zarnCompetition* c = zarnCompetition::current()) c->restart();
}

void program::setCompetitionMode(int mode) {
    if (zarnCompetition* c = zarnCompetition::current()) c->setMode(mode);
}

}  // namespace zarnTrainingFunctions

namespace {

using namespace zarnTrainingFunctions;

// The family is a template argument because the table below holds plain function pointers, which
// carry no data of their own. The returned 0 tells Lua that there are no results.
template <family kind>
int initMode(lua_State*) {
    initDialog(kind);
    return 0;
}

// The mode numbers given in the table below must match those in controls(): 3 is torque and 2 is
// autorotation.
template <family kind, int mode>
int changeMode(lua_State*) {
    changeDialog(kind, mode);
    return 0;
}

// Playing again keeps the competition's mode, while the finished button sets it to 0.
int scoreboardPlayAgain(lua_State*) {
    current().restartCompetition();
    return 0;
}

int scoreboardFinished(lua_State*) {
    current().setCompetitionMode(0);
    return 0;
}

// Every handler ignores its script arguments.
const simScriptFunction trainingFunctions[] = {
    {"func_init_trainingMode", &initMode<training>, 0},
    {"func_changeHoverTraining", &changeMode<training, 1>, 0},
    {"func_changeTorqueTraining", &changeMode<training, 3>, 0},
    {"func_changeAutorotationTraining", &changeMode<training, 2>, 0},
    {"func_changeLandingTraining", &changeMode<training, 4>, 0},
    {"func_init_competitionMode", &initMode<competition>, 0},
    {"func_changeBalloonBursting", &changeMode<competition, 1>, 0},
    {"func_changeBombDrop", &changeMode<competition, 6>, 0},
    {"func_changeStreamerCutting", &changeMode<competition, 2>, 0},
    {"func_changeThermalGliding", &changeMode<competition, 3>, 0},
    {"func_changePreciseAutorotation", &changeMode<competition, 4>, 0},
    {"func_scoreboard_playAgain", &scoreboardPlayAgain, 0},
    {"func_scoreboard_finished", &scoreboardFinished, 0},
};

}  // namespace

void registerTrainingFunctions() { simRegisterScriptFunctions(trainingFunctions); }
