#pragma once
#include "app/widgets/vxWidget.h"

// The round dial that sets the simulation speed (10 % to 125 %) by turning its marker, with
// the value in seven-segment digits in the middle.
class vxSimulationSpeedWidget : public vxWidget {
public:
    vxSimulationSpeedWidget();
    ~vxSimulationSpeedWidget() override;
    void draw() override;
    bool canMove() override { return !overDial && !draggingDial; }
    bool canResize() override { return !overDial && !draggingDial; }
    void loadResources() override;
    void releaseResources() override;
    void handleInputEvent(const simInputEvent& event) override;

    // The dial angle of a speed value, and the marker angle drawn for a dial angle.
    static float dialAngleOf(int value);
    static float markerAngle(float dialAngle);
    // The speed value (10-125) the options take for a dial angle.
    static int valueOf(float dialAngle);

    simTexture* dialTexture = nullptr;
    float dialAngle = 0, lastMouseAngle = 0, angleStep = 0;
    bool overDial = false, draggingDial = false;
};

extern vxSimulationSpeedWidget* g_simulationSpeedWidget;
