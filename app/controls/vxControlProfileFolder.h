#pragma once
#include <string>
#include <vector>

class vxControlProfile;

// One folder of control profiles below "Settings/mappingProfiles", with the profiles its
// ".vxc" files hold, in listing order. Owns its profiles.
class vxControlProfileFolder {
public:
    // Loads every ".vxc" file of the folder; files that do not load are skipped.
    explicit vxControlProfileFolder(const std::string& folderName);
    ~vxControlProfileFolder();
    vxControlProfileFolder(const vxControlProfileFolder&) = delete;
    vxControlProfileFolder& operator=(const vxControlProfileFolder&) = delete;

    const std::string& getName() const { return name; }
    vxControlProfile* findProfile(const std::string& profileName) const;
    vxControlProfile* getProfile(int index) const;
    int getProfileCount() const { return static_cast<int>(profiles.size()); }
    void addProfile(vxControlProfile* profile);
    void removeProfile(vxControlProfile* profile);

private:
    std::string name;
    std::vector<vxControlProfile*> profiles;
};
