/*
 * Binds the abstract session interface to the running program. The class has no data members: each
 * answer is read from the program's globals at the time of the call, so a changed option or site
 * shows up in the next one. Objects of this class hold nothing that could go stale.
 */
#pragma once
#include "app/multiplayer/zarnSessionApplication.h"

// The program's answers to a session: the application's options, message log, models, flying
// site, menus and frame (g_zarnApplication, g_zarnOptions, g_options).
class zarnSessionProgram : public zarnSessionApplication {
public:
    std::string pilotName() override;
    std::string sessionPassword() override;
    std::string masterServerHost() override;
    std::string location() override;
    int clientPort() override;
    int serverPort() override;
    std::string versionText() override;
    std::string currentFlyingSite() override;
    // Reports the first default model from the options, not the model object now in a slot.
    zarnModelSelection currentModelSelection() override;
    int competitionMode() override;
    std::string localText(const std::string& key) override;
    void addMessage(const std::string& text, int type) override;
    bool isModelInstalled(const std::string& name) override;
    bool isSiteInstalled(const std::string& name) override;
    int getModelCategory(const std::string& modelName) override;
    zarnObject* getModel(int slot) override;
    void destroyModel(int slot) override;
    void destroyAllModels(bool keepSessionModels) override;
    // Unlike destroyModel, this asks the model itself to go and skips one already queued.
    void safeDeleteModel(int slot) override;
    void setPlayerModel(const zarnModelSelection& selection) override;
    void runModelScript(const std::string& modelName) override;
    bool loadFlyingSite(const std::string& name) override;
    void showSiteMissing(const std::string& name) override;
    vxWeather* getWeather() override;
    void refreshSessionMenus() override;
    void refreshUsersDialog() override;
    void refreshJoinList() override;
    void closeJoinDialog() override;
    void showWarning(const std::string& text) override;
    void askForSessionPassword() override;
    void closeUsersDialog() override;
    void setSpectateLabel(bool spectating) override;
    void redrawWithProgress(float progress) override;
    // For redrawWithProgress to move the bar, barName must be "session_join_progress" or
    // "session_search_progress"; a bar of another name is drawn but stays still.
    void showWaitNotice(const std::string& title, const std::string& text, const std::string& barName) override;
    void closeWaitNotice() override;
    void resetModes() override;
};
