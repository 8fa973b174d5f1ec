/*
 * Captures a live model as timed frames and plays it back by blending the two frames around the
 * playback time. Recording runs from attach through recordFrame to endRecording, which closes what
 * is still open. In playback updatePlayback leads: it loads resources on entering the span, finds
 * the frame pair, fills the mixed state, node matrices and bounds, sets the sounds and re-creates
 * smoke and water effects. The drawing methods only read that pose and draw nothing before there
 * is one. Re-created effects are owned elsewhere, so the pointer here and the callback there must
 * be cleared together.
 */
#include "app/recorder/vxFlightRecorderModel.h"

#include <algorithm>
#include <cmath>

#include "app/core/zarnApplication.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnCamera.h"
#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_wakeParticle.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "app/model/vxFlightInformationData.h"
#include "app/model/vxModelSmokeList.h"
#include "app/model/zarnObject.h"
#include "app/recorder/vxFlightRecorder.h"
#include "app/widgets/vxInstrumentFeed.h"
#include "engine/core/simConsole.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simResources.h"
#include "engine/core/utils.h"
#include "engine/render/simRendererStateBlock.h"
#include "app/model/zarnModelNames.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simHeirachyNode.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simMaterialRecord.h"
#include "engine/scene/simOptreeNode.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTextureLayer.h"
#include "engine/sound/simSoundeffect.h"
#include "engine/sound/simSoundeffectInstance.h"
#include "platform/gfx/math/simPlane.h"
#include "platform/gfx/math/simQuaternion.h"

namespace {

// A re-created ripple or wake goes: its ended callback is cleared first, since the record that
// it would reach no longer holds it.
template <class effect>
void dropReplayed(effect*& replayed) {
    if (!replayed) return;
    replayed->cleanUp = nullptr;
    // An effect that is already queued is on its way out, so only the others are handed to
    // safeDelete; either way the record lets go of it here.
    if (!replayed->isQueued()) replayed->safeDelete();
    replayed = nullptr;
}

// At most one of the two pointers is set for a record, since its kind decides which effect is
// made; the call for the other returns at once.
void dropReplayed(vxFlightRecorderWaterEffect& w) {
    dropReplayed(w.replayedRipple);
    dropReplayed(w.replayedWake);
}

// Pause and speed of a re-created ripple or wake.
void replayedRate(vxFlightRecorderWaterEffect& w, const bool* frozen, const float* rate) {
    // A null frozen or rate leaves that property as it is, so pausing can keep the speed and a
    // change of speed can keep the pause.
    if (auto* r = w.replayedRipple) {
        if (frozen) r->frozen = *frozen;
        if (rate) r->timeRate = *rate;
    }
    if (auto* k = w.replayedWake) {
        if (frozen) k->frozen = *frozen;
        if (rate) k->timeRate = *rate;
    }
}

}  // namespace

simVector3 vxFlightRecorderFrame_nodeState::worldPivot() const { return simVec3TransformCoord(pivot, matrix); }

// The translation goes on after the matrix, so the result takes the pivot to the origin. With a
// pivot of (1, 0, 0) and a matrix that only moves by (10, 0, 0), the world pivot is (11, 0, 0) and
// the result moves by (-1, 0, 0).
simMatrix vxFlightRecorderFrame_nodeState::pivotFreeMatrix() const {
    const simVector3 w = worldPivot();
    return matrix * simMatrixTranslation(-w.x, -w.y, -w.z);
}

vxFlightRecorderModel::vxFlightRecorderModel() = default;

vxFlightRecorderModel::~vxFlightRecorderModel() {
    // Re-created puffs of this model go with it.
    for (vxFlightRecorderParticle& p : particles)
        if (p.replayed) {
            auto* puff = static_cast<vxModelSmokeParticle*>(p.replayed);
            puff->releaseCallback = nullptr;  // the record it would clear goes with this model
            puff->deleted = true;
        }
    for (vxFlightRecorderWaterEffect& w : waterEffects) dropReplayed(w);
    _unloadResources();
}

std::string vxFlightRecorderModel::getDisplayText() const {
    return modelSelection.modelName + " (" + modelSelection.variantName + ", " + modelSelection.schemeName + ")";
}

