#include "app/multiplayer/zarnMultiplayer.h"

#include <algorithm>

#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/model/zarnModelInfo.h"
#include "app/model/zarnModelNames.h"
#include "app/model/zarnModelSession.h"
#include "app/model/zarnObject.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnJoinSessionDialog.h"
#include "app/multiplayer/zarnMultiplayerDialogs.h"
#include "app/multiplayer/zarnUsersDialog.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/multiplayer/zarnNetworkMessages.h"
#include "app/multiplayer/zarnSessionProgram.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/utils.h"
#include "engine/gui/simGuiElementManager.h"
#include "engine/network/simNetworkMessages.h"

namespace z = zarnNetworkMessages;

namespace {

zarnSessionProgram& program() {
    static zarnSessionProgram p;
    return p;
}

// The program's client while it is in a session.
zarnNetworkClient* sessionClient() {
    zarnNetworkClient* c = g_zarnNetwork ? g_zarnNetwork->getClient() : nullptr;
    return c && c->connected ? c : nullptr;
}

zarnNetworkUser* localUser() {
    zarnNetworkClient* c = sessionClient();
    return c ? c->getLocalUser() : nullptr;
}

// What a model asks of the session: its owner, the owner's ping, the session clock, sending.
class programModelSession : public zarnModelSession {
public:
    owner findOwner(const zarnObject* model) const override {
        zarnNetworkClient* c = sessionClient();
        zarnNetworkUser* user = c && model ? c->findUserByObject(model->index) : nullptr;
        if (!user) return noUser;
        return c->isLocalUser(user) ? localUser : remoteUser;
    }
    float getOwnerPing(const zarnObject* model) const override {
        zarnNetworkClient* c = sessionClient();
        zarnNetworkUser* user = c && model ? c->findUserByObject(model->index) : nullptr;
        return user ? user->averagePing : 0.0f;
    }
    float getSessionTime() const override {
        zarnNetworkClient* c = sessionClient();
        return c ? float(c->getSessionTime()) : 0.0f;
    }
    void send(const uint8_t* data, size_t length, bool reliableOrdered) override {
        if (zarnNetworkClient* c = sessionClient()) c->send(data, length, reliableOrdered, reliableOrdered);
    }
};

programModelSession& modelSession() {
    static programModelSession session;
    return session;
}

// The program's network: the models see a session (zarnModelSession) only while this program is
// in one.
class programNetwork : public zarnNetwork {
public:
    using zarnNetwork::zarnNetwork;
    ~programNetwork() override {
        if (zarnModelSession::current() == &modelSession()) zarnModelSession::install(nullptr);
    }
    void update() override {
        zarnNetwork::update();
        follow();
    }
    void disconnect() override {
        zarnNetwork::disconnect();
        follow();
    }

private:
    static void follow() {
        zarnModelSession* wanted = sessionClient() ? &modelSession() : nullptr;
        if (zarnModelSession::current() != wanted) zarnModelSession::install(wanted);
    }
};

// The model in the user's player slot here, or none.
zarnObject* userModel(const zarnNetworkUser& user) {
    return user.pilotSlot >= 0 && user.pilotSlot < 8 ? g_zarnApplication->getModel(user.pilotSlot) : nullptr;
}

// Camera 0 follows the model (none: nothing); a camera that already follows it keeps its aim.
void followOnFirstCamera(zarnObject* model) {
    const auto& target = g_zarnApplication->cameraTargets[0];
    if ((target ? target->getModel() : nullptr) == model) return;
    g_zarnApplication->followModel(0, model);
}

// Pilot 1 has a control profile and a receiving transmitter.
bool firstPilotReady() {
    return g_controlProfileManager && g_controlProfileManager->getPilotProfile(0) && g_usbInterfaceManager &&
           g_usbInterfaceManager->getDeviceState(0) == 2;
}

// A model is installed here when its script, geometry and paint are below "objects/aircraft".
bool modelFilesInstalled(const std::string& name) {
    if (!zarnModelNames::isUsable(name)) return false;
    for (const char* extension : {".vxm", ".geo", ".bmp"})
        if (zarnModelNames::findInside("objects/aircraft", name + extension) == "NULL") return false;
    return true;
}

// The client's pass over the session users' models: a user who may fly gets the model in its
// player slot at a free start position (one try a second per user); a model whose user changed
// model or spectates goes; a model not installed here is shown as an icon, and said once.
void syncNetworkModels() {
    zarnNetworkClient* c = sessionClient();
    zarnApplication* app = g_zarnApplication;
    if (!c || !app) return;
    // The aircraft selection is choosing the local model: nothing is built under it.
    if (g_guiManager && g_guiManager->getElement("dialogSelectAircraft")) return;
    const auto& users = c->getUsers();
    for (size_t u = 0; u < users.size() && u < 8; ++u) {
        zarnNetworkUser& user = *users[u];
        const bool local = c->isLocalUser(&user);
        const std::string& name = user.modelSelection.modelName;
        const bool mayFly = (!local || firstPilotReady()) && !user.spectating && !name.empty();
        zarnObject* model = userModel(user);
        if (model) {
            if (!(model->modelSelection.modelName == name) || user.spectating) program().safeDeleteModel(user.pilotSlot);
            continue;
        }
        if (!mayFly || user.modelAttemptWatch.getElapsed() <= 1000) continue;
        const int category = program().getModelCategory(name);
        user.modelAttemptWatch.reset();
        user.modelAttemptWatch.start();
        if (!modelFilesInstalled(name)) {
            user.setModelState(true);
            if (user.notedModelName != name)
                app->addMessage(simMessageLogEntry(
                    utils::format("%s is flying a model you do not have installed (%s). An icon will be displayed instead.",
                                  user.pilotName.c_str(), name.c_str()),
                    1));
            user.notedModelName = name;
            continue;
        }
        user.setModelState(false);
        user.notedModelName.clear();
        const int pilot = user.flyingSlot;
        if (pilot < 0 || pilot > 3 || !app->flyingSite || user.pilotSlot < 0 || user.pilotSlot > 7) continue;
        vxFlyingSiteSpot spot = app->flyingSite->spots.findFreeSpot(category, pilot);
        if (!spot.isFound()) {
            if (local) app->addMessage(simMessageLogEntry("Waiting for free start position...", 1));
            continue;
        }
        zarnModelInfo request;
        request.selection = user.modelSelection;
        request.category = category;
        request.index = user.pilotSlot;
        request.spotIndex = pilot;
        request.isNetworkModel = 1;
        request.startPosition.position = simDynamicMath::vec3(spot.position.x, spot.position.y, spot.position.z);
        request.startPosition.angles[0] = spot.angle1;
        request.startPosition.angles[1] = spot.angle2;
        request.startPosition.name = spot.name;
        request.startPosition.kind = spot.kind;
        zarnObject* made = app->createModel(request);
        if (!made) continue;
        if (local) {
            // The local pilot flies it with the first interface and sees it with the first camera.
            made->controlId = 0;
            app->followModel(0, made);
        } else if (u < 4 && app->cameraTargets[u] && app->cameraTargets[u]->getModel() == made) {
            app->followModel(int(u), made);
        }
    }
    // A client has one view: the first pilot's. A pilot who flew split screen with more than
    // two views before he joined keeps none of the others.
    for (int i = 1; i < 4 && app->playerCameraCount() > 1; ++i)
        if (app->playerCameras[i]) app->deletePlayerCamera(i);
}

// Pilot 1 is not ready (no control profile or no receiving transmitter) while the local user of
// a joined session flies: the user is told, becomes a spectator at once, the host hears of it
// (the four texts unchanged) and the menu's spectate entry now offers to fly.
void spectateWithoutTransmitter() {
    zarnNetworkUser* me = localUser();
    // The session's host counts as having no client part: its own pilot is not made a spectator,
    // the application holds its simulation instead, as it does offline.
    if (!me || me->spectating || !g_zarnApplication || g_zarnNetwork->getServer()) return;
    g_zarnApplication->addMessage(simMessageLogEntry(
        "Cannot switch to flight-mode - you must connect your interface and have your transmitter switched on", 3));
    me->setSpectator(true);
    sessionClient()->sendUserUpdate(zarnModelSelection(z::noChange, z::noChange, z::noChange), true, z::noChange);
    program().setSpectateLabel(true);
}

// The next user of the session's list after the spectated one whose model is in its player
// slot here; after the last user the index returns to -1 (no pilot watched).
void cycleSpectatedUser() {
    zarnNetworkClient* c = sessionClient();
    if (!c || !g_zarnApplication) return;
    const auto& users = c->getUsers();
    int index = std::max(-1, g_zarnApplication->spectatedUser);
    while (++index < int(users.size()))
        if (userModel(*users[size_t(index)])) break;
    if (index >= int(users.size())) index = -1;
    g_zarnApplication->spectatedUser = index;
}

// While the local user spectates, camera 0 follows the model of the spectated user (none while
// the index is -1 or that user has no model here).
void followSpectatedUser() {
    zarnNetworkClient* c = sessionClient();
    zarnNetworkUser* me = localUser();
    if (!c || !me || !me->spectating || !g_zarnApplication) return;
    int index = g_zarnApplication->spectatedUser;
    if (index < 0) {
        followOnFirstCamera(nullptr);
        return;
    }
    const auto& users = c->getUsers();
    if (index >= int(users.size())) return;
    if (zarnObject* model = userModel(*users[size_t(index)])) followOnFirstCamera(model);
}

}  // namespace

