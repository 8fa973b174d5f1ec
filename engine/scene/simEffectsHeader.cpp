/*
 * Groups live particles into containers and draws them through one shared vertex buffer. In
 * render, each container with particles and a current texture fills that buffer from its start
 * through writeParticle, is drawn, and then gives the buffer up to the next container. Vertex
 * fields that stay the same are written once by setCapacity, so writeParticle touches only
 * position, normal, colour and size. A container without an effect of its own gets a standard one
 * chosen by its planar and motion blur flags.
 */
#include "engine/scene/simEffectsHeader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/simApplication.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simParticle.h"
#include "engine/scene/simParticleContainer.h"
#include "engine/scene/simParticleScriptFunctions.h"
#include "engine/scene/simParticleType.h"
#include "engine/scene/simParticleVertex.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simStreamerContainer.h"
#include "engine/scene/simTexture.h"

namespace {

constexpr uint32_t particleVertexFormat = 850;  // position, normal, colour, three texture pairs

// Truncates toward zero and clamps to 0..255, so 191.25 gives 191. The negated comparison also
// sends NaN to 0, which a plain v <= 0 test would let through to the cast.
uint8_t toByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v);
}

// Each channel is clamped before it is shifted, so none can spill into its neighbour: (255, 255,
// 0, 0) gives 0xFFFF0000.
uint32_t argb(float a, float r, float g, float b) {
    return (uint32_t(toByte(a)) << 24) | (uint32_t(toByte(r)) << 16) | (uint32_t(toByte(g)) << 8) | toByte(b);
}

}  // namespace

// The container without a texture must be the first one pushed, because findContainer answers a
// null texture with the front of the list. The pass skips it for having no texture.
simEffectsHeader::simEffectsHeader() {
    if (g_resources) g_resources->setCurrentCollection("system");
    setCapacity(1000);
    particleMaterial = new simMaterial();
    particleMaterial->diffuse.set(255, 255, 255, 255);
    particleMaterial->ambient.set(255, 0, 0, 0);
    particleMaterial->specular.set(255, 255, 255, 255);
    particleMaterial->eccentricity = 0.1f;
    particleMaterial->reflectivity = 0.1f;
    // Called after the colours are set, so that what it derives comes from the final values.
    particleMaterial->updateColourFloats();
    containers.push_back(new simParticleContainer(this, nullptr, nullptr, false, false, false));
    streamerContainers.push_back(new simStreamerContainer(nullptr));
    registerParticleScriptFunctions();
}

simEffectsHeader::~simEffectsHeader() {
    if (g_console) g_console->print("[~simEffectsHeader-");
    // A container removes itself from the list when deleted.
    while (!containers.empty()) delete containers.back();
    // This loop walks the list itself, unlike the one above, so deleting a streamer container must
    // not change streamerContainers.
    for (simStreamerContainer* s : streamerContainers) delete s;
    streamerContainers.clear();
    delete vertexBuffer;
    vertexBuffer = nullptr;
    delete particleMaterial;
    particleMaterial = nullptr;
    if (g_console) g_console->print("~simEffectsHeader]");
}

// The old buffer goes first, whatever n is. A negative n counts as 0. Without a renderer the
// capacity is stored but no buffer exists, and render then skips each container until setCapacity
// is called again with a renderer present.
void simEffectsHeader::setCapacity(int n) {
    delete vertexBuffer;
    vertexBuffer = nullptr;
    capacity = n < 0 ? 0 : n;
    if (capacity == 0 || !currentRenderer()) return;
    // Six vertices per particle plus one spare slot: a capacity of 1000 gives 6006 vertices, which
    // render counts as 1001 slots.
    int vertices = capacity * 6 + 6;
    vertexBuffer = new simVertexBuffer(vertices, sizeof(simParticleVertex), particleVertexFormat, true, false, true);
    auto* data = static_cast<simParticleVertex*>(vertexBuffer->lock(1, 0, vertices));
    if (data) {
        // Locked memory holds no objects yet, so each vertex is constructed in place. The corner
        // number j % 6 is stored here only; writeParticle must leave it alone.
        for (int j = 0; j < vertices; ++j) new (&data[j]) simParticleVertex(simVector3(0, 0, 0), j % 6, 0xFFFFFFFFu, 0);
    }
    vertexBuffer->unlock();
}

