// The running program as the client of a session on the in-memory network: a session hosted by
// another pilot's program ("Host"), which the program joins as the join dialog does and plays
// frame by frame with it on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnMainMenu.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/core/zarnOptions.h"
#include "app/model/vxModelStateMessages.h"
#include "app/model/zarnObject.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/widgets/vxWidgetServices.h"
#include "engine/core/simInput.h"
#include "engine/core/simMouse.h"
#include "engine/core/simScriptManager.h"
#include "engine/gui/simGuiElement.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/gui/simGuiMenuBarItem.h"
#include "engine/gui/simGuiTreeViewBox.h"
#include "engine/gui/simGuiTreeViewBoxItem.h"
#include "engine/render/simDrawTrace.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "platform/gfx/gfxDevice.h"
#include "engine/network/simNetworkMessages.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simScene.h"
#include "tests/app/multiplayer/sessionWorld.h"
#include "tests/support/testSupport.h"
#include "tools/flightRunner/flightRunner.h"
#include "tools/siteWriter/vxfSiteDescription.h"
#include "platform/files/platformFiles.h"
#include "platform/window/platformEvents.h"

namespace {

constexpr uint16_t sessionHostPort = 9003;

class sessionClient : public ::testing::Test {
protected:
    void SetUp() override { netMemoryNetwork::install(&network); }
    void TearDown() override {
        observer.reset();
        program.reset();
        host.reset();
        netMemoryNetwork::install(nullptr);
    }

    // This program starts with its transmitter; the other pilot's program hosts a session (its
    // own pilot "Host" flying its model), which this program then joins as the join dialog does.
    void start(const std::string& hostModel = "pittsSpecial", const std::string& hostSite = "flyingField",
               const std::string& transmitter = flying, const std::string& secondTransmitter = "") {
        launch(hostModel, hostSite, transmitter, secondTransmitter);
        if (HasFatalFailure()) return;
        network.setNextPeerAddress("127.0.0.2");
        g_zarnNetwork->createClient(0);
        ASSERT_NE(client(), nullptr);
        zarnNetworkRemoteServer found;
        found.address = "127.0.0.1";
        found.port = sessionHostPort;
        found.isLocal = true;
        client()->connectToServer(found, 5000);
        frames(300);
        ASSERT_NE(localUser(), nullptr) << "the host admitted this program's pilot";
    }

    // This program flying on its own and the other pilot's program hosting its session.
    void launch(const std::string& hostModel = "pittsSpecial", const std::string& hostSite = "flyingField",
                const std::string& transmitter = flying, const std::string& secondTransmitter = "") {
        flightRunOptions o;
        o.programFolder = CORVANE_PROGRAM_DIR;
        o.userFolder = folder.path();
        o.transmitter = transmitter;
        o.secondTransmitter = secondTransmitter;
        o.quitAtEnd = false;
        o.drawEvery = 25;
        o.extraOptions = "options.multiplayer_pilotName = \"Me\"\n" + extraOptions;
        program = std::make_unique<flightSession>(o);
        ASSERT_TRUE(program->started());
        app = program->app;

        network.setNextPeerAddress("127.0.0.1");
        host = std::make_unique<sessionProgram>();
        host->app.pilot = "Host";
        host->app.installedModels.push_back(hostModel);
        host->app.site = hostSite;
        host->app.installedSites.push_back(hostSite);
        zarnSessionSettings settings;
        settings.port = sessionHostPort;
        settings.sessionName = "Evening flying";
        settings.maxUsers = 8;
        ASSERT_TRUE(host->net->hostSession(settings, 0, 5000));
        frames(30);
        ASSERT_NE(host->client()->getLocalUser(), nullptr) << "the host admitted its own pilot";
        host->client()->sendUserUpdate(zarnModelSelection(hostModel, "Default", "Default"), false, "Host");
        frames(30);

        camerasBeforeJoining = app->playerCameraCount();
    }

