#pragma once
#include "engine/core/simMouse.h"
#include "engine/core/simStopwatch.h"

// The simulator's mouse: the engine's mouse that hides the desktop cursor once it has rested
// for more than 3000 ms, and shows it again when it moves or a modal dialog opens.
class kfMouse : public simMouse {
public:
    kfMouse();
    ~kfMouse() override;
    void update() override;

    static constexpr double hideAfterMs = 3000;

    bool cursorHidden = false;
    int cursorCount = 0;
    int lastX = 0, lastY = 0;
    simStopwatch idleTimer;

private:
    int countBefore = 0;  // the display counter before this mouse showed the cursor
};
