// The fifteen deferred network messages, each executed against a client or host program with a
// fake application and fake competitions.
#include <gtest/gtest.h>

#include <functional>

#include "app/multiplayer/vxDeferredMessages.h"
#include "app/multiplayer/zarnNetworkCompetitions.h"
#include "app/site/vxWeather.h"
#include "app/site/vxWeatherConditions.h"
#include "sessionWorld.h"

namespace z = zarnNetworkMessages;

namespace {

// Stands in for the competitions of a running program. Each call that would change something
// leaves one short line in calls, in the order received, while the three questions answer with
// empty values and leave no trace, so the last line is the work of the message under test.
struct recordingCompetitions : zarnNetworkCompetitions {
    z::updateCompetitionMode currentSettings() override { return {}; }
    std::vector<z::createBalloon> liveBalloons() override { return {}; }
    int layoutMode() override { return 0; }
    void setLayoutMode(int mode) override { calls.push_back("layout " + std::to_string(mode)); }
    void applySettings(const z::updateCompetitionMode& s) override { calls.push_back("settings " + std::to_string(s.mode)); }
    void createBalloon(const z::createBalloon& b) override { calls.push_back("balloon " + std::to_string(b.difficulty)); }
    // The position is ignored. The vertical speed is cut to a whole number, so a message for slot
    // 3 with the velocity from modelMessage is recorded as "bomb 3 7".
    void createBomb(int slot, const float*, const float* v) override {
        calls.push_back("bomb " + std::to_string(slot) + " " + std::to_string(int(v[1])));
    }
    // Only the third coordinate is kept, so a target at {0, 0, 9} reads "target 9".
    void setBombTarget(const float* p) override { calls.push_back("target " + std::to_string(int(p[2]))); }
    std::vector<std::string> calls;
};

// Builds the one message type that the model and bomb cases share. Only id 97 gets a body, so x
// has no effect for any other id; velocity[1] is 7 for all of them, and the bomb case looks for
// that number.
vxModelStateMessage modelMessage(uint8_t id, uint32_t index, float x = 0) {
    vxModelStateMessage m;
    m.id = id;
    m.modelIndex = index;
    // The body must exist before the next line writes its position.
    m.bodies.resize(id == 97 ? 1 : 0);
    if (id == 97) m.bodies[0].position[0] = x;
    m.velocity[1] = 7;
    return m;
}

// One row of the table below: make builds the message, and check looks at the receiving program,
// the other pilot's program and the recorded competition calls once it has run.
struct deferredCase {
    const char* name;
    // A function rather than a ready message, because the network and the other pilot's address
    // exist only once the case's world is set up.
    std::function<simDeferredMessage*(zarnNetwork*, sessionProgram& other)> make;
    std::function<void(sessionProgram& self, sessionProgram& other, recordingCompetitions&)> check;
};

// Every row gets a world of its own with a host and two clients. The message is posted to Self's
// network, executed from its queue and then judged by its effects, so the rows do not depend on
// their order.
TEST(DeferredMessages, EachDoesItsWorkOnTheMainLoop) {
    const deferredCase cases[] = {
        {"updateUser: a second record of a known user updates it",
         [](zarnNetwork* n, sessionProgram& other) {
             z::updateUser m;
             // Using the address of a pilot already in the list makes this an update and not a new
             // user.
             m.address = other.client()->getExternalAddress();
             m.pilotSlot = 2;
             m.flyingSlot = 2;
             m.pilotName = "Renamed";
             m.selection = zarnModelSelection("glider", "Default", "Default");
             return new vxDeferredMessage_updateUser(n, m, false);
         },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) {
             // Still Self and Other: a record taken for a new user would make it 3.
             EXPECT_EQ(self.client()->userCount(), 2u);
             EXPECT_EQ(self.client()->findUserByObject(2)->pilotName, "Renamed");
             EXPECT_EQ(self.app.scriptsRun.back(), "glider");
         }},
        {"updateUser: an unknown address adds a user",
         [](zarnNetwork* n, sessionProgram&) {
             z::updateUser m;
             // No program in the world has this address, so the count goes from 2 to 3.
             m.address = netAddress::make("10.1.1.1", 5);
             m.pilotSlot = 5;
             m.pilotName = "Zed";
             m.selection = zarnModelSelection("unknownPlane", "Default", "Default");
             return new vxDeferredMessage_updateUser(n, m, false);
         },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) {
             EXPECT_EQ(self.client()->userCount(), 3u);
             EXPECT_TRUE(self.app.heard("A new pilot has joined the session: Zed"));
             EXPECT_TRUE(self.app.scriptsRun.empty()) << "a model not installed here runs no script";
         }},
        {"destroyUser: the user leaves with a notice",
         [](zarnNetwork* n, sessionProgram& other) {
             return new vxDeferredMessage_destroyUser(n, other.client()->getExternalAddress());
         },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) {
             EXPECT_EQ(self.client()->userCount(), 1u);
             EXPECT_TRUE(self.app.heard("Other has left the session"));
         }},
        {"disconnectNetwork: the session ends, models and modes go",
         [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_disconnectNetwork(n); },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) {
             // The client is gone here, so what else happened can only be read from the
             // application's recorded calls.
             EXPECT_EQ(self.client(), nullptr);
             EXPECT_NE(std::find(self.app.calls.begin(), self.app.calls.end(), "resetModes"), self.app.calls.end());
         }},
        {"updateSession: an installed site loads",
         [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_updateSession(n, "lake"); },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) {
             // Comparing the whole list also proves that the site is loaded once and not twice.
             EXPECT_EQ(self.app.sitesLoaded, (std::vector<std::string>{"lake"}));
             EXPECT_TRUE(self.app.heard("Changing flying site to lake"));
         }},
        {"updateSession: the site already loaded changes nothing",
         [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_updateSession(n, "flyingField"); },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) {
             EXPECT_TRUE(self.app.sitesLoaded.empty());
             EXPECT_FALSE(self.app.heard("Changing flying site to flyingField"));
         }},
        {"updateSession: a site not installed ends the session with a message box",
         [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_updateSession(n, "missingSite"); },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) {
             EXPECT_EQ(self.app.missingSites, (std::vector<std::string>{"missingSite"}));
             EXPECT_TRUE(self.app.sitesLoaded.empty());
         }},
        {"updateWeather: the weather takes the records",
         [](zarnNetwork* n, sessionProgram&) {
             // A second weather object writes the bytes, so the test need not know their layout.
             // It is gone when make returns, so the 12 that the check finds can only have come
             // through the message.
             vxWeather source(nullptr, false);
             vxWeatherConditions c;
             c.baseSpeed = 12.0f;
             source.setUserConditions(c);
             std::vector<uint8_t> bytes = source.buildMessage();
             bytes[1] = 1;
             return new vxDeferredMessage_updateWeather(n, bytes);
         },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) {
             EXPECT_NEAR(self.app.weather->userConditions.baseSpeed, 12.0f, 1e-4);
         }},
        {"updateLayoutMode", [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_updateLayoutMode(n, 2); },
         [](sessionProgram&, sessionProgram&, recordingCompetitions& c) { EXPECT_EQ(c.calls.back(), "layout 2"); }},
        {"updateCompetitionMode",
         [](zarnNetwork* n, sessionProgram&) {
             z::updateCompetitionMode m;
             m.mode = 4;
             return new vxDeferredMessage_updateCompetitionMode(n, m);
         },
         [](sessionProgram&, sessionProgram&, recordingCompetitions& c) { EXPECT_EQ(c.calls.back(), "settings 4"); }},
        {"bodyState: no model in the slot records the user's last position",
         [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_updateObject_bodyState(n, modelMessage(97, 2, 42)); },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) {
             // Slot 2 is the other pilot's, and 42 is the x that modelMessage put in the first
             // body.
             EXPECT_FLOAT_EQ(self.client()->findUserByObject(2)->lastPosition[0], 42.0f);
         }},
        {"aircraftState: dropped without a model",
         [](zarnNetwork* n, sessionProgram&) {
             // Self's application has no model in slot 1. The recorded calls are emptied just
             // before posting, so an empty list afterwards shows that the message asked nothing of
             // the application; the next three rows rest on the same check.
             return new vxDeferredMessage_updateObject_aircraftState(n, modelMessage(98, 1));
         },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) { EXPECT_TRUE(self.app.calls.empty()); }},
        {"soundState: dropped without a model",
         [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_updateObject_soundState(n, modelMessage(99, 1)); },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) { EXPECT_TRUE(self.app.calls.empty()); }},
        {"breakObject: dropped without a model",
         [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_breakObject(n, modelMessage(100, 1)); },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) { EXPECT_TRUE(self.app.calls.empty()); }},
        {"destroyModel: nothing without a model of that key",
         [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_destroyModel(n, modelMessage(101, 1)); },
         [](sessionProgram& self, sessionProgram&, recordingCompetitions&) { EXPECT_TRUE(self.app.calls.empty()); }},
        {"createCompetitionBalloon",
         [](zarnNetwork* n, sessionProgram&) {
             return new vxDeferredMessage_createCompetitionBalloon(n, z::createBalloon{2, {0, 0, 0}});
         },
         [](sessionProgram&, sessionProgram&, recordingCompetitions& c) { EXPECT_EQ(c.calls.back(), "balloon 2"); }},
        {"createCompetitionBomb",
         [](zarnNetwork* n, sessionProgram&) { return new vxDeferredMessage_createCompetitionBomb(n, modelMessage(103, 3)); },
         [](sessionProgram&, sessionProgram&, recordingCompetitions& c) { EXPECT_EQ(c.calls.back(), "bomb 3 7"); }},
        {"changeCompetitionBombTarget",
         [](zarnNetwork* n, sessionProgram&) {
             return new vxDeferredMessage_changeCompetitionBombTarget(n, z::bombTarget{{0, 0, 9}});
         },
         [](sessionProgram&, sessionProgram&, recordingCompetitions& c) { EXPECT_EQ(c.calls.back(), "target 9"); }},
    };
    for (const deferredCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This and the weather are declared before the world, so they are destroyed after it and
        // the programs never hold a pointer to something already gone.
        recordingCompetitions competitions;
        zarnNetworkCompetitions::install(&competitions);
        vxWeather weather(nullptr, false);
        sessionWorld world;
        world.host();
        sessionProgram& self = world.join("Self");
        sessionProgram& other = world.join("Other");
        world.programs[0]->frozen = true;  // the host sends nothing more: only the message acts
        other.frozen = true;
        world.run(100);
        self.app.weather = &weather;
        // The client's own copy: itself and the other pilot.
        ASSERT_EQ(self.client()->userCount(), 3u);
        // The host is program 0, as it was set up first. Taking it out leaves two users, the
        // number from which the checks count: 2 after an update, 3 after a newcomer, 1 after a
        // departure.
        self.client()->removeUser(world.programs[0]->client()->getExternalAddress());
        // Joining may have left entries of its own, so the records are emptied last; otherwise the
        // checks for empty lists and for the last script could see the set-up instead of the
        // message.
        self.app.calls.clear();
        self.app.messages.clear();
        self.app.scriptsRun.clear();
        // The message is handed to the network and not deleted here, unlike in the last test,
        // where it is never posted.
        self.net->post(c.make(self.net.get(), other));
        self.net->executeDeferred();
        // The checks run after the update as well, so they see the state the program is left in
        // when the whole pass is over.
        self.net->update();
        c.check(self, other, competitions);
        // The recorder lives only for this pass of the loop, so it must be uninstalled before it
        // goes.
        zarnNetworkCompetitions::install(nullptr);
    }
}

// A message can outlive the network it was made for. The site is the one that loads in the table
// above, so an empty list here is due to the missing network and not to the site.
TEST(DeferredMessages, AMessageWhoseNetworkIsGoneDoesNothing) {
    fakeSessionApplication app;
    auto network = std::make_unique<zarnNetwork>(&app);
    simDeferredMessage* m = new vxDeferredMessage_updateSession(network.get(), "lake");
    // The network must go after the message is made and before it is executed; the application
    // stays alive so that it can be asked what was loaded.
    network.reset();
    m->execute();
    delete m;
    EXPECT_TRUE(app.sitesLoaded.empty());
}

}  // namespace
