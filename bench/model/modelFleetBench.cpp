// Cost of one fixed step with 1, 4 and 8 default aircraft: every model's update (controls,
// stopwatches, kinematics, its Lua flight model with a state query per step, failures and crash
// rules) plus the physics world's step, against the world's step alone with the same bodies and
// joints. Prints milliseconds per step for both, the ratio, and whether 8 models stay under the
// 2 ms budget of a 100 Hz step.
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

const int rounds = 9, stepsPerRound = 300;

class application : public simApplication {
public:
    application() : simApplication(simVersion(2, 0, 'n'), "ModelFleetBench", nullptr, true, 100) {
        programFolder = CORVANE_PROGRAM_DIR;
    }
};

// Start spots 20 m apart, 200 m up.
class spotHost : public zarnModelHost {
public:
    zarnModelSpot getModelStartPosition(int, int spot) override {
        zarnModelSpot s;
        s.position = simDynamicMath::vec3(float(spot * 2000), 20000, 0);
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

    zarnModelFactory factory;
    std::vector<zarnObject*> models;
    bool budgetKept = true;
    std::printf("models  step (models + world)  world alone  ratio\n");
    for (int count : {1, 4, 8}) {
        while (int(models.size()) < count) {
            zarnModelInfo info;
            info.selection.modelName = "pittsSpecial";
            info.index = int(models.size());
            info.spotIndex = info.index;
            zarnObject* model = factory.createModel(info);
            if (!model) {
                std::printf("the default aircraft did not load\n");
                return 1;
            }
            models.push_back(model);
        }
        // Each step the flight model asks for its state, as real model scripts do.
        if (count == 1)
            g_scriptManager->runString(
                "local t = objectType['pittsSpecial']\nlocal flight = t.update\n"
                "t.update = function(index, dt) object_getState(index) flight(index, dt) end");

        auto level = [&]() {
            for (size_t i = 0; i < models.size(); ++i) {
                models[i]->setOrientation(0, 0);
                models[i]->setPosition(float(i * 2000), 20000, 0, true);
                models[i]->simDynamicObject::setLinearVelocity(simDynamicMath::vec3(0, 0, 3000), false);
            }
        };
        auto run = [&](bool withModels) {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < stepsPerRound; ++i) {
                clock.advanceMs(10);
                if (withModels)
                    for (zarnObject* m : models) m->update();
                dynamics->update();
            }
            std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            return took.count() / stepsPerRound;
        };
        level();
        run(true);  // warm-up
        std::vector<double> ours, plain;
        for (int r = 0; r < rounds; ++r)
            for (bool withModels : {true, false}) {
                level();
                (withModels ? ours : plain).push_back(run(withModels));
            }
        double o = median(ours), p = median(plain);
        std::printf("%6d  %18.3f ms  %8.3f ms  %5.2f\n", count, o, p, o / p);
        if (count == 8 && o >= 2.0) budgetKept = false;
    }
    std::printf("8 models within the 2 ms step budget: %s\n", budgetKept ? "yes" : "NO");

    for (zarnObject* m : models) delete m;
    zarnModelHost::install(nullptr);
    delete scene;
    delete dynamics;
    return 0;
}
