/*
 * Runs the aircraft selection dialog: its script handlers turn clicks in the tree and the scheme
 * box into a choice, load what the preview needs and hand the result to the application. The
 * shared currentSelection is seeded by init from the options, replaced by aircraftSelected, given
 * its scheme by changeScheme and passed on by accept; the preview reads it through current().
 * Loaded files go into two resource collections: one is emptied at each new choice, the other
 * lasts until the screen closes. A model's facts are read from its Lua type table, so
 * runModelScripts has to run before readFacts.
 */
#include "app/screens/zarnAircraftSelection.h"

#include <lua.hpp>

#include <cmath>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/model/zarnModelNames.h"
#include "app/model/zarnModelType.h"
#include "app/screens/zarnAircraftEditor.h"
#include "app/screens/zarnAircraftFavourites.h"
#include "app/screens/zarnAircraftPreview.h"
#include "app/screens/zarnAircraftTree.h"
#include "app/screens/zarnScreens.h"
#include "app/screens/zarnVariantFiles.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiComboBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simTexture.h"

namespace zarnAircraftSelection {

namespace {

zarnModelSelection currentSelection;
// Lent out by reference through selectedHeader(); accept puts it back to "Physical", while cancel
// leaves it as it is.
std::string header = "Physical";

// Looked up afresh on each call rather than kept, and null when the element is absent or of
// another type, so handlers test it before use.
simGuiTreeViewBox* tree() { return dynamic_cast<simGuiTreeViewBox*>(guiElement("treeAircraft")); }
std::string text(const std::string& key) { return zarnApplication::getText(key); }

simTexture* cached(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, true)) : nullptr;
}

// Valid pilots are 0 to 7; any other index, or no options yet, gives a default-constructed
// selection instead of reading outside the array.
zarnModelSelection storedSelection(int pilot) {
    return g_zarnOptions && pilot >= 0 && pilot < 8 ? g_zarnOptions->default_model[pilot] : zarnModelSelection();
}

bool sessionClient() { return g_zarnServices.isSessionClient && g_zarnServices.isSessionClient(); }
// -1 stands for "no slot": either this is no session client or no slot function is set. Callers
// test for slot >= 0 before they touch a slot.
int localSlot() { return sessionClient() && g_zarnServices.localUserSlot ? g_zarnServices.localUserSlot() : -1; }

void announce(const zarnModelSelection& s) {
    if (g_zarnServices.announceModelChange) g_zarnServices.announceModelChange(s);
}

// Drops both the files of the current choice and the folder pictures. accept and cancel both call
// this before afterClosing, which then asks for the collection of what was released.
void closeScreen() {
    if (!g_resources) return;
    g_resources->destroyCollection("aircraftSelectionPreview");
    g_resources->destroyCollection("aircraftSelectionScreen");
}

void afterClosing() {
    if (splitScreenSetupActive && g_scriptManager) g_scriptManager->executeFile("GUI/scripts/system", "splitScreenSetup.sim", 0);
    // What the screen and the replaced models let go is released at the next update.
    if (g_resources) g_resources->setCollectEveryUpdate();
}

// Reads fields of the model's type table.
struct modelFacts {
    double weight = 0, wingspan = 0, rotorDiameter = 0;
    std::string name, className, geometry;
    int pilot = 0;
    bool hasPilotPosition = false;
    float pilotPosition[4] = {0, 0, 0, 1};
};

// A field counts only when it is a real Lua number: the string "12" gives 0, as do NaN, infinity
// and anything of magnitude 1e12 or more. Callers can therefore format and compare the result
// without further checks. The stack is left as it was found.
double finiteNumber(lua_State* L, int index, const char* field) {
    lua_getfield(L, index, field);
    double v = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    return std::isfinite(v) && std::fabs(v) < 1e12 ? v : 0;
}

std::string textField(lua_State* L, int index, const char* field) {
    lua_getfield(L, index, field);
    std::string v;
    // Testing the type first keeps lua_tolstring from turning a number into a string. The
    // characters are copied before the pop, since Lua guarantees the pointer only while the value
    // is on the stack.
    if (lua_type(L, -1) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        v.assign(s, n);
    }
    lua_pop(L, 1);
    return v;
}

