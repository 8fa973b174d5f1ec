/*
 * Places, draws and drags a framed GUI window. Drawing a visible dialog first turns its alignment
 * code into a stored position, holds that on the screen, and only then paints at getX and getY,
 * which add the alignment offset to the stored position. Mouse input works on the same fields: a
 * press on the title strip sets the alignment to 0 so that placement leaves the dialog alone,
 * moves shift the stored position, and the release picks an alignment from where it ended. The
 * element manager is told when a dialog is created, destroyed or has its modal flag set.
 */
#include "engine/gui/simGuiDialogBox.h"

#include <algorithm>
#include <vector>

#include "engine/core/simInputEvent.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiCustomButton.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/scene/simTexture.h"

simGuiDialogBox::simGuiDialogBox(const std::string& elementName, int px, int py, int w, int h,
                                 const std::string& titleText, const std::string& alignmentName, simTexture* iconTexture)
    : simGuiElement(elementName, px, py, w, h) {
    icon = iconTexture;
    // The part of a background texture to show starts out as large as the dialog itself.
    backgroundRect[2] = static_cast<float>(w);
    backgroundRect[3] = static_cast<float>(h);
    alignment = simGuiElementManager::getAlignment(alignmentName);
    title = titleText;
    simFont* titleFont = g_guiManager ? g_guiManager->getFontInSlot(2) : nullptr;
    if (titleFont) {
        bool shortened = false;
        // Cuts one character a pass until the title fits in the width less 10 (190 for a width of
        // 200); once something was cut, the dots are measured along with it. One character is left
        // in any case, and the pass limit means no more than 100 are removed.
        for (int i = 0; i < 100; ++i) {
            float tw, th;
            measureGuiText(titleFont, shortened ? title + "..." : title, tw, th);
            if (title.size() < 2 || static_cast<float>(w - 10) >= tw) break;
            title.pop_back();
            shortened = true;
        }
        if (shortened) title += "...";
    }
    if (g_guiManager) g_guiManager->addDialog(this);
    // The darkening behind a modal dialog fades in from this moment. setModal does not restart the
    // clock, so a dialog made modal later than 250 on it is darkened fully at once.
    modalClock.start();
}

simGuiDialogBox::~simGuiDialogBox() {
    if (g_guiManager) g_guiManager->removeDialog(this);
}

void simGuiDialogBox::setAttribute(const std::string& attribute, const std::string& text) {
    // Both attributes are numbers used as flags, nonzero meaning on. The modal one goes through
    // setModal because the manager has to be told as well.
    if (attribute == "modal") setModal(readInteger(text) != 0);
    else if (attribute == "positionable") positionable = readInteger(text) != 0;
}

void simGuiDialogBox::setModal(bool isModal) {
    modal = isModal;
    if (g_guiManager) g_guiManager->updateModalDialog();
}

// Writes the stored position only. Codes 2, 4, 6 and 8 set one axis, so the dialog keeps its place
// along that edge; the other codes from 1 to 13 set both. Code 0 changes nothing, which is what
// lets a drag move the dialog. With W = 1280 and w = 300, code 3 gives x = 975 and y = 30.
void simGuiDialogBox::update() {
    float W, H;
    getScreenSize(W, H);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    auto setX = [&](float v) { x = static_cast<int>(v); };
    auto setY = [&](float v) { y = static_cast<int>(v); };
    switch (alignment) {
        case 1: setX(5); setY(30); break;
        case 2: setY(30); break;
        case 3: setX(W - w - 5); setY(30); break;
        case 4: setX(W - w - 5); break;
        case 5: setX(W - w - 5); setY(H - h - 5); break;
        case 6: setY(H - h - 5); break;
        case 7: setX(5); setY(H - h - 5); break;
        case 8: setX(5); break;
        case 9: setX(W / 2 - w / 2); setY(H / 2 - h / 2); break;
        case 10: setX(5); setY(H / 2 - h / 2); break;
        case 11: setX(W / 2 - w / 2); setY(30); break;
        case 12: setX(W - w - 5); setY(H / 2 - h / 2); break;
        case 13: setX(W / 2 - w / 2); setY(H - h - 5); break;
        default: break;
    }
}

