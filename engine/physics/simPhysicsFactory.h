#pragma once

// Lets the engine create the physics world when the application has made none: fills
// g_engineFactories.createPhysics with the construction of a simDynamics.
void simInstallPhysicsFactory();
