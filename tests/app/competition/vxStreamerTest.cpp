#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/competition/vxStreamer.h"
#include "tests/support/physicsTestWorld.h"

namespace {

using physicsTest::vec3;

// A model for the streamers: one box body flown along +z at a steady speed without gravity.
class flyingOwner : public vxStreamerOwner {
public:
    explicit flyingOwner(physicsTest::world& w, const vec3& at = vec3(0, 1000, 0)) {
        object = std::make_unique<physicsTest::object>(false);
        body = physicsTest::addBoxBody(*object, "fuselage", at, vec3(100, 50, 200), 1.0f);
    }
    void fly(float speed) { dBodySetLinearVel(body->getODEBody(), 0, 0, speed); }
    vec3 ownerPosition() const override {
        const dReal* p = dBodyGetPosition(body->getODEBody());
        return vec3(float(p[0]), float(p[1]), float(p[2]));
    }
    simDynamicMath::mat4 ownerWorld() const override { return simDynamicMath::translationMatrix(ownerPosition()); }
    vec3 ownerUp() const override { return vec3(0, 1, 0); }
    float ownerSpeed() const override { return 1000; }
    dBodyID ownerBody() const override { return body->getODEBody(); }
    intptr_t ownerGroup() const override { return reinterpret_cast<intptr_t>(static_cast<simDynamicObject*>(object.get())); }
    std::unique_ptr<physicsTest::object> object;
    simDynamicObjectBody* body = nullptr;
};

float distanceOf(const vec3& a, const vec3& b) {
    const vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

vxStreamerAttachment attachment() {
    vxStreamerAttachment a;
    a.box.min = simVector3(-50, -25, -100);
    a.box.max = simVector3(50, 25, 100);
    a.canopyHeight = 20;
    a.rearHeight = 0;
    return a;
}

// The world, the manager and a frame that steps the physics between the two position hooks.
struct streamerWorld {
    physicsTest::world world;
    vxStreamerManager manager;
    std::vector<vxStreamerManager::cutter> cutterList;
    std::vector<int> cuts;
    streamerWorld() {
        manager.stepFraction = [] { return 0.0; };
        manager.pausedOrHeld = [] { return false; };
        manager.cutters = [this] { return cutterList; };
        manager.onCut = [this](vxStreamer& s, int slot) {
            cuts.push_back(slot);
            s.reset();
        };
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            world.clock.advanceMs(10);
            manager.storePositions();
            world.dynamics->update();
            manager.storePreviousPositions();
            manager.simulate();
        }
    }
};

TEST(vxStreamer, ElementCountsAndTheAttachmentPoints) {
    struct countCase {
        float length;
        int elements;
        bool drawn;
    };
    const countCase cases[] = {{2000, 8, true}, {900, 3, false}, {1000, 4, true}, {3000, 12, true}, {249, 0, false}};
    streamerWorld w;
    flyingOwner owner(w.world);
    // The elements' space goes from the world's with the last element.
    const int worldGeometries = dSpaceGetNumGeoms(g_dynamics->getSpace());
    for (const countCase& c : cases) {
        auto* s = new vxStreamer(&owner, attachment(), simColour(), 0, 10, c.length);
        EXPECT_EQ(int(s->elements.size()), c.elements) << c.length;
        w.steps(1);
        EXPECT_EQ(!s->buildMesh().empty(), c.drawn) << c.length;
        delete s;
        EXPECT_EQ(dSpaceGetNumGeoms(g_dynamics->getSpace()), worldGeometries) << c.length;
    }
    EXPECT_TRUE(w.manager.streamers.empty());
    const struct {
        int slot;
        vec3 point;
    } points[] = {{0, {-50, 20, 0}}, {1, {50, 20, 0}}, {2, {0, 0, -100}}, {5, {0, 0, 0}}};
    for (const auto& p : points) {
        const vec3 got = attachment().pointOf(p.slot);
        EXPECT_FLOAT_EQ(got.x, p.point.x) << p.slot;
        EXPECT_FLOAT_EQ(got.y, p.point.y) << p.slot;
        EXPECT_FLOAT_EQ(got.z, p.point.z) << p.slot;
    }
}

// All elements start at the attachment; as the model flies away the chain unrolls, each link
// getting its joint once it is a link's length from the one before.
TEST(vxStreamer, TheChainUnrollsBehindTheFlyingModel) {
    streamerWorld w;
    flyingOwner owner(w.world);
    auto* s = new vxStreamer(&owner, attachment(), simColour(), 2, 10, 2000);
    ASSERT_EQ(s->elements.size(), 8u);
    auto joints = [&] {
        int n = 0;
        for (auto* e : s->elements) n += e->joint != nullptr;
        return n;
    };
    EXPECT_EQ(joints(), 1);  // element 0 on the model
    EXPECT_NE(s->elements[0]->joint, nullptr);
    int previous = 1;
    for (int i = 0; i < 300; ++i) {
        owner.fly(2000);
        w.steps(1);
        EXPECT_GE(joints(), previous);
        previous = joints();
    }
    EXPECT_EQ(joints(), 8);
    // The free end trails behind the model.
    const vec3 tail = s->elements.back()->render, model = owner.ownerPosition();
    EXPECT_LT(tail.z, model.z - 500);
    for (auto* e : s->elements) {
        EXPECT_TRUE(std::isfinite(e->render.x) && std::isfinite(e->render.y) && std::isfinite(e->render.z));
    }
    EXPECT_FALSE(s->buildMesh().empty());
    delete s;
}

// A cut streamer falls free and comes to lie on the ground below it, element by element.
TEST(vxStreamer, ACutStreamerFallsOntoTheGround) {
    streamerWorld w;
    auto ground = physicsTest::surface::plane(700);
    flyingOwner owner(w.world);
    auto* s = new vxStreamer(&owner, attachment(), simColour(), 2, 10, 2000);
    for (int i = 0; i < 100; ++i) {
        owner.fly(2000);
        w.steps(1);
    }
    s->reset();
    owner.fly(0);
    w.steps(300);
    for (auto* e : s->elements) EXPECT_NEAR(e->render.y, 710, 15);
    delete s;
}

TEST(vxStreamer, OnlyAnotherModelCutsAndOnlyAfterTwoSeconds) {
    streamerWorld w;
    flyingOwner owner(w.world), other(w.world);
    auto* s = new vxStreamer(&owner, attachment(), simColour(), 0, 10, 1000);
    auto at = [&](const vxStreamerOwner* who, int slot) {
        vxStreamerManager::cutter c;
        c.slot = slot;
        c.position = s->elements[2]->render;
        c.radius = 300;
        c.owner = who;
        return c;
    };
    w.cutterList = {at(&owner, 0)};
    w.steps(250);  // 2.5 s: the owner's own model never cuts
    EXPECT_TRUE(w.cuts.empty());
    delete s;

    s = new vxStreamer(&owner, attachment(), simColour(), 0, 10, 1000);
    w.cutterList = {at(&other, 3)};
    w.steps(150);  // younger than 2 s: not cuttable
    EXPECT_TRUE(w.cuts.empty());
    EXPECT_TRUE(s->attached);
    w.cutterList = {at(&other, 3)};
    w.steps(60);
    ASSERT_EQ(w.cuts, std::vector<int>{3});
    EXPECT_FALSE(s->attached);
    EXPECT_EQ(s->elements[0]->joint, nullptr);  // the chain is free
    w.steps(100);
    EXPECT_EQ(w.cuts.size(), 1u);  // a cut streamer is not cut again
    // It fades from 3 s to 5 s after the cut and is then deleted.
    w.steps(350);
    EXPECT_FALSE(s->isQueued());
    w.steps(120);
    EXPECT_TRUE(s->isQueued());
    w.world.frame(10);
    EXPECT_TRUE(w.manager.streamers.empty());
}

// A model script's absurd lengths make at most the options' longest streamer (12 elements).
TEST(vxStreamer, ScriptLengthsAreCappedAtTheLongestOption) {
    const std::pair<float, float> cases[] = {{2000, 2000},
                                             {3000, 3000},
                                             {3001, 3000},
                                             {1e9f, 3000},
                                             {std::numeric_limits<float>::infinity(), 3000},
                                             {-500, 0},
                                             {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(vxStreamer::cappedLength(c.first), c.second) << c.first;
        EXPECT_LE(vxStreamer::elementCountOf(vxStreamer::cappedLength(c.first)), 12) << c.first;
    }
}

TEST(vxStreamer, TheFadeAfterACut) {
    const std::pair<double, int> cases[] = {{0, 255}, {3000, 255}, {3500, 191}, {4000, 127}, {5000, 0}, {6000, 0}};
    for (const auto& c : cases) EXPECT_EQ(vxStreamer::fadeAlpha(c.first), c.second) << c.first;
}

// Streamers hang in the world as solid ribbons: an element meets the elements of another model's
// streamers, and passes through those of its own model (its group, as its model's own shapes).
TEST(vxStreamer, ElementsMeetOtherModelsStreamersOnly) {
    for (bool sameModel : {false, true}) {
        streamerWorld w;
        flyingOwner a(w.world), b(w.world, vec3(0, 1000, 300));
        // Two rear streamers hanging 1 m below the models, their first elements 5 units apart.
        auto rearAt = [](float z) {
            vxStreamerAttachment r = attachment();
            r.box.min.z = z;
            r.rearHeight = -100;
            return r;
        };
        auto* first = new vxStreamer(&a, rearAt(0), simColour(), 2, 10, 1000);
        auto* second = sameModel ? new vxStreamer(&a, rearAt(5), simColour(), 2, 10, 1000)
                                 : new vxStreamer(&b, rearAt(-295), simColour(), 2, 10, 1000);
        ASSERT_NEAR(distanceOf(first->elements[0]->render, second->elements[0]->render), 5, 0.01);
        w.steps(50);
        for (size_t i = 0; i < first->elements.size(); ++i) {
            const float apart = distanceOf(first->elements[i]->render, second->elements[i]->render);
            if (sameModel) EXPECT_LT(apart, 10) << "element " << i;
            else EXPECT_GT(apart, 15) << "element " << i;
        }
        delete first;
        delete second;
    }
}

TEST(vxStreamer, AModelsRemovalTakesItsStreamers) {
    streamerWorld w;
    flyingOwner a(w.world), b(w.world);
    new vxStreamer(&a, attachment(), simColour(), 0, 10, 2000);
    new vxStreamer(&a, attachment(), simColour(), 1, 10, 2000);
    auto* kept = new vxStreamer(&b, attachment(), simColour(), 0, 10, 2000);
    w.steps(20);
    w.manager.removeForModel(&a);
    w.world.frame(10);
    ASSERT_EQ(w.manager.streamers.size(), 1u);
    EXPECT_EQ(w.manager.streamers[0], kept);
    // Whatever is left goes with the manager.
}

}  // namespace
