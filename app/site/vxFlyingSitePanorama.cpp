// The flying site's panorama: the six faces of the photograph cube around the camera, the
// azimuth and elevation grid and the sun's glow.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxSiteHost.h"
#include "engine/core/simConsole.h"
#include "engine/core/simResources.h"
#include "engine/render/simFont.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simRendererStateBlock.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simSceneRenderer.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gfxDevice.h"

namespace {

simCamera* currentCamera() { return g_services.sceneRenderer ? g_services.sceneRenderer->getCurrentCamera() : nullptr; }

// The cube's corners per face, in drawing order (side 1, centred on the viewer, y up).
const float faceCorners[6][4][3] = {
    {{0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}},
    {{0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}},
    {{-0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}},
    {{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}},
    {{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}},
    {{-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}},
};
const simVector2 faceUV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

const simTextureBinding* binding(const simTexture* t) { return t; }

// The camera's view without its translation, and its projection with near 0.1 and far 100.
void skyTransforms(const simCamera& camera, simMatrix& view, simMatrix& projection) {
    view = camera.view;
    view.m[3][0] = view.m[3][1] = view.m[3][2] = 0;
    float zn = 0.1f, zf = 100.0f;
    float yScale = 1.0f / std::tan(static_cast<float>(camera.fieldOfView) / 2.0f);
    projection = simMatrix();
    projection.m[0][0] = yScale / static_cast<float>(camera.aspect);
    projection.m[1][1] = yScale;
    projection.m[2][2] = zf / (zn - zf);
    projection.m[2][3] = -1.0f;
    projection.m[3][2] = zn * zf / (zn - zf);
    projection.m[3][3] = 0.0f;
}

}  // namespace

std::string vxFlyingSite::panoramaFaceFile(const std::string& name, int face, bool high) {
    if (!high || name.size() < 5) return name;
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "#high%d.dds", face + 1);
    return name.substr(0, name.size() - 5) + suffix;
}

void vxFlyingSite::reloadPanorama() {
    simLog("  Loading panorama...");
    panoramaResolution = 1;
    // The faces of the last load are let go: the cache deletes each one that nothing else holds
    // at its next collection, unless the load below takes it again (the same file at the same
    // quality).
    if (g_resources) g_resources->destroyCollection(panoramaCollection);
    for (simTexture*& t : faceTextures) t = nullptr;
    imageTexture = nullptr;
    if (panoramaKind == 0 && g_resources) {
        size_t slash = path.find_last_of("/\\");
        std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        vxSiteOptions options = host ? host->getOptions() : vxSiteOptions();
        bool high = false;
        std::string prefix = folder + "/";
        if (options.flyingSiteQuality == "High" && simResources::listFolderContents(folder + "/high/", "dds", false, 3) > 0) {
            prefix = folder + "/high/";
            high = true;
        } else if (simResources::listFolderContents(folder + "/medium/", "dds", false, 3) > 0) {
            prefix = folder + "/medium/";
        }
        for (int i = 0; i < 6; ++i) {
            if (faceNames[i].empty() || faceNames[i] == "[No image]") continue;
            // The names come from the site file: one that would reach outside the site's folder
            // is refused like the cube map's.
            if (!isPlainFileName(faceNames[i])) {
                simLog("ERROR: Panorama face not loaded = " + faceNames[i] + "\n");
                continue;
            }
            std::string name = panoramaFaceFile(faceNames[i], i, high);
            // The faces fill the view behind everything in every frame. Their compressed blocks
            // are decoded once here, so that drawing them reads plain pixels: a software driver
            // decodes compressed texels at every lookup instead.
            faceTextures[i] =
                loadOwnTexture(prefix + name, "noMipmaps | managedResourcePool | noCompression", panoramaCollection);
            // A missing or damaged face is left out; the rest of the panorama is drawn.
            if (!faceTextures[i] || !faceTextures[i]->getD3DTexture()) {
                simLog("ERROR: Panorama face not loaded = " + prefix + name + "\n");
                faceTextures[i] = nullptr;
            } else if (faceTextures[i]->width >= 4096) {
                panoramaResolution = 2;
            }
        }
    }
    if (g_resources) g_resources->loadResource(this, "textures", "sunGlow.bmp", "noCompression", false, true, 0);
    simLog("Pre-caching...");
    precachePanorama();
    if (host) host->setCameraMaximumZoom(panoramaResolution == 2 ? 13.0f : 9.0f);
    simLog("done\n");
}

void vxFlyingSite::precachePanorama() {
    simRenderer* r = currentRenderer();
    if (!r || !r->getDevice()) return;
    bool opened = !r->isSceneOpen();
    if (opened) r->beginScene(false, false, false);
    if (panoramaKind == 0) {
        for (simTexture* t : faceTextures)
            if (t) r->drawRectangle({0, 0}, {1, 1}, 0xFFFFFFFFu, binding(t));
    } else if (panoramaKind == 1 && imageTexture) {
        r->drawRectangle({0, 0}, {1, 1}, 0xFFFFFFFFu, binding(imageTexture));
    }
    if (opened) r->closeScene();
}

