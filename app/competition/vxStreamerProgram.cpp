/*
 * Connects the streamers to the running program. install puts the create, remove, count and
 * physics-step hooks into the application services, and create makes the manager with its cutting
 * and drawing hooks. Each hook tolerates a missing manager, so the services can stay installed
 * while no manager exists. An owner object per model gives the streamers their view of it, and has
 * to outlive every streamer that points to it.
 */
#include "app/competition/vxStreamerProgram.h"

#include <algorithm>
#include <map>
#include <memory>

#include "app/competition/vxStreamer.h"
#include "app/competition/zarnCompetition.h"
#include "app/core/zarnApplicationServices.h"
#include "app/core/zarnGraphics.h"
#include "app/model/zarnModelHost.h"
#include "app/model/zarnObject.h"
#include "engine/core/simConsole.h"
#include "engine/physics/simDynamicObjectBody.h"
#include "engine/scene/simGeometry.h"

namespace vxStreamerProgram {

namespace {

// A model as its streamers see it.
class modelOwner : public vxStreamerOwner {
public:
    explicit modelOwner(zarnObject* m) : model(m) {}
    simDynamicMath::vec3 ownerPosition() const override { return model->position; }
    // Builds the matrix from the orientation, with the position in the fourth row and the last
    // column set to (0, 0, 0, 1). For an unturned model at (100, 50, 0) the local point (0, 10,
    // -80) becomes (100, 60, -80).
    simDynamicMath::mat4 ownerWorld() const override {
        simDynamicMath::mat4 m = model->orientation;
        m.m[3][0] = model->position.x, m.m[3][1] = model->position.y, m.m[3][2] = model->position.z;
        m.m[0][3] = m.m[1][3] = m.m[2][3] = 0, m.m[3][3] = 1;
        return m;
    }
    simDynamicMath::vec3 ownerUp() const override { return model->upVector; }
    float ownerSpeed() const override { return model->speed; }
    // With no main body this is null, and element 0 is then left without a joint to the model.
    dBodyID ownerBody() const override {
        simDynamicObjectBody* body = model->mainBody();
        return body ? body->getODEBody() : nullptr;
    }
    // The cast to the base class comes first because, with several base classes, a base's address
    // can differ from the object's own.
    intptr_t ownerGroup() const override { return reinterpret_cast<intptr_t>(static_cast<simDynamicObject*>(model)); }
    zarnObject* model;
};

std::unique_ptr<vxStreamerManager> g_manager;
// The streamers hold bare pointers to these owners, so an entry may only go after its streamers
// have been detached or deleted.
std::map<const zarnObject*, std::unique_ptr<modelOwner>> g_owners;

const modelOwner* ownerOf(const zarnObject* model) {
    auto it = g_owners.find(model);
    return it == g_owners.end() ? nullptr : it->second.get();
}

void createFor(zarnObject& model) {
    if (!g_manager) return;
    auto& owner = g_owners[&model];
    // A model that asks again keeps its owner object, so its older streamers stay valid and still
    // count as its own.
    if (!owner) owner = std::make_unique<modelOwner>(&model);
    const vxStreamerAttachment attachment = attachmentOf(model);
    for (int slot = 0; slot < 3; ++slot) {
        const float asked = model.streamers[slot].length, length = vxStreamer::cappedLength(asked);
        // A zero, negative or NaN length means no streamer in this slot. A request for 5000
        // passes, but is cut to 3000 and logged.
        if (!(length > 0)) continue;
        if (length != asked)
            simLogLine("Streamer of " + std::to_string(asked) + " units shortened to " + std::to_string(int(length)));
        // The result isn't kept here because the constructor adds the streamer to the manager's
        // list, and the manager deletes what is still listed.
        new vxStreamer(owner.get(), attachment, model.streamers[slot].colour, slot, 10, length);
    }
}

// Returns -1 when there is no manager, which is distinct from a model with 0 streamers. Cut
// streamers and those queued for deletion aren't counted.
int countFor(const zarnObject& model) {
    if (!g_manager) return -1;
    const modelOwner* owner = ownerOf(&model);
    int count = 0;
    for (const vxStreamer* s : g_manager->streamers)
        if (owner && s->owner == owner && s->attached && !s->isQueued()) ++count;
    return count;
}

void removeFor(zarnObject& model) {
    auto it = g_owners.find(&model);
    if (it == g_owners.end()) return;
    // The streamers have to drop the owner before the next line destroys it.
    if (g_manager) g_manager->removeForModel(it->second.get());
    g_owners.erase(it);
}

std::vector<vxStreamerManager::cutter> cutters() {
    std::vector<vxStreamerManager::cutter> out;
    zarnModelHost& host = zarnModelHost::current();
    for (int slot = 0; slot < 8; ++slot) {
        zarnObject* model = host.getModel(slot);
        if (!model) continue;
        vxStreamerManager::cutter c;
        c.slot = slot;
        c.position = model->position;
        c.radius = cutRadiusOf(*model);
        // Null for a model that never had streamers. An attached streamer made by createFor has a
        // non-null owner, so such a model can still cut it.
        c.owner = ownerOf(model);
        out.push_back(c);
    }
    return out;
}

// The model's cut handler: the streamer falls free and the cutting pilot scores 100; the host
// tells every member. A pure client leaves the scoring to the host.
void onCut(vxStreamer& streamer, int cutterSlot) {
    // Done first and on every machine, because simulate tests attached right after this handler
    // returns. The score below is left out on a pure client.
    streamer.reset();
    zarnCompetition* c = zarnCompetition::current();
    const bool host = g_zarnServices.isSessionHost && g_zarnServices.isSessionHost();
    const bool client = g_zarnServices.isSessionClient && g_zarnServices.isSessionClient();
    if (!c || (client && !host)) return;
    c->addScore(cutterSlot, 100);
    c->sendCompetitionMode();
}

}  // namespace

// Without geometry all values stay zero, so the streamers hang from the model's origin.
vxStreamerAttachment attachmentOf(const zarnObject& model) {
    vxStreamerAttachment a;
    const simGeometry* g = model.geometry;
    if (!g) return a;
    a.box = g->bounds;
    const simHeirachyNode* canopy = g->findNode("__helper_canopy");
    a.canopyHeight = canopy ? zarnObject::getNodeWorldPosition(canopy).y : g->bounds.max.y;
    a.rearHeight = (g->bounds.min.y + g->bounds.max.y) / 2;
    return a;
}

// Bounds 140 wide and 120 long give a radius of 70. Without geometry the radius is 0, and since
// simulate needs a distance below the radius, such a model cuts nothing.
float cutRadiusOf(const zarnObject& model) {
    const simGeometry* g = model.geometry;
    if (!g) return 0;
    const float width = g->bounds.max.x - g->bounds.min.x, length = g->bounds.max.z - g->bounds.min.z;
    return std::max(width, length) / 2;
}

// A second call changes nothing. The manager's stepFraction and pausedOrHeld hooks stay empty, so
// the application's own values are used. Without graphics only the drawing hooks are left out.
void create() {
    if (g_manager) return;
    g_manager = std::make_unique<vxStreamerManager>();
    g_manager->cutters = &cutters;
    g_manager->onCut = &onCut;
    if (!g_zarnGraphics) return;
    zarnGraphics::extraDrawing& x = g_zarnGraphics->extras;
    x.streamers = [](const simMatrix* m) {
        if (g_manager) g_manager->renderAll(m);
    };
    x.streamerShadows = [] {
        if (g_manager) g_manager->render();
    };
    x.streamerCasters = [](std::vector<const simBoundingBox*>& boxes) {
        if (g_manager) g_manager->renderPass(boxes);
    };
}

// The drawing hooks go first, then the manager with its streamers and last the owners they point
// to.
void destroy() {
    if (g_zarnGraphics) {
        zarnGraphics::extraDrawing& x = g_zarnGraphics->extras;
        x.streamers = nullptr;
        x.streamerShadows = nullptr;
        x.streamerCasters = nullptr;
    }
    g_manager.reset();
    g_owners.clear();
}

// The lambdas look up the manager on each call, so this doesn't depend on create having run.
void install() {
    zarnApplicationServices& s = g_zarnServices;
    s.createStreamers = [](zarnObject& model) { createFor(model); };
    s.removeStreamers = [](zarnObject& model) { removeFor(model); };
    s.countStreamers = [](const zarnObject& model) { return countFor(model); };
    s.beforePhysicsStep = [] {
        if (g_manager) g_manager->storePositions();
    };
    s.afterPhysicsStep = [] {
        if (g_manager) g_manager->storePreviousPositions();
    };
}

}  // namespace vxStreamerProgram
