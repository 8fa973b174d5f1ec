// The resource cache's file search, folder listings and loading by extension.

#include <map>
#include <mutex>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResource.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"

namespace {

// Folder nesting deeper than this is not searched: a linked folder that contains itself would
// otherwise make the search endless.
const int maximumDepth = 48;

// The extensions the cache loads, in the order they are tested.
const char* const knownExtensions[] = {"bmp", "dds", "png", "jpg", "tga", "geo", "anm", "prt", "wav", "fx"};

std::map<std::string, simResources::loaderFunction>& loaders() {
    static std::map<std::string, simResources::loaderFunction> table;
    return table;
}

bool isKnownExtension(const std::string& extension) {
    for (const char* e : knownExtensions)
        if (extension == e) return true;
    return false;
}

// Folder listings kept while their folder is unchanged: the start-up scripts look up dozens of
// files in the same folders. A listing is kept only when its folder had last changed well before
// it was taken, so that a change within the file system's timestamp granularity still shows.
struct keptListing {
    int64_t changed = 0;
    std::vector<platformFiles::entry> entries;
};
const int64_t settledNanoseconds = 2000000000;

bool listEntries(const std::string& folder, std::vector<platformFiles::entry>& out) {
    static std::mutex guard;
    static std::map<std::string, keptListing> kept;
    int64_t changed = 0, now = 0;
    bool stamped = platformFiles::lastChange(folder, changed, now);
    {
        std::lock_guard<std::mutex> lock(guard);
        auto it = kept.find(folder);
        if (it != kept.end()) {
            if (stamped && it->second.changed == changed) {
                out = it->second.entries;
                return true;
            }
            kept.erase(it);
        }
    }
    // Every name matches, as "*.*" does on the system the listing pattern comes from.
    if (!platformFiles::listFolder(folder, "*", out)) return false;
    if (stamped && now - changed > settledNanoseconds) {
        std::lock_guard<std::mutex> lock(guard);
        kept[folder] = keptListing{changed, out};
    }
    return true;
}

bool skippedName(const std::string& name) { return name.empty() || name.back() == '.'; }

// With search base 3 the text must carry its own folder; a bare name has none, and taking the
// file system's root in its place would search the whole disk.
bool hasFolderPart(const std::string& text) { return text.find_first_of("/\\") != std::string::npos; }

std::string findFileAt(const std::string& folder, const std::string& name, int searchBase, int depth) {
    if (depth > maximumDepth) return "NULL";
    std::string base = simResources::getSearchBase(searchBase);
    std::vector<platformFiles::entry> entries;
    if (!listEntries(base + "/" + folder, entries)) return "NULL";
    std::vector<std::string> folders;
    for (const auto& e : entries) {
        if (skippedName(e.name)) continue;
        if (e.folder) {
            if (e.name[0] != '.') folders.push_back(folder + "/" + e.name);
        } else if (e.name == name) {
            return base + "/" + folder + "/" + e.name;
        }
    }
    for (const auto& f : folders) {
        std::string found = findFileAt(f, name, searchBase, depth + 1);
        if (found != "NULL") return found;
    }
    return "NULL";
}

// Lists one folder (already resolved to a path) the listing's way; returns false when it
// cannot be listed. Subfolders to visit are appended to `folders` (paths relative to what
// `folderArgument` is relative to).
int listOne(const std::string& path, const std::string& folderArgument, const std::string& filter,
            std::vector<std::string>* list, bool recursive, std::vector<std::string>& folders, bool& listed) {
    std::vector<platformFiles::entry> entries;
    listed = listEntries(path, entries);
    if (!listed) return 0;
    int count = 0;
    for (const auto& e : entries) {
        if (skippedName(e.name)) continue;
        if (e.folder) {
            if (e.name[0] == '.') continue;
            if (recursive) folders.push_back(folderArgument + "/" + e.name);
            if (filter == "DIR") {
                if (list) list->push_back(e.name);
                ++count;
            }
        } else if (filter == "*.*" || utils::getExtension(e.name) == filter) {
            if (list) list->push_back(e.name);
            ++count;
        }
    }
    return count;
}

int listFolderAt(const std::string& folder, const std::string& filter, std::vector<std::string>* list,
                 bool recursive, int searchBase, int depth) {
    if (depth > maximumDepth) return 0;
    std::string path;
    std::string folderArgument = folder;
    if (searchBase == 3) {
        if (!hasFolderPart(folder)) return 0;
        // The folder argument carries its own folder; below it, subfolders are named by their
        // own paths so that the listing moves down the tree and ends.
        path = utils::getFolder(folder);
        folderArgument = path;
        if (folderArgument.size() > 1 && folderArgument.back() == '/') folderArgument.pop_back();
    } else {
        path = simResources::getSearchBase(searchBase) + "/" + folder;
    }
    std::vector<std::string> folders;
    bool listed = false;
    int count = listOne(path, folderArgument, filter, list, recursive, folders, listed);
    if (!listed) return 0;
    for (const auto& f : folders) {
        // For search base 3 a subfolder is passed as "<subfolder>/" so that getFolder gives it back.
        count += listFolderAt(searchBase == 3 ? f + "/" : f, filter, list, recursive, searchBase, depth + 1);
    }
    return count;
}

// The script function loadResource (folder, name, options).
int scriptLoadResource(lua_State* L) {
    if (!g_scriptManager) return 0;
    simScriptArguments args(L);
    std::string folder = args.getString(0);
    std::string name = args.getString(1);
    std::string options = args.getString(2);
    if (g_resources) g_resources->loadResource(g_application, folder, name, options, true, true, 0);
    return 0;
}

const simScriptFunction resourceFunctions[] = {
    {"loadResource", scriptLoadResource, 3},
};

}  // namespace

