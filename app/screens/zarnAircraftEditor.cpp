#include "app/screens/zarnAircraftEditor.h"

#include <lua.hpp>

#include <algorithm>
#include <list>
#include <map>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnInflightTuningItem.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelNames.h"
#include "app/screens/zarnAircraftPreview.h"
#include "app/screens/zarnAircraftSelection.h"
#include "app/screens/zarnAttributeDialog.h"
#include "app/screens/zarnScreens.h"
#include "app/screens/zarnVariantFiles.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptArguments.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiButton.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiGroupFrame.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/scene/manipulator.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simTexture.h"
#include "platform/files/platformFiles.h"

namespace zarnAircraftEditor {

namespace {

manipulator* centreMarker = nullptr;
constexpr int lockFlag = 0;  // column number 0 of a variant item: 1 when locked

simGuiComboBox* variantList() { return dynamic_cast<simGuiComboBox*>(guiElement("combo_variantList")); }
std::string text(const std::string& key) { return zarnApplication::getText(key); }

simTexture* cached(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, true)) : nullptr;
}

int pilot() { return setupPilot >= 0 && setupPilot < 8 ? setupPilot : 0; }

zarnModelSelection pilotSelection() { return g_zarnOptions ? g_zarnOptions->default_model[pilot()] : zarnModelSelection(); }

void storeSelection(const zarnModelSelection& s) {
    if (g_zarnApplication) g_zarnApplication->setPlayerModel(pilot(), s);
}

bool sessionClient() { return g_zarnServices.isSessionClient && g_zarnServices.isSessionClient(); }
int localSlot() { return sessionClient() && g_zarnServices.localUserSlot ? g_zarnServices.localUserSlot() : -1; }

void removeFlyingModels() {
    if (!g_zarnApplication) return;
    if (!sessionClient()) g_zarnApplication->destroyAllModels(false);
    else if (localSlot() >= 0) g_zarnApplication->destroyModelInSlot(localSlot());
}

void deleteMarker() {
    delete centreMarker;
    centreMarker = nullptr;
}

// What Cancel puts back: the pilot's selection and the model's user variant files (file name
// and bytes) as they were when the editor opened. New, the copy that a first change makes and
// a rename write those files at once; Cancel undoes them. A confirmed delete stays done.
struct editorOpening {
    zarnModelSelection selection;
    std::string folder;
    std::map<std::string, std::string> files;
    std::list<zarnModelSelection> recentModels;
} editorAtOpening;

// The model's variant files in its user-variant folder: name and bytes.
std::map<std::string, std::string> variantFilesIn(const std::string& folder, const std::string& model) {
    std::map<std::string, std::string> files;
    std::vector<platformFiles::entry> entries;
    if (folder.empty() || !platformFiles::listFolder(folder, "*.vxv", entries)) return files;
    const std::string prefix = model + "_";
    for (const platformFiles::entry& e : entries) {
        std::string bytes;
        if (!e.folder && e.name.compare(0, prefix.size(), prefix) == 0 && platformFiles::readFile(folder + "/" + e.name, bytes))
            files[e.name] = bytes;
    }
    return files;
}

void rememberOpening(const zarnModelSelection& selection) {
    editorAtOpening.selection = selection;
    editorAtOpening.folder = zarnVariantFiles::userVariantFolder(selection.modelName);
    editorAtOpening.files = variantFilesIn(editorAtOpening.folder, selection.modelName);
    // The variants chosen, made and renamed here join the recently used models; Cancel takes
    // them back out.
    if (g_zarnOptions) editorAtOpening.recentModels = g_zarnOptions->recentModels;
}

