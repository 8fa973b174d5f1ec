// Every shipped model flies by its own pilot's transmitter, however it came to its slot: pilot 1
// alone, the split screen's pilots 2 to 4, a session's host and a session's joiner (whose model
// stands in the session's slot 1 and is flown with this program's first transmitter), and a model
// built anew by a reset, a model change, the host's change of site, a competition's round or
// after a recording played back. With the pilot's sticks at idle the model stays where it stands;
// a stick input moves what the pilot moved (the script's output that the flight information
// shows) and the model, and no other pilot's model.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/model/zarnObject.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/recorder/vxRecorderServices.h"
#include "app/widgets/vxTransmitterDisplay.h"
#include "app/widgets/vxWidgetServices.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simScriptManager.h"
#include "engine/core/utils.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneCameras.h"
#include "platform/files/platformFiles.h"
#include "tests/app/multiplayer/sessionWorld.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"

namespace {

using simDynamicMath::vec3;

// How a model shows the pilot's stick: what the script writes for the flight information, and
// how the model moves.
enum class motion { ahead, climbs, banks };

struct modelCase {
    const char* model;
    const char* profile;  // the stock profile its pilots fly it with
    const char* output;   // the script's output (objectList[slot].<output>) that the stick moves
    // The stick input: the raw channels while the pilot holds it.
    void (*stick)(uint8_t channels[8]);
    double stickMs;       // how long it is held before it is looked at
    motion moves;
    double idleBound;     // at most this far (m, or degrees for a bank) in two seconds at idle
    double stickAtLeast;  // at least this far with the stick held
    double settleMs;      // from the model's making to the first look
};

// The sticks at idle as the profiles read them: throttle (channel 3) at the bottom, the others
// centred; channel 5 (the gear and throttle-hold switch) off.
constexpr uint8_t idleChannels[8] = {128, 128, 0, 128, 0, 128, 0, 0};

const modelCase modelCases[] = {
    // Full throttle: the biplane rolls off along the runway.
    {"pittsSpecial", "Mode 2", "throttle", [](uint8_t c[8]) { c[2] = 255; }, 3000, motion::ahead, 0.5, 3, 1000},
    // The left stick two thirds up: the head spools up and lifts the helicopter off its pad.
    {"kestrelHeli", "Mode 2 Helicopter", "mainRotorSpeed", [](uint8_t c[8]) { c[2] = 210; }, 5000, motion::climbs, 0.3,
     1, 1000},
    // Full aileron: the thrown glider banks, its right aileron raised.
    {"skylarkGlider", "Mode 2", "controlSurfaceAngles[4]", [](uint8_t c[8]) { c[0] = 255; }, 1500, motion::banks, 3, 5,
     300},
    // Full throttle: the boat runs across the pond.
    {"otterBoat", "Mode 2", "throttle", [](uint8_t c[8]) { c[2] = 255; }, 3000, motion::ahead, 0.5, 3, 1000},
};

double scriptNumber(const std::string& expression) {
    lua_State* L = g_scriptManager->getState();
    double value = std::nan("");
    if (luaL_dostring(L, ("return " + expression).c_str()) == 0 && lua_isnumber(L, -1)) value = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return value;
}

// The model's bank (degrees, positive: right wing down).
double bankOf(const zarnObject& m) {
    const vec3 f = m.forward, u = m.upVector;
    return -std::atan2(double(u.z * f.x - u.x * f.z), double(u.y)) * 180 / 3.14159265358979;
}

// What the pilot sees of a model at one moment.
struct look {
    bool present = false;
    double made = 0;  // when the model was made (tells a model built anew)
    vec3 position;
    double bank = 0;
    double output = 0;
};

double distance(const look& a, const look& b, motion m) {
    switch (m) {
        case motion::ahead: return std::hypot(b.position.x - a.position.x, b.position.z - a.position.z) / 100;
        case motion::climbs: return (b.position.y - a.position.y) / 100;
        case motion::banks: return std::fabs(b.bank - a.bank);
    }
    return 0;
}

// The running program with up to four local pilots on transmitters that the test's hands hold,
// alone or in a session on the in-memory network.
class pilotsProgram {
public:
    // pilots: how many local pilots fly (split screen from two); session: "host" hosts one; the
    // favourites: the models Ctrl+Tab steps through.
    pilotsProgram(const modelCase& c, int pilots, const std::string& session = std::string(),
                  const std::vector<std::string>& favourites = {})
        : model(c) {
        // The flight recorder joins the program as the program's start joins it.
        installRecorderServices();
        netMemoryNetwork::install(&network);
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.model = c.model;
        o.quitAtEnd = false;
        o.drawEvery = 1000;
        o.session = session;
        // Calm air: the models at idle are not blown about.
        o.extraOptions = "options.weather_useFlyingSiteConditions = 0\noptions.multiplayer_pilotName = \"Me\"\n";
        for (int p = 1; p <= pilots; ++p)
            o.extraOptions += utils::format("options.default_mappingProfile_Player%d = \"%s\"\n", p, c.profile);
        for (size_t f = 0; f < favourites.size(); ++f)
            o.extraOptions += utils::format("options.favouriteModel%d = { \"%s\", 0, \"%s\", \"Default\", \"Default\" }\n",
                                            int(f) + 1, favourites[f].c_str(), favourites[f].c_str());
        const std::string idle = "interval 10\n0 128 128 0 128 0 128 0 0\n";
        o.transmitter = idle;
        o.sticks = hands(0);
        if (pilots > 1) {
            o.secondTransmitter = idle;
            o.secondSticks = hands(1);
        }
        for (int p = 2; p < pilots; ++p) {
            o.furtherTransmitters.push_back(idle);
            o.furtherSticks.push_back(hands(p));
        }
        // A second flying site, which the session's host may change to.
        platformFiles::createFolder(folder.path() + "/CorvaneSim");
        platformFiles::createFolder(folder.path() + "/CorvaneSim/Flying sites");
        std::string field;
        platformFiles::readFile(std::string(CORVANE_PROGRAM_DIR) + "/resources/environments/flyingField/flyingField.vxf",
                                field);
        testSupport::writeFile(folder.path() + "/CorvaneSim/Flying sites/otherField.vxf", field);
        network.setNextPeerAddress(session == "host" ? "127.0.0.1" : "127.0.0.2");
        installWidgetServices();  // the program's instruments, as it installs them
        program = std::make_unique<flightSession>(o);
        app = program->app;
    }
    ~pilotsProgram() {
        program.reset();
        host.reset();
        netMemoryNetwork::install(nullptr);
    }

