/*
 * Keeps a profile's mappings in memory, passes events and time steps to them, and turns them into
 * a file image and back. Loading builds the path from folder and file name, reads the bytes and
 * lays the records over the mappings already present, matched by control name. Saving goes the
 * opposite way. Folder and file name must each pass the path check before the disk is touched.
 */
#include "app/controls/vxControlProfile.h"

#include "app/controls/vxByteStream.h"
#include "app/controls/vxControlDefinition.h"
#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/utils.h"
#include "platform/files/platformFiles.h"

// Simple controls come first, then the detailed ones; searches that stop at the first match follow
// this order.
vxControlProfile::vxControlProfile() : fileName("New_profile.vxc"), name("New profile"), folder("Custom") {
    vxControlCurve line;
    for (const auto* table : {&vxControlDefinition::simpleTable(), &vxControlDefinition::detailedTable()})
        for (const vxControlDefinition& d : *table)
            if (!d.groupHeader) mappings.emplace_back(d.name, "Unmapped", false, 0, 100, line);
}

vxControlProfile::vxControlProfile(const std::string& newName, const vxControlProfile& source)
    : folder("Custom"), mappings(source.mappings) {
    // Sets the file name too, which the initialiser list leaves empty.
    setName(newName);
}

vxControlProfile::vxControlProfile(const vxControlProfile& o)
    : fileName(o.fileName), name(o.name), folder(o.folder), mappings(o.mappings) {}

void vxControlProfile::handleEvent(const simInputEvent& event, int pilot) {
    for (vxControlProfileMapping& m : mappings) m.handleEvent(event, pilot);
}

void vxControlProfile::update(double dt, int pilot) {
    for (vxControlProfileMapping& m : mappings) m.update(dt, pilot);
}

void vxControlProfile::setName(const std::string& newName) {
    name = newName;
    // Only the members change: a file already saved under the former name stays on disk.
    fileName = utils::filterCharacters(newName + ".vxc", false, true);
}

vxControlProfileMapping* vxControlProfile::findMapping(const std::string& controlName) {
    // The mappings live in a std::list, so the returned pointer stays valid when others are added.
    for (vxControlProfileMapping& m : mappings)
        if (m.controlName == controlName) return &m;
    return nullptr;
}

vxControlProfileMapping* vxControlProfile::findMappingByKey(int keyCode) {
    for (vxControlProfileMapping& m : mappings) {
        // The type is tested first because a also holds channel numbers and static values: channel
        // 5 must not match key code 5. If several mappings use the key, the first in the list is
        // returned.
        if (m.inputType == vxControlProfileMapping::oneKey && m.a == keyCode) return &m;
        if (m.inputType == vxControlProfileMapping::keyPair && (m.a == keyCode || m.b == keyCode)) return &m;
    }
    return nullptr;
}

void vxControlProfile::setMapping(const vxControlProfileMapping& mapping) {
    // Assigning in place keeps the mapping's address, so pointers from findMapping still hold.
    if (vxControlProfileMapping* existing = findMapping(mapping.controlName)) existing->assign(mapping);
    else mappings.push_back(mapping);
}

std::string vxControlProfile::getProfilesFolder() {
    std::string base = g_application ? g_application->getSettingsFolder() : std::string(".");
    return base + "/Settings/mappingProfiles";
}

std::string vxControlProfile::getPath() const { return getProfilesFolder() + "/" + folder + "/" + fileName; }

bool vxControlProfile::isSafePathName(const std::string& n) {
    if (n.empty() || n == "." || n == "..") return false;
    // Through unsigned char, bytes from 0x80 up pass the test, so names in UTF-8 are accepted; a
    // signed char would make them negative and thus smaller than 0x20.
    for (unsigned char c : n)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string vxControlProfile::toBytes() const {
    vxByteWriter out;
    // The order is the file format: name, record count, then the records, just as fromBytes reads
    // them.
    out.writeText(name, 64);
    out.writeInt32(static_cast<int32_t>(mappings.size()));
    for (const vxControlProfileMapping& m : mappings) m.write(out);
    return out.bytes;
}

bool vxControlProfile::fromBytes(const std::string& bytes, const std::string& path) {
    vxByteReader in(bytes);
    std::string fileProfileName;
    int32_t count = 0;
    if (!in.readText(fileProfileName, 64) || !in.readInt32(count)) {
        simLog("ERROR (vxControlProfile::load): Damaged profile:" + path + "\n");
        return false;
    }
    // Set directly and not by setName, so the file name given to load is kept and a later save
    // writes to the same file.
    name = fileProfileName;
    // The count is only an upper limit. A count of 40 with bytes for 30 records ends after 30, and
    // a negative count reads none.
    for (int32_t i = 0; i < count && in.remaining() > 0; ++i) {
        bool complete = false;
        vxControlProfileMapping m(in, complete);
        if (!complete) {
            simLog("ERROR (vxControlProfile::load): Incomplete mapping record dropped:" + path + "\n");
            // Where the next record would begin is unknown after a cut one, so reading stops. The
            // records before it are kept and the load still succeeds.
            break;
        }
        if (!m.isValid()) {
            simLog(utils::format("ERROR (vxControlProfile::load): Invalid mapping record unmapped (%s: type %d, "
                                 "input %d, %d, end points %d, %d):",
                                 m.controlName.c_str(), m.inputType, m.a, m.b, m.lowEndPoint, m.highEndPoint) +
                   path + "\n");
            // The record stays in the profile under its control name, but without an input. If a
            // name occurs twice, the later record wins.
            m.unmap();
        }
        setMapping(m);
    }
    return true;
}

bool vxControlProfile::load(const std::string& newFileName, const std::string& folderName) {
    // Both names are set before the checks, since getPath uses them; they stay set when loading
    // fails.
    fileName = newFileName;
    folder = folderName;
    std::string path = getPath();
    std::string bytes;
    if (!isSafePathName(fileName) || !isSafePathName(folder) || !platformFiles::readFile(path, bytes)) {
        simLog("ERROR (vxControlProfile::load): Could not open profile:" + path + "\n");
        return false;
    }
    return fromBytes(bytes, path);
}

bool vxControlProfile::save() {
    std::string path = getPath();
    if (!isSafePathName(fileName) || !isSafePathName(folder) ||
        !platformFiles::writeFileAtomically(path, toBytes())) {
        simLog("ERROR (vxControlProfile::save): Could not save profile:" + path + "\n");
        return false;
    }
    return true;
}

bool vxControlProfile::deleteFile() {
    if (!isSafePathName(fileName) || !isSafePathName(folder)) {
        simLog("ERROR (vxControlProfile::deleteFile): Could not delete profile:" + getPath() + "\n");
        return false;
    }
    platformFiles::deleteFile(getPath());
    // True means the names passed and the deletion was requested. The profile object itself and
    // any list that holds it are unchanged.
    return true;
}