// Takes from the live model what playback needs to find its resources again by name. It answers
// false, with nothing changed, when there is no model or it has no geometry.
bool vxFlightRecorderModel::attach(zarnObject* model) {
    if (!model || !model->geometry) return false;
    liveModel = model;
    modelSelection = model->modelSelection;
    modelKind = model->category;
    // Only the file name is kept, because _geometry and loadResources look for it inside the
    // aircraft folder themselves.
    geometryName = utils::getFileName(model->geometry->getName());
    // A scale of 0 in the model's information counts as not given, and the scale the model is
    // rendered with is used instead.
    geometryScale = model->modelInfo.geometryScale != 0 ? model->modelInfo.geometryScale : model->renderScale;
    nodeArray.assign(size_t(model->geometry->getNodeCount()), nodeEntry());
    // Holders without a handle are passed over here and in recordFrame alike: playback matches
    // names, instances and recorded volumes by their position in these lists, not by slot.
    soundNames.clear();
    for (const auto& holder : model->sounds)
        if (holder->handle) soundNames.push_back(holder->name);
    return true;
}

// Appends one frame at the given time. Frames must be added in rising time, because findFrame
// searches them as a sorted list. The answer is true on every path, also when nothing is recorded.
bool vxFlightRecorderModel::recordFrame(float time) {
    if (!recording) return true;
    if (!liveModel || !liveModel->geometry) {
        simLog("ERROR: Could not create vxFlightRecorderFrame_modelState\n");
        return true;
    }
    vxFlightRecorderFrame_modelState frame;
    frame.time = time;
    // The nodes' world matrices are brought to the model's present state first: they are
    // otherwise those of the last frame drawn, which lag behind the recorded position whenever
    // frames are not drawn at the step rate (and the played model is then drawn, and looked for
    // by the binoculars, away from where the camera follows it).
    liveModel->prepareForRender();
    simGeometry* g = liveModel->geometry;
    // The list has one entry per geometry node, including missing ones and kinds that are not
    // drawn, so that an index means the same node in the frame, the geometry and nodeArray.
    frame.nodes.resize(size_t(g->getNodeCount()));
    for (int i = 0; i < g->getNodeCount(); ++i) {
        simHeirachyNode* node = g->getNode(i);
        if (!node) continue;
        vxFlightRecorderFrame_nodeState& n = frame.nodes[size_t(i)];
        n.present = node->kind == 0 ? 1 : 0;
        if (!n.present) continue;
        // The model may hold fewer node records than the geometry has nodes; a node beyond them is
        // still marked present, with the default matrix and colour.
        if (i < int(liveModel->nodeRecords.size())) {
            n.matrix = liveModel->nodeRecords[size_t(i)].finalMatrix;
            n.colour = liveModel->nodeRecords[size_t(i)].colour;
        }
        n.pivot = zarnObject::getNodePivot(node);
    }
    for (size_t i = 0; i < liveModel->sounds.size(); ++i) {
        const auto& holder = liveModel->sounds[i];
        if (!holder->handle) continue;
        frame.sounds.push_back({int32_t(i), int32_t(holder->handle->getVolume()), int32_t(holder->handle->getPitch())});
    }
    vxFlightRecorderFrame_objectState& s = frame.objectState;
    s.aircraftState = liveModel->controlState;
    s.position = simVector3(float(liveModel->position.x), float(liveModel->position.y), float(liveModel->position.z));
    s.velocity = simVector3(float(liveModel->linearVelocity.x), float(liveModel->linearVelocity.y),
                            float(liveModel->linearVelocity.z));
    const vxFlightInformationData& shown = liveModel->flightInformation;
    s.setShown(shown.throttle, shown.heading, shown.gearDown);
    s.status[0] = liveModel->crashed ? 1 : 0;
    s.status[1] = liveModel->outOfFuel ? 1 : 0;
    frames.push_back(std::move(frame));
    return true;
}

// Closes the recording if one is running, then detaches the model from live and re-created
// effects. The end time is written only while recording, so calling this after a playback leaves
// the length of the model's span alone.
void vxFlightRecorderModel::endRecording(float time, bool playing) {
    if (recording) {
        recording = false;
        endTime = time;
    }
    // The instances are silenced rather than stopped, so they can be heard again as soon as
    // updatePlayback sets their volumes; _unloadResources is what stops them.
    for (auto& handle : soundInstances)
        if (*handle) (*handle)->setVolume(0);
    for (vxFlightRecorderParticle& p : particles) {
        // An end time of 0 marks an effect that is still open. When recording stops at 5000 ms, a
        // puff that still lives gets 5000 as its end, while one that ended at 3200 keeps 3200.
        if (!playing && p.livePuff && p.endTime == 0) p.endTime = time;
        p.livePuff = nullptr;
        if (p.replayed) {
            auto* puff = static_cast<vxModelSmokeParticle*>(p.replayed);
            puff->releaseCallback = nullptr;
            puff->deleted = true;
            p.replayed = nullptr;
        }
    }
    for (vxFlightRecorderWaterEffect& w : waterEffects) {
        if (!playing && w.liveOpen && w.endTime == 0) w.endTime = time;
        w.liveOpen = false;
        dropReplayed(w);
    }
}

