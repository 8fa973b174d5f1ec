#pragma once
#include <functional>
#include <string>

#include "engine/core/simColour.h"

// One smoke puff: a short-lived camera-facing streak that drifts with its own velocity and the
// wind, grows from its start size to its end size over its life and fades in over its first
// 100 ms. Its random life, sizes and texture frame are drawn when it is made.
class vxModelSmokeParticle {
public:
    // particleQuality: "High", "Medium" (half the life) or "Low" (a quarter).
    vxModelSmokeParticle(const void* owner, const float position[3], const float direction[3], const float velocity[3],
                         float minHeight, float life, float size, float opacity, const simColour& colour,
                         const char* particleQuality = "High");
    virtual ~vxModelSmokeParticle();
    std::string getTypeName() const { return "vxModelSmokeParticle"; }

    // One fixed step of dt ms with the wind (metres per second); marks the puff for deletion when
    // its life is over.
    void step(float dt, const float wind[3]);
    // The alpha (0..255) its vertices are drawn with.
    int drawnAlpha() const;

    const void* owner = nullptr;
    simColour colour;
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float stretch = 1;
    float currentSize = 0, startSize = 0, endSize = 0;
    float age = 0, life = 0;
    float fadeAlpha = 255;
    float opacity = 1;
    float minHeight = 0;
    float timeScale = 1;
    unsigned char externallyDriven = 0;
    float corners[4][2] = {};
    bool deleted = false;
    std::function<void(vxModelSmokeParticle*)> releaseCallback;
};