// Uses the codes of update. Corners are tested before single edges, because a dialog in a corner
// touches two edges and would otherwise be held to just one. With W = 1280, a 300 wide dialog at x
// = 975 ends at 1275 and so counts as touching the right: code 3 if y is at most 30, 5 if it also
// reaches the bottom, else 4.
int simGuiDialogBox::snapAlignment() {
    float W, H;
    getScreenSize(W, H);
    if (x <= 5 && y <= 30) return 1;
    bool R = static_cast<float>(x + width) >= W - 5;
    bool B = static_cast<float>(y + height) >= H - 5;
    if (R && y <= 30) return 3;
    if (x <= 5 && B) return 7;
    if (R && B) return 5;
    if (y <= 30) return 2;
    if (R) return 4;
    if (B) return 6;
    if (x <= 5) return 8;
    return alignment;
}

void simGuiDialogBox::keepOnScreen() {
    float W, H;
    getScreenSize(W, H);
    if (x < 5) x = 5;
    if (y < 30) y = 30;
    // The right and bottom limits come last and so win over the left and top ones when the dialog
    // is too large for the screen: at W = 800 and width 900, x becomes -105.
    if (static_cast<float>(x) > W - width - 5) x = static_cast<int>(W - width - 5);
    if (static_cast<float>(y) > H - height - 5) y = static_cast<int>(H - height - 5);
}

void simGuiDialogBox::handleInputEvent(const simInputEvent& event) {
    if (!visible || queued || ageClock.getElapsed() < 250) return;
    int mx, my;
    getMousePosition(mx, my);
    // Hits are tested where the dialog is seen, offset included, not at the stored position.
    const int ex = getX(), ey = getY();
    const bool inside = ex < mx && mx < ex + width && ey < my && my < ey + height;
    if (event.type == simInputEvent::mouseButton && event.button == 0) {
        if (event.buttonState == 0 || event.buttonState == 2) {
            if (inside) setInputTaken();
            // The release ends a drag wherever the mouse is. The alignment has been 0 since the
            // press, so a dialog dropped away from the edges stays free.
            if (dragging) {
                dragging = false;
                alignment = snapAlignment();
            }
        } else if (event.buttonState == 1) {
            // A press that an element in front has taken (a dialog over this one, or a control)
            // is not this dialog's: it starts no drag. A press on this dialog is its own, so a
            // dialog behind it does not start dragging under it.
            if (inputTaken()) return;
            if (inside) setInputTaken();
            if ((alignment == 0 || positionable) && ex < mx && mx < ex + width && ey < my && my < ey + 25) {
                // Without this, the next update would put the dialog back at its anchor during the
                // drag.
                alignment = 0;
                setInputTaken();
                dragging = true;
                grabOffsetX = static_cast<float>(mx - ex);
                grabOffsetY = static_cast<float>(my - ey);
            }
        }
    } else if (event.type == simInputEvent::mouseMove && dragging && (alignment == 0 || positionable)) {
        setInputTaken();
        // Moved by hand from where it is seen: a shift its placement gave it becomes its place.
        if (!movedByHand) {
            x = getX();
            y = getY();
            alignmentOffsetX = alignmentOffsetY = 0;
            movedByHand = true;
        }
        x += event.dx;
        y += event.dy;
        float W, H;
        getScreenSize(W, H);
        // Limited on each move, so a dialog pushed past an edge stops exactly at the distance
        // snapAlignment accepts as touching.
        if (x < 5) x = 5;
        if (y < 30) y = 30;
        if (static_cast<float>(x) > W - width - 5) x = static_cast<int>(W - width - 5);
        if (static_cast<float>(y) > H - height - 5) y = static_cast<int>(H - height - 5);
    }
}

