// Collisions, crashes, the reset after a crash, the training modes' limits, the timed failures
// and the training undercarriage, on models in a real physics world.
#include <cmath>

#include "tests/app/model/modelTestFixture.h"
#include "engine/core/simResources.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simGeometry.h"

#include "app/model/zarnModelSession.h"
#include "engine/physics/simDynamicMaterial.h"

using namespace modelTest;

namespace {

// A session in which this machine owns every model.
class localSession : public zarnModelSession {
public:
    owner findOwner(const zarnObject*) const override { return localUser; }
    float getOwnerPing(const zarnObject*) const override { return 0; }
    float getSessionTime() const override { return 0; }
    void send(const uint8_t*, size_t, bool) override {}
};

struct sessionScope {
    explicit sessionScope(bool on) {
        if (on) zarnModelSession::install(&session);
    }
    ~sessionScope() { zarnModelSession::install(nullptr); }
    localSession session;
};

}  // namespace

TEST(ModelCollisions, HardLandingCrashesSoftTouchdownDoesNot) {
    // The hull's shape breaks the model above an impact of 800 cm/s.
    struct landingCase {
        float sink;  // cm/s, downwards
        bool crashes;
    };
    const landingCase cases[] = {{1500, true}, {1000, true}, {300, false}, {100, false}};
    for (const auto& c : cases) {
        scriptedBox b("", "", 1, 30, "object_setBodyShapeRobustness(index, 'hull', 'hull', 800)\n");
        ASSERT_NE(b.model, nullptr);
        b.f.addGround();
        b.f.clock.advanceMs(300);  // past the new model's break guard
        b.model->simDynamicObject::setLinearVelocity(vec3(0, -c.sink, 0), false);
        b.f.step(30);
        EXPECT_EQ(b.model->crashed, c.crashes) << "sinking at " << c.sink;
    }
}

TEST(ModelCollisions, CrashResetWaitsByTheCrashBehaviour) {
    struct resetCase {
        int behaviour;
        bool session;
        int slot, crashKind, training;
        double waitedMs;
        bool reset;
    };
    const resetCase cases[] = {
        {2, false, 0, 0, 0, 2990, false},
        {2, false, 0, 0, 0, 3010, true},   // rebuilt 3 s after the crash
        {1, false, 0, 0, 0, 1010, true},
        {3, false, 0, 0, 0, 9990, false},
        {3, false, 0, 0, 0, 10010, true},
        {0, false, 0, 0, 0, 1, true},      // at once
        {2, true, 3, 0, 0, 4490, false},   // in a session slot 3 waits 3 + 1.5 s
        {2, true, 3, 0, 0, 4510, true},
        {4, false, 0, 0, 0, 1e7, false},   // never reset
        {4, false, 0, 1, 0, 0, true},      // ... unless the flying site crashed it
        {4, false, 0, 0, 1, 0, true},      // ... or in hover training over a site
    };
    for (const auto& c : cases) {
        scriptedBox b("");
        ASSERT_NE(b.model, nullptr);
        sessionScope scope(c.session);
        b.f.host.crashBehaviour = c.behaviour;
        b.f.host.trainingMode = c.training;
        b.f.host.flyingSite = true;
        b.model->isNetworkModel = c.session;
        b.model->index = c.slot;
        b.model->crashKind = c.crashKind;
        b.model->setCrashed();
        b.f.clock.advanceMs(c.waitedMs);
        b.model->checkCrashReset();
        b.model->index = 0;
        EXPECT_EQ(!b.f.host.rebuilt.empty(), c.reset)
            << "behaviour " << c.behaviour << " slot " << c.slot << " after " << c.waitedMs;
        if (c.reset) {
            EXPECT_EQ(b.f.host.rebuilt[0], c.slot);
        }
    }
}

TEST(ModelCollisions, ImpactsSoundOnlyWhenHardAndNotTwiceWithinHalfASecond) {
    scriptedBox b("");
    ASSERT_NE(b.model, nullptr);
    b.f.clock.advanceMs(1000);
    simCollisionInfo ground;
    struct impactCase {
        float vertical;
        double afterMs;
        bool sounds;
    };
    const impactCase cases[] = {
        {-300, 0, false},    // too soft
        {-600, 0, true},     // the soft-crash sound
        {-1200, 100, false}, // within 500 ms of the last one
        {-1200, 450, true},  // the crash sound
    };
    for (const auto& c : cases) {
        b.f.clock.advanceMs(c.afterMs);
        b.model->linearVelocity = vec3(0, c.vertical, 0);
        double before = b.model->stopwatches[zarnObject::impactWatch].getElapsed();
        b.model->onCollision(nullptr, ground, b.model->mainBody());
        bool restarted = b.model->stopwatches[zarnObject::impactWatch].getElapsed() < before;
        EXPECT_EQ(restarted, c.sounds) << c.vertical;
        EXPECT_TRUE(b.model->inContact);
    }
    // Far from the pilot's place nothing sounds.
    b.f.clock.advanceMs(1000);
    b.model->position = vec3(25000, 0, 0);
    b.model->linearVelocity = vec3(0, -1200, 0);
    b.model->onCollision(nullptr, ground, b.model->mainBody());
    EXPECT_GT(b.model->stopwatches[zarnObject::impactWatch].getElapsed(), 900);
}