    // The session hosted by another pilot's program (flying "pittsSpecial"), joined as the join
    // dialog joins it.
    void joinSession() {
        network.setNextPeerAddress("127.0.0.1");
        host = std::make_unique<sessionProgram>();
        host->app.pilot = "Host";
        host->app.installedSites.push_back("otherField");
        for (const modelCase& c : modelCases) host->app.installedModels.push_back(c.model);
        zarnSessionSettings settings;
        settings.port = 9003;
        settings.sessionName = "Evening flying";
        settings.maxUsers = 8;
        ASSERT_TRUE(host->net->hostSession(settings, 0, 5000));
        frames(30);
        host->client()->sendUserUpdate(zarnModelSelection("pittsSpecial", "Default", "Default"), false, "Host");
        frames(30);
        network.setNextPeerAddress("127.0.0.2");
        g_zarnNetwork->createClient(0);
        ASSERT_NE(client(), nullptr);
        zarnNetworkRemoteServer found;
        found.address = "127.0.0.1";
        found.port = 9003;
        found.isLocal = true;
        client()->connectToServer(found, 5000);
        frames(300);
        ASSERT_NE(client()->getLocalUser(), nullptr) << "the host admitted this program's pilot";
    }

    // The session's host changes the flying site; this program follows it.
    void hostChangesSite(const std::string& site) {
        std::vector<uint8_t> bytes = zarnNetworkMessages::write(zarnNetworkMessages::updateSession{site, 0});
        host->client()->send(bytes.data(), bytes.size(), true, true);
    }

