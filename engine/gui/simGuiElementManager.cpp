/*
 * Runs the GUI's frame. Registered elements receive events and updates through inputList and are
 * drawn through drawList, which holds the same elements in the opposite order. Requests to raise
 * an element wait in frontQueue until update has visited the elements. The input, update and draw
 * walks check liveElements before touching a pointer, because a handler can remove elements. The
 * dialogs vector decides modalDialog, which filters both input and drawing. Themes are Lua tables:
 * loadTheme runs the script, then applyTheme reads the resulting global into the skin and the font
 * slots.
 */
#include "engine/gui/simGuiElementManager.h"

#include <lua.hpp>

#include <algorithm>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiScriptFunctions.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

simGuiElementManager* g_guiManager = nullptr;

void simRestartStopwatch(simStopwatch& clock) {
    clock.reset();
    clock.start();
}

// The constructor publishes the object through both globals, so simCreateGuiSystem need not keep
// the result of new. tooltipFadeInClock is not started here; renderTooltip starts it at the first
// request.
simGuiElementManager::simGuiElementManager() : simInputObject(true), simUpdateObject(true, false) {
    g_guiManager = this;
    g_services.gui = this;
    tooltipClock.start();
    mouseStillClock.start();
    editFocusClock.start();
}

simGuiElementManager::~simGuiElementManager() {
    // The elements are deleted later by the safe-deletion queue; they find no manager then.
    std::list<simGuiElement*> all = drawList;
    // Looping over the copy stays valid even if safeDelete changes drawList.
    for (simGuiElement* e : all) e->safeDelete();
    drawList.clear();
    inputList.clear();
    liveElements.clear();
    frontQueue.clear();
    dialogs.clear();
    // Each global is cleared only while it still points here, so destroying this manager does not
    // unpublish another one.
    if (g_services.gui == this) g_services.gui = nullptr;
    if (g_guiManager == this) g_guiManager = nullptr;
    for (simFont* font : unnamedFonts) {
        // Slots holding the font are emptied before the delete, so none is left pointing at freed
        // memory.
        for (auto& slot : fonts)
            if (slot == font) slot = nullptr;
        delete font;
    }
}

// ---------------------------------------------------------------------------------------------
// Lists and lookup

void simGuiElementManager::registerElement(simGuiElement* element) {
    // The back of the draw order and the front of the input order are both the top. After
    // registering A and then B, drawing goes A, B and input goes B, A.
    drawList.push_back(element);
    inputList.push_front(element);
    liveElements.insert(element);
}

// The shared pointers are raw, so each one naming this element has to be dropped here. Once it is
// out of liveElements, a walk already in progress on a copied list skips it, because isElement
// answers false.
void simGuiElementManager::unregisterElement(simGuiElement* element) {
    liveElements.erase(element);
    drawList.remove(element);
    inputList.remove(element);
    frontQueue.erase(std::remove(frontQueue.begin(), frontQueue.end(), element), frontQueue.end());
    if (currentDialogForm == element) currentDialogForm = nullptr;
    if (mouseElement == element) mouseElement = nullptr;
    if (focusedEditBox == element) clearFocusedEditBox();
    if (keyFocusList == element) keyFocusList = nullptr;
    // The OK and Cancel references are forgotten with their element, so that a later element
    // allocated at the same address is never taken for them.
    if (okElement == element) okElement = nullptr;
    if (cancelElement == element) cancelElement = nullptr;
}

void simGuiElementManager::clearFocusedEditBox() {
    focusedEditBox = nullptr;
    simRestartStopwatch(editFocusClock);
}

// Only records the request; update applies it. An element queued twice is moved twice, and the
// last move decides its place.
void simGuiElementManager::bringToFront(simGuiElement* element) {
    if (element) frontQueue.push_back(element);
}

