#pragma once
#include "engine/core/simEngineServices.h"

// The program's systems, created where the application has not created its own: the
// simulator's graphics object, the scene drawn by it, the physics world and the sound back-end
// named by the options. installEngineSystems registers one in g_services.factory.
class zarnSystemFactory : public simSystemFactory {
public:
    void createGraphics() override;
    void createScene() override;
    void createPhysics(float worldCFM, float worldERP, float jointCFM, float jointStopERP) override;
    void createGui() override;
    void createManipulators() override;
    void createSound(const std::string& library) override;
};
