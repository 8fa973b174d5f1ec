#include <cmath>

#include "tests/app/model/modelTestFixture.h"

#include "engine/physics/simDynamicObjectJoint.h"

using namespace modelTest;

namespace {

constexpr double degrees = 180.0 / 3.14159265358979;

// The default aircraft from the staged program folder, on a ground plane at y = 0, its controls
// read from the table testControls that the test sets (in the program they come from the
// pilot's transmitter through getControl).
struct flight {
    // startHeading: the start spot's heading (radians).
    explicit flight(float startHeading = 0, vec3 wind = vec3()) : f(CORVANE_PROGRAM_DIR) {
        f.addGround(0);
        f.host.start.angles[0] = startHeading;
        f.host.wind = wind;
        f.run("testControls = {engine = -1, left_aileron = 0, left_elevator = 0, rudder = 0}\n"
              "function getControl(pilot, name) return pilot == 0 and testControls[name] or 0 end\n");
        model = f.load("pittsSpecial", 0);
        EXPECT_NE(model, nullptr);
        body = model ? model->getBody("fuselage") : nullptr;
    }

    void controls(double engine, double aileron, double elevator, double rudder) {
        lua_State* L = g_scriptManager->getState();
        lua_getglobal(L, "testControls");
        const std::pair<const char*, double> values[] = {
            {"engine", engine}, {"left_aileron", aileron}, {"left_elevator", elevator}, {"rudder", rudder}};
        for (const auto& v : values) {
            lua_pushnumber(L, v.second);
            lua_setfield(L, -2, v.first);
        }
        lua_pop(L, 1);
    }

    // Puts the model in the air at the height (cm), pitched (degrees, nose up positive), flying
    // straight along its nose at the speed (cm/s).
    void place(float height, float pitchUp, float speed) {
        model->setOrientation(0, -pitchUp);
        vec3 p = body->getPosition();
        model->setPosition(p.x, height, p.z, true);
        for (auto* b : model->bodies) b->refresh();
        model->simDynamicObject::setLinearVelocity(forward() * speed, false);
    }

    vec3 axis(const vec3& local) const { return simDynamicMath::transformNormal(local, body->currentRotation); }
    vec3 forward() const { return axis(vec3(0, 0, 1)); }
    double pitch() const { return std::asin(std::max(-1.0f, std::min(1.0f, forward().y))) * degrees; }
    // Positive with the right wing down: the model's right is along -x (the world is
    // right-handed with y up; seen from behind a model flying along +z, +x is on its left).
    double bank() const { return std::atan2(-axis(vec3(-1, 0, 0)).y, axis(vec3(0, 1, 0)).y) * degrees; }
    double airspeed() const { return body->getLinearVelocity().length() / 100.0; }  // m/s
    double height() const { return body->getPosition().y; }
    double rollRate() const {
        return std::fabs(simDynamicMath::dot(body->getAngularVelocity(false), forward())) * degrees;
    }
    double pitchRate() const { return simDynamicMath::dot(body->getAngularVelocity(false), axis(vec3(1, 0, 0))); }

    // Elevator that holds a height (cm): proportional to the error, damped by the climb rate
    // and the pitch rate.
    double holdHeight(double target) const {
        double e = 0.002 * (target - height()) - 0.004 * body->getLinearVelocity().y + 0.6 * pitchRate();
        return std::max(-1.0, std::min(1.0, e));
    }

    fixture f;
    zarnObject* model = nullptr;
    simDynamicObjectBody* body = nullptr;
};

}  // namespace

