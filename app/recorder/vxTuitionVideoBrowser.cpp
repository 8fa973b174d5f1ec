/*
 * Lets the user pick a tuition recording from a tree and hands it to the flight recorder for
 * looped playback. init builds the tree and the flat title list in one pass over the language's
 * tutorials folder. Each tree item keeps its path, or the word FOLDER, in data slot 0, and the
 * script functions work from the selected item. Titles tie the tree, previous/next and the
 * remembered choice together. The option default_showController is saved on entry, forced on by a
 * successful start, and put back by a failed start or by finished.
 */
#include "app/recorder/vxTuitionVideoBrowser.h"

#include <algorithm>
#include <filesystem>

#include "app/core/zarnApplication.h"
#include "app/core/zarnOptions.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderScriptFunctions.h"
#include "app/recorder/vxRecordingsDialogs.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiTextBox.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/scene/simTexture.h"

namespace vxTuitionVideoBrowser {

std::vector<std::string> tuitionVideoList;

namespace {

// Looked up afresh on each call, so no pointer outlives a destroyed browser; null when the element
// is missing or is not a tree.
simGuiTreeViewBox* videos() { return dynamic_cast<simGuiTreeViewBox*>(guiElement("treeVideos")); }

simTexture* icon(const std::string& name) {
    // Loaded only when the resource is not there yet, so later rows share the texture the first
    // one loaded.
    if (g_resources && !g_resources->getResource(name, false) && g_application)
        g_resources->loadResource(g_application, "GUI", name, "noMipmaps", false, true, 0);
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

std::string resourcesFolder() {
    return (g_application ? g_application->getProgramFolder() : std::string(".")) + "/resources/";
}

// The entries of a folder below the resources: sub-folders or files of one extension, by name.
std::vector<std::string> entries(const std::string& folder, bool folders) {
    std::vector<std::string> out;
    std::error_code error;
    // With an error code the iterator does not throw: a missing or unreadable folder ends the loop
    // at once and gives an empty list.
    for (std::filesystem::directory_iterator it(resourcesFolder() + folder, error), end; !error && it != end;
         it.increment(error)) {
        if (folders ? it->is_directory(error) : (it->is_regular_file(error) && it->path().extension() == ".vxr"))
            out.push_back(it->path().filename().string());
    }
    // Directory iteration has no fixed order. The sort uses the raw names, before folderTitle
    // strips a "#" prefix, so that prefix decides the order shown.
    std::sort(out.begin(), out.end());
    return out;
}

// Adds the folder's own item, then recurses into its sub-folders, then adds its files. A null
// parent puts the item directly under the tree's root.
void listFolderTree(simGuiTreeViewBox* tree, simGuiTreeViewBoxItem* parent, const std::string& folder) {
    auto* item = new simGuiTreeViewBoxItem(folderTitle(folder), icon("icon_folder.bmp"), true, tree);
    (parent ? parent : tree->root)->addChild(item);
    item->data[0].text = "FOLDER";
    for (const std::string& sub : entries(folder, true)) listFolderTree(tree, item, folder + "/" + sub);
    for (const std::string& file : entries(folder, false)) {
        // The item starts with the file name as its text. If the header cannot be read it keeps
        // that name and its path, so it can still be selected, but it gets no entry in
        // tuitionVideoList.
        auto* video = new simGuiTreeViewBoxItem(file, icon("icon_recording.bmp"), false, tree);
        item->addChild(video);
        video->data[0].text = resourcesFolder() + folder + "/" + file;
        vxRecordingHeader header;
        if (vxRecordingsDialogs::readRecordingHeaderAt(video->data[0].text, header)) {
            video->text = header.getTitle();
            video->data[1].text = header.getDescription();
            video->data[2].text = header.getPilotName();
            tuitionVideoList.push_back(header.getTitle());
        }
    }
}

// Searches depth first and takes the first video with this title; a folder of the same name is
// passed over. With no match the selection stays as it was.
void selectTitle(simGuiTreeViewBox* tree, const std::string& title) {
    std::function<simGuiTreeViewBoxItem*(simGuiTreeViewBoxItem*)> find = [&](simGuiTreeViewBoxItem* at) {
        for (simGuiTreeViewBoxItem* c : at->children) {
            if (c->text == title && c->data[0].text != "FOLDER") return c;
            if (simGuiTreeViewBoxItem* f = find(c)) return f;
        }
        // The cast is needed because the lambda's return type is deduced: a bare nullptr would
        // disagree with the item pointers returned above.
        return static_cast<simGuiTreeViewBoxItem*>(nullptr);
    };
    if (simGuiTreeViewBoxItem* item = find(tree->root)) tree->setSelectedItem(item, true, true);
}

// Null for no tree, no selection, a folder or an item without a path, so callers need only this
// one test.
simGuiTreeViewBoxItem* selectedVideo() {
    simGuiTreeViewBox* tree = videos();
    simGuiTreeViewBoxItem* item = tree ? tree->getSelectedItem(true, true) : nullptr;
    return item && item->data[0].text != "FOLDER" && !item->data[0].text.empty() ? item : nullptr;
}

int openBrowser(lua_State*) {
    if (g_zarnOptions) g_savedShowController = g_zarnOptions->default_showController;
    if (g_scriptManager) g_scriptManager->executeFile("GUI/scripts/training", "tuitionVideoBrowser.sim", 0);
    return 0;
}

int init(lua_State*) {
    // listFolderTree only appends, so without this a second opening would list each title twice.
    tuitionVideoList.clear();
    if (simGuiTreeViewBox* tree = videos()) {
        tree->iconSize = 16;
        std::string language = "English";
        if (g_scriptManager && g_scriptManager->pushGlobalTable("currentLanguage")) {
            if (g_scriptManager->pushTableField("tutorialsFolder")) {
                std::string text = g_scriptManager->getString(0, 1);
                if (!text.empty()) language = text;
                g_scriptManager->pop(1);
            }
            // Popped whether or not the field was found, to balance the table pushed above;
            // English stands when the field is missing or empty.
            g_scriptManager->pop(1);
        }
        // A language folder's name comes from a script: it must stay a plain name.
        if (!vxRecordingsDialogs::recordingFileName(language).empty() && language.find('/') == std::string::npos &&
            language.find("..") == std::string::npos)
            for (const std::string& sub : entries("tutorials/" + language, true))
                listFolderTree(tree, nullptr, "tutorials/" + language + "/" + sub);
        tree->collapseAll();
        if (g_zarnOptions && !g_zarnOptions->default_lastTuitionVideoPlayed.empty())
            selectTitle(tree, g_zarnOptions->default_lastTuitionVideoPlayed);
        // Falls back to the first title when the remembered one is empty or no longer in the tree.
        if (!selectedVideo() && !tuitionVideoList.empty()) selectTitle(tree, tuitionVideoList.front());
    }
    // Saved here as well as in openBrowser, which is not registered when the menus bring their own
    // entry.
    if (g_zarnOptions) g_savedShowController = g_zarnOptions->default_showController;
    return 0;
}

int selected(lua_State*) {
    simGuiTreeViewBoxItem* item = selectedVideo();
    if (!item) return 0;
    if (simGuiElement* label = guiElement("label_videoName")) label->setText(item->text);
    // Stored on selection, not on playback; step counts from this title.
    if (g_zarnOptions) g_zarnOptions->default_lastTuitionVideoPlayed = item->text;
    if (auto* box = dynamic_cast<simGuiTextBox*>(guiElement("text_videoDescription"))) {
        box->clear();
        simColour black;
        black.set(255, 0, 0, 0);
        box->addLineAsText(simGuiTextLine(item->data[1].text, box->getFont(), black));  // the video's own text
        box->addLine(simGuiTextLine("\n", box->getFont(), black));
        box->addLine(simGuiTextLine("Flown by: " + item->data[2].text, box->getFont(), black));
        box->addLine(simGuiTextLine("\n", box->getFont(), black));
        box->addLine(simGuiTextLine("Press 'Start' to view this tuition video",
                                    g_guiManager ? g_guiManager->getFontInSlot(1) : nullptr, black));
    }
    return 0;
}

int start(lua_State*) {
    simGuiTreeViewBoxItem* item = selectedVideo();
    if (!item) return 0;
    // Copied before the collection is destroyed, because the item may go with it and must not be
    // used afterwards.
    const std::string title = item->text, path = item->data[0].text;
    if (g_resources) g_resources->destroyCollection("tuitionVideoBrowser");
    vxFlightRecorder* r = g_flightRecorder;
    if (!r) return 0;
    r->open(true, title);
    r->setLoop(true);
    r->setViewMode(1);
    // A video that cannot be loaded is not played: the tuition bar closes and the user is told.
    if (!r->load(path)) {
        r->close();
        if (g_application)
            g_application->addMessage(simMessageLogEntry("The tuition video could not be loaded: " + title, 0));
        if (g_zarnOptions) g_zarnOptions->default_showController = g_savedShowController;
        return 0;
    }
    r->play();
    // A video with nothing to play (its length is 0) closes the bar as well; play said why.
    if (!r->isPlayingBack()) {
        r->close();
        if (g_zarnOptions) g_zarnOptions->default_showController = g_savedShowController;
        return 0;
    }
    // Set only after both failure exits; g_savedShowController still holds the user's own setting
    // for finished to restore.
    if (g_zarnOptions) g_zarnOptions->default_showController = true;
    for (const char* box : {"flightRecorder_tuitionMode_showTransmitter", "flightRecorder_tuitionMode_playCommentary"})
        if (simGuiElement* e = guiElement(box)) e->setValue(1);
    return 0;
}

void step(int direction) {
    simGuiTreeViewBox* tree = videos();
    if (!tree || tuitionVideoList.empty()) return;
    const std::string last = g_zarnOptions ? g_zarnOptions->default_lastTuitionVideoPlayed : std::string();
    int k = stepIndex(tuitionVideoList, last, direction);
    tree->collapseAll();
    // The index is valid because the list is not empty here and stepIndex wraps at both ends.
    selectTitle(tree, tuitionVideoList[size_t(k)]);
}

int previous(lua_State*) {
    step(-1);
    return 0;
}
int next(lua_State*) {
    step(1);
    return 0;
}

int finished(lua_State*) {
    if (g_resources) g_resources->destroyCollection("tuitionVideoBrowser");
    if (g_zarnOptions) g_zarnOptions->default_showController = g_savedShowController;
    return 0;
}

// Both browserFunctions and registerBrowserFunctions use this table, so a new browser function
// needs adding only here.
const simScriptFunction functions[] = {
    {"func_tuitionVideoBrowser_init", &init, 0},         {"func_tuitionVideoBrowser_selected", &selected, 0},
    {"func_tuitionVideoBrowser_start", &start, 0},       {"func_tuitionVideoBrowser_previous", &previous, 0},
    {"func_tuitionVideoBrowser_next", &next, 0},         {"func_tuitionVideoBrowser_finished", &finished, 0},
};
// The main menu's entry that opens the browser, when the menus have not defined it themselves.
const simScriptFunction menuFunctions[] = {
    {"func_menu_tuitionVideoBrowser", &openBrowser, 0},
};

}  // namespace

std::string folderTitle(const std::string& folderPath) {
    std::string name = utils::getFileName(folderPath);
    // Drops "#" and the four characters after it: "#010 Hovering" shows as "Hovering". A name of
    // five characters or fewer becomes empty.
    if (!name.empty() && name[0] == '#') name = name.size() > 5 ? name.substr(5) : std::string();
    return name;
}

// A title not in the list counts as index 0. With three titles, next from index 2 gives 3 and
// wraps to 0; previous from 0 gives -1 and wraps to 2. The list must not be empty: previous would
// then return -1.
int stepIndex(const std::vector<std::string>& titles, const std::string& last, int direction) {
    int k = 0;
    for (size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == last) k = int(i);
    const int n = int(titles.size());
    if (direction > 0) simLog(last + " = " + std::to_string(k) + "\n");
    k += direction;
    if (k < 0) k = n - 1;
    if (k >= n) k = 0;
    return k;
}

simScriptFunctionTable browserFunctions() { return simScriptFunctionTable(functions); }

void registerBrowserFunctions() {
    simRegisterScriptFunctions(functions);
    // The test sees only what scripts have defined by the time of this call.
    if (g_scriptManager && !g_scriptManager->hasGlobalFunction("func_menu_tuitionVideoBrowser"))
        simRegisterScriptFunctions(menuFunctions);
}

}  // namespace vxTuitionVideoBrowser
