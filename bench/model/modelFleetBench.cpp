// Cost of one fixed step with 1, 4 and 8 default aircraft: every model's update (controls,
// stopwatches, kinematics, its Lua flight model with a state query per step, failures and crash
// rules) plus the physics world's step, against the world's step alone with the same bodies and
// joints. Prints milliseconds per step for both, the ratio, and whether 8 models stay under the
// 2 ms budget of a 100 Hz step.
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/model/zarnModelFactory.h"
#include "app/model/zarnObject.h"
#include "bench/model/modelBenchWorld.h"

namespace {

const int rounds = 9, stepsPerRound = 300;

}  // namespace

int main() {
    modelBenchWorld world("ModelFleetBench");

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

        auto [o, p] = world.compare(models, 3000, rounds, stepsPerRound);
        std::printf("%6d  %18.3f ms  %8.3f ms  %5.2f\n", count, o, p, o / p);
        if (count == 8 && o >= 2.0) budgetKept = false;
    }
    std::printf("8 models within the 2 ms step budget: %s\n", budgetKept ? "yes" : "NO");

    for (zarnObject* m : models) delete m;
    return 0;
}