bool vxFlyingSite::panoramaCoversView() const {
    if (panoramaKind != 0) return false;
    for (const simTexture* t : faceTextures)
        if (!t) return false;
    return true;
}

void vxFlyingSite::renderPanorama() {
    simRenderer* r = currentRenderer();
    simCamera* camera = currentCamera();
    if (panoramaKind != 0 || !r || !r->state || !camera) return;
    simRendererState* st = r->state;
    simMatrix view, projection;
    skyTransforms(*camera, view, projection);
    r->setTransform(simTransform_world, &panoramaMatrix);
    r->setTransform(simTransform_view, &view);
    r->setTransform(simTransform_projection, &projection);
    st->setState(simRenderState_depthWrite, 0);
    st->setState(simRenderState_depthFunction, 8);
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_fogEnable, 0);
    st->setState(simRenderState_backfaceCullMode, 0);
    st->setState(simRenderState_shaderEffect, 0);
    st->setState(simRenderState_mipFilter, 0);
    st->setState(simRenderState_lighting, 0);
    st->setState(simRenderState_textureFactorMode, 0);
    st->setState(simRenderState_environmentMap, 0);
    for (int id = simRenderState_texture1; id <= simRenderState_texture4; ++id) st->setState(id, 0);
    st->setState(simRenderState_shadeMode, 0);
    st->setState(simRenderState_textureAddressU, gfxTAddr::clamp);
    st->setState(simRenderState_textureAddressV, gfxTAddr::clamp);

    int vx = 0, vy = 0, vw = 0, vh = 0;
    camera->getViewportRect(vx, vy, vw, vh);
    simViewport viewport{static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vw),
                         static_cast<float>(vh), 0, 1};
    for (int face : {3, 1, 2, 0, 4, 5}) {
        simTexture* texture = faceTextures[face];
        if (!texture) continue;
        simVector3 corners[4];
        float minX = 1000000, minY = 1000000, maxX = -1000000, maxY = -1000000;
        for (int k = 0; k < 4; ++k) {
            corners[k] = simVector3(faceCorners[face][k][0], faceCorners[face][k][1], faceCorners[face][k][2]);
            simVector3 p = simVec3Project(corners[k], viewport, projection, view, panoramaMatrix);
            if (p.z > 0 && p.z < 1) {
                minX = std::min(minX, p.x), minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
            }
        }
        // A face whose corners all lie behind the camera may still fill the view around it.
        bool anyBehind = false;
        for (int k = 0; k < 4; ++k) {
            simVector3 p = simVec3Project(corners[k], viewport, projection, view, panoramaMatrix);
            if (!(p.z > 0 && p.z < 1)) anyBehind = true;
        }
        if (anyBehind) {
            minX = std::min(minX, viewport.x), minY = std::min(minY, viewport.y);
            maxX = std::max(maxX, viewport.x + viewport.width), maxY = std::max(maxY, viewport.y + viewport.height);
        }
        bool overlaps = maxX > 0 && maxY > 0 && minX < viewport.x + viewport.width && minY < viewport.y + viewport.height &&
                        maxX > viewport.x && maxY > viewport.y;
        if (!overlaps) continue;
        // A face without alpha is opaque (white vertices times its texels): blending it would only
        // read the target to give the same pixels, so it is drawn unblended.
        st->setState(simRenderState_alphaBlend, texture->hasAlpha ? 1 : 0);
        r->draw3dQuad(corners[0], corners[1], corners[2], corners[3], 0xFFFFFFFFu, binding(texture), faceUV[0],
                      faceUV[1], faceUV[2], faceUV[3]);
    }
    st->setState(simRenderState_alphaBlend, 1);
    st->setState(simRenderState_shadeMode, 1);
    st->setState(simRenderState_textureAddressU, gfxTAddr::wrap);
    st->setState(simRenderState_textureAddressV, gfxTAddr::wrap);
    simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    r->setTransform(simTransform_view, &camera->view);
    r->setTransform(simTransform_projection, &camera->projection);
    if (cubeMap) st->setState(simRenderState_environmentMap, binding(cubeMap));
}

