/*
 * Clamps a surface's friction, bounce and softness as they are set, and keeps the material on the
 * physics world's register from construction to destruction.
 */
#include "engine/physics/simDynamicMaterial.h"

#include <algorithm>

#include "engine/physics/simDynamics.h"

static float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

simDynamicMaterial::simDynamicMaterial(float friction[2], float b, float cfm, float erp, float r) {
    if (friction[0] < 0) friction[0] = 0;
    if (friction[1] < 0) friction[1] = 0;
    mu = friction[0];
    mu2 = friction[1];
    bounce = clamp01(b);
    roughness = clamp01(r);
    softCFM = cfm < 0 ? 0 : cfm;
    softERP = erp < 0 ? 0 : erp;
    if (g_dynamics) {
        g_dynamics->registerMaterial(this);
        registered = true;
    }
}

simDynamicMaterial::~simDynamicMaterial() {
    // The material takes itself off only if it was registered and the world still stands.
    if (registered && g_dynamics) g_dynamics->unregisterMaterial(this);
}

void simDynamicMaterial::alter(float m1, float m2, float b, float cfm, float erp, float r) {
    // The keep test runs before the clamp, so another negative, such as a friction of -1, becomes
    // 0.
    if (m1 == -99) m1 = mu;
    if (m2 == -99) m2 = mu2;
    if (b == -99) b = bounce;
    if (cfm == -99) cfm = softCFM;
    if (erp == -99) erp = softERP;
    if (r == -99) r = roughness;
    mu = m1 < 0 ? 0 : m1;
    mu2 = m2 < 0 ? 0 : m2;
    bounce = clamp01(b);
    softCFM = clamp01(cfm);
    softERP = clamp01(erp);
    roughness = clamp01(r);
}
