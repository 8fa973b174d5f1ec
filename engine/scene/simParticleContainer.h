#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "engine/core/simBoundingBox.h"

class simEffectsHeader;
class simParticle;
class simParticleType;
class simShaderEffect;
class simTexture;

// A group of live particles drawn with one texture, effect and blending: one draw call of the
// particle pass. It owns its particles (deleting it deletes them) and the bounds of every
// position they have reached.
class simParticleContainer {
public:
    simParticleContainer(simEffectsHeader* header, simTexture* texture, simShaderEffect* effect, bool glow,
                         bool motionBlur, bool planar);
    virtual ~simParticleContainer();

    // Appends every particle of the type, in list order.
    void getParticlesOfType(const simParticleType* type, std::vector<simParticle*>& out) const;
    // True when the texture is the live one the cache holds under the container's name; only
    // the cached object is read, never the container's own pointer.
    bool textureIsCurrent() const;
    // True when the container was made for this live texture (not a released one at the same address).
    bool holdsTexture(const simTexture* live) const;

    simEffectsHeader* header = nullptr;
    simTexture* texture = nullptr;        // not owned; compared with the cache before drawing
    uint64_t textureSerial = 0;           // the texture's serial, so a reloaded texture is told apart
    simShaderEffect* effect = nullptr;    // not owned
    std::string name;                     // the texture's resource name, or "no_texture"
    bool glow = false, motionBlur = false, planar = false;
    std::list<simParticle*> particles;    // owned
    simBoundingBox bounds;
};