// Answers the index of the last frame at or before t, on condition that a later frame follows it,
// so the caller may read index + 1. With frames at 0, 20 and 40 ms, t = 25 gives 1, and t = 40
// gives -1 because nothing comes after it. Times before the first frame and lists of fewer than
// two frames give -1 as well.
int vxFlightRecorderModel::findFrame(float t) const {
    if (frames.size() < 2) return -1;
    auto after = std::upper_bound(frames.begin(), frames.end(), t,
                                  [](float time, const vxFlightRecorderFrame_modelState& f) { return time < f.time; });
    if (after == frames.begin() || after == frames.end()) return -1;
    return int(after - frames.begin()) - 1;
}

vxFlightRecorderFrame_objectState vxFlightRecorderModel::mixState(const vxFlightRecorderFrame_modelState& a,
                                                                  const vxFlightRecorderFrame_modelState& b, float f) {
    // Starting from a copy of frame a means that what is not blended below, such as the status
    // flags, holds a's value until playback reaches frame b.
    vxFlightRecorderFrame_objectState out = a.objectState;
    for (int k = 0; k < vxAircraftState::valueCount; ++k)
        out.aircraftState.value(k) = (1 - f) * a.objectState.aircraftState.value(k) + f * b.objectState.aircraftState.value(k);
    out.position = simVec3Lerp(a.objectState.position, b.objectState.position, f);
    out.velocity = simVec3Lerp(a.objectState.velocity, b.objectState.velocity, f);
    // The shown throttle in between; the heading the shorter way round; the gear of frame a.
    const float throttle = (1 - f) * a.objectState.shownThrottle() + f * b.objectState.shownThrottle();
    const float twoPi = 6.2831853f;
    float from = a.objectState.shownHeading(), turn = b.objectState.shownHeading() - from;
    // Both headings are expected within 0 to 2 pi. From 6.2 to 0.1 the plain difference is -6.1,
    // which becomes about 0.183; halfway the heading is 6.292, and the last wrap brings it to
    // about 0.008. Without this the model would spin almost a full turn as it passes north.
    if (turn > twoPi / 2) turn -= twoPi;
    if (turn < -twoPi / 2) turn += twoPi;
    float heading = from + f * turn;
    if (heading < 0) heading += twoPi;
    if (heading >= twoPi) heading -= twoPi;
    out.setShown(throttle, heading, a.objectState.shownGear());
    return out;
}

// Works out a world matrix for each node between two frames: the pivot moves in a straight line
// while the rotation is blended separately as a quaternion. Blending the matrices number by number
// would distort the node as it turns.
void vxFlightRecorderModel::poseNodes(const vxFlightRecorderFrame_modelState& a, const vxFlightRecorderFrame_modelState& b,
                                      float f, const std::vector<uint32_t>& kinds, std::vector<nodeEntry>& out) {
    // A model changed since it was recorded has more or fewer nodes than its frames: only the
    // nodes both know are posed.
    size_t count = std::min({kinds.size(), a.nodes.size(), out.size()});
    for (size_t i = 0; i < count; ++i) {
        // Nodes of these kinds are not posed, and their entries in out keep whatever matrix and
        // colour they had.
        if (kinds[i] == 3 || kinds[i] == 4 || kinds[i] == 5) continue;
        const vxFlightRecorderFrame_nodeState& na = a.nodes[i];
        // A node that was not recorded as drawn gets an identity matrix and opaque white, so no
        // pose from an earlier frame stays in its entry.
        if (!na.present) {
            out[i].matrix = simMatrix();
            out[i].colour.set(255, 255, 255, 255);
            continue;
        }
        // When frame b lacks the node, frame a stands in for both ends, and the node holds still
        // until the next pair instead of sliding towards an empty entry.
        const vxFlightRecorderFrame_nodeState& nb = i < b.nodes.size() && b.nodes[i].present ? b.nodes[i] : na;
        simVector3 position = simVec3Lerp(na.worldPivot(), nb.worldPivot(), f);
        const simMatrix freeA = na.pivotFreeMatrix();
        simQuaternion qa = simQuaternionRotationMatrix(freeA);
        simQuaternion qb = simQuaternionRotationMatrix(nb.pivotFreeMatrix());
        simMatrix rotation = simMatrixRotationQuaternion(simQuaternionSlerp(qa, qb, f));
        // Keep the pivot where frame a's matrix puts it relative to the rotation.
        simVector3 keep = simVec3TransformCoord(na.pivot, freeA);
        // The blended rotation swings the pivot away from where it belongs, as it turns about the
        // origin. The difference between keep and turned undoes that, and the last translation
        // then sets the pivot on the blended position.
        simVector3 turned = simVec3TransformCoord(na.pivot, rotation);
        simMatrix m = rotation * simMatrixTranslation(keep.x - turned.x, keep.y - turned.y, keep.z - turned.z) *
                      simMatrixTranslation(position.x, position.y, position.z);
        out[i].matrix = m;
        // The colour, with its alpha, is not blended: it steps from frame to frame.
        out[i].colour = na.colour;
    }
}

