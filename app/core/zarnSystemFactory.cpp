#include "app/core/zarnSystemFactory.h"

#include "app/core/zarnGraphics.h"

#include "engine/physics/simPhysicsFactory.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/manipulatorManager.h"
#include "engine/scene/simSceneGraphicsLink.h"
#include "engine/sound/simSoundFactory.h"

// The simulator's own graphics object, whose frame hooks draw the flying site, the models' extras
// and the smoke.
void zarnSystemFactory::createGraphics() { new zarnGraphics(); }

void zarnSystemFactory::createScene() { simCreateSceneSystem(); }

void zarnSystemFactory::createPhysics(float worldCFM, float worldERP, float jointCFM, float jointStopERP) {
    simCreatePhysicsSystem(worldCFM, worldERP, jointCFM, jointStopERP);
}

void zarnSystemFactory::createGui() { simCreateGuiSystem(); }

void zarnSystemFactory::createManipulators() { new manipulatorManager(); }

void zarnSystemFactory::createSound(const std::string& library) { simCreateSoundSystem(library, nullptr); }
