/*
 * Owns the smoke puffs in order of arrival; step and removeParticlesOf mark puffs and _purge
 * destroys the marked ones, so a pointer answered by add may be gone after a later call.
 */
#include "app/model/vxModelSmokeList.h"

#include <algorithm>

vxModelSmokeParticle* vxModelSmokeList::add(std::unique_ptr<vxModelSmokeParticle> puff) {
    if (!puff || particleQuality == "Disabled") return nullptr;
    puffs.push_back(std::move(puff));
    // The 501st puff pushes out the front one, never itself.
    if (puffs.size() > maximumPuffs) puffs.erase(puffs.begin());
    return puffs.back().get();
}

void vxModelSmokeList::step(float dt, const float wind[3]) {
    for (auto& puff : puffs) puff->step(dt, wind);
    _purge();
}

void vxModelSmokeList::removeParticlesOf(const void* owner) {
    for (auto& puff : puffs)
        if (puff->owner == owner) puff->deleted = true;
    _purge();
}

void vxModelSmokeList::_purge() {
    // remove_if keeps the order, so the front stays the oldest.
    puffs.erase(std::remove_if(puffs.begin(), puffs.end(), [](const auto& p) { return p->deleted; }), puffs.end());
}

vxModelSmokeList& vxModelSmokeList::current() {
    static vxModelSmokeList list;
    return list;
}