void simGuiDialogBox::placeClearOfPanels() {
    if (!g_guiManager) return;
    struct area {
        float x0, y0, x1, y1;
    };
    std::vector<area> panels;
    for (simGuiElement* e : g_guiManager->getDrawList()) {
        auto* d = dynamic_cast<simGuiDialogBox*>(e);
        if (!d || d == this || d->getParent() || d->isQueued() || !d->isVisible() || d->modal || d->alignment == alignment)
            continue;
        panels.push_back({float(d->getX()), float(d->getY()), float(d->getX() + d->getWidth()), float(d->getY() + d->getHeight())});
    }
    float W = 0, H = 0;
    getScreenSize(W, H);
    // The offset is cleared before the dialog's own area is taken, since getX and getY include it;
    // a repeated call would otherwise start from the last shifted place.
    alignmentOffsetX = alignmentOffsetY = 0;
    const float w = float(width), h = float(height);
    const area own{float(getX()), float(getY()), float(getX()) + w, float(getY()) + h};
    // Less than a pixel of overlap is two edges touching.
    auto meets = [](const area& a, const area& b) {
        return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 1 && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 1;
    };
    auto clear = [&](const area& a) {
        if (a.x0 < 5 || a.y0 < 30 || a.x1 > W - 5 || a.y1 > H - 5) return false;
        for (const area& p : panels)
            if (meets(a, p)) return false;
        return true;
    };
    if (clear(own)) return;
    // These limits cover the panels that overlap the dialog's own place, not the others; clear
    // still tests each candidate against the whole list.
    float below = 0, right = 0, left = W;
    for (const area& p : panels)
        if (meets(own, p)) below = std::max(below, p.y1), right = std::max(right, p.x1), left = std::min(left, p.x0);
    // Below them (or as far as the window's bottom leaves room), then beside them.
    const float down = std::min(below + 8, H - 5 - h);
    // Example in an 800 by 400 window: a 200 by 100 dialog at (5, 30) meets a panel from (5, 30)
    // to (155, 330). Below would be 338, which is cut to 295 and still meets the panel, so the
    // place on the right at x = 163 is taken and the offset becomes (158, 0).
    const area places[] = {{own.x0, down, own.x1, down + h},
                           {right + 8, own.y0, right + 8 + w, own.y1},
                           {left - 8 - w, own.y0, left - 8, own.y1}};
    for (const area& a : places)
        if (clear(a)) {
            alignmentOffsetX = a.x0 - own.x0;
            alignmentOffsetY = a.y0 - own.y0;
            return;
        }
}

int simGuiDialogBox::darkeningAlpha() const {
    // Rises in a straight line, 125 on the clock giving 50. draw uses the result as an alpha byte,
    // where 255 is opaque, so the screen behind stays visible even at 100.
    double t = modalClock.getElapsed() / 250.0;
    return static_cast<int>(100.0 * std::min(1.0, t));
}

