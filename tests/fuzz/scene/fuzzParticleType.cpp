// Feeds arbitrary text to the particle-type reader, then ages particles of the type through
// every keyframe and writes their vertices, as the particle pass would.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/simEffectsHeader.h"
#include "engine/scene/simParticle.h"
#include "engine/scene/simParticleType.h"
#include "engine/scene/simParticleVertex.h"
#include "platform/window/platformMessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        platformMessageBox::installSink([](const platformMessageBox::request& r) { return platformMessageBox::defaultResult(r); });
        return true;
    }();
    (void)ready;
    simParticleType type(nullptr, "", "");
    type.readFromText(std::string(reinterpret_cast<const char*>(data), size));
    for (const simParticleFrame& f : type.frames) {
        if (!std::isfinite(f.time) || !std::isfinite(f.size)) __builtin_trap();
        if (f.alpha < 0 || f.alpha > 255 || f.red < 0 || f.red > 255) __builtin_trap();
    }
    if (type.randomTiming < 0 || !std::isfinite(type.randomTiming)) __builtin_trap();
    // Without a scene the particle joins no container; the vertices are still written.
    simParticle particle(&type, simVector3(0, 1, 0), simVector3(0.01f, 0, 0));
    simParticleVertex vertices[6] = {{simVector3(), 0, 0, 0}, {simVector3(), 1, 0, 0}, {simVector3(), 2, 0, 0},
                                     {simVector3(), 3, 0, 0}, {simVector3(), 4, 0, 0}, {simVector3(), 5, 0, 0}};
    float last = type.frames.empty() ? 0 : type.frames.back().time;
    for (float age : {0.0f, 0.5f * last, last, last + 10}) {
        particle.age = age;
        int index = 0;
        simEffectsHeader::writeParticle(particle, type.planar, 100.0f, vertices, index);
        if (index > 1) __builtin_trap();
    }
    // Looping, so the particle never queues itself for deletion from the stack.
    type.loop = true;
    particle.age = 0;
    for (int i = 0; i < 5; ++i) particle.update();
    return 0;
}