// Puts the model's variant files back as they were at opening: files made since go, changed and
// removed ones come back. A file that cannot be put back is logged.
void restoreOpeningFiles() {
    if (editorAtOpening.folder.empty()) return;
    const std::map<std::string, std::string> now = variantFilesIn(editorAtOpening.folder, editorAtOpening.selection.modelName);
    for (const auto& file : now)
        if (!editorAtOpening.files.count(file.first) && !platformFiles::deleteFile(editorAtOpening.folder + "/" + file.first))
            simLogLine("ERROR (zarnAircraftEditor::cancel): could not remove the variant file " + file.first);
    for (const auto& file : editorAtOpening.files) {
        const auto found = now.find(file.first);
        if (found != now.end() && found->second == file.second) continue;
        if (!platformFiles::writeFileAtomically(editorAtOpening.folder + "/" + file.first, file.second))
            simLogLine("ERROR (zarnAircraftEditor::cancel): could not restore the variant file " + file.first);
    }
}

// Set while "Change units" closes the screen: the settings reopen it afterwards.
bool closingForUnits = false;

// Opened for one pilot of the split-screen set-up: the set-up takes over again when it closes.
void returnToSplitScreen() {
    if (splitScreenSetupActive && !closingForUnits && g_scriptManager)
        g_scriptManager->executeFile("GUI/scripts/system", "splitScreenSetup.sim", 0);
}

void closeScreen() {
    if (g_resources) {
        g_resources->destroyCollection("editAircraftCollection");
        g_resources->destroyCollection("editAircraft_attributeCollection");
        g_resources->setCollectEveryUpdate();
    }
    deleteMarker();
    returnToSplitScreen();
}

simGuiComboBoxItem* selectedItem(simGuiComboBox* list) {
    return list ? list->getItem(int(list->getValue())) : nullptr;
}

bool locked(const simGuiComboBoxItem* item) { return item && item->columnNumbers[lockFlag] == 1; }

simGuiComboBoxItem* addVariant(simGuiComboBox* list, const std::string& name, bool isLocked, bool system) {
    simGuiComboBoxItem* item = list->addItem(name, false, system ? cached("icon_systemProfile.bmp") : nullptr, 0);
    if (!item) return nullptr;
    item->columnNumbers[lockFlag] = isLocked ? 1 : 0;
    if (system) item->columnTexts[0] = "system_variant";
    return item;
}

// Every variant name of the model that a new or renamed variant must not take.
std::vector<std::string> takenNames(const std::string& model) {
    std::vector<std::string> taken = {"Default"};
    if (simGuiComboBox* list = variantList())
        for (int i = 0; i < list->getItemCount(); ++i) taken.push_back(list->getItem(i)->text);
    for (const std::string& v : zarnVariantFiles::listUserVariants(model)) taken.push_back(v);
    for (const std::string& v : zarnVariantFiles::listVariants(model, "objects/aircraft", 0)) taken.push_back(v);
    return taken;
}

void loadScheme(const std::string& model, const std::string& scheme) {
    if (scheme == "Default" || !g_resources || !zarnVariantFiles::isUsableName(model) || !zarnVariantFiles::isUsableName(scheme))
        return;
    const std::string bitmap = model + "#" + scheme + ".bmp";
    g_resources->setCurrentCollection("editAircraftCollection");
    if (zarnModelNames::findInside("Schemes", bitmap, 1) != "NULL")
        g_resources->loadResource(g_zarnApplication, "Schemes", bitmap, "managedResourcePool | forceSolid", false, true, 1);
    else if (zarnModelNames::findInside("objects/aircraft", bitmap) != "NULL")
        g_resources->loadResource(g_zarnApplication, "objects/aircraft", bitmap, "managedResourcePool | forceSolid", false, true, 0);
    g_resources->setCurrentCollection("");
}

simGuiButton* button(const char* name, int x, int y, int w, int h, const std::string& label, const char* function) {
    return new simGuiButton(name, x, y, w, h, label, function);
}