// The effect is compared by pointer. Since planar is not part of the match, a request may get a
// container whose planar flag differs from the one asked for.
simParticleContainer* simEffectsHeader::findContainer(simTexture* texture, simShaderEffect* effect, bool glow,
                                                      bool motionBlur, bool planar) {
    if (!texture) return containers.empty() ? nullptr : containers.front();
    for (simParticleContainer* c : containers)
        if (c->holdsTexture(texture) && c->effect == effect && c->glow == glow && c->motionBlur == motionBlur) return c;
    containers.push_back(new simParticleContainer(this, texture, effect, glow, motionBlur, planar));
    return containers.back();
}

// Each container adds to out in turn; the vector is not cleared here, so a caller wanting only
// this result passes an empty one.
void simEffectsHeader::getParticlesOfType(const simParticleType* type, std::vector<simParticle*>& out) const {
    for (simParticleContainer* c : containers) c->getParticlesOfType(type, out);
}

// Evaluates the keyframes at the particle's age, then fills slot index with six vertices. A
// particle without a type or keyframes returns false before index moves, so skipped particles
// leave no hole in the buffer. It also changes the particle: size, colour, drawPosition and
// sometimes velocity.
bool simEffectsHeader::writeParticle(simParticle& p, bool planar, float fixedStepRate, void* vertices, int& index) {
    const simParticleType* type = p.type;
    if (!type || type->frames.empty()) return false;
    const auto& frames = type->frames;
    uint32_t colour = 0;
    float alpha = 0;
    if (frames.size() == 1) {
        const simParticleFrame& f = frames[0];
        colour = argb(f.alpha, f.red, f.green, f.blue);
        alpha = f.alpha;
        p.size = f.size;
    } else {
        // Looks for the pair of keyframes with a.time <= age < b.time. An age outside them all
        // finds none: the colour stays 0, p.size keeps its last value, and the vertices are still
        // written.
        size_t i = 0;
        bool found = false;
        for (; i + 1 < frames.size(); ++i)
            if (frames[i].time <= p.age && p.age < frames[i + 1].time) {
                found = true;
                break;
            }
        if (found) {
            const simParticleFrame& a = frames[i];
            const simParticleFrame& b = frames[i + 1];
            // The search guarantees b.time > a.time, so this cannot divide by zero. With times 0
            // and 2 and an age of 0.5, f is 0.25, and an alpha going from 255 to 0 becomes 191.25.
            // The clamp below keeps at least 1% of either keyframe in the mix.
            float f = (p.age - a.time) / (b.time - a.time);
            f = std::min(0.99f, std::max(0.01f, f));
            alpha = a.alpha * (1 - f) + b.alpha * f;
            colour = argb(alpha, a.red * (1 - f) + b.red * f, a.green * (1 - f) + b.green * f,
                          a.blue * (1 - f) + b.blue * f);
            p.size = a.size * (1 - f) + b.size * f;
        }
    }
    // Red, green and blue come from the particle, while alpha still follows the keyframes: 191.25
    // becomes 191, and with an alphaFactor of 0.5 the result is 95.
    if (p.useOwnColour) {
        p.ownColour.alpha = static_cast<int>(p.alphaFactor * static_cast<float>(toByte(alpha)));
        p.ownColour.alpha = std::min(255, std::max(0, p.ownColour.alpha));
        colour = p.ownColour.toD3DColor();
    }
    p.colour = colour;
    // The multiplier is applied to a local copy, so p.size stays the keyframe value and the factor
    // does not build up from frame to frame.
    float size = p.size;
    if (p.useSizeMultiplier) size *= p.sizeMultiplier;
    p.drawPosition = p.position;
    float rate = fixedStepRate > 0 ? fixedStepRate : 100.0f;
    bool motionBlur = type->motionBlur;
    simVector3 positions[6];
    simVector3 streak(0, 0, 0);
    if (!planar) {
        if (p.clampAtFloor && p.drawPosition.y - size * 0.5f < p.floorHeight) {
            // Shrinks the particle until its lower edge meets the floor: at height 0.3 over a
            // floor at 0, a size of 1 becomes 0.6. A falling particle also gets a small upward
            // velocity, set before the streak below is computed from it.
            size = 2 * std::fabs(p.drawPosition.y - p.floorHeight);
            if (p.velocity.y < 0) p.velocity.y = 0.03f;
        }
        // The streak grows as the step rate falls: the velocity is multiplied by 60 at a rate of
        // 100 and by 120 at a rate of 50. All six vertices share one point, half a streak behind
        // the particle.
        streak = (p.useSecondVelocity ? p.secondVelocity : p.velocity) * (60.0f / (rate / 100.0f));
        for (auto& at : positions) at = p.drawPosition - streak * 0.5f;
        // A motion blurred particle that hardly moves gets a tiny upward streak, so its direction
        // is never zero. This comes after the positions are set, so it does not shift them.
        if (motionBlur && simVec3LengthSq(streak) < 0.000001f) streak = simVector3(0, 0.001f, 0);
    } else if (!motionBlur) {
        const simVector3& c = p.position;
        // Two triangles lying flat in the x-z plane, built here in world space. Size is the half
        // side: a size of 2 spans 4 units.
        positions[0] = {c.x - size, c.y, c.z - size};
        positions[1] = {c.x + size, c.y, c.z - size};
        positions[2] = {c.x + size, c.y, c.z + size};
        positions[3] = {c.x - size, c.y, c.z - size};
        positions[4] = {c.x + size, c.y, c.z + size};
        positions[5] = {c.x - size, c.y, c.z + size};
    } else {
        streak = p.velocity * (2000.0f / (rate / 100.0f));
        for (auto& at : positions) at = p.position - streak * 0.5f;
    }
    // For motion blur the normal field carries the streak instead of a surface normal; otherwise
    // it is zero.
    simVector3 normal = motionBlur ? streak : simVector3(0, 0, 0);
    // Slots are six vertices wide, so index 2 writes vertices 12 to 17.
    auto* v = static_cast<simParticleVertex*>(vertices) + static_cast<size_t>(index) * 6;
    for (int k = 0; k < 6; ++k) {
        v[k].x = positions[k].x;
        v[k].y = positions[k].y;
        v[k].z = positions[k].z;
        v[k].nx = normal.x;
        v[k].ny = normal.y;
        v[k].nz = normal.z;
        v[k].colour = colour;
        v[k].u2 = size;
    }
    ++index;
    return true;
}

