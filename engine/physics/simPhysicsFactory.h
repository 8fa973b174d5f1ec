#pragma once

// Creates the physics world (a simDynamics with the given constants); it registers itself in
// g_services.physics and the application deletes it. The program's system factory calls it.
void simCreatePhysicsSystem(float worldCFM, float worldERP, float jointCFM, float jointStopERP);
