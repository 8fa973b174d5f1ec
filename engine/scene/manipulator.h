#pragma once
#include <string>
#include <vector>

#include "engine/core/simColour.h"
#include "engine/core/simInputObject.h"
#include "engine/core/simStopwatch.h"
#include "platform/gfx/math/simMatrix.h"

class manipulatorManager;

// An on-screen 3-D handle with which the user moves (three axis arrows and a centre square),
// rotates (three rings) or scales (three axis boxes and a centre square) something in the
// scene with the mouse. It is drawn about 100 pixels long whatever its distance, writes each
// drag step into its own values and the linked outputs, and reports through four callback
// slots: 0 after every drag step, 1 when a drag starts, 2 on a right click after a press,
// 3 kept for its owner.
class manipulator : public simInputObject {
public:
    enum mode { moveMode = 0, rotateMode = 1, scaleMode = 2 };
    using callback = void (*)(manipulator* self, int mode, void* userValue);

    manipulator(bool canMove, const simVector3& position, bool canRotate, const simVector3& rotation, bool canScale,
                const simVector3& scale);
    ~manipulator() override;
    void handleInputEvent(const simInputEvent& event) override;

    void setPosition(const simVector3& value);
    void setCallback(int slot, callback function, void* userValue);
    void setLabel(const std::string& text, const simColour& colour);
    // Movement factors of the three axes: 1 free, 0 locked.
    void setMoveAxes(float x, float y, float z);
    bool isDragging() const { return enabled && visible && active; }
    // 0 move, 1 rotate, 2 scale, from Shift and Ctrl and what the manipulator can do.
    int getMode() const;
    // Draws the handle with the renderer's current camera (called by the manager).
    void render();
    // Recomputes the handle's screen geometry from the captured camera for the current mode.
    void computeHandles();

    bool enabled = true, visible = true, onScreen = false, active = false;
    bool canMove = false, canRotate = false, canScale = false;
    simVector3 position, rotation, scale;
    simVector3 basePosition, baseRotation, baseScale;
    simVector3 moveDelta, rotationDelta, scaleDelta;
    float moveAxisEnabled[3] = {1, 1, 1};
    float rotateAxisEnabled[3] = {1, 1, 1};
    float scaleAxisEnabled[3] = {1, 1, 1};
    // x->y, x->z, y->x, y->z, z->x, z->y: a scaled axis drags the other along.
    bool scaleLink[6] = {false, false, false, false, false, false};
    int useLocalAxes = 0;
    simMatrix rotationMatrix;
    simVector3* linkedPosition = nullptr;
    simVector3* linkedRotation = nullptr;
    simVector3* linkedScale = nullptr;
    simMatrix* linkedMatrix = nullptr;
    callback callbacks[4] = {nullptr, nullptr, nullptr, nullptr};
    void* callbackValues[4] = {nullptr, nullptr, nullptr, nullptr};
    std::string label;
    simColour labelColour;
    int labelMode = 0;  // 0 none, 1 the label, 2 the position, 3 both
    int hoverMove = -1, hoverRotate = -1, hoverScale = -1;  // -1 none, 0..2 an axis, 3 the centre
    int grabMove = -1, grabRotate = -1, grabScale = -1;

    // Screen data of the last drawing (pixels) and the camera it was drawn with.
    simVector3 centreScreen;
    simVector3 axisEnds[3], axisEndsScreen[3];
    std::vector<simVector3> ringPoints[3], ringPointsScreen[3];
    simMatrix view, projection, world, inverseViewProjection;
    simViewport viewport;
    simVector3 cameraDirection{0, 0, 1}, cameraUp{0, 1, 0};
    float handleSize = 1;
    float scaleFactors[3] = {1, 1, 1};
    simVector2 grabPoint;
    simStopwatch pressWatch;
    manipulatorManager* manager = nullptr;

private:
    void _captureCamera();
    void _hover(int x, int y);
    void _drag(int x, int y);
    void _call(int slot, int modeValue);
    simVector3 _project(const simVector3& p) const;
};
