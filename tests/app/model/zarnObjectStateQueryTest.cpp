// The model state queries against values worked out by hand: object_getState's table, the
// overrides of the training and competition modes, object_getTurbulence, object_direction,
// object_valid, object_setAttribute and object_distance.
#include <cmath>

#include "tests/app/model/modelTestFixture.h"

using namespace modelTest;

namespace {

// The model turned to face +x (yaw 90: its nose along world +x, its right wing along world -z),
// moving at (300, 0, 400) and turning at (0, 1, 0) in world axes, with a wind of 2 m/s along +x.
struct turnedModel {
    turnedModel() {
        b.f.host.wind = vec3(2, 0, 0);
        zarnObject* m = b.model;
        m->setOrientation(90, 0);
        body = m->mainBody();
        body->refresh();
        body->setLinearVelocity(vec3(300, 0, 400));
        body->setAngularVelocity(vec3(0, 1, 0), false);
        m->orientation = body->currentRotation;
        m->forward = simDynamicMath::transformNormal(vec3(0, 0, 1), m->orientation);
        m->position = vec3(1, 2, 3);
        m->yaw = 1.5f;
    }
    double state(const std::string& key) {
        return b.f.number("(object_getState(0) or {})['" + key + "'] or -12345");
    }
    std::string text(const std::string& key) {
        lua_State* L = g_scriptManager->getState();
        b.f.run("local s = object_getState(0)\nqueryText = s and s['" + key + "'] or 'none'");
        lua_getglobal(L, "queryText");
        std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return out;
    }
    scriptedBox b{""};
    simDynamicObjectBody* body = nullptr;
};

}  // namespace

TEST(ModelStateQueries, GetStateMatchesHandComputedValues) {
    turnedModel t;
    ASSERT_NE(t.b.model, nullptr);
    // Air velocity a = (300, 0, 400) - 100 x (2, 0, 0) = (100, 0, 400), |a| = 412.31.
    const double length = std::sqrt(100.0 * 100 + 400 * 400);
    struct keyCase {
        const char* key;
        double expected;
    };
    const keyCase cases[] = {
        {"crashed", 0},
        {"onGround", 0},
        {"direction", 1.5},
        {"positionx", 1}, {"positiony", 2}, {"positionz", 3},
        {"linearVelocity", length},
        {"linearVelocityx", 100}, {"linearVelocityy", 0}, {"linearVelocityz", 400},
        {"linearVelocity_noWindx", 300}, {"linearVelocity_noWindz", 400},
        {"angularVelocityy", 1},
        {"unitLinearVelocityx", 100 / length}, {"unitLinearVelocityz", 400 / length},
        {"directionVectorx", 1}, {"directionVectory", 0}, {"directionVectorz", 0},
        {"wingNormalx", 0}, {"wingNormaly", 1}, {"wingNormalz", 0},
        {"wingTangentx", 0}, {"wingTangenty", 0}, {"wingTangentz", -1},
        // Into the body's axes: x along world -z, y up, z along world +x.
        {"relLinearVelocityx", -400}, {"relLinearVelocityy", 0}, {"relLinearVelocityz", 100},
        {"relLinearVelocity_noWindx", -400}, {"relLinearVelocity_noWindz", 300},
        {"relAngularVelocityy", 1},
        {"unitRelLinearVelocityx", -400 / length}, {"unitRelLinearVelocityz", 100 / length},
        // a is level: nothing along the wing normal; along nose x normal = (0, 0, 1): 400 / |a|.
        {"verticalOffset", 0},
        {"horizontalOffset", 400 / length},
        {"throttleOverride", -99}, {"collectivePitchOverride", -99}, {"rotorGoverner", 0},
        {"trainingModeOptions", 0}, {"simulationSpeed", 1}, {"performSlowerUpdates", 0}, {"fuelTimer", 0},
        {"rotorHeadPositionx", -12345},  // the model has no "__helper_canopy" node
    };
    // The turn of "90 degrees" uses the system's pi of 3.1415: off by 5e-5 of a radian.
    for (const auto& c : cases) EXPECT_NEAR(t.state(c.key), c.expected, 0.03) << c.key;
    EXPECT_EQ(t.text("trainingMode"), "zarnTrainingMode_none");
    EXPECT_EQ(t.text("competitionMode"), "zarnCompetitionMode_none");
    // Stopwatches and creation time: the in-air and on-ground times of a model that has not flown.
    EXPECT_EQ(t.state("inAirTime"), 0);
    EXPECT_EQ(t.state("onGroundTime"), 0);
    EXPECT_EQ(t.state("creationTime"), t.b.model->getCreationTime());
    // The result is also the global `state`, replaced by every call.
    t.b.f.run("first = object_getState(0)\nsecond = object_getState(0)");
    EXPECT_EQ(t.b.f.call("(state == second and state ~= first) and 1 or 0"), std::vector<double>{1});
    // A crashed model on the ground.
    t.b.model->crashed = true;
    t.b.model->inContact = true;
    EXPECT_EQ(t.state("crashed"), 1);
    EXPECT_EQ(t.state("onGround"), 1);
}

