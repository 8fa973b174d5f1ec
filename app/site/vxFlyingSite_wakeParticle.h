#pragma once
#include <functional>
#include <string>

#include "engine/core/simSafeDeleteObject.h"
#include "platform/gfx/math/simVector.h"

class vxFlyingSite_water;

// A wake behind a model moving on the water: a flat strip that grows from its start sizes to
// its end sizes and fades over its life of 2000 ms. Deleted through the safe-delete queue; its
// destructor calls the clean-up callback and leaves the water's list.
class vxFlyingSite_wakeParticle : public simSafeDeleteObject {
public:
    // The sizes are drawn from the seeded random source: three start sizes (10 to 12), three end
    // sizes (25 to 40) and one further number that is discarded.
    vxFlyingSite_wakeParticle(vxFlyingSite_water* water, const void* owner, const simVector3& position,
                              const simVector3& direction);
    ~vxFlyingSite_wakeParticle() override;
    std::string getTypeName() const override { return "vxFlyingSite_wakeParticle"; }
    void advance(float ms);

    vxFlyingSite_water* water;
    const void* owner;
    simVector3 position;
    simVector3 velocity;  // units per second
    simVector3 direction;
    float startSizes[3] = {}, endSizes[3] = {}, sizes[3] = {};
    float age = 0;
    float life = 2000;
    float length = 65;
    float timeRate = 1.0f;
    float maximumAlpha = 255;
    bool frozen = false;
    std::function<void()> cleanUp;
};