    // The pilot's way into the session: the menu's Join, the sign-in's accept (which searches),
    // a while over the list, the session's row chosen and Join. The host's program keeps running
    // through the search's and the join's waits, as another program does.
    void joinThroughTheDialogs(int framesOverTheList) {
        network.setNextPeerAddress("127.0.0.2");
        gfxDevice* device = g_graphics->renderer->getDevice();
        device->presentWatcher = [this] {
            host->net->update();
            host->net->executeDeferred();
        };
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayer_joinSession", {}));
        frames(5);
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_multiplayerSignin_accept", {}));
        frames(framesOverTheList);
        auto* tree = dynamic_cast<simGuiTreeViewBox*>(g_guiManager->getElement("tree_sessionsFound"));
        ASSERT_NE(tree, nullptr);
        simGuiTreeViewBoxItem* row = nullptr;
        simGuiTreeViewBoxItem* local = tree->root->getChild(0);
        for (int i = 0; local && i < local->getChildCount(); ++i)
            if (local->getChild(i)->text.rfind("Evening flying", 0) == 0) row = local->getChild(i);
        ASSERT_NE(row, nullptr) << "the search found the session";
        tree->setSelectedItem(row, false, true);
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_joinMultiplayerSession_joinSession", {}));
        frames(300);
        device->presentWatcher = nullptr;
        ASSERT_NE(localUser(), nullptr) << "the host admitted this program's pilot";
    }

    // In a session every model here is one of the session's: the pilot's own in its pilot slot,
    // the others' as the host relays them. None is left from flying alone.
    void expectOnlySessionModels() {
        for (int slot = 0; slot < 8; ++slot)
            if (zarnObject* model = app->getModel(slot))
                EXPECT_TRUE(model->isNetworkModel) << "slot " << slot << " holds a model flown outside the session";
        zarnObject* mine = modelOf(localUser()->pilotName);
        ASSERT_NE(mine, nullptr) << "the pilot flies in the session";
        EXPECT_EQ(mine->index, localUser()->pilotSlot);
        EXPECT_EQ(followedByCameraZero(), mine);
    }

    // Frames of both programs, 10 ms each.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (host) {
                host->net->update();
                host->net->executeDeferred();
            }
            if (observer) observer->take();
            program->frames(1);
            drawingKeptALeftCamera = drawingKeptALeftCamera || !drawingCameraInScene();
        }
    }
    // The camera the drawing last used is one of the scene's cameras, or none (compared by
    // address only: a camera that left may be gone).
    static bool drawingCameraInScene() {
        const simCameraBinding* drawn = g_graphics ? g_graphics->currentCamera : nullptr;
        if (!drawn || !g_scene) return true;
        for (const simCamera* camera : g_scene->cameras.cameras)
            if (static_cast<const simCameraBinding*>(camera) == drawn) return true;
        return false;
    }

    zarnNetworkClient* client() const { return g_zarnNetwork ? g_zarnNetwork->getClient() : nullptr; }
    zarnNetworkUser* localUser() const { return client() ? client()->getLocalUser() : nullptr; }
    // The user named so in this program's copy of the session's list, and its index there.
    int userIndex(const std::string& name) const {
        const auto& users = client()->getUsers();
        for (size_t i = 0; i < users.size(); ++i)
            if (users[i]->pilotName == name) return int(i);
        return -1;
    }
    zarnObject* modelOf(const std::string& name) const {
        int i = userIndex(name);
        return i < 0 ? nullptr : app->getModel(client()->getUsers()[size_t(i)]->pilotSlot);
    }
    int messagesOf(const std::string& text, int type) const {
        int n = 0;
        for (int i = 0; i < app->getMessageCount(); ++i)
            if (app->getMessage(i)->text == text && app->getMessage(i)->type == type) ++n;
        return n;
    }
    zarnObject* followedByCameraZero() const {
        return app->cameraTargets[0] ? app->cameraTargets[0]->getModel() : nullptr;
    }
    // Opens the aircraft selection as the menu bar's "change model" entry does.
    void openAircraftSelection() {
        ASSERT_TRUE(g_scriptManager->callGlobalFunction("func_menu_selectAircraft", {"mainMenuBar", "gui_menu_model_change"}));
        frames(1);
        ASSERT_NE(g_guiManager->getElement("dialogSelectAircraft"), nullptr);
    }
    // The pilot presses these keys together, the first held first, as the window reports them.
    void pressKeys(std::initializer_list<int> keys) {
        for (int key : keys) platformEvents::post({app->getWindow(), pmKeyDown, uintptr_t(key), 1});
        frames(2);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            platformEvents::post({app->getWindow(), pmKeyUp, uintptr_t(*it), 1});
        frames(2);
    }
    // The lines the program's next drawn frame writes that begin so.
    std::vector<std::string> drawnLinesBeginning(const std::string& start) {
        simDrawTrace trace;
        {
            simDrawTraceScope scope(trace);
            program->frame(true);
        }
        std::vector<std::string> lines;
        for (const auto& item : trace.items)
            if (item.what == simDrawTrace::text && item.content.rfind(start, 0) == 0) lines.push_back(item.content);
        return lines;
    }
    void rightClick() {
        g_input->postMouseMoveTo(500, 400);
        frames(1);
        g_input->mouse->setButton(2, true);
        frames(2);
        g_input->mouse->setButton(2, false);
        frames(2);
    }

    // A third pilot's connection that only listens: what the host relays to the users.
    struct listeningPeer {
        listeningPeer() {
            peer = netCreatePeer();
            peer->startup(2, 0);
            peer->connect("127.0.0.1", sessionHostPort);
        }
        void join() {
            std::vector<uint8_t> b = simNetworkMessages::writeConnectToSession();
            peer->send(b.data(), b.size(), netReliability::reliableOrdered, netAddress::make("127.0.0.1", sessionHostPort),
                       false);
        }
        void take() {
            netPacket p;
            while (peer->receive(p)) received.push_back(p);
        }
        std::unique_ptr<netPeer> peer;
        std::vector<netPacket> received;
    };

    static constexpr const char* flying = "interval 10\n0 128 128 0 128 0 0 0 0\n";
    std::string extraOptions;  // the pilot's own option lines
    testSupport::tempFolder folder;
    testSupport::messageBoxRecorder boxes;
    netMemoryNetwork network;
    std::unique_ptr<sessionProgram> host;
    std::unique_ptr<flightSession> program;
    std::unique_ptr<listeningPeer> observer;
    zarnApplication* app = nullptr;
    int camerasBeforeJoining = 0;
    bool drawingKeptALeftCamera = false;
};

}  // namespace