void simGuiElementManager::bringDialogToFront(simGuiElement* dialog) {
    if (!dialog || !isElement(dialog)) return;
    // Queuing in draw order keeps the dialog beneath its own contents. With a draw list A, D, d1,
    // B, where d1 lies inside D, the queue gets D, d1 and the next update leaves A, B, D, d1.
    for (simGuiElement* e : drawList) {
        bool inside = e == dialog;
        for (const simGuiElement* p = e->parent; p && !inside; p = p->parent) inside = p == dialog;
        if (inside) frontQueue.push_back(e);
    }
}

// Searches from the front of the input order, so of several elements with one name the frontmost
// wins. Queued elements are passed over, which lets a replacement be found while its namesake
// still awaits deletion.
simGuiElement* simGuiElementManager::getElement(const std::string& elementName) const {
    for (simGuiElement* e : inputList)
        if (!e->isQueued() && e->name == elementName) return e;
    return nullptr;
}

// Walks up each candidate's parent chain to any depth. The walk starts at the parent, so the
// dialog itself is never the result, even when its own name matches.
simGuiElement* simGuiElementManager::getElementIn(const simGuiElement* dialog, const std::string& elementName) const {
    if (!dialog || !isElement(dialog)) return nullptr;
    for (simGuiElement* e : inputList) {
        if (e->isQueued() || e->name != elementName) continue;
        for (const simGuiElement* p = e->parent; p; p = p->parent)
            if (p == dialog) return e;
    }
    return nullptr;
}

// Looks up the address without dereferencing it, so a pointer to a destroyed element may be
// passed.
bool simGuiElementManager::isElement(const void* element) const {
    return liveElements.count(element) != 0;
}

void simGuiElementManager::addDialog(simGuiDialogBox* dialog) {
    dialogs.push_back(dialog);
    updateModalDialog();
}

// The dialog leaves the vector before updateModalDialog runs, because that method calls into the
// entries that remain.
void simGuiElementManager::removeDialog(simGuiDialogBox* dialog) {
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
    if (modalDialog == dialog) modalDialog = nullptr;
    updateModalDialog();
}