TEST(ModelCollisions, ScriptHooksReceiveNamesAsValuesNeverAsSource) {
    scriptedBox b("");
    ASSERT_NE(b.model, nullptr);
    b.f.run("hooked = {}\nfunction onCrash(index, shape) hooked[#hooked + 1] = index .. ':' .. shape end\n"
            "ran = 0");
    b.f.clock.advanceMs(1000);
    // A component impact sets the flag named by the script, whatever its text, and crashes.
    b.model->onComponentImpact("wing", "wingOff");
    b.model->onComponentImpact("wing", "x = 1 ran = 1 --");
    EXPECT_EQ(b.f.number("objectList[0].wingOff"), 1);
    EXPECT_EQ(b.f.number("objectList[0]['x = 1 ran = 1 --']"), 1);
    EXPECT_EQ(b.f.number("ran"), 0);
    EXPECT_TRUE(b.model->crashed);
    // A shape crash calls the named global function with the index and the shape's name, once
    // the physics step is over.
    b.model->onShapeCrash("onCrash", "nose\"); ran = 1; --");
    b.model->onShapeCrash("", "nose");
    b.model->onShapeCrash("ran = 1 onCrash", "nose");
    b.f.step(2);  // the first step after the clock's jump runs no fixed step
    EXPECT_EQ(b.f.number("#hooked"), 1);
    EXPECT_EQ(b.f.call("hooked[1] == '0:nose\"); ran = 1; --' and 1 or 0"), std::vector<double>{1});
    EXPECT_EQ(b.f.number("ran"), 0);
}

// A crash function that takes the crashed shape away (a propeller that strikes the ground and
// is gone): the shape goes once the physics step that found the crash is over, the model and
// the step go on, and the hull then falls through where its shape was.
TEST(ModelCollisions, ACrashFunctionMayDestroyTheShapeThatCrashed) {
    scriptedBox b("", "", 1, 30,
                  "object_destroyBodyShape(index, 'hull', 'hull')\n"
                  "object_addBodyShape_crashFunction(index, 'hull', 'hull', 'box', 'onStrike')\n"
                  "object_setBodyShapeRobustness(index, 'hull', 'hull', 1)\n"
                  "object_finaliseShapes(index, 0, 0, 0)\n");
    ASSERT_NE(b.model, nullptr);
    b.f.run("struck = {}\n"
            "function onStrike(index, shape)\n"
            "  struck[#struck + 1] = shape\n"
            "  object_destroyBodyShape(index, 'hull', shape)\n"
            "end\n");
    simDynamicObjectBody* hull = b.model->getBody("hull");
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(hull->getShape("hull"), nullptr);
    b.f.addGround();
    b.f.clock.advanceMs(300);  // past the new model's break guard
    b.model->simDynamicObject::setLinearVelocity(vec3(0, -500, 0), false);
    b.f.step(60);
    EXPECT_EQ(b.f.number("#struck"), 1);
    EXPECT_EQ(hull->getShape("hull"), nullptr);
    EXPECT_TRUE(simDynamicMath::isValidVector(hull->getPosition()));
    EXPECT_LT(hull->getPosition().y, -50) << "no shape holds the hull up any more";
}

