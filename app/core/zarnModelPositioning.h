#pragma once
#include <string>
#include <vector>

#include "app/site/vxFlyingSiteSpot.h"

struct simInputEvent;

// The model-positioning mode: the user picks where the first pilot's model starts, and facing
// which way. Every start position that suits the model is a ring of sixteen arrows with its
// name; the pilot's current position lets an arrow choose the heading; a left click moves the
// model there (the models are destroyed and rebuilt at the new start).
//
// Drawing projects the positions to the screen; the choice under the mouse is made here from
// those projected points, so the rule can be run without a screen.
class zarnModelPositioning {
public:
    static constexpr float arrowStep = 0.3926875f;  // 1/16 of a turn
    static constexpr const char* collectionName = "setModelPosition";

    // A start position as drawn this frame: its spot, whether it is shown (suits the model),
    // its projected centre and the projected centres of its 16 arrows (screen pixels) and
    // whether the position lies in front of the camera; the centre of its name's label (the
    // projected centre, unless the label was moved to keep inside the window or off another).
    struct marker {
        vxFlyingSiteSpot spot;
        float screenX = 0, screenY = 0;
        float labelX = 0, labelY = 0;
        bool labelShown = false;
        bool inFront = true;
        float arrowX[16] = {}, arrowY[16] = {};
    };
    // The drawing of one marker: the red arrow (-1: none), its alpha, and the label's alpha.
    struct markerLook {
        int redArrow = -1;
        int redAlpha = 155;
        int labelAlpha = 155;
        bool current = false;
    };

    bool isOn() const { return on; }
    bool isSelected() const { return selected; }
    const vxFlyingSiteSpot& getWorkingSpot() const { return working; }

    // Enters or leaves the mode: builds or destroys its dialog and textures, then the models go
    // (they come back at their start) and the first camera turns to the first pilot's start.
    void setMode(bool enable);
    // Leaves the mode with the site it was entered on: its dialog and textures go; the models
    // are left to the change of site.
    void leaveWithSite();

    // Whether the spot is shown for a model of this category (not "spot"; kind 5 or the category).
    static bool isShown(const vxFlyingSiteSpot& spot, int category);
    // The arrow (0-15) whose sector [a, a + step) holds the heading.
    static int arrowOfHeading(float heading);

    // One frame's choice: clears the selected flag, then for each marker in order decides its
    // look from the mouse position and the stored start (name and heading), updating the
    // working spot and the selected flag as the mouse hovers a position (its label, where one
    // is shown) or an arrow.
    std::vector<markerLook> choose(const std::vector<marker>& markers, float mouseX, float mouseY,
                                   const vxFlyingSiteSpot& stored);

    // Draws the markers of the first pilot's start positions over the scene, seen by the first
    // camera, and makes this frame's choice under the mouse (the in-flight overlay calls it
    // every frame; nothing is drawn while the mode is off).
    void drawMarkers();

    // The corners of the arrow at angle a of a start position at p (the quad of
    // "modelPositioningRing.bmp" lying on the ground 75 units out from the position) and its
    // centre.
    static void arrowQuad(const simVector3& p, float a, simVector3 corners[4], simVector3& centre);

    // A released left button over a selection: copies the working spot into the stored start;
    // true when anything changed (the caller then rebuilds the models).
    bool onInputEvent(const simInputEvent& event, vxFlyingSiteSpot& stored);

private:
    bool on = false;
    bool selected = false;
    vxFlyingSiteSpot working;
};