// Searches from the newest dialog backwards. If A and B are both modal and the newer B is queued
// for deletion, A becomes the modal one at once, without waiting for B's destructor.
void simGuiElementManager::updateModalDialog() {
    modalDialog = nullptr;
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        if (!(*it)->isQueued() && (*it)->modal) {
            modalDialog = *it;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Input, update, drawing

void simGuiElementManager::handleInputEvent(const simInputEvent& event) {
    if (event.type == simInputEvent::mouseMove) simRestartStopwatch(mouseStillClock);
    // The walk works on a copy: a handler may create or destroy elements (their deletion is
    // deferred, but creation changes the list).
    std::vector<simGuiElement*> walk(inputList.begin(), inputList.end());
    // The modal dialog is fixed for the whole event: one opened by a handler starts filtering with
    // the next event. The pointer is only compared, so it may outlive its dialog here.
    simGuiElement* modal = modalDialog;
    for (simGuiElement* e : walk) {
        if (!isElement(e)) continue;
        // Under a modal dialog, an element with modalFilter set gets the event only as a direct
        // child of that dialog. Once the dialog has handled the event the walk ends, so elements
        // behind it get nothing, whatever their modalFilter.
        if (modal && e->modalFilter && e->parent != modal) continue;
        e->handleInputEvent(event);
        if (modal && e == modal) break;
    }
}

void simGuiElementManager::update() {
    updateDeltaTime();
    std::vector<simGuiElement*> walk(inputList.begin(), inputList.end());
    for (simGuiElement* e : walk)
        if (isElement(e)) e->update();
    // Requests made during the updates above are applied in the same call. They are handled in
    // queue order, so a queue of a, b leaves b on top of a.
    for (simGuiElement* e : frontQueue) {
        if (!isElement(e)) continue;
        drawList.remove(e);
        drawList.push_back(e);
        inputList.remove(e);
        inputList.push_front(e);
        // A dialog brought to the front is also the newest dialog: the modal one when it is modal.
        auto d = std::find(dialogs.begin(), dialogs.end(), e);
        if (d != dialogs.end()) {
            dialogs.erase(d);
            dialogs.push_back(static_cast<simGuiDialogBox*>(e));
        }
    }
    frontQueue.clear();
    // Recomputed on every update, because a dialog can be queued or have its modal flag changed
    // without passing through addDialog or removeDialog.
    updateModalDialog();
}

void simGuiElementManager::render() {
    // Cleared before the elements draw: a showTooltip call during this pass sets it again, and a
    // pass without one lets the tooltip fade out.
    tooltipRequested = false;
    simRenderer* renderer = g_graphics ? g_graphics->renderer : nullptr;
    simRendererState* s = renderer ? renderer->state : nullptr;
    gfxDevice* d = renderer ? renderer->getDevice() : nullptr;
    if (s && d) {
        // Fog is the one state saved and restored. The others are given fixed values, and some of
        // them, such as the depth function and culling, stay as set here after the pass.
        s->saveState(simRenderState_fogEnable);
        s->setState(simRenderState_fogEnable, 0);
        s->setState(simRenderState_depthFunction, 8);
        s->setState(simRenderState_backfaceCullMode, 0);
        s->setState(simRenderState_alphaBlend, 1);
        s->setState(simRenderState_multisampleAntialias, 0);
        // The cast gives the null a pointer type, so that the camera-binding overload is chosen
        // and not a numeric one.
        s->setState(simRenderState_viewportCamera, static_cast<const simCameraBinding*>(nullptr));
        s->setTextureFiltering(0, gfxTexF::point);
        s->setState(simRenderState_mipFilter, 0);
        s->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::clamp));
        s->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::clamp));
    }
    std::vector<simGuiElement*> walk(drawList.begin(), drawList.end());
    for (simGuiElement* e : walk) {
        if (!isElement(e)) continue;
        // The same filter as for input, but the walk does not stop at the dialog, so unfiltered
        // elements behind it are still drawn.
        if (modalDialog && e->modalFilter && e->parent != modalDialog) continue;
        simDrawOwnerScope owner(e->getName(), e);
        e->draw();
    }
    // The tooltip comes last so that it lies over the elements drawn above.
    simDrawOwnerScope owner("tooltip");
    renderTooltip();
    if (s && d) {
        s->restoreState(simRenderState_fogEnable);
        s->setTextureFiltering(0, gfxTexF::linear);
        s->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::wrap));
        s->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::wrap));
        s->setState(simRenderState_multisampleAntialias, 1);
    }
}

void simGuiElementManager::showTooltip(float px, float py, const std::string& text) {
    // The request is dropped until the mouse has rested; a reading of exactly 1000 is still too
    // early. A mouseMove event restarts the clock.
    if (mouseStillClock.getElapsed() <= 1000) return;
    tooltipX = px;
    tooltipY = py;
    tooltipText = text;
    tooltipRequestTime = static_cast<float>(tooltipClock.getElapsed());
    tooltipRequested = true;
}

void simGuiElementManager::renderTooltip() {
    float alpha;
    if (tooltipRequested) {
        // Started only when stopped, so that requests in successive frames continue one fade
        // instead of restarting it.
        if (!tooltipFadeInClock.isRunning()) tooltipFadeInClock.start();
        alpha = static_cast<float>(tooltipFadeInClock.getElapsed()) / 250.0f;
    } else {
        tooltipFadeInClock.reset();
        // Fades out from the time of the last accepted request. The initial request time of -1e9
        // makes this far below zero, so nothing is drawn before the first request.
        alpha = 1.0f - (static_cast<float>(tooltipClock.getElapsed()) - tooltipRequestTime) / 250.0f;
    }
    lastTooltipAlpha = 0;
    if (alpha <= 0) return;
    if (alpha > 1) alpha = 1;
    lastTooltipAlpha = alpha;
    // Opacity becomes an integer from 0 to 255: 125 into a fade-in gives 0.5, and 127.5 is cut to
    // 127.
    drawGuiTooltip(simVector2(tooltipX, tooltipY), tooltipText, static_cast<int>(alpha * 255));
}

