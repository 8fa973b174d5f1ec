/*
 * Sets up one wake strip with random sizes, ages and moves it in advance, and takes it off the
 * water's list when it is destroyed.
 */
#include "app/site/vxFlyingSite_wakeParticle.h"

#include <cmath>

#include "app/site/vxFlyingSite_water.h"
#include "platform/random/platformRandom.h"

namespace {
float randomBetween(float low, float high) {
    return low + (high - low) * static_cast<float>(platformRandom::next() % 1001) / 1000.0f;
}
}  // namespace

vxFlyingSite_wakeParticle::vxFlyingSite_wakeParticle(vxFlyingSite_water* w, const void* o, const simVector3& p,
                                                     const simVector3& d)
    : water(w), owner(o), position(p) {
    simVector3 flat(d.x, 0, d.z);
    float l = simVec3Length(flat);
    // A direction without a horizontal part would divide by zero, so +z stands in.
    direction = l > 0 ? flat / l : simVector3(0, 0, 1);
    for (float& s : startSizes) s = randomBetween(10, 12);
    for (float& s : endSizes) s = randomBetween(25, 40);
    // Drawing a number without using it still moves the random sequence on, which changes what
    // later draws get.
    platformRandom::next();
    for (int i = 0; i < 3; ++i) sizes[i] = startSizes[i];
}

vxFlyingSite_wakeParticle::~vxFlyingSite_wakeParticle() {
    if (cleanUp) cleanUp();
    if (water) water->forgetWake(this);
}

void vxFlyingSite_wakeParticle::advance(float ms) {
    if (frozen) return;
    age += ms * timeRate;
    position += velocity * (0.001f * ms * timeRate);
    // A life of 0 counts as over, giving the end sizes at once.
    float t = life > 0 ? std::min(1.0f, age / life) : 1.0f;
    for (int i = 0; i < 3; ++i) sizes[i] = startSizes[i] * (1 - t) + endSizes[i] * t;
}
