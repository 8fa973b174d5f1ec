/*
 * Checks how a part comes off a simulated object and how the object as a whole breaks. In the
 * detach cases an impact marks the component and queues it on its object; the next world step
 * gives a drawn part's shape and the averaged velocities to the spare body, then reports the
 * impact and flags the break. The break cases call breakObject directly and count the result after
 * a step. A break is accepted only once the manual clock has passed the guard time, so tests that
 * expect one advance the clock first.
 */
#include <gtest/gtest.h>

#include "engine/physics/simDynamicObjectComponent.h"
#include "tests/support/physicsTestWorld.h"

using namespace physicsTest;

namespace {

// A model of a main body with a wing shape, and a spare body "wing" that waits for the part.
struct model {
    explicit model(world& w) {
        main = addBoxBody(o, "main", vec3(0, 300, 0), vec3(40, 20, 40), 2);
        main->addShapeBox("wingPanel", "", vec3(30, 0, 0), vec3(20, 2, 10));
        spare = addBoxBody(o, "wing", vec3(0, 300, 0), vec3(4, 4, 4), 0.2f);
        // Starts disabled so that a test can tell whether the detach step has brought it to life.
        spare->disable();
        node.name = "wingNode";
        node.index = 3;
        // The same box as the wing shape: centre x 30 and size 20 x 2 x 10 give x 20..40, y -1..1,
        // z -5..5.
        node.bounds = simDynamicMath::boxFromCorners(vec3(20, -1, -5), vec3(40, 1, 5));
        o.visual = &scene;
        o.holdBodies = {0};
        component = o.addComponent("wing", &node, 0, "wingPanel", "", 1, 100, "onWingOff", "", 0);
    }
    object o;
    simDynamicObjectBody* main;
    simDynamicObjectBody* spare;
    geometryNode node;
    visual scene;
    simDynamicObjectComponent* component;
};

}  // namespace

struct ThresholdCase {
    float threshold;
    float impact;
    bool watched;
    bool detaches;
};
static const ThresholdCase thresholdCases[] = {
    {100, 150, false, true},
    {100, 100, false, false},  // equal is not above
    {0, 1e6f, false, false},   // 0 never detaches
    {100, 150, true, false},   // the watched threshold is 0 here
};

TEST(Component, DetachesOnlyAboveItsThreshold) {
    for (const auto& c : thresholdCases) {
        world w;
        model m(w);
        // Replaces the 100 set by the model; the watched threshold stays at the 0 given there.
        m.component->ownImpactThreshold = c.threshold;
        m.component->checkImpact(c.impact, c.watched);
        EXPECT_EQ(m.component->detached, c.detaches) << c.threshold << " " << c.impact;
        EXPECT_EQ(m.main->getShape("wingPanel")->disabled, c.detaches);
        EXPECT_EQ(m.o.pendingComponents.size(), c.detaches ? 1u : 0u);
        m.component->checkImpact(c.impact, c.watched);
        EXPECT_EQ(m.o.pendingComponents.size(), c.detaches ? 1u : 0u);  // queued once
    }
}

TEST(Component, DetachesWithTheAveragedVelocity) {
    world w;
    model m(w);
    w.clock.advanceMs(300);  // past the break guard
    // The leaf carries the node's name, which is how the part counts as drawn. Its x of 30 differs
    // from the spare's starting 0, so the position check below proves that the spare was moved.
    m.scene.leafList.push_back({"wingNode", vec3(30, 300, 0), nullptr});
    m.main->setLinearVelocity(vec3(100, 0, 0));
    for (int i = 0; i < 10; ++i) {
        // Changing speeds, 100 to 190, make the average differ from the latest value, so a detach
        // that used the current velocity would fail.
        m.main->setLinearVelocity(vec3(100 + 10.0f * i, 0, 0));
        m.main->setAngularVelocity(vec3(0, 0.1f * i, 0), false);
        w.step();
    }
    vec3 averageLinear = m.o.averageLinearVelocity();
    vec3 averageAngular = m.o.averageAngularVelocity();
    m.component->checkImpact(150, false);
    w.app->setPaused(true);  // the detach step runs in the pre-step; nothing moves after it
    w.step();
    EXPECT_EQ(m.spare->getPosition(), vec3(30, 300, 0));
    EXPECT_NEAR(m.spare->getLinearVelocity().x, averageLinear.x, 1e-3);
    EXPECT_NEAR(m.spare->getAngularVelocity(false).y, averageAngular.y, 1e-4);
    EXPECT_FALSE(m.spare->disabled);
    // The spare's own box plus the part's shape.
    ASSERT_EQ(m.spare->shapes.size(), 2u);
    simDynamicObjectShape* added = m.spare->getShape("wingPanel");
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->collidesWithinGroup);
    EXPECT_EQ(added->ignoredId, -1);
    EXPECT_EQ(added->materialIndex, 0);
    EXPECT_EQ(added->offset, vec3(30, 0, 0) + m.spare->centreOffset);
    EXPECT_EQ(m.scene.leafList[0].body, m.spare);
    ASSERT_EQ(m.o.impacts.size(), 1u);
    // The component's name and its report text, joined by a bar.
    EXPECT_EQ(m.o.impacts[0], "wing|onWingOff");
    EXPECT_EQ(m.main->getShape("wingPanel")->component, nullptr);
    EXPECT_TRUE(m.o.broken);
}