TEST(ModelCollisions, FailuresFireByTheirModeAndResetWritesMinusOne) {
    struct failureCase {
        int slot, mode;
        double elapsedMs;
        bool airborne;
        bool fires;
        const char* key;
    };
    const failureCase cases[] = {
        {1, 3, 9990, false, false, "failure_elevator"},
        {1, 3, 10010, false, true, "failure_elevator"},
        {2, 4, 30010, false, true, "failure_aileron"},
        {3, 5, 59990, false, false, "failure_rudder"},
        {4, 6, 300010, false, true, "failure_tailRotor"},
        {0, 3, 10010, false, true, "failure_engine"},
        {7, 3, 10010, false, true, "failure_engine"},  // slots 5..24 use slot 0's key
        {1, 2, 0, false, false, "failure_elevator"},   // three seconds after take-off
        {1, 2, 0, true, true, "failure_elevator"},
        {1, 0, 1e9, true, false, "failure_elevator"},  // off
        {1, 9, 1e9, true, false, "failure_elevator"},  // never
    };
    for (const auto& c : cases) {
        scriptedBox b("");
        ASSERT_NE(b.model, nullptr);
        b.f.host.failureModes[c.slot] = c.mode;
        b.f.host.failureValues[c.slot] = 0.25f;
        b.model->failures[c.slot].elapsed = float(c.elapsedMs);
        b.model->inContact = false;
        b.model->stopwatches[zarnObject::airborneWatch].reset();
        if (c.airborne) {
            b.model->stopwatches[zarnObject::airborneWatch].start();
            b.f.clock.advanceMs(3010);
        }
        b.model->updateFailures(0);
        EXPECT_EQ(b.model->failures[c.slot].active, c.fires) << c.slot << " mode " << c.mode;
        EXPECT_EQ(b.f.number(std::string("objectList[0].") + c.key), c.fires ? 0.25 : -99999) << c.key;
        if (!c.fires) continue;
        // The engine failure also draws failure_engine_random, 0 or 1.
        double r = b.f.number("objectList[0].failure_engine_random");
        if (c.slot == 0) EXPECT_TRUE(r == 0 || r == 1) << r;
        else EXPECT_EQ(r, -99999);
        b.model->resetFailure(c.slot);
        EXPECT_FALSE(b.model->failures[c.slot].active);
        EXPECT_EQ(b.model->failures[c.slot].elapsed, 0);
        EXPECT_EQ(b.f.number(std::string("objectList[0].") + c.key), -1);
    }
}

TEST(ModelCollisions, FailureDelaysSpanTenToOneHundredTwentySeconds) {
    scriptedBox b("");
    ASSERT_NE(b.model, nullptr);
    float lowest = 1e9f, highest = 0;
    for (int i = 0; i < 400; ++i) {
        b.model->setFailure(3, 1);
        b.model->resetFailure(3);
        lowest = std::min(lowest, b.model->failures[3].delay);
        highest = std::max(highest, b.model->failures[3].delay);
    }
    EXPECT_GE(lowest, 10000);
    EXPECT_LE(highest, 120000);
    // One draw of 0..32767 could never reach past 42767 ms.
    EXPECT_GT(highest, 100000);
    EXPECT_LT(lowest, 20000);
}

TEST(ModelCollisions, TrainingModesResetModelsOutsideTheirLimits) {
    struct limitCase {
        int mode, inverted;
        vec3 position;
        float pitchUp;  // degrees, nose up; 180 turns the model upside down
        bool reset;
    };
    const limitCase cases[] = {
        {1, 0, vec3(0, 500, 0), 0, false},
        {1, 0, vec3(2100, 500, 0), 0, true},   // drifted too far
        {1, 0, vec3(0, 500, -2100), 0, true},
        {1, 0, vec3(0, 500, 0), 180, true},    // upside down
        {1, 1, vec3(0, 500, 0), 180, false},   // upside down is right in inverted hover
        {1, 1, vec3(0, 500, 0), 0, true},
        {3, 0, vec3(0, 500, 0), 90, false},    // torque training: nose up
        {3, 0, vec3(0, 500, 0), 0, true},      // nose level
        {3, 0, vec3(2100, 500, 0), 90, true},
        {0, 0, vec3(9000, 500, 0), 180, false},
    };
    for (const auto& c : cases) {
        scriptedBox b("");
        ASSERT_NE(b.model, nullptr);
        b.f.host.trainingMode = c.mode;
        b.f.host.hoverInverted = c.inverted;
        b.f.clock.advanceMs(2001);
        b.model->stepped = true;
        b.model->position = c.position;
        b.model->orientation = simMatrixRotationX(float(-c.pitchUp * 3.1415 / 180));
        b.model->forward = simDynamicMath::transformNormal(vec3(0, 0, 1), b.model->orientation);
        b.model->checkTrainingLimits();
        EXPECT_EQ(!b.f.host.rebuilt.empty(), c.reset) << "mode " << c.mode << " pitch " << c.pitchUp;
    }
}

