#pragma once
#include <string>

#include "engine/core/simSafeDeleteObject.h"
#include "platform/gfx/math/simVector.h"

class vxWeather;

// A column of rising air on the ground plane (y is 0). It joins the weather's thermal list when
// made and leaves it when deleted; it ages while the simulation runs and is queued for deletion
// when its life is over.
class vxWeather_thermal : public simSafeDeleteObject {
public:
    vxWeather_thermal(vxWeather* weather, const simVector3& position);
    ~vxWeather_thermal() override;
    std::string getTypeName() const override { return "vxWeather_thermal"; }

    // Ages the thermal by dt milliseconds (not while paused or held); queues it for deletion
    // once its life (the user's thermal duration x 3000 ms, when above 0) is over.
    void step(float dt);
    // The marker's opacity 0..255 at the thermal's age.
    float getFade() const;

    simVector3 position;
    float elapsed = 0;

private:
    vxWeather* weather;
};