// Reads objectType[model] and always yields usable facts: without a script manager or a type table
// the name is the model's own and the numbers stay 0. The saved stack top is restored at the end,
// so the nested branches need not pop their tables.
modelFacts readFacts(const std::string& model) {
    modelFacts f;
    f.name = model;
    if (!g_scriptManager) return f;
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    lua_getglobal(L, "objectType");
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, model.data(), model.size());
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            // An absolute index, because the fields pushed later would shift a negative one.
            const int t = lua_gettop(L);
            f.weight = finiteNumber(L, t, "Weight");
            f.wingspan = finiteNumber(L, t, "Wingspan");
            f.rotorDiameter = finiteNumber(L, t, "Main_rotor_diameter");
            const std::string name = textField(L, t, "name");
            if (!name.empty()) f.name = name;
            f.className = textField(L, t, "class");
            f.geometry = textField(L, t, "geometry");
            f.pilot = int(finiteNumber(L, t, "Pilot"));
            lua_getfield(L, t, "pilotPosition");
            if (lua_istable(L, -1)) {
                f.hasPilotPosition = true;
                // The table holds x, y, z and a size. Entries that are no numbers become 0 for the
                // position and 1 for the size, so {0, 1.5, -2} places the figure there at size 1.
                for (int i = 0; i < 4; ++i) {
                    lua_rawgeti(L, -1, i + 1);
                    const double v = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : (i == 3 ? 1 : 0);
                    f.pilotPosition[i] = std::isfinite(v) ? float(v) : 0.0f;
                    lua_pop(L, 1);
                }
            }
        }
    }
    lua_settop(L, top);
    return f;
}

void setLabel(const std::string& name, const std::string& value) {
    if (simGuiElement* e = guiElement(name)) e->setText(value);
}

void describe(const modelFacts& f) {
    auto* box = dynamic_cast<simGuiTextBox*>(guiElement("textbox_aircraftDescription"));
    if (!box) return;
    // The box keeps its lines between choices, so the previous model's text has to go first.
    box->clear();
    const simColour black;
    simFont* bold = g_guiManager->getFont("simGuiFontId_bold");
    simFont* main = g_guiManager->getFont("simGuiFontId_main");
    // The model's own name and kind, shown as they stand.
    box->addLineAsText(simGuiTextLine(f.name, bold, black));
    box->addLineAsText(simGuiTextLine(f.className, bold, black));
    // The same unit key goes to the conversion and to the suffix, which keeps the number and its
    // unit in step when the user's display units differ from kg and m.
    const auto line = [&](const char* label, double value, const char* unit) {
        box->addLine(simGuiTextLine(utils::format("%s: %0.1f%s", label, zarnApplication::toDisplayUnit(value, unit),
                                                  zarnApplication::getMeasurementUnit(unit).c_str()),
                                    main, black));
    };
    // The weight is shown even when it is 0, while the two lengths below are left out at 0; a
    // model without a rotor diameter thus gets no rotor line.
    line("Weight", f.weight, "kg");
    if (f.wingspan != 0) line("Wingspan", f.wingspan, "m");
    if (f.rotorDiameter != 0) line("Rotor diameter", f.rotorDiameter, "m");
}

// "Default" is put in first and selected, so a count above 1 means that the model has at least one
// scheme of its own. Otherwise the box is disabled, as there is nothing to choose.
void fillSchemes(const std::string& model) {
    auto* combo = dynamic_cast<simGuiComboBox*>(guiElement("combo_scheme"));
    if (!combo) return;
    combo->clear();
    combo->addItem("Default", false, nullptr, 0);
    combo->selectItem("Default", true);
    for (const std::string& scheme : schemesOf(model)) combo->addItem(scheme, false, nullptr, 0);
    if (combo->getItemCount() > 1) combo->enable();
    else combo->disable();
}

