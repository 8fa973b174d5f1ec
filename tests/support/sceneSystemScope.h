#pragma once
#include "engine/core/simEngineServices.h"
#include "engine/scene/simSceneGraphicsLink.h"

// For its lifetime, a system factory that creates the scene with the graphics object, as the
// program's factory does. Tests and benchmarks that draw a scene without the program use it.
class sceneSystemScope : public simSystemFactory {
public:
    sceneSystemScope() : previous(g_services.factory) { g_services.factory = this; }
    ~sceneSystemScope() override { g_services.factory = previous; }
    void createScene() override { simCreateSceneSystem(); }

private:
    simSystemFactory* previous;
};
