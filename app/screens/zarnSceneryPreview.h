#pragma once
#include <string>

#include "engine/core/simStopwatch.h"

class simGuiElement;

// The scenery selection screen's preview: the selected site's panorama cube map seen from
// inside a box, turning slowly by itself until the pilot turns it with the mouse; the site's
// icon on a device without pixel shaders of version 2.
namespace zarnSceneryPreview {

struct state {
    float yaw = 0, pitch = 0;
    bool dragging = false, draggedOnce = false;
    int dragStartX = 0, dragStartY = 0;
    float dragStartYaw = 0, dragStartPitch = 0;
    std::string cubeMap;  // the resource names of the selected site's cube map and icon
    std::string icon;
};

state& current();
simStopwatch& turningClock();
// A new selection: angles and drag cleared, the site's pictures named.
void select(const std::string& cubeMap, const std::string& icon);
// Draws the preview into the element (the GUI's render callback of the preview image).
void render(simGuiElement& element);

}  // namespace zarnSceneryPreview