// Loads the preview pictures below a folder item and gives its models their pictures.
void loadFolderPictures(simGuiTreeViewBoxItem* folder) {
    if (!g_resources) return;
    const std::string path = folder->data[zarnAircraftTree::folderSlot].text;
    if (path.empty()) return;
    std::vector<std::string> files;
    simResources::listFolder(path, "bmp", files, true, 0);
    // The pictures join the screen's collection, not that of the current choice, so they outlast
    // the next selection and each folder is loaded once. The current collection is reset
    // afterwards, so that later loads do not land in it.
    g_resources->setCurrentCollection("aircraftSelectionScreen");
    for (const std::string& file : files)
        if (file.find("_preview.bmp") != std::string::npos && !cached(file))
            g_resources->loadResource(g_zarnApplication, path, file, "noMipmaps | noCompression", false, true, 0);
    g_resources->setCurrentCollection("");
    // Goes through all the folder's model items, not just the newly loaded files, so pictures that
    // were already in the cache are assigned too.
    for (simGuiTreeViewBoxItem* child : folder->children)
        if (child->data[0].kind == 2)
            if (simTexture* t = zarnAircraftTree::cachedPreview(child->text)) child->image = t;
}

// Prepares the screen: old models are removed, the stored choice becomes the current one and the
// tree is filled. The stopwatch starts anew because the preview turns the model by the elapsed
// time; time from before the screen opened would make it jump.
int init(lua_State*) {
    aircraftPreviewState.autoRotateStopwatch.reset();
    aircraftPreviewState.autoRotateStopwatch.start();
    if (g_resources)
        g_resources->loadResource(g_zarnApplication, "GUI/icons", "icon_pan.bmp", "noMipmaps | managedResourcePool", false, true, 0);
    aircraftPreviewState.clearPilot();
    if (splitScreenSetupActive)
        if (simGuiElement* dialog = guiElement("dialogSelectAircraft"))
            dialog->setText(text("gui_selectAircraft") + utils::format(" - Pilot %d", setupPilot + 1));
    if (g_zarnApplication) g_zarnApplication->clearInflightTuningItems();
    // A session client may remove just the model in its own slot, and it tells the others by
    // announcing an empty model name. Without a session role as client, all models are destroyed.
    if (sessionClient()) {
        const int slot = localSlot();
        if (slot >= 0 && g_zarnApplication) {
            g_zarnApplication->destroyModelInSlot(slot);
            announce(zarnModelSelection("", "Default", "Default"));
        }
    } else if (g_zarnApplication) {
        g_zarnApplication->destroyAllModels(false);
    }
    if (g_zarnApplication) g_zarnApplication->clearInflightTuningItems();
    currentSelection = storedSelection(setupPilot);
    zarnAircraftTree::fillAircraftTree();
    return 0;
}

