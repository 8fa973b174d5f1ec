#pragma once
#include <string>
#include <vector>

#include "app/controls/vxControlDefinition.h"
#include "engine/core/simInputObject.h"
#include "engine/core/simUpdateObject.h"

class vxControlProfile;
class vxControlProfileFolder;
struct simInputEvent;

// Knows every named control, the input-source texts the screens offer, all profile folders
// with their profiles and the profile of each of the eight pilots; runs the profiles' key
// handling once per fixed step and answers the control script functions.
class vxControlProfileManager : public simInputObject, public simUpdateObject {
public:
    vxControlProfileManager();
    ~vxControlProfileManager() override;

    void update() override;
    std::string getTypeName() const override { return "vxControlProfileManager"; }
    // Every input event reaches the pilots' profiles.
    void handleInputEvent(const simInputEvent& event) override { handleEvent(event); }
    void handleEvent(const simInputEvent& event);

    vxControlProfileFolder* findFolder(const std::string& folderName) const;
    vxControlProfileFolder* getFolder(int index) const;
    int getFolderCount() const { return static_cast<int>(folders.size()); }
    vxControlProfile* findProfile(const std::string& profileName) const;
    vxControlProfile* findProfileInFolder(const std::string& folderName, const std::string& profileName) const;
    // The folder of that name; a missing one is made on disk and listed. None when the name
    // cannot be a folder or the folder cannot be made.
    vxControlProfileFolder* makeFolder(const std::string& folderName);
    // The folder of that name, made on disk when missing as makeFolder makes it, and listed for
    // this run even when it cannot be made there (a file in its place): a profile added to it
    // then has no file. None only for a name that cannot be a folder.
    vxControlProfileFolder* listFolder(const std::string& folderName);
    // The pilot's profile. The options name it only when its file exists: a profile that could
    // not be written is the pilot's for this run, and the next start finds the one the options
    // named before, never a name without a file.
    void setPilotProfile(int pilot, vxControlProfile* profile);
    vxControlProfile* getPilotProfile(int pilot) const;

    // Where the pilots' profile names are kept between runs: the options' application texts
    // "default_mappingProfile_Player1" .. "_Player8" (pilots 0-3 are saved). Options that do
    // not hold them leave the names in memory.
    static std::string readPilotProfileName(int pilot);
    static void writePilotProfileName(int pilot, const std::string& name);

    std::vector<std::string> inputSourceNames;
    std::vector<vxControlDefinition> detailedControls;
    std::vector<vxControlDefinition> simpleControls;
    vxControlProfile* selectedProfile = nullptr;

private:
    vxControlProfile* pilotProfiles[8] = {};
    std::vector<vxControlProfileFolder*> folders;
};

extern vxControlProfileManager* g_controlProfileManager;