// Looks the geometry up without loading it, first under its bare name and then under its path in
// the aircraft folder. The answer is null for an unusable name, for one not loaded and for a
// resource of another type.
simGeometry* vxFlightRecorderModel::_geometry() const {
    if (!g_resources || !zarnModelNames::isUsable(geometryName)) return nullptr;
    if (auto* g = dynamic_cast<simGeometry*>(g_resources->getResource(geometryName, false))) return g;
    std::string path = zarnModelNames::findInside("objects/aircraft", geometryName);
    return path == "NULL" ? nullptr : dynamic_cast<simGeometry*>(g_resources->getResource(path, false));
}

void vxFlightRecorderModel::loadResources() {
    // Set before anything can fail, so that updatePlayback does not try to load again on every
    // step inside the span. Leaving the span clears it through _unloadResources, and the next
    // entry tries afresh.
    resourcesLoaded = true;
    posed = false;
    if (!g_resources || !g_flightRecorder) return;
    // Names from a recording file stay inside their folders.
    if (!_geometry() && zarnModelNames::findInside("objects/aircraft", geometryName) != "NULL")
        g_resources->loadResource(g_flightRecorder, "objects/aircraft", geometryName,
                                  "managedResourcePool | sortNodeHeight", false, true, 0);
    if (simGeometry* g = _geometry()) {
        g->setScale(geometryScale);
        // The entries are blank until updatePlayback poses them, which is why posed was cleared
        // above: drawing now would put every node at its default matrix.
        nodeArray.assign(size_t(g->getNodeCount()), nodeEntry());
    }
    soundInstances.clear();
    std::vector<std::string> missing;
    // One instance per recorded sound, in the order of the names and of each frame's sound
    // states; a sound that is not installed keeps its place with a handle that never plays.
    for (const std::string& name : soundNames) {
        // Each handle has its own allocation, so the address passed to play below stays valid
        // while the vector grows.
        soundInstances.push_back(std::make_unique<simSoundHandle>());
        if (!zarnModelNames::isUsable(name)) {
            missing.push_back("sound " + name);
            continue;
        }
        // Placed in the scene as the live model's sounds are, so that they come from the played
        // model.
        if (!g_resources->getResource(name, false))
            g_resources->loadResource(g_flightRecorder, "soundEffects", name, "3D", false, true, 0);
        auto* effect = dynamic_cast<simSoundeffect*>(g_resources->getResource(name, false));
        if (!effect) {
            missing.push_back("sound " + name);
            continue;
        }
        effect->play(true, 0, 100, simVector3(0, 0, 0), simVector3(0, 0, 0), soundInstances.back().get());
    }
    // The scheme called Default needs no texture of its own. For others the file name is built
    // from model and scheme, so model "A" with scheme "B" looks for "A#B.bmp", first in the
    // Schemes folder and then in the aircraft folder.
    if (modelSelection.schemeName != "Default" && zarnModelNames::isUsable(modelSelection.modelName) &&
        zarnModelNames::isUsable(modelSelection.schemeName)) {
        std::string scheme = modelSelection.modelName + "#" + modelSelection.schemeName + ".bmp";
        if (!g_resources->getResource(scheme, false) &&
            !g_resources->loadResource(g_flightRecorder, "Schemes", scheme, "managedResourcePool | forceSolid", false,
                                       true, 0))
            g_resources->loadResource(g_flightRecorder, "objects/aircraft", scheme, "managedResourcePool | forceSolid",
                                      false, true, 0);
        if (!zarnObject::schemeTextureOf(modelSelection.modelName, modelSelection.schemeName))
            missing.push_back("colour scheme " + modelSelection.schemeName);
    } else if (modelSelection.schemeName != "Default") {
        missing.push_back("colour scheme " + modelSelection.schemeName);
    }
    // What is not installed is left out of the playback; the pilot is told once per model.
    if (!missing.empty() && !missingReported) {
        // The resources are loaded again each time playback enters the span, as when it loops, so
        // this flag has to outlast _unloadResources.
        missingReported = true;
        std::string list;
        for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
        const std::string text = "Not installed, played without it: " + list + " (" + getDisplayText() + ")";
        simLog(text + "\n");
        if (g_application) g_application->addMessage(simMessageLogEntry(text, 0));
    }
}

