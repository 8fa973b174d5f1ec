// The model's fixed step in a real physics world: the pilot's reset and pause controls, what the
// script's outputs drive, the rotor animation's arithmetic, the fuel flag, a script that fails
// and a script force that is not a number.
#include <cmath>

#include "tests/app/model/modelTestFixture.h"

#include "engine/scene/simSceneLeaf.h"

using namespace modelTest;


TEST(ModelUpdate, ResetAndPauseControlsActOnlyOnASignChange) {
    // Each row: the control's values step by step, and after which step (1-based) it acted
    // (0: never).
    struct controlCase {
        const char* control;
        std::vector<float> values;
        int actsAt;
    };
    const controlCase cases[] = {
        {"pause", {-1, -1, -1}, 0},      // the first reading never acts
        {"pause", {1, 1, -0.5f}, 3},     // from >= 0 to < 0
        {"pause", {-1, 0}, 2},           // 0 counts as the positive side
        {"pause", {0.2f, 0.9f, 1}, 0},   // no sign change
        {"reset_model", {1, 1, 1}, 0},
        {"reset_model", {-1, -1, 1}, 3},
    };
    for (const auto& c : cases) {
        scriptedBox b("");
        ASSERT_NE(b.model, nullptr);
        int acted = 0;
        for (size_t i = 0; i < c.values.size() && !acted; ++i) {
            b.f.host.controls[c.control] = c.values[i];
            b.f.step();
            bool paused = g_application->isPaused();
            if (paused || !b.f.host.removed.empty()) acted = int(i) + 1;
            if (paused) g_application->unpause();
        }
        EXPECT_EQ(acted, c.actsAt) << c.control << " case with " << c.values.size() << " values";
    }
}

TEST(ModelUpdate, ScriptOutputsReachTheFlightInformation) {
    // Fixed-wing: throttle, gear and the surface angles in the order 1, 3, 4, 2, 5.
    {
        scriptedBox b("objectList[index].throttle = 0.7\n"
                   "objectList[index].gearStatus = 0.6\n"
                   "objectList[index].controlSurfaceAngles = {11, 12, 13, 14, 15}\n"
                   "objectList[index].mainRotorSpeed = 500\n");
        ASSERT_NE(b.model, nullptr);
        b.f.step(2);
        // The instruments are fed before this step's kinematics: they show the last step's.
        double height = b.model->position.y;
        b.f.step(1);
        const vxFlightInformationData& d = b.f.host.flightInformation;
        EXPECT_FLOAT_EQ(d.throttle, 0.7f);
        EXPECT_EQ(d.gearDown, 1);
        const float angles[5] = {11, 13, 14, 12, 15};
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(d.surfaceAngles[i], angles[i]) << i;
        EXPECT_FLOAT_EQ(d.mainRotorSpeed, 0);  // not a rotorcraft
        EXPECT_NEAR(d.position[1], height, 1e-3);
    }
    // Helicopter: the input throttle, absolute rotor speeds and element 2 of the collective; a
    // value of the wrong type leaves the previous one.
    {
        scriptedBox b("objectList[index].inputThrottle = 0.4\n"
                   "objectList[index].throttle = 0.9\n"
                   "objectList[index].mainRotorSpeed = -900\n"
                   "objectList[index].governor_speed = -1000\n"
                   "objectList[index].tailRotorSpeed = 'fast'\n"
                   "objectList[index].collective = {0.1, -0.25}\n"
                   "objectList[index].gearStatus = 'down'\n",
                   "", 0);
        ASSERT_NE(b.model, nullptr);
        b.f.step(3);
        const vxFlightInformationData& d = b.f.host.flightInformation;
        EXPECT_FLOAT_EQ(d.throttle, 0.4f);
        EXPECT_FLOAT_EQ(d.mainRotorSpeed, 900);
        EXPECT_FLOAT_EQ(d.governorSpeed, 1000);
        EXPECT_FLOAT_EQ(d.tailRotorSpeed, 0);
        EXPECT_FLOAT_EQ(d.collective, -0.25f);
        EXPECT_EQ(d.gearDown, 0);
    }
}

