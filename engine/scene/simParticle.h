#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "engine/core/simColour.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simUpdateObject.h"
#include "platform/gfx/math/simMatrix.h"

class simEffectsHeader;
class simParticleContainer;
class simParticleType;
class simShaderEffect;
class simTexture;

// One live particle of a type: moves every fixed step as an update object, ages, keeps
// itself in the container that matches its texture and flags, and queues its own deletion at
// the end of its life (or starts again, for a looping type). The creator may set the public
// fields after creation.
class simParticle : public simUpdateObject, public simSafeDeleteObject {
public:
    simParticle(simParticleType* type, const simVector3& position, const simVector3& velocity);
    ~simParticle() override;
    void update() override;
    std::string getTypeName() const override { return "simParticle"; }

    // Leaves the current container and joins the one the effects header finds for these values.
    void alterContainer(simTexture* texture, simShaderEffect* effect, bool glow, bool motionBlur, bool planar);

    simParticleType* type = nullptr;
    simParticleContainer* container = nullptr;
    int randomValue = 0;
    simColour ownColour;
    bool useOwnColour = false;
    float alphaFactor = 1;
    simVector3 position, previousPosition, drawPosition;
    uint32_t colour = 0xFFFFFFFFu;
    simVector3 velocity, secondVelocity, acceleration;
    const simVector3* follow = nullptr;
    float size = 0;
    float sizeMultiplier = 1;
    bool useSizeMultiplier = false;
    float floorHeight = 0;
    bool clampAtFloor = false;
    bool useSecondVelocity = false;
    simMatrix transform;
    float birthTime = 0;
    float age = 0;
    float lifetime = 0;
    float speed = 1;
    bool frozen = false;
    void (*onDestroy)(simParticle* particle) = nullptr;

private:
    void _leaveContainer();

    simEffectsHeader* header = nullptr;
    std::list<simParticle*>::iterator slot;  // this particle's entry in its container's list
};

// Creates one particle of the type at the position with the velocity (units per millisecond).
// Null without a graphics object, a scene or its effects header, or while the effects
// header's live count is above its capacity; a null type is a serious error.
simParticle* createParticle(simParticleType* type, const simVector3& position, const simVector3& velocity);
