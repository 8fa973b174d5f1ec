/*
 * Gives GUI controls their shared behaviour: placement on screen, fades, flashing, tooltips, data
 * slots, links between parent and child, and calls into Lua. Construction enters the element in
 * the GUI manager and, while a dialog form is current, in that form; from then on its position and
 * the placing of its tooltip go through the parent. A fade stores no running alpha: fadeIn and
 * fadeOut set a flag and restart a clock, getAlpha derives the value from the clock, and
 * updateState ends the fade. So updateState has to keep running, or fades don't finish and
 * tooltips don't appear.
 */
#include "engine/gui/simGuiElement.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/simApplication.h"
#include "engine/core/simInput.h"
#include "engine/core/simInputEvent.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiDialogBox.h"
#include "engine/gui/simGuiDrawing.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simWindow.h"
#include "platform/time/platformClock.h"

simGuiElement::simGuiElement(const std::string& elementName, int px, int py, int w, int h)
    : simSafeDeleteObject(), simUpdateObject(false) {
    name = elementName;
    x = px;
    y = py;
    width = w;
    height = h;
    // The creation position stays fixed when the element moves later; getX and getY of its
    // children measure the move against it.
    creationX = px;
    creationY = py;
    font = g_guiManager ? g_guiManager->getFontInSlot(0) : nullptr;
    colour.set(255, 255, 255, 255);
    creationMilliseconds = platformClock::milliseconds();
    creationTime = static_cast<float>(creationMilliseconds);
    flashClock.start();
    // This runs before the derived control's constructor body, so virtual calls made on the
    // element during registration or addChild reach the base versions, not the control's
    // overrides.
    if (g_guiManager) {
        g_guiManager->registerElement(this);
        if (g_guiManager->currentDialogForm) g_guiManager->currentDialogForm->addChild(this);
        g_guiManager->liveElementCount++;
    }
    ageClock.start();
}

// Children are detached, not deleted. With a null parent their getX and getY fall back to their
// own raw x and y, and no child keeps a pointer to the destroyed element.
simGuiElement::~simGuiElement() {
    if (parent) parent->removeChild(this);
    for (simGuiElement* child : guiChildren) child->parent = nullptr;
    guiChildren.clear();
    if (g_guiManager) {
        g_guiManager->unregisterElement(this);
        g_guiManager->liveElementCount--;
    }
}

// Records the element as the one under a mouse button event. Points on the border don't count, and
// with overlapping elements the last one to handle the event replaces the earlier ones.
void simGuiElement::handleInputEvent(const simInputEvent& event) {
    if (queued || event.type != simInputEvent::mouseButton) return;
    int ex = getX(), ey = getY();
    if (ex < event.x && event.x < ex + getWidth() && ey < event.y && event.y < ey + getHeight() && g_guiManager)
        g_guiManager->mouseElement = this;
}

// Unlike strictlyContains, the border counts: with x 10 and width 100, mouse positions 10 to 110
// are over the element.
bool simGuiElement::isMouseOver() {
    int mx, my;
    getMousePosition(mx, my);
    int ex = getX(), ey = getY();
    return ex <= mx && mx <= ex + getWidth() && ey <= my && my <= ey + getHeight();
}

