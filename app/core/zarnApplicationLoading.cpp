// The loading screen of the application: the full screen (logo, chevrons lit as loading
// advances, the language's flag, version and status) or the small "please wait" dialog.
#include <lua.hpp>

#include <cmath>

#include "app/core/zarnApplication.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiImage.h"
#include "engine/gui/simGuiLabel.h"
#include "engine/gui/simGuiProgressBar.h"
#include "engine/scene/simTexture.h"

namespace {

const char* overlays = "textures/overlays";

// An empty name is skipped, as happens with the flag when the current language names none.
void loadTexture(simResourceParent* owner, const std::string& name, const std::string& options) {
    if (g_resources && !name.empty()) g_resources->loadResource(owner, overlays, name, options, true, true, 0);
}

// The loaded texture of that name, or none (a missing texture leaves its image empty).
simTexture* loadedTexture(const std::string& name) {
    if (!g_resources || name.empty()) return nullptr;
    // A resource of that name that is not a texture gives null too, through the cast.
    return dynamic_cast<simTexture*>(g_resources->getResource(name, false));
}

// The flag texture of the current language (field `flag` of `currentLanguage`), or empty.
std::string currentLanguageFlag() {
    if (!g_scriptManager) return std::string();
    lua_State* L = g_scriptManager->getState();
    // The stack height is noted here and restored at the end, so the script state stays balanced
    // whether or not the table and its field were found.
    int top = lua_gettop(L);
    std::string flag;
    lua_pushstring(L, "currentLanguage");
    // A raw read runs no metamethods: an undefined global simply gives nil, even if scripts have
    // put a handler on the globals table.
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "flag");
        lua_rawget(L, -2);
        // lua_isstring would accept numbers as well, so the exact type is tested. The text is
        // copied into flag before the stack is cut back, as Lua's pointer is good only while the
        // value is on the stack.
        if (lua_type(L, -1) == LUA_TSTRING) flag = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return flag;
}

}  // namespace

// A call while loading is already under way does nothing, so the elements are not built twice.
// With shown set, the full screen is built, otherwise the small dialog; either way one picture is
// drawn at once, before the first progress step.
void zarnApplication::beginLoading(int stepCount, bool shown, const std::string& loadTitle) {
    if (loading) return;
    simApplication::beginLoading(stepCount, shown, loadTitle);
    // Every element built here joins the loading-screen list, which the engine draws while it
    // loads and fades out when loading ends.
    auto keep = [this](simGuiElement* element) {
        // Handing the element back lets a label be built, kept and then coloured through one
        // pointer.
        loadingScreenElements.push_back(element);
        return element;
    };
    if (shown) {
        std::string flag = currentLanguageFlag();
        loadTexture(this, "loadingScreen.bmp", "");
        loadTexture(this, "loadingScreen_chevron.bmp", "");
        loadTexture(this, flag, "noMipmaps | noCompression");
        if (g_guiManager) {
            auto* dialog = new simGuiDialogBox("loadingDialog", 0, 0, 512, 512, "", "centre", nullptr);
            keep(dialog);
            g_guiManager->currentDialogForm = dialog;
            // black.bmp is only looked up here, not loaded like the textures above, so it has to
            // be in the resources already. The image spans -1600 to 3200 across and -1200 to 2000
            // down, far beyond the 512 by 512 dialog.
            keep(new simGuiImage("blackBackground", -1600, -1200, 4800, 3200, loadedTexture("black.bmp")));
            simTexture* chevronTexture = loadedTexture("loadingScreen_chevron.bmp");
            for (int i = 0; i < 16; ++i) {
                float x, y;
                float uv[8];
                chevronPlacement(i, x, y, uv);
                // updateLoadingProgress finds the chevrons again by this name, so the format must
                // be the same in both places.
                auto* chevron = new simGuiImage(utils::format("loadingLogoChevron %d", i), static_cast<int>(x),
                                                static_cast<int>(y), 64, 64, chevronTexture);
                // uv holds pairs: corner 2, for example, takes uv[4] and uv[5].
                for (int k = 0; k < 4; ++k) {
                    chevron->corners[k][0] = uv[2 * k];
                    chevron->corners[k][1] = uv[2 * k + 1];
                }
                // Hidden until updateLoadingProgress reaches it; that method also reads the
                // visible state to tell which chevrons are lit.
                chevron->setVisible(false);
                keep(chevron);
            }
            keep(new simGuiImage("loadingLogo", 0, 0, 512, 512, loadedTexture("loadingScreen.bmp")));
            keep(new simGuiImage("loadingFlag", 224, 285, 64, 64, loadedTexture(flag)));
            simColour white;
            white.set(255, 255, 255, 255);
            simGuiElement* version = keep(new simGuiLabel("label_versionNumber", 0, 425, 512, 20, "versionFont",
                                                          "version: " + getVersion().toText(), "centre"));
            version->setColour(white);
            // setLoadingStatus looks this label up by its name to change the text.
            simGuiElement* status = keep(
                new simGuiLabel("label_loadingStatusText", 0, 450, 512, 20, "versionFont", loadTitle, "centre"));
            status->setColour(white);
            g_guiManager->currentDialogForm = nullptr;
        }
    } else if (g_guiManager) {
        auto* dialog = new simGuiDialogBox("dialogPleaseWait", 274, 230, 288, 120, getText("common_pleaseWait"),
                                           "centre", nullptr);
        keep(dialog);
        g_guiManager->currentDialogForm = dialog;
        // The bar keeps 8 units clear on either side of the dialog: 282 is 274 + 8, and 272 is 288
        // - 16.
        keep(new simGuiProgressBar("loadingProgress", 282, 295, 272, 23));
        g_guiManager->currentDialogForm = nullptr;
    }
    if (g_services.graphics && g_services.graphics->hasRenderer())
        g_services.graphics->drawLoadingScreen(loadingScreenElements);
}

