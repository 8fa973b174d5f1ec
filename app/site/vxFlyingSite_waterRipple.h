#pragma once
#include <functional>
#include <string>

#include "engine/core/simSafeDeleteObject.h"
#include "platform/gfx/math/simVector.h"

class vxFlyingSite_water;

// A ring on the water drawn into the ripple texture: it grows and fades over 2000 ms. Deleted
// through the safe-delete queue; its destructor calls the clean-up callback (the flight
// recorder's) and leaves the water's list.
class vxFlyingSite_waterRipple : public simSafeDeleteObject {
public:
    vxFlyingSite_waterRipple(vxFlyingSite_water* water, const void* owner, const simVector3& position, float size,
                             float growth);
    ~vxFlyingSite_waterRipple() override;
    std::string getTypeName() const override { return "vxFlyingSite_waterRipple"; }

    vxFlyingSite_water* water;
    const void* owner;  // the model that made it, or none
    simVector3 position;
    float size;
    float age = 0;
    float timeRate = 1.0f;
    float growth;
    bool frozen = false;
    std::function<void()> cleanUp;
};
