/*
 * Runs one wizard from its frame to its deletion. start() builds the dialog and buttons in the
 * wizard's own collection; _showStage() then empties the stage collection, makes it current and
 * calls a script function by name to fill it. A click comes back through Lua with the wizard's
 * name, which is looked up in g_wizardList. Going past the last stage ends in finish(), which like
 * cancel() calls its script function and queues the object. Stages and function names have to be
 * set before start(), since that already shows stage 0.
 */
#include "app/screens/vxWizard.h"

#include <lua.hpp>

#include "app/screens/vxWizardList.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/scene/simTexture.h"

namespace {

vxWizard* wizardNamed(lua_State* L) {
    simScriptArguments args(L);
    return g_wizardList ? g_wizardList->find(args.getString(0)) : nullptr;
}

int onNext(lua_State* L) {
    if (vxWizard* w = wizardNamed(L)) w->nextStage();
    return 0;
}

int onBack(lua_State* L) {
    if (vxWizard* w = wizardNamed(L)) w->previousStage();
    return 0;
}

int wizardOnCancel(lua_State* L) {
    if (vxWizard* w = wizardNamed(L)) w->cancel();
    return 0;
}

const simScriptFunction frameFunctions[] = {
    {"vxWizard_onNext", &onNext, 1},
    {"vxWizard_onBack", &onBack, 1},
    {"vxWizard_onCancel", &wizardOnCancel, 1},
};

simTexture* texture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

}  // namespace

vxWizard::vxWizard(const std::string& name, int width, int height, simTexture* icon)
    : name(name), icon(icon), currentStage(0), width(width), height(height) {
    // From here on the wizard can be found by name, so its script can already look it up before
    // start().
    if (g_wizardList) g_wizardList->add(this);
}

vxWizard::~vxWizard() {
    if (g_resources) {
        g_resources->destroyCollection(stageCollectionName());
        g_resources->destroyCollection(collectionName());
    }
    if (g_wizardList) g_wizardList->remove(this);
}

void vxWizard::setScript(const std::string& fileName) {
    scriptFileName = fileName;
    if (g_scriptManager) g_scriptManager->executeFile("GUI/scripts/wizards", fileName, 0);
}

simGuiElement* vxWizard::liveElement(simGuiElement* e) const {
    // The manager is asked first whether it still knows the element: the stored pointer may
    // outlive it, and isQueued() must not be called on a deleted one.
    return e && g_guiManager && g_guiManager->isElement(e) && !e->isQueued() ? e : nullptr;
}

simGuiDialogBox* vxWizard::getDialog() const {
    return static_cast<simGuiDialogBox*>(liveElement(dialog));
}

simGuiElement* vxWizard::getElement(const std::string& elementName) const {
    simGuiDialogBox* d = getDialog();
    if (!d || !g_guiManager) return nullptr;
    if (elementName == d->getName()) return d;
    return g_guiManager->getElementIn(d, elementName);
}

void vxWizard::start() {
    if (currentStage != 0 || !g_resources || !g_guiManager) return;
    g_resources->setCurrentCollection(collectionName());
    g_resources->loadResource(this, "GUI/graphics", "wizard_corner.bmp", "noMipmaps | noCompression", true, true, 0);
    dialog = new simGuiDialogBox(dialogName(), 0, 0, width, height, name + " Wizard", "centre", icon);
    // Elements made from here on go into this dialog, until the form is set back to null below.
    g_guiManager->currentDialogForm = dialog;
    dialog->dialogStyle = simGuiDialogBox::divider;
    dialog->addDialogButton(simGuiDialogBox::exitButton, "");
    dialog->setModal(true);
    simRegisterScriptFunctions(frameFunctions);
    new simGuiImage(name + "_corner_image", 5, 25, 128, 128, texture("wizard_corner.bmp"));
    // The stage title stands beside the corner picture (over it, it could not be read), as wide
    // as the dialog leaves, so that long titles fit.
    auto* title = new simGuiLabel(name + "_stage_title", 145, 30, width - 155, 25, "simGuiFontId_medium", "Stage Title",
                                  "left");
    simColour colour;
    colour.set(255, 64, 85, 127);
    title->setColour(colour);
    // The buttons call the frame's functions with the wizard's name as a quoted literal.
    const std::string quoted = simScriptManager::quoteText(name);
    // The buttons are placed from the right and bottom edges. In a 600 x 450 dialog Next spans x
    // 490 to 590, Back 385 to 485 and Cancel 270 to 370, all at y 405.
    nextButton = new simGuiButton(name + "_button_next", width - 110, height - 45, 100, 26, "Next >>",
                                  "vxWizard_onNext(" + quoted + ")");
    backButton = new simGuiButton(name + "_button_back", width - 215, height - 45, 100, 26, "<< Back",
                                  "vxWizard_onBack(" + quoted + ")");
    cancelButton = new simGuiButton(name + "_button_cancel", width - 330, height - 45, 100, 26, "Cancel",
                                    "vxWizard_onCancel(" + quoted + ")");
    g_resources->setCurrentCollection("general");
    g_guiManager->currentDialogForm = nullptr;
    _showStage();
}