int init(lua_State*) {
    aircraftPreviewState.clearPilot();
    aircraftPreviewState.autoRotateStopwatch.reset();
    aircraftPreviewState.autoRotateStopwatch.start();
    if (!g_resources || !g_guiManager || !g_scriptManager) return 0;
    g_resources->loadResource(g_zarnApplication, "GUI/icons", "icon_pan.bmp", "noMipmaps | managedResourcePool", false, true, 0);
    removeFlyingModels();
    const zarnModelSelection selection = pilotSelection();
    rememberOpening(selection);
    zarnModelSelection& shown = zarnAircraftSelection::current();
    shown.modelName = selection.modelName;
    shown.schemeName = selection.schemeName;
    shown.variantName = selection.variantName;

    // 575 high, so that the dialog with its title bar and close button fits a window of 800 x 600
    // (its elements count from its top at -25).
    auto* dialog = new simGuiDialogBox("dialogEditAircraft", 25, -25, 775, 575, "Edit Model Attributes", "centre",
                                       cached("icon_edit.bmp"));
    g_guiManager->currentDialogForm = dialog;
    dialog->setModal(true);
    dialog->setAttribute("modal", "1");
    g_scriptManager->runString("gui_addDialogButton('dialogEditAircraft', 'simGuiDialogBoxButton_exit', 'func_editAircraft_cancel()')");
    new simGuiGroupFrame("frame_aircraftPreview", 310, 42, 485, 375, 2);
    auto* preview = new simGuiImage("image_aircraftPreview", 315, 60, 475, 297, nullptr);
    preview->setRenderFunction("func_renderAircraftPreview");
    simColour back;
    back.set(255, 214, 222, 232);
    preview->setColour(back);
    new simGuiLabel("label_scheme", 610, 360, 200, 26, "simGuiFontId_normal", "Scheme:", "left");
    new simGuiComboBox("combo_scheme", 610, 385, 175, 26, "", "", "", "func_editAircraft_schemeChanged");

    // The model's name and geometry (the model script ran when the models were made or chosen).
    zarnAircraftSelection::runModelScripts(zarnModelSelection(selection.modelName, "Default", "Default"));
    std::string name = selection.modelName, geometryFile;
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    lua_getglobal(L, "objectType");
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, selection.modelName.data(), selection.modelName.size());
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "name");
            if (lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
            lua_getfield(L, -2, "geometry");
            if (lua_type(L, -1) == LUA_TSTRING) geometryFile = lua_tostring(L, -1);
        }
    }
    lua_settop(L, top);
    simGeometry* geometry = nullptr;
    if (zarnModelNames::findInside("objects/aircraft", geometryFile) != "NULL") {
        g_resources->loadResource(g_zarnApplication, "objects/aircraft", geometryFile, "managedResourcePool | sortNodeHeight", false,
                                  true, 0);
        geometry = dynamic_cast<simGeometry*>(g_resources->getResource(geometryFile, false));
    }
    if (!geometry) {
        g_guiManager->currentDialogForm = nullptr;
        simLogLine("ERROR (zarnAircraftEditor::init): the geometry of the model \"" + selection.modelName + "\" is missing");
        g_resources->destroyCollection("editAircraftCollection");
        returnToSplitScreen();
        return 0;
    }
    const double scale = geometry->scale;
    if (scale != 1.0) geometry->setScale(1.0);

    new simGuiLabel("label_variant", 310, 420, 150, 26, "simGuiFontId_bold", "Variant:", "left");
    new simGuiComboBox("combo_variantList", 370, 420, 150, 26, "", "", "", "func_editAircraft_selectVariant");
    button("buttonNewVariant", 540, 420, 45, 26, "New", "func_editAircraft_newVariant");
    button("buttonDeleteVariant", 590, 420, 55, 26, "Delete", "func_editAircraft_confirmDelete");
    auto* nameBox = new simGuiEditBox("edit_varName", 660, 420, 130, 26, "func_editAircraft_variantNameChanged");
    nameBox->excludedCharacters.push_back('_');
    button("buttonEditUnits", 455, 515, 90, 26, "Change units", "func_editAircraft_changeUnits");
    g_guiManager->cancelElement = button("buttonCancel", 715, 515, 75, 26, text("common_cancel"), "func_editAircraft_cancel");
    g_guiManager->okElement = button("buttonFinished", 630, 515, 75, 26, text("common_finished"), "func_editAircraft_apply");
    const char* orientations[] = {"buttonOrient3D", "buttonOrientTop", "buttonOrientSide", "buttonOrientFront"};
    for (int i = 0; i < 4; ++i) button(orientations[i], 316 + 33 * i, 378, 32, 32, "", "func_editAircraft_changeOrientation");
    // The description of the attribute under the pointer replaces what the box showed before.
    auto* description = new simGuiTextBox("text_editAircraft_tooltip", 309, 450, 484, 60, "simGuiFontId_main",
                                          text("gui_menu_editAiraft_selectParam"), "left");
    description->replaceOnSetText = true;
    new simGuiLabel("label_aircraftName", 275, 45, 500, 30, "simGuiFontId_medium", name, "right");
    g_guiManager->currentDialogForm = nullptr;

    aircraftPreviewState.resetOrientation();

    simGuiComboBox* list = variantList();
    addVariant(list, "Default", true, false);
    std::string modelPath;
    zarnVariantFiles::modelClassFolder(selection.modelName, &modelPath);
    if (modelPath != "NULL") {
        const std::string base = simResources::getSearchBase(0) + "/";
        const std::string folder = utils::getFolder(modelPath.substr(std::min(base.size(), modelPath.size())));
        for (const std::string& v : zarnVariantFiles::listVariants(selection.modelName, folder, 0)) addVariant(list, v, true, true);
    }
    for (const std::string& v : zarnVariantFiles::listUserVariants(selection.modelName)) addVariant(list, v, false, false);
    if (list->findItem(selection.variantName)) list->selectItem(selection.variantName, true);

    auto* schemes = dynamic_cast<simGuiComboBox*>(guiElement("combo_scheme"));
    schemes->clear();
    addVariant(schemes, "Default", true, false);
    for (const std::string& s : zarnAircraftSelection::schemesOf(selection.modelName)) schemes->addItem(s, false, nullptr, 0);
    if (schemes->findItem(selection.schemeName)) schemes->selectItem(selection.schemeName, true);

    zarnAttributeDialog::setupValues(true);

    const bool helicopter = g_zarnOptions && g_zarnOptions->modelCategory[pilot()] == 0;
    const char* views[] = {"3D", "top", "side", "front"};
    for (int i = 0; i < 4; ++i)
        if (simGuiElement* b = guiElement(orientations[i]))
            b->setAttribute("image", std::string(helicopter ? "orient_" : "orient_plane_") + views[i] + ".bmp");

    zarnAttributeDialog::centreOfGravity& cog = zarnAttributeDialog::cog();
    simVector3 p = zarnAttributeDialog::canopyPosition(*geometry, nullptr);
    const float size = cog.sizeReference != 0 ? cog.sizeReference : 1.0f;
    p.y += cog.vertical * 100 / size;
    p.z += cog.frontal * 100 / size;
    deleteMarker();
    centreMarker = new manipulator(true, p, false, simVector3(0, 0, 0), false, simVector3(1, 1, 1));
    centreMarker->setPosition(p);
    simColour labelColour;
    labelColour.set(255, 50, 50, 100);
    centreMarker->setLabel("Centre of Gravity", labelColour);
    centreMarker->setCallback(3, &zarnAttributeDialog::onCentreOfGravityMoved, nullptr);
    // Slot 3 is only kept for the owner; slot 0 is the one each drag step calls, so the boxes
    // follow the marker while the pilot drags it.
    centreMarker->setCallback(0, &zarnAttributeDialog::onCentreOfGravityMoved, nullptr);
    if (scale != 1.0) geometry->setScale(scale);
    return 0;
}

