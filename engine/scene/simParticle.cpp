/*
 * Creates single particles, moves and ages them, and takes them out of their containers when they
 * die. createParticle() checks the surroundings and the type; the constructor then counts the
 * particle in the effects header and joins the container for its first texture and flags. Each
 * update ages the particle, changes its container when its texture changes, and only then moves
 * it. The container pointer and the list iterator belong together and must change together.
 */
#include "engine/scene/simParticle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simApplication.h"
#include "engine/core/utils.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/simEffectsHeader.h"
#include "engine/scene/simParticleContainer.h"
#include "engine/scene/simParticleType.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simTexture.h"
#include "platform/random/platformRandom.h"
#include "platform/time/platformClock.h"

namespace {

// The random part of a lifetime: from -spread up to 0. The spread is truncated to whole
// milliseconds for the draw; a spread below one millisecond (or not a number) draws nothing,
// so the modulo never sees zero or less.
float randomLifetimeOffset(float spread) {
    if (!(spread > 0)) return 0;
    // The cap keeps the conversion to a whole number in range. A spread of 250 gives modulus 251,
    // a draw of 0 to 250 and so an offset of -250 to 0.
    double limited = std::min(static_cast<double>(spread), 1.0e9);
    long long modulus = static_cast<long long>(1.0 + limited);
    if (modulus < 1) return 0;
    return static_cast<float>(-limited + static_cast<double>(platformRandom::next() % modulus));
}

}  // namespace

simParticle* createParticle(simParticleType* type, const simVector3& position, const simVector3& velocity) {
    if (!g_graphics || !g_scene || !g_scene->effectsHeader) return nullptr;
    if (g_scene->effectsHeader->liveCount > g_scene->effectsHeader->capacity) return nullptr;
    if (!type) {
        reportSeriousError("createParticle - no type supplied");
        return nullptr;
    }
    return new simParticle(type, position, velocity);
}

simParticle::simParticle(simParticleType* t, const simVector3& p, const simVector3& v)
    : simUpdateObject(true), simSafeDeleteObject(), type(t) {
    // Kept for the particle's whole life, so the destructor lowers the same counter that was
    // raised here, even if g_scene has changed since.
    header = g_scene ? g_scene->effectsHeader : nullptr;
    if (header) header->liveCount++;
    ownColour.set(0, 0, 0, 0);
    position = previousPosition = drawPosition = p;
    velocity = v;
    birthTime = static_cast<float>(platformClock::milliseconds());
    randomValue = platformRandom::next();
    if (!type) return;
    float r = randomLifetimeOffset(type->randomTiming);
    // The last keyframe ends the life: at 2000 ms with a spread of 250 it lasts 1750 to 2000 ms.
    // Without keyframes lifetime stays 0, which update() takes as endless.
    if (!type->frames.empty() && type->frames.back().time > 0) lifetime = type->frames.back().time + r;
    alterContainer(type->getTexture(0), type->effect, type->glow, type->motionBlur, type->planar);
    if (type->gravity) acceleration = simVector3(0, -0.0003f, 0);
}

simParticle::~simParticle() {
    // Called first, while the particle is still counted and still in its container.
    if (onDestroy) onDestroy(this);
    if (header) header->liveCount--;
    _leaveContainer();
}

void simParticle::_leaveContainer() {
    if (container) container->particles.erase(slot);
    container = nullptr;
}

void simParticle::alterContainer(simTexture* texture, simShaderEffect* effect, bool glow, bool motionBlur,
                                 bool planar) {
    // Done before the search, so when no container is found the particle belongs to none.
    _leaveContainer();
    container = header ? header->findContainer(texture, effect, glow, motionBlur, planar) : nullptr;
    if (!container) {
        reportSeriousError("simParticle::alterContainer - no container found");
        return;
    }
    // A list iterator stays valid while other particles come and go, so leaving needs no search.
    slot = container->particles.insert(container->particles.end(), this);
}

void simParticle::update() {
    updateDeltaTime();
    if ((g_application && g_application->isPausedOrHeld()) || frozen || isQueued()) return;
    float dt = static_cast<float>(getDeltaTime());
    double rate = g_application ? g_application->getFixedStepRate() : 100.0;
    if (!(rate > 0)) rate = 100.0;
    // Age grows by the nominal step, 10 ms at a rate of 100 and speed 1, while the movement below
    // uses the measured time.
    age += static_cast<float>(1000.0 / rate) * speed;
    // The followed vector is read at each active update, so it must outlive the particle or be
    // unset first.
    if (follow) position = *follow;
    if (lifetime > 0 && age > lifetime) {
        if (!type || !type->loop) {
            safeDelete();
            return;
        }
        // Only the age restarts; position and velocity carry on.
        age = 0;
    }
    // Frame switching spreads the textures over the lifetime; a particle that never ages out
    // (lifetime 0) keeps its first texture.
    if (type && type->textures.size() >= 2 && lifetime > 0 && container) {
        int last = static_cast<int>(type->textures.size()) - 1;
        float scaled = age * (static_cast<float>(type->textures.size()) / lifetime);
        // With 4 textures and a lifetime of 2000, age 1200 scales to 2.4 and picks index 2. At age
        // 2000 the result is 4, beyond the list, so the last index, 3, is used.
        int index = scaled >= 0 && scaled <= static_cast<float>(last) ? static_cast<int>(scaled) : last;
        simTexture* wanted = type->getTexture(index);
        bool same = wanted ? container->holdsTexture(wanted) : container->texture == nullptr;
        if (!same)
            alterContainer(wanted, type->effect, type->glow, type->motionBlur, type->planar);
    }
    previousPosition = position;
    position += velocity * (dt * speed);
    velocity += acceleration * (dt * speed);
    // Drag acts only on particles without acceleration: a step of 10 ms keeps 99 percent of the
    // velocity.
    if (acceleration == simVector3(0, 0, 0)) {
        velocity *= (1 - dt * 0.001f);
        secondVelocity *= (1 - dt * 0.001f);
    }
    if (container) container->bounds.addPoint(position);
}
