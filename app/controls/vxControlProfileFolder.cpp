/*
 * Reads a folder's profile files into heap objects, and looks them up by name or position. The
 * list deletes what it still holds when the folder object dies, so adding a profile hands it over
 * and removing one hands it back to the caller.
 */
#include "app/controls/vxControlProfileFolder.h"

#include <algorithm>

#include "app/controls/vxControlProfile.h"
#include "platform/files/platformFiles.h"

vxControlProfileFolder::vxControlProfileFolder(const std::string& folderName) : name(folderName) {
    if (!vxControlProfile::isSafePathName(folderName)) return;
    std::vector<platformFiles::entry> entries;
    platformFiles::listFolder(vxControlProfile::getProfilesFolder() + "/" + folderName, "*.vxc", entries);
    for (const platformFiles::entry& e : entries) {
        if (e.folder || e.name.empty() || e.name[0] == '.') continue;
        // Starts from a full set of unmapped controls, so those the file lacks are still present.
        vxControlProfile* p = new vxControlProfile();
        if (p->load(e.name, folderName)) profiles.push_back(p);
        else delete p;
    }
}

vxControlProfileFolder::~vxControlProfileFolder() {
    for (vxControlProfile* p : profiles) delete p;
}

vxControlProfile* vxControlProfileFolder::findProfile(const std::string& profileName) const {
    for (vxControlProfile* p : profiles)
        if (p->getName() == profileName) return p;
    return nullptr;
}

vxControlProfile* vxControlProfileFolder::getProfile(int index) const {
    if (index < 0 || index >= static_cast<int>(profiles.size())) return nullptr;
    return profiles[static_cast<size_t>(index)];
}

void vxControlProfileFolder::addProfile(vxControlProfile* profile) {
    // Taking it out first prevents a double entry, which the destructor would delete twice. Adding
    // a listed profile again moves it to the end.
    removeProfile(profile);
    profiles.push_back(profile);
}

void vxControlProfileFolder::removeProfile(vxControlProfile* profile) {
    profiles.erase(std::remove(profiles.begin(), profiles.end(), profile), profiles.end());
}
