// The controls screen ("yourControls"): every profile of every folder in a tree, from which the
// pilot chooses the profile of `setupPilot`, copies a profile into "Custom", deletes one of his
// own, makes a new one (the create-profile wizard) or opens one in the profile editor.
#include "app/screens/vxControlsScreen.h"

#include <lua.hpp>

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/screens/vxCustomProfiles.h"
#include "app/screens/vxScreenParts.h"
#include "app/screens/zarnScreens.h"
#include "app/screens/zarnSplitScreenSetup.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "platform/files/platformFiles.h"

namespace {

// Each kind of box has a collection of its own, so it can be removed or replaced without touching
// the screen below it.
const char* const controlsScreenCollection = "yourControlsCollection";
const char* const warningCollection = "currentWarningCollection";
const char* const deleteCollection = "confirmDeleteMessageBoxCollection";
const char* const nameCollection = "alreadyNamedMessageBoxCollection";

vxControlProfileManager* manager() { return g_controlProfileManager; }

// Null without a tree or without a selection; the callers treat both cases alike.
simGuiTreeViewBoxItem* selectedRow() {
    simGuiTreeViewBox* tree = vxScreenParts::profileTree();
    return tree ? tree->getSelectedItem(true, true) : nullptr;
}

// The profile a row carries in its data (folder rows carry none), when it still is listed.
vxControlProfile* rowProfile(simGuiTreeViewBoxItem* row) {
    if (!row || !manager()) return nullptr;
    auto* p = static_cast<vxControlProfile*>(row->data[0].pointer);
    if (!p) return nullptr;
    // The row's pointer is compared with the listed profiles and not followed, so a row left over
    // from a deleted profile gives null.
    for (int f = 0; f < manager()->getFolderCount(); ++f) {
        vxControlProfileFolder* folder = manager()->getFolder(f);
        for (int i = 0; folder && i < folder->getProfileCount(); ++i)
            if (folder->getProfile(i) == p) return p;
    }
    return nullptr;
}

// The profile of the selected row: the one the row lists, else the first profile named like
// it in any folder. A profile of the pilot's own may share a stock profile's name; the row
// still names the one the pilot chose.
vxControlProfile* profileNamedLikeRow() {
    simGuiTreeViewBoxItem* row = selectedRow();
    if (vxControlProfile* listed = rowProfile(row)) return listed;
    return row && manager() ? manager()->findProfile(row->text) : nullptr;
}

void warn(const std::string& text) {
    // An earlier warning is removed first, so that repeated warnings do not pile up.
    if (g_resources) g_resources->destroyCollection(warningCollection);
    simGuiMessageBox::showWarningBox(text, warningCollection);
}

// Builds the rows anew and then selects the row named like the manager's selectedProfile. A caller
// that wants a certain row selected sets selectedProfile before the call; with null the function
// ends without selecting one.
void fillTree() {
    simGuiTreeViewBox* tree = vxScreenParts::profileTree();
    if (!tree) return;
    tree->iconSize = 32;
    tree->clear();
    vxScreenParts::addProfileRows(*tree);
    vxControlProfile* selected = manager() ? manager()->selectedProfile : nullptr;
    if (!selected) return;
    if (simGuiTreeViewBoxItem* item = tree->findItem(selected->getName())) {
        tree->setSelectedItem(item, true, false);
        tree->scrollTo(item);
    }
}

// Does nothing unless the screen was reached from the split-screen set-up.
void returnToSplitScreen() {
    if (splitScreenSetupActive && g_scriptManager)
        g_scriptManager->executeFile("GUI/scripts/system", "splitScreenSetup.sim", 0);
}

int controlsInit(lua_State*) {
    if (!g_guiManager) return 0;
    if (splitScreenSetupActive)
        if (simGuiElement* dialog = g_guiManager->getElement("dialog_yourControls"))
            dialog->setText(vxScreenParts::text("gui_menu_system_yourControls") +
                            utils::format(" - Pilot %d", setupPilot + 1));
    // This comes before fillTree, which selects the row of the pilot's present profile from it.
    if (manager()) manager()->selectedProfile = manager()->getPilotProfile(setupPilot);
    fillTree();
    const char* const images[][2] = {{"button_newProfile", "icon_controls_newProfile.bmp"},
                                     {"button_editProfile", "icon_controls_editProfile.bmp"},
                                     {"button_deleteProfile", "icon_controls_deleteProfile.bmp"},
                                     {"button_copyProfile", "icon_controls_copyProfile.bmp"}};
    for (const auto& b : images)
        if (simGuiElement* e = g_guiManager->getElement(b[0]); e && e->getTypeName() == "simGuiButton")
            static_cast<simGuiButton*>(e)->image = vxScreenParts::texture(b[1]);
    return 0;
}

int controlsRefresh(lua_State*) {
    fillTree();
    return 0;
}

int profileSelected(lua_State*) {
    simGuiTreeViewBoxItem* row = selectedRow();
    // This is a lookup by name. Finishing and editing set selectedProfile again from the profile
    // the row itself carries, which matters when two profiles share a name.
    if (row && manager()) manager()->selectedProfile = manager()->findProfile(row->text);
    return 0;
}

int controlsFinished(lua_State*) {
    simLog("[LUA_func_yourControls_finished-");
    // A folder row carries no profile, so choosing one counts as choosing nothing: the pilot is
    // warned and the screen stays open.
    vxControlProfile* chosen = rowProfile(selectedRow());
    if (manager()) manager()->selectedProfile = chosen;
    if (!chosen) {
        warn(vxScreenParts::text("menu_yourControls_mustBeAssigned"));
        simLog("-!nMappingAssigned-LUA_func_yourControls_finished]\n");
        return 0;
    }
    // The manager needs no check here, since rowProfile returns a profile only when there is a
    // manager.
    manager()->setPilotProfile(setupPilot, chosen);
    if (g_resources) g_resources->destroyCollection(controlsScreenCollection);
    returnToSplitScreen();
    simLog("-LUA_func_yourControls_finished]\n");
    return 0;
}

int controlsCancel(lua_State*) {
    if (manager()) manager()->selectedProfile = nullptr;
    // The screen cannot be left this way while pilot 0 has no profile, which can happen after his
    // profile was deleted here.
    if (!manager() || !manager()->getPilotProfile(0)) {
        warn(vxScreenParts::text("menu_yourControls_mustBeAssigned"));
        return 0;
    }
    if (g_resources) g_resources->destroyCollection(controlsScreenCollection);
    returnToSplitScreen();
    return 0;
}

int editProfile(lua_State*) {
    vxControlProfile* profile = rowProfile(selectedRow());
    if (!profile || !g_scriptManager) return 0;
    // Set before the editor's script is run, so the editor starts with this profile as the
    // selected one.
    manager()->selectedProfile = profile;
    g_scriptManager->executeFile("GUI/scripts/system", "editControlProfile.sim", 0);
    return 0;
}

// Only asks the question. The profile is not passed on to the confirmation, which looks up the
// selected row once more.
int deleteProfile(lua_State*) {
    vxControlProfile* profile = profileNamedLikeRow();
    if (!profile) return 0;
    if (!profile->isCustom()) {
        warn("Only profiles from the Custom category can be deleted.");
        return 0;
    }
    if (g_resources) g_resources->destroyCollection(deleteCollection);
    simGuiMessageBox::showMessageBox(
        vxScreenParts::texture("icon_warning.bmp"), vxScreenParts::text("menu_yourControls_confirmDelete"),
        vxScreenParts::text("menu_yourControls_confirmDelete_text") + profile->getName() + "?",
        vxScreenParts::texture("icon_delete_large.bmp"), vxScreenParts::text("common_yes"),
        "func_yourControls_deleteProfile_confirm()", vxScreenParts::text("common_no"),
        simGuiMessageBox::closeSource(deleteCollection, false), "", "", deleteCollection);
    return 0;
}

int deleteProfileConfirm(lua_State*) {
    if (g_resources) g_resources->destroyCollection(deleteCollection);
    vxControlProfile* profile = profileNamedLikeRow();
    // The selection is read anew, so the check for a custom profile is made again before anything
    // is deleted.
    if (!profile || !profile->isCustom()) return 0;
    // The manager and the tree let go of the profile before it is deleted.
    manager()->selectedProfile = nullptr;
    if (simGuiTreeViewBox* tree = vxScreenParts::profileTree()) tree->setSelectedItem(nullptr, false, false);
    vxControlProfileFolder* custom = manager()->findFolder("Custom");
    if (!custom) return 0;
    // The file goes first: a profile whose file stays is kept, and the pilot is told.
    profile->deleteFile();
    // Success is judged by whether the file is still there, not by a result of the call above.
    if (platformFiles::fileExists(profile->getPath())) {
        simLog("ERROR (vxControlsScreen::deleteProfile): Could not delete profile:" + profile->getPath() + "\n");
        warn(vxScreenParts::text("menu_yourControls_deleteFailed") + " " + profile->getName());
        fillTree();
        return 0;
    }
    // Pilots flying with this profile lose it, so that none keeps a pointer to the deleted object.
    for (int pilot = 0; pilot < 8; ++pilot)
        if (manager()->getPilotProfile(pilot) == profile) manager()->setPilotProfile(pilot, nullptr);
    // The folder must drop the profile before it is deleted, because rowProfile and the rebuilding
    // of the tree go through what is still listed.
    custom->removeProfile(profile);
    delete profile;
    fillTree();
    return 0;
}

// The name dialog of a copy, with its edit box holding the name.
void showNameDialog(const std::string& textKey, const std::string& name, int x, int y) {
    if (!g_resources || !g_guiManager) return;
    // Removes the dialog that is still open from an earlier try, together with its edit box,
    // before a new one with the same element names is made.
    g_resources->destroyCollection(nameCollection);
    simGuiDialogBox* box = simGuiMessageBox::showMessageBox(
        vxScreenParts::texture("icon_warning.bmp"), vxScreenParts::text("menu_yourControls_copyProfile"),
        vxScreenParts::text(textKey), nullptr, vxScreenParts::text("common_accept"), "func_yourControls_copyProfile_confirm",
        vxScreenParts::text("common_cancel"), simGuiMessageBox::closeSource(nameCollection, false), "", "", nameCollection);
    if (!box) return;
    // The edit box is made in the dialog's collection and form, so it goes away with the dialog;
    // copyProfileConfirm finds it by its name.
    g_resources->setCurrentCollection(nameCollection);
    g_guiManager->currentDialogForm = box;
    auto* edit = new simGuiEditBox("edit_copiedProfileName", x, y, 150, 26, "");
    edit->setText(name);
    g_guiManager->currentDialogForm = nullptr;
    g_resources->setCurrentCollection("");
}

// Only proposes a name. The copy is made on confirmation, where the name is checked again because
// the pilot can change it.
int copyProfile(lua_State*) {
    vxControlProfile* profile = profileNamedLikeRow();
    if (!profile) return 0;
    showNameDialog("menu_yourControls_enterNewProfileName",
                   vxCustomProfiles::freeName(profile->getName(), nullptr, {profile->getName()}), 85, 70);
    return 0;
}

int copyProfileConfirm(lua_State*) {
    simGuiElement* edit = g_guiManager ? g_guiManager->getElement("edit_copiedProfileName") : nullptr;
    if (!edit) return 0;
    // The text has to be read before the next line, which destroys the dialog and the edit box
    // with it.
    const std::string name = edit->getText();
    if (g_resources) g_resources->destroyCollection(nameCollection);
    vxControlProfile* source = profileNamedLikeRow();
    if (name.empty() || !vxScreenParts::profileTree() || !source) return 0;
    // A name (or its file) that another custom profile has is refused: the copy never
    // overwrites another profile's file.
    if (vxCustomProfiles::isTaken(name)) {
        showNameDialog("menu_yourControls_nameAlreadyExists", name, 60, 105);
        return 0;
    }
    vxControlProfileFolder* custom = manager()->makeFolder("Custom");
    // Until addProfile below, the copy belongs to this function, which deletes it when there is no
    // folder or the save fails.
    auto* copy = new vxControlProfile(name, *source);
    copy->setName(name);
    copy->setFolder("Custom");
    // Saving comes before the listing, so a profile that could not be written does not appear in
    // the tree.
    if (!custom || !copy->save()) {
        delete copy;
        vxCustomProfiles::showSaveFailed(name);
        return 0;
    }
    custom->addProfile(copy);
    // Set before fillTree, so that the rebuilt tree selects the new copy.
    manager()->selectedProfile = copy;
    fillTree();
    return 0;
}

int controlsOpenFromMenu(lua_State*) {
    // When the split-screen set-up takes over, this function leaves setupPilot alone and does not
    // open the screen.
    if (zarnSplitScreenSetup::openForSeveralInterfaces()) return 0;
    // Must be set before the screen opens, because controlsInit reads it to find the pilot's
    // profile.
    setupPilot = 0;
    vxControlsScreen::open();
    return 0;
}

// The names are also written out in the message boxes above, as the functions behind their Yes and
// Accept buttons; renaming an entry means changing it there too.
const simScriptFunction controlsFunctions[] = {
    {"func_yourControls_init", &controlsInit, 0},
    {"func_yourControls_refresh", &controlsRefresh, 0},
    {"func_yourControls_profileSelected", &profileSelected, 0},
    {"func_yourControls_editProfile", &editProfile, 0},
    {"func_yourControls_copyProfile", &copyProfile, 0},
    {"func_yourControls_copyProfile_confirm", &copyProfileConfirm, 0},
    {"func_yourControls_deleteProfile", &deleteProfile, 0},
    {"func_yourControls_deleteProfile_confirm", &deleteProfileConfirm, 0},
    {"func_yourControls_finished", &controlsFinished, 0},
    {"func_yourControls_cancel", &controlsCancel, 0},
};

const simScriptFunction menuFunctions[] = {
    {"func_menu_yourControls", &controlsOpenFromMenu, 2},
};

}  // namespace

namespace vxControlsScreen {

void open() { vxScreenParts::openScreen("dialog_yourControls", "yourControls.sim"); }

simScriptFunctionTable screenFunctions() { return simScriptFunctionTable(controlsFunctions); }
// The leading :: reaches the table in the unnamed namespace; the plain name would mean this
// function itself.
simScriptFunctionTable menuFunctions() { return simScriptFunctionTable(::menuFunctions); }

}  // namespace vxControlsScreen
