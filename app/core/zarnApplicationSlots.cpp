// The player slots: each pilot's choice of model, creating and destroying the models, the pass
// that keeps the local pilots' models in step with their choices and interfaces, and what a
// model asks of the application (zarnModelHost).
#include <algorithm>

#include "app/controls/vxControlProfileManager.h"
#include "app/controls/vxUsbInterfaceManager.h"
#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnRecentLists.h"
#include "app/core/zarnViewOptions.h"
#include "app/model/vxModelStateMessages.h"
#include "app/model/zarnModelSession.h"
#include "app/model/zarnObject.h"
#include "app/site/vxFlyingSite.h"
#include "app/site/vxWeather.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "platform/time/platformClock.h"

using simDynamicMath::vec3;

namespace {
const zarnModelSelection& noSelection() {
    static const zarnModelSelection none;
    return none;
}
vec3 toVec3(const simVector3& v) { return vec3(v.x, v.y, v.z); }
bool playbackCameraActive() { return g_zarnServices.isPlaybackCameraActive && g_zarnServices.isPlaybackCameraActive(); }
}  // namespace

const zarnModelSelection& zarnApplication::getPlayerModel(int slot) const {
    if (!g_zarnOptions || static_cast<unsigned>(slot) >= 8u) return noSelection();
    return g_zarnOptions->default_model[slot];
}

void zarnApplication::setPlayerModel(int slot, const zarnModelSelection& selection) {
    if (static_cast<unsigned>(slot) >= 8u || selection.modelName.empty() || !g_zarnOptions) return;
    if (g_zarnOptions->default_model[slot] == selection) return;
    g_zarnOptions->default_model[slot] = selection;
    g_zarnOptions->modelCategory[slot] = getModelCategory(selection.modelName);
    if (slot == 0) {
        zarnRecentLists::noteModel(g_zarnOptions->recentModels, selection);
        refreshRecentModelsMenu();
    }
    // A new choice may be tried even where an earlier one failed.
    modelFactory.forgetFailure(slot);
    retryAfter[slot] = 0;
    // The old model goes through the slot service (which a session may take over); the
    // player-slot update then builds the new choice.
    if (!g_zarnServices.destroyModel) destroyModel(players[slot]);
    else if (!g_zarnServices.hasModel || g_zarnServices.hasModel(slot)) g_zarnServices.destroyModel(slot);
}

zarnObject* zarnApplication::createModel(const zarnModelInfo& request) {
    if (request.selection.modelName.empty() || static_cast<unsigned>(request.index) >= 8u) return nullptr;
    if (isSessionClientNow() &&
        simResources::findFile("objects/aircraft", request.selection.modelName + ".vxm", 0) == "NULL")
        return nullptr;
    if (!canTryModel(request.index, request.selection)) return nullptr;
    if (g_resources) g_resources->setCurrentCollection("");
    int result = 0;
    zarnObject* model = modelFactory.createModel(request, &result);
    if (g_resources) g_resources->setCurrentCollection("general");
    if (model) return model;
    // -1: this selection already failed in this slot and is not loaded again.
    if (result == -1) return nullptr;
    simLog(utils::format("ERROR (zarnApplication::createModel): Model creation failed (%d)\n", result));
    if (result == 1 || result == 2) {
        setPlayerModel(request.index, zarnModelSelection("pittsSpecial", "Default", "Default"));
    } else {
        // Not the model's fault (a start position that is not clear, a mode that refuses it):
        // the same selection may succeed later.
        modelFactory.forgetFailure(request.index);
        retryAfter[request.index] = platformClock::milliseconds() + 1000;
    }
    return nullptr;
}

bool zarnApplication::canTryModel(int slot, const zarnModelSelection& selection) const {
    if (static_cast<unsigned>(slot) >= 8u) return false;
    // A start position that was not clear is tried again once a second, not every frame; a
    // choice that failed to load in this slot is not loaded again.
    return platformClock::milliseconds() >= retryAfter[slot] && !modelFactory.refuses(slot, selection);
}

void zarnApplication::destroyModel(zarnObject* model) {
    if (!model) return;
    // The local user's model in a session: the host and the other pilots remove it too.
    zarnModelSession* session = zarnModelSession::current();
    if (session && session->findOwner(model) == zarnModelSession::localUser) {
        vxModelStateMessage message;
        message.id = vxModelStateMessage::destroyModel;
        message.modelIndex = uint32_t(model->index);
        message.modelKey = model->getModelKey();
        std::vector<uint8_t> bytes = vxModelStateMessages::write(message);
        session->send(bytes.data(), bytes.size(), true);
    }
    stopFollowingModel(model);
    if (!model->isQueued()) model->safeDelete();
}

void zarnApplication::destroyModelInSlot(int slot) {
    if (static_cast<unsigned>(slot) < 8u) destroyModel(players[slot]);
}

void zarnApplication::refuseModelInSlot(int slot) {
    if (static_cast<unsigned>(slot) >= 8u || !players[slot]) return;
    // The choice the model was built from (the local pilot's or a session user's) is not built
    // again in this slot: the pilot learns of the fault once, from the log line the model wrote.
    modelFactory.noteFailure(slot, players[slot]->modelInfo.selection);
    destroyModelInSlot(slot);
}

void zarnApplication::destroyAllModels(bool keepNetworkModels) {
    for (zarnObject* model : players) {
        if (!model || (keepNetworkModels && model->isNetworkModel)) continue;
        destroyModel(model);
    }
}

