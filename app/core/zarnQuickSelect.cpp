/*
 * Lets the user choose pilot 1's model from the favourites in an on-screen row of pictures.
 * Opening highlights the model flown, or else the first entry, and loads the previews; each step
 * moves the highlight, and closing destroys the previews and makes the highlighted model pilot
 * 1's. The highlight is stored in the application object as a model selection, not as a position,
 * so stepping, drawing and closing look its place up again in the favourites held by
 * g_zarnOptions.
 */
#include "app/core/zarnQuickSelect.h"

#include <iterator>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnRecentLists.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simResources.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simWindow.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

namespace {

const std::list<zarnFavouriteModel> noFavourites;

const std::list<zarnFavouriteModel>& favouritesList() {
    return g_zarnOptions ? g_zarnOptions->favourites : noFavourites;
}

simTexture* textureNamed(const std::string& name) {
    return g_resources ? dynamic_cast<simTexture*>(g_resources->getResource(name, false)) : nullptr;
}

// The setting outlasts the call, so draw switches to point filtering for a frame and back to
// linear for what follows.
void setFilters(bool linear) {
    simRenderer* renderer = g_graphics ? g_graphics->renderer : nullptr;
    if (!renderer || !renderer->state) return;
    renderer->state->setTextureFiltering(0, linear ? gfxTexF::linear : gfxTexF::point);
    renderer->state->setState(simRenderState_mipFilter, 0);
}

void frame(float x1, float y1, float x2, float y2) {
    simColour white;
    white.set(255, 255, 255, 255);
    drawGuiFrame(simVector2(x1, y1), simVector2(x2, y2), 2, white, 0);
}

bool quickSelectInSession() {
    return g_zarnServices.isSessionClient && g_zarnServices.isSessionClient() && g_zarnServices.localUserSlot &&
           g_zarnServices.localUserSlot() >= 0;
}

}  // namespace

// Returns the list's size when nothing matches, so with three favourites an unlisted model gives
// 3, for which at() returns null and draw marks no slot. Among equal entries the first wins.
int zarnQuickSelect::indexOf(const std::list<zarnFavouriteModel>& favourites, const zarnModelSelection& selection) {
    int i = 0;
    for (const zarnFavouriteModel& f : favourites) {
        if (f.selection == selection) return i;
        ++i;
    }
    return i;
}

// Moves to the next entry that is not a folder, wrapping at the end. With four entries and a
// folder first, a step from 3 lands on 0, skips it and returns 1. After ten tries the position is
// returned even if it is a folder, which ends the search in a list of folders alone;
// closeQuickSelect refuses such a pick.
int zarnQuickSelect::stepFrom(const std::list<zarnFavouriteModel>& favourites, int p) {
    const int n = static_cast<int>(favourites.size());
    if (n == 0) return 0;
    // An unknown position becomes n, so the first increment wraps to 0 and the search starts at
    // the first entry.
    if (p < 0 || p > n) p = n;
    for (int tries = 0; tries < 10; ++tries) {
        if (++p >= n) p = 0;
        if (!at(favourites, p)->folder) break;
    }
    return p;
}

const zarnFavouriteModel* zarnQuickSelect::at(const std::list<zarnFavouriteModel>& favourites, int position) {
    if (position < 0 || static_cast<size_t>(position) >= favourites.size()) return nullptr;
    return &*std::next(favourites.begin(), position);
}

int zarnQuickSelect::slotLeft(float windowWidth, int count, int i) {
    // A slot is 70 pixels wide, a 64-pixel tile and a 6-pixel gap, so half the row is 35 per
    // entry. At width 1024 with four entries, x0 is 512 - 140 = 372 and the slots start at 372,
    // 442, 512 and 582.
    const int x0 = static_cast<int>(windowWidth / 2.0f - 35.0f * static_cast<float>(count));
    return x0 + 70 * i;
}

std::string zarnQuickSelect::shownName(const std::string& text) { return zarnRecentLists::menuLabel(text); }

const zarnFavouriteModel* getFavouriteAt(int position) { return zarnQuickSelect::at(favouritesList(), position); }

