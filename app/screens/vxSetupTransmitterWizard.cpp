// "Setup New Transmitter" (opens the calibration on stage 2 and "Setup Controls" on stage 3)
// and "Setup Controls" (a stock profile for pilot 1, or the way to a custom one).
#include <lua.hpp>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/vxWizard.h"
#include "app/screens/vxWizardDefinitions.h"
#include "app/screens/vxWizardList.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"

namespace {

// The text of the item last selected in the profile tree of "Setup Controls".
std::string selectedProfileName;

// Opens a wizard that outlives the stage of the one that opens it.
vxWizard* openInGeneral(const std::string& name) {
    if (!g_resources) return nullptr;
    // A stage handler runs with its wizard's stage collection current, and that collection goes at
    // the next stage change. The current collection is therefore switched to "general" while the
    // new wizard is made.
    const std::string saved = g_resources->getCurrentCollection();
    g_resources->setCurrentCollection("general");
    vxWizard* wizard = vxWizardDefinitions::open(name);
    // vxWizard::start() leaves "general" current, so the opener's collection is put back here for
    // whatever its stage still builds.
    g_resources->setCurrentCollection(saved);
    return wizard;
}

int setupTransmitterOnStageChanged(lua_State* L) {
    simScriptArguments args(L);
    const int stage = static_cast<int>(args.getNumber(1));
    vxWizard* wizard = vxScreenParts::findWizard(args.getString(0));
    // Back is off on stage 2 and on again at stage 3. On stage 0 this call also enables it, but
    // vxWizard::_showStage() disables it once the stage function has returned.
    if (wizard) wizard->setBackEnabled(stage != 2);
    if (stage == 2) {
        openInGeneral("Calibrate Transmitter");
    } else if (stage == 3) {
        openInGeneral("Setup Controls");
    }
    return 0;
}

// Reads no arguments, so the wizard is found by its fixed name. The message box collection goes
// even when no such wizard is left.
int setupTransmitterCancel(lua_State*) {
    if (g_resources) g_resources->destroyCollection("currentMessageBoxCollection_TX");
    if (vxWizard* wizard = vxScreenParts::findWizard("Setup New Transmitter")) wizard->cancel();
    return 0;
}

void fillProfileTree(simGuiTreeViewBox& tree) {
    tree.iconSize = 32;
    tree.clear();
    simTexture* icon = vxScreenParts::texture("icon_controls_controlProfile.bmp");
    // This row stands for no profile. When its text matches none on stage 1, the wizard goes on to
    // stage 2.
    auto* notListed = tree.root->addChild(new simGuiTreeViewBoxItem("My transmitter is not listed here", icon, true, &tree));
    tree.setSelectedItem(notListed, true, true);
    vxScreenParts::addProfileRows(tree);
}

int setupControlsOnStageChanged(lua_State* L) {
    simScriptArguments args(L);
    const int stage = static_cast<int>(args.getNumber(1));
    vxWizard* wizard = vxScreenParts::findWizard(args.getString(0));
    if (stage == 0) {
        if (simGuiTreeViewBox* tree = vxScreenParts::profileTree()) fillProfileTree(*tree);
    } else if (stage == 1) {
        vxControlProfile* profile =
            g_controlProfileManager ? g_controlProfileManager->findProfile(selectedProfileName) : nullptr;
        if (!profile) {
            // Changes stage from within the stage change: a nested _showStage() shows stage 2, and
            // the outer one then finishes with currentStage already at 2.
            if (wizard) wizard->setStage(2);
        } else {
            g_controlProfileManager->setPilotProfile(0, profile);
            if (wizard) wizard->safeDelete();
        }
    } else if (stage == 3) {
        // The wizard may still be inside its own _showStage() here, so it is queued rather than
        // deleted on the spot.
        if (wizard) wizard->safeDelete();
        // Opened from here, its switch stage also serves a helicopter's functions.
        vxWizard* created = openInGeneral("Create new profile");
        // Index 7 needs at least eight stages; the definition has ten. Stage 0 is already on show,
        // and the new title is read when stage 7 is shown.
        if (created && created->getStageCount() > 7) created->stages[7].title = "Retract Gear/Functions Control";
    }
    return 0;
}

int setupControlsProfileSelected(lua_State*) {
    // Cleared first, so that a missing tree or selection cannot leave an earlier choice for stage
    // 1 to apply.
    selectedProfileName.clear();
    if (simGuiTreeViewBox* tree = vxScreenParts::profileTree())
        if (simGuiTreeViewBoxItem* item = tree->getSelectedItem(true, true)) selectedProfileName = item->text;
    return 0;
}

const simScriptFunction setupWizardFunctions[] = {
    {"func_setupTransmitterWizard_cancel", &setupTransmitterCancel, 0},
    {"func_setupTransmitterWizard_onStageChanged", &setupTransmitterOnStageChanged, 3},
    {"func_setupControlsWizard_onStageChanged", &setupControlsOnStageChanged, 3},
    {"func_setupControlsWizard_profileSelected", &setupControlsProfileSelected, 0},
};

}  // namespace

simScriptFunctionTable vxSetupTransmitterWizardFunctions() { return simScriptFunctionTable(setupWizardFunctions); }
