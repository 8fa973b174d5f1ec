#pragma once

// The particle system's script function "createParticle" (type name, position x, y, z,
// velocity x, y, z): makes one particle of a cached type and returns no values. Registered
// with the script host when the particle system is created.
void registerParticleScriptFunctions();