void zarnQuickSelect::draw() {
    zarnApplication* app = g_zarnApplication;
    if (!app || !app->quickSelectOpen || !g_graphics || !g_graphics->renderer || !g_graphics->window) return;
    simRenderer* renderer = g_graphics->renderer;
    const std::list<zarnFavouriteModel>& favourites = favouritesList();
    const float W = g_graphics->window->renderWidth, H = g_graphics->window->renderHeight;
    const float w2 = static_cast<float>(static_cast<int>(W / 2)), h2 = static_cast<float>(static_cast<int>(H / 2));
    simFont* bold = g_guiManager ? g_guiManager->getFont("simGuiFontId_bold") : nullptr;

    setFilters(false);
    frame(w2 - 80, h2 - 64, w2 + 80, h2 - 38);
    setFilters(true);
    if (bold) bold->drawTextCentred("Quick Select Favourite", w2, h2 - 51, 0xFF000000u);

    const int n = static_cast<int>(favourites.size());
    const int s = app->getQuickSelectIndex();
    int i = 0;
    for (const zarnFavouriteModel& f : favourites) {
        const float left = static_cast<float>(slotLeft(W, n, i));
        renderer->drawRectangle(simVector2(left, h2 - 32), simVector2(left + 64, h2 + 32), 0xFFFFFFFFu,
                                textureNamed(i == s ? "icon_empty_painted.bmp" : "icon_empty_idle.bmp"));
        // A missing preview leaves a plain white picture.
        renderer->drawRectangle(simVector2(left + 8, h2 - 24), simVector2(left + 56, h2 + 24), 0xFFFFFFFFu,
                                textureNamed(f.folder ? std::string("icon_folder_medium.bmp")
                                                      : f.selection.modelName + "_preview.bmp"));
        if (i == s && bold) {
            // The name is drawn as text only, cut so that a long one cannot run off the screen.
            const std::string name = shownName(f.text);
            float tw = 0, th = 0;
            measureGuiText(bold, name, tw, th);
            const float t = static_cast<float>(static_cast<int>(tw / 2));
            setFilters(false);
            // The frame reaches 10 pixels beyond the text on either side of the slot's centre at
            // left + 32: with left 372 and a text width of 101, t is 50 and the frame runs from
            // 344 to 464.
            frame(left + 22 - t, h2 + 40, left + 42 + t, h2 + 72);
            setFilters(true);
            bold->drawTextCentred(name, left + 32, h2 + 56, 0xFF000000u);
        }
        ++i;
    }
    setFilters(true);
}

// ---------------------------------------------------------------------------------------------
// The application's steps

int zarnApplication::getQuickSelectIndex() const { return zarnQuickSelect::indexOf(favouritesList(), quickSelectModel); }

void zarnApplication::openQuickSelect() {
    const std::list<zarnFavouriteModel>& favourites = favouritesList();
    const bool modal = (g_guiManager && g_guiManager->modalDialog) || (g_services.gui && g_services.gui->hasModalDialog());
    if (modal || favourites.empty()) {
        quickSelectOpen = false;
        return;
    }
    quickSelectOpen = true;
    // g_zarnOptions cannot be null here: without it the list is empty and the test above has
    // returned.
    const zarnModelSelection& flown = g_zarnOptions->default_model[0];
    quickSelectModel = zarnQuickSelect::indexOf(favourites, flown) < static_cast<int>(favourites.size())
                           ? flown
                           : favourites.front().selection;
    if (!g_resources) return;
    // The previews load while this collection is current, so that closeQuickSelect can destroy
    // them together.
    g_resources->setCurrentCollection(zarnQuickSelect::collectionName);
    for (const zarnFavouriteModel& f : favourites)
        if (!f.selection.modelName.empty())
            g_resources->loadResource(this, "objects/aircraft", f.selection.modelName + "_preview.bmp",
                                      "noMipmaps | noCompression", true, true, 0);
    g_resources->setCurrentCollection("");
}

void zarnApplication::quickSelectNext() {
    const std::list<zarnFavouriteModel>& favourites = favouritesList();
    if (!quickSelectOpen || favourites.empty()) return;
    const int p = zarnQuickSelect::stepFrom(favourites, getQuickSelectIndex());
    // stepFrom returns a valid position for a list that is not empty, so at() cannot return null
    // here.
    quickSelectModel = zarnQuickSelect::at(favourites, p)->selection;
}

void zarnApplication::closeQuickSelect() {
    quickSelectOpen = false;
    // Done before the early returns below, so the previews go even when the model does not change.
    if (g_resources) g_resources->destroyCollection(zarnQuickSelect::collectionName);
    if (!g_zarnOptions || quickSelectModel == g_zarnOptions->default_model[0]) return;
    // A folder, or an entry that names no model, stands for no model: nothing changes.
    const zarnFavouriteModel* chosen = zarnQuickSelect::at(favouritesList(), getQuickSelectIndex());
    // `chosen` is null when the highlight is no longer among the favourites; its model name alone
    // then decides.
    if ((chosen && chosen->folder) || quickSelectModel.modelName.empty()) {
        simLog("Quick select: the highlighted entry names no model; pilot 1 keeps the model flown\n");
        return;
    }
    if (quickSelectInSession()) {
        const int slot = g_zarnServices.localUserSlot();
        // The model in the local slot is destroyed before the new selection is stored and
        // announced. A slot of 8 or more skips the destruction, but the selection is still stored
        // and announced.
        if (slot < 8 && g_zarnServices.hasModel && g_zarnServices.hasModel(slot) && g_zarnServices.destroyModel)
            g_zarnServices.destroyModel(slot);
        zarnRecentLists::setPilotModel(quickSelectModel);
        if (g_zarnServices.announceModelChange) g_zarnServices.announceModelChange(quickSelectModel);
        return;
    }
    zarnRecentLists::setPilotModel(quickSelectModel);
}
