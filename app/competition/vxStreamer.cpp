/*
 * Simulates and draws paper ribbons towed by models. Each ribbon is a chain of small ODE spheres:
 * storePositions and storePreviousPositions record the body positions on either side of a physics
 * step, and simulate blends the two for the frame, joins links, applies drag and looks for cuts.
 * The colour pass turns the blended points into quads in a vertex buffer, which the shadow pass
 * reuses. A cut goes out through the manager's onCut hook, whose handler has to call reset to free
 * the chain. Streamers enter the manager's list on construction and leave it on destruction.
 */
#include "app/competition/vxStreamer.h"

#include <algorithm>
#include <cmath>

#include "app/competition/zarnCompetitionDrawing.h"
#include "engine/core/simApplication.h"
#include "engine/physics/simDynamics.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simGeometryVertex.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/core/simResources.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simShaderEffect.h"

using simDynamicMath::vec3;

namespace {

// Set by the manager's constructor and cleared by its destructor. A streamer also works without a
// manager: it is then in no list, meets no cutters and takes the pause state and step fraction
// from the application.
vxStreamerManager* g_streamerManager = nullptr;
// The ribbon's vertex: position, normal, colour and texture pairs (the geometry vertex).
const uint32_t ribbonFormat = gfxFvf::xyz | gfxFvf::normal | gfxFvf::diffuse | gfxFvf::tex3;

float lengthOf(const vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A vector no longer than 1e-9 becomes (0, 1, 0) instead of dividing by zero. buildMesh needs this
// where two successive centres coincide, as they do while the elements are still bunched at the
// attachment point.
vec3 normalised(const vec3& v) {
    const float l = lengthOf(v);
    return l > 1e-9f ? v * (1.0f / l) : vec3(0, 1, 0);
}

vec3 crossOf(const vec3& a, const vec3& b) {
    return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The manager's hook wins over the application; with neither, the simulation counts as running.
bool pausedOrHeld() {
    vxStreamerManager* m = g_streamerManager;
    if (m && m->pausedOrHeld) return m->pausedOrHeld();
    return g_application && g_application->isPausedOrHeld();
}

// The part of the next fixed step that has already accumulated: at 100 steps a second a step lasts
// 1000 / 100 = 10 ms, so 4 ms waiting gives 0.4. No application or no positive step rate gives 0.
double stepFraction() {
    vxStreamerManager* m = g_streamerManager;
    if (m && m->stepFraction) return m->stepFraction();
    if (!g_application || g_application->getFixedStepRate() <= 0) return 0;
    return g_application->getAccumulatedTime() / (1000.0 / g_application->getFixedStepRate());
}

// Every element's sphere sits in one space of their own inside the world's space, so that the
// world's space holds one more member rather than hundreds: its pairs are tested with every other
// member, and a space that holds the streamers takes part in a pair only when some element may
// touch the other member; its own contents meet in every pass (the world's inner spaces). Inside
// it an element meets the elements of other models' streamers;
// those of its own model share its group, which skips them as it skips the model's own shapes.
// The space lives while some element does.
struct elementSpace {
    dSpaceID space = nullptr;
    dSpaceID parent = nullptr;
    // Counts the live spheres in the space, one per takeElementSpace.
    int users = 0;
};
elementSpace g_elementSpace;

// Pair each call with one sphere, since the sphere's destructor gives the use back. If the
// dynamics now has a different top space, the remembered one belongs to the earlier space, so a
// new one is made under the current parent and the count starts again.
dSpaceID takeElementSpace() {
    dSpaceID parent = g_dynamics->getSpace();
    if (g_elementSpace.users == 0 || g_elementSpace.parent != parent) {
        g_elementSpace.space = dHashSpaceCreate(parent);
        g_elementSpace.parent = parent;
        g_elementSpace.users = 0;
        g_dynamics->innerSpaces.push_back(g_elementSpace.space);
    }
    ++g_elementSpace.users;
    return g_elementSpace.space;
}

// The space leaves the dynamics' list before it is destroyed, so that the list never holds a dead
// ID.
void releaseElementSpace() {
    if (--g_elementSpace.users > 0) return;
    if (g_dynamics) {
        std::vector<dSpaceID>& inner = g_dynamics->innerSpaces;
        inner.erase(std::remove(inner.begin(), inner.end(), g_elementSpace.space), inner.end());
    }
    dSpaceDestroy(g_elementSpace.space);
    g_elementSpace = elementSpace();
}

}  // namespace

// Attachment points

vec3 vxStreamerAttachment::pointOf(int slot) const {
    const vec3 lo(box.min.x, box.min.y, box.min.z), hi(box.max.x, box.max.y, box.max.z);
    switch (slot) {
        case 0: return vec3(lo.x, canopyHeight, 0);
        case 1: return vec3(hi.x, canopyHeight, 0);
        case 2: return vec3(0, rearHeight, lo.z);
        default: return vec3(0, 0, 0);
    }
}

// Elements

vxStreamerElement::vxStreamerElement(vxStreamer* s, vxStreamerElement* prev, const vec3& point, float w, float f)
    : simDynamicReactionObject(s->owner ? s->owner->ownerGroup() : 0, 2, 0),
      streamer(s),
      previous(prev),
      width(prev ? w : 1.0f),
      fraction(f),
      before(point),
      after(point),
      render(point),
      up(s->owner ? s->owner->ownerUp() : vec3(0, 1, 0)),
      material([] {
          // The array is static so that its address stays valid after the constructor, and one
          // pair serves every element.
          static float friction[2] = {0.01f, 0.01f};
          return friction;
      }(), 0, 0.001f, 1.0f, 0) {
    // Without dynamics the element has no body and no sphere. bodyPosition then returns render, so
    // the element just stays at its starting point.
    if (g_dynamics) {
        body = dBodyCreate(g_dynamics->getWorld());
        dBodySetPosition(body, point.x, point.y, point.z);
        dBodySetGravityMode(body, 1);
        dMass mass;
        // Mass 0.005 with a moment of inertia of 100 about each axis. A solid sphere of that mass
        // and radius 10 would have 0.4 * 0.005 * 100 = 0.2, so the links are easy to push but very
        // hard to spin, and joint forces hardly turn them.
        dMassSetParameters(&mass, 0.005, 0, 0, 0, 100, 100, 100, 0, 0, 0);
        dBodySetMass(body, &mass);
        // The sphere sits on the body's origin.
        sphere = dCreateSphere(takeElementSpace(), 10);
        // Lets collision code get from the sphere back to this element.
        dGeomSetData(sphere, this);
        dGeomSetBody(sphere, body);
        // Only element 0 is joined here, to the model's body. The later elements start at the same
        // point and get their joints in simulate, once they have drawn apart.
        if (!prev && s->owner && s->owner->ownerBody()) {
            joint = dJointCreateBall(g_dynamics->getWorld(), nullptr);
            dJointAttach(joint, s->owner->ownerBody(), body);
            // The anchor is set after the attach because ODE stores it relative to the bodies the
            // joint holds at that moment.
            dJointSetBallAnchor(joint, point.x, point.y, point.z);
        }
    }
    life.start();
}

// The sphere goes before its space is released: destroying an ODE space also destroys the geoms
// still in it, and the sphere would then be destroyed twice. A sphere in a space that has since
// been replaced must not lower the new space's count, hence the comparison.
vxStreamerElement::~vxStreamerElement() {
    destroyJoint();
    if (sphere) {
        dSpaceID space = dGeomGetSpace(sphere);
        dGeomDestroy(sphere);
        if (space && space == g_elementSpace.space) releaseElementSpace();
    }
    if (body) dBodyDestroy(body);
}

void vxStreamerElement::destroyJoint() {
    if (joint) dJointDestroy(joint);
    joint = nullptr;
}

vec3 vxStreamerElement::bodyPosition() const {
    if (!body) return render;
    const dReal* p = dBodyGetPosition(body);
    return vec3(float(p[0]), float(p[1]), float(p[2]));
}

// Streamers

vxStreamer::vxStreamer(vxStreamerOwner* o, const vxStreamerAttachment& a, const simColour& c, int s, float w,
                       float l)
    : owner(o), colour(c), attachment(a.pointOf(s)), length(l), elementCount(elementCountOf(l)), elementWidth(w), slot(s) {
    meshStopwatch.start();
    // Without an owner the attachment is taken as a world point.
    const vec3 point = owner ? simDynamicMath::transformPoint(attachment, owner->ownerWorld()) : attachment;
    // The elements all start at one point, and the chain pays out as the model moves away. The
    // elements read the owner from this half-built streamer, so the owner has to be initialised
    // before this loop. A length under 250 gives no elements at all.
    for (int i = 0; i < elementCount; ++i)
        elements.push_back(new vxStreamerElement(this, i ? elements.back() : nullptr, point, elementWidth,
                                                 float(i) / float(elementCount)));
    if (g_streamerManager) g_streamerManager->add(this);
}

// The streamer removes itself from the manager's list, so it can be deleted directly as well as
// through safeDelete.
vxStreamer::~vxStreamer() {
    delete vertexBuffer;
    vertexBuffer = nullptr;
    // The last element first: each joint goes before the body it holds.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) delete *it;
    elements.clear();
    if (g_streamerManager) g_streamerManager->remove(this);
}

// Frees the chain after a cut by releasing only its head; the joints between the links stay. The
// stopwatch started here drives both the fade and the deletion in simulate, so a second call would
// start them over.
void vxStreamer::reset() {
    attached = false;
    if (!elements.empty()) elements[0]->destroyJoint();
    detachStopwatch.start();
}

// Called before the physics step: records where the step starts.
void vxStreamer::storePositions() {
    if (isQueued()) return;
    for (vxStreamerElement* e : elements) e->before = e->bodyPosition();
}

// Despite its name this records the positions after the step, the far end of the blend in
// simulate.
void vxStreamer::storePreviousPositions() {
    if (isQueued()) return;
    for (vxStreamerElement* e : elements) e->after = e->bodyPosition();
}

// At 3000 ms the result is still 255, at 4000 ms it is int(127.5) = 127 and from 5000 ms on it is
// 0. The negated test also sends NaN to 255.
int vxStreamer::fadeAlpha(double t) {
    if (!(t > 3000)) return 255;
    return std::max(0, int(255.0 - (t - 3000.0) / 2000.0 * 255.0));
}

// Runs once a frame, not once a physics step. While the simulation stands, the positions are still
// blended and links may still be joined, but drag, twist and cutting stop.
void vxStreamer::simulate() {
    if (isQueued()) return;
    const float alpha = float(std::min(1.0, std::max(0.0, stepFraction())));
    const bool standing = pausedOrHeld();
    // The spacing at which two neighbours are joined: 3000 units over 12 elements gives 250, while
    // 2900 over 11 gives about 264, because the element count is rounded down.
    const float link = elementCount > 0 ? length / float(elementCount) : 0;
    std::vector<vxStreamerManager::cutter> cutters;
    if (attached && !standing && g_streamerManager && g_streamerManager->cutters) cutters = g_streamerManager->cutters();
    for (vxStreamerElement* e : elements) {
        // With 100 before the step, 110 after it and a fraction of 0.4 the element is drawn at
        // 104. This keeps the motion smooth when frames and physics steps don't coincide.
        e->render = e->before + (e->after - e->before) * alpha;
        if (attached && e->previous && !e->joint && g_dynamics &&
            lengthOf(e->render - e->previous->render) >= link) {
            e->joint = dJointCreateBall(g_dynamics->getWorld(), nullptr);
            dJointAttach(e->joint, e->previous->body, e->body);
            const vec3& p = e->previous->render;
            // The pivot is the previous element's drawn position, so this element swings around it
            // at the distance it had when it was joined.
            dJointSetBallAnchor(e->joint, p.x, p.y, p.z);
            // ERP 0.05 corrects only a twentieth of the joint's error per step and CFM 0.1 lets it
            // give, so the chain stretches softly instead of jerking.
            dJointSetBallParam(e->joint, dParamERP, 0.05);
            dJointSetBallParam(e->joint, dParamCFM, 0.1);
        }
        if (standing) continue;
        if (e->body) {
            const dReal* v = dBodyGetLinearVel(e->body);
            // Drag against the velocity. ODE gathers the force until the next step; at mass 0.005
            // it amounts to a deceleration of ten times the speed.
            dBodyAddForce(e->body, -0.05 * v[0], -0.05 * v[1], -0.05 * v[2]);
        }
        // Each element turns a tenth of the way towards its predecessor's up vector per frame, so
        // a roll of the model travels down the ribbon with a growing delay.
        if (e->previous) e->up = normalised(e->up + (e->previous->up - e->up) * 0.1f);
        else if (owner) e->up = owner->ownerUp();
        // An element can't be cut in its first 2 s, while the chain is still paying out.
        if (!attached || e->life.getElapsed() <= 2000) continue;
        for (const auto& c : cutters) {
            if (c.owner == owner || lengthOf(c.position - e->render) >= c.radius) continue;
            // The handler is expected to call reset, which clears attached and ends the loop
            // below. If it doesn't, the streamer stays whole and is reported again for the next
            // element in reach.
            if (g_streamerManager->onCut) g_streamerManager->onCut(*this, c.slot);
            break;
        }
        if (!attached) break;  // cut: the chain is free now
    }
    meshDirty = true;
    // Matches fadeAlpha, which reaches 0 at 5000 ms, so the ribbon is already invisible when it
    // goes.
    if (!attached && detachStopwatch.getElapsed() >= 5000) safeDelete();
}

// Runs a smooth curve through the elements and sweeps a cross line along it, joining each line to
// the one before as a quad. Twelve elements give 11 segments of 10 lines, so 110 lines and 109
// quads, or 654 vertices, which fits the 720 the buffer holds.
const std::vector<simWorldQuad>& vxStreamer::buildMesh() {
    meshDirty = false;
    const float speed = owner && attached ? owner->ownerSpeed() : 0.0f;
    // The flutter advances with time multiplied by speed, so a faster model's ribbon ripples
    // faster and a cut one keeps its shape. The stopwatch is restarted even during a pause, or the
    // paused time would be added in one jump afterwards.
    if (!pausedOrHeld()) flutterPhase += float(meshStopwatch.getElapsed()) * speed;
    meshStopwatch.start();
    mesh.clear();
    if (elementCount < 4) return mesh;
    const uint32_t white = 0xFFFFFFFFu;
    vec3 previousCentre(0, 0, 0), previousLeft, previousRight;
    bool havePrevious = false;
    const int n = int(elements.size());
    for (int h = 0; h + 1 < n; ++h) {
        const vec3 p0 = elements[size_t(h)]->render, p1 = elements[size_t(h + 1)]->render;
        // Each tangent is half the span between an element's two neighbours, so adjoining segments
        // meet without a kink. The model's position stands in for the neighbour before element 0,
        // and the last element gets a zero tangent.
        const vec3 back = h == 0 ? (owner ? owner->ownerPosition() : p0) : elements[size_t(h - 1)]->render;
        const vec3 t0 = (p1 - back) * 0.5f;
        const vec3 t1 = h + 2 < n ? (elements[size_t(h + 2)]->render - p0) * 0.5f : vec3(0, 0, 0);
        for (int k = 0; k < 10; ++k) {
            const float f = float(k) / 10.0f;
            const vec3 centre = simVec3Hermite(p0, t0, p1, t1, f);
            const vec3 up = normalised(elements[size_t(h)]->up + (elements[size_t(h + 1)]->up - elements[size_t(h)]->up) * f);
            const vec3 direction = normalised(centre - previousCentre);
            const vec3 side = crossOf(up, direction);
            const float u = float(10 * h + k) / float(elementCount * 10);
            // u runs from 0 at the model towards 1 at the tail, so the sideways swing grows from
            // nothing to nearly 15 units. At length 3000 the sine's argument covers about 27
            // radians along the ribbon, a little over four waves.
            const vec3 moved = centre + side * (std::sin(length * u * 0.01f + flutterPhase * 0.00001f) * 15.0f * u);
            // Element 0 has width 1 and the others the full width, so the ribbon widens over its
            // first segment: with a width of 10, half way along it the half-width is 5.5.
            const float half = (1 - f) * elements[size_t(h)]->width + f * elements[size_t(h + 1)]->width;
            const vec3 left = moved - side * half, right = moved + side * half;
            if (havePrevious) {
                simWorldQuad q;
                q.corners[0] = previousLeft, q.corners[1] = previousRight, q.corners[2] = right, q.corners[3] = left;
                for (int i = 0; i < 4; ++i) q.normals[i] = up;
                q.uv[0] = simVector2(0, 0), q.uv[1] = simVector2(0, 1), q.uv[2] = simVector2(0, 1), q.uv[3] = simVector2(0, 0);
                q.colour = white;
                mesh.push_back(q);
            }
            previousCentre = centre, previousLeft = left, previousRight = right, havePrevious = true;
        }
    }
    return mesh;
}

// meshVertices is cleared first, so that both passes skip the ribbon if the buffer can't be
// locked.
void vxStreamer::fillVertexBuffer() {
    meshVertices = 0;
    if (!vertexBuffer || mesh.empty()) return;
    // Rounded down to whole quads of six vertices, so a mesh larger than the buffer loses its tail
    // instead of writing past the end.
    const int count = std::min(int(mesh.size()) * 6, vertexBuffer->getVertexCount() / 6 * 6);
    auto* v = static_cast<simGeometryVertex*>(vertexBuffer->lock(1, 0, count));
    if (!v) {
        if (vertexBuffer->isLocked()) vertexBuffer->unlock();
        return;
    }
    for (int i = 0; i < count / 6; ++i) {
        const simWorldQuad& q = mesh[size_t(i)];
        simGeometryVertex c[4] = {};
        for (int k = 0; k < 4; ++k) {
            c[k].x = q.corners[k].x, c[k].y = q.corners[k].y, c[k].z = q.corners[k].z;
            c[k].nx = q.normals[k].x, c[k].ny = q.normals[k].y, c[k].nz = q.normals[k].z;
            c[k].colour = q.colour;
            c[k].u0 = q.uv[k].x, c[k].v0 = q.uv[k].y;
        }
        simGeometryVertex* o = v + i * 6;
        // Corners 0, 1, 2 and 0, 2, 3 make the two triangles of the quad.
        o[0] = c[0], o[1] = c[1], o[2] = c[2], o[3] = c[0], o[4] = c[2], o[5] = c[3];
    }
    vertexBuffer->unlock();
    meshVertices = count;
}

namespace {

// Gives null for an empty name, a missing resource, one of another type or an effect that hasn't
// compiled; the callers then draw nothing.
simShaderEffect* compiledEffect(const std::string& name) {
    auto* effect = g_resources && !name.empty() ? dynamic_cast<simShaderEffect*>(g_resources->getResource(name, false))
                                                : nullptr;
    return effect && effect->hasCompiledEffect() ? effect : nullptr;
}

// The caller has to apply the effect's renderer state first. The call to end comes after the last
// pass, even when there were none.
void drawTriangles(simShaderEffect* effect, simVertexBuffer* buffer, int vertices, int passes) {
    passes = std::min(passes, effect->getPassCount());
    for (int pass = 0; pass < passes; ++pass) {
        effect->beginPass(pass);
        buffer->render(4, true, vertices / 3, 0);
        effect->endPass();
    }
    effect->end();
}

}  // namespace

void vxStreamer::renderElements(const simMatrix* world) {
    if (isQueued()) return;
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state || elementCount < 4) return;
    // The buffer can only be made once there is a device. The mesh is marked dirty with it, so
    // that the new buffer is filled before it is drawn.
    if (!vertexBuffer && r->getDevice()) {
        vertexBuffer = new simVertexBuffer(elementCount * 60, int(sizeof(simGeometryVertex)), ribbonFormat, true, false,
                                           true);
        meshDirty = true;
    }
    if (meshDirty) {
        buildMesh();
        fillVertexBuffer();
    }
    simShaderEffect* lighting = compiledEffect("lighting_low.fx");
    if (!vertexBuffer || meshVertices == 0 || !lighting) return;
    const simMatrix identity;
    r->setTransform(simTransform_world, world ? world : &identity);
    const int a = attached ? 255 : fadeAlpha(detachStopwatch.getElapsed());
    r->state->setState(simRenderState_texture0, zarnCompetitionDrawing::texture("white.bmp"));
    r->state->setState(simRenderState_texture1, static_cast<const simTextureBinding*>(nullptr));
    r->state->setState(simRenderState_backfaceCullMode, 0);
    // Blending is switched on only once the fade has begun, and off again after the draw.
    r->state->setState(simRenderState_alphaBlend, a < 255 ? 1 : 0);
    lighting->applyRendererState();
    // The ribbon is plain paper: white under the light, painted by the colour multiplier. The
    // material values are set here so that no other surface drawn before lends it its own.
    lighting->setVector("g_currentMaterial_diffuse", simVector4(1, 1, 1, 1));
    lighting->setVector("g_currentMaterial_ambient", simVector4(1, 1, 1, 1));
    lighting->setVector("g_currentMaterial_emissive", simVector4(0, 0, 0, 1));
    lighting->setFloat("g_currentMaterial_transparency", 1);
    lighting->setFloat("g_currentMaterial_reflectivity", 0);
    lighting->setVector("gColourMultiplier",
                        simVector4(float(colour.red & 255) / 255.0f, float(colour.green & 255) / 255.0f,
                                   float(colour.blue & 255) / 255.0f,
                                   float(colour.alpha & 255) / 255.0f * float(a) / 255.0f));
    drawTriangles(lighting, vertexBuffer, meshVertices, 1);
    // Other surfaces may use the same effect, so the multiplier goes back to white or they would
    // take on this streamer's colour.
    lighting->setVector("gColourMultiplier", simVector4(1, 1, 1, 1));
    r->state->setState(simRenderState_alphaBlend, 0);
}

// Draws what the last colour pass left in the buffer and never rebuilds the mesh, so a streamer
// casts no shadow until renderElements has run once.
void vxStreamer::render() {
    if (isQueued() || elementCount < 4 || !vertexBuffer || meshVertices == 0) return;
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    simShaderEffect* shadow = g_scene ? compiledEffect(g_scene->shadower.shadowEffect) : nullptr;
    if (!r || !r->state || !shadow) return;
    const simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    r->state->setState(simRenderState_texture0, static_cast<const simTextureBinding*>(nullptr));
    r->state->setState(simRenderState_texture1, static_cast<const simTextureBinding*>(nullptr));
    r->state->setState(simRenderState_backfaceCullMode, 0);
    r->state->setState(simRenderState_alphaBlend, 0);
    shadow->applyRendererState();
    drawTriangles(shadow, vertexBuffer, meshVertices, shadow->getPassCount());
}

void vxStreamer::addShadowCasterBounds(std::vector<const simBoundingBox*>& boxes) {
    casterBoxes.clear();
    for (vxStreamerElement* e : elements) {
        simBoundingBox b;
        b.setFromCentre(e->render, simVector3(100, 100, 100));
        casterBoxes.push_back(b);
    }
    // A second loop, because casterBoxes may move its storage while it grows. The pointers handed
    // out stay valid until the next call or the streamer's end.
    for (const simBoundingBox& b : casterBoxes) boxes.push_back(&b);
}

// The manager

vxStreamerManager::vxStreamerManager() { g_streamerManager = this; }

vxStreamerManager::~vxStreamerManager() {
    // Streamers still listed go with the manager, while the physics world they live in exists
    // (a queued one leaves the application's deletion queue as it goes).
    std::vector<vxStreamer*> left;
    // The list is taken away and the global pointer cleared before any deletion, so that the
    // streamers' destructors don't call remove on a manager that is going.
    left.swap(streamers);
    if (g_streamerManager == this) g_streamerManager = nullptr;
    for (vxStreamer* s : left) delete s;
}

vxStreamerManager* vxStreamerManager::current() { return g_streamerManager; }

void vxStreamerManager::remove(vxStreamer* s) { streamers.erase(std::remove(streamers.begin(), streamers.end(), s), streamers.end()); }

// The copy keeps the loop valid if a streamer enters or leaves the list during the walk.
void vxStreamerManager::storePositions() {
    for (vxStreamer* s : std::vector<vxStreamer*>(streamers)) s->storePositions();
}

void vxStreamerManager::storePreviousPositions() {
    for (vxStreamer* s : std::vector<vxStreamer*>(streamers)) s->storePreviousPositions();
}

void vxStreamerManager::simulate() {
    for (vxStreamer* s : std::vector<vxStreamer*>(streamers)) s->simulate();
}

void vxStreamerManager::render() {
    for (vxStreamer* s : streamers) s->render();
}

void vxStreamerManager::renderAll(const simMatrix* world) {
    for (vxStreamer* s : streamers) s->renderElements(world);
}

void vxStreamerManager::renderPass(std::vector<const simBoundingBox*>& boxes) {
    for (vxStreamer* s : streamers)
        if (!s->isQueued()) s->addShadowCasterBounds(boxes);
}

void vxStreamerManager::removeForModel(const vxStreamerOwner* o) {
    for (vxStreamer* s : std::vector<vxStreamer*>(streamers))
        if (s->owner == o) {
            // Element 0's joint holds the model's body, which goes with the model.
            if (!s->elements.empty()) s->elements[0]->destroyJoint();
            // The owner may be destroyed right after this call while the streamer is still queued
            // for deletion, so the pointer must not survive.
            s->owner = nullptr;
            s->attached = false;
            s->safeDelete();
        }
}

void vxStreamerManager::clear() {
    for (vxStreamer* s : std::vector<vxStreamer*>(streamers)) s->safeDelete();
}