TEST(PittsSpecial, LoadsWithItsBodiesShapesAndJointsAndRestsOnItsWheels) {
    flight p;
    ASSERT_NE(p.model, nullptr);
    zarnObject* m = p.model;
    const char* bodies[] = {"fuselage", "aileronLeft", "aileronRight", "elevator", "rudder",
                            "propeller", "wheelLeft", "wheelRight", "tailWheel"};
    EXPECT_EQ(m->bodies.size(), 9u);
    for (const char* b : bodies) EXPECT_NE(m->getBody(b), nullptr) << b;
    const char* joints[] = {"aileronLeftHinge", "aileronRightHinge", "elevatorHinge", "rudderHinge",
                            "propellerShaft", "wheelLeftAxle", "wheelRightAxle", "tailWheelSteer"};
    EXPECT_EQ(m->joints.size(), 8u);
    for (const char* j : joints) EXPECT_NE(m->getJoint(j), nullptr) << j;
    EXPECT_EQ(m->getJoint("tailWheelSteer")->getKind(), simDynamicObjectJoint::doubleHinge);
    EXPECT_EQ(p.body->shapes.size(), 4u);
    for (const char* w : {"wheelLeft", "wheelRight", "tailWheel"})
        EXPECT_EQ(m->getBody(w)->shapes.size(), 1u) << w;
    EXPECT_EQ(m->pilotName, "pilot_Pat.geo");
    EXPECT_NE(m->pilotGeometry, nullptr);
    EXPECT_EQ(m->modelClass, 1);
    EXPECT_TRUE(p.f.errors().empty()) << p.f.errors()[0];
    // The centre of gravity where the script puts its forces: 25 above the origin, 4.5 forward.
    vec3 cg = p.body->getPosition() - m->startSpot.position;
    EXPECT_NEAR(cg.x, 0, 1e-3);
    EXPECT_NEAR(cg.y, 25, 1e-3);
    EXPECT_NEAR(cg.z, 4.5, 1e-3);
    // Total mass about 2 kg.
    double mass = 0;
    for (auto* b : m->bodies) mass += b->getMassRecord().mass;
    EXPECT_NEAR(mass, 2.0, 0.05);

    p.f.step(300);
    for (const char* w : {"wheelLeft", "wheelRight", "tailWheel"}) {
        simDynamicObjectBody* wheel = m->getBody(w);
        EXPECT_EQ(wheel->getCollisionState(), 1) << w;
    }
    EXPECT_LT(p.body->getLinearVelocity().length(), 2.0f);
    EXPECT_LT(p.body->getAngularVelocity(false).length(), 0.05f);
    // Tail down on its three wheels: nose up by about ten degrees, wings level, nothing else touching.
    EXPECT_NEAR(p.pitch(), 7, 2);
    EXPECT_NEAR(p.bank(), 0, 2);
    for (auto* s : p.body->shapes) EXPECT_EQ(s->getAttribute("collided"), 0) << s->name;
}

// From standstill at full throttle with a touch of up elevator, the model runs straight down
// the runway and lifts off within 60 m: with the rudder held centred, and with a pilot who
// keeps the nose on the runway's line with small rudder corrections (right rudder when the nose
// has swung left). Both ways it holds its heading within a few degrees until the wheels leave
// the ground, whichever way the runway runs. (With the rudder centred the tail coming up lets
// the nose wander a little further: the pilot's corrections are what keep it on the line.)
TEST(PittsSpecial, TakesOffStraightFromStandstillAtFullThrottle) {
    struct testCase {
        const char* name;
        float startHeading;  // radians
        double rudderPerDegree;  // the pilot's correction, rudder per degree of heading error
        double largestSwing;     // degrees
    } cases[] = {
        {"rudder centred", 0, 0, 8},
        {"rudder centred, runway to the east", 1.5708f, 0, 8},
        {"rudder centred, runway to the south-west", -2.3562f, 0, 8},
        {"small rudder corrections", 0, 0.15, 4},
        {"small rudder corrections, runway to the east", 1.5708f, 0.15, 4},
        {"small rudder corrections, runway to the south-west", -2.3562f, 0.15, 4},
    };
    for (const testCase& t : cases) {
        SCOPED_TRACE(t.name);
        flight p(t.startHeading);
        ASSERT_NE(p.model, nullptr);
        p.f.step(200);
        const double restHeight = p.height();
        const vec3 start = p.body->getPosition(), runway = p.forward();
        auto headingError = [&] {
            vec3 f = p.forward();
            // Positive when the nose has swung right, towards runway x up.
            return std::atan2(runway.x * f.z - runway.z * f.x, runway.x * f.x + runway.z * f.z) * degrees;
        };
        double liftOff = -1, worst = 0, across = 0;
        for (int i = 0; i < 1500 && liftOff < 0; ++i) {
            double error = headingError();  // positive: the nose has swung right
            p.controls(1, 0, 0.3, std::max(-0.5, std::min(0.5, -t.rudderPerDegree * error)));
            p.f.step();
            worst = std::max(worst, std::fabs(headingError()));
            vec3 moved = p.body->getPosition() - start;
            across = std::max(across, double(std::fabs(moved.x * runway.z - moved.z * runway.x)));
            bool wheelsDown = p.model->getBody("wheelLeft")->getCollisionState() ||
                              p.model->getBody("wheelRight")->getCollisionState();
            if (!wheelsDown && p.height() > restHeight + 50)
                liftOff = (moved.x * runway.x + moved.z * runway.z) / 100;
        }
        EXPECT_GT(liftOff, 5) << "never lifted off (m)";
        EXPECT_LT(liftOff, 60) << "m";
        EXPECT_LT(worst, t.largestSwing) << "the heading swung (degrees) before lift-off";
        EXPECT_LT(across, 150) << "left the runway's line (cm)";
        EXPECT_LT(std::fabs(p.bank()), 10) << "degrees at lift-off";
    }
}

