/*
 * On deletion the clean-up callback runs first, before the water is told to forget the ripple;
 * either may be unset.
 */
#include "app/site/vxFlyingSite_waterRipple.h"

#include <algorithm>

#include "app/site/vxFlyingSite_water.h"

vxFlyingSite_waterRipple::vxFlyingSite_waterRipple(vxFlyingSite_water* w, const void* o, const simVector3& p, float s,
                                                   float g)
    : water(w), owner(o), position(p), size(s), growth(g) {}

vxFlyingSite_waterRipple::~vxFlyingSite_waterRipple() {
    if (cleanUp) cleanUp();
    if (water) water->forgetRipple(this);
}
