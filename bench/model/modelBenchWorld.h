#pragma once
// The world the model benchmarks fly in: message boxes answered at once, the settings in /tmp, a
// manual clock, an application with the staged program folder, a physics world with gravity, a
// scene, the model script functions, start spots 20 m apart at 200 m and full throttle on every
// pilot's engine.
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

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

class modelBenchWorld {
    // Set before the application exists.
    struct processSetup {
        processSetup() {
            platformMessageBox::installSink([](const platformMessageBox::request&) { return 1; });
            simApplication::setProcessCommandLine("bench -SETTINGSPATH /tmp");
        }
    };
    class application : public simApplication {
    public:
        explicit application(const char* name) : simApplication(simVersion(2, 0, 'n'), name, nullptr, true, 100) {
            programFolder = CORVANE_PROGRAM_DIR;
        }
    };
    // Start spots 20 m apart, 200 m up; a model without a chosen spot (-1) takes the first.
    class spotHost : public zarnModelHost {
    public:
        zarnModelSpot getModelStartPosition(int, int spot) override {
            zarnModelSpot s;
            s.position = simDynamicMath::vec3(float(std::max(spot, 0) * 2000), 20000, 0);
            return s;
        }
    };

    processSetup setup;

public:
    platformManualClock clock;

private:
    platformScopedClock scope{&clock};
    application app;

public:
    simDynamics* const dynamics = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
    simScene* const scene = new simScene();

private:
    spotHost host;

public:
    explicit modelBenchWorld(const char* applicationName) : app(applicationName) {
        dynamics->setGravity(simDynamicMath::vec3(0, -980, 0));
        registerSceneLoaders();
        registerModelScriptFunctions();
        zarnModelHost::install(&host);
        g_scriptManager->runString("function getControl(pilot, name) if pilot == 0 and name == 'engine' then return 1 end return 0 end");
    }
    ~modelBenchWorld() {
        zarnModelHost::install(nullptr);
        delete scene;
        delete dynamics;
    }
    modelBenchWorld(const modelBenchWorld&) = delete;
    modelBenchWorld& operator=(const modelBenchWorld&) = delete;

    // Every model level at 200 m, 20 m apart, flying ahead at the speed (cm/s).
    static void level(const std::vector<zarnObject*>& models, float speed) {
        for (size_t i = 0; i < models.size(); ++i) {
            models[i]->setOrientation(0, 0);
            models[i]->setPosition(float(i * 2000), 20000, 0, true);
            models[i]->simDynamicObject::setLinearVelocity(simDynamicMath::vec3(0, 0, speed), false);
        }
    }
    // Milliseconds per fixed step over the steps: the models' updates (when asked) and the
    // world's step.
    double stepCost(const std::vector<zarnObject*>& models, bool withModels, int steps) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i) {
            clock.advanceMs(10);
            if (withModels)
                for (zarnObject* m : models) m->update();
            dynamics->update();
        }
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        return took.count() / steps;
    }
    // After a warm-up, alternating rounds of the models with the world and of the world alone,
    // each from the level start: the medians (models + world, world alone), ms per step.
    std::pair<double, double> compare(const std::vector<zarnObject*>& models, float speed, int rounds, int steps) {
        level(models, speed);
        stepCost(models, true, steps);
        std::vector<double> ours, plain;
        for (int r = 0; r < rounds; ++r)
            for (bool withModels : {true, false}) {
                level(models, speed);
                (withModels ? ours : plain).push_back(stepCost(models, withModels, steps));
            }
        return {median(ours), median(plain)};
    }

    // The middle of the rounds' figures.
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};