// While the pilot spectates, each right click watches the next pilot who has a model here, and
// after the last one nobody (camera 0 then follows nothing); the camera follows whoever is
// watched.
TEST_F(sessionClient, RightClicksCycleTheWatchedPilotsAndEndWithNone) {
    start();
    zarnObject* hostModel = modelOf("Host");
    ASSERT_NE(hostModel, nullptr) << "the host's model is built here";
    ASSERT_NE(modelOf(localUser()->pilotName), nullptr) << "the pilot flies";
    g_zarnServices.toggleSpectate();
    frames(100);
    ASSERT_TRUE(localUser()->spectating);
    EXPECT_EQ(modelOf(localUser()->pilotName), nullptr);
    EXPECT_EQ(app->spectatedUser, -1);
    EXPECT_EQ(followedByCameraZero(), nullptr);

    rightClick();
    EXPECT_EQ(app->spectatedUser, userIndex("Host"));
    EXPECT_EQ(followedByCameraZero(), hostModel);
    rightClick();
    EXPECT_EQ(app->spectatedUser, -1) << "after the last pilot, nobody";
    EXPECT_EQ(followedByCameraZero(), nullptr);
    rightClick();
    EXPECT_EQ(app->spectatedUser, userIndex("Host")) << "and round again";
    // The camera follows the watched pilot's model when it comes back after leaving.
    app->followModel(0, nullptr);
    frames(2);
    EXPECT_EQ(followedByCameraZero(), hostModel);
    // Without camera 0 the spectator line still names the watched pilot (free look is only for
    // a camera that follows nothing).
    app->deletePlayerCamera(0);
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        program->frame(true);
    }
    bool named = false;
    for (const auto& item : trace.items)
        if (item.what == simDrawTrace::text && item.content.rfind("Spectating - Host - Right button", 0) == 0) named = true;
    EXPECT_TRUE(named);
}