void simGuiElement::setAttribute(const std::string& attribute, const std::string& text) {
    if (attribute == "flashing") setFlashing(text == "true");
    if (attribute == "visible") setVisible(text == "true");
    if (attribute == "enabled") {
        if (text == "true") enable();
        else disable();
    }
    if (attribute == "colour") {
        // alpha, red, green, blue; a missing piece reads as 255 for alpha and 0 otherwise.
        int parts[4] = {255, 0, 0, 0};
        size_t start = 0;
        // "128,255" gives alpha 128 and red 255 and leaves green and blue at 0. After a trailing
        // comma start equals the text's size, which substr still accepts, and the empty piece
        // reads as 0.
        for (int i = 0; i < 4 && start <= text.size(); ++i) {
            size_t comma = text.find(',', start);
            std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            parts[i] = readInteger(piece);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        simColour c;
        c.set(parts[0], parts[1], parts[2], parts[3]);
        setColour(c);
    }
}

void simGuiElement::setDataString(int index, const std::string& text) {
    if (index >= 0 && index <= 9) dataStrings[index] = text;
}
std::string simGuiElement::getDataString(int index) { return index >= 0 && index <= 9 ? dataStrings[index] : std::string(); }
void simGuiElement::setDataNumber(int index, float number) {
    if (index >= 0 && index <= 9) dataNumbers[index] = number;
}
float simGuiElement::getDataNumber(int index) { return index >= 0 && index <= 9 ? dataNumbers[index] : 0.0f; }
// The slot only holds the pointer; the element's destructor doesn't free what it points to.
void simGuiElement::setDataPointer(int index, void* pointer) {
    if (index >= 0 && index <= 9) dataPointers[index] = pointer;
}
void* simGuiElement::getDataPointer(int index) { return index >= 0 && index <= 9 ? dataPointers[index] : nullptr; }

void simGuiElement::setTooltip(const std::string& text, const std::string& target) {
    tooltipText = text;
    tooltipTarget = target;
}

// A child's x is in the same coordinates as its parent's creation position, so it shifts by as
// much as the parent has moved. With a parent created at 100 and now at 150, a child with x 130 is
// at 150 + 130 - 100 = 180. Nested parents add their shifts through the recursion.
int simGuiElement::getX() { return parent ? parent->getX() + x - parent->creationX : x; }
int simGuiElement::getY() { return parent ? parent->getY() + y - parent->creationY : y; }

// Linear in time: 100 ms into a 400 ms fade-out gives 0.75. A duration of 0 jumps to the end value
// instead of dividing by zero. When both fades are flagged the fade-in decides, and an invisible
// element is 0 whatever the fades say.
float simGuiElement::getAlpha() {
    float alpha = 1.0f;
    if (fadingOut) {
        alpha = fadeOutDuration > 0 ? 1.0f - static_cast<float>(fadeOutClock.getElapsed()) / fadeOutDuration : 0.0f;
        alpha = std::min(1.0f, std::max(0.0f, alpha));
    }
    if (fadingIn) {
        alpha = fadeInDuration > 0 ? static_cast<float>(fadeInClock.getElapsed()) / fadeInDuration : 1.0f;
        alpha = std::min(1.0f, std::max(0.0f, alpha));
    }
    if (!visible) alpha = 0;
    return alpha;
}

void simGuiElement::setVisible(bool show) {
    visible = show;
    fadingIn = false;
    fadingOut = false;
}

void simGuiElement::fadeIn(float ms) {
    if (fadingIn) return;
    resetDeltaTime();
    // Has to come before fadingIn is set, because setVisible clears both fade flags. That also
    // cancels a fade-out in progress.
    setVisible(true);
    fadeInDuration = ms;
    fadingIn = true;
    simRestartStopwatch(fadeInClock);
}

void simGuiElement::fadeOut(float ms, bool deleteWhenDone) {
    if (fadingOut) return;
    resetDeltaTime();
    fadeOutDuration = ms;
    deleteAfterFadeOut = deleteWhenDone;
    fadingOut = true;
    simRestartStopwatch(fadeOutClock);
}

void simGuiElement::updateState() {
    if (fadingOut && fadeOutClock.getElapsed() >= fadeOutDuration) {
        setVisible(false);
        // The code below still reads the element's members, so it relies on safeDelete not
        // destroying the element at once.
        if (deleteAfterFadeOut) safeDelete();
        else fadingOut = false;
    }
    if (fadingIn && fadeInClock.getElapsed() >= fadeInDuration) fadingIn = false;
    // The phase turns whether or not flashing is set, at the first call after more than 500 ms.
    if (flashClock.getElapsed() > 500) {
        simRestartStopwatch(flashClock);
        flashPhase = !flashPhase;
    }
    if (tooltipText.empty() || !g_guiManager) return;
    simGuiElement* modal = g_guiManager->modalDialog;
    // While a modal dialog is open, only its direct children show tooltips.
    if (modal && modal != parent) return;
    if (!isMouseOver()) return;
    // With a target named, the text goes into that element and no floating tooltip appears, even
    // if no element has that name.
    if (!tooltipTarget.empty()) {
        if (simGuiElement* target = g_guiManager->getElement(tooltipTarget)) target->setText(tooltipText);
        return;
    }
    float tx = static_cast<float>(getX()) + static_cast<float>(getWidth()) / 2.0f + 2.0f;
    float ty = static_cast<float>(getY() + getHeight() + 2);
    g_guiManager->showTooltip(tx, keepTooltipOffTexts(tx, ty), tooltipText);
}

// The floating tooltip is a 32-pixel strip below the element. Where that strip would cover the
// text of another element of the same dialog (a status line under a row of buttons), it moves
// below the dialog, and further down past any of the dialog's elements that hang below it; at
// the bottom of the window it goes above the dialog instead.
float simGuiElement::keepTooltipOffTexts(float tx, float ty) {
    if (!parent) return ty;
    const float stripHeight = 32;
    float textWidth = 0, textHeight = 0;
    measureGuiText(g_guiManager->getFontInSlot(0), tooltipText, textWidth, textHeight);
    float screenW = 0, screenH = 0;
    getScreenSize(screenW, screenH);
    // The strip extends to the right of the anchor unless it would leave the window.
    const float width = textWidth + 44, left = screenW >= tx + width ? tx : tx - width, right = left + width;
    // Returns the first visible sibling with text whose rectangle overlaps the strip at this
    // height, or null. Rectangles that only touch at an edge don't overlap.
    auto coveredBy = [&](float top) -> simGuiElement* {
        for (simGuiElement* s : parent->getChildren()) {
            if (s == this || !s->isVisible() || s->getText().empty()) continue;
            const float x0 = float(s->getX()), y0 = float(s->getY());
            if (x0 < right && x0 + float(s->getWidth()) > left && y0 < top + stripHeight && y0 + float(s->getHeight()) > top)
                return s;
        }
        return nullptr;
    };
    if (!coveredBy(ty)) return ty;
    float below = float(parent->getY() + parent->getHeight() + 2);
    // Each pass drops the strip 2 pixels below the element it hit. With a dialog at y 100 and 200
    // high the strip starts at 302; a label at 310, 20 high, covers it and moves it to 332. The
    // search stops after 16 moves.
    for (int guard = 0; guard < 16; ++guard) {
        simGuiElement* s = coveredBy(below);
        if (!s) break;
        below = float(s->getY() + s->getHeight() + 2);
    }
    if (below + stripHeight <= screenH) return below;
    return float(parent->getY()) - stripHeight - 2;
}

// Leaves creationX and creationY alone, which is what makes the children follow the move.
void simGuiElement::setPosition(const simVector2& position) {
    x = static_cast<int>(position.x);
    y = static_cast<int>(position.y);
}

void simGuiElement::setValueAndNotify(int newValue, bool notify) {
    // Writes the field directly, so a control's own setValue override doesn't run; only activate
    // tells it of the change.
    value = static_cast<float>(newValue);
    if (notify) activate();
}

void simGuiElement::addChild(simGuiElement* child) {
    if (!child || child == this) return;
    // An element has one parent: joining this one leaves the one it had.
    if (child->parent && child->parent != this) child->parent->removeChild(child);
    child->parent = this;
    // The search keeps a child that is added twice from being listed twice.
    if (std::find(guiChildren.begin(), guiChildren.end(), child) == guiChildren.end()) guiChildren.push_back(child);
}

void simGuiElement::removeChild(simGuiElement* child) {
    if (!child) return;
    // Cleared only when it points here, so a child that already belongs to another parent keeps
    // that link.
    if (child->parent == this) child->parent = nullptr;
    guiChildren.remove(child);
}

void simGuiElement::callFunctionString(const std::string& function, bool runAsSource, void (*pushSecond)(void*),
                                       void* context) {
    if (function.empty() || !g_scriptManager) return;
    lua_State* L = g_scriptManager->getState();
    // The final lua_settop returns the stack to this height, whatever the lookup or the call left
    // on it.
    int top = lua_gettop(L);
    g_scriptManager->getGlobal(function);
    if (lua_isfunction(L, -1)) {
        lua_pushlstring(L, name.data(), name.size());
        int count = 1;
        if (pushSecond) {
            // Has to push exactly one value, since the argument count is then fixed at 2.
            pushSecond(context);
            count = 2;
        }
        // A protected call: an error in the handler is reported by the script host and the
        // program goes on.
        g_scriptManager->callFunction(count, 0, function);
    } else if (runAsSource) {
        // Drops the value that wasn't a function before the source runs.
        lua_settop(L, top);
        g_scriptManager->runString(function);
    }
    lua_settop(L, top);
}

uint32_t simGuiElement::millisecondsSinceCreation() const {
    // Unsigned subtraction stays right across the 32-bit wrap: created at 4294967290 and read at
    // 10, it gives 16.
    return platformClock::milliseconds() - creationMilliseconds;
}

void simGuiElement::getScreenSize(float& w, float& h) {
    w = 800;
    h = 600;
    // Both sizes must be positive, so the result never mixes a real width with the default height.
    if (g_graphics && g_graphics->window && g_graphics->window->renderWidth > 0 && g_graphics->window->renderHeight > 0) {
        w = g_graphics->window->renderWidth;
        h = g_graphics->window->renderHeight;
    }
}

void simGuiElement::getMousePosition(int& mx, int& my) {
    mx = my = -100000;
    // The pointer off the window is over no element: its last place inside (where it crossed
    // the edge, often on a button at the window's side) keeps no highlight or tooltip.
    if (g_input && g_input->mouse && g_input->mouse->overWindow) {
        mx = g_input->mouse->x;
        my = g_input->mouse->y;
    }
}

bool simGuiElement::inputTaken() { return g_application && g_application->getInputTaken(); }
void simGuiElement::setInputTaken() {
    if (g_application) g_application->setInputTaken(true);
}

int simGuiElement::readInteger(const std::string& text) {
    // As atoi reads it, but a number too large for an int is held to the int's range.
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll itself stops at the long long limits, so even a longer run of digits ends here:
    // "3000000000" gives 2147483647.
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483647LL - 1) v = -2147483647LL - 1;
    return static_cast<int>(v);
}

// States other than 0 and 1, such as the edit box's editing state 4, are left as they are, but the
// event is still taken while the pointer is over.
void simGuiElement::trackHover(bool over, int& state) {
    if (over) {
        if (state == 0) {
            simRestartStopwatch(hoverClock);
            state = 1;
        }
        setInputTaken();
    } else if (state == 1) {
        simRestartStopwatch(hoverClock);
        state = 0;
    }
}

bool simGuiElement::strictlyContains(int mx, int my) {
    int ex = getX(), ey = getY();
    return ex < mx && mx < ex + getWidth() && ey < my && my < ey + getHeight();
}
