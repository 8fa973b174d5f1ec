#pragma once
#include <string>

#include "engine/core/simUpdateObject.h"

struct simInputEvent;
class platformWindow;

// The mouse: position in render pixels, movement, and per button held, clicked, dragging and
// drag-ended states, with the move, button, double-click and wheel events. An update object
// that the input hub updates at the start of each fixed step (not in the application's list).
class simMouse : public simUpdateObject {
public:
    // The buttons' indices in the per-button states, as the window's messages set them.
    enum button : int { left = 0, middle = 1, right = 2 };

    simMouse();
    ~simMouse() override;

    void update() override;
    std::string getTypeName() const override { return "simMouse"; }
    virtual void handleInputEvent(const simInputEvent& event);

    void onMove(int clientX, int clientY);
    // The pointer has left the window: x and y keep its last place inside until it comes back.
    void onLeave() { overWindow = false; }
    void setButton(int button, bool isDown);
    void onWheel(bool backward);
    bool isInside(int left, int top, int right, int bottom) const;
    // Whether the desktop cursor lies inside the window's rectangle, edges included; false for
    // no window.
    static bool isOverWindow(const platformWindow* window);
    bool isInside(float left, float top, float right, float bottom) const;
    // A client-area coordinate in render pixels: client / clientSize * renderSize, truncated.
    static int toRenderPixels(int client, int clientSize, int renderSize);

    bool takenThisFrame = false;
    int x = 200, y = 200;
    bool overWindow = true;  // false from the pointer leaving the window to its next move inside
    int previousX = 0, previousY = 0;
    int totalX = 0, totalY = 0;
    bool held[3] = {};
    bool clicked[3] = {};
    bool dragEnded[3] = {};
    bool dragging[3] = {};
    double lastReleaseTime[3] = {};
    int pressX[3] = {};
    int pressY[3] = {};

    // A press this soon after the same button's release is a double click (ms).
    static constexpr double doubleClickTime = 150;
    // A held button moved further than this from where it was pressed is dragging (pixels).
    static constexpr int dragDistance = 5;

private:
    void _post(simInputEvent& event) const;
    bool released[3] = {};  // the button has been released at least once
};