// The pilot's own key for Spectate/fly, Ctrl+J, makes him a spectator; the spectator line names
// it as the Keys screen does ("CTRL + J"), and the same key makes him fly again.
TEST_F(sessionClient, TheSpectatorLineNamesThePilotsOwnFlyKey) {
    extraOptions = "options.hotkeys = { { 19,0,0 }, { 84,0,0 }, { 74,1,0 } }\n";
    start();
    const std::string me = localUser()->pilotName;
    ASSERT_NE(modelOf(me), nullptr) << "the pilot flies";
    pressKeys({0x11, 'J'});
    frames(100);
    ASSERT_TRUE(localUser()->spectating);
    EXPECT_EQ(drawnLinesBeginning("Spectating"),
              std::vector<std::string>{
                  "Spectating - Free look - Right button cycles focused pilot - Press CTRL + J to fly"});
    rightClick();
    EXPECT_EQ(drawnLinesBeginning("Spectating"),
              std::vector<std::string>{"Spectating - Host - Right button cycles focused pilot - Press CTRL + J to fly"});
    pressKeys({0x11, 'J'});
    frames(100);
    EXPECT_FALSE(localUser()->spectating);
    EXPECT_NE(modelOf(me), nullptr) << "the pilot flies again";
    EXPECT_TRUE(drawnLinesBeginning("Spectating").empty());
}

// A client's pilot whose transmitter stops cannot fly on: told why once, made a spectator at
// once (the host hears of it), its model goes and the menu offers to fly again. The simulation
// is not held for it.
TEST_F(sessionClient, ATransmitterThatStopsMakesThePilotASpectator) {
    start();
    const std::string me = localUser()->pilotName;
    ASSERT_NE(modelOf(me), nullptr);
    const std::string refusal =
        "Cannot switch to flight-mode - you must connect your interface and have your transmitter switched on";
    program->stopTransmitter();
    frames(200);
    EXPECT_TRUE(localUser()->spectating);
    EXPECT_EQ(messagesOf(refusal, 3), 1);
    EXPECT_EQ(modelOf(me), nullptr);
    EXPECT_FALSE(app->decideHold());
    zarnNetworkUser* meOnHost = nullptr;
    for (const auto& u : host->server()->getUsers())
        if (u->pilotName == me) meOnHost = u.get();
    ASSERT_NE(meOnHost, nullptr);
    EXPECT_TRUE(meOnHost->spectating) << "the host was told";
    EXPECT_EQ(meOnHost->modelSelection.modelName, "pittsSpecial") << "the texts were left as they were";
    simGuiMenuBarItem* entry = zarnMainMenu::findEntry("gui_menu_multiplayer_spectate");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getText(), zarnApplication::getText("gui_menu_multiplayer_fly"));
    frames(200);
    EXPECT_EQ(messagesOf(refusal, 3), 1) << "said once";
}

// A joined pilot whose transmitter goes on sending while his program's reader thread gets no
// processor time for 400 ms (a loaded machine) is no pilot without a transmitter: he flies on,
// is not told to connect it and does not become a spectator.
TEST_F(sessionClient, AReaderThatFallsBehindLeavesThePilotFlying) {
    start();
    const std::string me = localUser()->pilotName;
    zarnObject* mine = modelOf(me);
    ASSERT_NE(mine, nullptr);
    program->holdReader(true);
    frames(40);
    program->holdReader(false);
    frames(100);
    EXPECT_FALSE(localUser()->spectating);
    EXPECT_EQ(messagesOf("Cannot switch to flight-mode - you must connect your interface and have your transmitter "
                         "switched on",
                         3),
              0);
    EXPECT_EQ(modelOf(me), mine) << "the pilot flies on";
}