// Turns the selected tree item into a model choice and loads its preview. The pilot figure is
// cleared before anything can return early, so that a click on a folder leaves no figure of the
// previous model behind.
int aircraftSelected(lua_State*) {
    aircraftPreviewState.pilotGeometry.clear();
    for (float& p : aircraftPreviewState.pilotPosition) p = 0;
    simGuiTreeViewBox* t = tree();
    simGuiTreeViewBoxItem* item = t ? t->getSelectedItem(true, true) : nullptr;
    if (!item) return 0;
    // Kind 1 is the folder itself and kind 2 a model inside it. Either way the pictures of the
    // whole folder are loaded, even when the item turns out to give no choice below.
    if (item->data[0].kind == 1) loadFolderPictures(item);
    else if (item->data[0].kind == 2 && item->parent) loadFolderPictures(item->parent);
    if (item->text == "No favourites chosen" || item->data[2].text == "FOLDER") return 0;

    zarnModelSelection chosen;
    // A favourite carries model, variant and scheme in its data slots 2 to 4. Otherwise the item
    // is a model, or a variant whose parent is one: item "B" below model "A" gives model "A",
    // variant "B", scheme "Default". Anything else leaves the current selection untouched.
    if (item->data[5].text == "FAVOURITE") {
        chosen = zarnModelSelection(item->data[2].text, item->data[3].text, item->data[4].text);
    } else if (zarnAircraftTree::isModelInstalled(item->text)) {
        chosen = zarnModelSelection(item->text, "Default", "Default");
    } else if (item->parent && zarnAircraftTree::isModelInstalled(item->parent->text)) {
        chosen = zarnModelSelection(item->parent->text, item->text, "Default");
    } else {
        return 0;
    }
    if (chosen.variantName.empty()) chosen.variantName = "Default";
    if (chosen.schemeName.empty()) chosen.schemeName = "Default";
    // The favourite's scheme is set aside and the choice starts with "Default", because the scheme
    // box still lists the previous model's schemes until fillSchemes runs.
    const std::string favouriteScheme = chosen.schemeName;
    chosen.schemeName = "Default";
    currentSelection = chosen;
    aircraftPreviewState.resetOrientation();
    if (simGuiElement* none = guiElement("label_noneSelectedMessage")) none->setVisible(false);
    // Paired with endLoading at the end of the handler; a return added in between would leave the
    // loading state open.
    if (g_application) g_application->beginLoading(10, false, "");
    if (g_resources) {
        // The previous choice's files are freed before the new ones load. The collection stays
        // current until it is reset below, so the pilot figure and the geometry both belong to it.
        g_resources->destroyCollection("aircraftSelectionPreview");
        g_resources->setCurrentCollection("aircraftSelectionPreview");
    }
    // The scripts fill the type table and apply the variant, so the facts read next include the
    // variant's changes.
    runModelScripts(chosen);
    const modelFacts facts = readFacts(chosen.modelName);
    if (facts.hasPilotPosition) {
        for (int i = 0; i < 3; ++i) aircraftPreviewState.pilotPosition[i] = facts.pilotPosition[i];
        aircraftPreviewState.pilotSize = facts.pilotPosition[3];
    }
    // Pilot is a position in the folder listing counted from 1: 1 takes pilots[0]. With 0, or a
    // number beyond the listing, no figure is shown.
    if (facts.pilot > 0) {
        std::vector<std::string> pilots;
        simResources::listFolder("geometry/pilots", "geo", pilots, true, 0);
        if (facts.pilot <= int(pilots.size())) aircraftPreviewState.pilotGeometry = pilots[size_t(facts.pilot - 1)];
    }
    const std::string& pilot = aircraftPreviewState.pilotGeometry;
    if (g_resources && !pilot.empty() && pilot != "None")
        g_resources->loadResource(g_zarnApplication, "geometry/pilots", pilot, "", false, true, 0);
    // findInside reports a file it cannot find with the text "NULL", so an absent geometry is not
    // requested at all.
    if (g_resources && zarnModelNames::findInside("objects/aircraft", facts.geometry) != "NULL")
        g_resources->loadResource(g_zarnApplication, "objects/aircraft", facts.geometry, "managedResourcePool | sortNodeHeight",
                                  false, true, 0);
    setLabel("label_aircraftName", facts.name + (chosen.variantName != "Default" ? " (" + chosen.variantName + ")" : ""));
    setLabel("label_aircraftClass", facts.className);
    describe(facts);
    if (auto* icon = dynamic_cast<simGuiImage*>(guiElement("image_aircraftIcon")))
        icon->setFrame(zarnAircraftTree::cachedPreview(chosen.modelName), 0);
    fillSchemes(chosen.modelName);
    if (g_resources) g_resources->setCurrentCollection("");
    // By now the box lists this model's schemes. A favourite whose scheme is no longer among them
    // leaves the box at "Default".
    if (item->parent && item->parent->text == "Favourites" && favouriteScheme != "Default")
        if (auto* combo = dynamic_cast<simGuiComboBox*>(guiElement("combo_scheme")))
            if (combo->findItem(favouriteScheme)) combo->selectItem(favouriteScheme, true);
    if (g_application) g_application->endLoading();
    return 0;
}

// The picture beside the description: the chosen scheme's own ("<model>_preview#<scheme>.bmp",
// shipped beside the model) when there is one, else the model's.
void showIcon(const std::string& model, const std::string& scheme) {
    auto* icon = dynamic_cast<simGuiImage*>(guiElement("image_aircraftIcon"));
    if (!icon) return;
    simTexture* picture = nullptr;
    // Both names become part of a file name, so they are checked before it is built.
    if (scheme != "Default" && g_resources && zarnVariantFiles::isUsableName(model) && zarnVariantFiles::isUsableName(scheme)) {
        const std::string name = model + "_preview#" + scheme + ".bmp";
        picture = cached(name);
        if (!picture && zarnModelNames::findInside("objects/aircraft", name) != "NULL") {
            // Loaded into the collection of the current choice, so the picture goes away with the
            // next model.
            g_resources->setCurrentCollection("aircraftSelectionPreview");
            g_resources->loadResource(g_zarnApplication, "objects/aircraft", name, "noMipmaps | noCompression", false, true, 0);
            g_resources->setCurrentCollection("");
            picture = cached(name);
        }
    }
    icon->setFrame(picture ? picture : zarnAircraftTree::cachedPreview(model), 0);
}

