#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/simResources.h"
#include "engine/scene/simEffectsHeader.h"
#include "engine/scene/simParticle.h"
#include "engine/scene/simParticleContainer.h"
#include "engine/scene/simParticleType.h"
#include "engine/scene/simTexture.h"
#include "platform/random/platformRandom.h"
#include "tests/engine/scene/effectTestFixture.h"
#include "tools/particleTextures/particleTextures.h"

// The scene on the recording device (or OpenGL) with the particle system, textures made by
// code and cached under their names, types read from text, and fixed steps on the manual clock.
namespace particleTest {

class fixture {
public:
    explicit fixture(renderTest::fixture::backend backend = renderTest::fixture::recording, float width = 800,
                     float height = 600)
        : s(backend, width, height) {
        platformRandom::seed(1234);
    }
    ~fixture() {
        types.clear();
        for (simTexture* t : textures) delete t;
        simResources::registerLoader("prt", nullptr);
    }
    simEffectsHeader& header() const { return *g_scene->effectsHeader; }
    // A managed texture cached under the name, drawn by the particle texture tool (or plain).
    simTexture* texture(const std::string& name) {
        particleTextures::image img;
        img.size = 8;
        img.pixels.assign(64, 0xFFFFFFFFu);
        for (auto& drawn : particleTextures::drawAll(16))
            if (drawn.first == name) img = drawn.second;
        std::string bytes = particleTextures::encodeTga(img);
        auto* t = new simTexture(nullptr, name, bytes.data(), bytes.size());
        textures.push_back(t);
        return t;
    }
    simParticleType* type(const std::string& text, const std::string& name = "") {
        types.push_back(std::make_unique<simParticleType>(nullptr, "", ""));
        if (!name.empty()) testSupport::writeFile(s.f.folder.file(name), text);
        types.back()->readFromText(text);
        return types.back().get();
    }
    // One fixed step of 10 ms: every live particle updates, then queued objects are deleted.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            s.f.clock.advanceMs(10);
            std::vector<simParticle*> live;
            for (simParticleContainer* c : header().containers)
                live.insert(live.end(), c->particles.begin(), c->particles.end());
            for (simParticle* p : live) p->update();
            s.f.app->deletePendingObjects();
        }
    }
    size_t particlesIn(const simParticleContainer* c) const { return c ? c->particles.size() : 0; }
    std::string lastBox() const { return s.lastBox(); }

    effectTest::sceneFixture s;
    std::vector<simTexture*> textures;
    std::vector<std::unique_ptr<simParticleType>> types;
};

}  // namespace particleTest