// A pilot who hosts the session and whose transmitter stops flies on no further: the simulation
// is held, as it is offline, and the prompt to switch the transmitter on is shown. The pilot
// stays in the session as a flying pilot, and once the transmitter sends again the flight goes on.
TEST_F(sessionClient, AHostingPilotWhoseTransmitterStopsIsHeldAndTold) {
    flightRunOptions o;
    o.programFolder = CORVANE_PROGRAM_DIR;
    o.userFolder = folder.path();
    o.transmitter = flying;
    o.quitAtEnd = false;
    o.drawEvery = 25;
    o.session = "host";
    o.extraOptions = "options.multiplayer_pilotName = \"Me\"\n";
    network.setNextPeerAddress("127.0.0.1");
    program = std::make_unique<flightSession>(o);
    ASSERT_TRUE(program->started());
    app = program->app;
    frames(200);
    ASSERT_NE(g_zarnNetwork->getServer(), nullptr) << "this program hosts the session";
    ASSERT_NE(localUser(), nullptr) << "the host admitted its own pilot";
    zarnObject* mine = modelOf("Me");
    ASSERT_NE(mine, nullptr) << "the hosting pilot flies";
    EXPECT_FALSE(app->decideHold());
    const std::string prompt = zarnApplication::getText("message_connectTransmitter");
    ASSERT_FALSE(prompt.empty());
    auto promptShown = [this, &prompt] {
        simDrawTrace trace;
        {
            simDrawTraceScope scope(trace);
            program->frame(true);
        }
        for (const auto& item : trace.items)
            if (item.what == simDrawTrace::text && item.content == prompt) return true;
        return false;
    };
    EXPECT_FALSE(promptShown());

    program->stopTransmitter();
    frames(100);
    EXPECT_TRUE(app->decideHold()) << "held, as offline";
    EXPECT_TRUE(promptShown()) << "told to switch the transmitter on";
    EXPECT_FALSE(localUser()->spectating) << "still the session's flying pilot";
    EXPECT_EQ(modelOf("Me"), mine);

    program->startTransmitter();
    frames(100);
    EXPECT_FALSE(app->decideHold());
    EXPECT_FALSE(promptShown());
    EXPECT_EQ(modelOf("Me"), mine) << "the flight goes on";
}

// With the pilots' names shown, every model of a session's pilot carries its pilot's name, the
// pilot's own model included.
TEST_F(sessionClient, PilotNamesStandOverEveryPilotsModelTheOwnIncluded) {
    start();
    ASSERT_NE(modelOf("Me"), nullptr);
    ASSERT_NE(modelOf("Host"), nullptr);
    g_zarnOptions->default_showMultiplayerNames = true;
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        program->frame(true);
    }
    for (const char* name : {"Me", "Host"}) {
        bool labelled = false;
        for (const auto& item : trace.items)
            labelled = labelled || (item.what == simDrawTrace::text && item.owner == "overlay" && item.content == name);
        EXPECT_TRUE(labelled) << name;
    }
}

// With the pilots' names shown, the name of a pilot who flies a model not installed here is drawn
// with that pilot's icon, under the instruments, and the names over the models are drawn over
// the instruments.
TEST_F(sessionClient, APlaceholdersNameComesWithItsIconUnderTheInstruments) {
    installWidgetServices();  // the program's instruments, as it installs them
    start("jetRanger");
    frames(300);
    ASSERT_EQ(modelOf("Host"), nullptr) << "the host's model is not installed here";
    ASSERT_NE(modelOf("Me"), nullptr);
    g_zarnOptions->default_showMultiplayerNames = true;
    g_zarnOptions->default_showWindCompass = true;
    simDrawTrace trace;
    {
        simDrawTraceScope scope(trace);
        program->frame(true);
    }
    int hostName = -1, myName = -1, firstCompass = -1, lastCompass = -1;
    for (int i = 0; i < int(trace.items.size()); ++i) {
        const simDrawTrace::item& item = trace.items[size_t(i)];
        if (item.owner == "gui_menu_view_windCompass") {
            if (firstCompass < 0) firstCompass = i;
            lastCompass = i;
        }
        if (item.what != simDrawTrace::text || item.owner != "overlay") continue;
        if (item.content == "Host") hostName = i;
        if (item.content == "Me") myName = i;
    }
    ASSERT_GE(firstCompass, 0) << "the wind compass is drawn";
    ASSERT_GE(hostName, 0) << "the host's name stands by its icon";
    ASSERT_GE(myName, 0) << "the pilot's name stands over the pilot's model";
    EXPECT_LT(hostName, firstCompass);
    EXPECT_GT(myName, lastCompass);
}