int selectVariant(lua_State*) {
    simGuiComboBox* list = variantList();
    if (!list) return 0;
    removeFlyingModels();
    zarnModelSelection s = pilotSelection();
    s.variantName = list->getText().empty() ? std::string("Default") : list->getText();
    storeSelection(s);
    zarnAircraftSelection::current().variantName = s.variantName;
    if (simGuiElement* name = guiElement("edit_varName")) {
        name->enable();
        if (locked(selectedItem(list))) name->disable();
    }
    zarnAttributeDialog::setupValues(true);
    return 0;
}

int newVariantHandler(lua_State*) {
    newVariant();
    return 0;
}

bool messageBoxOpen() { return guiElement("messageBox_dialog") != nullptr; }

void refuseName(const std::string& text) {
    simGuiMessageBox::showWarningBox(text, "currentWarningCollection");
}

// Writes the shown variant's file under a name the files can take; a name they cannot take is
// refused with the warning box, before the writer is asked.
bool writeNamed(const std::string& name) {
    if (!zarnVariantFiles::isUsableName(name)) {
        refuseName("A variant cannot be named \"" + name + "\"; choose another name.");
        return false;
    }
    return zarnVariantFiles::writeVariantFile(name);
}

// Takes the name box's text for the selected user variant, filtered as the box filters it
// (letters, digits and "." kept, anything else "_"): an unchanged name writes the variant again;
// a new one writes the variant under it and then deletes the old file. A name that is taken, that
// the files cannot take, or whose file cannot be written is refused: the pilot is told, the box
// shows the old name again and false is returned.
bool renameSelected(simGuiElement* box) {
    simGuiComboBox* list = variantList();
    simGuiComboBoxItem* item = selectedItem(list);
    if (!box || !list || !item || locked(item)) return true;
    const std::string typed = box->getText();
    const std::string name = utils::filterCharacters(typed, false, true);
    if (name != typed) box->setText(name);
    const std::string old = item->text;
    if (name == old) return writeNamed(name);
    // A name that another variant has is refused: its file would be overwritten.
    std::vector<std::string> taken = takenNames(pilotSelection().modelName);
    if (name.empty() || name == "Default" || std::find(taken.begin(), taken.end(), name) != taken.end()) {
        box->setText(old);
        refuseName("A variant named \"" + name + "\" exists already; choose another name.");
        return false;
    }
    // The old file goes only once the new one is written.
    if (!writeNamed(name)) {
        box->setText(old);
        return false;
    }
    zarnVariantFiles::deleteUserVariantFile(old);
    item->text = name;
    zarnModelSelection s = pilotSelection();
    if (s.variantName == old) {
        s.variantName = name;
        storeSelection(s);
        zarnAircraftSelection::current().variantName = name;
    }
    return true;
}

