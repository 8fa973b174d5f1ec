// The loading screen of the application: the full screen (logo, chevrons lit as loading
// advances, the language's flag, version and status) or the small "please wait" dialog.
#include <lua.hpp>

#include <cmath>

#include "app/core/zarnApplication.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"

namespace {

const char* overlays = "textures/overlays";

void loadTexture(simResourceParent* owner, const std::string& name, const std::string& options) {
    if (g_resources && !name.empty()) g_resources->loadResource(owner, overlays, name, options, true, true, 0);
}

// The flag texture of the current language (field `flag` of `currentLanguage`), or empty.
std::string currentLanguageFlag() {
    if (!g_scriptManager) return std::string();
    lua_State* L = g_scriptManager->getState();
    int top = lua_gettop(L);
    std::string flag;
    lua_pushstring(L, "currentLanguage");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "flag");
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TSTRING) flag = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return flag;
}

}  // namespace

void zarnApplication::beginLoading(int stepCount, bool shown, const std::string& loadTitle) {
    if (loading) return;
    simApplication::beginLoading(stepCount, shown, loadTitle);
    simGuiService* gui = g_services.gui;
    auto keep = [this](void* element) {
        // The GUI service hands back its own elements; they go back to it only (drawn and faded).
        if (element) loadingScreenElements.push_back(static_cast<simGuiElement*>(element));
        return element;
    };
    if (shown) {
        void* dialog = gui ? keep(gui->createDialogBox("loadingDialog", 0, 0, 512, 512, "", "centre", "")) : nullptr;
        if (gui) gui->setCurrentDialogForm(dialog);
        if (gui) keep(gui->createImage("blackBackground", -1600, -1200, 4800, 3200, "black.bmp"));
        std::string flag = currentLanguageFlag();
        loadTexture(this, "loadingScreen.bmp", "");
        loadTexture(this, "loadingScreen_chevron.bmp", "");
        loadTexture(this, flag, "noMipmaps | noCompression");
        for (int i = 0; i < 16 && gui; ++i) {
            float x, y;
            float uv[8];
            chevronPlacement(i, x, y, uv);
            void* chevron = keep(gui->createImage(utils::format("loadingLogoChevron %d", i), x, y, 64, 64,
                                                  "loadingScreen_chevron.bmp"));
            gui->setTextureCorners(chevron, uv);
            gui->setVisible(chevron, false);
        }
        if (gui) {
            keep(gui->createImage("loadingLogo", 0, 0, 512, 512, "loadingScreen.bmp"));
            keep(gui->createImage("loadingFlag", 224, 285, 64, 64, flag));
            void* version = keep(gui->createLabel("label_versionNumber", 0, 425, 512, 20,
                                                  "version: " + getVersion().toText(), "versionFont", "centre"));
            gui->setColour(version, 255, 255, 255, 255);
            void* status = keep(gui->createLabel("label_loadingStatusText", 0, 450, 512, 20, loadTitle, "versionFont",
                                                 "centre"));
            gui->setColour(status, 255, 255, 255, 255);
            gui->setCurrentDialogForm(nullptr);
        }
    } else if (gui) {
        void* dialog = keep(gui->createDialogBox("dialogPleaseWait", 274, 230, 288, 120, getText("common_pleaseWait"),
                                                 "centre", ""));
        gui->setCurrentDialogForm(dialog);
        keep(gui->createProgressBar("loadingProgress", 282, 295, 272, 23));
        gui->setCurrentDialogForm(nullptr);
    }
    if (g_services.graphics && g_services.graphics->hasRenderer())
        g_services.graphics->drawLoadingScreen(loadingScreenElements);
}

void zarnApplication::chevronPlacement(int i, float& x, float& y, float (&uv)[8]) {
    float a = static_cast<float>(i) * 0.3926875f;
    float cx = 256.0f - 180.0f * std::cos(-a);
    float cy = 190.0f - 180.0f * std::sin(-a);
    x = static_cast<float>(static_cast<int>(cx - 32.0f));
    y = static_cast<float>(static_cast<int>(cy - 32.0f));
    // The unit square's corners (top-left, top-right, bottom-right, bottom-left) turned about
    // its centre, so that every chevron points along the circle.
    float angle = 3.1415f - a;
    float c = std::cos(angle), s = std::sin(angle);
    const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int k = 0; k < 4; ++k) {
        float u = corners[2 * k] - 0.5f, v = corners[2 * k + 1] - 0.5f;
        uv[2 * k] = u * c - v * s + 0.5f;
        uv[2 * k + 1] = u * s + v * c + 0.5f;
    }
}

void zarnApplication::updateLoadingProgress(int step, bool force) {
    simApplication::updateLoadingProgress(step, force);
    if (!loading || !loadingScreenShown || !g_services.gui || loadingStepCount <= 0) return;
    float f = static_cast<float>(loadingStep) / static_cast<float>(loadingStepCount);
    for (int i = 0; i < 16; ++i) {
        if (!(static_cast<float>(i) * 0.0625f < f)) break;
        void* chevron = g_services.gui->findElement(utils::format("loadingLogoChevron %d", i));
        if (chevron && !g_services.gui->isVisible(chevron)) g_services.gui->fadeIn(chevron, 500);
    }
}

void zarnApplication::setLoadingStatus(const std::string& text) {
    loadingTitle = text;
    if (!loading || !loadingScreenShown) return;
    if (g_services.gui) {
        void* label = g_services.gui->findElement("label_loadingStatusText");
        if (label) g_services.gui->setText(label, text);
    }
    if (g_services.graphics && g_services.graphics->hasRenderer())
        g_services.graphics->drawLoadingScreen(loadingScreenElements);
}