// ---------------------------------------------------------------------------------------------
// Service of the engine frame

bool simGuiElementManager::setElementValue(const std::string& elementName, float newValue) {
    simGuiElement* e = getElement(elementName);
    if (!e) return false;
    e->setValue(newValue);
    return true;
}

void simGuiElementManager::fadeOutElements(const std::vector<simGuiElement*>& elements, float ms) {
    // The caller's pointers may be out of date, so those no longer registered are skipped.
    for (simGuiElement* p : elements)
        if (isElement(p)) p->fadeOut(ms, true);
}

// Draws one element outside the normal pass, without the modal filter that render applies.
void simGuiElementManager::drawElement(simGuiElement* e) {
    if (!isElement(e)) return;
    simDrawOwnerScope owner(e->getName(), e);
    e->draw();
}

void simGuiElementManager::drawDebugLine(const std::string& label, int x, int y, int width, int height) {
    simRendererState* s = (g_graphics && g_graphics->renderer) ? g_graphics->renderer->state : nullptr;
    if (s) {
        s->setTextureFiltering(0, gfxTexF::point);
        s->setState(simRenderState_mipFilter, 0);
    }
    simColour white;
    white.set(255, 255, 255, 255);
    float half = static_cast<float>(height) / 2.0f;
    // The y argument is the vertical middle of the frame, not its top: y 100 with height 20 spans
    // 90 to 110.
    drawGuiFrame(simVector2(static_cast<float>(x), static_cast<float>(y) - half),
                 simVector2(static_cast<float>(x + width), static_cast<float>(y) + half), 2, white, 0);
    if (s) s->setTextureFiltering(0, gfxTexF::linear);
    if (fonts[1])
        fonts[1]->drawTextCentred(label, static_cast<float>(static_cast<int>(x + width / 2.0f)), static_cast<float>(y),
                                  0xFF000000u, -1);
}

// ---------------------------------------------------------------------------------------------
// Themes

int simGuiElementManager::getFontSlot(const std::string& fontName) {
    // The position in this table is the slot number, so the order must match code that uses slots
    // directly, as drawDebugLine does with slot 1. An unknown name falls back to slot 0.
    static const char* const names[fontSlotCount] = {
        "simGuiFontId_main",   "simGuiFontId_bold",   "simGuiFontId_dialogTitle", "simGuiFontId_small",
        "simGuiFontId_even",   "simGuiFontId_medium", "simGuiFontId_mediumLarge", "simGuiFontId_large",
        "simGuiFontId_extraLarge", "simGuiFontId_menu"};
    for (int i = 0; i < fontSlotCount; ++i)
        if (fontName == names[i]) return i;
    return 0;
}

int simGuiElementManager::getAlignment(const std::string& alignmentName) {
    static const char* const names[] = {"floating", "topLeft", "top", "topRight", "right", "bottomRight", "bottom",
                                        "bottomLeft", "left", "centre", "leftCentre", "topCentre", "rightCentre",
                                        "bottomCentre"};
    // The bound must equal the number of names above. An unknown name gives 0, the same answer as
    // "floating".
    for (int i = 0; i < 14; ++i)
        if (alignmentName == names[i]) return i;
    return 0;
}

bool simGuiElementManager::loadTheme(const std::string& themeName) {
    simLog("Loading GUI theme: " + themeName + "...");
    if (!g_scriptManager) {
        simLog("ERROR: Theme not found\n");
        return false;
    }
    lua_State* L = g_scriptManager->getState();
    int top = lua_gettop(L);
    // A theme file that fails leaves no table behind, so an earlier theme's table is never
    // taken for the new one.
    lua_pushnil(L);
    lua_setglobal(L, "theme");
    g_scriptManager->executeFile("GUI/themes", themeName, 0);
    bool loaded = applyTheme();
    // Restores the stack depth, whatever the script run left behind.
    lua_settop(L, top);
    return loaded;
}

