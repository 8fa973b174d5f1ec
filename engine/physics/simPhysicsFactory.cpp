#include "engine/physics/simPhysicsFactory.h"

#include "engine/physics/simDynamics.h"

void simCreatePhysicsSystem(float worldCFM, float worldERP, float jointCFM, float jointStopERP) {
    // The world publishes itself in g_services.physics; the application deletes it.
    new simDynamics(worldCFM, worldERP, jointCFM, jointStopERP);
}