// At taxi speed, tail down, the rudder steers the model through its tail wheel the way the pilot
// expects: right rudder swings the nose right, left rudder left, centred it rolls straight.
// The rudder and the tail wheel turn with their trailing edges towards the side of the rudder.
TEST(PittsSpecial, TheRudderSteersOnTheGroundTheWayThePilotExpects) {
    struct testCase {
        double rudder;
        double turnLow, turnHigh;  // the heading's change in degrees (positive: nose right)
    } cases[] = {{0, -3, 3}, {0.5, 20, 360}, {-0.5, -360, -20}, {1, 30, 360}, {-1, -360, -30}};
    for (const testCase& t : cases) {
        SCOPED_TRACE("rudder " + std::to_string(t.rudder));
        flight p;
        ASSERT_NE(p.model, nullptr);
        p.f.step(200);
        const double heading = std::atan2(p.forward().x, p.forward().z);
        double fastest = 0, highestTail = -90;
        // A little power to roll at a walking pace, then steer.
        p.controls(-0.85, 0, 0, 0);
        p.f.step(100);
        p.controls(-0.85, 0, 0, t.rudder);
        double turned = 0, last = heading;
        for (int i = 0; i < 300; ++i) {
            p.f.step();
            double now = std::atan2(p.forward().x, p.forward().z);
            // A turn to the right turns the nose from +z towards -x: the angle falls.
            turned -= std::remainder(now - last, 2 * 3.14159265358979) * degrees;
            last = now;
            fastest = std::max<double>(fastest, p.body->getLinearVelocity().length() / 100);
            highestTail = std::max(highestTail, double(-p.pitch()));
        }
        EXPECT_GT(turned, t.turnLow);
        EXPECT_LT(turned, t.turnHigh);
        EXPECT_LT(fastest, 4) << "m/s: not taxiing";
        EXPECT_LT(highestTail, -3) << "the tail came up";
        EXPECT_TRUE(p.model->getBody("tailWheel")->getCollisionState()) << "the tail wheel left the ground";
        // The rudder's trailing edge and the tail wheel's front: right rudder turns the one to the
        // right and the other to the left (the tail wheel rolls the tail left, the nose right).
        if (t.rudder != 0) {
            vec3 right = p.axis(vec3(-1, 0, 0));
            vec3 rudderBack = simDynamicMath::transformNormal(vec3(0, 0, -1), p.model->getBody("rudder")->currentRotation);
            EXPECT_GT(simDynamicMath::dot(rudderBack, right) * t.rudder, 0.05 * std::fabs(t.rudder)) << "rudder";
            // The wheel spins on its axle; turned with its front to the left, its right-hand end
            // (along -x) points ahead.
            vec3 axle = simDynamicMath::transformNormal(vec3(-1, 0, 0), p.model->getBody("tailWheel")->currentRotation);
            EXPECT_GT(simDynamicMath::dot(axle, p.forward()) * t.rudder, 0.05 * std::fabs(t.rudder)) << "tail wheel";
        }
    }
}

