/*
 * Keeps a thermal in its weather's list for as long as it exists, ages it, and derives its
 * marker's opacity from its age.
 */
#include "app/site/vxWeather_thermal.h"

#include <algorithm>

#include "app/site/vxWeather.h"

vxWeather_thermal::vxWeather_thermal(vxWeather* w, const simVector3& p) : position(p), weather(w) {
    position.y = 0;
    if (weather) weather->thermals.push_back(this);
}

vxWeather_thermal::~vxWeather_thermal() {
    if (!weather) return;
    auto& list = weather->thermals;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void vxWeather_thermal::step(float dt) {
    // Once queued, a thermal no longer ages and is not expired a second time.
    if (!weather || isQueued()) return;
    if (!weather->isPausedOrHeld()) elapsed += dt;
    float life = weather->userConditions.thermalDuration * 3000.0f;
    if (life > 0 && elapsed > life) weather->expireThermal(this);
}

// Fades in over the first second and out over the last. With a duration of 10 the life is 30000
// ms, so ages 500 and 29500 both give 127.5.
float vxWeather_thermal::getFade() const {
    float life = weather ? weather->userConditions.thermalDuration * 3000.0f : 0;
    float fade = 255;
    if (elapsed < 1000) fade = elapsed * 255 / 1000;
    if (elapsed > life - 1000) fade = 255 - (elapsed - (life - 1000)) / 1000 * 255;
    return std::clamp(fade, 0.0f, 255.0f);
}