// The name box calls with its name and its text: the box is the next-to-last argument when that
// names an element, else the last (a line of Lua that names the box only).
int variantNameChanged(lua_State* L) {
    const int top = lua_gettop(L);
    simGuiElement* box = nullptr;
    if (top >= 2 && lua_type(L, top - 1) == LUA_TSTRING) box = guiElement(lua_tostring(L, top - 1));
    if (!box && top >= 1 && lua_type(L, top) == LUA_TSTRING) box = guiElement(lua_tostring(L, top));
    renameSelected(box);
    return 0;
}

int confirmDelete(lua_State*) {
    simGuiComboBox* list = variantList();
    if (!list || list->getText() == "Default") return 0;
    simGuiComboBoxItem* item = selectedItem(list);
    if (!item) return 0;
    zarnAircraftSelection::askToDeleteVariant(item->columnTexts[0] == "system_variant", "confirmDeleteCollection",
                                              "func_editAircraft_delete");
    return 0;
}

int deleteVariant(lua_State*) {
    if (g_resources) g_resources->destroyCollection("confirmDeleteCollection");
    simGuiComboBox* list = variantList();
    if (!list) return 0;
    const zarnModelSelection s = pilotSelection();
    const std::string& v = s.variantName;
    if (v == "Default" || zarnVariantFiles::isSystemVariant(s.modelName, v) || locked(selectedItem(list))) return 0;
    if (!zarnVariantFiles::deleteUserVariant(s.modelName, v)) return 0;
    // The pilot confirmed the delete: Cancel does not bring the file back.
    editorAtOpening.files.erase(s.modelName + "_" + v + ".vxv");
    if (editorAtOpening.selection.variantName == v) editorAtOpening.selection.variantName = "Default";
    list->selectItem("Default", true);
    return 0;
}

