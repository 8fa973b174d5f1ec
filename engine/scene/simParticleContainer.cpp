/*
 * Groups particles that share a texture, effect and flags, and deletes those still listed when the
 * group goes. Particles add and remove themselves through their own container pointer and
 * iterator, so the destructor has to cut that link first. The texture is recognised by address and
 * serial together, as an address can be used again after a release.
 */
#include "engine/scene/simParticleContainer.h"

#include <algorithm>

#include "engine/core/simResources.h"
#include "engine/scene/simEffectsHeader.h"
#include "engine/scene/simParticle.h"
#include "engine/scene/simTexture.h"

simParticleContainer::simParticleContainer(simEffectsHeader* owner, simTexture* t, simShaderEffect* e, bool g,
                                           bool m, bool p)
    : header(owner), texture(t), textureSerial(t ? t->serial : 0), effect(e), name(t ? t->getName() : std::string("no_texture")), glow(g),
      motionBlur(m), planar(p) {}

simParticleContainer::~simParticleContainer() {
    // A particle leaves its container in its destructor; take the list first.
    std::list<simParticle*> list;
    list.swap(particles);
    for (simParticle* particle : list) {
        // With the link cut, the particle's destructor skips its erase; its iterator now belongs
        // to the local list, which this loop is walking.
        particle->container = nullptr;
        delete particle;
    }
    if (header) {
        auto& all = header->containers;
        // Takes the container out of the header's list, which would otherwise keep a dangling
        // pointer.
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

void simParticleContainer::getParticlesOfType(const simParticleType* type, std::vector<simParticle*>& out) const {
    for (simParticle* particle : particles)
        if (particle->type == type) out.push_back(particle);
}

bool simParticleContainer::holdsTexture(const simTexture* live) const {
    return live && texture == live && textureSerial == live->serial;
}

bool simParticleContainer::textureIsCurrent() const {
    if (!texture || !g_resources) return false;
    return holdsTexture(dynamic_cast<const simTexture*>(g_resources->getResource(name, false)));
}
