#pragma once
#include <string>
#include <vector>

#include "engine/core/simScriptFunction.h"
#include "engine/core/simStopwatch.h"

// The turning 3-D picture of the chosen model on the aircraft screens: a picture element whose
// render function is "func_renderAircraftPreview". It draws "<model>.geo" of the current
// selection with the scheme texture "<model>#<scheme>.bmp" and the pilot figure, all taken from
// the resource cache (the screens load them), and turns with the mouse or, on the selection
// screen, by itself. The scene's light, the geometry's scale and the viewport are put back
// before it returns.
struct zarnAircraftPreviewState {
    float yaw = -0.872639f, pitch = 0.436319f;
    bool dragging = false, rotatedByUser = false;
    float dragStartMouseX = 0, dragStartMouseY = 0;
    float dragStartYaw = -0.872639f, dragStartPitch = 0.436319f;
    simStopwatch autoRotateStopwatch;
    std::string pilotGeometry;
    float pilotPosition[3] = {0, 0, 0};
    float pilotSize = 1.0f;

    // The angles of a newly chosen model, no drag.
    void resetOrientation();
    // No pilot figure.
    void clearPilot();
};

extern zarnAircraftPreviewState aircraftPreviewState;

namespace zarnAircraftPreview {
std::vector<simScriptFunction> functions();
}  // namespace zarnAircraftPreview
