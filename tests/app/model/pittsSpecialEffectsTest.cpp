// The default aircraft heard and seen: its engine sound on OpenAL Soft's loopback device with a
// pitch that follows the throttle, its propeller turning, its smoke, and hostile network
// messages and script calls refused without changing it.
#include <cmath>
#include <cstring>

#include "tests/app/model/modelTestFixture.h"

#include "app/model/vxModelSmokeList.h"
#include "app/model/vxModelStateMessages.h"
#include "engine/core/simResources.h"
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
              "function getControl(pilot, name) return testControls[name] or 0 end\n");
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
    vxModelStateMessage more = m;
    more.bodies.resize(size_t(bodies + 1));  // a body beyond the model's
    more.time = 200;
    hostile.push_back(vxModelStateMessages::write(more));
    for (const auto& bytes : hostile) EXPECT_FALSE(vxModelNetworking::receiveBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(model->networking.snapshots().size(), 1u);
    EXPECT_NE(f.log().find("Model state message refused: model key"), std::string::npos);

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
