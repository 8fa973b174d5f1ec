// The default aircraft heard and seen: its engine sound on OpenAL Soft's loopback device with a
// pitch that follows the throttle, its propeller turning, its smoke, and hostile network
// messages and script calls refused without changing it.
#include <cmath>
#include <cstring>

#include "tests/app/model/modelTestFixture.h"

#include "app/model/vxModelNetworking.h"
#include "app/model/vxModelSmokeList.h"
#include "app/model/vxModelStateMessages.h"
#include "app/model/zarnModelSession.h"
#include "engine/core/simResources.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/sound/openal/simSound_openAL.h"
#include "engine/sound/openal/simSoundeffectInstance_openAL.h"
#include "platform/audio/openal/platformOpenAL.h"

using namespace modelTest;

namespace {

struct pittsWithSound : ::testing::Test {
    pittsWithSound() : f(CORVANE_PROGRAM_DIR) {
        vxModelSmokeList::current().clear();
        platformOpenAL::useLoopback(true, 22050);
        sound = new simSound_openAL(nullptr);
        simResources::registerLoader("wav", [](simResourceParent* parent, const std::string& path,
                                               const std::string& options) { simLoadSoundeffect(parent, path, options); });
        f.addGround(0);
        f.run("testControls = {engine = -1, retract_gear = -1}\n"
              "function getControl(pilot, name) return pilot == 0 and testControls[name] or 0 end\n");
        model = f.load("pittsSpecial", 0);
    }
    ~pittsWithSound() override {
        delete model;
        f.app->deletePendingObjects();
        delete sound;
        platformOpenAL::useLoopback(false);
        vxModelSmokeList::current().clear();
    }
    void control(const char* name, double value) { f.run(std::string("testControls.") + name + " = " + std::to_string(value)); }
    float enginePitch() {
        zarnObject::soundHolder* h = model->findSound("pittsEngine.wav", 0);
        if (!h || !h->handle) return -1;
        return platformOpenAL::getPitch(static_cast<simSoundeffectInstance_openAL*>(h->handle.get())->getSource());
    }
    simMatrix propellerMatrix() {
        model->prepareForRender();
        simSceneLeaf* leaf = model->findLeaf("propeller");
        return leaf ? leaf->finalMatrix : simMatrix();
    }

    fixture f;
    simSound_openAL* sound = nullptr;
    zarnObject* model = nullptr;
};

TEST_F(pittsWithSound, EnginePitchRisesWithTheThrottleAndThePropellerTurns) {
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(sound->isOn());
    ASSERT_EQ(model->sounds.size(), 2u);
    f.step(20);
    float idle = enginePitch();
    ASSERT_GT(idle, 0);
    simMatrix before = propellerMatrix();
    f.step(1);
    EXPECT_NE(propellerMatrix(), before);  // the idling propeller turns
    control("engine", 1);
    f.step(20);
    float full = enginePitch();
    EXPECT_GT(full, idle * 1.5f);
    // The loopback device renders the drone.
    std::vector<float> out(2 * 4410);
    platformOpenAL::device* d = platformOpenAL::currentDevice();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->render(out.data(), 4410));
    double energy = 0;
    for (float s : out) energy += double(s) * s;
    EXPECT_GT(energy, 0.01);
}

TEST_F(pittsWithSound, SmokesWhileTheGearSwitchIsOn) {
    ASSERT_NE(model, nullptr);
    f.step(5);
    EXPECT_TRUE(vxModelSmokeList::current().getPuffs().empty());
    control("retract_gear", 1);
    f.step(10);
    // The first emission only marks the channel; the model has not moved, so the puffs have no
    // way covered but still come one per step.
    EXPECT_EQ(vxModelSmokeList::current().getPuffs().size(), 9u);
}

