/*
 * Draws the smoke puffs as flat quads of two triangles each, stretched along the direction a puff
 * points in. renderSmoke collects the puffs, texture and camera, sets the render states and has
 * buildSmokeVertices write six vertices per puff straight into the locked vertex buffer. The
 * corners are worked out in view space, which is why the view transform is cleared for the draw
 * and has to be put back afterwards.
 */
#include <algorithm>
#include <cmath>

#include "app/core/zarnGraphics.h"
#include "app/model/vxModelSmokeList.h"
#include "app/model/vxModelSmokeParticle.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simResources.h"
#include "engine/core/utilsVectors.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simSceneMath.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxTypes.h"

void zarnGraphics::buildSmokeVertices(const vxModelSmokeParticle& puff, const simMatrix& view,
                                      const simMatrix& inverseView, bool dark, smokeVertex out[6]) {
    int alpha = puff.drawnAlpha();
    int red = puff.colour.red, green = puff.colour.green, blue = puff.colour.blue;
    // At a dark site colour and opacity both drop to a quarter: red 200 becomes 50, alpha 128
    // becomes 32.
    if (dark) {
        red = int(red * 0.25f);
        green = int(green * 0.25f);
        blue = int(blue * 0.25f);
        alpha = int(alpha * 0.25f);
    }
    // Clamping comes before the shifts, so an out-of-range channel cannot spill into its
    // neighbour. Alpha 128, red 255, green 0 and blue 16 pack to 0x80FF0010.
    auto byte = [](int v) { return uint32_t(std::min(std::max(v, 0), 255)); };
    uint32_t colour = byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);

    simVector3 position(puff.position[0], puff.position[1], puff.position[2]);
    simVector3 direction(puff.direction[0], puff.direction[1], puff.direction[2]);
    simVector3 head = simVec3TransformCoord(position, view);
    // The tail lies behind the position by stretch times the direction; with a stretch of 0 both
    // ends coincide and the fallback below applies.
    simVector3 tail = simVec3TransformCoord(position - direction * puff.stretch, view);
    simVector2 along(head.x - tail.x, head.y - tail.y);
    // A streak seen end-on (or a puff without direction) has no screen direction: it is drawn
    // as a plain square instead of a quad of undefined corners.
    if (!(simVec2Length(along) > 1e-6f)) along = simVector2(1, 0);
    along = along * (1.0f / simVec2Length(along));
    simVector2 across = utils::perpendicular2D(along);
    float k = puff.currentSize;
    // Each end is pushed out by currentSize both sideways and lengthwise, so ends 3 apart on
    // screen with a size of 0.5 give a quad 4 long and 1 wide. The depth stays that of the end
    // itself.
    auto corner = [&](const simVector3& end, float sAcross, float sAlong) {
        return simVector3(end.x + (across.x * sAcross + along.x * sAlong) * k,
                          end.y + (across.y * sAcross + along.y * sAlong) * k, end.z);
    };
    const simVector3 corners[4] = {corner(tail, -1, -1), corner(head, -1, 1), corner(head, 1, 1), corner(tail, 1, -1)};
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        int c = order[i];
        simVector3 p = corners[c];
        simVector3 world = simVec3TransformCoord(p, inverseView);
        // minHeight is a world height, so each corner is taken back to world space for the test.
        // Only a corner below it is lifted, which flattens the puff against that height instead of
        // letting it sink through.
        if (world.y < puff.minHeight) {
            world.y = puff.minHeight;
            p = simVec3TransformCoord(world, view);
        }
        smokeVertex& v = out[i];
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        v.nx = 0;
        v.ny = 1;
        v.nz = 0;
        v.colour = colour;
        for (auto& uv : v.uv) {
            uv[0] = puff.corners[c][0];
            uv[1] = puff.corners[c][1];
        }
    }
}

void zarnGraphics::renderSmoke() {
    const auto& puffs = smokeParticles().getPuffs();
    if (puffs.empty() || !smokeVertexBuffer || !renderer || !renderer->state || !g_resources) return;
    auto* texture = dynamic_cast<simTexture*>(g_resources->getResource("smoke.bmp", false));
    simCamera* camera = g_services.sceneRenderer ? g_services.sceneRenderer->getCurrentCamera() : nullptr;
    if (!texture || !camera) return;
    simRendererState* s = renderer->state;
    renderer->setTransform(simTransform_world, nullptr);
    renderer->setTransform(simTransform_view, nullptr);
    s->setState(simRenderState_texture0, static_cast<const simTextureBinding*>(texture));
    s->setState(simRenderState_textureFactorMode, 0);
    s->setState(simRenderState_lighting, 0);
    s->setState(simRenderState_depthFunction, 4);
    // Puffs blend over one another, so none may write depth: it could hide a puff drawn later
    // behind it.
    s->setState(simRenderState_depthWrite, 0);
    s->setState(simRenderState_alphaBlend, 1);
    s->setState(simRenderState_backfaceCullMode, 0);
    s->setState(simRenderState_shadeMode, 0);
    s->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::clamp));
    s->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::clamp));

    vxFlyingSite* site = flyingSite();
    bool dark = site && site->dark;
    // Puffs beyond the buffer's capacity are left out: with room for 600 vertices, the first 100
    // are drawn.
    int count = std::min(int(puffs.size()), smokeVertexCount / 6);
    auto* vertices = static_cast<smokeVertex*>(smokeVertexBuffer->lock(1, 0, count * 6));
    if (vertices) {
        for (int i = 0; i < count; ++i)
            buildSmokeVertices(*puffs[size_t(i)], camera->view, camera->inverseView, dark, vertices + i * 6);
        smokeVertexBuffer->unlock();
        smokeVertexBuffer->render(4, true, count * 2, 0);
    }

    // Runs even when the lock failed, since the states were already changed by then.
    s->setState(simRenderState_depthWrite, 1);
    s->setState(simRenderState_shadeMode, 1);
    // The site's ground tiles its textures: addressing goes back to wrap for what follows.
    s->setState(simRenderState_textureAddressU, unsigned(gfxTAddr::wrap));
    s->setState(simRenderState_textureAddressV, unsigned(gfxTAddr::wrap));
    simMatrix view = camera->view;
    renderer->setTransform(simTransform_view, &view);
}
