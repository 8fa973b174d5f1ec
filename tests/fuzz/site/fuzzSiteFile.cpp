// Reads arbitrary bytes as a flying-site file (".vxf") into a site in a physics world with a
// weather, then looks up start positions, asks the collision objects for materials and the
// weather for the wind its areas make, and steps the world once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather.h"
#include "engine/physics/simDynamics.h"

namespace {

class host : public vxSiteHost {
public:
    vxWeather* getWeather() override { return weather; }
    vxWeather* weather = nullptr;
};

struct environment {
    environment() {
        dInitODE2(0);
        dynamics = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
        dynamics->setGravity(simDynamicMath::vec3(0, -980, 0));
        weather = new vxWeather(&siteHost, false);
        siteHost.weather = weather;
    }
    simDynamics* dynamics;
    vxWeather* weather;
    host siteHost;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static environment* env = new environment();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    vxFlyingSite site(&env->siteHost);
    if (site.loadFromMemory("/fuzz/site/fuzz.vxf", bytes) == 0) {
        for (int pilot = 0; pilot < 8; ++pilot) {
            (void)site.spots.findFreeSpot(pilot % 6, pilot);
            (void)site.spots.nextSpot(1, pilot);
            (void)site.spots.getModelStartPosition(2, pilot);
        }
        const simDynamicMath::vec3 probes[] = {{0, 0, 0}, {100, 0, 100}, {-2500, 10, 3000}};
        for (auto& o : site.collision.objects)
            for (const auto& p : probes) (void)o->getMaterial(p, o->geom, nullptr);
        for (const auto& p : probes) {
            (void)env->weather->getWindAt(p);
            (void)env->weather->getTurbulence(p);
            (void)env->weather->getWindSpeed(p);
        }
        env->dynamics->update();
    }
    env->weather->clearWindAreas();
    return 0;
}