// Takes the scheme from the box, loads its bitmap and updates the icon. The bitmap's name,
// "<model>#<scheme>.bmp", is the one the preview looks up in the cache when it draws.
int changeScheme(lua_State*) {
    simLog("\n\n[func_selectAircraft_changeScheme-");
    if (auto* combo = dynamic_cast<simGuiComboBox*>(guiElement("combo_scheme"))) {
        // An empty box counts as "Default", which needs no bitmap.
        currentSelection.schemeName = combo->getText().empty() ? std::string("Default") : combo->getText();
        simLog(currentSelection.schemeName);
    }
    const std::string& model = currentSelection.modelName;
    const std::string& scheme = currentSelection.schemeName;
    if (scheme != "Default" && g_resources && zarnVariantFiles::isUsableName(model) && zarnVariantFiles::isUsableName(scheme)) {
        const std::string bitmap = model + "#" + scheme + ".bmp";
        g_resources->setCurrentCollection("aircraftSelectionPreview");
        // "Schemes" is searched first, so a bitmap there wins over one of the same name beside the
        // models.
        if (zarnModelNames::findInside("Schemes", bitmap, 1) != "NULL")
            g_resources->loadResource(g_zarnApplication, "Schemes", bitmap, "managedResourcePool | forceSolid", false, true, 1);
        else if (zarnModelNames::findInside("objects/aircraft", bitmap) != "NULL")
            g_resources->loadResource(g_zarnApplication, "objects/aircraft", bitmap, "managedResourcePool | forceSolid", false,
                                      true, 0);
        g_resources->setCurrentCollection("");
    }
    showIcon(model, scheme);
    simLog("-func_selectAircraft_changeScheme]\n\n");
    return 0;
}

int accept(lua_State*) {
    closeScreen();
    zarnOptions* o = g_zarnOptions;
    // A setup pilot outside 0 to 7 is treated as pilot 0, which keeps the array accesses below in
    // range.
    const int pilot = setupPilot >= 0 && setupPilot < 8 ? setupPilot : 0;
    // Remembered before setPlayerModel so that a change of category can be seen afterwards; the
    // start angles of the old category are then set back to 0.
    const int category = o ? o->modelCategory[pilot] : 0;
    if (currentSelection.modelName.empty()) {
        if (g_zarnApplication) g_zarnApplication->addMessage(simMessageLogEntry(text("message_aircraftAssignError"), 0));
        return 0;
    }
    const int slot = localSlot();
    // A client replaces the model in its own slot and announces it. A client whose slot is still
    // -1 takes the other branch, like a local game.
    if (sessionClient() && slot >= 0) {
        if (g_zarnApplication) {
            g_zarnApplication->destroyModelInSlot(slot);
            g_zarnApplication->setPlayerModel(pilot, currentSelection);
        }
        announce(currentSelection);
    } else if (g_zarnApplication) {
        g_zarnApplication->setPlayerModel(pilot, currentSelection);
        g_zarnApplication->destroyAllModels(false);
    }
    if (o && o->modelCategory[pilot] != category) o->default_modelStart[pilot].angle1 = o->default_modelStart[pilot].angle2 = 0;
    header = "Physical";
    afterClosing();
    return 0;
}

// Leaving without a choice is possible only when pilot 0 has a stored model; otherwise a message
// is added and the dialog stays.
int cancel(lua_State*) {
    const std::string first = storedSelection(0).modelName;
    if (first.empty() || first == "None") {
        if (g_zarnApplication) g_zarnApplication->addMessage(simMessageLogEntry(text("message_aircraftAssignError"), 0));
        return 0;
    }
    // init announced an empty model for this client, so the stored one has to be announced again.
    if (sessionClient() && localSlot() >= 0) announce(storedSelection(setupPilot));
    closeScreen();
    afterClosing();
    return 0;
}

// The selected user variant and its model; false when the selection is no variant item.
bool selectedVariant(simGuiTreeViewBoxItem*& item) {
    simGuiTreeViewBox* t = tree();
    // The item is handed out even when the result is false, and may then be null or something
    // other than a variant; callers use it only after true.
    item = t ? t->getSelectedItem(true, true) : nullptr;
    return item && item->text != "None" && item->parent && zarnAircraftTree::isModelInstalled(item->parent->text);
}