    // Joins the session and waits for the pilot's model in his session slot, which is not slot
    // 0 (the host's); the slot, or -1.
    void joinAndAwaitModel(int& slot) {
        slot = -1;
        joinSession();
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_GE(localSlot(), 1) << "slot 0 is the host's";
        ASSERT_TRUE(awaitModel(localSlot()));
        slot = localSlot();
    }

    zarnNetworkClient* client() const { return g_zarnNetwork ? g_zarnNetwork->getClient() : nullptr; }

    // The slot of this program's pilot's model: in a session the pilot's slot of the session.
    int localSlot() const { return g_zarnServices.localUserSlot ? std::max(0, g_zarnServices.localUserSlot()) : 0; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (host) {
                host->net->update();
                host->net->executeDeferred();
            }
            program->frames(1);
        }
    }

    look lookAt(int slot) const {
        look l;
        zarnObject* m = app->getModel(slot);
        if (!m || !m->mainBody()) return l;
        l.present = true;
        l.made = m->creationTime;
        l.position = m->position;
        l.bank = bankOf(*m);
        l.output = scriptNumber("objectList[" + std::to_string(slot) + "]." + model.output);
        return l;
    }
    std::string modelIn(int slot) const {
        zarnObject* m = app->getModel(slot);
        return m ? m->modelSelection.modelName : std::string();
    }

    // Waits (at most 20 s) for a model in the slot made after `madeAfter` (of the name, when
    // given), then lets it settle.
    bool awaitModel(int slot, double madeAfter = -1, const std::string& name = std::string()) {
        for (int i = 0; i < 2000; ++i) {
            look l = lookAt(slot);
            if (l.present && l.made > madeAfter && (name.empty() || modelIn(slot) == name)) {
                frames(int(model.settleMs / 10));
                return lookAt(slot).present;
            }
            frames(1);
        }
        return false;
    }

    // The model in the slot is built anew by what `rebuild` does; false when it is not.
    bool rebuiltBy(int slot, const std::function<void()>& rebuild, const std::string& name = std::string()) {
        const double made = lookAt(slot).made;
        rebuild();
        return awaitModel(slot, made, name);
    }

    // The pilot's model (in the slot given) at idle for two seconds, then with the pilot's stick
    // held (the transmitter `pilot`): the model stays where it stands at idle, and the stick
    // moves what it should and the model. Every other model here that stood at idle stays at
    // idle meanwhile: no other model reads this pilot's stick.
    void expectFliesByItsPilot(const std::string& way, int slot, int pilot) {
        SCOPED_TRACE(std::string(model.model) + ", " + way);
        // A thrown model is thrown again first, so that it is looked at in the air.
        if (model.moves == motion::banks) {
            const int hotkey = slot == localSlot() ? 6 : 6 + slot;
            ASSERT_TRUE(rebuiltBy(slot, [&] { app->executeHotkeyAction(hotkey); })) << "not thrown again";
        }
        look before = lookAt(slot);
        ASSERT_TRUE(before.present) << "no model in slot " << slot;
        frames(200);
        look idle = lookAt(slot);
        ASSERT_TRUE(idle.present && idle.made == before.made) << "the model at idle was taken away";
        EXPECT_LT(std::fabs(distance(before, idle, model.moves)), model.idleBound) << "the model moved at idle";
        EXPECT_EQ(idle.output, 0) << model.output << " at idle";

        std::vector<look> others = othersThan(slot);
        holding[pilot] = true;
        frames(int(model.stickMs / 10));
        look held = lookAt(slot);
        holding[pilot] = false;
        ASSERT_TRUE(held.present && held.made == before.made) << "the model went while the stick was held";
        EXPECT_GT(std::fabs(held.output), 0.1) << model.output << " did not follow the stick";
        EXPECT_GT(distance(idle, held, model.moves), model.stickAtLeast) << "the stick did not move the model";
        std::printf("%-14s %-40s idle %.2f, held %.2f (%s %.1f)\n", model.model, way.c_str(),
                    distance(before, idle, model.moves), distance(idle, held, model.moves), model.output, held.output);
        std::vector<look> othersAfter = othersThan(slot);
        for (size_t i = 0; i < others.size(); ++i)
            if (others[i].present && others[i].output == 0 && othersAfter[i].present && others[i].made == othersAfter[i].made)
                EXPECT_EQ(othersAfter[i].output, 0) << "the model of slot " << i << " read this pilot's stick";
        expectInstrumentsShowTheFirstCamerasModel();
    }

