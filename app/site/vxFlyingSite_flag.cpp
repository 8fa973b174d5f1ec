/*
 * Simulates and draws a wind-blown cloth on a pole. The constructor creates the chain of bodies
 * and joints once; after that update copies the bodies' positions into segments and adds the
 * wind's force for the next physics step, while render draws the pole, lets buildCloth turn the
 * segments into triangles and uploads them. The updated flag links the two halves: update sets it
 * and buildCloth clears it, so several renders between two updates share one built cloth. Without
 * a physics world the segments have no bodies, the cloth stays empty and just the pole is drawn.
 */
#include "app/site/vxFlyingSite_flag.h"

#include <algorithm>
#include <cmath>

#include "app/site/vxFlyingSite_water.h"
#include "app/site/vxSiteHost.h"
#include "app/site/vxWeather.h"
#include "engine/core/simResources.h"
#include "engine/physics/simDynamics.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxTypes.h"

namespace {
simVector3 fromOde(const dReal* p) { return simVector3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])); }

float topRadius(int kind) { return kind == vxFlyingSite_flag::windsock ? 20.0f : 10.0f; }
float chainLength(int kind) { return kind == vxFlyingSite_flag::windsock ? 150.0f : 100.0f; }
// Room in the vertex buffer, which must hold what buildCloth makes from its 40 samples. A flag
// needs 39 pairs of 6 vertices, 234 of the 300; a windsock needs 10 sides of 37 pairs, 2220 of the
// 2400. Raising segmentCount or the samples per gap means raising these too, because render cuts
// off what does not fit.
int clothVertices(int kind) { return kind == vxFlyingSite_flag::windsock ? 2400 : 300; }
const uint32_t clothFormat = gfxFvf::xyz | gfxFvf::normal | gfxFvf::diffuse | gfxFvf::tex3;

// Cubic Hermite curve: t = 0 gives p0 and t = 1 gives p1, leaving and arriving along m0 and m1.
// Neighbouring gaps share the tangent at their common body, so the spine has no kink there.
simVector3 hermite(const simVector3& p0, const simVector3& m0, const simVector3& p1, const simVector3& m1, float t) {
    float t2 = t * t, t3 = t2 * t;
    return p0 * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) + p1 * (-2 * t3 + 3 * t2) + m1 * (t3 - t2);
}

simVector3 safeNormal(const simVector3& v, const simVector3& fallback) {
    float l = simVec3Length(v);
    return l > 1e-6f ? v / l : fallback;
}
}  // namespace

vxFlyingSite_flag::vxFlyingSite_flag(vxSiteHost* h, const std::string& n, const simVector3& p, float poleHeight, int k)
    : name(n), position(p), height(poleHeight), kind(k), host(h) {
    clothTextureName = kind == windsock ? "windsock.bmp" : "flag.bmp";
    if (g_resources && !g_resources->getResource(clothTextureName, false))
        g_resources->loadResource(nullptr, "textures", clothTextureName, "", false, true, 0);
    // The pole (one unit high) and its foot, shared by every flag.
    for (const char* geometry : {"flagPole.geo", "flagBase.geo"})
        if (g_resources && !g_resources->getResource(geometry, false))
            g_resources->loadResource(nullptr, "geometry", geometry, "managedResourcePool", false, true, 0);
    clothBuffer = vxMakeSiteBuffer(clothVertices(kind), sizeof(simGeometryVertex), clothFormat);
    material = std::make_unique<simMaterial>();
    material->name = name;
    material->diffuse.set(255, 255, 255, 255);  // the cloth texture's own colours in full sun
    material->specular.set(255, 255, 255, 255);
    material->ambient.set(0, 0, 0, 0);
    material->reflectivity = 0;
    material->eccentricity = 0.25f;
    material->updateColourFloats();
    if (g_resources)
        if (auto* texture = dynamic_cast<simTexture*>(g_resources->getResource(clothTextureName, false)))
            material->setTexture(texture, 0);
    float g = topRadius(kind), length = chainLength(kind);
    segments.resize(segmentCount);
    dWorldID world = g_dynamics ? g_dynamics->getWorld() : nullptr;
    for (int i = 0; i < segmentCount && world; ++i) {
        segment& s = segments[i];
        // The radius shrinks towards the tip in fifths: 10, 8, 6, 4, 2 for a flag and 20, 16, 12,
        // 8, 4 for a windsock.
        s.radius = (1.0f - static_cast<float>(i) / segmentCount) * g;
        // The bodies start in a straight line down the pole, length / 5 apart. For a flag they sit
        // 5, 25, 45, 65 and 85 units below the top; for a windsock 10, 40, 70, 100 and 130.
        s.position = simVector3(p.x, p.y + height - g / 2 - static_cast<float>(i) * length / segmentCount, p.z);
        s.body = dBodyCreate(world);
        dBodySetPosition(s.body, s.position.x, s.position.y, s.position.z);
        dBodySetGravityMode(s.body, 1);
        dBodySetData(s.body, nullptr);
        dMass mass;
        dMassSetParameters(&mass, 0.01, 0, 0, 0, 100, 100, 100, 0, 0, 0);
        dBodySetMass(s.body, &mass);
        s.joint = dJointCreateBall(world, nullptr);
        // The first body hangs from the static world at its own place; each other from the one
        // before it.
        dJointAttach(s.joint, s.body, i == 0 ? nullptr : segments[i - 1].body);
        // ODE stores the anchor relative to the attached bodies, so this has to follow both the
        // positioning and the attaching.
        dJointSetBallAnchor(s.joint, s.position.x, s.position.y, s.position.z);
    }
    // Marks the cloth as due, so that the first render has something to build.
    update();
}

