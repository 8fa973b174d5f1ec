#include <cmath>

#include "tests/app/model/modelTestFixture.h"

#include "app/model/vxModelSmokeList.h"
#include "app/model/vxModelSmokeParticle.h"
#include "engine/scene/simSceneLeaf.h"

using namespace modelTest;

namespace {

struct effects : ::testing::Test {
    effects() { vxModelSmokeList::current().clear(); }
    ~effects() override { vxModelSmokeList::current().clear(); }
    fixture f;
};

TEST_F(effects, nodeTransformationsAreReplacedByNameAndLocalFlag) {
    zarnObject m;
    float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    m.setNodeTransformation("aileron", "", 10, 0, 0, a, false);
    m.setNodeTransformation("elevator", "hinge", 0, 5, 0, a, false);
    m.setNodeTransformation("aileron", "centre", 20, 1, 2, b, false);  // replaces the first
    m.setNodeTransformation("aileron", "", 30, 0, 0, a, true);         // a second entry
    ASSERT_EQ(m.nodeTransformations.size(), 3u);
    EXPECT_EQ(m.nodeTransformations[0].nodeName, "aileron");
    EXPECT_EQ(m.nodeTransformations[0].centreNodeName, "centre");
    EXPECT_EQ(m.nodeTransformations[0].yaw, 20);
    EXPECT_EQ(m.nodeTransformations[0].offset[2], 6);
    EXPECT_EQ(m.nodeTransformations[1].nodeName, "elevator");
    EXPECT_EQ(m.nodeTransformations[2].asLocal, 1);
    EXPECT_EQ(m.nodeTransformations[2].yaw, 30);
    simMatrix turned = simMatrixRotationZ(1);
    m.setNodeMatrix("aileron", turned, true);  // the matrix form replaces the local entry
    ASSERT_EQ(m.nodeTransformations.size(), 3u);
    EXPECT_EQ(m.nodeTransformations[2].useMatrix, 1);
    EXPECT_EQ(m.nodeTransformations[2].matrix, turned);
    m.setNodeTransformation("aileron", "", 0, 0, 0, a, true);
    EXPECT_EQ(m.nodeTransformations[2].useMatrix, 0);
}

TEST_F(effects, rotateAboutAxisMatchesAHandComputedMatrix) {
    // Axis from A = (1, 0, 0) along +y (towards B), C in +z: a turn of 90 degrees about that axis.
    simVector3 pA(1, 0, 0), pB(1, 1, 0), pC(1, 1, 1);
    simMatrix m = zarnObject::rotateAboutAxisMatrix(pA, pB, pC, 90);
    // By hand: the left-handed look-at from the origin towards +y with +z up has the axes
    // x = (-1, 0, 0), y = (0, 0, 1), z = (0, 1, 0); as the transposed view matrix L has the rows
    // (-1, 0, 0), (0, 0, 1), (0, 1, 0) and is its own inverse. inverse(L) . RotZ(t) . L then has
    // the rows (c, 0, -s), (0, 1, 0), (s, 0, c): RotY(t). The axis passes through x = 1.
    float t = 90.0f / 180.0f * 3.1415f;
    float c = std::cos(t), s = std::sin(t);
    simMatrix expected(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    expected = simMatrixTranslation(-1, 0, 0) * expected * simMatrixTranslation(1, 0, 0);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(m(r, k), expected(r, k), 1e-5) << r << "," << k;
    // A point on the axis stays; the point (2, 0, 0) one unit off the axis goes round it.
    simVector3 onAxis = simVec3TransformCoord(simVector3(1, 5, 0), m);
    EXPECT_NEAR(onAxis.x, 1, 1e-5);
    EXPECT_NEAR(onAxis.y, 5, 1e-5);
    EXPECT_NEAR(onAxis.z, 0, 1e-5);
    simVector3 off = simVec3TransformCoord(simVector3(2, 0, 0), m);
    EXPECT_NEAR(off.x, 1 + c, 1e-5);
    EXPECT_NEAR(off.z, -s, 1e-5);
}

TEST_F(effects, smokeChannelMakesPuffsOnlyWhileEmissionsFollowWithin250ms) {
    zarnObject m;
    simColour white;
    vec3 v(0, 0, 0);
    EXPECT_EQ(m.emitParticle(vec3(10, 0, 0), v, 1, true, white, 2), nullptr);  // first call
    f.clock.advanceMs(100);
    EXPECT_NE(m.emitParticle(vec3(20, 0, 0), v, 1, true, white, 2), nullptr);
    f.clock.advanceMs(250);
    vxModelSmokeParticle* puff = m.emitParticle(vec3(30, 0, 0), v, 1, true, white, 2);
    ASSERT_NE(puff, nullptr);  // exactly 250 ms
    EXPECT_FLOAT_EQ(puff->stretch, 10);
    EXPECT_FLOAT_EQ(puff->direction[0], 1);
    EXPECT_FLOAT_EQ(puff->velocity[0], 10);  // start velocity + the way covered
    f.clock.advanceMs(251);
    EXPECT_EQ(m.emitParticle(vec3(40, 0, 0), v, 1, true, white, 2), nullptr);
    EXPECT_EQ(m.emitParticle(vec3(40, 0, 0), v, 1, true, white, 3), nullptr);  // another channel
    EXPECT_EQ(m.emitParticle(vec3(40, 0, 0), v, 1, true, white, 8), nullptr);  // no such channel
    EXPECT_EQ(vxModelSmokeList::current().getPuffs().size(), 2u);
}

TEST_F(effects, thinSmokeIsFainterShorterAndSmaller) {
    zarnObject m;
    simColour white;
    m.emitParticle(vec3(1, 0, 0), vec3(), 0.4f, false, white, 0);
    f.clock.advanceMs(10);
    platformRandom::seed(7);
    vxModelSmokeParticle* puff = m.emitParticle(vec3(2, 0, 0), vec3(), 0.4f, false, white, 0);
    ASSERT_NE(puff, nullptr);
    EXPECT_FLOAT_EQ(puff->opacity, 0.3f);
    // The same draws by hand: life, then the puff's own life, start and end size draws.
    platformRandom::seed(7);
    float life = float(3000 + platformRandom::next() % 2001) * 0.9f;
    life *= float(50 + platformRandom::next() % 51) / 100.0f;
    float size = 0.333f * 0.4f;
    float start = size * float(500 + platformRandom::next() % 251) / 100.0f * 0.8f;
    EXPECT_FLOAT_EQ(puff->life, life);
    EXPECT_FLOAT_EQ(puff->startSize, start);
}

TEST_F(effects, puffsAgeGrowFadeAndAreCappedAt500) {
    float p[3] = {0, 100, 0}, d[3] = {0, 0, 0}, v[3] = {5, 0, 0}, wind[3] = {0, 0, 0};
    simColour colour;
    colour.set(200, 255, 255, 255);
    vxModelSmokeParticle puff(nullptr, p, d, v, 0, 1000, 1, 1, colour);
    float life = puff.life;
    EXPECT_GE(life, 500);
    EXPECT_LE(life, 1000);
    EXPECT_GE(puff.startSize, 4 * 0.8f - 1e-4f);
    puff.step(50, wind);
    EXPECT_EQ(puff.drawnAlpha(), 100);  // half-way through the fade-in
    EXPECT_FLOAT_EQ(puff.velocity[0], 0);
    EXPECT_FLOAT_EQ(puff.currentSize, puff.startSize + (puff.endSize - puff.startSize) * 50 / life);
    puff.step(50, wind);
    EXPECT_EQ(puff.drawnAlpha(), 200);
    EXPECT_FALSE(puff.deleted);
    puff.step(life, wind);
    EXPECT_TRUE(puff.deleted);

    vxModelSmokeList list;
    int first = 0;
    vxModelSmokeParticle* oldest = nullptr;
    for (int i = 0; i < 501; ++i) {
        vxModelSmokeParticle* kept = list.add(std::make_unique<vxModelSmokeParticle>(&first, p, d, v, 0, 1000, 1, 1, colour));
        if (i == 1) oldest = kept;
    }
    EXPECT_EQ(list.getPuffs().size(), 500u);
    EXPECT_EQ(list.getPuffs().front().get(), oldest);
    list.removeParticlesOf(&first);
    EXPECT_TRUE(list.getPuffs().empty());
    list.particleQuality = "Disabled";
    EXPECT_EQ(list.add(std::make_unique<vxModelSmokeParticle>(nullptr, p, d, v, 0, 1000, 1, 1, colour)), nullptr);
    EXPECT_TRUE(list.getPuffs().empty());
}

}  // namespace