    // The one transmitter display shows the sticks of the model the first camera follows (pilot
    // 1's, the local pilot's in a session), whoever else moves his.
    void expectInstrumentsShowTheFirstCamerasModel() {
        ASSERT_NE(g_transmitterDisplay, nullptr);
        zarnObject* followed = app->cameraTargets[0] ? app->cameraTargets[0]->getModel() : nullptr;
        ASSERT_NE(followed, nullptr);
        frames(1);
        EXPECT_EQ(g_transmitterDisplay->controls.value(0), followed->controlState.value(0))
            << "the transmitter display shows another model's throttle than the first camera's (slot "
            << followed->index << ")";
    }

    // The pilot's stick held moves no model here: one who flies nothing in a session.
    void expectMovesNothing(const std::string& way, int pilot) {
        SCOPED_TRACE(std::string(model.model) + ", " + way);
        std::vector<look> before = othersThan(-1);
        holding[pilot] = true;
        frames(int(model.stickMs / 10));
        holding[pilot] = false;
        std::vector<look> after = othersThan(-1);
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i].present && before[i].output == 0 && after[i].present && before[i].made == after[i].made)
                EXPECT_EQ(after[i].output, 0) << "the model of slot " << i << " read the stick of pilot " << pilot + 1;
    }

    // Every local pilot's model is built anew at its start (the key that resets all four).
    bool allBuiltAnew(int pilots) {
        double made[4];
        for (int s = 0; s < pilots; ++s) made[s] = lookAt(s).made;
        app->executeHotkeyAction(5);
        for (int s = 0; s < pilots; ++s)
            if (!awaitModel(s, made[s])) return false;
        return true;
    }

    const modelCase& model;
    testSupport::tempFolder folder;
    netMemoryNetwork network;
    std::unique_ptr<sessionProgram> host;
    std::unique_ptr<flightSession> program;
    zarnApplication* app = nullptr;

private:
    std::function<void(double, zarnApplication&, uint8_t[8])> hands(int pilot) {
        return [this, pilot](double, zarnApplication&, uint8_t channels[8]) {
            std::copy(idleChannels, idleChannels + 8, channels);
            if (holding[pilot]) model.stick(channels);
        };
    }
    std::vector<look> othersThan(int slot) const {
        std::vector<look> all;
        for (int s = 0; s < 8; ++s) all.push_back(s == slot ? look() : lookAt(s));
        return all;
    }

    bool holding[4] = {false, false, false, false};
};

// Another of the shipped models, to change to and back.
std::string anotherModel(const modelCase& c) {
    return std::string(c.model) == "pittsSpecial" ? "skylarkGlider" : "pittsSpecial";
}

}  // namespace

