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

namespace {

// A model "arm": the body "hull" on the root node "hull", its child "arm" (pivot (50, 0, 0))
// and the arm's child "hand" (pivot (100, 0, 0)); no body on the arm or the hand.
struct armModel {
    armModel() {
        f.host.start.position = vec3(0, 5000, 0);
        geoWriter::model g;
        geoWriter::material paint;
        paint.textures = {"none"};
        g.materials.push_back(paint);
        auto box = [&](const char* name, vec3 size, vec3 centre) {
            std::vector<geoWriter::vertex> tris = geoWriter::boxTriangles(size.x, size.y, size.z);
            for (auto& v : tris) {
                v.position[0] += centre.x;
                v.position[1] += centre.y;
                v.position[2] += centre.z;
            }
            geoWriter::node n = geoWriter::makeMeshNode(g, name, tris, 0);
            n.matrix[12] = centre.x;
            n.matrix[13] = centre.y;
            n.matrix[14] = centre.z;
            return n;
        };
        geoWriter::node hull = box("hull", vec3(40, 20, 100), vec3(0, 0, 0));
        geoWriter::node arm = box("arm", vec3(50, 4, 4), vec3(50, 0, 0));
        arm.children.push_back(box("hand", vec3(10, 4, 4), vec3(100, 0, 0)));
        hull.children.push_back(arm);
        g.roots.push_back(hull);
        f.writeGeometry("arm", "arm.geo", g);
        f.writeModel("arm", modelScript("arm", "t.geometry = 'arm.geo'\nt.version = '2.00.a'\nfunction t.update() end\n",
                                        "object_initialise(index, 1)\n"
                                        "object_addBody(index, 'hull', 10, 0, 0, 0, 'hull', 1)\n"
                                        "objectList[index] = {type = t}\n"));
        model = f.load("arm");
        EXPECT_NE(model, nullptr);
    }
    simMatrix nodeMatrix(const char* name) { return model->nodeMatrices[size_t(model->findLeaf(name)->nodeIndex)]; }
    fixture f;
    zarnObject* model = nullptr;
};

void expectMatrix(const simMatrix& a, const simMatrix& b, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(a(r, k), b(r, k), 1e-3) << what << " " << r << "," << k;
}

}  // namespace

TEST(animateNodes, childrenFollowTheirAnimatedParentsAndTheModelsOffset) {
    armModel a;
    ASSERT_NE(a.model, nullptr);
    a.f.step(3);
    zarnObject* m = a.model;
    m->visualOffset = vec3(0, -3, 0);
    float none[3] = {0, 0, 0};
    m->setNodeTransformation("arm", "", 90, 0, 0, none, true);  // the arm's local transform
    m->animateNodes();

    simMatrix hullMatrix = *m->mainBody()->renderMatrix;
    simMatrix offset = simMatrixTranslation(0, -3, 0);
    // The geometry is scaled by the model's scale as it loads, pivots with vertices.
    const float pivot = 50 * m->scale;
    simMatrix armTurn = simMatrixTranslation(-pivot, 0, 0) * simMatrixRotationY(90 * 3.1415f / 180) *
                        simMatrixTranslation(pivot, 0, 0);
    simSceneLeaf* hull = m->findLeaf("hull");
    simSceneLeaf* arm = m->findLeaf("arm");
    simSceneLeaf* hand = m->findLeaf("hand");
    ASSERT_TRUE(hull && arm && hand);
    // The body's leaf is drawn where the body is, moved by the visual offset.
    expectMatrix(hull->finalMatrix, hullMatrix * offset, "hull");
    // The arm turns about its own pivot on the hull; its node matrix carries the turn.
    expectMatrix(arm->finalMatrix, armTurn * hullMatrix * offset, "arm");
    expectMatrix(a.nodeMatrix("arm"), armTurn * hullMatrix, "arm node");
    // The hand, untouched itself, follows the turned arm.
    expectMatrix(hand->finalMatrix, armTurn * hullMatrix * offset, "hand");
    // The per-node records hold the final matrices.
    expectMatrix(m->nodeRecords[size_t(hand->nodeIndex)].finalMatrix, hand->finalMatrix, "record");

    // Leaves hung on a body by the script take its drawn transform.
    vxBodyLeafAttachment hung;
    hung.body = m->mainBody();
    hung.leaves.push_back(hand);
    m->leafAttachments.push_back(hung);
    m->setNodeTransformation("arm", "", 0, 0, 0, none, true);
    m->animateNodes();
    expectMatrix(hand->world, hullMatrix, "attached");

    // A model queued for deletion is not animated.
    m->setNodeTransformation("arm", "", 45, 0, 0, none, true);
    simMatrix before = arm->local;
    m->safeDelete();
    m->animateNodes();
    expectMatrix(arm->local, before, "queued");
}

TEST(animateNodes, centredRotationsMoveByTheOffsetOwnPivotRotationsDoNot) {
    armModel a;
    ASSERT_NE(a.model, nullptr);
    zarnObject* m = a.model;
    float offset[3] = {0, 7, 0};
    simMatrix turn = simMatrixRotationZ(30 * 3.1415f / 180);
    // The pivots of the file, scaled with the vertices by the model's scale.
    const float armPivot = 50 * m->scale, handPivot = 100 * m->scale;
    struct centreCase {
        const char* centre;
        simMatrix expected;
    };
    const centreCase cases[] = {
        // About the arm's own pivot: the offset is ignored.
        {"", simMatrixTranslation(-armPivot, 0, 0) * turn * simMatrixTranslation(armPivot, 0, 0)},
        // About the hand's pivot, moved by the offset.
        {"hand", simMatrixTranslation(0, 7, 0) * simMatrixTranslation(-handPivot, 0, 0) * turn *
                     simMatrixTranslation(handPivot, 0, 0)},
    };
    for (const auto& c : cases) {
        m->setNodeTransformation("arm", c.centre, 0, 0, 30, offset, false);
        m->animateNodes();
        expectMatrix(m->findLeaf("arm")->preTransform, c.expected, c.centre);
    }
}
