#pragma once
#include <list>
#include <string>

#include "app/controls/vxControlProfileMapping.h"

struct simInputEvent;

// A named set of control mappings, one per named control, kept as one ".vxc" file in a folder
// below the user's "Settings/mappingProfiles" ("Custom" holds the user's own profiles).
class vxControlProfile {
public:
    // "New profile" in "Custom" with an unmapped mapping for every control of the tables.
    vxControlProfile();
    // A copy of the source's mappings under a new name, in "Custom".
    vxControlProfile(const std::string& name, const vxControlProfile& source);
    vxControlProfile(const vxControlProfile& other);
    vxControlProfile& operator=(const vxControlProfile&) = delete;
    virtual ~vxControlProfile() = default;

    virtual void handleEvent(const simInputEvent& event, int pilot);
    virtual void update(double dt, int pilot);

    const std::string& getName() const { return name; }
    void setName(const std::string& newName);
    const std::string& getFileName() const { return fileName; }
    const std::string& getFolder() const { return folder; }
    void setFolder(const std::string& folderName) { folder = folderName; }
    bool isCustom() const { return folder == "Custom"; }

    vxControlProfileMapping* findMapping(const std::string& controlName);
    vxControlProfileMapping* findMappingByKey(int keyCode);
    void setMapping(const vxControlProfileMapping& mapping);

    bool load(const std::string& fileName, const std::string& folderName);
    bool save();
    bool deleteFile();

    // The file image and its reader (the reader logs what it drops; false when the bytes
    // hold no complete header).
    std::string toBytes() const;
    bool fromBytes(const std::string& bytes, const std::string& path);
    std::string getPath() const;

    // The folder that holds the profile folders: <user folder>/Settings/mappingProfiles.
    static std::string getProfilesFolder();
    // A name that may become one part of a path: not empty, not "." or "..", no "/", "\" or
    // control characters.
    static bool isSafePathName(const std::string& name);

private:
    std::string fileName;
    std::string name;
    std::string folder;

public:
    std::list<vxControlProfileMapping> mappings;
};