void simGuiDialogBox::draw() {
    if (!visible) return;
    // Placement has to come before anything reads getX or getY, and the limits after the alignment
    // that they correct.
    update();
    keepOnScreen();
    updateState();
    // Such a dialog is still placed and updated, but nothing is painted, not even the modal
    // darkening.
    if (dialogStyle == invisible) return;
    simRenderer* renderer = (g_graphics && g_graphics->renderer) ? g_graphics->renderer : nullptr;
    float W, H;
    getScreenSize(W, H);
    if (modal && renderer)
        renderer->drawRectangle(simVector2(0, 0), simVector2(W, H), static_cast<uint32_t>(darkeningAlpha()) << 24,
                                nullptr);
    const float alpha = getAlpha();
    const int a = static_cast<int>(alpha * 255);
    const float X = static_cast<float>(getX()), Y = static_cast<float>(getY());
    const float R = X + static_cast<float>(width), B = Y + static_cast<float>(height);
    // A background texture replaces the whole look: frame, icon, title and divider are skipped.
    if (backgroundTexture) {
        if (renderer)
            renderer->drawRectangleTexRect(simVector2(X, Y), simVector2(R, B), guiWhite(a), backgroundTexture,
                                           simVector2(backgroundRect[0], backgroundRect[1]),
                                           simVector2(backgroundRect[2], backgroundRect[3]));
        return;
    }
    simColour white;
    white.set(a, 255, 255, 255);
    if (dialogStyle == noTitleBar) {
        drawGuiFrame(simVector2(X, Y), simVector2(R, B), 2, white, 0);
        return;
    }
    drawGuiFrame(simVector2(X, Y), simVector2(R, B), 0, white, dialogStyle == minimumTitleBar ? 100.0f : 0.0f);
    float s = 0;
    if (icon) {
        // The icon is drawn as a square of at most 20 pixels, centred 13 below the top edge. At
        // full size it ends at X + 25 and the title starts at X + 28.
        s = std::min(20.0f, static_cast<float>(icon->width));
        if (renderer)
            renderer->drawRectangle(simVector2(X + 5, Y + 13 - s / 2), simVector2(X + 5 + s, Y + 13 + s / 2),
                                    guiWhite(a), icon);
    }
    simFont* titleFont = g_guiManager ? g_guiManager->getFontInSlot(2) : nullptr;
    if (titleFont) titleFont->drawText(title, icon ? X + s + 8 : X + 12, Y + 6, guiWhite(a), -1);
    if (dialogStyle == divider && g_guiManager && g_guiManager->getSkin()) {
        std::vector<simGuiQuad> quads;
        // The divider covers the bottom 64 pixels: two 16 pixel ends at their own size and a
        // middle piece stretched between them.
        const float top = B - 64;
        const uint32_t c = guiWhite(a);
        simGuiQuad q;
        q.setTextured(simVector2(X, top), simVector2(X + 16, B), c, 96 / 512.0f, 0, 112 / 512.0f, 64 / 512.0f);
        quads.push_back(q);
        q.setTextured(simVector2(R - 16, top), simVector2(R, B), c, 176 / 512.0f, 0, 192 / 512.0f, 64 / 512.0f);
        quads.push_back(q);
        q.setTextured(simVector2(X + 16, top), simVector2(R - 16, B), c, 112 / 512.0f, 0, 176 / 512.0f, 64 / 512.0f);
        quads.push_back(q);
        drawGuiQuads(quads, g_guiManager->getSkin());
    }
}

void simGuiDialogBox::addDialogButton(int kind, const std::string& argument) {
    struct buttonLook {
        const char* suffix;
        int offset;
        float cellX, cellY;
    };
    // A kind that is neither help nor minimise gets the exit look. The offset is counted back from
    // the dialog's right edge, so 64 puts the 64 pixel wide exit button flush with it.
    buttonLook look;
    std::string function = argument;
    if (kind == helpButton) {
        look = {"_button_help", 100, 0, 352};
        // The page name is passed as a quoted Lua string literal, so no name can change what
        // the source does.
        function = "func_openManualPage(" + simScriptManager::quoteText(argument) + ")";
    } else if (kind == minimiseButton) {
        look = {"_button_minimise", 124, 192, 192};
    } else {
        look = {"_button_exit", 64, 0, 192};
    }
    // The button is one of the dialog's own elements, whichever dialog form is being filled.
    simGuiElement* form = g_guiManager ? g_guiManager->currentDialogForm : nullptr;
    if (g_guiManager) g_guiManager->currentDialogForm = this;
    auto* button = new simGuiCustomButton(name + look.suffix, x + width - look.offset, y - 10, 64, 42, "", function);
    // Put back at once, so that elements created afterwards join the form that was being filled.
    if (g_guiManager) g_guiManager->currentDialogForm = form;
    button->hitRect[0] = 16;
    button->hitRect[1] = 12;
    button->hitRect[2] = 48;
    button->hitRect[3] = 32;
    // The three state pictures lie side by side in the skin, 64 by 42 pixels each. For the
    // minimise button the third starts at 192 + 128 = 320, giving 0.625 to 0.75 across.
    for (int i = 0; i < 3; ++i) {
        float left = look.cellX + 64.0f * static_cast<float>(i);
        button->stateRects[i][0] = left / 512.0f;
        button->stateRects[i][1] = look.cellY / 512.0f;
        button->stateRects[i][2] = (left + 64) / 512.0f;
        button->stateRects[i][3] = (look.cellY + 42) / 512.0f;
    }
}
