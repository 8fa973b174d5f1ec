/*
 * Lets scripts create particles: the arguments are unpacked, the type is looked up in the resource
 * cache and createParticle() does the rest.
 */
#include "engine/scene/simParticleScriptFunctions.h"

#include <string>

#include "engine/core/simResources.h"
#include "engine/core/simScriptFunction.h"
#include "engine/scene/simParticle.h"
#include "engine/scene/simParticleType.h"

namespace {

int createParticleFunction(lua_State* L) {
    simScriptArguments args(L);
    std::string typeName = args.getString(0);
    simVector3 position, velocity;
    args.getVector(1, position.x, position.y, position.z);
    args.getVector(4, velocity.x, velocity.y, velocity.z);
    // The type must have been loaded already; the function does not load it.
    simParticleType* type =
        g_resources ? dynamic_cast<simParticleType*>(g_resources->getResource(typeName, false)) : nullptr;
    // A name that is not cached, or that belongs to another kind of resource, arrives here as null
    // and is left to createParticle() to handle.
    createParticle(type, position, velocity);
    return 0;
}

// The 7 matches the indices read above: the name at 0, the position at 1 to 3 and the velocity at
// 4 to 6.
const simScriptFunction particleFunctions[] = {
    {"createParticle", &createParticleFunction, 7},
};

}  // namespace

void registerParticleScriptFunctions() { simRegisterScriptFunctions(particleFunctions); }
