// The cost of streamers: the fixed step of 8 default aircraft flying level (each model's update
// with its Lua flight model, the streamers' positions stored around the physics world's step,
// and their simulation) with 3 streamers of 2000 units (8 elements) on every model, against the
// same step without streamers, in alternating rounds of the same run (and with the streamer-cutting
// competition's default length, 1000 units, 4 elements, apart); and the ribbons' mesh
// rebuild of one frame against that plain step. The streamers are made the way the program makes
// them, through the model's streamer records and the program's streamer system. Prints
// microseconds and the ratios.
#include <cstdio>
#include <vector>

#include "app/competition/vxStreamer.h"
#include "app/competition/vxStreamerProgram.h"
#include "app/core/zarnApplicationServices.h"
#include "app/model/zarnModelFactory.h"
#include "app/model/zarnObject.h"
#include "engine/core/simApplication.h"
#include "bench/model/modelBenchWorld.h"

namespace {

const int rounds = 9, stepsPerRound = 300, warmupSteps = 100;

void giveStreamers(const std::vector<zarnObject*>& models, bool on, float length = 2000) {
    for (zarnObject* m : models) {
        if (on) {
            for (auto& s : m->streamers) s.length = length;
            g_zarnServices.createStreamers(*m);
        } else {
            g_zarnServices.removeStreamers(*m);
        }
    }
    // Removed streamers go at the frame's end.
    g_application->deletePendingObjects();
}

}  // namespace

int main() {
    modelBenchWorld world("StreamerBench");
    vxStreamerProgram::install();
    vxStreamerProgram::create();
    vxStreamerManager* manager = vxStreamerManager::current();

    zarnModelFactory factory;
    std::vector<zarnObject*> models;
    for (int i = 0; i < 8; ++i) {
        zarnModelInfo info;
        info.selection.modelName = "pittsSpecial";
        info.index = i;
        info.spotIndex = i;
        zarnObject* model = factory.createModel(info);
        if (!model) {
            std::printf("the default aircraft did not load\n");
            return 1;
        }
        models.push_back(model);
    }

    // The program's fixed step as the streamers join it: their positions stored before and after
    // the world's step, their simulation after it.
    auto step = [&] {
        world.clock.advanceMs(10);
        for (zarnObject* m : models) m->update();
        g_zarnServices.beforePhysicsStep();
        world.dynamics->update();
        g_zarnServices.afterPhysicsStep();
        manager->simulate();
    };
    auto microsecondsPer = [&](int n, auto&& f) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) f();
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        return took.count() / n;
    };

    std::vector<double> with, without, mesh, shortOnes;
    size_t elements = 0;
    for (int r = 0; r <= rounds; ++r) {
        for (bool streamers : {true, false}) {
            modelBenchWorld::level(models, 3000);
            giveStreamers(models, streamers);
            for (int i = 0; i < warmupSteps; ++i) step();
            const double us = microsecondsPer(stepsPerRound, step);
            if (streamers) {
                elements = 0;
                for (vxStreamer* s : manager->streamers) elements += s->elements.size();
                const double m = microsecondsPer(stepsPerRound, [&] {
                    for (vxStreamer* s : manager->streamers) s->buildMesh();
                });
                if (r > 0) mesh.push_back(m);
            }
            // The first round warms the caches and is not counted.
            if (r > 0) (streamers ? with : without).push_back(us);
            giveStreamers(models, false);
        }
        // The streamer-cutting competition's default length, 1000 units (4 elements).
        modelBenchWorld::level(models, 3000);
        giveStreamers(models, true, 1000);
        for (int i = 0; i < warmupSteps; ++i) step();
        const double us = microsecondsPer(stepsPerRound, step);
        if (r > 0) shortOnes.push_back(us);
        giveStreamers(models, false);
    }
    const double w = modelBenchWorld::median(with), wo = modelBenchWorld::median(without),
                 m = modelBenchWorld::median(mesh), s = modelBenchWorld::median(shortOnes);
    std::printf("streamers: medians of %d rounds of %d steps, 8 default aircraft, %zu streamers, %zu elements\n",
                rounds, stepsPerRound, size_t(24), elements);
    std::printf("%-34s %10.2f us\n", "fixed step with streamers", w);
    std::printf("%-34s %10.2f us\n", "fixed step without streamers", wo);
    std::printf("%-34s %10.2f   (target <= 1.5)\n", "ratio", w / wo);
    std::printf("%-34s %10.2f us   (ratio %.2f)\n", "with 1000-unit streamers (4 el.)", s, s / wo);
    std::printf("%-34s %10.2f us   (%.2f of a plain step)\n", "mesh rebuild of 24 streamers", m, m / wo);

    vxStreamerProgram::destroy();
    for (zarnObject* model : models) delete model;
    return 0;
}
