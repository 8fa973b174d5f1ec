/*
 * Makes a puff with random variations, then ages it in milliseconds until it marks itself deleted.
 * The constructor fixes the life and the two sizes, step moves the puff and blends between the
 * sizes, and drawnAlpha works from the same age and life. The puff never destroys itself: whoever
 * holds it has to act on the mark.
 */
#include "app/model/vxModelSmokeParticle.h"

#include <cmath>
#include <cstring>

#include "platform/random/platformRandom.h"

vxModelSmokeParticle::vxModelSmokeParticle(const void* owner, const float p[3], const float d[3], const float v[3],
                                           float minHeight, float life, float size, float opacity,
                                           const simColour& colour, const char* particleQuality)
    : owner(owner), colour(colour), opacity(opacity), minHeight(minHeight) {
    std::memcpy(position, p, sizeof(position));
    std::memcpy(velocity, v, sizeof(velocity));
    std::string quality = particleQuality ? particleQuality : "High";
    if (quality == "Medium") life *= 0.5f;
    else if (quality == "Low") life *= 0.25f;
    // The random factor is 0.50 to 1.00: a life of 2000 at "Low" becomes 500, then 250 to 500.
    this->life = life * float(50 + platformRandom::next() % 51) / 100.0f;
    startSize = size * float(500 + platformRandom::next() % 251) / 100.0f * 0.8f;
    currentSize = startSize;
    // The puff ends at 160 to 320 times size, after starting at 4 to 6 times.
    endSize = size * float(20000 + platformRandom::next() % 20001) / 100.0f * 0.8f;
    float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    stretch = length;
    // A zero direction stays zero instead of being divided by zero.
    for (int k = 0; k < 3; ++k) direction[k] = length > 0 ? d[k] / length : 0.0f;
    int frame = platformRandom::next() % 4;
    // The frames are quarters of the texture's second coordinate: frame 2 spans 0.5 to 0.75.
    float a = 64.0f * frame / 256.0f, b = 64.0f * (frame + 1) / 256.0f;
    const float frameCorners[4][2] = {{0, a}, {1, a}, {1, b}, {0, b}};
    int turn = platformRandom::next() % 4;
    for (int k = 0; k < 4; ++k) {
        corners[k][0] = frameCorners[(k + turn) % 4][0];
        // Starting at another corner turns the frame by quarter turns without changing its area.
        corners[k][1] = frameCorners[(k + turn) % 4][1];
    }
}

vxModelSmokeParticle::~vxModelSmokeParticle() {
    if (releaseCallback) releaseCallback(this);
}

void vxModelSmokeParticle::step(float dt, const float wind[3]) {
    if (externallyDriven) return;
    age += dt * timeScale;
    if (fadeAlpha <= 0 || age > life) deleted = true;
    for (int k = 0; k < 3; ++k) position[k] += (velocity[k] * 0.001f + wind[k] * 0.025f) * dt * timeScale;
    // A life of zero counts as fully grown, which avoids a division by zero.
    float t = life > 0 ? age / life : 1.0f;
    currentSize = startSize * (1 - t) + endSize * t;
    if (stretch > 1) stretch -= dt * 0.01f * timeScale;
    else stretch = 1;
    float slow = dt * timeScale;
    for (float& v : velocity) {
        // Each component loses 1 per scaled millisecond and stops at zero: with slow at 16, 5
        // becomes 0, not -11.
        if (v > 0) v = v > slow ? v - slow : 0.0f;
        else if (v < 0) v = v < -slow ? v + slow : 0.0f;
    }
}

int vxModelSmokeParticle::drawnAlpha() const {
    float f = age < 100 ? age / 100.0f : 1.0f;
    // The fade-out is a ramp from the end of the fade-in to the end of the life; a life of
    // 100 ms or less has no ramp and the puff stays at its full alpha.
    if (age > 100 && life > 100) f = 1 - (age - 100) / (life - 100);
    float d = opacity * 255 * f;
    // The negated test also turns NaN into 0, as well as the negative fade of a puff past its
    // life.
    if (!(d > 0)) d = 0;
    if (d > 255) d = 255;
    // With age 600, life 1100, opacity 1 and colour alpha 255, f is 0.5 and the result 127.
    return int(float(colour.alpha) / 255.0f * d);
}
