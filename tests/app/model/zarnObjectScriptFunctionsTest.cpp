#include <cfloat>
#include <cmath>

#include "tests/app/model/modelTestFixture.h"

#include "engine/physics/simDynamicObjectComponent.h"
#include "engine/scene/simSceneLeaf.h"

using namespace modelTest;

namespace {

// A rig of three nodes with a body on each of the first two: "fuselage" 40 x 10 x 200,
// "wing" 80 x 2 x 15 and "flap" 20 x 1 x 5 (no body), high above the ground.
std::string rigScript(const std::string& entries = "t.scale = 1\n") {
    return modelScript("rig", "t.geometry = 'rig.geo'\nt.version = '2.00.a'\n" + entries,
                       "object_initialise(index, 1)\n"
                       "object_addBody(index, 'fuselage', 25, 0, 0, 0, 'fuselage', 0)\n"
                       "object_addBody(index, 'wing', 5, 0, 0, 0, 'wing', 0)\n");
}

struct rig {
    explicit rig(int slot = 2, const std::string& entries = "t.scale = 1\n") {
        f.host.start.position = vec3(0, 5000, 0);
        f.writeModel("rig", rigScript(entries));
        f.writeGeometry("rig", "rig.geo",
                        boxModel({{"fuselage", vec3(40, 10, 200), vec3(0, 0, 0)},
                                  {"wing", vec3(80, 2, 15), vec3(0, 6, 5)},
                                  {"flap", vec3(20, 1, 5), vec3(30, 6, -5)}}));
        model = f.load("rig", slot);
        EXPECT_NE(model, nullptr);
        f.clearErrors();
    }
    // The serious errors since the last call.
    std::vector<std::string> takeErrors() {
        auto e = f.errors();
        f.clearErrors();
        return e;
    }
    fixture f;
    zarnObject* model = nullptr;
};

// The serious errors a case expects: none for an empty report.
std::vector<std::string> expectedErrors(const std::string& report) {
    return report.empty() ? std::vector<std::string>{} : std::vector<std::string>{report};
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

TEST(ModelScriptFunctions, ModelIndexAndArgumentRules) {
    rig r(2);
    r.f.host.start.position = vec3(2000, 5000, 0);
    zarnObject* five = r.f.load("rig", 5);
    ASSERT_NE(five, nullptr);
    r.f.clearErrors();

    // Index 8, -1 and an empty slot: the missing-model report and no results.
    for (const std::string index : {"8", "-1", "4", "1e300", "0/0"}) {
        EXPECT_TRUE(r.f.call("object_bodyExists(" + index + ", 'fuselage')").empty()) << index;
        EXPECT_EQ(r.takeErrors(), std::vector<std::string>{"LUA_object_bodyExists - object not found"}) << index;
    }
    // A fractional index addresses the slot of its integer part.
    EXPECT_EQ(r.f.call("object_bodyExists(2.9, 'fuselage')"), std::vector<double>{1});
    // One value too many shifts the reading to the last values: slot 5 is asked, not slot 7.
    EXPECT_EQ(r.f.call("object_bodyExists(7, 5, 'fuselage')"), std::vector<double>{1});
    r.f.clock.advanceMs(300);  // past the break guard
    EXPECT_TRUE(r.f.call("object_break(1, 5)").empty());
    EXPECT_TRUE(r.takeErrors().empty());
    EXPECT_TRUE(five->broken);
    EXPECT_FALSE(r.model->broken);
    // Fewer values than the count: the missing argument reads as 0 with its report.
    EXPECT_EQ(r.f.call("object_bodyExists('fuselage')").size(), 0u);
    auto errors = r.takeErrors();
    EXPECT_TRUE(contains(errors, "getNumber - invalid value"));
    // A text where a number is expected is reported and read as 0; the call carries on.
    simDynamicObjectBody* fuselage = r.model->getBody("fuselage");
    fuselage->setForce(vec3());
    r.f.call("object_addBodyForce(2, 'fuselage', 'x', 1, 2, 3, 0, 0, 0)");
    EXPECT_EQ(r.takeErrors(), std::vector<std::string>{"getNumber - invalid value"});
    EXPECT_EQ(fuselage->getForce(false), vec3(1, 2, 3));
    // A vector's text component reads as 0 (a numeric text as its number), without a report.
    fuselage->setForce(vec3());
    r.f.call("object_addBodyForce(2, 'fuselage', 0, 'abc', 5, '7', 0, 0, 0)");
    EXPECT_TRUE(r.takeErrors().empty());
    EXPECT_EQ(fuselage->getForce(false), vec3(0, 5, 7));
}

TEST(ModelScriptFunctions, EveryFunctionReportsAMissingModel) {
    rig r(2);
    struct reportCase {
        std::string call, report;
        bool consoleIndex;
    };
    const reportCase cases[] = {
        {"object_initialise(6, 1)", "LUA_object_initialise - object not found", false},
        {"object_onDynamicsSetup(6)", "LUA_object_onDynamicsSetup - object not found", false},
        {"object_addBody(6, 'b', 1, 0, 0, 0, 'n', 0)", "LUA_object_addBody - object not found", true},
        {"object_addComponentBodyOffsetCom(6, 'b', 1, 0, 0, 0, 'n', 0)",
         "LUA_object_addComponentBodyOffsetCom - object not found", true},
        {"object_addBodyLeafAttachment(6, 'b', 'n')", "LUA_object_addBodyLeafAttachment - object not found", true},
        {"object_addBodyForce(6, 'b', 0, 0, 0, 0, 0, 0, 0)", "LUA_object_addBodyForce - object not found", false},
        {"object_addBodyTorque(6, 'b', 0, 0, 0, 0)", "LUA_object_addBodyTorque - object not found", false},
        {"object_getBodyCollisionState(6, 'b')", "LUA_object_getBodyCollsionState - object not found", false},
        {"object_getBodyRelativeVector(6, 'b', 0, 0, 0, 0)", "object_getBodyRelativeVector - object not found", false},
        {"object_setBodyMass(6, 'b', 'n', 'box', 0, 0, 0, 1)", "LUA_object_setBodyMass - object not found", true},
        {"object_setBodyCustomMass(6, 'b', 'box', 1, 1, 1, 0, 0, 0, 1)", "object_setBodyCustomMass - object not found", true},
        {"object_setBodyCustomMassYPR(6, 'b', 1, 1, 1, 0, 0, 0, 1)", "object_setBodyCustomMassYPR - object not found", true},
        {"object_break(6)", "LUA_object_break - object not found", false},
        {"object_addBodyShape_crashFunction(6, 'b', 'n', 'box', 'f')",
         "LUA_object_addBodyShape_crashFunction - object not found", false},
        {"object_createMaterial(6, 1, 1, 0, 0, 0, 0)", "LUA_object_createMaterial - object not found", false},
        {"object_alterMaterial(6, 0, 1, 1, 0, 0, 0, 0)", "LUA_object_alterMaterial - object not found", false},
        {"object_setMaterialAttribute(6, 0, 'isWater', 1)", "LUA_object_setMaterialAttribute - object not found", false},
        {"object_jointExists(6, 'j')", "LUA_object_jointExists - object not found", false},
        {"object_addJoint_hinge(6, 'j', 'a', 'b', 1, 0, 0, 0, 0, 0)", "LUA_object_addJoint_hinge - object not found", false},
        {"object_setJointParameter(6, 'j', 'dParamVel', 1)", "LUA_object_setJointParameter - object not found", false},
        {"object_setJointAnchor(6, 'j', 'b')", "LUA_object_setJointAnchor - object not found", true},
        {"object_addJointTorque(6, 'j', 1, 0, 0)", "LUA_object_addJointTorque - object not found", false},
    };
    for (const auto& c : cases) {
        std::string before = r.f.log();
        EXPECT_TRUE(r.f.call(c.call).empty()) << c.call;
        EXPECT_EQ(r.takeErrors(), std::vector<std::string>{c.report}) << c.call;
        std::string added = r.f.log().substr(before.size());
        EXPECT_EQ(added.rfind("6\n", 0) == 0, c.consoleIndex) << c.call << ": " << added;
    }
    // object_addComponent fails silently.
    EXPECT_TRUE(r.f.call("object_addComponent(6, 'c', 'n', 'a', 'b', 1, 2, 't', 'u', 3)").empty());
    EXPECT_TRUE(r.takeErrors().empty());
}

TEST(ModelScriptFunctions, SetUpFamily) {
    rig r(2, "");  // no scale given: 1.25
    zarnObject* m = r.model;
    // Factor 2 on scale 1.25.
    r.f.call("object_initialise(2, 2)");
    EXPECT_FLOAT_EQ(m->renderScale, 2.5f);
    EXPECT_FLOAT_EQ(m->trainingGearScale, 1.875f);
    // Later bodies do not move the model's position.
    vec3 before = m->position;
    r.f.call("object_addComponentBodyOffsetCom(2, 'flap', 1, 0, 0, 0, 'flap', 0)");
    EXPECT_EQ(m->position, before);
    ASSERT_NE(m->getBody("flap"), nullptr);
    EXPECT_EQ(m->findLeaf("flap")->followedBody, m->getBody("flap"));
    struct setupCase {
        std::string call, report;
        size_t attachments;
    };
    const setupCase cases[] = {
        {"object_addBodyLeafAttachment(2, 'wing', 'flap')", "", 1},
        {"object_addBodyLeafAttachment(2, 'nobody', 'flap')", "", 1},
        {"object_addBodyLeafAttachment(2, 'wing', 'nonode')", "", 1},
        {"object_addComponentBodyOffsetCom(2, 'x', 1, 0, 0, 0, 'nonode', 0)",
         "LUA_object_addComponentBodyOffsetCom - heirachyNode not found", 1},
        {"object_addBody(2, 'x', 0/0, 0, 0, 0, 'wing', 0)", "LUA_object_addBody - invalid mass", 1},
        {"object_addBody(2, 'x', -1, 0, 0, 0, 'wing', 0)", "LUA_object_addBody - invalid mass", 1},
        {"object_initialise(2, 1/0)", "LUA_object_initialise - invalid value", 1},
        {"object_initialise(2, 0)", "LUA_object_initialise - invalid value", 1},
        {"object_initialise(2, -2)", "LUA_object_initialise - invalid value", 1},
    };
    for (const auto& c : cases) {
        r.f.call(c.call);
        auto errors = r.takeErrors();
        EXPECT_EQ(errors, expectedErrors(c.report)) << c.call;
        EXPECT_EQ(m->leafAttachments.size(), c.attachments) << c.call;
    }
    EXPECT_EQ(m->getBody("x"), nullptr);
    EXPECT_FLOAT_EQ(m->renderScale, 2.5f);
    // A component between the fuselage's shape and nothing, on the wing's node: the wing's leaf
    // stays with its body but is no longer that body's root leaf.
    r.f.call("object_addBodyShape(2, 'fuselage', 'fuselage', 'box')");
    r.f.call("object_addComponent(2, 'wing', 'wing', 'fuselage', '', 1, 100, 'onWingOff', '', 0)");
    EXPECT_EQ(m->components.size(), 1u);
    EXPECT_FALSE(m->findLeaf("wing")->rootLeaf);
    EXPECT_EQ(m->findLeaf("wing")->followedBody, m->getBody("wing"));
    r.f.call("object_addComponent(2, 'x', 'nonode', 'fuselage', '', 1, 100, 'f', '', 0)");
    EXPECT_EQ(m->components.size(), 1u);
    EXPECT_TRUE(r.takeErrors().empty());
    // Initialising again makes no second set of leaves and keeps the bodies' node matrices.
    size_t leaves = m->leaves.size();
    simDynamicMath::mat4 fuselageMatrix = *m->getBody("fuselage")->renderMatrix;
    r.f.call("object_initialise(2, 2)");
    EXPECT_EQ(m->leaves.size(), leaves);
    EXPECT_EQ(*m->getBody("fuselage")->renderMatrix, fuselageMatrix);
}

// Two components may name the same shape; the shape goes with its body before the components
// go with the model, and neither component may reach it afterwards (the address sanitizer
// reported the first one's read of the freed shape when the model was deleted).
TEST(ModelScriptFunctions, TwoComponentsOnOneShapeOutliveIt) {
    rig r(2);
    zarnObject* m = r.model;
    r.f.call("object_addBodyShape(2, 'fuselage', 'fuselage', 'box')");
    r.f.call("object_addComponent(2, 'wing', 'wing', 'fuselage', 'fuselage', 1, 100, 'a', '', 0)");
    r.f.call("object_addComponent(2, 'wing', 'wing', 'fuselage', '', 1, 100, 'b', '', 0)");
    ASSERT_EQ(m->components.size(), 2u);
    // The fuselage's shapes go first (a script may rebuild them), then the whole model.
    m->getBody("fuselage")->destroyShapes();
    for (auto* c : m->components) EXPECT_EQ(c->shapes[0], nullptr);
    r.f.call("object_addBodyShape(2, 'fuselage', 'fuselage', 'box')");
    r.f.call("object_addComponent(2, 'wing', 'wing', 'fuselage', '', 1, 100, 'c', '', 0)");
    r.f.call("object_addComponent(2, 'wing', 'wing', 'fuselage', '', 1, 100, 'd', '', 0)");
    EXPECT_TRUE(r.takeErrors().empty());
    // The pilot's next model takes the slot: this one is released and deleted.
    r.f.host.destroyModel(m);
    r.f.app->deletePendingObjects();
    EXPECT_EQ(r.f.host.getModel(2), nullptr);
}

TEST(ModelScriptFunctions, BodyFamily) {
    rig r(2);
    zarnObject* m = r.model;
    simDynamicObjectBody* b = m->getBody("fuselage");
    // Turn the model a quarter about y: the body's z axis points along world x.
    m->setOrientation(90, 0);
    for (auto* x : m->bodies) {
        x->refresh();
        x->updateDrawingState(false, 0);
    }
    m->update();
    vec3 bodyZ = simDynamicMath::transformNormal(vec3(0, 0, 1), b->currentRotation);
    ASSERT_NEAR(std::fabs(bodyZ.x), 1, 1e-3);

    struct forceCase {
        std::string call;
        vec3 force, torque;
    };
    const forceCase cases[] = {
        {"object_addBodyForce(2, 'fuselage', 0.9, 0, 0, 10, 0, 0, 0)", vec3(0, 0, 10), vec3()},
        {"object_addBodyForce(2, 'fuselage', 1, 0, 0, 10, 0, 0, 0)", bodyZ * 10, vec3()},
        {"object_addBodyTorque(2, 'fuselage', 0, 0, 0, 10)", vec3(), vec3(0, 0, 10)},
        {"object_addBodyTorque(2, 'fuselage', 3, 0, 0, 10)", vec3(), bodyZ * 10},
        {"object_addBodyTorque(2, 'fuselage', 2, 0, 0, 10)",
         vec3(), simDynamicMath::transformNormal(vec3(0, 0, 10), m->orientation)},
        {"object_addBodyForce(2, 'nobody', 0, 0, 0, 10, 0, 0, 0)", vec3(), vec3()},
        {"object_addBodyTorque(2, 'fuselage', 0, 0/0, 0, 10)", vec3(), vec3()},
        {"object_addBodyTorque(2, 'fuselage', 0, 1e300, 0, 10)", vec3(), vec3()},
    };
    for (const auto& c : cases) {
        b->setForce(vec3());
        b->setTorque(vec3(), false);
        r.f.call(c.call);
        vec3 f = b->getForce(false), t = b->getTorque(false);
        EXPECT_NEAR((f - c.force).length(), 0, 1e-3) << c.call;
        EXPECT_NEAR((t - c.torque).length(), 0, 1e-3) << c.call;
    }
    // Both refused; a per-step function's refusal is reported once per model.
    EXPECT_EQ(r.takeErrors(), (std::vector<std::string>{"LUA_object_addBodyTorque - invalid value"}));

    // Masses: script masses times 0.04, the weight unchanged, unknown profiles as boxes.
    struct massCase {
        std::string call;
        double mass, inertiaX;
    };
    const massCase masses[] = {
        {"object_setBodyMass(2, 'fuselage', 'fuselage', 'box', 0, 0, 0, 25)", 1, -1},
        {"object_setBodyWeight(2, 'fuselage', 25)", 25, -1},
        {"object_setBodyCustomMass(2, 'fuselage', 'cube', 1, 2, 3, 9, 9, 9, 25)", 1, 1.0 / 12 * (16 + 36)},
        {"object_setBodyCustomMassYPR(2, 'fuselage', 1, 2, 3, 9, 9, 9, 25)", 1, 100},
        {"object_setBodyCustomMassYPR(2, 'fuselage', 1, 2, 3, 9, 9, 9, 1e300)", 1, 100},
    };
    for (const auto& c : masses) {
        r.f.call(c.call);
        EXPECT_NEAR(b->getMassRecord().mass, c.mass, 1e-5) << c.call;
        if (c.inertiaX >= 0) {
            EXPECT_NEAR(b->getMassRecord().I[0], c.inertiaX, 1e-4) << c.call;
        }
    }
    EXPECT_EQ(r.takeErrors(), std::vector<std::string>{"LUA_object_setBodyCustomMassYPR - invalid mass"});

    // Queries.
    b->setLinearVelocity(vec3(3, 4, 0));
    EXPECT_EQ(r.f.call("object_getBodyAttribute(2, 'fuselage', 'linearVelocityMagnitude')"), std::vector<double>{5});
    EXPECT_EQ(r.f.call("object_getBodyAttribute(2, 'fuselage', 'linearVelocity')"), (std::vector<double>{3, 4, 0}));
    EXPECT_TRUE(r.f.call("object_getBodyAttribute(2, 'fuselage', 'Force')").empty());
    EXPECT_EQ(r.takeErrors(), std::vector<std::string>{"LUA_object_getBodyAttribute - invalid attribute"});
    EXPECT_EQ(r.f.call("object_getBodyAttribute(2, 'nobody', 'force')"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(r.f.call("object_bodyExists(2, 'wing')"), std::vector<double>{1});
    EXPECT_EQ(r.f.call("object_bodyExists(2, 'Wing')"), std::vector<double>{0});
    EXPECT_EQ(r.f.call("object_getBodyRelativeVector(2, 'nobody', 1, 2, 3, 0)"), (std::vector<double>{0, 0, 0}));
    std::vector<double> rel = r.f.call("object_getBodyRelativeVector(2, 'fuselage', bodyX or 0, 0, 0, 0)");
    ASSERT_EQ(rel.size(), 3u);
    r.f.call("object_setBodyLinearVelocity(2, 'fuselage', 1, 0, 0, 100)");
    vec3 v = b->getLinearVelocity();
    EXPECT_NEAR((v - bodyZ * 100).length(), 0, 1e-3);

    // The airflow at a point: the wind's vertical part counts only 50 or more above the ground.
    b->stop();
    r.f.host.wind = vec3(0, 1, 0);
    m->groundHit.y = m->position.y - 30;
    EXPECT_EQ(r.f.call("object_getBodyPointVelocity(2, 'fuselage', 0, 0, 0, 0, 0, 0, 1, 0)"),
              (std::vector<double>{0, 0, 0}));
    m->groundHit.y = m->position.y - 60;
    std::vector<double> flow = r.f.call("object_getBodyPointVelocity(2, 'fuselage', 0, 0, 0, 0, 0, 0, 1, 0)");
    ASSERT_EQ(flow.size(), 3u);
    EXPECT_NEAR(flow[1], -100, 1e-3);
    EXPECT_EQ(r.f.call("object_getBodyPointVelocity(2, 'fuselage', 0, 0, 0, 5, 5, 5, 0, 0)"), std::vector<double>{100});
    EXPECT_EQ(r.f.call("object_getBodyPointVelocity(2, 'nobody', 0, 0, 0, 0, 0, 0, 1, 0)"), std::vector<double>{0});
}

// A model file whose bodies are a flat plate and a disc (a cylinder of no length) loads with the
// masses it gives them, as the physics library takes them; a body sized from a line, which turns
// freely about its own length, is refused with a report and keeps its mass.
TEST(ModelScriptFunctions, AFlatPlateAndADiscTakeTheirMasses) {
    fixture f;
    f.host.start.position = vec3(0, 5000, 0);
    // A model its script can fly (a type table with an update), so that it stays for the steps.
    f.writeModel("plate", modelScript("plate",
                                      "t.geometry = 'plate.geo'\nt.version = '2.00.a'\nt.scale = 1\n"
                                      "function t.update(index, dt) end\n",
                                      "object_initialise(index, 1)\n"
                                      "object_addBody(index, 'plate', 25, 0, 0, 0, 'plate', 0)\n"
                                      "object_addBody(index, 'wheel', 10, 0, 0, 0, 'disc', 0)\n"
                                      "object_setBodyMass(index, 'wheel', 'disc', 'cylinderX', 0, 0, 0, 50)\n"
                                      "objectList[index] = {type = t}\n"));
    f.writeGeometry("plate", "plate.geo",
                    boxModel({{"plate", vec3(80, 0, 20), vec3(0, 0, 0)},
                              {"disc", vec3(0, 10, 10), vec3(0, -20, 0)},
                              {"line", vec3(0, 0, 30), vec3(0, 20, 0)}}));
    zarnObject* m = f.load("plate", 2);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(f.errors().empty()) << f.errors().front();
    simDynamicObjectBody* plate = m->getBody("plate");
    simDynamicObjectBody* wheel = m->getBody("wheel");
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(wheel, nullptr);
    // The plate: 25 x 0.04, a box 80 x 0 x 20.
    const dMass& p = plate->getMassRecord();
    EXPECT_NEAR(p.mass, 1, 1e-6);
    EXPECT_NEAR(p.I[0], 1.0 / 12 * 20 * 20, 1e-3);
    EXPECT_NEAR(p.I[5], 1.0 / 12 * (80 * 80 + 20 * 20), 1e-3);
    EXPECT_NEAR(p.I[10], 1.0 / 12 * 80 * 80, 1e-3);
    // The wheel: 50 x 0.04 as a disc of radius 5 about X.
    const dMass& w = wheel->getMassRecord();
    EXPECT_NEAR(w.mass, 2, 1e-6);
    EXPECT_NEAR(w.I[0], 2 * 0.5 * 25, 1e-3);
    EXPECT_NEAR(w.I[5], 2 * 0.25 * 25, 1e-3);

    f.call("object_setBodyMass(2, 'wheel', 'line', 'box', 0, 0, 0, 25)");
    EXPECT_EQ(f.errors(), std::vector<std::string>{"simDynamicObjectBody::setMass - invalid mass or size"});
    EXPECT_NEAR(wheel->getMassRecord().mass, 2, 1e-6);
    // The plate flies: a step moves it under gravity.
    const float before = float(plate->getPosition().y);
    f.step(5);
    ASSERT_EQ(m->getBody("plate"), plate);
    EXPECT_LT(float(plate->getPosition().y), before);
}

TEST(ModelScriptFunctions, ShapeAndMaterialFamily) {
    rig r(2);
    zarnObject* m = r.model;
    simDynamicObjectBody* b = m->getBody("fuselage");
    struct shapeCase {
        std::string kind;
        int odeClass;
        double a, b2, c;  // box lengths, or radius then length
        int axis;         // the body axis a capsule lies along
    };
    const shapeCase cases[] = {
        {"box", dBoxClass, 40, 10, 200, -1},
        {"sphere", dSphereClass, 5, 0, 0, -1},
        {"cylinderZ", dCapsuleClass, 5, 200, 0, 2},
        {"cylinderY", dCapsuleClass, 20, 10, 0, 1},
        {"cylinderX", dCapsuleClass, 5, 40, 0, 0},
    };
    for (const auto& c : cases) {
        b->destroyShapes();
        r.f.call("object_addBodyShape(2, 'fuselage', 'fuselage', '" + c.kind + "')");
        simDynamicObjectShape* s = b->getShape("fuselage");
        ASSERT_NE(s, nullptr) << c.kind;
        dGeomID g = s->getInnerGeometry();
        ASSERT_EQ(dGeomGetClass(g), c.odeClass) << c.kind;
        if (c.odeClass == dBoxClass) {
            dVector3 l;
            dGeomBoxGetLengths(g, l);
            EXPECT_NEAR(l[0], c.a, 1e-4);
            EXPECT_NEAR(l[1], c.b2, 1e-4);
            EXPECT_NEAR(l[2], c.c, 1e-4);
        } else if (c.odeClass == dSphereClass) {
            EXPECT_NEAR(dGeomSphereGetRadius(g), c.a, 1e-4);
        } else {
            dReal radius, length;
            dGeomCapsuleGetParams(g, &radius, &length);
            EXPECT_NEAR(radius, c.a, 1e-4) << c.kind;
            EXPECT_NEAR(length, c.b2, 1e-4) << c.kind;
            const dReal* R = dGeomGetRotation(g);  // the capsule's own axis is the third column
            EXPECT_NEAR(std::fabs(R[4 * c.axis + 2]), 1.0, 1e-3) << c.kind;
        }
    }
    EXPECT_TRUE(r.takeErrors().empty());

    struct reportCase {
        std::string call, report;
    };
    const reportCase reports[] = {
        {"object_addBodyShape(2, 'fuselage', '', 'box')", ""},
        {"object_addBodyShape(2, 'nobody', 'wing', 'box')", ""},
        {"object_addBodyShape_crashFunction(2, 'fuselage', '', 'box', 'f')",
         "LUA_object_addBodyShape_crashFunction - node not found"},
        {"object_addBodyShape(2, 'fuselage', 'nonode', 'box')", "LUA_object_addBodyShape - node not found"},
        {"object_addBodyShape(2, 'fuselage', 'wing', 'cone')", "LUA_object_addBodyShape - invalid nShapeTypeId"},
        {"object_getBodyShapeAttribute(2, 'fuselage', 'noshape', 'collided')", ""},
    };
    for (const auto& c : reports) {
        EXPECT_TRUE(r.f.call(c.call).empty()) << c.call;
        auto errors = r.takeErrors();
        EXPECT_EQ(errors, expectedErrors(c.report)) << c.call;
    }
    EXPECT_NE(r.f.log().find("LUA_object_getBodyShapeAttribute - shape not found: noshape\n"), std::string::npos);

    // Shape settings.
    r.f.call("object_addBodyShape_crashFunction(2, 'fuselage', 'wing', 'box', 'onWingCrash')");
    simDynamicObjectShape* wingShape = b->getShape("wing");
    ASSERT_NE(wingShape, nullptr);
    EXPECT_EQ(wingShape->crashFunction, "onWingCrash");
    r.f.call("object_setBodyShapeMaterial(2, 'fuselage', 'wing', 3.7)");
    r.f.call("object_setBodyShapeRobustness(2, 'fuselage', 'wing', 12.5)");
    r.f.call("object_setBodyShapeAttribute(2, 'fuselage', 'wing', 'directionOffset', 0.25)");
    EXPECT_EQ(wingShape->materialIndex, 3);
    EXPECT_FLOAT_EQ(wingShape->robustness, 12.5f);
    EXPECT_FLOAT_EQ(wingShape->directionOffset, 0.25f);
    EXPECT_EQ(r.f.call("object_getBodyShapeAttribute(2, 'fuselage', 'wing', 'collided')"), std::vector<double>{0});
    r.f.call("object_destroyBodyShape(2, 'fuselage', 'wing')");
    EXPECT_EQ(b->getShape("wing"), nullptr);

    // Materials: successive indices, -99 keeps a value, attributes by exact name.
    std::vector<double> first = r.f.call("object_createMaterial(2, 0.5, 0.6, 0.1, 0.01, 0.2, 0)");
    std::vector<double> second = r.f.call("object_createMaterial(2, 0.5, 0.6, 0.1, 0.01, 0.2, 0)");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], first[0] + 1);
    int index = int(second[0]);
    simDynamicMaterial* material = m->materials[index];
    r.f.call("object_alterMaterial(2, " + std::to_string(index) + ", -99, -99, 0.3, -99, -99, -99)");
    EXPECT_FLOAT_EQ(material->mu, 0.5f);
    EXPECT_FLOAT_EQ(material->mu2, 0.6f);
    EXPECT_FLOAT_EQ(material->bounce, 0.3f);
    EXPECT_FLOAT_EQ(material->softCFM, 0.01f);
    r.f.call("object_alterMaterial(2, 99, 1, 1, 1, 1, 1, 1)");  // outside the list: nothing
    struct attributeCase {
        std::string name;
        bool water, buoyant;
        float buoyancy;
    };
    const attributeCase attributes[] = {
        {"IsWater", false, false, 1.0f},
        {"isWater", true, false, 1.0f},
        {"isBouyant", true, true, 1.0f},
        {"bouyancy", true, true, 0.5f},
    };
    for (const auto& a : attributes) {
        double value = a.name == "bouyancy" ? 0.5 : 1;
        r.f.call("object_setMaterialAttribute(2, " + std::to_string(index) + ", '" + a.name + "', " +
                 std::to_string(value) + ")");
        EXPECT_EQ(material->isWater, a.water) << a.name;
        EXPECT_EQ(material->isBouyant, a.buoyant) << a.name;
        EXPECT_FLOAT_EQ(material->bouyancy, a.buoyancy) << a.name;
    }
    EXPECT_TRUE(r.takeErrors().empty());
}

TEST(ModelScriptFunctions, JointFamily) {
    rig r(2);
    zarnObject* m = r.model;
    struct createCase {
        std::string call, joint, report;
        double loStop;
    };
    const createCase cases[] = {
        {"object_addJoint_hinge(2, 'h', 'wing', 'fuselage', 1, 0, 0, -999.9, 999.9, 0)", "h", "", -FLT_MAX},
        {"object_addJoint_hinge(2, 'h2', 'wing', 'fuselage', 1, 0, 0, -999.8, 999.9, 0)", "h2", "", -999.8},
        {"object_addJoint_slider(2, 's', 'wing', 'fuselage', 0, 1, 0, -5, 5, 0)", "s", "", -5},
        {"object_addJoint_hinge(2, 'x', 'nobody', 'fuselage', 1, 0, 0, 0, 0, 0)", "",
         "LUA_object_addJoint_hinge - body A not found", 0},
        {"object_addJoint_doubleHinge(2, 'x', 'wing', 'nobody', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0)", "",
         "LUA_object_addJoint_doubleHinge - body B not found", 0},
        {"object_addJoint_fixed(2, 'x', 'wing', 'nobody', 0)", "", "LUA_object_addJoint_fixed - body not found", 0},
        {"object_addJoint_motor(2, 'x', 'nobody', 'wing', 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1)", "",
         "LUA_object_addJoint_motor - body not found", 0},
    };
    for (const auto& c : cases) {
        r.f.call(c.call);
        auto errors = r.takeErrors();
        EXPECT_EQ(errors, expectedErrors(c.report)) << c.call;
        if (c.joint.empty()) continue;
        simDynamicObjectJoint* j = m->getJoint(c.joint);
        ASSERT_NE(j, nullptr) << c.call;
        EXPECT_FLOAT_EQ(float(j->getParameter(dParamLoStop)), float(c.loStop)) << c.call;
    }
    EXPECT_EQ(m->getJoint("x"), nullptr);
    // A motor's three maximum forces are three numbers: a text among them is reported and read
    // as 0 (its axes are vectors, read without a report).
    r.f.call("object_addJoint_motor(2, 'motor', 'wing', 'fuselage', 1, 0, 0, 0, 1, 0, 0, 0, 1, 'strong', 2, 3)");
    EXPECT_EQ(r.takeErrors(), std::vector<std::string>{"getNumber - invalid value"});
    ASSERT_NE(m->getJoint("motor"), nullptr);
    EXPECT_EQ(m->getJoint("motor")->getParameter(dParamFMax), 0);
    EXPECT_EQ(m->getJoint("motor")->getParameter(dParamFMax2), 2);
    EXPECT_EQ(r.f.call("object_jointExists(2, 'h')"), std::vector<double>{1});
    EXPECT_EQ(r.f.call("object_jointExists(2, 'x')"), std::vector<double>{0});

    simDynamicObjectJoint* h = m->getJoint("h");
    struct parameterCase {
        std::string call, report;
        double expectedLo;
    };
    const parameterCase parameters[] = {
        {"object_setJointParameter(2, 'h', 'dParamLoStop', -0.5)", "", -0.5},
        {"object_setJointParameter(2, 'h', 'dparamlostop', -0.25)", "LUA_object_setJointParameter - param Id not valid", -0.5},
        {"object_setJointParameter(2, 'nojoint', 'dParamLoStop', -0.25)", "", -0.5},
    };
    for (const auto& c : parameters) {
        r.f.call(c.call);
        auto errors = r.takeErrors();
        EXPECT_EQ(errors, expectedErrors(c.report)) << c.call;
        EXPECT_NEAR(h->getParameter(dParamLoStop), c.expectedLo, 1e-6) << c.call;
    }
    EXPECT_EQ(r.f.call("object_getJointParameter(2, 'h', 'dParamLoStop', 0)"), std::vector<double>{-0.5});
    EXPECT_EQ(r.f.call("object_getJointParameter(2, 'nojoint', 'dParamLoStop', 0)"), std::vector<double>{0});

    // Attributes.
    r.f.call("object_setJointAttribute(2, 'h', 'robustness', '5')");
    EXPECT_EQ(h->robustness, 5);
    r.f.call("object_setJointAttribute(2, 'h', 'breakable', 1)");
    EXPECT_TRUE(h->breakable);
    r.f.call("object_setJointAttribute(2, 'h', 'breakageParam', 5)");
    EXPECT_EQ(h->breakageParam, "");
    r.f.call("object_setJointAttribute(2, 'h', 'breakageParam', 'onHingeBreak')");
    EXPECT_EQ(h->breakageParam, "onHingeBreak");
    EXPECT_TRUE(r.takeErrors().empty());
    r.f.call("object_setJointAttribute(2, 'h', 'Robustness', 1)");
    EXPECT_EQ(r.takeErrors(), std::vector<std::string>{"LUA_object_setJointAttribute - invalid attribute"});
    struct angleCase {
        std::string call;
        std::vector<double> result;
        std::string report;
    };
    const angleCase angles[] = {
        {"object_getJointAttribute(2, 'h', 'angle2')", {0}, ""},
        {"object_getJointAttribute(2, 's', 'angle1')", {0}, ""},
        {"object_getJointAttribute(2, 'h', 'angle1')", {0}, ""},
        {"object_getJointAttribute(2, 'h', 'Angle1')", {0}, "LUA_object_getJointAttribute - invalid attribute"},
        {"object_getJointAttribute(2, 'nojoint', 'angle1')", {0}, ""},
        {"object_getJointAngle(2, 'h', 1)", {0}, ""},
        {"object_getJointAngle(2, 'nojoint', 1)", {0}, ""},
    };
    for (const auto& c : angles) {
        EXPECT_EQ(r.f.call(c.call), c.result) << c.call;
        auto errors = r.takeErrors();
        EXPECT_EQ(errors, expectedErrors(c.report)) << c.call;
    }

    // Anchors: a body's centre, else a node's pivot (as object_getNodePosition reads it) from
    // the first body's start.
    r.f.call("object_setJointAnchor(2, 'h', 'wing')");
    dVector3 a;
    dJointGetHingeAnchor(h->getODEJoint(), a);
    vec3 wingAt = m->getBody("wing")->getPosition();
    EXPECT_NEAR(a[1], wingAt.y, 1e-3);
    EXPECT_NEAR(a[2], wingAt.z, 1e-3);
    r.f.call("object_setJointAnchor(2, 'h', 'flap')");
    dJointGetHingeAnchor(h->getODEJoint(), a);
    vec3 start = m->mainBody()->nodePosition;
    std::vector<double> flapAt = r.f.call("object_getNodePosition(2, 'flap')");
    ASSERT_EQ(flapAt.size(), 3u);
    EXPECT_NEAR(a[0], flapAt[0] + start.x, 1e-3);
    EXPECT_NEAR(a[1], flapAt[1] + start.y, 1e-3);
    EXPECT_NEAR(a[2], flapAt[2] + start.z, 1e-3);
    EXPECT_TRUE(r.takeErrors().empty());
    r.f.call("object_setJointAnchor(2, 'h', 'nothing')");
    EXPECT_EQ(r.takeErrors(), std::vector<std::string>{"LUA_object_setJointAnchor - no body found"});
    r.f.call("object_setJointAnchor(2, 'nojoint', 'wing')");
    EXPECT_EQ(r.takeErrors(), std::vector<std::string>{"LUA_object_setJointAnchor - joint not found"});

    // Torque on a hinge, then breaking it.
    m->getBody("wing")->setTorque(vec3(), false);
    r.f.call("object_addJointTorque(2, 'h', 7, 0, 0)");
    EXPECT_GT(m->getBody("wing")->getTorque(false).length(), 6.9f);
    r.f.call("object_breakJoint(2, 'h', 0, 0)");
    EXPECT_TRUE(h->isQueued());
}

// A flap hinged along its leading edge to a fuselage. The flap's node carries the hinge point as
// its pivot (its matrix's translation, as object_getNodePosition reads it), 2.5 ahead of the
// middle of its box; its body is named apart from the node. Anchored at the node, the hinge turns
// the flap about its leading edge; anchored at the body, about the middle of its box. An anchor
// set again after the model moved lies where the model now is.
TEST(ModelScriptFunctions, JointAnchorsAtANodesPivotOrABodysCentre) {
    const vec3 pivot(30, 6, -2.5f), boxCentre(30, 6, -5);
    struct anchorCase {
        const char* name;
        vec3 point;  // the model-space point the hinge turns about
    };
    const anchorCase cases[] = {{"flap", pivot}, {"flapBody", boxCentre}};
    for (const anchorCase& c : cases) {
        fixture f;
        f.host.start.position = vec3(0, 5000, 0);
        f.writeModel("flapRig",
                     modelScript("flapRig",
                                 "t.geometry = 'flapRig.geo'\nt.version = '2.00.a'\nt.scale = 1\n"
                                 "function t.update(index, dt) object_addJointTorque(index, 'flapHinge', 4000, 0, 0) end\n",
                                 "object_initialise(index, 1)\n"
                                 "object_addBody(index, 'fuselage', 25, 0, 0, 0, 'fuselage', 0)\n"
                                 "object_addBody(index, 'flapBody', 1, 0, 0, 0, 'flap', 0)\n"
                                 "object_addJoint_hinge(index, 'flapHinge', 'flapBody', 'fuselage', 1, 0, 0, -0.6, 0.6, 0)\n"
                                 "objectList[index] = {type = t}\n"));
        geoWriter::model geometry = boxModel({{"fuselage", vec3(40, 10, 200), vec3(0, 0, 0)},
                                              {"flap", vec3(20, 1, 5), boxCentre}});
        for (auto& node : geometry.roots)
            if (node.name == "flap") node.matrix[12] = pivot.x, node.matrix[13] = pivot.y, node.matrix[14] = pivot.z;
        f.writeGeometry("flapRig", "flapRig.geo", geometry);
        zarnObject* m = f.load("flapRig");
        ASSERT_NE(m, nullptr) << c.name;
        ASSERT_EQ(f.call("object_getNodePosition(0, 'flap')"), (std::vector<double>{pivot.x, pivot.y, pivot.z}));
        simDynamicObjectBody* fuselage = m->getBody("fuselage");
        simDynamicObjectBody* flap = m->getBody("flapBody");
        simDynamicObjectJoint* hinge = m->getJoint("flapHinge");
        ASSERT_TRUE(fuselage && flap && hinge) << c.name;

        f.call(std::string("object_setJointAnchor(0, 'flapHinge', '") + c.name + "')");
        EXPECT_TRUE(f.errors().empty()) << c.name;
        dVector3 a;
        dJointGetHingeAnchor(hinge->getODEJoint(), a);
        // The model stands at its start spot, raised by 10.
        const vec3 expected = f.host.start.position + vec3(0, 10, 0) + c.point;
        EXPECT_NEAR(a[0], expected.x, 1e-3) << c.name;
        EXPECT_NEAR(a[1], expected.y, 1e-3) << c.name;
        EXPECT_NEAR(a[2], expected.z, 1e-3) << c.name;

        // The torque swings the flap against its stop; its point on the hinge line stays where
        // the fuselage carries that point.
        f.step(100);
        EXPECT_GT(std::fabs(hinge->getAngle(3)), 0.4) << c.name;  // "angle1"
        vec3 onFlap = simDynamicMath::transformPoint(c.point, flap->worldTransform);
        vec3 onFuselage = simDynamicMath::transformPoint(c.point, fuselage->worldTransform);
        EXPECT_LT((onFlap - onFuselage).length(), 0.1f) << c.name;

        // Set again after the model fell: the anchor lies on the hinge line where it is now.
        ASSERT_LT(onFuselage.y, expected.y - 100) << c.name << ": the model fell";
        f.call(std::string("object_setJointAnchor(0, 'flapHinge', '") + c.name + "')");
        dJointGetHingeAnchor(hinge->getODEJoint(), a);
        EXPECT_LT((vec3(float(a[0]), float(a[1]), float(a[2])) - onFuselage).length(), 0.1f) << c.name;
    }
}