TEST(PittsSpecial, StandsAndRollsAheadWhicheverWayTheStartFacesAndTheWindBlows) {
    struct start {
        float heading;
        vec3 wind;
    } starts[] = {{0, vec3()},
                  {1.5708f, vec3()},
                  {-2.3562f, vec3(-0.51f, 0, -1.41f)},
                  {3.1416f, vec3(-0.51f, 0, -1.41f)},
                  {0.6f, vec3(1.5f, 0, 0)},
                  {0, vec3(0, 0, 1.5f)},
                  {0, vec3(0, 0, -1.5f)}};
    for (const start& s : starts) {
        SCOPED_TRACE("start heading " + std::to_string(s.heading) + ", wind " + std::to_string(s.wind.x) + " " +
                     std::to_string(s.wind.z));
        flight p(s.heading, s.wind);
        ASSERT_NE(p.model, nullptr);
        p.f.step(200);
        vec3 start = p.body->getPosition(), ahead = p.forward();
        p.f.step(100);
        EXPECT_NEAR(p.bank(), 0, 2);
        EXPECT_NEAR(p.pitch(), 7, 2);
        EXPECT_LT((p.body->getPosition() - start).length(), 6) << "moves at idle";
        EXPECT_LT(p.body->getAngularVelocity(false).length(), 0.05f);
        ahead.y = 0;
        ahead = ahead.normalised();
        start = p.body->getPosition();
        p.controls(0, 0, 0, 0);
        p.f.step(100);
        vec3 moved = p.body->getPosition() - start;
        double along = moved.x * ahead.x + moved.z * ahead.z, across = moved.x * ahead.z - moved.z * ahead.x;
        EXPECT_GT(along, 100) << "rolls ahead";
        EXPECT_LT(std::fabs(across), 0.25 * along) << "drifted sideways";
        EXPECT_NEAR(p.bank(), 0, 3);
    }
}

// The model's forward and up directions, and the heading the script and the camera read, are
// its first body's axes in the world, whichever way it is turned.
TEST(PittsSpecial, ForwardUpAndHeadingAreTheFuselagesAxes) {
    const float turns[][2] = {{0, 0}, {90, 0}, {-135, 0}, {30, -20}, {180, 10}, {-60, 45}};
    for (const auto& t : turns) {
        SCOPED_TRACE("yaw " + std::to_string(t[0]) + ", pitch " + std::to_string(t[1]));
        flight p;
        ASSERT_NE(p.model, nullptr);
        p.place(10000, 0, 0);
        p.model->setOrientation(t[0], t[1]);
        p.f.step();
        // The model reads its kinematics before the step: what the last step left.
        vec3 forward = p.forward(), up = p.axis(vec3(0, 1, 0));
        p.f.step();
        zarnObject* m = p.model;
        EXPECT_NEAR((m->forward - forward).length(), 0, 1e-4);
        EXPECT_NEAR((m->upVector - up).length(), 0, 1e-4);
        EXPECT_NEAR(std::remainder(m->yaw - std::atan2(forward.x, forward.z), 2 * 3.14159265358979), 0, 1e-4);
        const double y = t[0] * 3.14159265358979 / 180, pitch = t[1] * 3.14159265358979 / 180;
        EXPECT_NEAR(forward.x, std::cos(pitch) * std::sin(y), 0.01);
        EXPECT_NEAR(forward.y, -std::sin(pitch), 0.01);
        EXPECT_NEAR(forward.z, std::cos(pitch) * std::cos(y), 0.01);
    }
}

TEST(PittsSpecial, LevelFlightAtFullThrottleAndAFullAileronRoll) {
    flight p;
    ASSERT_NE(p.model, nullptr);
    p.place(10000, 0, 2500);
    double speedSum = 0;
    int samples = 0;
    for (int i = 0; i < 2500; ++i) {
        p.controls(1, 0, p.holdHeight(10000), 0);
        p.f.step();
        if (i >= 2000) {
            speedSum += p.airspeed();
            ++samples;
        }
    }
    double level = speedSum / samples;
    EXPECT_GT(level, 25);
    EXPECT_LT(level, 40);
    EXPECT_NEAR(p.height(), 10000, 500);
    EXPECT_NEAR(p.bank(), 0, 10);

    // Full aileron for a second and a half: the rate it settles at.
    double rateSum = 0;
    samples = 0;
    for (int i = 0; i < 150; ++i) {
        p.controls(1, 1, 0, 0);
        p.f.step();
        if (i >= 50) {
            rateSum += p.rollRate();
            ++samples;
        }
    }
    double rate = rateSum / samples;
    EXPECT_GT(rate, 240);
    EXPECT_LT(rate, 420);
}