int schemeChanged(lua_State*) {
    auto* schemes = dynamic_cast<simGuiComboBox*>(guiElement("combo_scheme"));
    if (!schemes) return 0;
    zarnModelSelection s = pilotSelection();
    s.schemeName = schemes->getText().empty() ? std::string("Default") : schemes->getText();
    storeSelection(s);
    zarnAircraftSelection::current().schemeName = s.schemeName;
    loadScheme(s.modelName, s.schemeName);
    return 0;
}

int changeOrientation(lua_State* L) {
    simScriptArguments args(L, 1);
    const std::string name = args.getString(0);
    struct view {
        const char* button;
        float yaw, pitch, x, y, z;
    };
    const float degree = 3.1415f / 180;
    const view views[] = {
        {"buttonOrient3D", -50 * degree, 25 * degree, 1, 1, 1},
        {"buttonOrientTop", -90 * degree, 90 * degree, 1, 0, 1},
        {"buttonOrientSide", -90 * degree, 0, 0, 1, 1},
        {"buttonOrientFront", 0, 0, 1, 1, 0},
        {"buttonOrientSpin", -50 * degree, 25 * degree, 1, 1, 0},
    };
    zarnAircraftPreviewState& s = aircraftPreviewState;
    for (const view& v : views) {
        if (name != v.button) continue;
        s.yaw = v.yaw;
        s.pitch = v.pitch;
        if (centreMarker) centreMarker->setMoveAxes(v.x, v.y, v.z);
        if (name == "buttonOrientSpin") {
            s.autoRotateStopwatch.reset();
            s.autoRotateStopwatch.start();
            s.dragging = s.rotatedByUser = false;
        }
    }
    s.dragStartYaw = s.yaw;
    s.dragStartPitch = s.pitch;
    return 0;
}

int apply(lua_State*);

int changeUnits(lua_State* L) {
    reopenEditAircraftForPilot = pilot();
    closingForUnits = true;
    apply(L);
    closingForUnits = false;
    // A name the pilot must change first keeps the editor open: the settings wait for it.
    if (guiElement("dialogEditAircraft")) {
        reopenEditAircraftForPilot = -1;
        return 0;
    }
    if (!g_scriptManager) return 0;
    g_scriptManager->executeFile("GUI/scripts/system", "systemSettings.sim", 0);
    if (simGuiElement* groups = guiElement("list_settingsGroups")) groups->setValueAndNotify(3, true);
    return 0;
}

int apply(lua_State*) {
    // A box the pilot answers first (a refused name, a file that could not be written) holds
    // the screen open.
    if (messageBoxOpen()) return 0;
    auto* box = dynamic_cast<simGuiEditBox*>(guiElement("edit_varName"));
    // A name still being typed is taken as a click elsewhere takes it, through the box's own
    // handler; a text that differs from the variant's name all the same is taken the same way.
    if (box && box->getState() == simGuiEditBox::editing) box->endEdit();
    if (messageBoxOpen()) return 0;
    simGuiComboBoxItem* item = selectedItem(variantList());
    if (box && item && !locked(item) && box->getText() != item->text && !renameSelected(box)) return 0;
    const std::string name = box ? box->getText() : std::string("Default");
    zarnModelSelection s = pilotSelection();
    if (name == "Default" || name.empty() || zarnVariantFiles::isSystemVariant(s.modelName, name)) {
        if (g_zarnApplication) g_zarnApplication->clearInflightTuningItems();
        closeScreen();
        return 0;
    }
    // The tuning list is made anew by the writer; the old one comes back when the file cannot be
    // written, and the screen stays open with the changes (the writer's box tells the pilot).
    std::list<zarnInflightTuningItem*> previous;
    if (g_zarnApplication) previous.swap(g_zarnApplication->inflightTuningItems);
    if (!writeNamed(name)) {
        if (g_zarnApplication) previous.swap(g_zarnApplication->inflightTuningItems);
        return 0;
    }
    for (zarnInflightTuningItem* old : previous) delete old;
    if (g_zarnApplication) g_zarnApplication->buildInflightTuningPanel();
    s.variantName = name;
    if (sessionClient() && localSlot() >= 0) {
        if (g_zarnApplication) g_zarnApplication->destroyModelInSlot(localSlot());
        storeSelection(s);
        if (g_zarnServices.announceModelChange) g_zarnServices.announceModelChange(s);
        if (g_zarnApplication) g_zarnApplication->destroyModelInSlot(localSlot());
    } else {
        storeSelection(s);
        if (g_zarnApplication) g_zarnApplication->destroyAllModels(false);
    }
    closeScreen();
    if (g_zarnApplication) g_zarnApplication->buildInflightTuningPanel();
    return 0;
}

