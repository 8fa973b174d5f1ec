#pragma once
#include "app/widgets/vxWidget.h"

// The compass card that turns with the pilot's view, with an arrow where the wind blows to and
// one along the followed model's heading; the top of the widget points straight ahead.
class vxWindCompass : public vxWidget {
public:
    vxWindCompass();
    ~vxWindCompass() override;
    void draw() override;
    void loadResources() override;
    void releaseResources() override;

    // The turns (radians, clockwise on screen) of the card, the wind arrow and the model arrow
    // for a view heading V (radians), a wind direction D (degrees) and a model heading M.
    static void angles(float V, float D, float M, float out[3]);

    simTexture* mainTexture = nullptr;
    simTexture* outerTexture = nullptr;
    simTexture* modelArrowTexture = nullptr;
    simTexture* windArrowTexture = nullptr;
};

extern vxWindCompass* g_windCompass;
