/*
 * Checks the physics world: its global registration, its step loop, how bodies come to rest,
 * drawing between steps, and its materials. A step runs the hooks and counts itself even when
 * nothing is integrated; pause, the skip and force flags and the step length decide whether bodies
 * move. A frame turns elapsed time into fixed steps of 10 ms and then interpolates once between
 * each body's previous and current state. The table tests build a new world for each row, so
 * nothing carries over.
 */
#include <gtest/gtest.h>

#include "engine/core/simEngineServices.h"
#include "engine/physics/simPhysicsFactory.h"
#include "tests/support/physicsTestWorld.h"

using namespace physicsTest;

TEST(Dynamics, PublishesItselfAndClearsOnDestruction) {
    world w;
    EXPECT_EQ(g_dynamics, w.dynamics);
    EXPECT_EQ(g_services.physics, w.dynamics);
    EXPECT_EQ(w.dynamics->getTypeName(), "simDynamics");
    delete w.dynamics;
    // The helper's own teardown still runs at the end of the test and must not meet a deleted
    // world.
    w.dynamics = nullptr;
    EXPECT_EQ(g_dynamics, nullptr);
    EXPECT_EQ(g_services.physics, nullptr);
}

TEST(Dynamics, FactoryCreatesTheWorldTheApplicationDeletes) {
    testSupport::tempFolder folder;
    testSupport::manualClock clock;
    // Set before the application is constructed; it belongs to the whole process, so the test
    // clears it again at the end.
    simApplication::setProcessCommandLine("prog -SETTINGSPATH " + folder.path());
    {
        // Lives only in this block: its destructor deletes the world, and the check after the
        // block sees the pointer cleared.
        application app;
        simCreatePhysicsSystem(1e-14f, 0.5f, 1e-14f, 0.5f);
        ASSERT_NE(g_dynamics, nullptr);
        EXPECT_DOUBLE_EQ(g_dynamics->worldERP, 0.5);
        EXPECT_EQ(g_services.physics, g_dynamics);
    }
    EXPECT_EQ(g_dynamics, nullptr);
    simApplication::setProcessCommandLine("");
}

// Resting height of a 20 cm box of 1 kg on four corner contacts: ODE leaves the surface layer
// (1 cm) of penetration, the surface's depth offset is added to it, and the soft contact of
// the object's default material (CFM 0.01, ERP 0.1) gives a little more: 980 / (4 x 0.1 /
// (0.01 x 0.01)) = 0.245 cm.
struct RestCase {
    float depthOffset;
    float expectedCentre;
};
// The expected centres work out at 8.755, 6.755 and 4.755 cm.
static const RestCase restCases[] = {
    {0.0f, 10.0f - 1.0f - 0.245f},
    {2.0f, 10.0f - 3.0f - 0.245f},
    {5.0f, 10.0f - 6.0f - 0.245f},
};

TEST(Dynamics, DroppedBoxRestsAtSurfaceLayerAndDepthOffset) {
    for (const auto& c : restCases) {
        world w;
        auto ground = surface::plane();
        ground->material->depthOffset = c.depthOffset;
        object o;
        simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 30, 0), vec3(20, 20, 20), 1);
        // Six seconds; the fall of 20 cm takes about 0.2 s and the rest is for settling.
        w.step(600);
        // The tolerance is smaller than the 0.245 cm of soft contact, so leaving that part out
        // would fail.
        EXPECT_NEAR(b->getPosition().y, c.expectedCentre, 0.1) << "depth offset " << c.depthOffset;
        EXPECT_LT(b->getSpeed(), 1.0f) << "depth offset " << c.depthOffset;
    }
}

TEST(Dynamics, PausedStepsRunHooksButMoveNothing) {
    world w;
    auto ground = surface::plane();
    object o;
    simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 50, 0), vec3(20, 20, 20), 1);
    w.app->setPaused(true);
    int before = w.dynamics->getStepCount();
    w.step(20);
    EXPECT_EQ(w.dynamics->getStepCount(), before + 20);
    EXPECT_EQ(w.app->preSteps, 20);
    EXPECT_EQ(w.app->postSteps, 20);
    EXPECT_EQ(o.preStepCount, 20);
    EXPECT_FLOAT_EQ(b->getPosition().y, 50.0f);
    EXPECT_EQ(dBodyGetNumJoints(b->getODEBody()), 0);
}

// skipStep and forceStep each act on exactly the next step.
struct FlagCase {
    const char* name;
    bool paused;
    bool skip;
    bool force;
    int movedSteps;  // of three steps, the flag set before the first
};
// With both flags set, force wins: all three steps move, where skip alone leaves two.
static const FlagCase flagCases[] = {
    {"running", false, false, false, 3},
    {"skip while running", false, true, false, 2},
    {"force while paused", true, false, true, 1},
    {"force and skip", false, true, true, 3},
};

