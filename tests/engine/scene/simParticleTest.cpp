#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/simScriptManager.h"
#include "engine/scene/simParticleVertex.h"
#include "tests/engine/scene/particleTestFixture.h"

using particleTest::fixture;

// Particles on the manual clock at 100 fixed steps per second: ageing, looping, growth and
// fade, gravity and drag, texture frames, containers and the pass on the recording device.
namespace {

const simVector3 origin(0, 0, 0);

// The vertices one particle writes now, and whether it wrote any.
struct written {
    bool any = false;
    simParticleVertex v[6] = {{origin, 0, 0, 0}, {origin, 1, 0, 0}, {origin, 2, 0, 0},
                              {origin, 3, 0, 0}, {origin, 4, 0, 0}, {origin, 5, 0, 0}};
};
written writeOf(simParticle& p) {
    written w;
    int index = 0;
    w.any = simEffectsHeader::writeParticle(p, p.type->planar, 100.0f, w.v, index);
    return w;
}
int alphaOf(uint32_t colour) { return static_cast<int>(colour >> 24); }

}  // namespace

TEST(Particle, AgesAndIsRemovedAfterItsLastKeyframe) {
    fixture f;
    f.texture("smoke.tga");
    simParticleType* t = f.type("TEXTURE smoke.tga ADDFRAME 0 1 255 255 255 255 ADDFRAME 1 1 0 255 255 255");
    simParticle* p = createParticle(t, origin, origin);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->lifetime, 1000.0f);
    EXPECT_EQ(f.header().liveCount, 1);
    f.step(100);
    EXPECT_FLOAT_EQ(p->age, 1000.0f);
    EXPECT_EQ(f.header().liveCount, 1);
    f.step(1);  // age 1010 > lifetime: queued and deleted after the step
    EXPECT_EQ(f.header().liveCount, 0);
    for (simParticleContainer* c : f.header().containers) EXPECT_TRUE(c->particles.empty());
}

TEST(Particle, LoopingStartsAgainAndSpeedScalesAgeing) {
    fixture f;
    simParticleType* t = f.type("LOOP ADDFRAME 0 1 255 255 255 255 ADDFRAME 0.5 1 0 255 255 255");
    simParticle* p = createParticle(t, origin, origin);
    ASSERT_NE(p, nullptr);
    f.step(51);
    EXPECT_EQ(p->age, 0.0f);
    EXPECT_EQ(f.header().liveCount, 1);
    p->speed = 2;
    f.step(3);
    EXPECT_FLOAT_EQ(p->age, 60.0f);
    p->frozen = true;
    f.step(5);
    EXPECT_FLOAT_EQ(p->age, 60.0f);
    delete p;
    EXPECT_EQ(f.header().liveCount, 0);
}

TEST(Particle, RandomTimingShortensTheLifetimeWithinItsRange) {
    struct timingCase {
        float spread;
        float shortest, longest;
    };
    // A spread below one millisecond, or one that is negative (set by code, the reader
    // refuses it), must not reach a modulo by zero.
    const timingCase cases[] = {{500, 1500, 2000}, {0.5f, 1999.5f, 2000}, {-0.5f, 2000, 2000}, {-3, 2000, 2000},
                                {1e30f, -1e9f, 2000}};
    fixture f;
    simParticleType* t = f.type("ADDFRAME 0 1 255 255 255 255 ADDFRAME 2 1 0 0 0 0");
    for (const timingCase& c : cases) {
        SCOPED_TRACE(c.spread);
        t->randomTiming = c.spread;
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 200; ++i) {
            simParticle* p = createParticle(t, origin, origin);
            ASSERT_NE(p, nullptr);
            low = std::min(low, p->lifetime);
            high = std::max(high, p->lifetime);
            delete p;
        }
        EXPECT_GE(low, c.shortest);
        EXPECT_LE(high, c.longest);
        if (c.spread == 500) {
            EXPECT_GT(high - low, 400.0f);
        }
    }
}

TEST(Particle, WithoutKeyframesItNeverAgesOutAndDrawsNothing) {
    fixture f;
    simParticleType* t = f.type("GLOW");
    simParticle* p = createParticle(t, origin, origin);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lifetime, 0.0f);
    f.step(500);
    EXPECT_EQ(f.header().liveCount, 1);
    EXPECT_FALSE(writeOf(*p).any);
}