TEST(PittsSpecial, StallsWithANoseOrWingDropAndDoesNotHover) {
    flight p;
    ASSERT_NE(p.model, nullptr);
    p.place(10000, 0, 2000);
    // Engine off, the pilot holds the height until full up elevator no longer can: the stall.
    double stallSpeed = -1, stallPitch = 0;
    int step = 0;
    for (; step < 2000 && stallSpeed < 0; ++step) {
        double e = p.holdHeight(10000);
        p.controls(-1, 0, e, 0);
        p.f.step();
        if (e >= 1 && p.body->getLinearVelocity().y < -100) {
            stallSpeed = p.airspeed();
            stallPitch = p.pitch();
        }
    }
    ASSERT_GT(stallSpeed, 0) << "never stalled";
    EXPECT_GT(stallSpeed, 8);
    EXPECT_LT(stallSpeed, 14);
    // Still holding full up: within two seconds the nose or a wing drops.
    bool dropped = false;
    for (int i = 0; i < 200; ++i) {
        p.controls(-1, 0, 1, 0);
        p.f.step();
        if (p.pitch() < stallPitch - 5 || std::fabs(p.bank()) > 15) dropped = true;
    }
    EXPECT_TRUE(dropped);
    // Released, it flies again: the speed builds and it never hangs in the air.
    double lowest = 1e9, highest = 0;
    for (int i = 0; i < 300; ++i) {
        p.controls(-1, 0, 0, 0);
        p.f.step();
        lowest = std::min(lowest, p.airspeed());
        highest = std::max(highest, p.airspeed());
    }
    EXPECT_GT(lowest, 5) << "hung in the air";
    EXPECT_GT(highest, stallSpeed + 3);
}

TEST(PittsSpecial, ClimbsStraightUpAtFullThrottle) {
    flight p;
    ASSERT_NE(p.model, nullptr);
    p.place(5000, 90, 1500);
    ASSERT_GT(p.forward().y, 0.99);
    double startHeight = p.height();
    bool climbing = true;
    for (int i = 0; i < 300; ++i) {
        // The pilot keeps the nose straight up: the nose tipping forward (towards +z, where it
        // came from) wants up elevator, tipping over the top wants down.
        double e = std::max(-1.0, std::min(1.0, 3 * p.forward().z + 0.6 * p.pitchRate()));
        p.controls(1, 0, e, 0);
        p.f.step();
        if (p.body->getLinearVelocity().y <= 0 && climbing) {
            climbing = false;
            ADD_FAILURE() << "stopped climbing after " << i << " steps, speed " << p.airspeed();
        }
    }
    EXPECT_TRUE(climbing);
    EXPECT_GT(p.forward().y, 0.9);
    EXPECT_GT(p.height() - startHeight, 2500);
}

TEST(PittsSpecial, GlidesWithTheEngineOffAtARatioBetweenFourAndEight) {
    flight p;
    ASSERT_NE(p.model, nullptr);
    p.place(20000, 0, 1400);
    auto hold = [&]() {
        double e = 0.08 * (p.airspeed() - 13) + 0.6 * p.pitchRate();
        p.controls(-1, 0, std::max(-1.0, std::min(1.0, e)), 0);
        p.f.step();
    };
    for (int i = 0; i < 800; ++i) hold();
    vec3 from = p.body->getPosition();
    for (int i = 0; i < 1000; ++i) hold();
    vec3 to = p.body->getPosition();
    double distance = std::hypot(to.x - from.x, to.z - from.z), lost = from.y - to.y;
    ASSERT_GT(lost, 0);
    double ratio = distance / lost;
    EXPECT_GT(ratio, 4);
    EXPECT_LT(ratio, 8);
}

TEST(PittsSpecial, SameFlightTwiceGivesTheSameState) {
    auto fly = []() {
        flight p;
        p.place(10000, 0, 2500);
        for (int i = 0; i < 300; ++i) {
            p.controls(1, i < 150 ? 0.5 : -0.3, 0.2, 0.1);
            p.f.step();
        }
        vec3 at = p.body->getPosition();
        return std::vector<float>{at.x, at.y, at.z};
    };
    EXPECT_EQ(fly(), fly());
}