// Stops and drops the sound instances and marks the model as not loaded and not posed. The
// geometry and textures are not released here. A second call does nothing.
void vxFlightRecorderModel::_unloadResources() {
    if (!resourcesLoaded) return;
    simLog("[vxFlightRecorderModel::_unloadResources-");
    resourcesLoaded = false;
    posed = false;
    for (auto& handle : soundInstances)
        if (*handle) (*handle)->stop();
    soundInstances.clear();
    simLog("-free/resources-");
    simLog("-vxFlightRecorderModel::_unloadResources]");
}

// Blends volume and pitch of the sound at position j, and answers false when frame a has none
// there. Volumes 80 and 60 at f = 0.25 give 75, or 37.5 while a commentary is present, which
// halves the model's sounds so that speech stays audible. If only frame b lacks the entry, a's
// values hold.
bool vxFlightRecorderModel::mixSound(const vxFlightRecorderFrame_modelState& a,
                                     const vxFlightRecorderFrame_modelState& b, size_t j, float f, bool commentary,
                                     float& volume, float& pitch) {
    if (j >= a.sounds.size()) return false;
    const vxFlightRecorderFrame_soundState& sa = a.sounds[j];
    const vxFlightRecorderFrame_soundState& sb = j < b.sounds.size() ? b.sounds[j] : sa;
    volume = (1 - f) * float(sa.volume) + f * float(sb.volume);
    if (commentary) volume /= 2;
    pitch = (1 - f) * float(sa.pitch) + f * float(sb.pitch);
    return true;
}

// Undoes pausePlayback: puffs were stopped by a time scale of 0 and need the speed back, while
// ripples and wakes have a separate frozen flag. The sounds get their volumes again from the next
// updatePlayback.
void vxFlightRecorderModel::resumePlayback() {
    setPlaybackSpeed(g_flightRecorder ? g_flightRecorder->playbackSpeed : 1.0f);
    const bool running = false;
    for (vxFlightRecorderWaterEffect& w : waterEffects) replayedRate(w, &running, nullptr);
}

void vxFlightRecorderModel::setPlaybackSpeed(float factor) {
    for (vxFlightRecorderParticle& p : particles)
        if (p.replayed) static_cast<vxModelSmokeParticle*>(p.replayed)->timeScale = factor;
    for (vxFlightRecorderWaterEffect& w : waterEffects) replayedRate(w, nullptr, &factor);
}

void vxFlightRecorderModel::pausePlayback() {
    for (auto& handle : soundInstances)
        if (*handle) (*handle)->setVolume(0);
    for (vxFlightRecorderParticle& p : particles)
        if (p.replayed) static_cast<vxModelSmokeParticle*>(p.replayed)->timeScale = 0;
    const bool frozen = true;
    for (vxFlightRecorderWaterEffect& w : waterEffects) replayedRate(w, &frozen, nullptr);
}