// The smoke comes out of the rudder as it is drawn: the rudder's point in the model through the
// fuselage's world matrix, which takes the fuselage's box centre off before it turns and moves.
TEST_F(pittsWithSound, SmokeComesOutOfTheRudderWhereItIsDrawn) {
    ASSERT_NE(model, nullptr);
    f.step(20);  // settled on its wheels
    simDynamicObjectBody* fuselage = model->mainBody();
    ASSERT_NE(fuselage, nullptr);
    ASSERT_NE(fuselage->renderMatrix, nullptr);
    ASSERT_GT(fuselage->centreOffset.length(), 5.0) << "the fuselage's box is not centred on the model's origin";
    const simHeirachyNode* rudder = model->geometry ? model->geometry->findNode("rudder") : nullptr;
    ASSERT_NE(rudder, nullptr);
    control("retract_gear", 1);
    f.step(3);
    ASSERT_FALSE(vxModelSmokeList::current().getPuffs().empty());
    const vxModelSmokeParticle* puff = vxModelSmokeList::current().getPuffs().back().get();
    const simVector3 pivot = zarnObject::getNodePivot(rudder);
    const vec3 drawn = simDynamicMath::transformPoint(vec3(pivot.x, pivot.y, pivot.z), *fuselage->renderMatrix);
    EXPECT_NEAR(puff->position[0], drawn.x, 1.0);
    EXPECT_NEAR(puff->position[1], drawn.y, 1.0);
    EXPECT_NEAR(puff->position[2], drawn.z, 1.0);
}

TEST_F(pittsWithSound, SmokeTakesTheColourOfTheModelsTable) {
    ASSERT_NE(model, nullptr);
    struct colourCase { const char* colour; int alpha, red, green, blue; };
    const colourCase cases[] = {{"{255, 0, 0, 0}", 255, 0, 0, 0}, {"{200, 255, 40, 10}", 200, 255, 40, 10}};
    control("retract_gear", 1);
    for (const colourCase& c : cases) {
        f.run(std::string("objectType.pittsSpecial.Smoke_colour = ") + c.colour);
        vxModelSmokeList::current().clear();
        f.step(3);
        ASSERT_FALSE(vxModelSmokeList::current().getPuffs().empty()) << c.colour;
        const simColour& got = vxModelSmokeList::current().getPuffs().back()->colour;
        EXPECT_EQ(got.alpha, c.alpha) << c.colour;
        EXPECT_EQ(got.red, c.red) << c.colour;
        EXPECT_EQ(got.green, c.green) << c.colour;
        EXPECT_EQ(got.blue, c.blue) << c.colour;
    }
}

TEST_F(pittsWithSound, TouchdownsAfterTheLastThumpEndedAddNoSoundRecords) {
    ASSERT_NE(model, nullptr);
    f.step(50);  // settled on its wheels
    const size_t settled = model->sounds.size();
    platformOpenAL::device* d = platformOpenAL::currentDevice();
    ASSERT_NE(d, nullptr);
    std::vector<float> out(2 * 22050);
    for (int drop = 0; drop < 6; ++drop) {
        // Dropped level from half a metre, rolling ahead at 3 m/s: it comes down on its wheels.
        vec3 p = model->getBody("fuselage")->getPosition();
        model->setPosition(p.x, p.y + 50, p.z, true);
        for (auto* b : model->bodies) b->refresh();
        model->simDynamicObject::setLinearVelocity(vec3(0, 0, 300), false);
        f.step(100);
        ASSERT_TRUE(d->render(out.data(), 22050));  // a second of sound: the thump has ended
        f.step(1);
    }
    EXPECT_GE(f.number("objectList[0].impacts"), 4);
    size_t thumps = 0;
    for (const auto& h : model->sounds) thumps += h->name == "pittsImpact.wav";
    EXPECT_LE(thumps, 1u);
    EXPECT_LE(model->sounds.size(), settled + 1);
}