// Skin and fonts are taken independently: fonts are loaded even when the skin fails, but only the
// skin decides the result.
bool simGuiElementManager::applyTheme() {
    if (!g_scriptManager) return false;
    lua_State* L = g_scriptManager->getState();
    int top = lua_gettop(L);
    bool loaded = false;
    lua_getglobal(L, "theme");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "skin");
        // The exact type is tested because lua_isstring would also accept a number.
        if (lua_type(L, -1) == LUA_TSTRING) {
            std::string skinName = lua_tostring(L, -1);
            simTexture* newSkin = nullptr;
            if (g_resources) {
                g_resources->loadResource(g_application, "GUI/themes", skinName, "noMipmaps | noCompression", false,
                                          true, 0);
                newSkin = dynamic_cast<simTexture*>(g_resources->getResource(skinName, false));
            }
            if (newSkin) {
                simLog("done\n");
                loaded = true;
                // Reapplying the current skin counts as success but must not release the texture
                // still in use.
                if (newSkin != skin) {
                    // Controls that hold the old skin take the new one before it is released.
                    for (simGuiElement* e : drawList) e->onSkinChanged(skin, newSkin);
                    if (skin) skin->release(std::string(), true);
                    skin = newSkin;
                }
            } else {
                // The skin stays as it was.
                simLog("ERROR: Theme not found\n");
            }
        }
        lua_pop(L, 1);

        lua_getfield(L, -1, "fonts");
        if (lua_istable(L, -1)) {
            int count = static_cast<int>(lua_objlen(L, -1));
            for (int i = 1; i <= count; ++i) {
                lua_rawgeti(L, -1, i);
                if (lua_istable(L, -1)) {
                    std::string id, face;
                    double size = 0;
                    bool bold = false, italic = false;
                    // A font row is positional: id, face, size, bold, italic. Each push moves the
                    // row one place deeper, hence the indexes -1 to -5. A field of the wrong type
                    // keeps its default.
                    lua_rawgeti(L, -1, 1);
                    if (lua_type(L, -1) == LUA_TSTRING) id = lua_tostring(L, -1);
                    lua_rawgeti(L, -2, 2);
                    if (lua_type(L, -1) == LUA_TSTRING) face = lua_tostring(L, -1);
                    lua_rawgeti(L, -3, 3);
                    if (lua_type(L, -1) == LUA_TNUMBER) size = lua_tonumber(L, -1);
                    lua_rawgeti(L, -4, 4);
                    // Bold and italic are numbers, with nonzero meaning on; a Lua boolean is
                    // ignored and leaves the flag false.
                    if (lua_type(L, -1) == LUA_TNUMBER) bold = lua_tonumber(L, -1) != 0;
                    lua_rawgeti(L, -5, 5);
                    if (lua_type(L, -1) == LUA_TNUMBER) italic = lua_tonumber(L, -1) != 0;
                    lua_pop(L, 5);
                    // Point sizes no screen font has are held to a sane range.
                    if (!(size >= 0)) size = 0;
                    if (size > 500) size = 500;
                    auto* font = new simFont(g_application, id, face, static_cast<float>(size), bold, italic);
                    // A font without a name is not in the resource cache: the manager keeps it.
                    if (font->getName().empty()) unnamedFonts.push_back(font);
                    // When two rows lead to the same slot, the later one wins; unknown ids all
                    // lead to slot 0.
                    fonts[getFontSlot(id)] = font;
                }
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return loaded;
}

// ---------------------------------------------------------------------------------------------
// Creation of the GUI system

void simCreateGuiSystem() {
    // The manager's constructor sets g_guiManager, so a second call stops here and the script
    // functions are not registered twice.
    if (g_guiManager) return;
    new simGuiElementManager();
    simRegisterGuiScriptFunctions();
}