int cancel(lua_State*) {
    restoreOpeningFiles();
    storeSelection(editorAtOpening.selection);
    if (g_zarnOptions && g_zarnApplication) {
        g_zarnOptions->recentModels = editorAtOpening.recentModels;
        g_zarnApplication->refreshRecentModelsMenu();
    }
    zarnAircraftSelection::current() = editorAtOpening.selection;
    closeScreen();
    return 0;
}

const simScriptFunction table[] = {
    {"func_editAircraft_init", &init, 0},
    {"func_editAircraft_cancel", &cancel, 0},
    {"func_editAircraft_selectVariant", &selectVariant, 0},
    {"func_editAircraft_variantNameChanged", &variantNameChanged, 1},
    {"func_editAircraft_delete", &deleteVariant, 0},
    {"func_editAircraft_confirmDelete", &confirmDelete, 0},
    {"func_editAircraft_apply", &apply, 0},
};
const simScriptFunction laterTable[] = {
    {"func_editAircraft_changeOrientation", &changeOrientation, 1},
    {"func_editAircraft_changeUnits", &changeUnits, 0},
    {"func_editAircraft_newVariant", &newVariantHandler, 0},
    {"func_editAircraft_schemeChanged", &schemeChanged, 0},
};

}  // namespace

manipulator* marker() { return centreMarker; }

void closeAtShutdown() { deleteMarker(); }

bool lockedVariantSelected() { return locked(selectedItem(variantList())); }

std::string copyName(const std::string& variant, const std::vector<std::string>& taken) {
    const std::string first = variant == "Default" ? "Copy" : variant + " Copy";
    return utils::makeCopyName(first, taken);
}

void newVariant() {
    simGuiComboBox* list = variantList();
    if (!list) return;
    zarnModelSelection s = pilotSelection();
    const std::string name = copyName(list->getText().empty() ? std::string("Default") : list->getText(), takenNames(s.modelName));
    // The copy is written from the controls as they are before the list changes.
    if (!writeNamed(name)) return;
    s.variantName = name;
    storeSelection(s);
    zarnAircraftSelection::current().variantName = name;
    addVariant(list, name, false, false);
    list->selectItem(name, true);
}

std::vector<simScriptFunction> functions() {
    // In registration order: the editor's first handlers, the attribute dialog's, the rest.
    std::vector<simScriptFunction> all(std::begin(table), std::end(table));
    const std::vector<simScriptFunction> dialog = zarnAttributeDialog::functions();
    all.push_back(dialog[0]);  // valueChanged
    all.push_back(dialog[1]);  // keyHandler
    all.push_back(dialog[2]);  // headerSelected
    all.insert(all.end(), std::begin(laterTable), std::end(laterTable));
    all.push_back(dialog[3]);  // colourClicked
    const std::vector<simScriptFunction> choices = zarnAttributeDialog::choiceFunctions();
    all.insert(all.end(), choices.begin(), choices.end());
    return all;
}

}  // namespace zarnAircraftEditor