TEST(ModelStateQueries, OverridesFollowTheTrainingAndCompetitionModes) {
    struct modeCase {
        int training, competition;
        bool launchable, onGround;
        int inverted, hoverSetup;
        double throttle, collective, governor, options;
        const char* trainingName;
        const char* competitionName;
    };
    const modeCase cases[] = {
        {1, 0, false, false, 0, 2, 0.75, 1, 1, 2, "zarnTrainingMode_hoverTraining", "zarnCompetitionMode_none"},
        {1, 0, false, false, 1, 0, 0.75, 0, 1, 0, "zarnTrainingMode_hoverTraining", "zarnCompetitionMode_none"},
        {2, 0, true, false, 0, 0, 0.85, -99, 0, 0, "zarnTrainingMode_autorotationTraining", "zarnCompetitionMode_none"},
        {2, 0, false, false, 0, 0, 0, -99, 0, 0, "zarnTrainingMode_autorotationTraining", "zarnCompetitionMode_none"},
        {0, 4, true, false, 0, 0, 0.85, -99, 0, 0, "zarnTrainingMode_none", "zarnCompetitionMode_preciseAutorotation"},
        {3, 0, false, false, 0, 0, -99, -99, 0, 0, "zarnTrainingMode_torqueTraining", "zarnCompetitionMode_none"},
        {4, 0, false, true, 0, 0, 0, -99, 0, 0, "zarnTrainingMode_landingTraining", "zarnCompetitionMode_none"},
        {4, 0, false, false, 0, 0, -99, -99, 0, 0, "zarnTrainingMode_landingTraining", "zarnCompetitionMode_none"},
        {0, 5, false, true, 0, 0, 0, -99, 0, 0, "zarnTrainingMode_none", "zarnCompetitionMode_spotLanding"},
        {0, 3, false, false, 0, 0, 0, -99, 0, 0, "zarnTrainingMode_none", "zarnCompetitionMode_thermalGliding"},
        {0, 1, false, false, 0, 0, -99, -99, 0, 0, "zarnTrainingMode_none", "zarnCompetitionMode_balloonBursting"},
        {0, 2, false, false, 0, 0, -99, -99, 0, 0, "zarnTrainingMode_none", "zarnCompetitionMode_streamerCutting"},
        {0, 6, false, false, 0, 0, -99, -99, 0, 0, "zarnTrainingMode_none", "zarnCompetitionMode_bombDrop"},
        {7, 9, false, false, 0, 0, -99, -99, 0, 0, "zarnTrainingMode_none", "zarnCompetitionMode_none"},
    };
    turnedModel t;
    ASSERT_NE(t.b.model, nullptr);
    for (const auto& c : cases) {
        t.b.f.host.trainingMode = c.training;
        t.b.f.host.competitionMode = c.competition;
        t.b.f.host.hoverInverted = c.inverted;
        t.b.f.host.hoverSetup = c.hoverSetup;
        t.b.model->mayBeLaunched = c.launchable;
        t.b.model->inContact = c.onGround;
        std::string label = std::string(c.trainingName) + " / " + c.competitionName;
        EXPECT_NEAR(t.state("throttleOverride"), c.throttle, 1e-9) << label;
        EXPECT_NEAR(t.state("collectivePitchOverride"), c.collective, 1e-9) << label;
        EXPECT_EQ(t.state("rotorGoverner"), c.governor) << label;
        EXPECT_EQ(t.state("trainingModeOptions"), c.options) << label;
        EXPECT_EQ(t.text("trainingMode"), c.trainingName);
        EXPECT_EQ(t.text("competitionMode"), c.competitionName);
    }
}

