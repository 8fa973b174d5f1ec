// Applies arbitrary bytes as weather message 93 from a session host, then steps the weather and
// asks it for the wind: a refused message changes nothing, an accepted one must keep every
// value finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/site/vxWeather.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vxWeather weather(nullptr, false);
    if (!weather.applyMessage(data, size)) return 0;
    for (int i = 0; i < 20; ++i) {
        weather.userConditions.step(10);
        weather.siteConditions.step(10);
    }
    simVector3 wind = weather.getWindAt(simVector3(100, 0, 100));
    if (!std::isfinite(wind.x) || !std::isfinite(wind.y) || !std::isfinite(wind.z)) std::abort();
    return 0;
}