vxFlyingSite_flag::~vxFlyingSite_flag() {
    // A world that is already gone took its bodies and joints with it.
    bool worldAlive = g_dynamics != nullptr;
    for (segment& s : segments) {
        if (s.joint && worldAlive) dJointDestroy(s.joint);
        if (s.body && worldAlive) dBodyDestroy(s.body);
        s.joint = nullptr;
        s.body = nullptr;
    }
    delete clothBuffer;
}

void vxFlyingSite_flag::update() {
    updated = true;
    updateDeltaTime();
    bool paused = host && host->isPausedOrHeld();
    vxWeather* weather = host ? host->getWeather() : nullptr;
    float speed = weather ? weather->getWindSpeed(position) : 0.0f;
    // The phase grows with the wind speed, so the ripple runs faster in stronger wind and stands
    // still during a pause.
    if (!paused) wavePhase += static_cast<float>(getDeltaTime()) * 2 * speed;
    for (segment& s : segments)
        if (s.body) s.position = fromOde(dBodyGetPosition(s.body));
    segment& last = segments[segmentCount - 1];
    // ODE sums up forces until the next step, so a paused flag must add none, or they could pile
    // up and throw the tip when the simulation goes on.
    if (paused || !last.body) return;
    simVector3 wind = weather ? weather->getWindAt(position) : simVector3(0, 0, 0);
    // In calm air (below 1 m/s) the tip is still pushed gently towards +z, so the cloth
    // stands out from the pole rather than hanging down it.
    if (simVec3Length(wind) < 1) wind = simVector3(0, 0, 1);
    dBodyAddForce(last.body, 5 * wind.x, 5 * wind.y, 5 * wind.z);
    const dReal* v = dBodyGetLinearVel(last.body);
    // Drag against the tip's own motion. It balances the wind at a tip velocity of 100 times the
    // wind vector: a wind of 3 gives a force of 15, and so does 0.05 * 300.
    dBodyAddForce(last.body, -0.05 * v[0], -0.05 * v[1], -0.05 * v[2]);
}

