#include "engine/physics/simPhysicsFactory.h"

#include "engine/core/simEngineServices.h"
#include "engine/physics/simDynamics.h"

void simInstallPhysicsFactory() {
    g_engineFactories.createPhysics = [](float worldCFM, float worldERP, float jointCFM, float jointStopERP) {
        // The world publishes itself in g_services.physics; the application deletes it.
        new simDynamics(worldCFM, worldERP, jointCFM, jointStopERP);
    };
}
