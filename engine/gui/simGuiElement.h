#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "engine/core/simColour.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simStopwatch.h"
#include "engine/core/simUpdateObject.h"
#include "platform/gfx/math/simVector.h"

struct simInputEvent;
class simFont;
class simTexture;

// The base of every GUI control: a name, a rectangle on screen, a value, ten data slots of
// each kind, colour, font, visibility, enabling, flashing and fading, a tooltip and a place in
// a parent dialog. Registers with the element manager when constructed; removed only through
// safeDelete.
class simGuiElement : public simSafeDeleteObject, public simUpdateObject {
public:
    simGuiElement(const std::string& name, int x, int y, int width, int height);
    ~simGuiElement() override;

    std::string getTypeName() const override { return "simGuiElement"; }
    virtual void handleInputEvent(const simInputEvent& event);
    virtual void draw() = 0;
    virtual bool isMouseOver();
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() = 0;
    virtual void setFont(simFont* newFont) { font = newFont; }
    virtual simFont* getFont() { return font; }
    virtual void setValue(float newValue) { value = newValue; }
    virtual float getValue() { return value; }
    virtual void setAttribute(const std::string& attribute, const std::string& text);
    virtual void setDataString(int index, const std::string& text);
    virtual std::string getDataString(int index);
    virtual void setDataNumber(int index, float number);
    virtual float getDataNumber(int index);
    virtual void setDataPointer(int index, void* pointer);
    virtual void* getDataPointer(int index);
    virtual int getState() { return 0; }
    virtual void setTooltip(const std::string& text, const std::string& target);
    virtual void activate() {}
    virtual int getX();
    virtual int getY();
    virtual int getWidth() { return width; }
    virtual int getHeight() { return height; }
    virtual float getAlpha();
    virtual void enable() { enabled = true; }
    virtual void disable() { enabled = false; }
    virtual void setColour(const simColour& newColour) { colour = newColour; }
    virtual void setFlashing(bool flash) { flashing = flash; }
    virtual void setVisible(bool show);
    virtual void setModalFilter(bool filter) { modalFilter = filter; }
    // The theme's skin texture is being replaced: a control that keeps the old skin's pointer
    // takes the new one, so that nothing points at a released texture.
    virtual void onSkinChanged(simTexture* oldSkin, simTexture* newSkin) {}

    void update() override {}

    void fadeIn(float ms);
    void fadeOut(float ms, bool deleteWhenDone);
    // The per-draw step: ends fades, turns the flash phase, requests the tooltip.
    void updateState();
    // Where the floating tooltip anchored at (tx, ty) goes so it keeps off the texts of the
    // element's own dialog: ty, or a place below (or above) the dialog.
    float keepTooltipOffTexts(float tx, float ty);
    // x and y from a two-float vector, truncated to integers.
    void setPosition(const simVector2& position);
    void setValueAndNotify(int newValue, bool notify);
    void addChild(simGuiElement* child);
    void removeChild(simGuiElement* child);

    const std::string& getName() const { return name; }
    bool isEnabled() const { return enabled; }
    bool isVisible() const { return visible; }
    bool isFading() const { return fadingIn || fadingOut; }
    simGuiElement* getParent() const { return parent; }
    const std::list<simGuiElement*>& getChildren() const { return guiChildren; }

    // Activation of a function string: calls the global function of that name with the
    // element's name (and the optional second argument pushed by pushSecond), protected, so a
    // failing handler is reported and the program goes on. When the global is not a function
    // and runAsSource is set, the string runs as script source. An empty string calls nothing.
    void callFunctionString(const std::string& function, bool runAsSource, void (*pushSecond)(void*) = nullptr,
                            void* context = nullptr);

    // The hover step of a control's mouse move: entering (over while state is 0) restarts the
    // hover clock and sets state 1; while over, the control takes the event; leaving (not over
    // while state is 1) restarts the clock and sets state 0.
    void trackHover(bool over, int& state);
    // Whether (mx, my) lies strictly inside the element's rectangle.
    bool strictlyContains(int mx, int my);

    // Milliseconds of the millisecond timer since construction (exact, and right across the
    // timer's wrap, where the float creation time would round).
    uint32_t millisecondsSinceCreation() const;

    // The window's render size (800 x 600 while there is no window).
    static void getScreenSize(float& width, float& height);
    // The current mouse position of the input system.
    static void getMousePosition(int& mx, int& my);
    // The application's flag that a control has taken the current mouse event.
    static bool inputTaken();
    static void setInputTaken();
    // The decimal integer at the start of a text (after blanks and a sign), 0 without digits.
    static int readInteger(const std::string& text);

    std::string name;
    std::string dataStrings[10];
    int x = 0, y = 0, width = 0, height = 0;
    int creationX = 0, creationY = 0;
    bool enabled = true;
    bool modalFilter = false;
    void* dataPointers[10] = {};
    simFont* font = nullptr;
    simColour colour;
    bool visible = true;
    bool flashing = false;
    bool fadingOut = false, fadingIn = false, deleteAfterFadeOut = false;
    float creationTime = 0;
    uint32_t creationMilliseconds = 0;
    float dataNumbers[10] = {};
    float fadeOutDuration = 0, fadeInDuration = 0;
    float value = 0;
    simStopwatch flashClock, hoverClock, fadeOutClock, fadeInClock, ageClock;
    bool flashPhase = false;
    simGuiElement* parent = nullptr;
    std::list<simGuiElement*> guiChildren;
    std::string tooltipText, tooltipTarget;
};
