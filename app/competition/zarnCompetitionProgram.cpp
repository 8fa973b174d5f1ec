/*
 * Gives the competition and the training mode their access to the running program: options, the
 * flying site, messages, models, GUI elements and scripts. Options are reached by text key through
 * one table, which option, setOption and inRange all search, so a new key needs only a new row.
 * The functions that use a global service test it first and do nothing, or return a default, when
 * it is absent. Callers can therefore run without a site or a GUI.
 */
#include "app/competition/zarnCompetitionProgram.h"


#include <set>
#include <utility>

#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelHost.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"

namespace zarnCompetitionProgram {

// A sub-class from 0 to 2 wins; anything else, such as -1, gives the category back unchanged.
// Category 0 with sub-class 2 gives 2, category 1 with -1 gives 1.
int modelClass(int category, int subClass) { return subClass >= 0 && subClass <= 2 ? subClass : category; }

namespace {
// The integer options the competitions and training read and their dialogs edit.
const struct {
    const char* key;
    // A pointer to a member, not to a value: it is applied to whatever g_zarnOptions points to at
    // the time of the call, so the table stays valid if that object is replaced.
    int zarnOptions::*field;
    int highest;  // the dialogs store 0 up to this
} optionFields[] = {
    {"balloonBursting_roundTime", &zarnOptions::balloonBursting_roundTime, 2},
    {"balloonBursting_difficulty", &zarnOptions::balloonBursting_difficulty, 2},
    {"streamerCutting_roundTime", &zarnOptions::streamerCutting_roundTime, 2},
    {"streamerCutting_streamerLength", &zarnOptions::streamerCutting_streamerLength, 2},
    {"bombDrop_roundTime", &zarnOptions::bombDrop_roundTime, 2},
    {"bombDrop_difficulty", &zarnOptions::bombDrop_difficulty, 2},
    {"thermalGliding_initialHeight", &zarnOptions::thermalGliding_initialHeight, 2},
    {"preciseAutorotation_orientation", &zarnOptions::preciseAutorotation_orientation, 3},
    {"preciseAutorotation_height", &zarnOptions::preciseAutorotation_height, 2},
    {"default_training_hover_startOrient", &zarnOptions::default_training_hover_startOrient, 3},
    {"default_training_hover_inverted", &zarnOptions::default_training_hover_inverted, 1},
    {"default_training_hover_setup", &zarnOptions::default_training_hover_setup, 4},
    {"default_training_auto_startOrient", &zarnOptions::default_training_auto_startOrient, 3},
    {"default_training_auto_startHeight", &zarnOptions::default_training_auto_startHeight, 2},
    {"default_training_torque_startOrient", &zarnOptions::default_training_torque_startOrient, 3},
    {"default_training_torque_setup", &zarnOptions::default_training_torque_setup, 4},
    {"default_training_landing_startDistance", &zarnOptions::default_training_landing_startDistance, 2},
    {"default_training_landing_startHeight", &zarnOptions::default_training_landing_startHeight, 2},
};
}  // namespace

// The limit comes from the key's row: 2 is out of range for "default_training_hover_inverted" but
// fine for "default_training_hover_setup", which goes up to 4.
bool inRange(const std::string& key, int value) {
    for (const auto& f : optionFields)
        if (key == f.key) return value >= 0 && value <= f.highest;
    return true;
}

int option(const std::string& key) {
    // 0 is also an ordinary option value, so a caller cannot tell missing options or an unknown
    // key from a stored 0.
    if (!g_zarnOptions) return 0;
    for (const auto& f : optionFields) {
        if (key != f.key) continue;
        const int value = g_zarnOptions->*f.field;
        // A value the dialogs never store (an edited options file) is used as the rules say;
        // it is logged once.
        static std::set<std::pair<std::string, int>> logged;
        // The order of the tests matters: a valid value never touches the set, and the size is
        // checked before inserting, so the set stops at 256 entries and later pairs go unlogged. A
        // key is logged again if it takes another bad value.
        if (!inRange(key, value) && logged.size() < 256 && logged.insert({key, value}).second)
            simLogLine("Option " + key + " = " + std::to_string(value) + " is outside 0-" + std::to_string(f.highest));
        // Returned as stored, not clamped, so code using it as an index has to check it, as
        // balloonGeometryName does.
        return value;
    }
    return 0;
}

void setOption(const std::string& key, int value) {
    // The value is stored without a range check, and an unknown key changes nothing; callers that
    // need a limit ask inRange first.
    if (!g_zarnOptions) return;
    for (const auto& f : optionFields)
        if (key == f.key) g_zarnOptions->*f.field = value;
}

vxFlyingSiteSpot siteSpot() {
    // The service is a callable that may be unset, so it is tested before the call. Without it or
    // without a site, the caller gets a default spot and not an error.
    vxFlyingSite* site = g_zarnServices.getFlyingSite ? g_zarnServices.getFlyingSite() : nullptr;
    return site ? site->spots.findSpot("spot") : vxFlyingSiteSpot();
}

bool isIndoorSite() {
    vxFlyingSite* site = g_zarnServices.getFlyingSite ? g_zarnServices.getFlyingSite() : nullptr;
    return site && site->indoor;
}

void postMessage(const std::string& text) {
    if (g_application) g_application->addMessage(simMessageLogEntry(text, 0));
}

void destroyAllModels() {
    zarnModelHost& host = zarnModelHost::current();
    // Covers slots 0 to 7 and skips empty ones, so calling it again after the models are gone does
    // nothing.
    for (int slot = 0; slot < 8; ++slot)
        if (host.getModel(slot)) host.destroyModelInSlot(slot);
}

bool hasElement(const std::string& name) { return g_guiManager && g_guiManager->getElement(name); }

void setLabel(const std::string& name, const std::string& text) {
    // An element that is not there is ignored, so callers need not ask hasElement before setting a
    // text.
    if (simGuiElement* e = g_guiManager ? g_guiManager->getElement(name) : nullptr) e->setText(text);
}

void destroyCollection(const std::string& name) {
    if (g_resources) g_resources->destroyCollection(name);
}

void runScript(const std::string& folder, const std::string& file) {
    if (g_scriptManager) g_scriptManager->executeFile(folder, file, 0);
}

}  // namespace zarnCompetitionProgram