// The second lookup is what yields the loaded effect, so a failed load, or a resource of another
// type under that name, gives null and the caller draws without an effect.
simShaderEffect* simEffectsHeader::_standardEffect(const std::string& fileName, const char* technique) {
    if (!g_resources) return nullptr;
    auto* effect = dynamic_cast<simShaderEffect*>(g_resources->getResource(fileName, false));
    if (effect) return effect;
    // Loaded on first use into the collection that is current then, when the program has
    // not loaded it already.
    g_resources->loadResource(nullptr, "effects", fileName, technique, false, true, 0);
    return dynamic_cast<simShaderEffect*>(g_resources->getResource(fileName, false));
}

void simEffectsHeader::render() {
    simRenderer* r = currentRenderer();
    if (!r || !r->state) return;
    simRendererState* s = r->state;
    // The particles' states (blending, no depth writes, clamped addressing, flat shading, their
    // effects) stay with the particle pass.
    simRendererStateBlock particles(s);
    // Particle vertices already hold world positions, so the world transform must be identity.
    simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    s->setState(simRenderState_alphaBlend, 1);
    s->setState(simRenderState_depthWrite, 0);
    s->setState(simRenderState_depthFunction, 4);
    s->setState(simRenderState_mipFilter, 0);
    s->setState(simRenderState_lighting, 0);
    float rate = g_application ? static_cast<float>(g_application->getFixedStepRate()) : 100.0f;
    simMatrix view;
    r->getTransform(simTransform_view, view);
    // The camera's right and up axes are the first two columns of the view matrix's rotation; an
    // identity view gives (1, 0, 0) and (0, 1, 0).
    simVector4 right(view.m[0][0], view.m[1][0], view.m[2][0], 0);
    simVector4 up(view.m[0][1], view.m[1][1], view.m[2][1], 0);
    // Nothing deletes a container during the pass; it walks a copy all the same, kept from
    // frame to frame so that the pass allocates nothing.
    passContainers.assign(containers.begin(), containers.end());
    for (simParticleContainer* c : passContainers) {
        if (c->particles.empty() || !c->texture || !vertexBuffer) continue;
        // The texture must still be the one the cache holds under that name: a texture that
        // was released (and perhaps loaded again as a new object) is never touched.
        if (!c->textureIsCurrent()) continue;
        int slots = vertexBuffer->getVertexCount() / 6;
        // Particles beyond the buffer's slots are not drawn in this pass. Written can end below
        // count when some particles have no keyframes.
        int count = std::min(static_cast<int>(c->particles.size()), slots);
        void* data = vertexBuffer->lock(2, 0, count * 6);
        int written = 0;
        if (data) {
            for (simParticle* p : c->particles) {
                if (written >= count) break;
                bool planar = p->type && p->type->planar;
                if (writeParticle(*p, planar, rate, data, written)) ++r->stats.counters[simRenderStats::particlesDrawn];
            }
        }
        // Unlocked before drawing, and also when the lock gave no data; written is then 0 and the
        // draw is skipped.
        vertexBuffer->unlock();
        simShaderEffect* effect = c->effect;
        if (!effect) {
            // The names are made once: names this long would be built anew on every frame.
            static const std::string planarMotion = "planarMotionParticle.fx", motion = "motionParticle.fx",
                                     standard = "standardParticle.fx";
            // Flat particles without motion blur need no effect, as writeParticle has already
            // spread their corners.
            if (c->planar) effect = c->motionBlur ? _standardEffect(planarMotion, "tech_planarMotionParticle") : nullptr;
            else if (c->motionBlur) effect = _standardEffect(motion, "tech_motionParticle");
            else effect = _standardEffect(standard, "tech_standardParticle");
        }
        if (written > 0) {
            c->texture->apply(0);
            s->setState(simRenderState_blendMode, c->glow ? 1 : 0);
            s->setState(simRenderState_textureAddressU, 3);
            s->setState(simRenderState_textureAddressV, 3);
            s->setState(simRenderState_backfaceCullMode, 0);
            s->setState(simRenderState_shaderEffect, static_cast<const simShaderEffectBinding*>(effect));
            s->setState(simRenderState_shadeMode, 0);
            if (effect) {
                // The camera vectors are set before the pass begins, so that the draw inside it
                // uses this frame's values.
                effect->setVector("g_particle_cameraRight", right);
                effect->setVector("g_particle_cameraUp", up);
                effect->applyRendererState();
                effect->beginPass(0);
            }
            // Two triangles for each particle written, so slots beyond written, which may hold an
            // earlier container's vertices, are not drawn.
            vertexBuffer->render(4, true, written * 2, 0);
            if (effect) {
                effect->endPass();
                effect->end();
            }
        }
    }
}
