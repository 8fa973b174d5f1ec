#include "app/core/zarnSystemFactory.h"

#include "engine/physics/simPhysicsFactory.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/render/simGraphics.h"
#include "engine/scene/manipulatorManager.h"
#include "engine/scene/simSceneGraphicsLink.h"
#include "engine/sound/simSoundFactory.h"

void zarnSystemFactory::createGraphics() { simCreateDefaultGraphics(); }

void zarnSystemFactory::createScene() { simCreateSceneSystem(); }

void zarnSystemFactory::createPhysics(float worldCFM, float worldERP, float jointCFM, float jointStopERP) {
    simCreatePhysicsSystem(worldCFM, worldERP, jointCFM, jointStopERP);
}

void zarnSystemFactory::createGui() { simCreateGuiSystem(); }

void zarnSystemFactory::createManipulators() { new manipulatorManager(); }

void zarnSystemFactory::createSound(const std::string& library) { simCreateSoundSystem(library, nullptr); }