void vxFlyingSite_flag::buildCloth() {
    if (!updated) return;
    updated = false;
    cloth.clear();
    if (!segments[0].body) return;
    struct sample {
        simVector3 p, n, s;
        float radius;
    };
    std::vector<sample> samples;
    simVector3 tangents[segmentCount];
    for (int i = 0; i < segmentCount; ++i) {
        const simVector3& before = segments[i > 0 ? i - 1 : i].position;
        const simVector3& after = segments[i < segmentCount - 1 ? i + 1 : i].position;
        tangents[i] = (after - before) * 0.5f;
    }
    const float pi = 3.1415f;
    for (int i = 0; i + 1 < segmentCount; ++i)
        for (int j = 0; j < 10; ++j) {
            // t runs from 0 to 0.9, as the next gap begins with its own t = 0; a shared body is
            // thus sampled once. Four gaps give 40 samples, the last one just short of the tip
            // body.
            float t = static_cast<float>(j) / 10.0f;
            sample smp;
            smp.p = hermite(segments[i].position, tangents[i], segments[i + 1].position, tangents[i + 1], t);
            smp.radius = segments[i].radius + (segments[i + 1].radius - segments[i].radius) * t;
            simVector3 T = safeNormal(tangents[i] * (1 - t) + tangents[i + 1] * t, simVector3(0, -1, 0));
            simVector3 D = safeNormal(smp.p - position, simVector3(0, 1, 0));
            // The normal is perpendicular to the spine and lies in the plane of the spine and the
            // line from the pole's foot. When the chain hangs straight down, T and D are parallel
            // and their cross product vanishes; the fallback x axis then still gives a usable
            // frame.
            smp.n = safeNormal(simVec3Cross(T, safeNormal(simVec3Cross(T, D), simVector3(1, 0, 0))), simVector3(1, 0, 0));
            smp.s = safeNormal(simVec3Cross(T, smp.n), simVector3(0, 0, 1));
            float k = static_cast<float>(samples.size());
            float s = k / (10.0f * segmentCount);
            // The ripple's height grows from 0 at the pole to about 3.9 at the last sample (s = 39
            // / 50), so the cloth stays fixed at the top. Subtracting the phase makes the crests
            // travel towards the tip. The normal was taken before this shift and follows the
            // smooth spine.
            smp.p += smp.n * (5 * s * std::sin(25.0f / 3.0f * pi * s - 0.001f * wavePhase));
            samples.push_back(smp);
        }
    auto vertex = [](const simVector3& p, const simVector3& n, float u, float v) {
        simGeometryVertex g{};
        g.x = p.x, g.y = p.y, g.z = p.z;
        g.nx = n.x, g.ny = n.y, g.nz = n.z;
        g.colour = 0xFFFFFFFFu;
        g.u0 = u, g.v0 = v;
        return g;
    };
    float count = static_cast<float>(samples.size());
    if (kind == flag) {
        for (size_t k = 0; k + 1 < samples.size(); ++k) {
            const sample& a = samples[k];
            const sample& b = samples[k + 1];
            float ua = 2.5f * static_cast<float>(k) / count, ub = 2.5f * static_cast<float>(k + 1) / count;
            simGeometryVertex a0 = vertex(a.p - a.s * a.radius, a.n, ua, 0), a1 = vertex(a.p + a.s * a.radius, a.n, ua, 1);
            simGeometryVertex b0 = vertex(b.p - b.s * b.radius, b.n, ub, 0), b1 = vertex(b.p + b.s * b.radius, b.n, ub, 1);
            cloth.insert(cloth.end(), {a0, b0, b1, a0, b1, a1});
        }
        return;
    }
    for (int j = 0; j < 10; ++j) {
        float t0 = 6.283f * j / 10.0f, t1 = 6.283f * (j + 1) / 10.0f;
        // The first and the last sample are left out: k runs from 1 to 37, so the tube spans
        // samples 1 to 38.
        for (size_t k = 1; k + 2 < samples.size(); ++k) {
            const sample& a = samples[k];
            const sample& b = samples[k + 1];
            float ua = 3.75f * static_cast<float>(k) / count, ub = 3.75f * static_cast<float>(k + 1) / count;
            // n and s are perpendicular unit vectors, so this is a unit vector too and serves both
            // as the offset direction and as the outward normal.
            auto ring = [&](const sample& s, float th) { return s.n * std::cos(th) + s.s * std::sin(th); };
            simGeometryVertex a0 = vertex(a.p + ring(a, t0) * a.radius, ring(a, t0), ua, j / 10.0f);
            simGeometryVertex a1 = vertex(a.p + ring(a, t1) * a.radius, ring(a, t1), ua, (j + 1) / 10.0f);
            simGeometryVertex b0 = vertex(b.p + ring(b, t0) * b.radius, ring(b, t0), ub, j / 10.0f);
            simGeometryVertex b1 = vertex(b.p + ring(b, t1) * b.radius, ring(b, t1), ub, (j + 1) / 10.0f);
            cloth.insert(cloth.end(), {a0, b0, b1, a0, b1, a1});
        }
    }
}

simShaderEffect* vxFlyingSite_flag::lightingEffect() const {
    auto* low = g_resources ? dynamic_cast<simShaderEffect*>(g_resources->getResource("lighting_low.fx", false)) : nullptr;
    return low && low->hasCompiledEffect() ? low : nullptr;
}

void vxFlyingSite_flag::renderPole() {
    simSceneRenderer* sceneRenderer = g_services.sceneRenderer;
    if (!g_resources || !sceneRenderer) return;
    simShaderEffect* effect = lightingEffect();
    auto* base = dynamic_cast<simGeometry*>(g_resources->getResource("flagBase.geo", false));
    auto* pole = dynamic_cast<simGeometry*>(g_resources->getResource("flagPole.geo", false));
    if (!effect) return;
    auto lighting = reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(effect));
    simMatrix foot = simMatrixTranslation(position.x, position.y, position.z);
    if (base) {
        sceneRenderer->setWorldTransform(foot);
        base->render(nullptr, nullptr, lighting);
    }
    if (pole) {
        // Scaling comes first, so only the pole's own height is stretched; in the other order
        // position.y would be multiplied by the height as well.
        sceneRenderer->setWorldTransform(simMatrixScaling(1, height, 1) * foot);
        pole->render(nullptr, nullptr, lighting);
    }
    sceneRenderer->setWorldTransform(simMatrix());
}

void vxFlyingSite_flag::render() {
    // The pole's and the cloth's effect, depth states, culling and transforms stay with the
    // flag: what the site draws after it finds the frame as it was.
    simRendererStateBlock flagStates;
    renderPole();
    buildCloth();
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state || cloth.empty() || !clothBuffer || !g_resources) return;
    simShaderEffect* lighting = lightingEffect();
    if (!lighting) return;
    int count = std::min(static_cast<int>(cloth.size()), clothBuffer->getVertexCount());
    auto* v = static_cast<simGeometryVertex*>(clothBuffer->lock(1, 0, count));
    if (!v) return;
    std::copy(cloth.begin(), cloth.begin() + count, v);
    clothBuffer->unlock();
    simRendererState* st = r->state;
    simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    material->apply();
    st->setState(simRenderState_backfaceCullMode, 0);
    st->setState(simRenderState_textureFactorMode, 0);
    st->setState(simRenderState_depthWrite, 1);
    st->setState(simRenderState_depthFunction, 4);
    lighting->setVector("gColourMultiplier", simVector4(1, 1, 1, 1));
    vxDrawWithEffect(lighting, clothBuffer, count);
}
