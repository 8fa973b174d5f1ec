/*
 * Carries out received session messages by looking up, at run time, the user, model or competition
 * object each one is about, and dropping the message when the lookup fails. User records make a
 * round trip: the host branch settles name, model, flying slot and spectator state and sends the
 * settled record out, and the client branch applies it or adds the user. Model messages are
 * matched by slot and key together, so they reach only the model they were meant for. Weather and
 * competition messages are handed on to the object that holds that state.
 */
#include "app/multiplayer/vxDeferredMessages.h"

#include "app/model/zarnObject.h"
#include "app/multiplayer/zarnNetwork.h"
#include "app/multiplayer/zarnNetworkClient.h"
#include "app/multiplayer/zarnNetworkCompetitions.h"
#include "app/multiplayer/zarnNetworkServer.h"
#include "app/multiplayer/zarnSessionApplication.h"
#include "app/site/vxWeather.h"
#include "engine/core/simConsole.h"
#include "engine/network/simNetworkMessages.h"
#include "engine/core/utils.h"

namespace z = zarnNetworkMessages;

namespace {
// The host compares this with its flying count when a spectator asks to fly: with 4 already flying
// the request is refused, with 3 it goes through.
constexpr int maxFlyingUsers = 4;

// Built from the host's own user after its changes, so the receivers get the slots and spectator
// state the host decided, not those the sender asked for.
z::updateUser recordOf(const zarnNetworkUser& u) {
    z::updateUser m;
    m.address = u.address;
    m.pilotSlot = u.pilotSlot;
    m.flyingSlot = u.flyingSlot;
    m.pilotName = u.pilotName;
    m.selection = u.modelSelection;
    m.spectating = u.spectating;
    return m;
}

// The model of a slot when it is there and carries the key.
zarnObject* modelWithKey(zarnSessionApplication* app, uint32_t slot, int32_t key) {
    // The slot comes from a message, so it is checked before it is used as an index: 0 to 7 pass.
    // It is unsigned, so a -1 written by a sender arrives as a huge value and is turned away here
    // too.
    if (slot >= 8) return nullptr;
    zarnObject* model = app->getModel(int(slot));
    // A slot can hold another model by the time the message runs; its key then differs and the
    // message is dropped instead of acting on the wrong model.
    return model && model->getModelKey() == key ? model : nullptr;
}
}  // namespace

// The pointer is only handed to a static check here, not read through, because the network may
// have been destroyed since the message was made.
zarnNetwork* vxDeferredNetworkMessage::live() const { return zarnNetwork::isAlive(network) ? network : nullptr; }

void vxDeferredMessage_updateUser::execute() {
    if (!live()) return;
    if (fromHost) executeOnHost();
    else executeOnClient();
}

void vxDeferredMessage_updateUser::executeOnHost() {
    zarnNetworkServer* server = network->getServer();
    if (!server) return;
    zarnNetworkUser* user = server->findUserByAddress(message.address);
    if (!user) return;
    zarnSessionApplication* app = network->getApplication();
    // Copied before setPilotName overwrites it. An empty old name marks a newcomer below, and the
    // comparison with the new name decides whether the session information must change.
    std::string oldName = user->pilotName;
    user->setPilotName(message.pilotName);
    // The noChange marker is not a model name, so it is not looked up; the user keeps the category
    // it already has.
    user->applyUpdate(message.selection, message.selection.modelName == z::noChange
                                             ? user->modelCategory
                                             : app->getModelCategory(message.selection.modelName));
    bool spectate = message.spectating;
    int flyingSlot = -1;
    if (!spectate) {
        // The limit is tested only for a user who spectates now and asks to fly. When refused, the
        // user stays a spectator and gets the reason as a text message, and the record sent at the
        // end says spectating.
        if (user->spectating && server->getFlyingUserCount() >= maxFlyingUsers) {
            spectate = true;
            server->sendTo(simNetworkMessages::writeTextMessage(
                               utils::format("Maximum flying users is %d - please wait until there is a free flying slot",
                                             maxFlyingUsers),
                               0),
                           user->address);
        } else if (!user->spectating && !oldName.empty() && user->flyingSlot >= 0) {
            // A named user who already flies keeps its slot, so changing only the model or the
            // name does not move it to another one.
            flyingSlot = user->flyingSlot;
        } else {
            // A newcomer, or a spectator starting to fly: its own slot is free again first.
            user->flyingSlot = -1;
            flyingSlot = server->getFreeFlyingSlot();
        }
    }
    // A spectator holds no flying slot, which is written as -1; this frees the slot of a pilot who
    // stops flying.
    user->flyingSlot = spectate ? -1 : flyingSlot;
    user->setSpectator(spectate);
    // Pilot slot 0 is the user whose name is published as the session's host, so a rename must
    // reach the session information and, when there is a master client, its rule as well.
    if (user->pilotSlot == 0 && user->pilotName != oldName) {
        server->info.hostPilot = user->pilotName;
        server->updateSessionInfo();
        if (network->masterClient) network->masterClient->setRule("Hosting User", user->pilotName);
    }
    // Sent last, once name, model, slot and spectator state are final.
    server->sendToAll(z::write(recordOf(*user)));
}