void vxWizard::setStage(int index) {
    // An index outside the list is ignored. The current index is accepted and builds that stage
    // anew.
    if (index < 0 || index >= getStageCount()) return;
    currentStage = index;
    _showStage();
}

void vxWizard::nextStage() {
    // The index moves before the test, so finish() passes on a stage one past the last: with four
    // stages, Next on stage 3 calls the finish function with 4.
    ++currentStage;
    if (!stages.empty() && currentStage < getStageCount()) _showStage();
    else finish();
}

void vxWizard::previousStage() {
    if (currentStage == 0) return;
    --currentStage;
    _showStage();
}

void vxWizard::finish() {
    // A second click before the queued wizard is gone must not call the script function again.
    if (isQueued()) return;
    _call(finishFunction, currentStage);
    safeDelete();
}

void vxWizard::cancel() {
    if (isQueued()) return;
    // Called before the wizard is queued, while findOpen() and getDialog() can still reach it.
    _call(cancelFunction, currentStage);
    safeDelete();
}

void vxWizard::update() {
    if (!isQueued()) _call(updateFunction, currentStage);
}

void vxWizard::_showStage() {
    if (!g_resources || !g_guiManager) return;
    // The old stage's controls go before the new stage's function runs, so that both can use the
    // same element names.
    g_resources->destroyCollection(stageCollectionName());
    g_resources->setCurrentCollection(stageCollectionName());
    g_guiManager->currentDialogForm = getDialog();
    const vxWizardStage* stage = currentStage >= 0 && currentStage < getStageCount() ? &stages[currentStage] : nullptr;
    if (simGuiElement* title = getElement(name + "_stage_title"))
        title->setText(stage ? stage->title : std::string());
    // With a single stage the button reads "Finish" from the start, as 0 equals 1 - 1.
    if (simGuiElement* next = getElement(name + "_button_next"))
        next->setText(currentStage == getStageCount() - 1 ? "Finish" : "Next >>");
    const std::string function =
        stage && !stage->stageChangedFunction.empty() ? stage->stageChangedFunction : stageChangedFunction;
    // The function may call setStage() and so run this method again inside itself. After it,
    // currentStage is read afresh and the stage pointer is no longer used.
    _call(function, currentStage);
    // Comes after the call so that it overrules a function that enabled Back on stage 0. Nothing
    // here enables Back on later stages; that is left to setBackEnabled().
    if (simGuiElement* back = getBackButton())
        if (currentStage == 0) back->disable();
    g_resources->setCurrentCollection("general");
    g_guiManager->currentDialogForm = nullptr;
}

void vxWizard::_call(const std::string& function, int stage) {
    if (function.empty() || !g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    // The whole string is looked up as one global name, so a dotted name would not reach into a
    // table.
    lua_getglobal(L, function.c_str());
    if (!lua_isfunction(L, -1)) {
        // Takes the non-function value off again, to leave the Lua stack as it was found.
        lua_pop(L, 1);
        // insert() reports true only the first time. Without this a missing update function would
        // be logged on every step.
        if (reportedMissing.insert(function).second)
            simLogLine("ERROR (vxWizard::call): the wizard \"" + name + "\" names \"" + function +
                       "\", which is not a script function; it is skipped");
        return;
    }
    lua_pushlstring(L, name.data(), name.size());
    lua_pushnumber(L, stage);
    lua_pushnumber(L, getStageCount());
    g_scriptManager->callFunction(3, 0, function);
}

void vxWizard::setBackEnabled(bool enabled) {
    simGuiElement* back = getBackButton();
    if (!back) return;
    if (enabled) back->enable();
    else back->disable();
}

void vxWizard::bringToFront() {
    if (g_guiManager) g_guiManager->bringDialogToFront(getDialog());
}
