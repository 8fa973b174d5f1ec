// The flying site's per-step costs against plain baselines measured in the same run:
//  - one weather step (two sources, three thermals, four wind areas) against one source's
//    plain drift step;
//  - 1000 wind queries over the site (wind areas and thermals) against 1000 queries at the
//    origin (the cached wind alone);
//  - one world step of a box resting on the site's height-map ground (61 x 61 cells, 600 m)
//    against the same box on a plain ODE plane.
// Prints the best of several rounds for each (the machine is shared) and the ratio.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather.h"
#include "app/site/vxWeather_thermal.h"
#include "engine/physics/simDynamicObject.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/physics/simDynamics.h"
#include "platform/random/platformRandom.h"
#include "tools/siteWriter/vxfSiteDescription.h"

namespace {

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class F>
double bestNanoseconds(int rounds, int calls, F&& f) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        double start = secondsNow();
        for (int i = 0; i < calls; ++i) f();
        best = std::min(best, (secondsNow() - start) / calls * 1e9);
    }
    return best;
}

class host : public vxSiteHost {
public:
    vxWeather* getWeather() override { return weather; }
    vxWeather* weather = nullptr;
};

std::vector<vxTriangle> square(float x, float z, float half) {
    simVector3 a(x - half, 0, z - half), b(x + half, 0, z - half), c(x + half, 0, z + half), d(x - half, 0, z + half);
    return {vxTriangle(a, d, c, -1), vxTriangle(a, c, b, -1)};
}

class benchObject : public simDynamicObject {
public:
    benchObject() : simDynamicObject(true) {}
    std::string getTypeName() const override { return "benchObject"; }
    void onBreak() override {}
};

class plane : public simDynamicReactionObject {
public:
    plane() : simDynamicReactionObject(1, 0, 0) {
        float friction[2] = {0.3f, 0.3f};
        material.reset(g_dynamics->createMaterial(friction, 0, 0.0001f, 0.5f, 0.35f));
        geom = dCreatePlane(g_dynamics->getSpace(), 0, 1, 0, 0);
        dGeomSetData(geom, this);
    }
    ~plane() override { dGeomDestroy(geom); }
    simDynamicMaterial* getMaterial(const simDynamicMath::vec3&, dGeomID, dGeomID) override { return material.get(); }
    dGeomID geom;
    std::unique_ptr<simDynamicMaterial> material;
};

// A world with a 60-unit box resting at (x, z) on the site's ground or on a plane.
struct groundScene {
    groundScene(bool onSite, const std::string& siteBytes) {
        dynamics = std::make_unique<simDynamics>(1e-7f, 0.15f, 1e-7f, 0.15f);
        dynamics->setGravity(simDynamicMath::vec3(0, -980, 0));
        if (onSite) {
            site = std::make_unique<vxFlyingSite>(nullptr);
            site->loadFromMemory("bench.vxf", siteBytes);
        } else {
            ground = std::make_unique<plane>();
        }
        object = std::make_unique<benchObject>();
        simDynamicMath::mat4 m = simDynamicMath::translationMatrix(simDynamicMath::vec3(-2000, 40, -3000));
        simBoundingBox box = simDynamicMath::boxFromCentre(simDynamicMath::vec3(), simDynamicMath::vec3(60, 60, 60));
        simDynamicObjectBody* b = object->addBody("box", 2, simDynamicMath::vec3(), &m, &box, 0, 0, false);
        b->addShapeBox("boxShape", "", simDynamicMath::vec3(), simDynamicMath::vec3(60, 60, 60));
        b->rebuildShapeSpace();
        for (int i = 0; i < 300; ++i) dynamics->update();
    }
    ~groundScene() {
        object.reset();
        site.reset();
        ground.reset();
        dynamics.reset();
    }
    std::unique_ptr<simDynamics> dynamics;
    std::unique_ptr<vxFlyingSite> site;
    std::unique_ptr<plane> ground;
    std::unique_ptr<benchObject> object;
};

}  // namespace

int main() {
    dInitODE2(0);
    platformRandom::seed(1);

    // Weather: the user's source with drift and gusts, the site's wind, four areas, three thermals.
    host siteHost;
    vxWeather weather(&siteHost, false);
    siteHost.weather = &weather;
    vxWeatherConditions user;
    user.baseSpeed = 6;
    user.gustSpeed = 3;
    user.baseRandomness = 40;
    user.gustRandomness = 60;
    user.gustFrequency = 150;
    user.turbulence = 30;
    user.thermalStrength = 70;
    weather.setUserConditions(user);
    vxWeatherConditions site;
    site.baseSpeed = 2;
    weather.setFlyingSiteConditions(site);
    for (int i = 0; i < 4; ++i) {
        vxWeatherConditions area;
        area.baseSpeed = float(3 + i);
        weather.addWindArea(std::make_unique<vxWeather_windArea>(area, square(-9000.0f + 6000.0f * i, 4000, 2500)));
    }
    for (int i = 0; i < 10; ++i) weather.update();  // the three thermals appear
    vxWeatherConditions plain;
    plain.assign(user);

    std::vector<simVector3> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back(simVector3(float((i * 7919) % 60000 - 30000), 1000, float((i * 104729) % 60000 - 30000)));
    const simVector3 origin(0, 0, 0);
    volatile float sink = 0;

    const int rounds = 15;
    double stepOurs = bestNanoseconds(rounds, 20000, [&] { weather.update(); });
    double stepPlain = bestNanoseconds(rounds, 20000, [&] { plain.step(10); });
    double queryOurs = bestNanoseconds(rounds, 200, [&] {
        for (const auto& p : points) sink = sink + weather.getWindAt(p).x;
    });
    double queryPlain = bestNanoseconds(rounds, 200, [&] {
        for (int i = 0; i < 1000; ++i) sink = sink + weather.getWindAt(origin).x;
    });
    std::printf("weather (%zu thermals, %zu wind areas): best of %d rounds\n", weather.thermals.size(),
                weather.windAreas.size(), rounds);
    std::printf("%-34s %12s %12s %8s\n", "", "ours ns", "plain ns", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "one weather step", stepOurs, stepPlain, stepOurs / stepPlain);
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "1000 wind queries", queryOurs, queryPlain, queryOurs / queryPlain);

    // Ground: the flying field's terrain as its description builds it.
    vxfWriter::site description;
    vxfWriter::terrain t;
    std::vector<float> heights(size_t(t.cells) * size_t(t.cells));
    for (int i = 0; i < t.cells; ++i)
        for (int j = 0; j < t.cells; ++j)
            heights[size_t(i) * size_t(t.cells) + size_t(j)] =
                t.heightAt(t.size * float(i) / float(t.cells) - t.size / 2, t.size * float(j) / float(t.cells) - t.size / 2);
    description.objects.push_back(vxfWriter::makeHeightMap("ground", 0, {}, {t.size, 0, t.size}, t.cells, heights));
    const std::string bytes = vxfWriter::encode(description);
    double siteBest = 1e30, planeBest = 1e30;
    for (int r = 0; r < 7; ++r) {
        {
            groundScene s(true, bytes);
            siteBest = std::min(siteBest, bestNanoseconds(1, 2000, [&] { s.dynamics->update(); }));
        }
        {
            groundScene s(false, bytes);
            planeBest = std::min(planeBest, bestNanoseconds(1, 2000, [&] { s.dynamics->update(); }));
        }
    }
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "world step, box on height map", siteBest, planeBest, siteBest / planeBest);
    std::printf("(plain: the same box on an ODE plane)\n");
    dCloseODE();
    return sink > 1e30f ? 1 : 0;
}