TEST(Particle, GrowsAndFadesBetweenKeyframes) {
    struct growthCase {
        float age;
        float size;
        int alpha;
    };
    // f is clamped to 0.01..0.99 inside a key interval; past the last key the particle is clear.
    const growthCase cases[] = {{0, 1.02f, 252}, {250, 1.5f, 191}, {500, 2.0f, 127}, {990, 2.98f, 2},
                                {1000, 2.98f, 0}, {1500, 2.98f, 0}};
    fixture f;
    simParticleType* t = f.type("ADDFRAME 0 1 255 255 255 255 ADDFRAME 1 3 0 255 255 255");
    t->frames[0].alpha = 255;  // no random offsets for this table
    t->frames[1].alpha = 0;
    simParticle* p = createParticle(t, origin, origin);
    for (const growthCase& c : cases) {
        SCOPED_TRACE(c.age);
        p->age = c.age;
        written w = writeOf(*p);
        ASSERT_TRUE(w.any);
        EXPECT_NEAR(w.v[0].u2, c.size, 0.001f);
        EXPECT_NEAR(alphaOf(w.v[0].colour), c.alpha, 1);
        for (int k = 1; k < 6; ++k) EXPECT_EQ(w.v[k].colour, w.v[0].colour);
    }
    // One keyframe: its colour and size at any age; the size multiplier scales the drawn size.
    simParticleType* one = f.type("ADDFRAME 0 4 200 10 20 30");
    one->frames[0] = {0, 4, 200, 10, 20, 30};
    simParticle* q = createParticle(one, origin, origin);
    q->age = 12345;
    q->useSizeMultiplier = true;
    q->sizeMultiplier = 0.5f;
    written w = writeOf(*q);
    EXPECT_EQ(w.v[0].colour, 0xC80A141Eu);
    EXPECT_FLOAT_EQ(w.v[0].u2, 2.0f);
    // Own colour: the type's alpha times the factor, the particle's own channels.
    q->useOwnColour = true;
    q->ownColour.set(0, 1, 2, 3);
    q->alphaFactor = 0.5f;
    EXPECT_EQ(writeOf(*q).v[0].colour, 0x64010203u);
}

TEST(Particle, GravityAndDragMoveItEveryFixedStep) {
    fixture f;
    simParticleType* heavy = f.type("GRAVITY ADDFRAME 10 1 255 255 255 255");
    simParticleType* light = f.type("ADDFRAME 10 1 255 255 255 255");
    simParticle* a = createParticle(heavy, origin, simVector3(0.001f, 0, 0));
    simParticle* b = createParticle(light, origin, simVector3(0.001f, 0, 0));
    f.step(1);
    // Explicit Euler: position first with the old velocity, then the velocity.
    EXPECT_FLOAT_EQ(a->position.x, 0.01f);
    EXPECT_FLOAT_EQ(a->position.y, 0.0f);
    EXPECT_FLOAT_EQ(a->velocity.y, -0.003f);
    EXPECT_FLOAT_EQ(a->velocity.x, 0.001f);  // no drag while accelerated
    EXPECT_FLOAT_EQ(b->velocity.x, 0.001f * 0.99f);
    f.step(99);
    // One second of falling from rest: the sum of 0.003 k x 10 ms for k = 0..99 = 148.5 units down.
    EXPECT_NEAR(a->position.y, -148.5f, 0.05f);
    EXPECT_NEAR(b->velocity.x, 0.001f * std::pow(0.99f, 100.0f), 1e-7f);
    EXPECT_EQ(a->previousPosition.x, a->position.x - 0.01f);
    // The container's bounds hold every position reached.
    EXPECT_LE(a->container->bounds.min.y, -148.0f);
    // A followed position is copied every step.
    simVector3 target(5, 6, 7);
    b->follow = &target;
    b->velocity = origin;
    f.step(1);
    EXPECT_EQ(b->position, target);
}

TEST(Particle, SpinAndTrailSettingsDoNotChangeWhatIsDrawn) {
    fixture f;
    f.texture("smoke.tga");
    simParticleType* plain = f.type("ADDFRAME 0 1 255 255 255 255 ADDFRAME 1 2 0 255 255 255");
    simParticleType* dressed = f.type("SPIN TRAIL smoke.tga TRAILWIDTH 1 ADDFRAME 0 1 255 255 255 255 ADDFRAME 1 2 0 255 255 255");
    dressed->frames = plain->frames;
    simParticle* a = createParticle(plain, origin, simVector3(0, 0.01f, 0));
    simParticle* b = createParticle(dressed, origin, simVector3(0, 0.01f, 0));
    f.step(20);
    written wa = writeOf(*a), wb = writeOf(*b);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(wa.v[k].x, wb.v[k].x);
        EXPECT_EQ(wa.v[k].y, wb.v[k].y);
        EXPECT_EQ(wa.v[k].colour, wb.v[k].colour);
        EXPECT_EQ(wa.v[k].u2, wb.v[k].u2);
    }
}

