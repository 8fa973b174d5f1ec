// Cost of the default aircraft's step: its Lua flight model (wing panels, tail, drag, thrust,
// moving parts) plus the physics world's step, against the world's step alone with the same
// bodies and joints, while the aircraft flies level at full throttle. Prints microseconds per
// step for both and the ratio (with the flight model / world alone).
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/model/zarnModelFactory.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelScriptFunctions.h"
#include "app/model/zarnObject.h"
#include "engine/core/simApplication.h"
#include "engine/core/simScriptManager.h"
#include "engine/physics/simDynamics.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLoaders.h"
#include "platform/time/platformClock.h"
#include "platform/window/platformMessageBox.h"

namespace {

const int warmupSteps = 200, rounds = 9, stepsPerRound = 500;

class application : public simApplication {
public:
    application() : simApplication(simVersion(2, 0, 'n'), "ModelBench", nullptr, true, 100) {
        programFolder = CORVANE_PROGRAM_DIR;
    }
};

class spotHost : public zarnModelHost {
public:
    zarnModelSpot getModelStartPosition(int, int) override {
        zarnModelSpot s;
        s.position = simDynamicMath::vec3(0, 20000, 0);
        return s;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    platformMessageBox::installSink([](const platformMessageBox::request&) { return 1; });
    platformManualClock clock;
    platformScopedClock scope(&clock);
    simApplication::setProcessCommandLine("bench -SETTINGSPATH /tmp");
    application app;
    simDynamics* dynamics = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
    dynamics->setGravity(simDynamicMath::vec3(0, -980, 0));
    simScene* scene = new simScene();
    registerSceneLoaders();
    registerModelScriptFunctions();
    spotHost host;
    zarnModelHost::install(&host);
    g_scriptManager->runString("function getControl(pilot, name) if name == 'engine' then return 1 end return 0 end");

    zarnModelInfo info;
    info.selection.modelName = "pittsSpecial";
    zarnModelFactory factory;
    zarnObject* model = factory.createModel(info);
    if (!model) {
        std::printf("the default aircraft did not load\n");
        return 1;
    }
    model->simDynamicObject::setLinearVelocity(simDynamicMath::vec3(0, 0, 3000), false);

    auto run = [&](bool script) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < stepsPerRound; ++i) {
            clock.advanceMs(10);
            if (script) model->update();
            dynamics->update();
        }
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        return took.count() / stepsPerRound;
    };
    for (int i = 0; i < warmupSteps / stepsPerRound + 1; ++i) run(true);
    // Alternate the two so that the machine's load falls on both alike; the aircraft is put
    // back in level flight before each round.
    std::vector<double> withModel, worldAlone;
    for (int r = 0; r < rounds; ++r) {
        for (bool script : {true, false}) {
            model->setOrientation(0, 0);
            model->setPosition(0, 20000, 0, true);
            model->simDynamicObject::setLinearVelocity(simDynamicMath::vec3(0, 0, 3000), false);
            (script ? withModel : worldAlone).push_back(run(script));
        }
    }
    double ours = median(withModel), plain = median(worldAlone);
    std::printf("default aircraft step (flight model + world): %.1f us\n", ours);
    std::printf("world step alone, same bodies and joints:     %.1f us\n", plain);
    std::printf("ratio: %.2f\n", ours / plain);

    delete model;
    zarnModelHost::install(nullptr);
    delete scene;
    delete dynamics;
    return 0;
}
