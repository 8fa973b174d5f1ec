#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/core/zarnCameraTrackingTarget.h"
#include "app/model/zarnModelSelection.h"
#include "app/recorder/vxFlightRecorderFrame.h"
#include "engine/core/simBoundingBox.h"
#include "engine/sound/simSoundHandle.h"

class simGeometry;
class simLight;
class zarnObject;

// One model of a recording: bound to a live model while recording, it takes a frame of it at
// every recording step; in playback it interpolates its frames, poses and draws the model's
// geometry tinted with the playback colour, and is the camera's and the instruments' source.
class vxFlightRecorderModel : public zarnCameraTrackingTarget {
public:
    // One pose per geometry node.
    struct nodeEntry {
        simMatrix matrix;
        simColour colour;
    };

    vxFlightRecorderModel();
    ~vxFlightRecorderModel() override;

    simVector3 getPosition() override { return currentState.position; }
    simVector3 getVelocity() override { return currentState.velocity; }

    // Binds the live model: false without a model or geometry.
    bool attach(zarnObject* model);
    // Takes a frame of the live model at time (ms); logs and drops it without a live model.
    bool recordFrame(float time);
    // The recording ends at time (ms); re-created effects go.
    void endRecording(float time, bool playing);
    // One playback step at time t (ms).
    void updatePlayback(float t);
    void pausePlayback();
    void resumePlayback();
    void setPlaybackSpeed(float factor);
    void loadResources();
    void _unloadResources();

    // The index i of the frame pair (i, i + 1) that brackets t (time i <= t < time i + 1); -1
    // when none does. Binary search: the frames are in time order.
    int findFrame(float t) const;
    // The interpolated node poses between frames a and b at fraction f for a geometry of
    // nodeCount nodes whose kinds are given (kinds 3, 4 and 5 are not posed): the smaller of the
    // geometry's and the frame's node counts is posed, the other entries stay as they are.
    static void poseNodes(const vxFlightRecorderFrame_modelState& a, const vxFlightRecorderFrame_modelState& b,
                          float f, const std::vector<uint32_t>& kinds, std::vector<nodeEntry>& out);
    // The volume and pitch (percent) of the j-th sound between two frames; the volume is halved
    // while a commentary plays over the recording. False when frame a has no j-th sound.
    static bool mixSound(const vxFlightRecorderFrame_modelState& a, const vxFlightRecorderFrame_modelState& b,
                         size_t j, float f, bool commentary, float& volume, float& pitch);
    // The interpolated object state between two frames.
    static vxFlightRecorderFrame_objectState mixState(const vxFlightRecorderFrame_modelState& a,
                                                      const vxFlightRecorderFrame_modelState& b, float f);

    // Drawing, while the recorder time lies in the model's span and it is posed: its shadow
    // (into the shadow map, or flattened along the light without one) and its two passes.
    void renderOpaque();
    void renderShadow(const simLight* light);
    void renderPass1(const simMatrix* extra);
    void renderPass2(const simMatrix* extra);
    void renderBothPasses();

    zarnModelSelection getModelSelection() const { return modelSelection; }
    // "model (variant, scheme)" for messages.
    std::string getDisplayText() const;
    bool isInSpan(float t) const { return startTime <= t && t < endTime; }

    std::vector<simBoundingBox> nodeBounds;
    zarnObject* liveModel = nullptr;
    zarnModelSelection modelSelection;
    int32_t modelKind = 0;
    std::string geometryName;
    std::vector<std::string> soundNames;
    float startTime = 0, endTime = 0;
    float geometryScale = 1;
    std::vector<vxFlightRecorderFrame_modelState> frames;
    std::vector<vxFlightRecorderParticle> particles;
    std::vector<vxFlightRecorderWaterEffect> waterEffects;
    std::vector<nodeEntry> nodeArray;
    // The looping playback instances, one per entry of soundNames; the handle of a sound that is
    // not installed stays empty.
    std::vector<std::unique_ptr<simSoundHandle>> soundInstances;
    vxFlightRecorderFrame_objectState currentState;
    bool recording = false, resourcesLoaded = false, posed = false;
    // A sound or the colour scheme of the recording was found missing and the pilot told (once).
    bool missingReported = false;

private:
    // The geometry while the model is drawn: the recorder's time inside its span, resources
    // loaded and posed; null otherwise.
    simGeometry* _drawnGeometry() const;
    void _renderNodes(int pass, const simMatrix* extra);
    // The opaque nodes as shadow casters: with the effect into the shadow map, or without one,
    // each matrix followed by flatten, into the stencil of the planar shadows.
    void _renderCasters(const simMatrix* flatten, uintptr_t effect);
    simGeometry* _geometry() const;
    void _replayEffects(float t, float previous);
};