TEST(Particle, StreaksPlanarQuadsAndTheFloor) {
    fixture f;
    simParticleType* blur = f.type("MOTIONBLUR ADDFRAME 0 1 255 255 255 255");
    simParticleType* flat = f.type("PLANAR ADDFRAME 0 0.5 255 255 255 255");
    simParticleType* flatBlur = f.type("PLANAR MOTIONBLUR ADDFRAME 0 1 255 255 255 255");
    simParticle* a = createParticle(blur, simVector3(1, 2, 3), simVector3(0.01f, 0, 0));
    written w = writeOf(*a);
    // Streak = velocity x 60 at 100 steps per second, the quad centred half a streak back.
    EXPECT_FLOAT_EQ(w.v[0].nx, 0.6f);
    EXPECT_FLOAT_EQ(w.v[3].x, 1 - 0.3f);
    a->velocity = origin;
    EXPECT_FLOAT_EQ(writeOf(*a).v[0].ny, 0.001f);  // a still particle streaks upwards a little
    simParticle* b = createParticle(flat, simVector3(1, 2, 3), origin);
    w = writeOf(*b);
    const float expected[6][2] = {{0.5f, 2.5f}, {1.5f, 2.5f}, {1.5f, 3.5f}, {0.5f, 2.5f}, {1.5f, 3.5f}, {0.5f, 3.5f}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(w.v[k].x, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(w.v[k].y, 2.0f) << k;
        EXPECT_FLOAT_EQ(w.v[k].z, expected[k][1]) << k;
    }
    simParticle* c = createParticle(flatBlur, origin, simVector3(0, 0, 0.001f));
    EXPECT_FLOAT_EQ(writeOf(*c).v[0].nz, 2.0f);
    // Clamped at the floor: the size shrinks to twice the height and a falling particle bounces up.
    simParticle* d = createParticle(blur, simVector3(0, 0.2f, 0), simVector3(0, -0.01f, 0));
    d->clampAtFloor = true;
    w = writeOf(*d);
    EXPECT_FLOAT_EQ(w.v[0].u2, 0.4f);
    EXPECT_FLOAT_EQ(d->velocity.y, 0.03f);
}

TEST(Particle, TextureFramesFollowTheLifetime) {
    fixture f;
    f.texture("smoke.tga");
    f.texture("dust.tga");
    simParticleType* t = f.type("TEXTURE smoke.tga TEXTURE dust.tga ADDFRAME 0 1 255 255 255 255 ADDFRAME 1 1 0 0 0 0");
    simParticle* p = createParticle(t, origin, origin);
    ASSERT_NE(p->container, nullptr);
    EXPECT_EQ(p->container->texture, t->textures[0]);
    f.step(49);
    EXPECT_EQ(p->container->texture, t->textures[0]) << "age " << p->age;
    f.step(1);
    EXPECT_EQ(p->container->texture, t->textures[1]) << "age " << p->age;
    EXPECT_EQ(f.particlesIn(f.header().findContainer(t->textures[0], nullptr, false, false, false)), 0u);
    // Without a lifetime the frames do not switch (no division by a zero lifetime).
    simParticleType* timeless = f.type("TEXTURE smoke.tga TEXTURE dust.tga");
    simParticle* q = createParticle(timeless, origin, origin);
    f.step(10);
    EXPECT_EQ(q->container->texture, timeless->textures[0]);
}

TEST(ParticleContainers, GroupByTextureEffectGlowAndMotionBlur) {
    fixture f;
    simTexture* smoke = f.texture("smoke.tga");
    simEffectsHeader& h = f.header();
    ASSERT_EQ(h.containers.size(), 1u);
    simParticleContainer* standard = h.findContainer(nullptr, nullptr, true, true, true);
    EXPECT_EQ(standard, h.containers.front());
    EXPECT_EQ(standard->name, "no_texture");
    simParticleContainer* plain = h.findContainer(smoke, nullptr, false, false, false);
    EXPECT_EQ(plain->name, "smoke.tga");
    EXPECT_EQ(h.findContainer(smoke, nullptr, false, false, true), plain) << "planar is not compared";
    EXPECT_NE(h.findContainer(smoke, nullptr, true, false, false), plain);
    EXPECT_NE(h.findContainer(smoke, nullptr, false, true, false), plain);
    EXPECT_EQ(h.containers.size(), 4u);
    // Deleting a container deletes its particles.
    simParticleType* t = f.type("TEXTURE smoke.tga ADDFRAME 1 1 255 255 255 255");
    for (int i = 0; i < 3; ++i) createParticle(t, origin, origin);
    EXPECT_EQ(plain->particles.size(), 3u);
    std::vector<simParticle*> found;
    h.getParticlesOfType(t, found);
    EXPECT_EQ(found.size(), 3u);
    delete plain;
    EXPECT_EQ(h.liveCount, 0);
    EXPECT_EQ(h.containers.size(), 3u);
}

TEST(ParticleContainers, AtMostCapacityPlusOneLive) {
    fixture f;
    simParticleType* t = f.type("ADDFRAME 1 1 255 255 255 255");
    EXPECT_EQ(f.header().capacity, 1000);
    for (int i = 0; i < 1001; ++i) ASSERT_NE(createParticle(t, origin, origin), nullptr) << i;
    EXPECT_EQ(createParticle(t, origin, origin), nullptr);
    EXPECT_EQ(f.header().liveCount, 1001);
    EXPECT_EQ(createParticle(nullptr, origin, origin), nullptr);
    EXPECT_EQ(f.lastBox(), "");  // refused for the full pool before the type is checked
    delete f.header().containers.front()->particles.front();
    EXPECT_EQ(createParticle(nullptr, origin, origin), nullptr);
    EXPECT_EQ(f.lastBox(), "createParticle - no type supplied");
}

TEST(ParticlePass, OneDrawPerContainerWithItsBlending) {
    fixture f;
    f.texture("smoke.tga");
    simParticleType* smoke = f.type("TEXTURE smoke.tga ADDFRAME 0 1 255 255 255 255 ADDFRAME 5 1 0 255 255 255");
    simParticleType* glow = f.type("TEXTURE smoke.tga GLOW ADDFRAME 0 1 255 255 255 255 ADDFRAME 5 1 0 255 255 255");
    simParticleType* bare = f.type("ADDFRAME 0 1 255 255 255 255");
    for (int i = 0; i < 5; ++i) createParticle(smoke, simVector3(static_cast<float>(i), 0, 0), origin);
    for (int i = 0; i < 2; ++i) createParticle(glow, origin, origin);
    createParticle(bare, origin, origin);  // the default container is never drawn
    f.s.f.calls().clear();
    f.s.f.renderer()->stats.counters[simRenderStats::particlesDrawn] = 0;
    g_scene->effectsHeader->render();
    std::vector<std::string> draws;
    for (const std::string& c : f.s.f.calls())
        if (c.rfind("drawPrimitive", 0) == 0) draws.push_back(c);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NE(draws[0].find("10"), std::string::npos) << draws[0];  // 5 particles, 10 triangles
    EXPECT_NE(draws[1].find("4"), std::string::npos) << draws[1];
    EXPECT_EQ(f.s.f.renderer()->stats.counters[simRenderStats::particlesDrawn], 7);
    EXPECT_EQ(f.s.f.state()->getState(simRenderState_depthWrite), 1u);
    EXPECT_EQ(f.s.f.state()->getState(simRenderState_shaderEffect), 0u);
}

TEST(ParticlePass, AContainerWhoseTextureLeftTheCacheIsSkipped) {
    fixture f;
    simTexture* first = f.texture("smoke.tga");
    simParticleType* t = f.type("TEXTURE smoke.tga ADDFRAME 0 1 255 255 255 255 ADDFRAME 5 1 0 255 255 255");
    createParticle(t, origin, origin);
    // The texture is released and another one is loaded under the same name: the container
    // still points at the old object and must not draw with it.
    f.textures.erase(std::find(f.textures.begin(), f.textures.end(), first));
    delete first;
    f.texture("smoke.tga");
    f.s.f.calls().clear();
    g_scene->effectsHeader->render();
    for (const std::string& c : f.s.f.calls()) EXPECT_NE(c.rfind("drawPrimitive", 0), 0u) << c;
}

TEST(ParticleScript, CreateParticleMakesOneOfACachedType) {
    simScriptManager* scripts = nullptr;
    effectTest::sceneFixture s(renderTest::fixture::recording, 800, 600, [&](float w, float h) -> simGraphics* {
        scripts = g_scriptManager;  // the application's script host
        return new simGraphics(0, 0, w, h, 800, 600, 60, false, false, false, 1, 0, 1);
    });
    testSupport::writeFile(s.f.folder.file("puff.prt"), "ADDFRAME 1 1 255 255 255 255");
    auto* type = new simParticleType(nullptr, s.f.folder.file("puff.prt"), "");
    ASSERT_EQ(g_resources->getResource("puff.prt", false), type);
    EXPECT_EQ(scripts->runString("createParticle('puff.prt', 1, 2, 3, 0.5, 0, 0)"), 0);
    std::vector<simParticle*> live;
    g_scene->effectsHeader->getParticlesOfType(type, live);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->position, simVector3(1, 2, 3));
    EXPECT_EQ(live[0]->velocity, simVector3(0.5f, 0, 0));
    // An unknown type name is the no-type error; the script goes on.
    EXPECT_EQ(scripts->runString("createParticle('none.prt', 0, 0, 0, 0, 0, 0) probe = 1"), 0);
    EXPECT_EQ(s.lastBox(), "createParticle - no type supplied");
    delete live[0];
    delete type;
}