void installMultiplayerServices() {
    zarnApplicationServices& s = g_zarnServices;
    s.scriptRegistrars.push_back(&zarnMultiplayerDialogs::registerFunctions);
    s.scriptRegistrars.push_back(&zarnJoinSessionDialog::registerFunctions);
    s.scriptRegistrars.push_back(&zarnUsersDialog::registerFunctions);
    s.createNetwork = [] {
        if (!g_services.network) new programNetwork(&program());
    };
    s.isSessionClient = [] { return sessionClient() != nullptr; };
    s.isSessionHost = [] { return sessionClient() && g_zarnNetwork->getServer() != nullptr; };
    s.localUserSlot = [] {
        zarnNetworkUser* u = localUser();
        return u ? u->pilotSlot : -1;
    };
    s.localPilotName = [] {
        zarnNetworkUser* u = localUser();
        return u ? u->pilotName : program().pilotName();
    };
    s.toggleSpectate = [] {
        zarnNetworkUser* u = localUser();
        if (!u) return;
        sessionClient()->sendUserUpdate(zarnModelSelection(z::noChange, z::noChange, z::noChange), !u->spectating,
                                        z::noChange);
    };
    s.announceModelChange = [](const zarnModelSelection& selection) {
        zarnNetworkUser* u = localUser();
        if (u) sessionClient()->sendUserUpdate(selection, u->spectating, z::noChange);
    };
    s.cycleSpectatedUser = cycleSpectatedUser;
    s.syncNetworkModels = syncNetworkModels;
    s.followSpectatedUser = followSpectatedUser;
    s.spectateWithoutTransmitter = spectateWithoutTransmitter;
    s.sendChatLine = [](const std::string& text, int) {
        if (zarnNetworkClient* c = sessionClient()) {
            std::vector<uint8_t> bytes = simNetworkMessages::writeTextMessage(text, 2);
            c->send(bytes.data(), bytes.size(), true, true);
        }
    };
    s.sessionPilots = [] {
        std::vector<zarnSessionPilot> out;
        zarnNetworkClient* c = sessionClient();
        if (!c) return out;
        for (const auto& u : c->getUsers()) {
            zarnSessionPilot p;
            p.slot = u->pilotSlot;
            p.name = u->pilotName;
            p.spectating = u->spectating;
            p.local = c->isLocalUser(u.get());
            p.modelInstalled = u->modelSelection.modelName.empty() || program().isModelInstalled(u->modelSelection.modelName);
            for (int i = 0; i < 3; ++i) p.lastPosition[i] = u->lastPosition[i];
            out.push_back(p);
        }
        return out;
    };
    // The session's messages (the weather, a site change, a competition's) speak for this
    // program's pilot, who is a user of the session only once the host has admitted it: before
    // (a host's own client answering its session's password), the host would refuse them as from
    // no user. The weather is sent again each second, so it then arrives after the admission.
    s.sendSessionMessage = [](const std::vector<uint8_t>& bytes) {
        if (localUser()) sessionClient()->send(bytes.data(), bytes.size(), true, true);
    };
}
