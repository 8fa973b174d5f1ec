#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <ode/ode.h>

#include "engine/core/simBoundingBox.h"
#include "engine/core/simColour.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simStopwatch.h"
#include "engine/physics/simDynamicMaterial.h"
#include "engine/physics/simDynamicMath.h"
#include "engine/physics/simDynamicReactionObject.h"
#include "engine/render/simWorldQuad.h"

class simVertexBuffer;
class vxStreamer;

// What a streamer needs of the model it hangs from: where the model is and how it is turned,
// its first body (element 0's joint) and its collision group (the elements never collide with
// their own model).
class vxStreamerOwner {
public:
    virtual ~vxStreamerOwner() = default;
    virtual simDynamicMath::vec3 ownerPosition() const = 0;
    // Model-local points to world points.
    virtual simDynamicMath::mat4 ownerWorld() const = 0;
    virtual simDynamicMath::vec3 ownerUp() const = 0;
    virtual float ownerSpeed() const = 0;
    virtual dBodyID ownerBody() const = 0;
    virtual intptr_t ownerGroup() const = 0;
};

// The model-local points a model's geometry gives its three streamers: slot 0 at the left of the
// box at canopy height, slot 1 at the right, slot 2 at the rear at the rear height.
struct vxStreamerAttachment {
    simBoundingBox box;
    float canopyHeight = 0;
    float rearHeight = 0;
    simDynamicMath::vec3 pointOf(int slot) const;
};

// One link of the chain: a small sphere in the physics world on a ball joint to the previous
// link (element 0 to the model), with its positions around each physics step.
class vxStreamerElement : public simDynamicReactionObject {
public:
    vxStreamerElement(vxStreamer* streamer, vxStreamerElement* previous, const simDynamicMath::vec3& point, float width,
                      float fraction);
    ~vxStreamerElement() override;
    simDynamicMaterial* getMaterial(const simDynamicMath::vec3&, dGeomID, dGeomID) override { return &material; }
    simDynamicMath::vec3 bodyPosition() const;
    void destroyJoint();

    vxStreamer* streamer;
    vxStreamerElement* previous;
    dBodyID body = nullptr;
    dGeomID sphere = nullptr;
    dJointID joint = nullptr;
    float width, fraction;
    simDynamicMath::vec3 before, after, render, up;
    simDynamicMaterial material;
    simStopwatch life;
};

// A ribbon of crepe paper trailing from a model: the targets of streamer cutting. A model that
// flies through another model's streamer cuts it; a cut streamer falls free, fades from 3 s to
// 5 s after the cut and is deleted.
class vxStreamer : public simSafeDeleteObject {
public:
    static constexpr float elementLength = 250;
    static constexpr float longest = 3000;  // the options' longest streamer: 12 elements

    vxStreamer(vxStreamerOwner* owner, const vxStreamerAttachment& attachment, const simColour& colour, int slot,
               float elementWidth, float length);
    ~vxStreamer() override;

    void reset();
    void storePositions();
    void storePreviousPositions();
    void simulate();
    // The ribbon through the elements as quads (none with fewer than 4 elements).
    const std::vector<simWorldQuad>& buildMesh();
    // The colour pass: the ribbon lit by the scene's light through "lighting_low.fx", in the
    // streamer's colour (its alpha scaled by the fade after a cut).
    void renderElements(const simMatrix* world);
    // The shadow map: the ribbon drawn with the scene's shadow effect.
    void render();
    void addShadowCasterBounds(std::vector<const simBoundingBox*>& boxes);

    // The fade after a cut: 255 until 3 s, then linearly to 0 at 5 s.
    static int fadeAlpha(double msSinceCut);
    // A length a model script asked for, as a streamer is made of it: at most the options'
    // longest (a script could otherwise fill the world with bodies); nothing for a length that is
    // not a positive number.
    static float cappedLength(float length) { return length > 0 ? std::min(length, longest) : 0.0f; }
    // The element count of a length: one per 250 units.
    static int elementCountOf(float length) { return length > 0 ? int(length / elementLength) : 0; }

    vxStreamerOwner* owner;
    simColour colour;
    simDynamicMath::vec3 attachment;
    float length;
    int elementCount;
    float elementWidth;
    int slot;
    float flutterPhase = 0;
    std::vector<vxStreamerElement*> elements;
    bool meshDirty = true, attached = true;
    simStopwatch meshStopwatch, detachStopwatch;
    std::vector<simWorldQuad> mesh;
    std::vector<simBoundingBox> casterBoxes;
    // The ribbon's vertices (60 per element: ten quads of two triangles), made with the first
    // drawing and filled by each mesh build; how many of them the mesh uses.
    simVertexBuffer* vertexBuffer = nullptr;
    int meshVertices = 0;

private:
    void fillVertexBuffer();
};

// Every streamer, and the hooks that reach them: around the physics step, once a frame, and in
// the drawing passes. A model met by another model's streamer element calls `onCut` with the
// streamer and the cutter's player slot.
class vxStreamerManager {
public:
    // A model that may cut: its slot, where it is, its cut radius and the owner it stands for.
    struct cutter {
        int slot = 0;
        simDynamicMath::vec3 position;
        float radius = 0;
        const vxStreamerOwner* owner = nullptr;
    };

    vxStreamerManager();
    ~vxStreamerManager();
    static vxStreamerManager* current();

    void add(vxStreamer* s) { streamers.push_back(s); }
    void remove(vxStreamer* s);
    void storePositions();
    void storePreviousPositions();
    void simulate();
    void render();
    void renderAll(const simMatrix* world);
    void renderPass(std::vector<const simBoundingBox*>& boxes);
    void removeForModel(const vxStreamerOwner* owner);
    void clear();

    std::vector<vxStreamer*> streamers;
    std::function<std::vector<cutter>()> cutters;
    std::function<void(vxStreamer&, int cutterSlot)> onCut;
    // The share of the next fixed step already waiting (0..1) and whether the simulation stands.
    std::function<double()> stepFraction;
    std::function<bool()> pausedOrHeld;
};
