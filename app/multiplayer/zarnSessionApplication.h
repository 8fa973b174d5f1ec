#pragma once
#include <string>

#include "app/model/zarnModelSelection.h"

class vxWeather;
class zarnObject;

// What a session asks of the program it runs in: its options, its message log, its models and
// flying site, its dialogs and menus. The program's own answers come from the application
// (zarnSessionProgram); tests give each program they play a fake of their own.
class zarnSessionApplication {
public:
    virtual ~zarnSessionApplication() = default;

    // Options.
    virtual std::string pilotName() = 0;
    virtual std::string sessionPassword() = 0;
    virtual std::string masterServerHost() = 0;
    // Where the pilot flies from, as the master server lists it (a region name).
    virtual std::string location() { return std::string(); }
    virtual int clientPort() = 0;
    virtual int serverPort() = 0;
    virtual std::string versionText() = 0;
    virtual std::string currentFlyingSite() = 0;
    virtual zarnModelSelection currentModelSelection() = 0;
    virtual int competitionMode() = 0;

    // The localised text of a key.
    virtual std::string localText(const std::string& key) = 0;
    // The message log (simMessageLogEntry types 0 to 4).
    virtual void addMessage(const std::string& text, int type) = 0;

    // Installed content: a name from a peer must name one of these before it is used.
    virtual bool isModelInstalled(const std::string& name) = 0;
    virtual bool isSiteInstalled(const std::string& name) = 0;
    virtual int getModelCategory(const std::string& modelName) = 0;

    // Models in the application's slots.
    virtual zarnObject* getModel(int slot) = 0;
    virtual void destroyModel(int slot) = 0;
    virtual void destroyAllModels(bool keepSessionModels) = 0;
    virtual void safeDeleteModel(int slot) = 0;
    virtual void setPlayerModel(const zarnModelSelection& selection) = 0;
    virtual void runModelScript(const std::string& modelName) = 0;

    // The flying site and weather.
    virtual bool loadFlyingSite(const std::string& name) = 0;
    virtual void showSiteMissing(const std::string& name) = 0;
    virtual vxWeather* getWeather() = 0;

    // Menus, dialogs and the frame.
    virtual void refreshSessionMenus() = 0;
    virtual void refreshUsersDialog() = 0;
    virtual void refreshJoinList() = 0;
    // The join dialog goes: the host has admitted this program.
    virtual void closeJoinDialog() = 0;
    // A warning box with the text (in "currentWarningCollection").
    virtual void showWarning(const std::string& text) = 0;
    // The session password prompt, for the session chosen in the join dialog.
    virtual void askForSessionPassword() = 0;
    virtual void closeUsersDialog() = 0;
    virtual void setSpectateLabel(bool spectating) = 0;
    // Keeps the window alive during a blocking wait: shows the progress (0..1; below 0 for
    // none) and redraws the frame.
    virtual void redrawWithProgress(float progress) = 0;
    // The notice of a blocking wait: a box without buttons in "currentMessageBoxCollection"
    // with the title and text and a progress bar of that name, drawn before the wait begins;
    // the close takes it away again.
    virtual void showWaitNotice(const std::string& title, const std::string& text, const std::string& barName) = 0;
    virtual void closeWaitNotice() = 0;
    // Leaves competition and layout modes (a session ended).
    virtual void resetModes() = 0;
};