// Brings the model to time t. It must run for times outside the span too, because that is where
// the resources are let go and effects that have ended are removed.
void vxFlightRecorderModel::updatePlayback(float t) {
    vxFlightRecorder* recorder = g_flightRecorder;
    if (isInSpan(t)) {
        if (!resourcesLoaded) loadResources();
        int i = findFrame(t);
        // Inside the span but without a frame pair, for example after the last frame, the previous
        // pose and state simply stay.
        if (i >= 0) {
            const vxFlightRecorderFrame_modelState& a = frames[size_t(i)];
            const vxFlightRecorderFrame_modelState& b = frames[size_t(i) + 1];
            // The divisor cannot be 0: findFrame picks a at or before t and b strictly after it,
            // so f runs from 0 up to but not including 1. Frames at 20 and 40 ms with t = 25 give
            // 0.25.
            float f = (t - a.time) / (b.time - a.time);
            currentState = mixState(a, b, f);
            if (simGeometry* g = _geometry()) {
                std::vector<uint32_t> kinds(size_t(g->getNodeCount()), 0);
                for (int n = 0; n < g->getNodeCount(); ++n)
                    if (simHeirachyNode* node = g->getNode(n)) kinds[size_t(n)] = node->kind;
                // The geometry found now may have another node count than the one seen while
                // loading; poseNodes and the bounds loop below index nodeArray by its nodes.
                if (nodeArray.size() != kinds.size()) nodeArray.assign(kinds.size(), nodeEntry());
                poseNodes(a, b, f, kinds, nodeArray);
                nodeBounds.clear();
                for (int n = 0; n < g->getNodeCount(); ++n) {
                    simHeirachyNode* node = g->getNode(n);
                    if (!node || !node->isDrawn()) continue;
                    // A copy is transformed, as the node's own bounds belong to the shared
                    // geometry and would otherwise change with every step.
                    simBoundingBox box = node->bounds;
                    box.transform(nodeArray[size_t(n)].matrix);
                    nodeBounds.push_back(box);
                }
                posed = true;
            }
            const bool commentary = recorder && recorder->commentarySound;
            for (size_t j = 0; j < soundInstances.size(); ++j) {
                float volume = 0, pitch = 0;
                simSoundHandle& handle = *soundInstances[j];
                if (!handle || !mixSound(a, b, j, f, commentary, volume, pitch)) continue;
                handle->setVolume(volume);
                handle->setPitch(pitch);
                handle->setPosition(currentState.position, false);
                handle->setVelocity(currentState.velocity, false);
            }
        }
        if (recorder && recorder->viewMode == 1) {
            // The camera is retargeted only when it follows something else, so the target is not
            // set anew on each step.
            if (g_zarnApplication && g_zarnApplication->playerCameras[0] &&
                g_zarnApplication->playerCameras[0]->getTrackingTarget() != this)
                g_zarnApplication->playerCameras[0]->setTrackingTarget(this);
            vxInstrumentFeed::setTransmitterRecord(currentState.aircraftState, modelKind, modelKind);
            vxInstrumentFeed::setVariometerState(currentState.velocity, currentState.position);
            // The flight-information panel from the same state: the position, velocity, heading,
            // throttle and gear the live model's panel showed (the rows the recording does not
            // hold, such as the control-surface angles and the rotor speeds, read 0).
            vxFlightInformationData info;
            for (int k = 0; k < 3; ++k) {
                info.position[k] = (&currentState.position.x)[k];
                info.velocity[k] = (&currentState.velocity.x)[k];
            }
            info.heading = currentState.shownHeading();
            info.throttle = currentState.shownThrottle();
            info.gearDown = currentState.shownGear();
            vxInstrumentFeed::setFlightInformation(info);
        }
    } else if (resourcesLoaded) {
        _unloadResources();
    }
    _replayEffects(t, recorder ? recorder->previousTime : 0);
}