// Sixteen steps of 0.3926875 make a full turn on a circle of radius 180 about (256, 190). Chevron
// 0 sits at the far left with its corner at (44, 158), chevron 4 at the bottom and chevron 8 at
// the far right at (404, 158).
void zarnApplication::chevronPlacement(int i, float& x, float& y, float (&uv)[8]) {
    float a = static_cast<float>(i) * 0.3926875f;
    float cx = 256.0f - 180.0f * std::cos(-a);
    float cy = 190.0f - 180.0f * std::sin(-a);
    // Half of the 64 wide image is taken off to get from its centre to its corner, and the cast
    // drops the fraction so that it starts on a whole unit.
    x = static_cast<float>(static_cast<int>(cx - 32.0f));
    y = static_cast<float>(static_cast<int>(cy - 32.0f));
    // The unit square's corners (top-left, top-right, bottom-right, bottom-left) turned about
    // its centre, so that every chevron points along the circle.
    float angle = 3.1415f - a;
    // For chevron 0 the angle is half a turn, so corner (0, 0) reads the texture at about (1, 1).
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
    // The small dialog has no chevrons, and a step count of zero must not reach the division
    // below.
    if (!loading || !loadingScreenShown || !g_guiManager || loadingStepCount <= 0) return;
    float f = static_cast<float>(loadingStep) / static_cast<float>(loadingStepCount);
    for (int i = 0; i < 16; ++i) {
        // Chevron i lights once progress has passed i sixteenths. At step 5 of 20, f is 0.25 and
        // chevrons 0 to 3 are lit, while number 4 waits because 0.25 is not below 0.25. The
        // thresholds rise with i, so the first miss ends the loop.
        if (!(static_cast<float>(i) * 0.0625f < f)) break;
        simGuiElement* chevron = g_guiManager->getElement(utils::format("loadingLogoChevron %d", i));
        // Chevrons already lit are passed over, or each progress step would start their fade
        // again.
        if (chevron && !chevron->isVisible()) chevron->fadeIn(500);
    }
}

// The text is stored even when no full screen is up. With one up, it is drawn at once, so that the
// pilot sees it before the next piece of loading begins.
void zarnApplication::setLoadingStatus(const std::string& text) {
    loadingTitle = text;
    if (!loading || !loadingScreenShown) return;
    simGuiElement* label = g_guiManager ? g_guiManager->getElement("label_loadingStatusText") : nullptr;
    if (label) label->setText(text);
    if (g_services.graphics && g_services.graphics->hasRenderer())
        g_services.graphics->drawLoadingScreen(loadingScreenElements);
}