TEST(Dynamics, SkipAndForceAffectExactlyOneStep) {
    for (const auto& c : flagCases) {
        world w;
        object o;
        simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 1);
        w.app->setPaused(c.paused);
        w.dynamics->skipStep = c.skip;
        w.dynamics->forceStep = c.force;
        int moved = 0;
        for (int i = 0; i < 3; ++i) {
            // The box falls freely from high up, so any integrated step changes its height.
            float y = b->getPosition().y;
            w.step();
            if (b->getPosition().y != y) ++moved;
            // Both flags are cleared by the step, whether or not it moved anything.
            EXPECT_FALSE(w.dynamics->skipStep) << c.name;
            EXPECT_FALSE(w.dynamics->forceStep) << c.name;
        }
        EXPECT_EQ(moved, c.movedSteps) << c.name;
    }
}

// A simulation speed of zero gives a step of zero length: the step is not integrated.
TEST(Dynamics, ZeroOrNegativeStepSkipsIntegration) {
    for (double speed : {0.0, -1.0}) {
        world w;
        object o;
        simDynamicObjectBody* b = addBoxBody(o, "box", vec3(0, 500, 0), vec3(20, 20, 20), 1);
        w.app->speed = speed;
        w.step(5);
        EXPECT_FLOAT_EQ(b->getPosition().y, 500.0f) << speed;
        // The hooks still run for a step that is not integrated.
        EXPECT_EQ(w.app->postSteps, 5) << speed;
    }
}

TEST(Dynamics, FrameCallsUpdatePerFixedStepAndInterpolatesOnce) {
    world w;
    object o;
    // Passed by address: interpolation writes the drawn transform back into this matrix, so the
    // test reads the result from it.
    mat4 drawn = simDynamicMath::translationMatrix(vec3(0, 500, 0));
    simBoundingBox b = simDynamicMath::boxFromCentre(vec3(), vec3(20, 20, 20));
    simDynamicObjectBody* body = o.addBody("box", 1, vec3(), &drawn, &b, 0, 0, true);
    w.frame(35);  // three fixed steps of 10 ms, 5 ms left over
    EXPECT_EQ(w.dynamics->getStepCount(), 3);
    EXPECT_NEAR(w.app->getAccumulatedTime(), 5.0, 1e-6);
    // The drawn position lies halfway between the last two physics states.
    float expected = body->previousPosition.y + (body->currentPosition.y - body->previousPosition.y) * 0.5f;
    // The 5 ms left over divided by the 10 ms step gives the factor 0.5; m[3][1] is the y
    // translation.
    EXPECT_NEAR(drawn.m[3][1], expected, 1e-3);
}

TEST(Dynamics, InterpolationEndsAtPreviousAndCurrentState) {
    world w;
    object o;
    mat4 drawn = simDynamicMath::translationMatrix(vec3(0, 500, 0));
    simBoundingBox b = simDynamicMath::boxFromCentre(vec3(), vec3(20, 20, 20));
    simDynamicObjectBody* body = o.addBody("box", 1, vec3(), &drawn, &b, 0, 0, true);
    // The spin makes the previous and current rotations differ by about 0.05 rad, so the two ends
    // can be told apart.
    body->setAngularVelocity(vec3(0, 5, 0), false);
    w.step(3);
    w.dynamics->interpolate(0);
    EXPECT_FLOAT_EQ(body->drawnPosition.y, body->previousPosition.y);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(body->drawnRotation.m[i][j], body->previousRotation.m[i][j], 1e-5);
    w.dynamics->interpolate(1);
    EXPECT_FLOAT_EQ(body->drawnPosition.y, body->currentPosition.y);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(body->drawnRotation.m[i][j], body->currentRotation.m[i][j], 1e-5);
    EXPECT_NEAR(drawn.m[3][1], body->currentPosition.y, 1e-3);
}

TEST(Dynamics, MaterialsRegisterAndTheWorldDeletesWhatIsLeft) {
    world w;
    float friction[2] = {-1, 0.3f};
    // Out-of-range values are clamped: bounce 2 becomes 1, while the CFM of -1 and the roughness
    // of -3 become 0.
    simDynamicMaterial* m = w.dynamics->createMaterial(friction, 2, -1, 0.5f, -3);
    EXPECT_EQ(w.dynamics->materialCount, 1);
    EXPECT_EQ(friction[0], 0.0f);  // the caller's pair is corrected too
    EXPECT_EQ(m->mu, 0.0f);
    EXPECT_EQ(m->bounce, 1.0f);
    EXPECT_EQ(m->softCFM, 0.0f);
    EXPECT_EQ(m->roughness, 0.0f);
    // -99 means "leave as it is", so no field may change.
    m->alter(-99, -99, -99, -99, -99, -99);
    EXPECT_EQ(m->mu2, 0.3f);
    EXPECT_EQ(m->softERP, 0.5f);
    // Only bounce and softCFM are given, and the same upper limit applies as on creation: 3 and 2
    // both end at 1.
    m->alter(-99, -99, 3, 2, -99, -99);
    EXPECT_EQ(m->bounce, 1.0f);
    EXPECT_EQ(m->softCFM, 1.0f);
    // The world's destructor deletes the material that was never deleted.
}
