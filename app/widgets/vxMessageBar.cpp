#include "app/widgets/vxMessageBar.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "engine/core/simConsole.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simResources.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiEditBox.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiScrollBar.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simTexture.h"

vxMessageBar* g_messageBar = nullptr;

namespace {

const float lineHeight = 14;

bool editBoxAlive(simGuiEditBox* box) { return box && g_guiManager && g_guiManager->isElement(box); }
}  // namespace

vxMessageBar::vxMessageBar()
    : vxWidget(vxRecordIn(&zarnOptions::default_messageBar_position,
                          &zarnOptions::default_messageBar_size,
                          &zarnOptions::default_messageBar_dockPosition,
                          &zarnOptions::default_showMessageBar, "gui_menu_view_messages"),
               {100, 100}, {10000, 10000}) {
    simLog("Initializing message bar...");
    g_messageBar = this;
    resizeMode = 1;
    scalesWithWindow = false;
    frameStyle = 1;
    hasCloseButton = true;
    if (g_guiManager) {
        editBox = new simGuiEditBox("vxMessageBar_editBox", 0, 0, 100, 20, "func_vxMessageBar_onEditBoxMessage");
        editBox->setVisible(false);
    }
    if (g_scriptManager) g_scriptManager->registerFunction(&onEditBoxMessage, "func_vxMessageBar_onEditBoxMessage");
    lastShow = isVisible();
    simLog("done\n");
}

vxMessageBar::~vxMessageBar() {
    simLog("De-Initializing message bar...");
    if (editBoxAlive(editBox)) editBox->safeDelete();
    editBox = nullptr;
    if (g_messageBar == this) g_messageBar = nullptr;
    simLog("done\n");
}

void vxMessageBar::_hideEditBox() {
    if (!editBoxAlive(editBox)) return;
    if (editBox->state == simGuiEditBox::editing) editBox->endEdit();
    editBox->setVisible(false);
}

void vxMessageBar::close() {
    vxWidget::close();
    lastShow = false;
    _hideEditBox();
}

void vxMessageBar::loadResources() {
    // Nothing of its own to load: the collection is made current and left again.
    if (beginLoading()) loadInto("vxMessageBar", "", {}, "");
}

void vxMessageBar::releaseResources() {
    releaseCollection("vxMessageBar");
}

void vxMessageBar::_followShowFlag() {
    // The View menu's toggle flips the show flag: shown that way the bar is the full bar, and
    // hidden that way it closes (its edit box goes too).
    const bool show = isVisible();
    if (show == lastShow) return;
    lastShow = show;
    if (show) fullMode = true;
    else close();
}

void vxMessageBar::update() {
    _followShowFlag();
    vxWidget::update();
    if (!isVisible() || stepsAside()) {
        _hideEditBox();
        return;
    }
    // Where it stands (docked in the middle of the bottom edge: between and above the
    // instruments there, or at the top) the view's placement chooses with everything else over
    // the view.
}

void vxMessageBar::openForTyping() {
    if (!record.show || *record.show) return;
    *record.show = true;
    lastShow = true;
    fullMode = false;
    if (editBoxAlive(editBox)) {
        editBox->setVisible(true);
        editBox->beginEdit();
    }
}

std::vector<std::pair<std::string, int>> vxMessageBar::rows() const {
    std::vector<std::pair<std::string, int>> out;
    const int n = g_application ? g_application->getMessageCount() : 0;
    // The text runs from x + 5 to the scroll bar's strip, 25 from the right edge.
    const float width = size.x - 30;
    for (int i = 0; i < n; ++i) {
        const simMessageLogEntry* m = g_application->getMessage(i);
        if (!m) continue;
        simFont* font = g_guiManager ? g_guiManager->getFont(lineFont(m->type)) : nullptr;
        if (!font) {
            out.push_back({m->text, m->type});
            continue;
        }
        for (const std::string& row : zarnGraphics::wrapText(m->text, width, [font](const std::string& t) {
                 gfxRect r{};
                 font->getTextRect(t, -1, r);
                 return float(r.right - r.left);
             }))
            out.push_back({row, m->type});
    }
    return out;
}

void vxMessageBar::fitToMessages() {
    const int n = int(rows().size());
    if (size.y - 35 < lineHeight * float(n)) scrollOffset = lineHeight * float(n);
}

bool vxMessageBar::scrollWindow(int n, float h, float& offset, float& start, float& end) {
    if (!(h - 35 < lineHeight * float(n))) return false;
    offset = std::max(vxFinite(offset), 0.0f);
    const float L = lineHeight * float(n) - lineHeight, V = h - 50;
    if (L < V + offset) offset = L - V;
    start = L > 0 ? offset / L : 0;
    end = L > 0 ? (V + offset) / L : 1;
    return true;
}

uint32_t vxMessageBar::lineColour(int type) {
    switch (type) {
        case 0: return 0xFFFF6464u;
        case 1: return 0xFFFFC864u;
        case 3: return 0xFFFFFF00u;
        case 4: return 0xFF64FF64u;
        default: return 0xFFFFFFFFu;
    }
}

const char* vxMessageBar::lineFont(int type) { return type == 2 ? "simGuiFontId_main" : "simGuiFontId_small"; }