namespace {

// The ways a model comes to its slot: each starts the program for the model and checks it.
struct way {
    const char* name;
    void (*fly)(const modelCase& c);
};

void pilotOneAlone(const modelCase& c) {
    pilotsProgram p(c, 1);
    ASSERT_TRUE(p.program->started());
    ASSERT_TRUE(p.awaitModel(0));
    p.expectFliesByItsPilot("pilot 1 alone", 0, 0);
}

// Four pilots side by side: pilots 2 to 4 each move their own model, in their own slot.
void splitScreen(const modelCase& c) {
    pilotsProgram p(c, 4);
    ASSERT_TRUE(p.program->started());
    for (int slot = 0; slot < 4; ++slot) ASSERT_TRUE(p.awaitModel(slot)) << "pilot " << slot + 1;
    for (int pilot = 1; pilot < 4; ++pilot) {
        ASSERT_TRUE(p.allBuiltAnew(4));
        p.expectFliesByItsPilot("split-screen pilot " + std::to_string(pilot + 1), pilot, pilot);
    }
}

// The pilot who hosts a session flies the model of the session's slot 0.
void sessionHost(const modelCase& c) {
    pilotsProgram p(c, 1, "host");
    ASSERT_TRUE(p.program->started());
    p.frames(200);
    ASSERT_NE(p.client(), nullptr);
    ASSERT_NE(p.client()->getLocalUser(), nullptr) << "the host admitted its own pilot";
    ASSERT_EQ(p.localSlot(), 0);
    ASSERT_TRUE(p.awaitModel(0));
    p.expectFliesByItsPilot("session host", 0, 0);
}

// A pilot who joins another's session flies the model of his session slot (not slot 0) with his
// own, the first, transmitter; and so he does after his reset, after the host's change of site
// and after a change of model (Ctrl+Tab to another favourite and back).
void sessionJoiner(const modelCase& c) {
    pilotsProgram p(c, 1, "", {c.model, anotherModel(c)});
    ASSERT_TRUE(p.program->started());
    int slot = -1;
    p.joinAndAwaitModel(slot);
    if (::testing::Test::HasFatalFailure()) return;
    p.expectFliesByItsPilot("session joiner", slot, 0);

    ASSERT_TRUE(p.rebuiltBy(slot, [&] {
        g_scriptManager->callGlobalFunction("func_menu_resetModel", {"mainMenuBar", "gui_menu_model_reset"});
    })) << "not reset";
    p.expectFliesByItsPilot("joiner's model reset", slot, 0);

    ASSERT_TRUE(p.rebuiltBy(slot, [&] { p.hostChangesSite("otherField"); })) << "no change of site";
    ASSERT_EQ(p.app->currentFlyingSiteName, "otherField");
    p.expectFliesByItsPilot("joiner after the host's site change", slot, 0);

    for (const std::string& next : {anotherModel(c), std::string(c.model)}) {
        ASSERT_TRUE(p.rebuiltBy(slot, [&] {
            p.app->openQuickSelect();
            p.app->quickSelectNext();
            p.app->closeQuickSelect();
        }, next)) << "no change to " << next;
    }
    p.expectFliesByItsPilot("joiner's model changed", slot, 0);
}

// The views the scene shows: each camera's viewport and the slot of the model it follows (-1:
// none).
struct shownView {
    int x, y, width, height, follows;
};
std::vector<shownView> shownViews(zarnApplication* app) {
    std::vector<shownView> out;
    simSceneCameras* cameras = g_services.cameraHost ? g_services.cameraHost->getSceneCameras() : nullptr;
    for (int i = 0; cameras && i < cameras->getCount(); ++i) {
        shownView v{0, 0, 0, 0, -1};
        cameras->getCamera(i)->getViewportRect(v.x, v.y, v.width, v.height);
        for (int pilot = 0; pilot < 4; ++pilot)
            if (app->playerCameras[pilot] == cameras->getCamera(i) && app->cameraTargets[pilot] &&
                app->cameraTargets[pilot]->getModel())
                v.follows = app->cameraTargets[pilot]->getModel()->index;
        out.push_back(v);
    }
    return out;
}

// A pilot flying split screen with three views who joins a session flies his session model with
// the first transmitter, in the one view a session gives him, over the whole window; the second
// pilot flies nothing there, and his stick moves no model.
void sessionJoinerFromSplitScreen(const modelCase& c) {
    pilotsProgram p(c, 3);
    ASSERT_TRUE(p.program->started());
    ASSERT_TRUE(p.awaitModel(2));
    int slot = -1;
    p.joinAndAwaitModel(slot);
    if (::testing::Test::HasFatalFailure()) return;
    p.frames(100);
    const std::vector<shownView> views = shownViews(p.app);
    ASSERT_EQ(views.size(), 1u) << "a view of the split screen is left";
    EXPECT_EQ(views[0].width, 1024);
    EXPECT_EQ(views[0].height, 768);
    EXPECT_EQ(views[0].follows, slot);
    p.expectFliesByItsPilot("session joiner from split screen", slot, 0);
    p.expectMovesNothing("the joiner's second pilot", 1);
}

// Two pilots: their models built anew by a competition's round, and flown on after a recording
// of their flight is played back.
void competitionRoundAndPlayback(const modelCase& c) {
    pilotsProgram p(c, 2);
    ASSERT_TRUE(p.program->started());
    for (int slot = 0; slot < 2; ++slot) ASSERT_TRUE(p.awaitModel(slot));
    ASSERT_TRUE(p.rebuiltBy(1, [&] {
        g_scriptManager->callGlobalFunction("func_menu_competitionMode",
                                            {"mainMenuBar", "gui_menu_competition_balloonBursting"});
    })) << "no round";
    ASSERT_TRUE(p.awaitModel(0));
    // The round's countdown holds the models.
    p.frames(300);
    p.expectFliesByItsPilot("split-screen pilot 2, competition round", 1, 1);
    ASSERT_TRUE(p.allBuiltAnew(2));
    p.expectFliesByItsPilot("pilot 1, competition round", 0, 0);
    g_scriptManager->callGlobalFunction("func_menu_competitionMode", {"mainMenuBar", "gui_menu_competition_none"});
    for (int slot = 0; slot < 2; ++slot) ASSERT_TRUE(p.awaitModel(slot));

    // Recorded, then played back in the recorder's spectating view: the recording is shown in
    // one view over the whole window, which follows the recorded model.
    g_scriptManager->callGlobalFunction("flightRecorder_open", {"mainMenuBar", "gui_menu_flightRecorder_open"});
    g_scriptManager->callGlobalFunction("flightRecorder_record", {});
    p.frames(200);
    g_scriptManager->callGlobalFunction("flightRecorder_stop", {});
    g_scriptManager->callGlobalFunction("flightRecorder_play", {});
    g_scriptManager->callGlobalFunction("flightRecorder_changeMode", {"flightRecorder_fly"});
    p.frames(100);
    ASSERT_NE(g_flightRecorder, nullptr);
    ASSERT_TRUE(g_flightRecorder->isPlayingBack());
    const std::vector<shownView> views = shownViews(p.app);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].width, 1024);
    EXPECT_EQ(views[0].height, 768);
    zarnCamera* shown = p.app->playerCameras[0];
    ASSERT_NE(shown, nullptr) << "the recording is shown in a view the recorder does not steer";
    EXPECT_NE(shown->getTrackingTarget(), nullptr) << "the view follows no recorded model";
    p.frames(200);
    g_scriptManager->callGlobalFunction("flightRecorder_stop", {});
    g_scriptManager->callGlobalFunction("flightRecorder_close", {});
    // The pilots' own models come back once the recording is no longer shown.
    for (int slot = 0; slot < 2; ++slot) ASSERT_TRUE(p.awaitModel(slot)) << "after playback";
    p.expectFliesByItsPilot("split-screen pilot 2 after playback", 1, 1);
    ASSERT_TRUE(p.allBuiltAnew(2));
    p.expectFliesByItsPilot("pilot 1 after playback", 0, 0);
}