void simResourcesRegisterLoadResource() { simRegisterScriptFunctions(resourceFunctions); }

bool simResources::registerLoader(const std::string& extension, loaderFunction loader) {
    if (!isKnownExtension(extension)) return false;
    if (loader) loaders()[extension] = std::move(loader);
    else loaders().erase(extension);
    return true;
}

std::string simResources::getSearchBase(int searchBase) {
    std::string program = g_application ? g_application->getProgramFolder() : std::string();
    switch (searchBase) {
        case 0: return program + "/resources";
        case 1: return g_application ? g_application->getSettingsFolder() : std::string();
        case 2: return program;
        default: return std::string();
    }
}

std::string simResources::findFile(const std::string& folder, const std::string& name, int searchBase) {
    return findFileAt(folder, name, searchBase, 0);
}

namespace {
bool loadResourceAt(simResources* cache, simResourceParent* parent, const std::string& folder,
                    const std::string& name, const std::string& options, bool reportMissing, bool outermost,
                    int searchBase, int depth) {
    if (name == "NULL" || name.empty()) return false;
    if (depth > maximumDepth) return false;
    std::string fileName = utils::getFileName(name);
    std::string basePath;
    std::string listing;
    if (searchBase == 3) {
        if (!hasFolderPart(name)) return false;
        basePath = utils::getFolder(name);
        if (basePath.size() > 1 && basePath.back() == '/') basePath.pop_back();
        listing = utils::getFolder(name);
    } else {
        basePath = simResources::getSearchBase(searchBase);
        listing = basePath + "/" + folder;
    }
    std::vector<platformFiles::entry> entries;
    if (!listEntries(listing, entries)) return false;
    std::vector<std::string> folders;
    for (const auto& e : entries) {
        if (e.folder) {
            folders.push_back(searchBase == 3 ? basePath + "/" + e.name : folder + "/" + e.name);
            continue;
        }
        if (e.name != fileName) continue;
        std::string path;
        if (searchBase == 3) path = basePath + "/" + e.name;
        else path = basePath + "/" + (folder.empty() ? e.name : folder + "/" + e.name);
        cache->loadUnknownResource(parent, path, options);
        return true;
    }
    for (const auto& f : folders) {
        // With search base 3 a subfolder is searched by naming the file inside it, so that the
        // search moves down the tree below the name's own folder and ends.
        const std::string& nextName = searchBase == 3 ? f + "/" + fileName : name;
        if (loadResourceAt(cache, parent, f, nextName, options, reportMissing, false, searchBase, depth + 1))
            return true;
    }
    if (reportMissing && outermost) simLog("Resource not found: " + name + "\n");
    return false;
}
}  // namespace

bool simResources::loadResource(simResourceParent* parent, const std::string& folder, const std::string& name,
                                const std::string& options, bool reportMissing, bool outermost, int searchBase) {
    return loadResourceAt(this, parent, folder, name, options, reportMissing, outermost, searchBase, 0);
}

void simResources::loadUnknownResource(simResourceParent* parent, const std::string& path, const std::string& options) {
    std::string name = utils::getFileName(path);
    if (simResource* cached = getResource(name, false)) {
        cached->joinCollection(currentCollection);
        if (parent) parent->addChild(cached);
        return;
    }
    simLog("Loading resource: " + name + "...");
    std::string extension = utils::getExtension(name);
    if (!isKnownExtension(extension)) {
        reportSeriousError("simResources::loadUnknownResource-file extension invalid (" + name + ")");
        simLog("done\n");
        return;
    }
    auto it = loaders().find(extension);
    if (it != loaders().end()) {
        it->second(parent, path, options);
    } else if (extension != "wav") {
        // The system that loads this kind of file is not part of this program.
        simLog("ERROR: simResources::loadUnknownResource - no loader for (" + name + ")\n");
    }
    simLog("done\n");
}

void simResources::listFolder(const std::string& folder, const std::string& filter, std::vector<std::string>& list,
                              bool recursive, int searchBase) {
    listFolderAt(folder, filter, &list, recursive, searchBase, 0);
}

int simResources::listFolderContents(const std::string& folder, const std::string& filter, bool recursive,
                                     int searchBase) {
    return listFolderAt(folder, filter, nullptr, recursive, searchBase, 0);
}
