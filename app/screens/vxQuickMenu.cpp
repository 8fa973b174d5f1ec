/*
 * Draws an in-flight overlay and steers it from three mapped transmitter switches. update() turns
 * the switch values into previous(), next(), select() and back(); these change the page, the
 * selection and the target scroll, which render() then reads. The browser pages build their data
 * when opened, sites as a flat list and models as a folder tree, and drop it when left. Selection
 * and drawing both number the model cards by walking the expanded folders depth first, so the two
 * walks have to stay in step.
 */
#include "app/screens/vxQuickMenu.h"

#include "app/controls/vxControlProfile.h"
#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnRecentLists.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBar.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simTexture.h"

// Set by the constructor and cleared by the destructor, so a non-null value means that a menu
// exists.
vxQuickMenu* g_quickMenu = nullptr;

namespace {

// The index is the value of mainSelection and also the position from left to right. select() and
// drawBrowserHeader() rely on 0 being the model page and 2 the site page, and mainLabels has to
// keep the same order.
const char* const mainTextures[3] = {"icon_quickMenu_changeModel.bmp", "icon_quickMenu_exit.bmp",
                                     "icon_quickMenu_changeSite.bmp"};
const char* const mainLabels[3] = {"Change Model", "Close", "Change Flying site"};

simTexture* loadedTexture(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

simFont* themeFont(const char* id) { return g_guiManager ? g_guiManager->getFont(id) : nullptr; }

// Colours carry alpha in the top byte, so alpha has to stay within 0 to 255: white(155) gives
// 0x9BFFFFFF.
uint32_t white(int alpha) { return (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu; }
uint32_t black(int alpha) { return static_cast<uint32_t>(alpha) << 24; }

void thinFrame(float x1, float y1, float x2, float y2) {
    simColour c;
    c.set(255, 255, 255, 255);
    drawGuiFrame(simVector2(x1, y1), simVector2(x2, y2), 2, c, 0);
}

void centredRectangle(float cx, float cy, float size, uint32_t colour, simTexture* texture) {
    if (simRenderer* r = currentRenderer())
        r->drawRectangle(simVector2(cx - size / 2, cy - size / 2), simVector2(cx + size / 2, cy + size / 2), colour,
                         texture);
}

bool modalDialogOpen() {
    return (g_guiManager && g_guiManager->modalDialog) || (g_services.gui && g_services.gui->hasModalDialog());
}

void showMenuBar(bool visible) {
    if (g_zarnApplication && g_zarnApplication->mainMenuBar) g_zarnApplication->mainMenuBar->setVisible(visible);
}

// The value of a control the pilot's profile maps; false when it maps nothing to it.
bool mappedValue(vxControlProfile* profile, const char* control, float& value) {
    vxControlProfileMapping* m = profile->findMapping(control);
    if (!m || m->inputType == vxControlProfileMapping::unmapped) return false;
    value = m->getValue(0, false);
    return true;
}

// Cuts the last four characters whatever they are, so "Field.vxf" gives "Field". A name shorter
// than four characters gives an empty string.
std::string withoutExtension(const std::string& fileName) {
    return fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
}

// Puts each folder directly before its children and leaves out the children of collapsed folders.
// A position in this list is the number that modelSelection holds, and drawModelCard() counts in
// the same order.
void collectVisible(const std::vector<std::unique_ptr<vxQuickMenu::modelNode>>& nodes,
                    std::vector<vxQuickMenu::modelNode*>& out) {
    for (const auto& n : nodes) {
        out.push_back(n.get());
        if (n->isFolder && n->expanded) collectVisible(n->children, out);
    }
}

// The result holds plain pointers into the tree, so it must not be kept across a change to
// modelTree.
std::vector<vxQuickMenu::modelNode*> visibleNodes(const std::vector<std::unique_ptr<vxQuickMenu::modelNode>>& tree) {
    std::vector<vxQuickMenu::modelNode*> out;
    collectVisible(tree, out);
    return out;
}

std::string currentModelName() { return g_zarnOptions ? g_zarnOptions->default_model[0].modelName : std::string(); }

int folderCount(const std::string& path) { return simResources::listFolderContents(path, "DIR", false, 0); }
int modelFileCount(const std::string& path) { return simResources::listFolderContents(path, "vxm", false, 0); }

}  // namespace

vxQuickMenu::vxQuickMenu() {
    simLog("Initializing Quick Menu...");
    g_quickMenu = this;
    restartTimers();
    simLog("done\n");
}

vxQuickMenu::~vxQuickMenu() {
    simLog("De-Initializing Quick Menu...");
    if (g_quickMenu == this) g_quickMenu = nullptr;
    sites.clear();
    modelTree.clear();
    simLog("done\n");
}

// Makes a switch that is still held across a page change wait again before it can act on the new
// page.
void vxQuickMenu::restartTimers() {
    for (simStopwatch* t : {&selectTimer, &leftTimer, &rightTimer}) {
        t->reset();
        t->start();
    }
}

// Does nothing when already open, so the page in use is not reset. The state is set before the
// check for g_resources, so the menu opens even when no icons can be loaded.
void vxQuickMenu::open() {
    if (openFlag) return;
    showMenuBar(false);
    openFlag = true;
    currentPage = mainPage;
    mainSelection = -1;
    restartTimers();
    if (!g_resources) return;
    g_resources->setCurrentCollection(collectionName);
    for (const char* name : {"icon_quickMenu_changeModel.bmp", "icon_quickMenu_changeSite.bmp", "icon_quickMenu_exit.bmp"})
        g_resources->loadResource(g_application, "GUI/icons", name, "noMipmaps | noCompression", true, true, 0);
    // Makes "general" current again, so that later loads do not land in the menu's own collection,
    // which back() destroys.
    g_resources->setCurrentCollection("general");
}

// The nodes hold plain pointers to preview textures of this collection, so the tree has to go
// together with it.
void vxQuickMenu::closeModelPage() {
    if (g_resources) g_resources->destroyCollection(modelCollectionName);
    modelTree.clear();
}

void vxQuickMenu::closeSitePage() {
    if (g_resources) g_resources->destroyCollection(siteCollectionName);
    sites.clear();
}

// Goes up one level: from a browser page to the main page, and from the main page to closed. Two
// calls from a browser page therefore close the menu, which select() uses after a choice.
void vxQuickMenu::back() {
    if (!openFlag) return;
    switch (currentPage) {
        case mainPage:
            showMenuBar(true);
            openFlag = false;
            // The icons are kept until the whole menu closes, because the browser headers draw
            // them too.
            if (g_resources) g_resources->destroyCollection(collectionName);
            break;
        case modelPage:
            currentPage = mainPage;
            closeModelPage();
            break;
        case sitePage:
            currentPage = mainPage;
            closeSitePage();
            break;
    }
}

// While the menu is closed, this opens it with "Close" highlighted, so selecting again without
// moving closes it. A modal dialog blocks the opening.
void vxQuickMenu::select() {
    if (!openFlag) {
        if (modalDialogOpen()) return;
        open();
        mainSelection = 1;
        return;
    }
    restartTimers();
    switch (currentPage) {
        case mainPage:
            // A selection of -1, as left after a return from a browser page, matches no branch and
            // nothing happens.
            if (mainSelection == 1) back();
            else if (mainSelection == 0) openModelPage();
            else if (mainSelection == 2) openSitePage();
            break;
        case sitePage: {
            if (siteSelection < 0 || siteSelection >= static_cast<int>(sites.size())) return;
            // The name has to be taken before back(), which clears the list it comes from.
            const std::string name = withoutExtension(sites[siteSelection].fileName);
            if (g_zarnApplication) g_zarnApplication->loadFlyingSite(name, true);
            back();
            back();
            break;
        }
        case modelPage: {
            modelNode* node = findVisibleNode(modelSelection);
            if (!node) return;
            if (node->isFolder) {
                // Choosing a folder toggles it and leaves the menu open. The cards that appear or
                // vanish all come after this one, so modelSelection still means the same folder.
                node->expanded = !node->expanded;
                // Collapsing can leave the scroll beyond the last card. With 5 cards left, last is
                // 4 * 70 = 280, and a target of 490 is pulled back to 280. The folder itself stays
                // visible, so last is not negative.
                const float last = static_cast<float>((countVisibleNodes() - 1) * modelSpacing);
                if (modelTargetScroll > last) modelTargetScroll = last;
                return;
            }
            zarnModelSelection chosen;
            // The name is copied here because back() frees the node.
            chosen.modelName = node->name;
                        zarnRecentLists::setPilotModel(chosen);
            back();
            back();
            break;
        }
    }
}

// Scroll and selection are limited separately. With 3 cards spaced 90 apart, the scroll stays
// between 0 and 180 and the selection stops at 2; with no cards neither moves forward.
void vxQuickMenu::stepStrip(int& selection, float& scroll, int count, int spacing, int direction) {
    if (direction < 0) {
        if (scroll > 0) scroll -= static_cast<float>(spacing);
        if (selection > 0) --selection;
        return;
    }
    if (count > 0 && scroll < static_cast<float>((count - 1) * spacing)) scroll += static_cast<float>(spacing);
    if (selection < count - 1) ++selection;
}

// While the menu is closed this still moves mainSelection, but open() resets it, so nothing of
// that is seen later.
void vxQuickMenu::previous() {
    switch (currentPage) {
        case mainPage:
            if (mainSelection > 0) --mainSelection;
            break;
        case sitePage: stepStrip(siteSelection, siteTargetScroll, static_cast<int>(sites.size()), siteSpacing, -1); break;
        // The visible nodes are counted at each step, because toggling a folder changes the length
        // of the strip.
        case modelPage: stepStrip(modelSelection, modelTargetScroll, countVisibleNodes(), modelSpacing, -1); break;
    }
}

void vxQuickMenu::next() {
    switch (currentPage) {
        case mainPage:
            if (mainSelection < 2) ++mainSelection;
            break;
        case sitePage: stepStrip(siteSelection, siteTargetScroll, static_cast<int>(sites.size()), siteSpacing, 1); break;
        case modelPage: stepStrip(modelSelection, modelTargetScroll, countVisibleNodes(), modelSpacing, 1); break;
    }
}

// Reads the switches whether or not the menu is open, since the select switch is also what opens
// it. The scrolling comes first, so it goes on when the profile or the device is not available.
void vxQuickMenu::update() {
    updateDeltaTime();
    const float dt = static_cast<float>(getDeltaTime());
    // Each update covers the fraction dt * 0.01 of the remaining distance, so the strip slows down
    // near its target: with 90 to go and a dt of 16 it moves 14.4.
    if (currentPage == sitePage) siteShownScroll += (siteTargetScroll - siteShownScroll) * dt * 0.01f;
    if (currentPage == modelPage) modelShownScroll += (modelTargetScroll - modelShownScroll) * dt * 0.01f;

    vxControlProfile* profile = g_controlProfileManager ? g_controlProfileManager->getPilotProfile(0) : nullptr;
    if (!profile || !g_usbInterfaceManager || g_usbInterfaceManager->getDeviceState(0) != 2) return;

    float v = 0;
    if (mappedValue(profile, "quick_menu_select", v)) {
        // Select acts when the switch is let go, because a longer hold means back() instead.
        // Clearing armed after back() keeps the release that follows from selecting as well.
        if (v > 0.5f) {
            if (selectTimer.getElapsed() > 500) armed = true;
            if (selectTimer.getElapsed() > 3000) {
                back();
                armed = false;
                selectTimer.reset();
                selectTimer.start();
            }
        } else if (armed) {
            armed = false;
            select();
            selectTimer.reset();
            selectTimer.start();
        }
    }
    // timer and last refer to members, so what the loop writes through these temporary entries is
    // still there at the next update.
    struct side {
        const char* control;
        simStopwatch& timer;
        float& last;
        void (vxQuickMenu::*action)();
    };
    for (const side& s : {side{"quick_menu_left", leftTimer, lastLeft, &vxQuickMenu::previous},
                          side{"quick_menu_right", rightTimer, lastRight, &vxQuickMenu::next}}) {
        if (!mappedValue(profile, s.control, v)) continue;
        // Acts at once when the switch goes on, which is when the last value was 0.5 or less, and
        // then repeats each time more than 500 has elapsed while it is held.
        if (v > 0.5f && (s.timer.getElapsed() > 500 || s.last <= 0.5f)) {
            (this->*s.action)();
            s.timer.reset();
            s.timer.start();
        }
        s.last = v;
    }
}

// ---------------------------------------------------------------------------------------------
// The browser pages

void vxQuickMenu::enterBrowser(int page, int& selection, float& targetScroll, float& shownScroll) {
    // Both scrolls are zeroed, so the strip does not glide in from where it stood at the last
    // visit.
    targetScroll = shownScroll = 0;
    mainSelection = -1;
    currentPage = page;
    selection = -1;
    restartTimers();
}

void vxQuickMenu::openSitePage() {
    // Has to come before the search below, which sets the selection and scroll that this call
    // clears.
    enterBrowser(sitePage, siteSelection, siteTargetScroll, siteShownScroll);
    buildSiteList();
    const std::string current = g_zarnOptions ? g_zarnOptions->default_flyingSite : std::string();
    for (size_t i = 0; i < sites.size(); ++i)
        if (withoutExtension(sites[i].fileName) == current) {
            // The loop goes on after a match, so if two entries share the name the later one is
            // selected. Target and shown scroll get the same value and the page opens already
            // centred: index 3 gives 270.
            siteSelection = static_cast<int>(i);
            siteTargetScroll = siteShownScroll = static_cast<float>(i * siteSpacing);
        }
}

void vxQuickMenu::openModelPage() {
    enterBrowser(modelPage, modelSelection, modelTargetScroll, modelShownScroll);
    // Building the tree expands the folders that lead to the current model, and only then can
    // findVisibleIndex() see its card. When it is not found, the strip stays at its start with
    // nothing selected.
    buildModelTree();
    const int index = findVisibleIndex(currentModelName());
    if (index >= 0) {
        modelSelection = index;
        modelTargetScroll = modelShownScroll = static_cast<float>(index * modelSpacing);
    }
}

void vxQuickMenu::buildSiteList() {
    sites.clear();
    if (!g_resources) return;
    g_resources->setCurrentCollection(siteCollectionName);
    struct place {
        const char* folder;
        int base;
    };
    // Each name keeps the place it was found in, because its preview has to be loaded from the
    // same folder and base.
    std::vector<std::pair<std::string, place>> found;
    for (const place& p : {place{"environments", 0}, place{"Flying sites", 1}}) {
        std::vector<std::string> names;
        simResources::listFolder(p.folder, "vxf", names, true, p.base);
        for (const std::string& n : names) found.push_back({n, p});
    }
    for (const auto& f : found) {
        // The parts are joined without a separator: "Field.vxf" looks for "Fieldpreview.dds". A
        // site whose preview cannot be loaded gets no card, so the entries in sites have a
        // texture.
        const std::string previewName = withoutExtension(f.first) + "preview.dds";
        if (!g_resources->loadResource(g_application, f.second.folder, previewName, "noMipmaps | managedResourcePool",
                                       false, true, f.second.base))
            continue;
        if (simTexture* preview = loadedTexture(previewName)) sites.push_back({f.first, preview});
    }
    g_resources->setCurrentCollection("general");
}

void vxQuickMenu::buildModelTree() {
    modelTree.clear();
    if (g_resources) g_resources->setCurrentCollection(modelCollectionName);
    std::vector<std::string> categories;
    simResources::listFolder("objects/aircraft", "DIR", categories, false, 0);
    for (const std::string& c : categories) {
        const std::string path = "objects/aircraft/" + c;
        // A category with neither subfolders nor model files gets no card.
        if (folderCount(path) + modelFileCount(path) == 0) continue;
        auto node = std::make_unique<modelNode>();
        node->name = c;
        node->folder = path;
        node->isFolder = true;
        node->texture = loadedTexture("icon_folder_medium.bmp");
        // Starts a category expanded when the current model lies somewhere below it, and collapsed
        // otherwise.
        node->expanded = addFolderNodes(*node, path);
        modelTree.push_back(std::move(node));
    }
    if (g_resources) g_resources->setCurrentCollection("general");
}

// Adds a child for each useful subfolder of path and returns whether the current model is among
// them at any depth. The result passes up through the recursion, so each folder on the way to that
// model gets expanded.
bool vxQuickMenu::addFolderNodes(modelNode& node, const std::string& path) {
    bool holdsCurrent = false;
    const std::string current = currentModelName();
    std::vector<std::string> folders;
    simResources::listFolder(path, "DIR", folders, false, 0);
    for (const std::string& s : folders) {
        const std::string sub = path + "/" + s;
        auto child = std::make_unique<modelNode>();
        child->name = s;
        child->folder = sub;
        // Subfolders decide first: a folder that holds both subfolders and model files becomes a
        // folder node, and one with model files alone becomes a model card.
        if (folderCount(sub) > 0) {
            child->isFolder = true;
            child->texture = loadedTexture("icon_folder_medium.bmp");
            if (addFolderNodes(*child, sub)) {
                child->expanded = true;
                holdsCurrent = true;
            }
        } else if (modelFileCount(sub) > 0) {
            // A model goes by the name of its folder, not of the file inside. Its texture stays
            // null until drawModelCard() loads the preview.
            if (s == current) holdsCurrent = true;
        } else {
            continue;
        }
        node.children.push_back(std::move(child));
    }
    return holdsCurrent;
}

// Returns null for -1, which stands for no selection, and for a number past the last card.
vxQuickMenu::modelNode* vxQuickMenu::findVisibleNode(int n) const {
    const std::vector<modelNode*> all = visibleNodes(modelTree);
    return n >= 0 && n < static_cast<int>(all.size()) ? all[n] : nullptr;
}

int vxQuickMenu::countVisibleNodes() const { return static_cast<int>(visibleNodes(modelTree).size()); }

// Folder names are compared as well, and the first match in display order wins.
int vxQuickMenu::findVisibleIndex(const std::string& name) const {
    const std::vector<modelNode*> all = visibleNodes(modelTree);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->name == name) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void vxQuickMenu::render() {
    if (!openFlag || !currentRenderer() || !g_graphics->window) return;
    const float w = g_graphics->window->renderWidth, h = g_graphics->window->renderHeight;
    // Black at alpha 100 of 255 dims the scene behind the menu.
    currentRenderer()->drawRectangle(simVector2(0, 0), simVector2(w, h), 0x64000000u, nullptr);
    switch (currentPage) {
        case mainPage: drawMainPage(w, h); break;
        case sitePage:
            drawBrowserHeader(w, h);
            drawSiteCards(w, h);
            break;
        case modelPage: {
            drawBrowserHeader(w, h);
            // x, y and counter are passed by reference through the whole tree, so each card
            // continues where the one before it ended.
            float x = w / 2 - modelShownScroll, y = h / 2;
            int counter = 0;
            for (const auto& node : modelTree) drawModelCard(*node, x, y, counter);
            break;
        }
    }
}

void vxQuickMenu::drawMainPage(float w, float h) {
    if (simFont* medium = themeFont("simGuiFontId_medium"))
        medium->drawTextCentred("Quick Menu", w / 2, h / 2 - 85, 0xFFFFFFFFu);
    simFont* bold = themeFont("simGuiFontId_bold");
    for (int i = 0; i < 3; ++i) {
        // The offsets are -150, 0 and 150, which puts "Close" in the middle.
        const float cx = w / 2 + static_cast<float>(i - 1) * 150, cy = h / 2;
        const uint32_t colour = white(i == mainSelection ? 255 : 155);
        centredRectangle(cx, cy, 128, colour, loadedTexture(mainTextures[i]));
        if (bold) bold->drawTextCentred(mainLabels[i], cx, cy + 75, colour);
    }
}

void vxQuickMenu::drawBrowserHeader(float w, float h) {
    const int item = currentPage == modelPage ? 0 : 2;
    centredRectangle(w / 2, h / 2 - 145, 128, 0xFFFFFFFFu, loadedTexture(mainTextures[item]));
    if (simFont* bold = themeFont("simGuiFontId_bold")) bold->drawTextCentred(mainLabels[item], w / 2, h / 2 - 70, 0xFFFFFFFFu);
}

void vxQuickMenu::drawSiteCards(float w, float h) {
    simFont* bold = themeFont("simGuiFontId_bold");
    for (size_t i = 0; i < sites.size(); ++i) {
        // A scroll of i * siteSpacing centres card i: at 180, site 2 stands at w / 2 and site 1
        // stands 90 to its left.
        const float x = w / 2 + static_cast<float>(i * siteSpacing) - siteShownScroll, y = h / 2;
        const int alpha = static_cast<int>(i) == siteSelection ? 255 : 155;
        thinFrame(x - 45, y - 45, x + 45, y + 80);
        centredRectangle(x, y, 64, white(alpha), sites[i].preview);
        if (bold) bold->drawTextCentred(sites[i].fileName, x, y + 60, black(alpha));
    }
}

void vxQuickMenu::drawModelCard(modelNode& node, float& x, float& y, int& counter) {
    // A mouse pointer inside the card's frame makes it the selected card. This is tested at each
    // draw, so a resting pointer overrides what the switches chose.
    if (g_input && g_input->mouse && g_input->mouse->isInside(static_cast<int>(x - 35), static_cast<int>(y - 35),
                                                               static_cast<int>(x + 35), static_cast<int>(y + 55)))
        modelSelection = counter;
    const int alpha = modelSelection == counter ? 255 : 155;
    thinFrame(x - 35, y - 35, x + 35, y + 55);
    // Previews are loaded when a card is first drawn, not while the tree is built. After a failed
    // load the texture stays null and the next draw tries again.
    if (!node.texture && g_resources) {
        const std::string previous = g_resources->getCurrentCollection();
        g_resources->setCurrentCollection(modelCollectionName);
        const std::string name = node.name + "_preview.bmp";
        if (g_resources->loadResource(g_application, node.folder, name, "noMipmaps", false, true, 0))
            node.texture = loadedTexture(name);
        g_resources->setCurrentCollection(previous);
    }
    centredRectangle(x, y, 32, white(alpha), node.texture);
    if (simFont* small = themeFont("simGuiFontId_small")) small->drawTextCentred(node.name, x, y + 30, black(alpha));
    x += modelSpacing;
    ++counter;
    if (node.isFolder && node.expanded) {
        // Children stand 10 lower than their folder, and those one level deeper 20. Taking the 10
        // off again puts the next sibling back at the folder's own height.
        y += 10;
        for (const auto& child : node.children) drawModelCard(*child, x, y, counter);
        y -= 10;
    }
}

// ---------------------------------------------------------------------------------------------
// Joining the in-flight systems

void installQuickMenu() {
    zarnApplicationServices& s = g_zarnServices;
    s.isQuickMenuOpen = [] { return g_quickMenu && g_quickMenu->isOpen(); };
    s.joinInflightSystems(
        [] {
            // The constructor stores the object in g_quickMenu, so the result of new needs no
            // assignment. The check keeps a second run from creating another menu.
            if (!g_quickMenu) new vxQuickMenu();
            if (g_zarnGraphics)
                g_zarnGraphics->extras.quickMenu = [] {
                    if (g_quickMenu) g_quickMenu->render();
                };
        },
        [] {
            // The drawing hook is removed before the menu it draws is deleted; the destructor then
            // clears g_quickMenu, so isQuickMenuOpen answers false.
            if (g_zarnGraphics) g_zarnGraphics->extras.quickMenu = nullptr;
            delete g_quickMenu;
        });
}