int confirmDelete(lua_State*) {
    simGuiTreeViewBoxItem* item = nullptr;
    if (!selectedVariant(item)) return 0;
    // Data slot 3 marks a shipped variant, for which the box merely explains. For a user's own
    // variant the Yes button runs deleteVariant through its script name.
    askToDeleteVariant(item->data[3].text == "system_variant", "deleteVariantMessageBox", "func_selectAircraft_delete");
    return 0;
}

// Closes the question first and then reads the selection again instead of relying on what
// confirmDelete saw; the test for a shipped variant is repeated for the same reason.
int deleteVariant(lua_State*) {
    if (g_resources) g_resources->destroyCollection("deleteVariantMessageBox");
    simGuiTreeViewBoxItem* item = nullptr;
    if (!selectedVariant(item) || item->data[3].text == "system_variant") return 0;
    // Copies, because the item they come from is deleted further down while both names are still
    // needed.
    const std::string model = item->parent->text, variant = item->text;
    // A file that cannot be deleted keeps its item: the box tells the user.
    if (!zarnVariantFiles::deleteUserVariant(model, variant)) return 0;
    simGuiTreeViewBoxItem* parent = item->parent;
    // The item leaves the tree before it is freed, and the selection then moves to the model's
    // item, so that nothing in the tree refers to the deleted one.
    tree()->removeItem(item, false);
    delete item;
    tree()->setSelectedItem(parent, false, false);
    // If the deleted variant was the current choice, the choice falls back to the plain model and
    // the application is told at once.
    if (currentSelection.modelName == model && currentSelection.variantName == variant) {
        currentSelection.variantName = currentSelection.schemeName = "Default";
        if (g_zarnApplication) g_zarnApplication->setPlayerModel(setupPilot, currentSelection);
    }
    return 0;
}

}  // namespace

bool runVariant(const std::string& model, const std::string& variant) {
    if (!g_scriptManager || !zarnVariantFiles::isUsableName(model) || !zarnVariantFiles::isUsableName(variant)) return false;
    const std::string file = model + "_" + variant + ".vxv";
    lua_State* L = g_scriptManager->getState();
    // Clears the function a previous variant may have defined. Without this, a file that defines
    // no applyVariant would run the old one on the new model.
    lua_pushnil(L);
    lua_setglobal(L, "applyVariant");
    // The shipped file is run, and the pilot's own when that fails; but a copy of his own under
    // the same name comes first, so that his edits are never hidden behind the shipped file (the
    // model loader flies his copy too). The other file is tried when the first does not run.
    const bool own = zarnModelNames::findInside("variants", file, 1) != "NULL";
    const bool shipped = zarnModelNames::findInside("objects/aircraft", file) != "NULL";
    const auto runOwn = [&] { return own && g_scriptManager->executeFile("variants", file, 1); };
    const auto runShipped = [&] { return shipped && g_scriptManager->executeFile("objects/aircraft", file, 0); };
    const bool ran = own ? runOwn() || runShipped() : runShipped() || runOwn();
    if (!ran) return false;
    lua_getglobal(L, "objectType");
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, model.data(), model.size());
        lua_rawget(L, -2);
        // newObjectType refers to the same Lua table as objectType[model], not to a copy, so what
        // the variant changes through it shows up in readFacts. lua_setglobal also pops the value.
        lua_setglobal(L, "newObjectType");
    }
    lua_pop(L, 1);
    lua_getglobal(L, "applyVariant");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return g_scriptManager->callFunction(0, 0, "applyVariant");
}

namespace {

// func_selectAircraft_accept is not listed here, since screenFunctions puts it in at its own place
// among the favourites' handlers.
const simScriptFunction table[] = {
    {"func_selectAircraft_init", &init, 0},
    {"func_selectAircraft_aircraftSelected", &aircraftSelected, 0},
    {"func_selectAircraft_changeScheme", &changeScheme, 0},
    {"func_selectAircraft_cancel", &cancel, 0},
    {"func_selectAircraft_confirmDelete", &confirmDelete, 0},
    {"func_selectAircraft_delete", &deleteVariant, 0},
};

}  // namespace