// Creates effects whose start lies between the previous time and t, and removes those whose span
// does not hold t. For a span of 1000 to 3000 ms, a step from 990 to 1010 creates the effect, but
// one from 1500 to 1520 does not. Going backwards creates nothing, since a start at or before t is
// then also before previous.
void vxFlightRecorderModel::_replayEffects(float t, float previous) {
    vxFlightRecorder* recorder = g_flightRecorder;
    // Ripples and wakes go to the water of the loaded flying site while playback is inside
    // their span, and leave it when playback does.
    vxFlyingSite* site = g_zarnServices.getFlyingSite ? g_zarnServices.getFlyingSite() : nullptr;
    const bool paused = recorder && recorder->recordingState == vxFlightRecorder::paused;
    const float rate = recorder ? recorder->playbackSpeed : 1.0f;
    for (vxFlightRecorderWaterEffect& w : waterEffects) {
        if (!(w.startTime <= t && t < w.endTime)) {
            dropReplayed(w);
            continue;
        }
        // An effect that ended by itself has cleared its pointer, yet it is not made a second
        // time, because by then its start is at or before the previous time.
        if (w.startTime <= previous || w.replayedRipple || w.replayedWake || !site || !site->water.hasWater) continue;
        if (w.kind == 1) {
            auto* wake = new vxFlyingSite_wakeParticle(&site->water, this, w.first, w.third);
            site->water.addWakeParticle(wake);
            w.replayedWake = wake;
            // The callback holds the address of this record, so the record must stay where it is
            // in memory until the callback has run or dropReplayed has cleared it.
            wake->cleanUp = [&w] { w.replayedWake = nullptr; };
        } else {
            // The size of the vertical part of the second vector picks the ripple: -150 gives the
            // 2.5 and 0.01 pair, -40 the 1.5 and 0.004 pair. The sign does not matter.
            const bool falling = std::fabs(w.second.y) > 100;
            auto* ripple = new vxFlyingSite_waterRipple(&site->water, this, w.first, falling ? 2.5f : 1.5f,
                                                        falling ? 0.01f : 0.004f);
            // A water without a ripple buffer refuses (and deletes) it.
            if (!site->water.addRipple(ripple)) continue;
            w.replayedRipple = ripple;
            ripple->cleanUp = [&w] { w.replayedRipple = nullptr; };
        }
        // An effect made while playback is paused, as after a seek, starts out frozen but already
        // has the right rate for when it resumes.
        replayedRate(w, &paused, &rate);
    }
    for (vxFlightRecorderParticle& p : particles) {
        bool inside = p.startTime <= t && t < p.endTime;
        if (!inside) {
            if (p.replayed) {
                auto* puff = static_cast<vxModelSmokeParticle*>(p.replayed);
                // The callback is cleared before the puff is marked, so that its later removal
                // from the smoke list does not reach back into this record.
                puff->releaseCallback = nullptr;
                puff->deleted = true;
                p.replayed = nullptr;
            }
            continue;
        }
        if (p.startTime > previous && !p.replayed) {
            const float pos[3] = {p.position.x, p.position.y, p.position.z};
            const float dir[3] = {p.third.x, p.third.y, p.third.z};
            const float vel[3] = {p.velocity.x, p.velocity.y, p.velocity.z};
            auto puff = std::make_unique<vxModelSmokeParticle>(recorder, pos, dir, vel, p.numbers[0], p.numbers[1],
                                                               p.numbers[2], p.numbers[3], p.colour);
            vxModelSmokeParticle* added = vxModelSmokeList::current().add(std::move(puff));
            // The list may answer null instead of taking the puff; the record then stays empty and
            // no callback is set.
            if (added) {
                p.replayed = added;
                vxFlightRecorderParticle* record = &p;
                added->releaseCallback = [record](vxModelSmokeParticle*) { record->replayed = nullptr; };
                if (recorder) added->timeScale = recorder->recordingState == 3 ? 0 : recorder->playbackSpeed;
            }
        }
    }
}

// The gate for all drawing here: a recorder, a current time within the span, loaded resources and
// at least one pose since loading.
simGeometry* vxFlightRecorderModel::_drawnGeometry() const {
    vxFlightRecorder* recorder = g_flightRecorder;
    if (!recorder || !isInSpan(recorder->currentTime) || !resourcesLoaded || !posed) return nullptr;
    return _geometry();
}

