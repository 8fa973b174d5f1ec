#include "app/site/vxFlyingSite_water.h"

#include "app/site/vxCollisionObject.h"
#include "app/site/vxSiteFileReader.h"

bool vxFlyingSite_water::read(vxSiteFileReader& r) {
    uint8_t has = 0;
    if (!r.readByte(has)) return false;
    if (!has) return true;
    if (!r.readFloat3(waterPoint) || !r.readBlob(maskImage)) return false;
    if (!vxCollisionObject::isPlausible(waterPoint)) {
        r.fail();
        return false;
    }
    hasWater = true;
    waterPlane = simPlaneFromPointNormal(waterPoint, simVector3(0, 1, 0));
    return true;
}
