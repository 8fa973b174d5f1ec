#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simInputObject.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/simUpdateObject.h"

class simTexture;

// The in-flight overlay menu that pilot 1 drives with three transmitter switches
// ("quick_menu_select", "quick_menu_left", "quick_menu_right" of the pilot's control profile):
// a main page (change model, close, change flying site) and two browser pages, each a strip of
// cards that scrolls sideways. Choosing a card loads that model or site. Created once with the
// in-flight systems; mouse and keyboard do nothing to it.
class vxQuickMenu : public simUpdateObject, public simInputObject {
public:
    enum page { mainPage = 0, modelPage = 1, sitePage = 2 };
    static constexpr int siteSpacing = 90;
    static constexpr int modelSpacing = 70;

    struct siteEntry {
        std::string fileName;  // with its ".vxf"
        simTexture* preview = nullptr;
    };
    struct modelNode {
        std::string name;
        std::string folder;
        bool isFolder = false;
        bool expanded = false;
        simTexture* texture = nullptr;
        std::vector<std::unique_ptr<modelNode>> children;
    };

    vxQuickMenu();
    ~vxQuickMenu() override;

    void update() override;
    std::string getTypeName() const override { return "vxQuickMenu"; }
    void handleInputEvent(const simInputEvent&) override {}

    void open();
    void back();
    void select();
    void previous();
    void next();
    void render();

    void openSitePage();
    void openModelPage();
    void buildSiteList();
    void buildModelTree();
    modelNode* findVisibleNode(int n) const;
    int countVisibleNodes() const;
    int findVisibleIndex(const std::string& name) const;

    bool isOpen() const { return openFlag; }
    int getPage() const { return currentPage; }
    int getMainSelection() const { return mainSelection; }
    int getSiteSelection() const { return siteSelection; }
    int getModelSelection() const { return modelSelection; }
    float getSiteScroll() const { return siteTargetScroll; }
    float getModelScroll() const { return modelTargetScroll; }
    const std::vector<siteEntry>& getSites() const { return sites; }
    const std::vector<std::unique_ptr<modelNode>>& getModelTree() const { return modelTree; }

    static constexpr const char* collectionName = "vxQuickMenu";
    static constexpr const char* modelCollectionName = "vxQuickMenu_models";
    static constexpr const char* siteCollectionName = "vxQuickMenu_flyingSites";

private:
    void restartTimers();
    // A browser page opened: its strip at the start, nothing selected, the timers restarted.
    void enterBrowser(int page, int& selection, float& targetScroll, float& shownScroll);
    bool addFolderNodes(modelNode& node, const std::string& path);
    void drawMainPage(float w, float h);
    void drawBrowserHeader(float w, float h);
    void drawSiteCards(float w, float h);
    void drawModelCard(modelNode& node, float& x, float& y, int& counter);
    void closeModelPage();
    void closeSitePage();
    // Moves a selection and its strip's target scroll one card left or right.
    static void stepStrip(int& selection, float& scroll, int count, int spacing, int direction);

    int currentPage = mainPage;
    bool openFlag = false;
    bool armed = false;
    int mainSelection = -1;
    float lastLeft = 0, lastRight = 0;
    float siteTargetScroll = 0, siteShownScroll = 0;
    int siteSelection = -1;
    std::vector<siteEntry> sites;
    float modelTargetScroll = 0, modelShownScroll = 0;
    int modelSelection = -1;
    std::vector<std::unique_ptr<modelNode>> modelTree;
    simStopwatch selectTimer, leftTimer, rightTimer;
};

extern vxQuickMenu* g_quickMenu;

// Joins the quick menu to the application's in-flight systems and its overlay drawing.
void installQuickMenu();
