#pragma once
#include <string>

#include "platform/gfx/math/simPlane.h"
#include "platform/gfx/math/simVector.h"

class vxSiteFileReader;

// The flying site's water as the site file describes it: whether there is water, a point on
// its surface (its y is the water level), the horizontal plane through that point and the
// water-mask image held in memory. Drawing, ripples and splashes build on these.
class vxFlyingSite_water {
public:
    static constexpr const char* maskTextureName = "vxFlyingSite_water_waterMaskTexture";

    // The water block: u8 has-water; when set, float3 point, int32 size and the mask image.
    bool read(vxSiteFileReader& reader);

    bool hasWater = false;
    simVector3 waterPoint;
    simPlane waterPlane;
    std::string maskImage;
};