// Draws the layers that belong to one pass: 0 for the solid ones, 1 for the see-through ones. The
// pass number is also the value of the blend state.
void vxFlightRecorderModel::_renderNodes(int pass, const simMatrix* extra) {
    simGeometry* geometry = _drawnGeometry();
    simSceneRenderer* r = g_services.sceneRenderer;
    if (!geometry || !r) return;
    const uintptr_t effect = zarnObject::sceneLightingEffect();
    if (!effect) return;
    const uintptr_t schemeTexture = zarnObject::schemeTextureOf(modelSelection.modelName, modelSelection.schemeName);
    const std::string baseTexture = modelSelection.modelName + ".bmp";
    // The played model's states, effect and tint are its own: the scene after it is drawn as
    // it would be without it.
    simRendererStateBlock played;
    r->setState(simSceneRenderer::vertexBuffer, r->getVertexBufferState(*geometry));
    r->setState(simSceneRenderer::depthWrite, 1);
    r->setState(simSceneRenderer::depthFunction, 4);
    r->setState(simSceneRenderer::alphaBlend, pass);
    // The recorder needs no test here, as _drawnGeometry has already answered null without one.
    const simColour& tint = g_flightRecorder->drawnTint();
    for (int n = 0; n < geometry->getNodeCount() && n < int(nodeArray.size()); ++n) {
        simHeirachyNode* node = geometry->getNode(n);
        if (!node || !node->isDrawn()) continue;
        const nodeEntry& e = nodeArray[size_t(n)];
        simMatrix world = extra ? e.matrix * *extra : e.matrix;
        for (int l = 0; l < node->getLayerCount(); ++l) {
            simTextureLayer* layer = node->getLayer(l);
            if (!layer || !layer->material) continue;
            // A layer is solid only if its material is not transparent and the node was recorded
            // fully opaque. A node recorded at alpha 254 therefore moves all its layers to the
            // blended pass, and each layer is drawn in exactly one of the two.
            bool solid = layer->material->transparency <= 0 && e.colour.alpha == 255;
            if (solid != (pass == 0)) continue;
            simColour colour;
            // The node's recorded alpha is scaled by the tint's: a node at 100 under a tint of
            // alpha 255 stays at 100. Red, green and blue are the tint's alone.
            colour.set(int(float(tint.alpha) / 255.0f * float(e.colour.alpha)), tint.red, tint.green, tint.blue);
            r->setWorldTransform(world);
            const auto& names = layer->material->textureNames;
            // The colour scheme replaces only the model's main texture, recognised by its file
            // name. Layers with another first texture pass 0 and keep their own.
            uintptr_t texture = schemeTexture && !names.empty() && names[0] == baseTexture ? schemeTexture : 0;
            layer->render(texture, &colour, effect);
        }
    }
}

// Serves both kinds of shadow: with an effect the layers are rendered through it, and without one
// only their bare ranges are drawn, under the states the caller has set. A flatten matrix, when
// given, is applied after the node's world matrix.
void vxFlightRecorderModel::_renderCasters(const simMatrix* flatten, uintptr_t effect) {
    simGeometry* geometry = _drawnGeometry();
    simSceneRenderer* r = g_services.sceneRenderer;
    if (!geometry || !r) return;
    simRendererStateBlock casting;
    r->setState(simSceneRenderer::vertexBuffer, r->getVertexBufferState(*geometry));
    // The opaque nodes cast, as the scene's casters do; faded ones do not.
    for (int n = 0; n < geometry->getNodeCount() && n < int(nodeArray.size()); ++n) {
        simHeirachyNode* node = geometry->getNode(n);
        const nodeEntry& e = nodeArray[size_t(n)];
        if (!node || !node->isDrawn() || e.colour.alpha != 255) continue;
        r->setWorldTransform(flatten ? e.matrix * *flatten : e.matrix);
        for (int l = 0; l < node->getLayerCount(); ++l) {
            simTextureLayer* layer = node->getLayer(l);
            if (!layer) continue;
            if (effect) layer->render(0, nullptr, effect);
            else
                for (auto& range : layer->ranges) range->renderRange();
        }
    }
}

// Into the shadow map, with the shadow pass's effect, as the model's own extras are drawn there.
void vxFlightRecorderModel::renderOpaque() {
    if (const uintptr_t effect = zarnObject::shadowPassEffect()) _renderCasters(nullptr, effect);
}

// Without a shadow map: the nodes flattened onto the ground plane along the light mark the
// stencil that the scene then darkens.
void vxFlightRecorderModel::renderShadow(const simLight* light) {
    if (!light) return;
    const simVector3 d = light->getDirection();
    // The w of 0 makes the light a direction rather than a point, and the plane is y = 0. With a
    // direction of (1, -1, 0), a point at (0, 2, 0) lands on (2, 0, 0).
    const simMatrix flatten = simMatrixShadow(simVector4(d.x, d.y, d.z, 0), simPlane(0, 1, 0, 0));
    _renderCasters(&flatten, 0);
}

void vxFlightRecorderModel::renderPass1(const simMatrix* extra) { _renderNodes(0, extra); }
void vxFlightRecorderModel::renderPass2(const simMatrix* extra) { _renderNodes(1, extra); }
// The solid layers go first, so that the see-through ones blend over them.
void vxFlightRecorderModel::renderBothPasses() {
    renderPass1(nullptr);
    renderPass2(nullptr);
}