void vxFlyingSite::renderSkyOrientation() {
    vxSiteOptions options = host ? host->getOptions() : vxSiteOptions();
    simRenderer* r = currentRenderer();
    simCamera* camera = currentCamera();
    if (!options.showSkyOrientation || !r || !r->state || !camera) return;
    // The grid is drawn over the panorama without depth; the site's drawing after it finds
    // the states and the camera's transforms as they were.
    simRendererStateBlock grid(r->state);
    simRendererState* st = r->state;
    simMatrix view, projection;
    skyTransforms(*camera, view, projection);
    simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    r->setTransform(simTransform_view, &view);
    r->setTransform(simTransform_projection, &projection);
    st->setState(simRenderState_depthWrite, 0);
    st->setState(simRenderState_depthFunction, 8);
    st->setState(simRenderState_alphaBlend, 1);
    const float pi = 3.1415f;
    const uint32_t colour = 0x96FFFFFFu;
    simVector3 origin(0, 0, 0);
    for (int i = 0; i < 12; ++i) {
        float t = static_cast<float>(i) / 12.0f;
        // A meridian: half a circle over the top, turned about y.
        simMatrix turn = simMatrixRotationY(t * pi);
        simVector3 previous;
        for (int k = 0; k <= 32; ++k) {
            float a = (270.0f + 180.0f * static_cast<float>(k) / 32.0f) * pi / 180.0f;
            simVector3 p = simVec3TransformCoord(simVector3(10 * std::cos(a), 10 * std::sin(a), 0), turn);
            if (k > 0) r->draw3dLine(previous, p, colour, nullptr, {0, 0}, {0, 0});
            previous = p;
        }
        // A circle of equal elevation.
        float e = t * 90.0f * pi / 180.0f;
        float radius = 10 * std::cos(e), height = 10 * std::sin(e);
        for (int k = 0; k <= 64; ++k) {
            float a = 2 * pi * static_cast<float>(k) / 64.0f;
            simVector3 p(radius * std::cos(a), height, radius * std::sin(a));
            if (k > 0) r->draw3dLine(previous, p, colour, nullptr, {0, 0}, {0, 0});
            previous = p;
        }
    }
    auto* font = g_resources ? dynamic_cast<simFont*>(g_resources->getResource("infoFont", false)) : nullptr;
    if (font) {
        int vx = 0, vy = 0, vw = 0, vh = 0;
        camera->getViewportRect(vx, vy, vw, vh);
        simViewport viewport{static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vw),
                             static_cast<float>(vh), 0, 1};
        for (int i = 0; i < 12; ++i) {
            float azimuth = static_cast<float>(i) / 12.0f * 360.0f;
            for (int k = 0; k < 6; ++k) {
                float e = static_cast<float>(k) / 6.0f * 90.0f * pi / 180.0f;
                simVector3 p = simVec3TransformCoord(simVector3(0, 10000 * std::sin(e), 10000 * std::cos(e)),
                                                     simMatrixRotationY(azimuth * pi / 180.0f));
                if (!camera->isPointInFrustum(p + camera->position)) continue;
                simVector3 s = simVec3Project(p, viewport, projection, view, identity);
                char text[16];
                std::snprintf(text, sizeof(text), "%0.0f", azimuth);
                // A label the view's edge would cut is left out.
                gfxRect box{0, 0, 0, 0};
                font->getTextRect(text, -1, box);
                const float hw = float(box.right - box.left) / 2, hh = float(box.bottom - box.top) / 2;
                if (s.x - hw < float(vx) || s.x + hw > float(vx + vw) || s.y - hh < float(vy) || s.y + hh > float(vy + vh))
                    continue;
                font->drawTextCentred(text, s.x, s.y, colour);
            }
        }
    }
}

void vxFlyingSite::renderSunGlow() {
    vxSiteOptions options = host ? host->getOptions() : vxSiteOptions();
    simRenderer* r = currentRenderer();
    simCamera* camera = currentCamera();
    if (dark || !options.sunGlow || lightType != 0 || !r || !r->state || !camera || !g_resources) return;
    auto* texture = dynamic_cast<simTexture*>(g_resources->getResource("sunGlow.bmp", false));
    if (!texture) return;
    // Seen from either side, and the glow pass after it finds culling as it was.
    simRendererStateBlock glow(r->state);
    r->state->setState(simRenderState_backfaceCullMode, 0);
    // The rotation that turns a quad in the x-y plane to face the camera: the inverse of the
    // view's rotation.
    simMatrix billboard = simMatrixTranspose(camera->view);
    billboard.m[0][3] = billboard.m[1][3] = billboard.m[2][3] = 0;
    billboard.m[3][0] = billboard.m[3][1] = billboard.m[3][2] = 0;
    billboard.m[3][3] = 1;
    simVector3 sun = simVec3Normalize(sunVector) * 25000.0f;
    const float s = 2000;
    simVector3 corners[4] = {{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}};
    for (simVector3& c : corners) c = simVec3TransformCoord(c, billboard) + sun;
    simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    r->draw3dQuad(corners[0], corners[1], corners[2], corners[3], 0x7DFFFFFFu, binding(texture), faceUV[3], faceUV[2],
                  faceUV[1], faceUV[0]);
}