TEST(PittsSpecial, LoopsAtFullThrottleWithoutStalling) {
    flight p;
    ASSERT_NE(p.model, nullptr);
    p.place(10000, 0, 3000);
    for (int i = 0; i < 200; ++i) {
        p.controls(1, 0, p.holdHeight(10000), 0);
        p.f.step();
    }
    // Steady up elevator: the nose turns through a whole circle about the wings' axis.
    double turned = 0, slowest = 1e9, startHeight = p.height();
    int steps = 0;
    for (; steps < 1000 && turned < 2 * 3.14159265; ++steps) {
        p.controls(1, 0, 0.6, 0);
        p.f.step();
        turned += -p.pitchRate() * 0.01;
        slowest = std::min(slowest, p.airspeed());
    }
    EXPECT_GE(turned, 2 * 3.14159265) << "no loop";
    EXPECT_LT(steps, 800);
    EXPECT_GT(slowest, 10) << "stalled at the top";
    EXPECT_NEAR(p.bank(), 0, 20);
    EXPECT_NEAR(p.height(), startHeight, 1500);
}

TEST(PittsSpecial, GlidesInAndLandsOnItsWheels) {
    flight p;
    ASSERT_NE(p.model, nullptr);
    p.place(2000, 0, 1400);
    // Engine off: a 13 m/s glide down to 1.5 m, then a flare that holds the sink small, then
    // the stick back on the ground to keep the tail down.
    double hardest = 0;
    bool touched = false;
    for (int i = 0; i < 4000; ++i) {
        double groundHeight = p.height() - 25;  // the centre of gravity stands 25 above the wheels' bottom
        double e;
        if (touched) e = 1;
        else if (groundHeight > 150) e = 0.08 * (p.airspeed() - 13) + 0.6 * p.pitchRate();
        else e = 0.02 * (-50 - p.body->getLinearVelocity().y) + 0.6 * p.pitchRate();
        p.controls(-1, 0, std::max(-1.0, std::min(1.0, e)), 0);
        p.f.step();
        bool wheels = p.model->getBody("wheelLeft")->getCollisionState() || p.model->getBody("wheelRight")->getCollisionState();
        if (wheels && !touched) {
            touched = true;
            hardest = -p.body->getLinearVelocity().y;
        }
    }
    ASSERT_TRUE(touched);
    EXPECT_LT(hardest, 300) << "touched down hard";
    // At rest on its wheels, upright, nothing but the wheels on the ground.
    EXPECT_LT(p.airspeed(), 0.5);
    EXPECT_NEAR(p.bank(), 0, 5);
    EXPECT_NEAR(p.pitch(), 7, 4);
    for (auto* s : p.body->shapes) EXPECT_EQ(s->getAttribute("collided"), 0) << s->name;
    EXPECT_FALSE(p.model->crashed) << "a soft touchdown crashed the model";
}

TEST(PittsSpecial, AHardLandingCrashesItASoftOneDoesNot) {
    struct landingCase {
        float sink;  // cm/s straight down, level attitude
        bool crashes;
    };
    const landingCase cases[] = {{150, false}, {400, false}, {1200, true}, {2000, true}};
    for (const auto& c : cases) {
        flight p;
        ASSERT_NE(p.model, nullptr);
        p.f.step(100);
        double rest = p.height();
        p.place(float(rest + 20), 0, 0);
        p.model->simDynamicObject::setLinearVelocity(vec3(0, -c.sink, 0), false);
        p.f.step(100);
        EXPECT_EQ(p.model->crashed, c.crashes) << "sinking at " << c.sink;
    }
}

// Worlds made one after another in one process (as the tests of this program are run): the
// second loads the model as cleanly as the first, although the scene's loaders are registered
// by then and no graphics device exists for its effects.
TEST(PittsSpecial, LoadsCleanlyInEachOfTwoWorldsInARow) {
    for (int world = 0; world < 2; ++world) {
        fixture f(CORVANE_PROGRAM_DIR);
        f.addGround(0);
        zarnObject* m = f.load("pittsSpecial", 0);
        ASSERT_NE(m, nullptr) << "world " << world;
        EXPECT_TRUE(f.errors().empty()) << "world " << world << ": " << f.errors()[0];
    }
}
