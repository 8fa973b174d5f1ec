#include "app/multiplayer/zarnMultiplayer.h"

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/model/zarnModelInfo.h"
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

// The client's pass over the session users' models: every flying user whose model is installed
// here has it in the user's pilot slot; other slots are emptied.
void syncNetworkModels() {
    zarnNetworkClient* c = sessionClient();
    if (!c || !g_zarnApplication) return;
    for (int slot = 0; slot < 8; ++slot) {
        zarnNetworkUser* user = c->findUserByObject(slot);
        bool wanted = user && !user->spectating && !user->modelSelection.modelName.empty() &&
                      program().isModelInstalled(user->modelSelection.modelName);
        zarnObject* model = g_zarnApplication->getModel(slot);
        if (model && (!wanted || !(model->modelSelection.modelName == user->modelSelection.modelName))) {
            if (!model->isQueued()) g_zarnApplication->destroyModelInSlot(slot);
            continue;
        }
        if (model || !wanted) continue;
        zarnModelInfo request;
        request.selection = user->modelSelection;
        request.category = program().getModelCategory(user->modelSelection.modelName);
        request.index = slot;
        request.spotIndex = user->flyingSlot >= 0 ? user->flyingSlot : 0;
        request.isNetworkModel = 1;
        zarnObject* made = g_zarnApplication->createModel(request);
        if (made && c->isLocalUser(user)) {
            // The local pilot flies it with the first interface, whatever its slot.
            made->controlId = 0;
            if (g_zarnApplication->playerCameraCount() == 0) g_zarnApplication->createPlayerCamera(0);
            g_zarnApplication->followModel(0, made);
        }
        user->setModelState(made != nullptr);
    }
}

void cycleSpectatedUser() {
    zarnNetworkClient* c = sessionClient();
    if (!c || !g_zarnApplication) return;
    const auto& users = c->getUsers();
    int current = g_zarnApplication->spectatedUser;
    // The next pilot (by pilot slot) after the spectated one that flies a model here.
    for (int step = 1; step <= 8; ++step) {
        int slot = ((current < 0 ? -1 : current) + step) % 8;
        for (const auto& u : users)
            if (u->pilotSlot == slot && !c->isLocalUser(u.get()) && !u->spectating && g_zarnApplication->getModel(slot)) {
                g_zarnApplication->spectatedUser = slot;
                if (zarnObject* m = g_zarnApplication->getModel(slot)) g_zarnApplication->followModel(0, m);
                return;
            }
    }
    g_zarnApplication->spectatedUser = -1;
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