TEST(ModelUpdate, RotorAnimationArithmetic) {
    struct cyclicCase {
        float in, out;
    };
    const cyclicCase cyclic[] = {{1, 1}, {-1, -1}, {0, 0}, {0.5f, 0.6156f}, {-0.5f, -0.6156f}, {NAN, 0}};
    for (const auto& c : cyclic) EXPECT_NEAR(zarnObject::shapeCyclic(c.in), c.out, 1e-4) << c.in;

    // One step of 10 ms in direction 1 with the governor speed 1000: factor (1 - x) times u.
    struct turnCase {
        double u, governor, expected;
    };
    const turnCase turns[] = {
        {100, 1000, 10 * 55.33 * 0.0001},   // x = (100 / 750)^0.4 = 0.4467
        {750, 1000, 10 * 7.5 * 0.0001},     // x capped at 0.99
        {5000, 1000, 10 * 50.0 * 0.0001},   // the factor stays 0.01
        {0, 1000, 0},                       // no rotor speed, no turn
        {100, 0, 10 * 1.0 * 0.0001},        // no governor speed: the factor's floor
        {100, -50, 10 * 1.0 * 0.0001},      // a negative governor speed stays finite
    };
    for (const auto& t : turns)
        EXPECT_NEAR(zarnObject::mainRotorTurn(10, 1, t.u, t.governor), t.expected, 1e-4) << t.u << " " << t.governor;
    EXPECT_NEAR(zarnObject::mainRotorTurn(10, -1, 100, 1000), -10 * 55.33 * 0.0001, 1e-4);
}

TEST(ModelUpdate, HelicopterRotorNodesTurnWithTheMainRotorSpeed) {
    scriptedBox b("objectList[index].mainRotorSpeed = 100\nobjectList[index].cyclic = {0, 0}\n",
               "t.Governor_rotor_speed = 1000\nt.rotors = {0, 0, {'rotor'}}\n", 0);
    ASSERT_NE(b.model, nullptr);
    // The rotor speed is read only with a body named "mainRotorShaft"; without one it stays still.
    b.f.step(5);
    EXPECT_EQ(b.model->mainRotorAngle, 0);
    b.f.run("objectList[0].mainRotorSpeed = 100");
    b.model->addBody("mainRotorShaft", 1, vec3(), nullptr, nullptr, 0, 0, false);
    double before = b.model->mainRotorAngle;
    b.f.step(10);
    EXPECT_NEAR(b.model->mainRotorAngle - before, 10 * 10 * 55.33 * 0.0001, 1e-3);
    // The rotor leaf's pre-transform turns it about its pivot by that angle.
    simSceneLeaf* leaf = b.model->findLeaf("rotor");
    ASSERT_NE(leaf, nullptr);
    simMatrix expected = simMatrixRotationY(float(b.model->mainRotorAngle));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(leaf->preTransform(r, k), expected(r, k), 1e-5) << r << k;
}

// The tail rotor turns with the tail-rotor speed the script reports, at the main rotor's
// slowing factor for the same share of its governed speed, and stands while the main rotor does.
TEST(ModelUpdate, TheTailRotorTurnsWithItsSpeedWhileTheMainRotorTurns) {
    scriptedBox b("objectList[index].mainRotorSpeed = 100\nobjectList[index].tailRotorSpeed = 450\n",
                  "t.Governor_rotor_speed = 1000\nt.tailRotors = {0, 0, 'rotor'}\n", 0);
    ASSERT_NE(b.model, nullptr);
    b.f.step(5);
    EXPECT_EQ(b.model->tailRotorAngle, 0) << "no main rotor turning";
    b.model->addBody("mainRotorShaft", 1, vec3(), nullptr, nullptr, 0, 0, false);
    b.f.step(10);
    EXPECT_NEAR(b.model->tailRotorAngle, 10 * zarnObject::mainRotorTurn(10, 1, 450, 4500), 1e-4);
    EXPECT_GT(b.model->tailRotorAngle, 0);
    simSceneLeaf* leaf = b.model->findLeaf("rotor");
    ASSERT_NE(leaf, nullptr);
    simMatrix expected = simMatrixRotationX(float(b.model->tailRotorAngle));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(leaf->preTransform(r, k), expected(r, k), 1e-5) << r << k;
}

TEST(ModelUpdate, FuelRunsOutAfterTheMaximumFlightTime) {
    struct fuelCase {
        const char* entry;
        double flightTime;
        bool outOfFuel;
    };
    const fuelCase cases[] = {
        {"t.Maximum_fuel_flight_time = 2", 119000, false},
        {"t.Maximum_fuel_flight_time = 2", 120000, true},
        {"t.Maximum_fuel_flight_time = 0", 1e9, false},
        {"t.Maximum_fuel_flight_time = 'two'", 1e9, false},
        {"", 1e9, false},
    };
    for (const auto& c : cases) {
        scriptedBox b("", c.entry);
        ASSERT_NE(b.model, nullptr);
        b.model->flightTime = c.flightTime;
        b.f.step();
        EXPECT_EQ(b.model->outOfFuel, c.outOfFuel) << c.entry << " at " << c.flightTime;
    }
}

TEST(ModelUpdate, AMissingUpdateFunctionRemovesTheModel) {
    scriptedBox b("");
    ASSERT_NE(b.model, nullptr);
    b.f.run("objectType.box.update = nil");
    b.f.step(2);
    EXPECT_EQ(b.f.host.rebuilt, std::vector<int>{0});
    EXPECT_EQ(b.f.host.getModel(0), nullptr);
    EXPECT_NE(b.f.log().find("ERROR (zarnObject::update): no update function found\n"), std::string::npos);
}

