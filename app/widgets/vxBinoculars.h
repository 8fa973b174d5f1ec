#pragma once
#include "app/widgets/vxWidget.h"
#include "platform/gfx/math/simMatrix.h"

// The binocular view: the model the pilot's camera follows, drawn alone into the widget at a
// fixed apparent distance whatever its real distance; "No target" when the camera follows
// nothing that can be drawn.
class vxBinoculars : public vxWidget {
public:
    vxBinoculars();
    ~vxBinoculars() override;
    void draw() override;
    bool shownInLessons() const override { return true; }
    void loadResources() override;
    void releaseResources() override;

    // The view transform that brings a model at p with geometry scale s in front of the eye,
    // turned as the camera R sees it, at that distance (200 units, or farther for a model too
    // large to show whole from there); false (nothing to draw) for a scale of 0 or values that
    // are not numbers.
    static bool viewFor(const simVector3& p, float s, const simMatrix& R, simMatrix& view, float distance = 200);

    simTexture* mainTexture = nullptr;
    // Whether the last draw showed a model (else "No target").
    bool drewTarget = false;
};

extern vxBinoculars* g_binoculars;