bool zarnApplication::wantsModel(int player) const {
    if (!g_usbInterfaceManager || !g_zarnOptions || player < 0 || player > 3) return false;
    const zarnModelSelection& choice = g_zarnOptions->default_model[player];
    if (!g_usbInterfaceManager->getInterface(player) || !g_zarnOptions->default_playerEnabled[player]) return false;
    if (players[player] || choice.modelName.empty() || choice.modelName == "None") return false;
    if (!g_controlProfileManager || !g_controlProfileManager->getPilotProfile(player)) return false;
    if (player > 0 && getCompetitionMode() == 4) return false;
    return !playbackCameraActive();
}

void zarnApplication::updateLocalModels() {
    if (!g_usbInterfaceManager || !g_zarnOptions) return;
    for (int i = 0; i < 4; ++i) {
        // A pilot whose model waits for its next try gets no view made for it meanwhile: the view
        // would go again at the end of this pass, every frame.
        if (wantsModel(i) && canTryModel(i, g_zarnOptions->default_model[i])) {
            if (!playerCameras[i]) {
                // The pilot's own view: it takes its first step and looks down the field in front
                // of the pilot until the model is there to follow.
                createPlayerCamera(i);
                if (zarnCamera* camera = playerCameras[i]) {
                    camera->update();
                    camera->lookAt(simVector3(0, 0, 120));
                }
            }
            zarnModelInfo request;
            request.selection = g_zarnOptions->default_model[i];
            request.category = g_zarnOptions->modelCategory[i];
            request.index = i;
            request.spotIndex = i;
            request.isNetworkModel = 0;
            zarnObject* model = createModel(request);
            if (model && playerCameras[i]) {
                followModel(i, model);
                // Every pilot's view starts at the zoom the pilot last chose.
                playerCameras[i]->setManualZoom(zarnViewOptions::readManualZoom());
            }
        }
        // While the recorder's camera shows a recording, the pilots' own models are put away.
        bool usable = g_usbInterfaceManager->getInterface(i) && g_controlProfileManager &&
                      g_controlProfileManager->getPilotProfile(i) && g_zarnOptions->default_playerEnabled[i] &&
                      !playbackCameraActive();
        if (players[i] && !usable) destroyModel(players[i]);
        // A pilot without a model has no view, unless his is the only one. While a recording is
        // shown the first pilot's view stays: the recorder shows it there.
        if (!players[i] && playerCameras[i] && playerCameraCount() > 1 && !(i == 0 && playbackCameraActive()))
            deletePlayerCamera(i);
    }
}

bool zarnApplication::isStartPositionFree(const vec3& point, float radius) {
    const float r2 = radius * radius;
    for (zarnObject* model : players) {
        if (!model) continue;
        vec3 d = model->getPosition() - point;
        if (d.x * d.x + d.y * d.y + d.z * d.z < r2) return false;
    }
    return point.x * point.x + point.y * point.y + point.z * point.z >= r2;
}

// ---------------------------------------------------------------------------------------------
// zarnModelHost

bool zarnApplication::hasFlyingSite() const { return flyingSite != nullptr; }

bool zarnApplication::hasWater() const { return flyingSite && flyingSite->water.hasWater; }

zarnModelSpot zarnApplication::getModelStartPosition(int category, int spotIndex) {
    zarnModelSpot out;
    if (!flyingSite) return out;
    vxFlyingSiteSpot s = flyingSite->spots.getModelStartPosition(category, spotIndex);
    out.position = toVec3(s.position);
    out.angles[0] = s.angle1;
    out.angles[1] = s.angle2;
    out.name = s.name;
    out.kind = s.kind;
    return out;
}

bool zarnApplication::getCustomStartSpot(int pilot, zarnModelSpot& spot) {
    if (!g_zarnOptions || static_cast<unsigned>(pilot) >= 8u) return false;
    const zarnStartPosition& s = g_zarnOptions->default_modelStart[pilot];
    spot.position = vec3(s.x, s.y, s.z);
    spot.angles[0] = s.angle1;
    spot.angles[1] = s.angle2;
    spot.name = s.name;
    spot.kind = 5;
    return true;
}

bool zarnApplication::isPositioningMode() const { return positioning.isOn(); }

vec3 zarnApplication::getWindAt(const vec3& point) {
    if (!weather) return vec3();
    return toVec3(weather->getWindAt(simVector3(point.x, point.y, point.z)));
}

int zarnApplication::getTrainingSetup(int mode) const {
    if (!g_zarnOptions) return 0;
    if (mode == 1) return g_zarnOptions->default_training_hover_setup;
    if (mode == 3) return g_zarnOptions->default_training_torque_setup;
    return 0;
}

int zarnApplication::getStreamerLengthOption() const {
    return g_zarnOptions ? g_zarnOptions->streamerCutting_streamerLength : 1;
}

void zarnApplication::createStreamers(zarnObject& model) {
    if (g_zarnServices.createStreamers) g_zarnServices.createStreamers(model);
}

void zarnApplication::removeStreamers(zarnObject& model) {
    if (g_zarnServices.removeStreamers) g_zarnServices.removeStreamers(model);
}

int zarnApplication::countStreamers(const zarnObject& model) {
    return g_zarnServices.countStreamers ? g_zarnServices.countStreamers(model) : -1;
}

void zarnApplication::storeVariant(int slot, const std::string& variant) {
    if (g_zarnOptions && static_cast<unsigned>(slot) < 8u) g_zarnOptions->default_model[slot].variantName = variant;
}

void zarnApplication::storeScheme(int slot, const std::string& scheme) {
    if (g_zarnOptions && static_cast<unsigned>(slot) < 8u) g_zarnOptions->default_model[slot].schemeName = scheme;
}
