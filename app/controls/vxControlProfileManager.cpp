/*
 * Ties pilots, profiles and folders together. At start it loads each profile folder and then
 * resolves the remembered profile names of the pilots against them; afterwards events and time
 * steps go to the profile of each pilot that has one. The folders own the profiles and the manager
 * owns the folders, while the pilot slots merely point at profiles. Names are remembered in the
 * options, or in memory when the options do not take them.
 */
#include "app/controls/vxControlProfileManager.h"

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileFolder.h"
#include "app/controls/vxControlScriptFunctions.h"
#include "engine/core/simConsole.h"
#include "engine/core/simOptions.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"

vxControlProfileManager* g_controlProfileManager = nullptr;

namespace {
// Fallback store for the names, lost when the program ends.
std::string memoryProfileNames[8];

// Pilots count from 0 and keys from 1: pilot 0 uses "default_mappingProfile_Player1".
std::string pilotKey(int pilot) { return utils::format("default_mappingProfile_Player%d", pilot + 1); }
}  // namespace

std::string vxControlProfileManager::readPilotProfileName(int pilot) {
    if (pilot < 0 || pilot >= 8) return std::string();
    std::string name;
    if (g_options && g_options->getApplicationText(pilotKey(pilot), name)) return name;
    return memoryProfileNames[pilot];
}

void vxControlProfileManager::writePilotProfileName(int pilot, const std::string& name) {
    if (pilot < 0 || pilot >= 8) return;
    // Memory is written only when the options are absent or refuse the name, which matches the
    // read order: options first, then memory.
    if (!g_options || !g_options->setApplicationText(pilotKey(pilot), name)) memoryProfileNames[pilot] = name;
}

vxControlProfileManager::vxControlProfileManager() : simUpdateObject(true, false) {
    simLog("Initialising control profiles...");
    g_controlProfileManager = this;

    detailedControls = vxControlDefinition::detailedTable();
    simpleControls = vxControlDefinition::simpleTable();

    inputSourceNames = {"Unmapped",
                        "Controller channel 1",
                        "Controller channel 2",
                        "Controller channel 3",
                        "Controller channel 4",
                        "Controller channel 5",
                        "Controller channel 6",
                        "Controller channel 7",
                        "Controller channel 8",
                        "Keyboard key(s)",
                        "Static 0%",
                        "Static 25%",
                        "Static 50%",
                        "Static 75%",
                        "Static 100%"};
    selectedProfile = nullptr;

    std::vector<platformFiles::entry> entries;
    platformFiles::listFolder(vxControlProfile::getProfilesFolder(), "*", entries);
    for (const platformFiles::entry& e : entries) {
        // Loose files and names that begin with a dot are not profile folders.
        if (!e.folder || e.name.empty() || e.name[0] == '.') continue;
        folders.push_back(new vxControlProfileFolder(e.name));
    }

    // Must follow the folder loop, since findProfile searches the loaded folders. A name that is
    // not found leaves the pilot without a profile.
    for (int i = 0; i < 8; ++i) pilotProfiles[i] = findProfile(readPilotProfileName(i));

    registerControlScriptFunctions();
    simLog("done\n");
}

vxControlProfileManager::~vxControlProfileManager() {
    // Cleared only if it still points here, so a manager created later keeps its registration.
    if (g_controlProfileManager == this) g_controlProfileManager = nullptr;
    for (vxControlProfileFolder* f : folders) delete f;
    folders.clear();
}

void vxControlProfileManager::update() {
    // Refreshes deltaTime, which the loop below hands to the profiles.
    updateDeltaTime();
    // Pilots may share one profile. It is then updated once for each of them, which works because
    // mappings keep their key state per pilot.
    for (int i = 0; i < 8; ++i)
        if (pilotProfiles[i]) pilotProfiles[i]->update(deltaTime, i);
}

void vxControlProfileManager::handleEvent(const simInputEvent& event) {
    for (int i = 0; i < 8; ++i)
        if (pilotProfiles[i]) pilotProfiles[i]->handleEvent(event, i);
}

vxControlProfileFolder* vxControlProfileManager::findFolder(const std::string& folderName) const {
    for (vxControlProfileFolder* f : folders)
        if (f->getName() == folderName) return f;
    return nullptr;
}

vxControlProfileFolder* vxControlProfileManager::getFolder(int index) const {
    if (index < 0 || index >= static_cast<int>(folders.size())) return nullptr;
    return folders[static_cast<size_t>(index)];
}

vxControlProfile* vxControlProfileManager::findProfile(const std::string& profileName) const {
    // The search takes folders in list order and returns the first match. Since a pilot's choice
    // is stored without its folder, of two profiles with the same name the one in the earlier
    // folder is found at the next start.
    for (vxControlProfileFolder* f : folders)
        if (vxControlProfile* p = f->findProfile(profileName)) return p;
    return nullptr;
}

vxControlProfile* vxControlProfileManager::findProfileInFolder(const std::string& folderName,
                                                               const std::string& profileName) const {
    vxControlProfileFolder* f = findFolder(folderName);
    return f ? f->findProfile(profileName) : nullptr;
}

vxControlProfileFolder* vxControlProfileManager::makeFolder(const std::string& folderName) {
    // A listed folder is returned without a look at the disk.
    if (vxControlProfileFolder* f = findFolder(folderName)) return f;
    if (!vxControlProfile::isSafePathName(folderName) ||
        !platformFiles::createFolder(vxControlProfile::getProfilesFolder() + "/" + folderName)) {
        simLog("ERROR (vxControlProfileManager::makeFolder): Could not create the profile folder " + folderName + "\n");
        return nullptr;
    }
    // The constructor also loads profile files that the folder already holds.
    folders.push_back(new vxControlProfileFolder(folderName));
    return folders.back();
}

vxControlProfileFolder* vxControlProfileManager::listFolder(const std::string& folderName) {
    if (vxControlProfileFolder* f = makeFolder(folderName)) return f;
    // makeFolder gives null both for a bad name and for a failure on disk. Checking the name again
    // separates the two: only the disk failure goes on to be listed.
    if (!vxControlProfile::isSafePathName(folderName)) return nullptr;
    folders.push_back(new vxControlProfileFolder(folderName));
    return folders.back();
}

void vxControlProfileManager::setPilotProfile(int pilot, vxControlProfile* profile) {
    // The cast covers both limits in one test: -1 becomes a huge unsigned number and is rejected
    // like 8.
    if (static_cast<unsigned>(pilot) > 7u) return;
    // The slot does not own the profile. Before a profile is deleted, each pilot using it must be
    // given another one or null, because update and handleEvent follow this pointer.
    pilotProfiles[pilot] = profile;
    if (profile && !platformFiles::fileExists(profile->getPath())) return;
    // A null profile stores an empty name, which replaces the earlier choice.
    writePilotProfileName(pilot, profile ? profile->getName() : std::string());
}

vxControlProfile* vxControlProfileManager::getPilotProfile(int pilot) const {
    if (static_cast<unsigned>(pilot) > 7u) return nullptr;
    return pilotProfiles[pilot];
}