TEST(ModelStateQueries, TurbulenceDirectionValidityAndTheInertFunctions) {
    turnedModel t;
    ASSERT_NE(t.b.model, nullptr);
    fixture& f = t.b.f;
    // The offset (0, 0, 10) turned with the model is (10, 0, 0); at (11, 2, 3) the test weather
    // answers x + 10 y + 100 z = 331.
    EXPECT_NEAR(f.number("object_getTurbulence(0, 0, 0, 10)"), 331, 0.1);
    // The offset is three numbers, each read on its own: a text among them is reported and
    // counts as 0 (the offset (0, 0, 0) is the model's own place, (1, 2, 3): 321).
    f.clearErrors();
    EXPECT_NEAR(f.number("object_getTurbulence(0, 'up', 0, 0)"), 321, 0.1);
    EXPECT_EQ(f.errors(), std::vector<std::string>{"getNumber - invalid value"});
    f.clearErrors();

    f.host.start.position = vec3(5000, 5000, 0);
    zarnObject* other = f.load("box", 3);
    ASSERT_NE(other, nullptr);
    f.clearErrors();
    struct directionCase {
        vec3 otherAt;
        double expected;
    };
    const directionCase cases[] = {
        {vec3(1, 2, 103), 0},                 // straight ahead along +z
        {vec3(101, 2, 3), 3.14159265 / 2},    // along +x
        {vec3(-99, 2, 3), -3.14159265 / 2},
        {vec3(1, 2, -97), 3.14159265},
    };
    for (const auto& c : cases) {
        other->position = c.otherAt;
        EXPECT_NEAR(f.number("object_direction(0, 'object', 3)"), c.expected, 1e-5);
    }
    EXPECT_TRUE(f.errors().empty());
    EXPECT_TRUE(f.call("object_direction(0, 'Object', 3)").empty());
    EXPECT_EQ(f.errors(), std::vector<std::string>{"LUA_object_direction - param error"});
    f.clearErrors();
    EXPECT_TRUE(f.call("object_direction(0, 'object', 5)").empty());  // no such model: silent
    EXPECT_TRUE(f.call("object_direction(6, 'object', 3)").empty());
    EXPECT_EQ(f.errors(), std::vector<std::string>{"LUA_object_direction - object not found"});
    f.clearErrors();

    EXPECT_EQ(f.call("object_valid(0)"), std::vector<double>{1});
    EXPECT_EQ(f.call("object_valid(3)"), std::vector<double>{1});
    EXPECT_EQ(f.call("object_valid(4)"), std::vector<double>{0});
    EXPECT_EQ(f.call("object_valid(99)"), std::vector<double>{0});
    EXPECT_TRUE(f.errors().empty());

    EXPECT_TRUE(f.call("object_setAttribute(0, 'scale', 2)").empty());
    EXPECT_EQ(f.errors(), std::vector<std::string>{"LUA_object_setAttribute - attribute not found"});
    f.clearErrors();
    EXPECT_TRUE(f.call("object_setAttribute(5, 'scale', 2)").empty());
    EXPECT_EQ(f.errors(), std::vector<std::string>{"LUA_object_setAttribute - object not found"});
    f.clearErrors();
    EXPECT_TRUE(f.call("object_distance(0, 3)").empty());
    EXPECT_TRUE(f.call("object_getState(7)").empty());
    EXPECT_EQ(f.errors(), std::vector<std::string>{"LUA_object_getState - object not found"});
}