// A modifiable reference: whatever a caller changes here is what accept later hands to the
// application.
zarnModelSelection& current() { return currentSelection; }
std::string& selectedHeader() { return header; }

// The close button runs a script line, such as destroyCollection("deleteVariantMessageBox"). The
// Yes button runs deleteFunction alone, so that function has to destroy the collection itself.
void askToDeleteVariant(bool shipped, const std::string& collection, const std::string& deleteFunction) {
    simTexture* warning = cached("icon_warning.bmp");
    const std::string close = "destroyCollection(\"" + collection + "\")";
    if (shipped)
        simGuiMessageBox::showMessageBox(warning, text("systemVariantDelete"), text("systemVariantDelete_text"), warning,
                                         text("common_ok"), close, "", "", "", "", collection);
    else
        simGuiMessageBox::showMessageBox(warning, text("message_confirmVariantDelete"), text("message_confirmVariantDeleteText"),
                                         warning, text("common_yes"), deleteFunction, text("common_no"), close, "", "", collection);
}

// Runs the model's script, then applyDefaults, then the variant, so that the variant has the last
// word on the values. It fails when the model is not installed, its script does not run or it has
// no type table; a model without applyDefaults is logged and carries on.
bool runModelScripts(const zarnModelSelection& selection) {
    const std::string& model = selection.modelName;
    if (!g_scriptManager || zarnModelNames::findInside("objects/aircraft", model + ".vxm") == "NULL") {
        simLogLine("ERROR (zarnAircraftSelection::runModelScripts): the model \"" + model + "\" is not installed");
        return false;
    }
    if (!g_scriptManager->executeFile("objects/aircraft", model + ".vxm", 0)) return false;
    lua_State* L = g_scriptManager->getState();
    const int top = lua_gettop(L);
    const zarnModelType::callResult defaults = zarnModelType::call(L, model, "applyDefaults");
    if (defaults == zarnModelType::callResult::noType) {
        simLogLine("ERROR (zarnAircraftSelection::runModelScripts): the model \"" + model + "\" has no type table");
        return false;
    }
    if (defaults == zarnModelType::callResult::noFunction)
        simLogLine("ERROR (zarnAircraftSelection::runModelScripts): the model \"" + model + "\" has no applyDefaults");
    if (selection.variantName != "Default" && zarnVariantFiles::isUsableName(selection.variantName))
        runVariant(model, selection.variantName);
    // Removes whatever the calls above left on the Lua stack, so repeated choices do not make it
    // grow.
    lua_settop(L, top);
    return true;
}

std::vector<std::string> schemesOf(const std::string& model) {
    std::vector<std::string> files, schemes;
    if (!zarnVariantFiles::isUsableName(model)) return schemes;
    simResources::listFolder("objects/aircraft", "bmp", files, true, 0);
    simResources::listFolder("Schemes", "bmp", files, true, 1);
    for (const std::string& f : files) {
        // The 5 stands for "#" and ".bmp". For model "abc" the file "abc#red.bmp" has 11
        // characters, so 11 - 3 - 5 = 3 are taken from position 4: "red". The length test also
        // keeps the unsigned subtraction from wrapping around.
        if (f.find(model + "#") == std::string::npos || f.size() < model.size() + 5) continue;
        schemes.push_back(f.substr(model.size() + 1, f.size() - model.size() - 5));
    }
    return schemes;
}

// Gathers the handlers of all parts of the screen into one list in a fixed order. accept is added
// right after func_selectAircraft_removeFavourite, so renaming that entry would leave accept
// unregistered.
std::vector<simScriptFunction> screenFunctions() {
    std::vector<simScriptFunction> all = zarnAircraftPreview::functions();
    all.insert(all.end(), std::begin(table), std::end(table));
    for (const simScriptFunction& f : zarnAircraftFavourites::functions()) {
        // The favourites' handlers follow the selection's delete handlers and precede its accept.
        all.push_back(f);
        if (std::string(f.name) == "func_selectAircraft_removeFavourite") all.push_back({"func_selectAircraft_accept", &accept, 0});
    }
    for (const simScriptFunction& f : zarnAircraftEditor::functions()) all.push_back(f);
    return all;
}

}  // namespace zarnAircraftSelection