// A pilot flying a model that is not installed here is shown as an icon and said once, however
// often the model is looked for; the look is made once a second.
TEST_F(sessionClient, AModelNotInstalledHereIsToldOnce) {
    start("jetRanger");
    frames(300);
    EXPECT_EQ(modelOf("Host"), nullptr);
    EXPECT_EQ(messagesOf("Host is flying a model you do not have installed (jetRanger). An icon will be displayed instead.",
                         1),
              1);
    EXPECT_TRUE(client()->getUsers()[size_t(userIndex("Host"))]->modelState);
}

// On a field whose only start position lies at the pilot's place no model can start: the pilot
// is told to wait, and no model is built.
TEST_F(sessionClient, WithoutAFreeStartPositionThePilotWaits) {
    vxfWriter::site crowded;
    std::string error;
    ASSERT_TRUE(vxfWriter::parseDescription("title Crowded field\nterrain \"ground\" 0 20000 21 8000 0 1\n"
                                            "spot \"default 1\" 5 100 100 0\n",
                                            folder.path(), crowded, error))
        << error;
    platformFiles::createFolder(folder.path() + "/CorvaneSim/Flying sites");
    testSupport::writeFile(folder.path() + "/CorvaneSim/Flying sites/crowdedField.vxf", vxfWriter::encode(crowded));
    start("pittsSpecial", "crowdedField");
    ASSERT_EQ(app->currentFlyingSiteName, "crowdedField");
    EXPECT_EQ(messagesOf("Waiting for free start position...", 1), 1) << "told (the log keeps one of a repeated line)";
    EXPECT_EQ(modelOf(localUser()->pilotName), nullptr);
    EXPECT_EQ(modelOf("Host"), nullptr) << "another pilot's model waits silently";
}

// Destroying the pilot's own model (as a new choice of model does) tells the host, which relays
// it to the other pilots: message 101 with the model's slot and key.
TEST_F(sessionClient, TheOwnModelDestroyedIsAnnouncedToTheOtherPilots) {
    start();
    network.setNextPeerAddress("127.0.0.3");
    observer = std::make_unique<listeningPeer>();
    frames(5);
    observer->join();
    frames(50);
    zarnObject* mine = modelOf(localUser()->pilotName);
    ASSERT_NE(mine, nullptr);
    const int slot = mine->index;
    const int32_t key = mine->getModelKey();
    observer->received.clear();
    app->destroyModel(mine);
    frames(20);
    bool announced = false;
    for (const netPacket& p : observer->received) {
        vxModelStateMessage m;
        std::string reason;
        if (!p.data.empty() && p.data[0] == 101 && vxModelStateMessages::read(p.data.data(), p.data.size(), m, reason))
            announced = announced || (int(m.modelIndex) == slot && m.modelKey == key);
    }
    EXPECT_TRUE(announced);
}

// While the pilot chooses a model on the aircraft selection no model is built or taken away: the
// pilot's own model (taken away when the selection opens) does not come back under it, and the
// model of the other pilot, who turned spectator meanwhile, stays; both follow once the
// selection is closed.
TEST_F(sessionClient, NoModelIsBuiltOrTakenWhileTheAircraftSelectionIsOpen) {
    start();
    const std::string me = localUser()->pilotName;
    zarnObject* hostModel = modelOf("Host");
    ASSERT_NE(hostModel, nullptr);
    ASSERT_NE(modelOf(me), nullptr);
    frames(120);  // the last try for a model lies more than a second back
    openAircraftSelection();
    host->client()->sendUserUpdate(zarnModelSelection("pittsSpecial", "Default", "Default"), true, "Host");
    bool mineBuilt = false;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        mineBuilt = mineBuilt || modelOf(me) != nullptr;
    }
    EXPECT_FALSE(mineBuilt) << "the pilot's model is not built under the selection";
    ASSERT_TRUE(client()->getUsers()[size_t(userIndex("Host"))]->spectating);
    EXPECT_EQ(modelOf("Host"), hostModel) << "the other pilot's model stays while the selection is open";
    ASSERT_NE(g_guiManager->getElement("dialogSelectAircraft"), nullptr);

    simGuiElement* ok = g_guiManager->getElement("button_aircraftOk");
    ASSERT_NE(ok, nullptr);
    ok->activate();  // as a click on OK does
    frames(300);
    EXPECT_EQ(g_guiManager->getElement("dialogSelectAircraft"), nullptr);
    EXPECT_EQ(modelOf("Host"), nullptr) << "the spectator's model goes once the selection is closed";
    ASSERT_NE(modelOf(me), nullptr) << "the chosen model is built once the selection is closed";
    EXPECT_EQ(modelOf(me)->modelSelection.modelName, "pittsSpecial");
}