void vxMessageBar::draw() {
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    drawnLines.clear();
    _followShowFlag();
    frameStyle = fullMode ? 1 : 3;
    if (!fullMode && editBoxAlive(editBox) && editBox->getState() == 0 && editBox->isVisible()) {
        close();
        return;
    }
    if (editBoxAlive(editBox)) {
        if (!editBox->isVisible()) editBox->setVisible(true);
        editBox->x = int(x + 5);
        editBox->y = int(y + h - 25);
        editBox->width = int(w - 10);
        editBox->height = 20;
    }
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (fullMode && g_application) {
        // A message longer than the bar is wide wraps onto more rows of 14 pixels, which the
        // list scrolls as it scrolls its lines.
        const std::vector<std::pair<std::string, int>> lines = rows();
        const int n = int(lines.size());
        if (scrollWindow(n, h, scrollOffset, thumbStart, thumbEnd)) {
            std::vector<simGuiQuad> bar;
            drawGuiScrollBar({x, y + 5}, {x + w - 5, y + h - 25}, upArrowState, downArrowState, thumbState,
                             thumbStart, thumbEnd, bar);
            if (r) r->drawRectangles(bar, g_guiManager ? g_guiManager->getSkin() : nullptr);
        }
        if (r) r->setViewport(int(x + 3), int(y + 3), int(w - 6), int(h - 28));
        float ty = y + 5 - scrollOffset;
        for (const auto& line : lines) {
            if (ty > y + h - 35) break;
            if (ty + lineHeight >= y + 3) {
                simFont* font = g_guiManager ? g_guiManager->getFont(lineFont(line.second)) : nullptr;
                // Log and chat lines are drawn as plain text.
                if (font) font->drawText(line.first, x + 5, ty, lineColour(line.second));
                drawnLines.push_back({line.first, ty});
            }
            ty += lineHeight;
        }
        float W, H;
        windowSize(W, H);
        if (r) r->setViewport(0, 0, int(W), int(H));
    }
    storePlacement();
}

void vxMessageBar::handleInputEvent(const simInputEvent& e) {
    if (thumbState == 0) vxWidget::handleInputEvent(e);
    if (!isVisible() || stepsAside()) return;
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    const bool leftButton = e.type == simInputEvent::mouseButton && e.button == 0;
    if (leftButton) {
        if (e.buttonState == 1) {
            for (int* s : {&upArrowState, &downArrowState, &thumbState})
                if (*s == 1) *s = 2;
        } else if (e.buttonState != 4) {
            if (upArrowState == 2) scrollOffset -= lineHeight;
            if (downArrowState == 2) scrollOffset += lineHeight;
            for (int* s : {&upArrowState, &downArrowState, &thumbState})
                if (*s == 2) *s = 0;
        }
    }
    if (e.type != simInputEvent::mouseMove && e.type != simInputEvent::mouseButton) return;
    if (e.type == simInputEvent::mouseMove && thumbState == 2) {
        const int n = int(rows().size());
        if (h - 35 != 0) scrollOffset += float(e.dy) / (h - 35) * lineHeight * float(n);
    }
    for (int* s : {&upArrowState, &downArrowState, &thumbState})
        if (*s == 1) *s = 0;
    const float r = x + w, mx = float(e.x), my = float(e.y);
    const bool inStrip = r - 20 < mx && mx < r;
    if (upArrowState == 0 && inStrip && y < my && my < y + 20) upArrowState = 1;
    if (downArrowState == 0 && inStrip && y + h - 45 < my && my < y + h - 25) downArrowState = 1;
    if (thumbState == 0 && inStrip && y + 20 + (h - 65) * thumbStart < my && my < y + 20 + (h - 65) * thumbEnd)
        thumbState = 1;
}

void vxMessageBar::sendLine(const std::string& entered) {
    // Closing the chat line hides the edit box, which ends its edit and so calls this again
    // with an empty line: that call has nothing to send and must not begin editing again.
    if (sending) return;
    sending = true;
    if (!entered.empty()) {
        const std::string text = utils::filterWords(entered);
        if (zarnApplication::isSessionClientNow() && g_zarnServices.sendChatLine) {
            std::string pilot = g_zarnServices.localPilotName ? g_zarnServices.localPilotName() : std::string();
            g_zarnServices.sendChatLine(zarnApplication::chatMessageText(pilot, text), 2);
        } else if (g_application) {
            // A line longer than a chat message holds is cut as the message would cut it.
            g_application->addMessage(simMessageLogEntry(text.substr(0, zarnApplication::chatTextField - 1), 2));
        }
    }
    if (editBoxAlive(editBox)) {
        editBox->setText("");
        // Typing goes on in the chat line unless the pilot went on to another box (its edit
        // ended because that box took the typing).
        simGuiElement* focused = g_guiManager ? g_guiManager->focusedEditBox : nullptr;
        if (!focused || focused == editBox) editBox->beginEdit();
    }
    if (!fullMode) close();
    sending = false;
}

int vxMessageBar::onEditBoxMessage(lua_State* L) {
    std::string text = lua_gettop(L) >= 2 && lua_isstring(L, 2) ? std::string(lua_tostring(L, 2)) : std::string();
    if (g_messageBar) g_messageBar->sendLine(text);
    lua_pushnumber(L, 0);
    return 1;
}
