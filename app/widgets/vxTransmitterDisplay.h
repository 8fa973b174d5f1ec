#pragma once
#include "app/model/vxAircraftState.h"
#include "app/widgets/vxWidget.h"

class simGeometry;

// A picture of a transmitter whose two sticks (small 3-D models) and four switches move with
// the controls of the followed model; a button on the picture picks the stick mode (1-4) and a
// lamp shows whether the pilot's transmitter is delivering data.
class vxTransmitterDisplay : public vxWidget {
public:
    vxTransmitterDisplay();
    ~vxTransmitterDisplay() override;
    void draw() override;
    bool shownInLessons() const override { return true; }
    void loadResources() override;
    void releaseResources() override;
    void handleInputEvent(const simInputEvent& event) override;

    // The followed model's control record, kind (0 helicopter, 1 fixed-wing, 2 glider, 3 other)
    // and sub-kind (for kind 3: 0 flown like a helicopter, 1 like an aeroplane).
    void setControls(const vxAircraftState& state, int kind, int subKind);
    // The eight stick and switch values for the record (a silent transmitter centres them all).
    void assignSticks();
    // The stick mode held to 1-4.
    static int validMode(int mode);

    vxAircraftState controls;
    int modelKind = 1, modelSubKind = 1;
    float leftStickVertical = 0, leftStickHorizontal = 0, rightStickVertical = 0, rightStickHorizontal = 0;
    float switchThrottleHold = 0, switchRetractGear = 0, switchFlaps = 0, switchIdleUp = 0;
    int stickMode = 2;
    simTexture* mainTexture = nullptr;
    simTexture* numbersTexture = nullptr;
    simGeometry* mountGeometry = nullptr;
    simGeometry* stickGeometry = nullptr;

private:
    void _drawSticks();
};

extern vxTransmitterDisplay* g_transmitterDisplay;