TEST(ModelUpdate, AnUpdateThatRaisesEveryStepIsReportedOnce) {
    scriptedBox b("objectList[index].calls = (objectList[index].calls or 0) + 1\nerror('broken flight model')");
    ASSERT_NE(b.model, nullptr);
    b.f.step(50);
    EXPECT_EQ(b.f.errors().size(), 1u);
    // The script is still called every step and the model goes on.
    EXPECT_GE(b.f.number("objectList[0].calls"), 49);
    EXPECT_EQ(b.f.host.getModel(0), b.model);
}

TEST(ModelUpdate, ANaNForceIsReportedOnceAndNeverReachesTheWorld) {
    scriptedBox b("object_addBodyForce(index, 'hull', 0, 0, 0/0, 0, 0, 0, 0)\n"
               "object_addBodyTorque(index, 'hull', 0, 0, 1e400, 0)\n");
    ASSERT_NE(b.model, nullptr);
    b.f.step(100);
    auto errors = b.f.errors();
    EXPECT_EQ(errors, (std::vector<std::string>{"LUA_object_addBodyForce - invalid value",
                                                "LUA_object_addBodyTorque - invalid value"}));
    vec3 p = b.model->getBody("hull")->getPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_LT(p.y, 5000);  // it falls as a box should
}

TEST(ModelUpdate, StopwatchesFollowContactAndThePause) {
    scriptedBox b("", "", 1, 100);
    ASSERT_NE(b.model, nullptr);
    b.f.addGround();
    b.f.step(100);  // falls and settles on the ground
    EXPECT_TRUE(b.model->inContact);
    EXPECT_TRUE(b.model->stopwatches[zarnObject::contactWatch].isRunning());
    EXPECT_FALSE(b.model->stopwatches[zarnObject::airborneWatch].isRunning());
    EXPECT_EQ(b.model->stopwatches[zarnObject::airborneWatch].getElapsed(), 0);
    // Paused: the running stopwatch stops and the flight time stands.
    double flown = b.model->flightTime;
    g_application->pause();
    b.f.step(10);
    EXPECT_FALSE(b.model->stopwatches[zarnObject::runningWatch].isRunning());
    EXPECT_EQ(b.model->flightTime, flown);
    g_application->unpause();
    b.f.step(1);
    EXPECT_TRUE(b.model->stopwatches[zarnObject::runningWatch].isRunning());
    EXPECT_GT(b.model->flightTime, flown);
}

TEST(ModelUpdate, RipplesUnderPropellersAndRotorsOverWater) {
    struct rippleCase {
        int category;
        float upY;       // the model's up vector's height: 1 level, 0 hanging on its propeller
        float height;    // above the water
        float rotorSpeed;
        bool overWater, reflectingWater;
        bool ripple;
    };
    const rippleCase cases[] = {
        {1, 1, 100, 0, true, true, false},      // fixed-wing flying level
        {1, 0, 100, 0, true, true, true},       // ... hovering on its propeller below 350
        {1, 0, 400, 0, true, true, false},      // ... too high
        {1, 0, 100, 0, false, true, false},     // over the ground
        {1, 0, 100, 0, true, false, false},     // "Low" or "Medium" water: particles only
        {0, 1, 100, 60, true, true, true},      // a helicopter hovering low with its rotor turning
        {0, 1, 100, 40, true, true, false},     // ... rotor too slow
        {0, 1, 160, 60, true, true, false},     // ... too high
    };
    for (const auto& c : cases) {
        scriptedBox b("objectList[index].mainRotorSpeed = " + std::to_string(c.rotorSpeed) + "\n", "", c.category);
        ASSERT_NE(b.model, nullptr);
        if (c.category == 0) b.model->addBody("mainRotorShaft", 1, vec3(), nullptr, nullptr, 0, 0, false);
        b.f.host.waterReflects = c.reflectingWater;
        b.f.step(30);  // past the ripple interval
        zarnObject* m = b.model;
        // Level, or hanging nose up on the propeller.
        m->setOrientation(0, c.upY > 0.5f ? 0 : -90);
        for (auto* body : m->bodies) body->refresh();
        // The ground ray found water (or ground) below the model at the case's height.
        m->groundHit = vec3(m->position.x, m->position.y - c.height, m->position.z);
        m->groundInfo.isWater = c.overWater;
        b.f.clock.advanceMs(10);
        m->update();
        EXPECT_EQ(!b.f.host.ripples.empty(), c.ripple)
            << "category " << c.category << " up " << c.upY << " at " << c.height;
    }
}
