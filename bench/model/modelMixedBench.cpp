// Cost of one fixed step with 8 mixed models, two of each kind (the default aircraft, the
// glider, the helicopter and the boat): every model's update with its Lua flight model plus the
// physics world's step, against the world's step alone with the same bodies and joints. Prints
// milliseconds per step for both, the ratio, and whether the step stays under the 2 ms budget
// of a 100 Hz step.
#include <cstdio>
#include <vector>

#include "app/model/zarnModelFactory.h"
#include "app/model/zarnObject.h"
#include "bench/model/modelBenchWorld.h"

namespace {

const int rounds = 9, stepsPerRound = 300;

}  // namespace

int main() {
    modelBenchWorld world("ModelMixedBench");

    struct kind {
        const char* name;
        int category;
    } kinds[] = {{"pittsSpecial", 1}, {"skylarkGlider", 2}, {"kestrelHeli", 0}, {"otterBoat", 3}};
    zarnModelFactory factory;
    std::vector<zarnObject*> models;
    for (int i = 0; i < 8; ++i) {
        zarnModelInfo info;
        info.selection.modelName = kinds[i % 4].name;
        info.category = kinds[i % 4].category;
        info.index = i;
        info.spotIndex = i;
        zarnObject* model = factory.createModel(info);
        if (!model) {
            std::printf("%s did not load\n", kinds[i % 4].name);
            return 1;
        }
        models.push_back(model);
    }
    auto [o, p] = world.compare(models, 1500, rounds, stepsPerRound);
    std::printf("8 mixed models  step (models + world)  world alone  ratio\n");
    std::printf("                %18.3f ms  %8.3f ms  %5.2f\n", o, p, o / p);
    std::printf("8 mixed models within the 2 ms step budget: %s\n", o < 2.0 ? "yes" : "NO");

    for (zarnObject* m : models) delete m;
    return 0;
}
