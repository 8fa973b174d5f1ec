#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/model/vxModelSmokeParticle.h"

// The smoke puffs alive in the world: at most 500, the oldest pushed out first, stepped every
// fixed step and removed when their life is over or their owner goes.
class vxModelSmokeList {
public:
    static constexpr size_t maximumPuffs = 500;

    // Takes the puff and answers it, or answers none (the puff is destroyed) when particles are
    // disabled.
    vxModelSmokeParticle* add(std::unique_ptr<vxModelSmokeParticle> puff);
    void step(float dt, const float wind[3]);
    void removeParticlesOf(const void* owner);
    void clear() { puffs.clear(); }

    const std::vector<std::unique_ptr<vxModelSmokeParticle>>& getPuffs() const { return puffs; }
    std::string particleQuality = "High";

    // The list the models emit into.
    static vxModelSmokeList& current();

private:
    void _purge();
    std::vector<std::unique_ptr<vxModelSmokeParticle>> puffs;
};