// The leaf list stays empty here, so the spare gets no shape and stays disabled, yet the report
// and the break still go out.
TEST(Component, UndrawnPartStillReportsAndBreaks) {
    world w;
    model m(w);
    w.clock.advanceMs(300);
    m.component->checkImpact(150, false);
    w.step();
    EXPECT_TRUE(m.spare->disabled);
    EXPECT_EQ(m.spare->shapes.size(), 1u);
    EXPECT_EQ(m.spare->getShapeByIndex(0)->ignoredId, -1);
    ASSERT_EQ(m.o.impacts.size(), 1u);
    EXPECT_TRUE(m.o.broken);
}

TEST(Component, WatchedBodyImpactsDetachThePart) {
    world w;
    auto ground = surface::plane();
    object o;
    // With a half height of 10 the bottom lies at -0.1, already in the ground, so the first step
    // has a contact.
    simDynamicObjectBody* main = addBoxBody(o, "main", vec3(0, 9.9f, 0), vec3(20, 20, 20), 1);
    addBoxBody(o, "gear", vec3(0, 300, 0), vec3(4, 4, 4), 0.1f);
    geometryNode node;
    // Its own threshold is 0, which never detaches, so only the watched body's 200 can do it; the
    // landing at 300 exceeds that.
    simDynamicObjectComponent* c = o.addComponent("gear", &node, 0, "", "", 0, 0, "gearOff", "main", 200);
    EXPECT_EQ(main->getShapeByIndex(0)->impactListeners.size(), 1u);
    main->setLinearVelocity(vec3(0, -300, 0));
    w.step();
    EXPECT_TRUE(c->detached);
}

// Breaking is refused for 250 ms after construction and accepted once.
TEST(Component, BreakGuardAndSingleBreak) {
    world w;
    object o;
    visual scene;
    o.visual = &scene;
    simDynamicObjectBody* b = addBoxBody(o, "main", vec3(0, 300, 0), vec3(20, 20, 20), 1);
    b->raisesBreak = 1;
    w.clock.advanceMs(200);
    // At 200 ms this call is refused, and at 300 ms the next is accepted. The values 5, 7 and 9
    // differ so that breakValue shows which call won.
    o.breakObject(5);
    EXPECT_FALSE(o.broken);
    w.clock.advanceMs(100);
    o.breakObject(7);
    EXPECT_TRUE(o.broken);
    o.breakObject(9);
    EXPECT_FLOAT_EQ(o.breakValue, 7.0f);
    EXPECT_EQ(o.breaks, 0);  // applied after the step
    b->setLinearVelocity(vec3(0, 0, 6000));
    w.step();
    EXPECT_EQ(o.breaks, 1);
    EXPECT_EQ(b->maxLinearVelocity, 5000);
    EXPECT_EQ(b->maxAngularVelocity, 250);
    // The limit was set during the previous step; one more brings the speed of 6000 down to it.
    w.step();
    EXPECT_NEAR(b->getSpeed(), 5000, 1);
}

TEST(Component, PendingBreakIsAppliedWhilePaused) {
    world w;
    object o;
    visual scene;
    o.visual = &scene;
    simDynamicObjectBody* b = addBoxBody(o, "main", vec3(0, 300, 0), vec3(20, 20, 20), 1);
    b->raisesBreak = 1;
    w.clock.advanceMs(300);
    w.app->setPaused(true);
    o.breakObject(0);
    w.step();
    EXPECT_EQ(o.breaks, 1);
    EXPECT_EQ(b->maxAngularVelocity, 250);
    EXPECT_FLOAT_EQ(b->getPosition().y, 300.0f);
}

// Each variant supplies one of the two conditions and lacks the other, so neither may count a
// break.
TEST(Component, NoBreakNewsWithoutAVisualOrABodyThatRaisesIt) {
    for (int variant = 0; variant < 2; ++variant) {
        world w;
        object o;
        visual scene;
        if (variant == 0) o.visual = &scene;  // a visual, but no body raises the break
        simDynamicObjectBody* b = addBoxBody(o, "main", vec3(0, 300, 0), vec3(20, 20, 20), 1);
        b->raisesBreak = variant;  // variant 1: raises it, but there is no visual
        w.clock.advanceMs(300);
        o.breakObject(0);
        w.step();
        EXPECT_EQ(o.breaks, 0) << variant;
        EXPECT_EQ(b->maxLinearVelocity, 5000) << variant;
    }
}
