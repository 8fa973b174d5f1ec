// Cost of the default aircraft's step: its Lua flight model (wing panels, tail, drag, thrust,
// moving parts) plus the physics world's step, against the world's step alone with the same
// bodies and joints, while the aircraft flies level at full throttle. Prints microseconds per
// step for both and the ratio (with the flight model / world alone).
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/model/zarnModelFactory.h"
#include "app/model/zarnObject.h"
#include "bench/model/modelBenchWorld.h"

namespace {

const int warmupSteps = 200, rounds = 9, stepsPerRound = 500;

}  // namespace

int main() {
    modelBenchWorld world("ModelBench");
    platformManualClock& clock = world.clock;
    simDynamics* dynamics = world.dynamics;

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
    double ours = modelBenchWorld::median(withModel), plain = modelBenchWorld::median(worldAlone);
    std::printf("default aircraft step (flight model + world): %.1f us\n", ours);
    std::printf("world step alone, same bodies and joints:     %.1f us\n", plain);
    std::printf("ratio: %.2f\n", ours / plain);

    delete model;
    return 0;
}