const way ways[] = {
    {"pilot 1 alone", &pilotOneAlone},
    {"split-screen pilots 2 to 4", &splitScreen},
    {"session host", &sessionHost},
    {"session joiner, his reset, the host's site change, a model change", &sessionJoiner},
    {"session joiner from split screen", &sessionJoinerFromSplitScreen},
    {"competition round and playback", &competitionRoundAndPlayback},
};

}  // namespace

TEST(ModelPilots, EveryModelFliesByItsOwnPilotHoweverItCameToItsSlot) {
    for (const way& w : ways)
        for (const modelCase& c : modelCases) {
            SCOPED_TRACE(std::string(w.name) + ": " + c.model);
            w.fly(c);
        }
}

// The flight runner's rows hold the controls the model actually used: a joiner's model in its
// session slot flies by the runner's rows (the throttle the row names is the throttle the model
// turned into its output), and a pilot's hand on the throttle is what the rows show, not the
// transmitter's stick as pilot 1's profile reads it.
TEST(ModelPilots, TheFlightRunnerRecordsTheControlsTheModelUsed) {
    struct runnerCase {
        const char* name;
        bool joiner;   // joins another's session
        double hand;   // the throttle the pilot's hand holds from 3 s (-2: none)
    } cases[] = {{"session joiner", true, -2}, {"a hand on the throttle", false, 0.4}};
    for (const runnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        testSupport::tempFolder folder;
        netMemoryNetwork network;
        netMemoryNetwork::install(&network);
        std::unique_ptr<sessionProgram> host;
        // The other pilot's program hosts the session, which this one joins as the join dialog does.
        auto join = [&] {
            network.setNextPeerAddress("127.0.0.1");
            host = std::make_unique<sessionProgram>();
            host->app.pilot = "Host";
            zarnSessionSettings settings;
            settings.port = 9003;
            settings.sessionName = "Evening flying";
            settings.maxUsers = 8;
            ASSERT_TRUE(host->net->hostSession(settings, 0, 5000));
            host->client()->sendUserUpdate(zarnModelSelection("pittsSpecial", "Default", "Default"), false, "Host");
            network.setNextPeerAddress("127.0.0.2");
            g_zarnNetwork->createClient(0);
            zarnNetworkRemoteServer found;
            found.address = "127.0.0.1";
            found.port = 9003;
            found.isLocal = true;
            ASSERT_NE(g_zarnNetwork->getClient(), nullptr);
            g_zarnNetwork->getClient()->connectToServer(found, 5000);
        };
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.drawEvery = 1000;
        o.seconds = 8;
        o.extraOptions = "options.weather_useFlyingSiteConditions = 0\n";
        // Idle, full throttle from the 5th second, idle again from the 6th.
        o.transmitter = "interval 10\n0 128 128 0 128 0 0 0 0\n5000 128 128 255 128 0 0 0 0\n6000 128 128 0 128 0 0 0 0\n";
        std::vector<std::pair<double, double>> outputs;  // ms, the model's throttle output
        o.onFrame = [&](double ms, zarnApplication& app) {
            if (c.joiner && !host) join();
            if (host) {
                host->net->update();
                host->net->executeDeferred();
            }
            if (c.hand > -2 && ms >= 3000 && ms < 3010)
                g_scriptManager->runString(utils::format("local transmitter = getControl\n"
                                                         "function getControl(pilot, name)\n"
                                                         "  if pilot == 0 and name == 'engine' then return %f end\n"
                                                         "  return transmitter(pilot, name)\n"
                                                         "end\n",
                                                         c.hand));
            const int slot = g_zarnServices.localUserSlot ? std::max(0, g_zarnServices.localUserSlot()) : 0;
            if (app.getModel(slot))
                outputs.emplace_back(ms, scriptNumber("objectList[" + std::to_string(slot) + "].throttle"));
        };
        flightRunResult r = runFlight(o);
        host.reset();
        netMemoryNetwork::install(nullptr);
        ASSERT_TRUE(r.started);
        // Each row's throttle is what the model made its output of, in the frame it was recorded.
        size_t compared = 0;
        for (const flightRow& row : r.rows) {
            if (!row.hasModel || row.timeMs < 2000) continue;
            auto out = std::find_if(outputs.begin(), outputs.end(), [&](const auto& o) { return o.first == row.timeMs; });
            if (out == outputs.end()) continue;
            ++compared;
            EXPECT_NEAR((row.throttle + 1) / 2, out->second, 1e-6) << "at " << row.timeMs << " ms";
            if (c.hand > -2 && row.timeMs > 3010) EXPECT_NEAR(row.throttle, c.hand, 1e-6) << "at " << row.timeMs << " ms";
        }
        EXPECT_GT(compared, 300u);
        if (c.hand <= -2) {
            bool idle = false, full = false;
            for (const flightRow& row : r.rows) {
                idle = idle || (row.hasModel && row.timeMs > 4000 && row.timeMs < 4900 && row.throttle == -1);
                full = full || (row.hasModel && row.timeMs > 5500 && row.timeMs < 5900 && row.throttle == 1);
            }
            EXPECT_TRUE(idle && full) << "the rows follow the pilot's stick";
        }
    }
}