void vxDeferredMessage_updateUser::executeOnClient() {
    zarnNetworkClient* client = network->getClient();
    if (!client) return;
    zarnSessionApplication* app = network->getApplication();
    zarnNetworkUser* user = client->findUserByAddress(message.address);
    if (user) {
        std::string previousModel = user->modelSelection.modelName;
        // The change can be seen only while the user still holds its old state, so this comparison
        // has to come before the updates below. A remote user with no model yet is not announced.
        if (client->isRemoteUser(user) && !user->modelSelection.modelName.empty() &&
            user->spectating != message.spectating) {
            if (message.spectating)
                app->addMessage(user->pilotName + " is now spectating", 3);
            else
                app->addMessage(user->pilotName + " is now flying the " + user->modelSelection.modelName, 3);
        }
        user->setPilotName(message.pilotName);
        user->applyUpdate(message.selection, message.selection.modelName == z::noChange
                                                 ? user->modelCategory
                                                 : app->getModelCategory(message.selection.modelName));
        user->pilotSlot = message.pilotSlot;
        user->flyingSlot = message.flyingSlot;
        user->setSpectator(message.spectating);
        // The label follows the host's record, not the pilot's request, since the host may have
        // turned a wish to fly into spectating.
        if (client->isLocalUser(user)) app->setSpectateLabel(message.spectating);
        const std::string& model = user->modelSelection.modelName;
        // A record that leaves the model as it was, such as a rename, stops here, so the model
        // script is not run again for it.
        if (!model.empty() && model != previousModel) {
            if (!user->spectating && client->isRemoteUser(user) && !previousModel.empty())
                app->addMessage(user->pilotName + " is now flying the " + model, 3);
            // Only a model installed here runs its script; others show as a placeholder.
            if (app->isModelInstalled(model)) app->runModelScript(model);
            else simLog("A pilot flies a model that is not installed here: " + model + "\n");
        }
    } else {
        // addUser is not given the flying slot, so both branches below must set it themselves.
        zarnNetworkUser* added =
            client->addUser(message.address, message.pilotName, message.selection, message.spectating, message.pilotSlot,
                            app->getModelCategory(message.selection.modelName));
        // The first record bearing this program's own address means the host has let it in. The
        // reply sends the model chosen here, while the name and spectator state are taken from the
        // host's record.
        if (client->isLocalUser(added)) {
            // Admitted (a refused password leaves the join dialog open for another try).
            const std::string host = client->takeAwaitedHost();
            if (!host.empty()) app->addMessage("Connection established to: " + host, 3);
            app->closeJoinDialog();
            zarnModelSelection selection = app->currentModelSelection();
            app->setPlayerModel(selection);
            added->flyingSlot = message.flyingSlot;
            app->setSpectateLabel(message.spectating);
            client->sendUserUpdate(selection, message.spectating, message.pilotName);
            // The user in pilot slot 0 supplies the session's flying site and competition mode, so
            // it sends them as soon as it has been added.
            if (added->pilotSlot == 0) {
                z::updateSession session{app->currentFlyingSite(), app->competitionMode()};
                std::vector<uint8_t> bytes = z::write(session);
                client->send(bytes.data(), bytes.size(), true, true);
            }
        } else {
            added->flyingSlot = message.flyingSlot;
            zarnNetworkUser* local = client->getLocalUser();
            // Pilots already present are listed without a notice. With the local pilot in slot 2,
            // records for slots 0 and 1 are silent and one for slot 3 is announced; before the
            // local user exists, nobody is.
            if (local && local->pilotSlot < added->pilotSlot)
                app->addMessage("A new pilot has joined the session: " + added->pilotName, 3);
        }
    }
    app->refreshUsersDialog();
}

void vxDeferredMessage_destroyUser::execute() {
    if (!live()) return;
    zarnNetworkClient* client = network->getClient();
    if (!client) return;
    zarnNetworkUser* user = client->findUserByAddress(address);
    if (!user) return;
    zarnSessionApplication* app = network->getApplication();
    // The model is destroyed while the user can still be asked for its slot. The range test comes
    // first because a slot outside 0 to 7 must not reach getModel.
    if (user->pilotSlot >= 0 && user->pilotSlot < 8 && app->getModel(user->pilotSlot)) app->destroyModel(user->pilotSlot);
    if (!user->pilotName.empty() && !client->isLocalUser(user)) {
        if (user->pilotSlot == 0)
            app->addMessage("We have been disconnected because the host quit the session", 3);
        else
            app->addMessage(user->pilotName + " has left the session", 3);
    }
    // Comes after the last use of user, whose name and slot the notices above still needed.
    client->removeUser(address);
    app->refreshUsersDialog();
}

