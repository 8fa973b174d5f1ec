/*
 * Runs the dialogs that load, save and delete recordings, as functions the GUI scripts call by
 * name. The functions keep no state of their own between calls: each looks up the dialog's
 * elements again, and the tree items carry the file name and title in their data slots. Deleting
 * and overwriting take two steps, since the first function shows a question whose yes button names
 * the second. fillRecordingsTree supplies the items by scanning the recordings folder and reading
 * just the headers, so listing does not inflate a body.
 */
#include "app/recorder/vxRecordingsDialogs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/recorder/vxFlightRecorder.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMessageBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simTexture.h"
#include "platform/files/platformFiles.h"

namespace vxRecordingsDialogs {

namespace {

std::string textOf(const std::string& name) {
    // A missing element reads as empty text, so callers treat it like an empty field.
    simGuiElement* e = guiElement(name);
    return e ? e->getText() : std::string();
}
void setTextOf(const std::string& name, const std::string& text) {
    if (simGuiElement* e = guiElement(name)) e->setText(text);
}
simTexture* loadedTexture(const std::string& name) {
    // The texture is loaded on first use and found by name afterwards. The second lookup picks up
    // what the load registered, and the cast gives null when nothing of that name is a texture.
    if (g_resources && !g_resources->getResource(name, false) && g_application)
        g_resources->loadResource(g_application, "GUI", name, "noMipmaps", false, true, 0);
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}
std::string text(const std::string& key) { return zarnApplication::getText(key); }

void destroy(const char* collection) {
    if (g_resources) g_resources->destroyCollection(collection);
}

void tell(const std::string& line) {
    if (g_application) g_application->addMessage(simMessageLogEntry(line, 0));
}

simGuiTreeViewBoxItem* detail(simGuiTreeViewBoxItem* parent, simGuiTreeViewBox* tree, const std::string& line,
                              bool bold = false) {
    auto* item = new simGuiTreeViewBoxItem(line, nullptr, bold, tree);
    // These rows are information under a recording and do not react to the pointer. The added item
    // is returned so that listLines can nest further rows below it.
    item->hoverable = false;
    return parent->addChild(item);
}

// The names of a listing: lines for none, one and several.
void listLines(simGuiTreeViewBoxItem* parent, simGuiTreeViewBox* tree, const std::vector<std::string>& names,
               const char* none, const char* one, const char* several) {
    // One name shares a row with its label, as in "Model: A"; two or more become a group row such
    // as "Models" with one child row for each name.
    if (names.empty()) {
        detail(parent, tree, none, true);
    } else if (names.size() == 1) {
        detail(parent, tree, one + names[0]);
    } else {
        simGuiTreeViewBoxItem* group = detail(parent, tree, several);
        for (const std::string& n : names) detail(group, tree, n);
    }
}

// The selected item's file name (data slot 0), or empty.
std::string selectedFile() {
    // The name is relative to the recordings folder and may include a sub-folder, as in
    // "club/first.vxr", so callers put recordingsFolder() in front of it.
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(guiElement("tree_files"));
    simGuiTreeViewBoxItem* item = tree ? tree->getSelectedItem(true, true) : nullptr;
    return item ? item->data[0].text : std::string();
}

bool fileOpens(const std::string& path) {
    // Existence is tested by opening for reading, so a file that is there but cannot be read
    // counts as absent. An empty path is not tried.
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// confirmed is the name of the script function behind the yes button; the no button just destroys
// the collection. The confirming function has to pass the same collection name to deleteSelected,
// or the question would stay on the screen.
void askToDelete(const char* confirmed, const char* collection) {
    simGuiMessageBox::showMessageBox(loadedTexture("icon_warning.bmp"), text("message_confirmRecordingDelete"),
                                     text("message_confirmRecordingDeleteText"), loadedTexture("icon_delete_large.bmp"),
                                     text("common_yes"), confirmed, text("common_no"),
                                     std::string("destroyCollection(\"") + collection + "\")", "", "", collection);
}

// Deletes the selected recording. A file that cannot be deleted is reported and its item stays;
// the item of a file that is gone already (removed outside the program after the question was
// asked) goes with it when goneTakesItem is set (the load dialog), and stays otherwise.
void deleteSelected(const char* collection, bool goneTakesItem) {
    // The selection is read now and not handed over from the question, so what is deleted is the
    // item selected when yes is pressed.
    std::string file = selectedFile();
    if (file.empty()) return;
    std::string path = recordingsFolder() + file;
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(guiElement("tree_files"));
    bool removeItem = goneTakesItem;
    if (fileOpens(path)) {
        // Once the file has been opened, the outcome of the deletion alone decides about the item,
        // and goneTakesItem no longer matters.
        removeItem = platformFiles::deleteFile(path);
        if (!removeItem) tell("The recording could not be deleted: " + file);
    }
    if (removeItem) {
        // The tree hands a removed item back to its caller.
        simGuiTreeViewBoxItem* item = tree ? tree->getSelectedItem(true, true) : nullptr;
        if (item) {
            tree->removeItem(item, true);
            delete item;
        }
    }
    // The question closes whether or not the deletion worked; a failure is told through the
    // message log.
    destroy(collection);
}

// ---- load dialog

int loadInit(lua_State*) {
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(guiElement("tree_files"));
    if (!tree) return 0;
    // Loading needs neither the titles in slot 1 nor a match. An empty match finds nothing,
    // because a listed name ends in ".vxr".
    fillRecordingsTree(tree, false, "");
    if (simGuiTreeViewBoxItem* first = tree->getItem(0)) tree->setSelectedItem(first, true, true);
    tree->collapseAll();
    return 0;
}

int loadLoad(lua_State*) {
    std::string file = selectedFile();
    // With nothing selected the dialog stays open.
    if (file.empty()) return 0;
    if (g_flightRecorder) g_flightRecorder->load(recordingsFolder() + file);
    destroy("loadRecordingCollection");
    return 0;
}

int loadDelete(lua_State*) {
    std::string file = selectedFile();
    // No question is asked about a file that is already gone; its item stays until the tree is
    // filled again.
    if (!file.empty() && fileOpens(recordingsFolder() + file))
        askToDelete("func_loadRecording_deleteConfirmed", "deleteRecordingCollection");
    return 0;
}

int loadDeleteConfirmed(lua_State*) {
    // true removes the item too when the file disappeared while the question was open.
    deleteSelected("deleteRecordingCollection", true);
    return 0;
}

// ---- save dialog

int saveInit(lua_State*) {
    // The defaults go in first and stay when there is no tree or no matching recording. Those for
    // pilot and description are the ones vxRecordingSaveInfo uses.
    setTextOf("edit_filename", "New recording");
    setTextOf("edit_pilot", "Corvane pilot");
    setTextOf("edit_description", "No description");
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(guiElement("tree_files"));
    if (!tree) return 0;
    // Looks for the recorder's current file among the listed ones. The names are compared as paths
    // relative to the recordings folder, with forward slashes.
    simGuiTreeViewBoxItem* match =
        fillRecordingsTree(tree, true, g_flightRecorder ? g_flightRecorder->currentFileName : std::string());
    tree->collapseAll();
    if (!match) return 0;
    tree->setSelectedItem(match, true, true);
    match->collapse();
    // Saving again over the current recording starts from its own description and pilot.
    if (g_flightRecorder) {
        setTextOf("edit_description", g_flightRecorder->getDescription());
        setTextOf("edit_pilot", g_flightRecorder->getPilotName());
    }
    return 0;
}

int saveSelected(lua_State*) {
    auto* tree = dynamic_cast<simGuiTreeViewBox*>(guiElement("tree_files"));
    simGuiTreeViewBoxItem* item = tree ? tree->getSelectedItem(true, true) : nullptr;
    // Slot 1 holds the title, which fillRecordingsTree stores when called with titles set. The
    // typed text serves both as the title and, once filtered, as the file name. An empty title
    // leaves the field as it is.
    if (!item || item->data[1].text.empty()) return 0;
    setTextOf("edit_filename", item->data[1].text);
    return 0;
}

std::string targetPath() {
    // Without the field the path is empty, so saveSave finds no file to overwrite and goes on to
    // saveOverwriteConfirmed, which refuses the empty name.
    if (!guiElement("edit_filename")) return std::string();
    return recordingsFolder() + recordingFileName(textOf("edit_filename"));
}

// Reached in two ways: from the yes button of the overwrite question, and directly from saveSave
// when no file of that name opens. Both read the fields again here.
int saveOverwriteConfirmed(lua_State*) {
    std::string typed = textOf("edit_filename");
    // A name that is empty would save a file named only ".vxr": it is refused and the dialog stays.
    if (typed.empty()) {
        tell("Type a name for the recording");
        // The question can be open at this point if the field was emptied meanwhile, so it is
        // closed while the save dialog stays.
        destroy("overwriteRecordingConfirmation");
        return 0;
    }
    vxRecordingSaveInfo info{typed, textOf("edit_pilot"), textOf("edit_description")};
    // The folder is created before the save, as a first recording may find none.
    utils::createFolder(recordingsFolder());
    if (g_flightRecorder) g_flightRecorder->save(targetPath(), info);
    destroy("saveRecordingCollection");
    destroy("overwriteRecordingConfirmation");
    return 0;
}

int saveSave(lua_State* L) {
    // The question is asked about the filtered path, the same one that is saved to, so two typed
    // texts that filter to the same name meet the same file.
    if (fileOpens(targetPath()))
        simGuiMessageBox::showMessageBox(
            loadedTexture("icon_warning.bmp"), text("message_confirmRecordingOverwrite"),
            text("message_confirmRecordingOverwriteText"), loadedTexture("icon_delete_large.bmp"), text("common_yes"),
            "func_saveRecording_overwriteConfirmed", text("common_no"),
            "destroyCollection(\"overwriteRecordingConfirmation\")", "", "", "overwriteRecordingConfirmation");
    else
        saveOverwriteConfirmed(L);
    return 0;
}

int saveDelete(lua_State*) {
    std::string file = selectedFile();
    if (!file.empty() && fileOpens(recordingsFolder() + file))
        askToDelete("func_saveRecording_deleteConfirmed", "confirmDeleteRecording");
    return 0;
}

int saveDeleteConfirmed(lua_State*) {
    // The collection name matches the one saveDelete asked with. false keeps the item when the
    // file was already gone.
    deleteSelected("confirmDeleteRecording", false);
    return 0;
}

// The names are the link to the scripts. Those of the confirming functions also appear as text in
// the calls that open the questions, so renaming one means changing both places.
const simScriptFunction functions[] = {
    {"func_loadRecording_init", &loadInit, 0},
    {"func_loadRecording_load", &loadLoad, 0},
    {"func_loadRecording_delete", &loadDelete, 0},
    {"func_loadRecording_deleteConfirmed", &loadDeleteConfirmed, 0},
    {"func_saveRecording_init", &saveInit, 0},
    {"func_saveRecording_selected", &saveSelected, 0},
    {"func_saveRecording_save", &saveSave, 0},
    {"func_saveRecording_overwriteConfirmed", &saveOverwriteConfirmed, 0},
    {"func_saveRecording_delete", &saveDelete, 0},
    {"func_saveRecording_deleteConfirmed", &saveDeleteConfirmed, 0},
};

}  // namespace

simScriptFunctionTable dialogFunctions() { return simScriptFunctionTable(functions); }

bool readRecordingHeaderAt(const std::string& path, vxRecordingHeader& header) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // The result says whether the header could be parsed, while readRecordingFileInfo below
    // answers true as soon as the file opens.
    bool read = header.read(f);
    std::fclose(f);
    return read;
}

bool readRecordingFileInfo(const std::string& name, long& length, vxRecordingHeader& header, bool userFolder) {
    std::string base = userFolder ? (g_application ? g_application->getSettingsFolder() : std::string())
                                  : (g_application ? g_application->getProgramFolder() : std::string()) + "/resources/";
    // The user's folder may come with or without its final slash: "/data/user" and "/data/user/"
    // both lead to "/data/user/Recordings/a.vxr". The program folder gets its slashes from the
    // text added above.
    if (userFolder && !base.empty() && base.back() != '/') base += "/";
    std::string path = base + name;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // When the header cannot be parsed it stays as the caller passed it, and the length is still
    // found.
    header.read(f);
    // The header read stops somewhere inside the file, so the position is moved to the end before
    // it is taken as the length.
    std::fseek(f, 0, SEEK_END);
    length = std::ftell(f);
    std::fclose(f);
    return true;
}

std::string treeTime(float ms) {
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    utils::splitMilliseconds(double(int64_t(ms)), &hours, &minutes, &seconds, &milliseconds);
    // Shown as minutes, seconds and hundredths: 65430 ms is 1 minute, 5 seconds and 430 ms, giving
    // "01:05:43". The fraction of a millisecond was dropped by the cast.
    return utils::format("%02d:%02d:%02d", minutes, seconds, milliseconds / 10);
}

// The division rounds down: 2047 bytes show as 1 KB and 1023 as 0 KB.
std::string sizeText(long bytes) { return utils::format("Size: %ld KB", bytes / 1024); }

// The extension is added after the filter, so the filter does not touch it.
std::string recordingFileName(const std::string& typed) { return utils::filterCharacters(typed, true, true) + ".vxr"; }

std::string recordingsFolder() {
    std::string folder = g_application ? g_application->getSettingsFolder() : std::string(".");
    // The result always ends in a slash, and callers append file names to it directly. Without an
    // application it is "./Recordings/".
    if (!folder.empty() && folder.back() != '/') folder += "/";
    return folder + "Recordings/";
}

simGuiTreeViewBoxItem* fillRecordingsTree(simGuiTreeViewBox* tree, bool titles, const std::string& match) {
    // Items are added below the root and nothing is removed first, so a tree that already has
    // items keeps them.
    if (!tree) return nullptr;
    tree->iconSize = 16;
    tree->singleExpansion = 1;
    // The recordings below "Recordings", sub-folders too, named relative to it.
    std::vector<std::string> names;
    // With an error code the directory walk does not throw. A missing folder sets it at once and
    // gives an empty list; an error while moving on ends the walk with the names found so far.
    std::error_code error;
    const std::filesystem::path root = recordingsFolder();
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().extension() == ".vxr")
            names.push_back(it->path().lexically_relative(root).generic_string());
    // A directory walk has no fixed order. The comparison is by character value, so "B" comes
    // before "a".
    std::sort(names.begin(), names.end());
    simGuiTreeViewBoxItem* found = nullptr;
    for (const std::string& n : names) {
        vxRecordingHeader header;
        long length = 0;
        // A file whose header cannot be read still gets an item, with empty texts and the time
        // 00:00:00, so it can be selected and deleted.
        readRecordingFileInfo("Recordings/" + n, length, header, true);
        // Cuts the four characters of ".vxr", which the extension test guarantees:
        // "club/first.vxr" becomes "club/first".
        const std::string shown = n.substr(0, n.size() - 4);
        const std::string time = treeTime(header.length);
        auto* item = new simGuiTreeViewBoxItem(header.getTitle() + " | " + time + " | " + header.getPilotName(),
                                               loadedTexture("icon_recording.bmp"), true, tree);
        tree->root->addChild(item);
        // Slot 0 is what selectedFile() returns later. It keeps the extension and the sub-folder,
        // so it leads back to the file.
        item->data[0].text = shown + ".vxr";
        if (titles) item->data[1].text = header.getTitle();
        if (n == match) found = item;
        detail(item, tree, "Filename: " + shown);
        detail(item, tree, sizeText(length));
        detail(item, tree, "Pilot: " + header.getPilotName());
        detail(item, tree, "Time: " + time);
        detail(item, tree, "");
        std::vector<std::string> models, sites;
        // The header lists distinct selections, so two variants of one model appear here as the
        // same name twice.
        for (int i = 0; i < header.getModelCount(); ++i) models.push_back(header.getModel(i).modelName);
        for (int i = 0; i < header.getFlyingSiteCount(); ++i) sites.push_back(header.getFlyingSite(i));
        listLines(item, tree, models, "No models", "Model: ", "Models");
        listLines(item, tree, sites, "No flying sites", "Flying site: ", "Flying sites");
        detail(item, tree, "");
        detail(item, tree, header.getDescription());
        detail(item, tree, "");
    }
    return found;
}

}  // namespace vxRecordingsDialogs