TEST_F(pittsWithSound, HostileNetworkMessagesAndScriptCallsChangeNothing) {
    ASSERT_NE(model, nullptr);
    model->networking.refreshCounts();
    int bodies = model->networking.getBodyCount();
    ASSERT_GT(bodies, 0);
    vxModelStateMessage m;
    m.id = vxModelStateMessage::bodyStates;
    m.modelIndex = 0;
    m.time = 100;
    m.modelKey = model->getModelKey();
    m.bodies.resize(size_t(bodies));
    std::vector<uint8_t> good = vxModelStateMessages::write(m);
    EXPECT_TRUE(vxModelNetworking::receiveBytes(good.data(), good.size()));
    ASSERT_EQ(model->networking.snapshots().size(), 1u);

    std::vector<std::vector<uint8_t>> hostile;
    hostile.emplace_back(good.begin(), good.end() - 3);  // short
    std::vector<uint8_t> huge = good;
    std::memset(&huge[13], 0xFF, 4);
    hostile.push_back(huge);
    std::vector<uint8_t> nan = good;
    float n = std::nanf("");
    std::memcpy(&nan[5], &n, 4);
    hostile.push_back(nan);
    std::vector<uint8_t> wrongKey = good;
    wrongKey[9] ^= 1;
    hostile.push_back(wrongKey);
    std::vector<uint8_t> emptySlot = good;
    emptySlot[1] = 5;
    hostile.push_back(emptySlot);
    for (const auto& bytes : hostile) EXPECT_FALSE(vxModelNetworking::receiveBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(model->networking.snapshots().size(), 1u);
    EXPECT_NE(f.log().find("Model state message refused: model key"), std::string::npos);
    // A peer repeating a refused message does not fill the log: each refusal is logged once.
    const size_t logged = f.log().size();
    for (int i = 0; i < 50; ++i)
        for (const auto& bytes : hostile) EXPECT_FALSE(vxModelNetworking::receiveBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(f.log().substr(logged).find("Model state message refused"), std::string::npos) << f.log().substr(logged);
    // A body beyond this copy of the model's is dropped; the bodies it has are kept.
    vxModelStateMessage more = m;
    more.bodies.resize(size_t(bodies + 1));
    more.time = 200;
    std::vector<uint8_t> moreBytes = vxModelStateMessages::write(more);
    EXPECT_TRUE(vxModelNetworking::receiveBytes(moreBytes.data(), moreBytes.size()));
    ASSERT_EQ(model->networking.snapshots().size(), 2u);
    EXPECT_EQ(model->networking.snapshots().back()->bodies.size(), size_t(bodies));

    // The pilot's own copy of the model may have started more sounds than this copy has: their
    // states are kept for the sounds this copy has and the rest skipped, not the message refused
    // (the host had refused every sound message of a flying pilot so).
    vxModelStateMessage sounds;
    sounds.id = vxModelStateMessage::soundStates;
    sounds.modelIndex = 0;
    sounds.time = 300;
    sounds.modelKey = model->getModelKey();
    model->networking.refreshCounts();
    ASSERT_GT(model->networking.getSoundCount(), 0);
    sounds.sounds.resize(size_t(model->networking.getSoundCount()) + 3);
    for (size_t i = 0; i < sounds.sounds.size(); ++i) sounds.sounds[i].volume = 10.0f + float(i);
    const std::vector<uint8_t> soundBytes = vxModelStateMessages::write(sounds);
    EXPECT_TRUE(vxModelNetworking::receiveBytes(soundBytes.data(), soundBytes.size()));
    const vxModelNetworkingState& newest = *model->networking.snapshots().back();
    EXPECT_EQ(newest.time, 300);
    ASSERT_EQ(newest.soundCount(), model->networking.getSoundCount());
    for (int i = 0; i < newest.soundCount(); ++i) EXPECT_EQ(newest.sounds[size_t(i)].volume, 10.0f + float(i));

    // Wrong script arguments: refused with a report; the sound list and the node list stay.
    f.clearErrors();
    size_t soundCount = model->sounds.size();
    f.run("object_playSoundEffect(0, 'pittsEngine.wav', 1, 1, 1, 0/0)");
    f.run("object_playSoundEffect(0, 'noSuch.wav', 1, 1, 1, 1)");
    f.run("object_playSoundEffect(9, 'pittsEngine.wav', 1, 1, 1, 1)");
    f.run("object_alterSoundEffect(0, 'pittsEngine.wav', 0, 1/0, 100)");
    f.run("object_setNodeTransformation(0, 'propeller', 0/0, 0, 0, 0, 0, 0, 0)");
    f.run("object_rotateNode_axis(0, 'propeller', 'noSuchNode', 'rudder', 'elevator', 45)");
    f.run("object_emitParticle(0, 'noSuchNode', 0, 0, 0, 1, 0, 0)");
    EXPECT_EQ(model->sounds.size(), soundCount);
    EXPECT_TRUE(model->nodeTransformations.empty());
    std::vector<std::string> expected = {"LUA_object_playSoundEffect - invalid value",
                                         "LUA_object_playSoundEffect - object not found",
                                         "LUA_object_alterSoundEffect - invalid value",
                                         "LUA_object_setNodeTransformation - invalid value"};
    EXPECT_EQ(f.errors(), expected);
    EXPECT_NE(f.log().find("ERROR (LUA_object_emitParticle): Joint not found"), std::string::npos);
    f.run("object_rotateNode_axis(0, 'propeller', 'elevator', 'rudder', 'aileronLeft', 45)");
    ASSERT_EQ(model->nodeTransformations.size(), 1u);
    EXPECT_EQ(model->nodeTransformations[0].useMatrix, 1);
}

}  // namespace

namespace {

// A session of two pilots in one process: slot 0 is flown here, slot 1 by another pilot; what
// slot 0 sends is kept for the test to hand to slot 1.
struct twoPilotSession : zarnModelSession {
    owner findOwner(const zarnObject* model) const override { return model->index == 0 ? localUser : remoteUser; }
    float getOwnerPing(const zarnObject*) const override { return 50; }
    float getSessionTime() const override { return time; }
    void send(const uint8_t* data, size_t length, bool reliableOrdered) override {
        sent.emplace_back(data, data + length);
    }
    float time = 0;
    std::vector<std::vector<uint8_t>> sent;
};

TEST(ModelNetworkState, OneModelsMessagesMoveAnother) {
    fixture f(CORVANE_PROGRAM_DIR);
    f.addGround(0);
    f.run("function getControl(pilot, name) return pilot == 0 and name == 'engine' and 1 or 0 end\n");
    zarnObject* local = f.load("pittsSpecial", 0);
    f.host.start.position = vec3(500, 0, 0);
    zarnObject* remote = f.load("pittsSpecial", 1);
    ASSERT_TRUE(local && remote);
    twoPilotSession session;
    zarnModelSession::install(&session);
    for (zarnObject* m : {local, remote}) {
        m->isNetworkModel = true;
        m->holdApplied = true;
    }
    for (int i = 0; i < 100; ++i) {
        session.time += 10;
        f.step(1);
        for (const auto& bytes : session.sent) {
            vxModelStateMessage m;
            std::string reason;
            ASSERT_TRUE(vxModelStateMessages::read(bytes.data(), bytes.size(), m, reason)) << reason;
            EXPECT_EQ(m.modelIndex, 0u);
            ASSERT_TRUE(remote->networking.receive(m)) << f.log().substr(f.log().size() > 400 ? f.log().size() - 400 : 0);
        }
        session.sent.clear();
    }
    zarnModelSession::install(nullptr);
    // Messages every 100 ms, three at a time, merged into one snapshot each.
    EXPECT_GE(remote->networking.snapshots().size(), 9u);
    EXPECT_LE(remote->networking.snapshots().size(), 10u);
    // The remote model is shown 200 ms behind: where the local model was then.
    const vxModelNetworkingState& last = *remote->networking.snapshots().back();
    float shownTime = session.time - 200;
    vxModelNetworkingState expected(nullptr, 0, 0, 0);
    ASSERT_NE(remote->networking.stateAt(shownTime, expected), vxModelNetworking::nothing);
    remote->networking.applyAt(shownTime);
    vec3 p = remote->bodies[0]->getPosition();
    EXPECT_NEAR(p.x, expected.bodies[0].position[0], 1e-3);
    EXPECT_NEAR(p.z, expected.bodies[0].position[2], 1e-3);
    EXPECT_NEAR(p.x, local->bodies[0]->getPosition().x, 50);  // not at its own start 5 m away
    EXPECT_EQ(last.control.aircraft.engine, local->controlState.engine);
}

// Between two snapshots another pilot's sticks and switches and the script inputs move
// smoothly, as its bodies do, not in 100 ms steps; whether its interface was receiving is the
// earlier snapshot's. A body-state message with more bodies than this copy of the model has is
// kept for the bodies it has.
TEST(ModelNetworkState, ControlsAndScriptInputsAreInterpolatedAndExtraBodiesDropped) {
    fixture f(CORVANE_PROGRAM_DIR);
    f.addGround(0);
    zarnObject* remote = f.load("pittsSpecial", 1);
    ASSERT_TRUE(remote);
    twoPilotSession session;
    zarnModelSession::install(&session);
    remote->isNetworkModel = true;
    remote->holdApplied = true;
    f.run("objectList[1].scriptInputs = {}\n");
    const int32_t key = remote->getModelKey();
    auto deliver = [](const vxModelStateMessage& m) {
        std::vector<uint8_t> bytes = vxModelStateMessages::write(m);
        return vxModelNetworking::receiveBytes(bytes.data(), bytes.size());
    };
    for (int k = 0; k < 2; ++k) {
        const float time = 1000.0f + 100.0f * float(k);
        vxModelStateMessage control;
        control.id = vxModelStateMessage::aircraftState;
        control.modelIndex = 1;
        control.modelKey = key;
        control.time = time;
        control.control.aircraft.engine = k == 0 ? -1.0f : 1.0f;
        control.control.aircraft.left_aileron = k == 0 ? 0.2f : 0.6f;
        control.control.aircraft.receiving = k == 0 ? 1 : 0;
        control.control.scriptInputs[0] = k == 0 ? 10.0f : 20.0f;
        control.control.scriptInputs[11] = k == 0 ? -4.0f : 4.0f;
        ASSERT_TRUE(deliver(control));
        vxModelStateMessage bodies;
        bodies.id = vxModelStateMessage::bodyStates;
        bodies.modelIndex = 1;
        bodies.modelKey = key;
        bodies.time = time;
        bodies.bodies.resize(remote->bodies.size() + 2);
        for (auto& b : bodies.bodies) {
            b.position[0] = k == 0 ? 0.0f : 100.0f;
            b.position[1] = 500;
            b.quaternion[0] = 1;
        }
        ASSERT_TRUE(deliver(bodies)) << "the extra bodies are dropped, not the message";
    }
    // Shown 200 ms behind the session clock (the owner's ping is below 100 ms): halfway.
    session.time = 1250;
    f.step(1);
    zarnModelSession::install(nullptr);
    EXPECT_FLOAT_EQ(remote->controlState.engine, 0.0f);
    EXPECT_FLOAT_EQ(remote->controlState.left_aileron, 0.4f);
    EXPECT_EQ(remote->controlState.receiving, 1);
    float inputs[vxModelControlState::scriptInputCount] = {};
    remote->getScriptInputs(inputs, vxModelControlState::scriptInputCount);
    EXPECT_FLOAT_EQ(inputs[0], 15.0f);
    EXPECT_FLOAT_EQ(inputs[11], 0.0f);
    EXPECT_NEAR(remote->bodies[0]->getPosition().x, 50.0, 1.0);
}

// Another pilot's model is built in role 2, flown by no pilot here (controller -1: a second
// transmitter of this program must not drive it), and stands disabled and frozen until the
// network gives it its pose; the local pilot's own session model is built in role 0 and flown
// with controller 0.
TEST(ModelNetworkState, AnotherPilotsModelIsBuiltForTheNetworkAndFrozen) {
    struct roleCase {
        const char* name;
        int slot;
        int role, controlId;
        bool frozen;
    };
    const roleCase cases[] = {{"another pilot's", 1, 2, -1, true}, {"the local pilot's", 0, 0, 0, false}};
    for (const roleCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixture f;
        f.addGround(0);
        f.writeModel("box", modelScript("box", "t.geometry = 'box.geo'\nt.version = '2.00.a'\n",
                                         "createdRole = role\n"
                                         "object_initialise(index, 1)\n"
                                         "object_addBody(index, 'hull', 10, 0, 0, 0, 'hull', 0)\n"
                                         "object_addBodyShape(index, 'hull', 'hull', 'box')\n"
                                         "object_finaliseShapes(index, 0, 0, 0)\n"
                                         "objectList[index] = {type = t}\n"));
        f.writeGeometry("box", "box.geo", boxModel({{"hull", vec3(40, 20, 100), vec3(0, 0, 0)}}));
        f.host.start.position = vec3(1000, 100, 0);
        twoPilotSession session;
        zarnModelSession::install(&session);
        zarnModelInfo info;
        info.selection.modelName = "box";
        info.index = c.slot;
        info.isNetworkModel = 1;
        zarnObject* model = f.factory.createModel(info);
        zarnModelSession::install(nullptr);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(f.number("createdRole"), c.role);
        EXPECT_EQ(model->controlId, c.controlId);
        EXPECT_EQ(f.number("objectList[" + std::to_string(c.slot) + "].controlId"), c.controlId);
        EXPECT_EQ(model->frozen, c.frozen);
        EXPECT_EQ(model->disabled, c.frozen);
    }
}

// A snapshot that holds only a control state, or a body state whose rotation has no length,
// moves no body (applying it used to stop the program in the physics engine).
TEST(ModelNetworkState, ASnapshotWithoutABodysRotationLeavesTheBodyAlone) {
    fixture f(CORVANE_PROGRAM_DIR);
    f.addGround(0);
    zarnObject* remote = f.load("pittsSpecial", 1);
    ASSERT_TRUE(remote);
    twoPilotSession session;
    zarnModelSession::install(&session);
    remote->isNetworkModel = true;
    vec3 before = remote->bodies[0]->getPosition();
    vxModelStateMessage control;
    control.id = vxModelStateMessage::aircraftState;
    control.time = 100;
    control.modelIndex = 1;
    control.modelKey = remote->getModelKey();
    ASSERT_TRUE(remote->networking.receive(control));
    vxModelStateMessage zero;
    zero.id = vxModelStateMessage::bodyStates;
    zero.time = 200;
    zero.modelIndex = 1;
    zero.modelKey = remote->getModelKey();
    zero.bodies.resize(1);
    zero.bodies[0].position[0] = 12345;  // with a rotation of no length
    ASSERT_TRUE(remote->networking.receive(zero));
    for (float t : {100.0f, 150.0f, 200.0f, 300.0f}) remote->networking.applyAt(t);
    f.step(1);
    zarnModelSession::install(nullptr);
    EXPECT_NEAR(remote->bodies[0]->getPosition().x, before.x, 1.0);
}

}  // namespace

namespace {

TEST(NodeAnimation, AnglesTurnLeavesAboutTheirPivotOrACentreWithItsOffset) {
    fixture f(CORVANE_PROGRAM_DIR);
    f.addGround(0);
    zarnObject* m = f.load("pittsSpecial", 0);
    ASSERT_NE(m, nullptr);
    simSceneLeaf* rudder = m->findLeaf("rudder");
    ASSERT_NE(rudder, nullptr);
    const float rad = 3.1415f / 180.0f;
    simVector3 own = zarnObject::getNodePivot(m->geometry->findNode("rudder"));
    simVector3 centre = zarnObject::getNodePivot(m->geometry->findNode("propeller"));
    simMatrix turn = simMatrixRotationY(30 * rad) * simMatrixRotationX(10 * rad) * simMatrixRotationZ(5 * rad);

    float offset[3] = {1, 2, 3};
    m->setNodeTransformation("rudder", "", 30, 10, 5, offset, false);
    m->animateNodes();
    simMatrix expected = simMatrixTranslation(-own.x, -own.y, -own.z) * turn * simMatrixTranslation(own.x, own.y, own.z);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(rudder->preTransform(r, k), expected(r, k), 1e-5);  // no offset

    m->setNodeTransformation("rudder", "propeller", 30, 10, 5, offset, false);
    m->animateNodes();
    expected = simMatrixTranslation(1, 2, 3) * simMatrixTranslation(-centre.x, -centre.y, -centre.z) * turn *
               simMatrixTranslation(centre.x, centre.y, centre.z);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(rudder->preTransform(r, k), expected(r, k), 1e-4);

    simMatrix local = simMatrixRotationZ(0.5f);
    m->setNodeMatrix("rudder", local, true);  // a second entry, applied as the local transform
    m->animateNodes();
    EXPECT_EQ(rudder->local, local);

    // A model queued for deletion is not animated.
    m->setNodeMatrix("rudder", simMatrix(), true);
    m->safeDelete();
    m->animateNodes();
    EXPECT_EQ(rudder->local, local);
}

}  // namespace