void vxDeferredMessage_disconnectNetwork::execute() {
    if (!live()) return;
    // Ends the session but must leave the network object itself in place, since the application is
    // fetched from it next.
    network->disconnect();
    zarnSessionApplication* app = network->getApplication();
    app->destroyAllModels(false);
    app->resetModes();
}

void vxDeferredMessage_joinAgain::execute() {
    // An existing client or server means another session has begun since this was posted, and the
    // repeated join must not disturb it.
    if (!live() || network->getClient() || network->getServer()) return;
    zarnSessionApplication* app = network->getApplication();
    app->addMessage(app->localText("gui_multiplayer_attemptingConnection") + session.address + "...", 3);
    network->createClient(uint16_t(app->clientPort()));
    zarnNetworkClient* client = network->getClient();
    if (!client) return;
    // Set before connecting, so that the password is in place by the time the host asks for it.
    client->setJoinPassword(password);
    client->connectToServer(session, 5000.0f);
}

void vxDeferredMessage_updateSession::execute() {
    if (!live()) return;
    zarnSessionApplication* app = network->getApplication();
    // A repeated session record for the site already loaded ends here, without a notice or a
    // reload.
    if (flyingSite == app->currentFlyingSite()) return;
    app->addMessage("Changing flying site to " + flyingSite, 3);
    // Loading is tried only for an installed site. A load that fails falls through and is treated
    // like a missing site: the session is left and the pilot is told which site it was.
    if (app->isSiteInstalled(flyingSite) && app->loadFlyingSite(flyingSite)) return;
    simLog("The session's flying site is not installed here: " + flyingSite + "\n");
    network->requestDisconnect();
    app->showSiteMissing(flyingSite);
}

void vxDeferredMessage_updateWeather::execute() {
    if (!live()) return;
    if (vxWeather* weather = network->getApplication()->getWeather()) weather->applyMessage(record.data(), record.size());
}

void vxDeferredMessage_updateLayoutMode::execute() {
    if (!live()) return;
    // The competitions object is found through a global accessor, not through the network, so the
    // live() test above is what drops a message from a network that has gone.
    if (zarnNetworkCompetitions* c = zarnNetworkCompetitions::current()) c->setLayoutMode(mode);
}

void vxDeferredMessage_updateCompetitionMode::execute() {
    if (!live()) return;
    if (zarnNetworkCompetitions* c = zarnNetworkCompetitions::current()) c->applySettings(settings);
}

void vxDeferredMessage_updateObject_bodyState::execute() {
    if (!live() || !network->getClient()) return;
    zarnSessionApplication* app = network->getApplication();
    if (zarnObject* model = modelWithKey(app, message.modelIndex, message.modelKey)) {
        model->networking.receive(message);
        return;
    }
    // With no matching model here, the position of the first body is still kept for the user, so
    // its whereabouts stay known. A message without bodies changes nothing.
    zarnNetworkUser* user = network->getClient()->findUserByObject(int(message.modelIndex));
    if (user && !message.bodies.empty()) user->setLastPosition(message.bodies[0].position);
}

void vxDeferredMessage_updateObject_aircraftState::execute() {
    if (!live() || !network->getClient()) return;
    if (zarnObject* model = modelWithKey(network->getApplication(), message.modelIndex, message.modelKey))
        model->networking.receive(message);
}

void vxDeferredMessage_updateObject_soundState::execute() {
    if (!live() || !network->getClient()) return;
    if (zarnObject* model = modelWithKey(network->getApplication(), message.modelIndex, message.modelKey))
        model->networking.receive(message);
}

void vxDeferredMessage_breakObject::execute() {
    // Unlike the state messages, this asks for no client, so it also acts where only a server
    // runs.
    if (!live()) return;
    if (zarnObject* model = modelWithKey(network->getApplication(), message.modelIndex, message.modelKey))
        model->setCrashed();
}

void vxDeferredMessage_destroyModel::execute() {
    if (!live() || !network->getClient()) return;
    // The key test keeps a late message from deleting a newer model that has taken the same slot.
    if (modelWithKey(network->getApplication(), message.modelIndex, message.modelKey))
        network->getApplication()->safeDeleteModel(int(message.modelIndex));
}

void vxDeferredMessage_createCompetitionBalloon::execute() {
    if (!live()) return;
    if (zarnNetworkCompetitions* c = zarnNetworkCompetitions::current()) c->createBalloon(balloon);
}

void vxDeferredMessage_createCompetitionBomb::execute() {
    if (!live()) return;
    if (zarnNetworkCompetitions* c = zarnNetworkCompetitions::current())
        c->createBomb(int(message.modelIndex), message.position, message.velocity);
}

void vxDeferredMessage_changeCompetitionBombTarget::execute() {
    if (!live()) return;
    if (zarnNetworkCompetitions* c = zarnNetworkCompetitions::current()) c->setBombTarget(target.position);
}