TEST(ModelCollisions, TrainingGearAddsFourFloatingWheels) {
    for (bool enabled : {true, false}) {
        scriptedBox b("", enabled ? "t.Training_Gear = 1\n" : "", 1, 5000,
                      "object_addBody(index, 'undercarriageParent', 20, 0, 0, 0, 'rotor', 0)\n"
                      "object_onDynamicsSetup(index)\n");
        ASSERT_NE(b.model, nullptr);
        simDynamicObjectBody* gear = b.model->getBody("undercarriageParent");
        ASSERT_NE(gear, nullptr);
        if (!enabled) {
            // Without the training gear option nothing is added.
            EXPECT_EQ(gear->getShape("trainingGear_sphere1"), nullptr);
            continue;
        }
        float g = b.model->trainingGearScale;
        EXPECT_GT(g, 0);
        const vec3 centres[4] = {vec3(-52, -10, -42), vec3(52, -10, -42), vec3(52, -10, 42), vec3(-52, -10, 42)};
        for (int i = 0; i < 4; ++i) {
            std::string name = "trainingGear_sphere" + std::to_string(i + 1);
            simDynamicObjectShape* s = gear->getShape(name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_EQ(s->getKind(), simDynamicObjectShape::sphere);
            EXPECT_NEAR((s->offset - gear->centreOffset - centres[i] * g).length(), 0, 1e-3) << name;
            EXPECT_NEAR(dGeomSphereGetRadius(s->getInnerGeometry()), 7 * g, 1e-3);
            simDynamicMaterial* m = b.model->materials[size_t(s->materialIndex)];
            EXPECT_TRUE(m->isBouyant);
            EXPECT_FLOAT_EQ(m->bouyancy, 2 * b.model->mainBody()->totalMass);
            EXPECT_FLOAT_EQ(m->waterResistancex, 0.003f);
            EXPECT_FLOAT_EQ(m->waterResistancey, 0.01f);
        }
    }
}

// A model with the training gear loads the program's "training_gear.geo" with it; the gear's
// box among the shadow casters is that geometry's, scaled by the training-gear scale at the
// body "undercarriageParent".
TEST(ModelCollisions, TrainingGearLoadsItsGeometryAndCastsItsBox) {
    fixture f;
    platformFiles::createFolder(f.program + "/resources/geometry");
    const std::string shipped = testSupport::readFile(std::string(CORVANE_PROGRAM_DIR) + "/resources/geometry/training_gear.geo");
    ASSERT_FALSE(shipped.empty());
    testSupport::writeFile(f.program + "/resources/geometry/training_gear.geo", shipped);
    f.writeModel("box", modelScript("box", "t.geometry = 'box.geo'\nt.version = '2.00.a'\nt.Training_Gear = 1\n",
                                    "object_initialise(index, 2)\n"
                                    "object_addBody(index, 'hull', 10, 0, 0, 0, 'hull', 0)\n"
                                    "object_addBodyShape(index, 'hull', 'hull', 'box')\n"
                                    "object_finaliseShapes(index, 0, 0, 0)\n"
                                    "object_addBody(index, 'undercarriageParent', 20, 0, 0, 0, 'rotor', 0)\n"
                                    "object_onDynamicsSetup(index)\n"
                                    "objectList[index] = {type = t}\n"));
    f.writeGeometry("box", "box.geo",
                    boxModel({{"hull", vec3(40, 20, 100), vec3(0, 0, 0)}, {"rotor", vec3(200, 2, 10), vec3(0, 30, 0)}}));
    f.host.start.position = vec3(0, 5000, 0);
    zarnModelInfo info;
    info.selection.modelName = "box";
    zarnObject* model = f.factory.createModel(info);
    ASSERT_NE(model, nullptr) << f.log();
    ASSERT_TRUE(model->trainingGearEnabled);
    auto* gear = dynamic_cast<simGeometry*>(g_resources->getResource("training_gear.geo", false));
    ASSERT_NE(gear, nullptr) << f.log();
    // The four balls of radius 7 at x = +-52, y = -10, z = +-42 and the post up to the body.
    EXPECT_NEAR(gear->bounds.min.x, -59, 0.01);
    EXPECT_NEAR(gear->bounds.max.x, 59, 0.01);
    EXPECT_NEAR(gear->bounds.min.y, -17, 0.01);
    EXPECT_NEAR(gear->bounds.max.y, 0, 0.01);
    EXPECT_NEAR(gear->bounds.min.z, -49, 0.01);
    EXPECT_NEAR(gear->bounds.max.z, 49, 0.01);

    simDynamicObjectBody* parent = model->getBody("undercarriageParent");
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(parent->renderMatrix, nullptr);
    *parent->renderMatrix = simMatrixTranslation(100, 200, 300);
    std::vector<simBoundingBox> boxes;
    model->addTrainingGearBounds(boxes);
    ASSERT_EQ(boxes.size(), 1u);
    const float g = model->trainingGearScale;
    EXPECT_NEAR(boxes[0].min.x, 100 - 59 * g, 0.01);
    EXPECT_NEAR(boxes[0].max.y, 200, 0.01);
    EXPECT_NEAR(boxes[0].max.z, 300 + 49 * g, 0.01);
    model->trainingGearEnabled = false;
    model->addTrainingGearBounds(boxes);
    EXPECT_EQ(boxes.size(), 1u) << "no box without the training gear";
}