// A pilot flying split screen with a second transmitter who joins a session sees one view: the
// client's model pass takes the second pilot's camera away, and the drawing forgets it at once
// (it went on reading the camera it had drawn last, which is then freed).
TEST_F(sessionClient, JoiningFromSplitScreenLeavesOneView) {
    start("pittsSpecial", "flyingField", flying, flying);
    ASSERT_EQ(camerasBeforeJoining, 2) << "each pilot had a view before joining";
    frames(50);
    EXPECT_EQ(app->playerCameraCount(), 1);
    EXPECT_FALSE(drawingKeptALeftCamera);
    EXPECT_NE(modelOf(localUser()->pilotName), nullptr);
}

// The pilot's view stays on the pilot's own model while the other pilot's model is built here
// again, whether that pilot reset the model (message 101, then built anew a second later) or
// chose another model: the model of slot 0 belongs to the host's pilot, and building it must not
// point this pilot's camera at it.
TEST_F(sessionClient, TheOtherPilotsRebuiltModelLeavesThePilotsViewAlone) {
    start();
    host->app.installedModels.push_back("skylarkGlider");
    zarnObject* mine = modelOf(localUser()->pilotName);
    zarnObject* hostModel = modelOf("Host");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(hostModel, nullptr);
    ASSERT_EQ(hostModel->index, 0) << "the host's pilot holds slot 0, whose number is the first camera's";
    ASSERT_EQ(followedByCameraZero(), mine);

    struct rebuild {
        const char* how;
        std::function<void()> ask;
        std::string modelAfter;
    };
    const rebuild cases[] = {
        {"the host resets its model",
         [&] {
             vxModelStateMessage message;
             message.id = vxModelStateMessage::destroyModel;
             message.modelIndex = uint32_t(modelOf("Host")->index);
             message.modelKey = modelOf("Host")->getModelKey();
             std::vector<uint8_t> bytes = vxModelStateMessages::write(message);
             host->client()->send(bytes.data(), bytes.size(), true, true);
         },
         "pittsSpecial"},
        {"the host changes its model",
         [&] { host->client()->sendUserUpdate(zarnModelSelection("skylarkGlider", "Default", "Default"), false, "Host"); },
         "skylarkGlider"},
    };
    for (const rebuild& c : cases) {
        // A model built anew may take the place in memory of the one it replaces: it is told
        // by the time it was made.
        const double madeBefore = modelOf("Host")->creationTime;
        c.ask();
        bool rebuilt = false, viewLeft = false;
        for (int i = 0; i < 400 && !rebuilt; ++i) {
            frames(1);
            zarnObject* now = modelOf("Host");
            rebuilt = now && now->creationTime != madeBefore && now->modelSelection.modelName == c.modelAfter;
            viewLeft = viewLeft || followedByCameraZero() != mine;
        }
        ASSERT_TRUE(rebuilt) << c.how;
        frames(10);
        EXPECT_FALSE(viewLeft || followedByCameraZero() != mine) << c.how;
        EXPECT_EQ(modelOf(localUser()->pilotName), mine) << c.how;
    }
}

// A pilot who reads the session list for a while flies meanwhile on his own; joining puts that
// model away: he flies the session's model in his own pilot slot, and the other pilot's slot
// holds that pilot's model, never the one flown alone (which the host would refuse as another
// pilot's when it crashed).
TEST_F(sessionClient, TheModelFlownWhileTheListWasReadGoesAsThePilotJoins) {
    launch();
    frames(50);
    ASSERT_NE(app->getModel(0), nullptr) << "the pilot flies on his own";
    joinThroughTheDialogs(200);
    frames(300);
    expectOnlySessionModels();
}
