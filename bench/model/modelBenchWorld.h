#pragma once
// The world the model benchmarks fly in: message boxes answered at once, the settings in /tmp, a
// manual clock, an application with the staged program folder, a physics world with gravity, a
// scene, the model script functions, start spots 20 m apart at 200 m and full throttle on every
// pilot's engine.
#include <algorithm>
#include <vector>

#include "app/model/zarnModelHost.h"
#include "app/model/zarnModelScriptFunctions.h"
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
        g_scriptManager->runString("function getControl(pilot, name) if name == 'engine' then return 1 end return 0 end");
    }
    ~modelBenchWorld() {
        zarnModelHost::install(nullptr);
        delete scene;
        delete dynamics;
    }
    modelBenchWorld(const modelBenchWorld&) = delete;
    modelBenchWorld& operator=(const modelBenchWorld&) = delete;

    // The middle of the rounds' figures.
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};
