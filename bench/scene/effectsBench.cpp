// The cost of the scene's expensive effects at 1024 x 768 on the OpenGL backend (offscreen,
// each frame finished): a lit ground with 40 boxes casting shadows and one glowing box, drawn
// without the effects, then with each of the shadow map ("High" and "Low"), planar shadows, the
// reflection map and the glow, and the flying site's water at each quality (at "High" with its
// reflection and 20 ripple rings; "High" and "Medium" need the shadow map, so their frame
// without water has the map too); prints the milliseconds per frame of each, the frame without
// the effect measured in the same run, and the ratio. Runs headless with SDL_VIDEODRIVER=offscreen.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/site/vxFlyingSite.h"
#include "app/site/vxFlyingSite_waterRipple.h"
#include "app/site/vxSiteHost.h"
#include "tests/support/sceneSystemScope.h"
#include "engine/core/simApplication.h"
#include "engine/core/simOptions.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/simCamera.h"
#include "bench/scene/benchGeometryFile.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/scene/simSceneObject.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"
#include "tools/siteWriter/vxfSiteWriter.h"

namespace {

const int width = 1024, height = 768;

class eyeCamera : public simCamera {
public:
    eyeCamera() : simCamera("bench", simVector3(0, 30, 60), 0.0, 1.0, 1000.0) {}
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

class benchObject : public simSceneObject {
public:
    void prepareForRender() override {}
};

std::string boxes(const simVector3& size, int count, float glow) {
    geoWriter::model m;
    geoWriter::material mat;
    mat.name = "paint";
    mat.textures = {"white.bmp"};
    mat.glow = glow;
    if (glow > 0)
        for (float& e : mat.emissive) e = 1;
    m.materials.push_back(mat);
    for (int n = 0; n < count; ++n) {
        std::vector<geoWriter::vertex> tris = geoWriter::boxTriangles(size.x, size.y, size.z);
        float x = count > 1 ? -20.0f + (n % 8) * 5.5f : 0, z = count > 1 ? -12.0f + (n / 8) * 5.5f : 0;
        float y = count > 1 ? 3.0f : -size.y / 2;
        for (auto& v : tris) v.position[0] += x, v.position[1] += y, v.position[2] += z;
        m.roots.push_back(geoWriter::makeMeshNode(m, "n" + std::to_string(n), tris, 0));
    }
    geoWriter::computeBounds(m);
    return geoWriter::encodeGeometry(m);
}

// The graphics object drawing the site's water in each camera pass while it is switched on.
class waterGraphics : public simGraphics {
public:
    waterGraphics() : simGraphics(0, 0, width, height, width, height, 60, false, false, false, 1, 0, 1) {}
    void onCameraPassStart(const simMatrix*) override {
        if (!site || !drawWater) return;
        site->water.renderSurface();
        site->water.render();
    }
    vxFlyingSite* site = nullptr;
    bool drawWater = false;
};

class qualityHost : public vxSiteHost {
public:
    vxSiteOptions getOptions() override {
        vxSiteOptions o;
        o.waterQuality = quality;
        o.showWindsock = false;
        return o;
    }
    std::string quality = "High";
};

// A site with no ground of its own and water just above the bench's ground.
std::string waterSite() {
    vxfWriter::site s;
    s.title = "Bench water";
    for (auto& f : s.faces) f = "[No image]";
    s.sunDirection = {-0.3f, 1, -0.2f};
    s.hasWater = true;
    s.waterPoint = {0, 0.2f, 0};
    return vxfWriter::encode(s);
}

double msPerFrame(int frames, const std::function<void()>& frame) {
    auto a = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    auto b = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(b - a).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 60;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    if (frames < 2) frames = 2;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    simApplication::setProcessCommandLine("bench -SETTINGSPATH /tmp");
    auto* app = new simApplication(simVersion(1, 0, 'a'), "CorvaneEffectsBench", nullptr, true, 100.0f);
    new simOptions();
    g_options->default_shadowQuality = "Lowest";
    app->createWindow(nullptr);
    gfxGLInterface::install();
    registerSceneLoaders();
    sceneSystemScope scenes;
    auto* graphics = new waterGraphics();
    if (!app->getStatus()) {
        std::fprintf(stderr, "renderer did not start: %s\n", app->getStatusReason().c_str());
        return 1;
    }
    simRenderer* renderer = g_graphics->renderer;
    std::string effects = std::string(CORVANE_SOURCE_DIR) + "/data/resources/effects/";
    std::vector<std::unique_ptr<simShaderEffect>> loaded;
    for (const char* name : {"lighting_high", "lighting_low", "shadow", "glow", "glowhighlighter"})
        loaded.emplace_back(new simShaderEffect(nullptr, effects + name + ".fx", std::string("tech_") + name));
    loaded.emplace_back(new simShaderEffect(nullptr, effects + "glowblur_x.fx", "tech_glowBlur_x"));
    loaded.emplace_back(new simShaderEffect(nullptr, effects + "glowblur_y.fx", "tech_glowBlur_y"));
    for (const char* name : {"water", "water_low", "lighting_water_high", "lighting_water_low", "blank_area"})
        loaded.emplace_back(new simShaderEffect(nullptr, effects + name + ".fx", std::string("tech_") + name));
    new simTexture(nullptr, "white.bmp", 4, 4, gfxFmt::a8r8g8b8, false, false, true);  // the cache holds it
    new eyeCamera();
    g_scene->cameras.cameras[0]->lookAt(simVector3(0, 0, 0));
    simVector3 direction(0.3f, -1, 0.2f);
    simColour light, ambient;
    light.set(255, 240, 240, 230);
    ambient.set(255, 70, 70, 70);
    new simLight("sunlight", simLight::directionalLight, nullptr, &direction, 5000, 1, &light, nullptr, &ambient);

    qualityHost host;
    auto* site = new vxFlyingSite(&host);  // the process ends with it
    if (site->loadFromMemory("/tmp/benchWater.vxf", waterSite()) != vxFlyingSite::loaded) {
        std::fprintf(stderr, "the water site did not load\n");
        return 1;
    }
    // The site brought its own sun; the bench's light stays the scene's first.
    graphics->site = site;
    for (int i = 0; i < 20; ++i)
        site->water.addRipple(new vxFlyingSite_waterRipple(&site->water, nullptr, simVector3(i * 3.0f - 30, 0.2f, i * 2.0f - 20),
                                                           3.0f + i, 0.0f));

    auto lighting = reinterpret_cast<uintptr_t>(static_cast<simShaderEffectBinding*>(loaded[0].get()));
    simGeometry *groundFile = loadBenchGeometry(boxes(simVector3(80, 1, 60), 1, 0), "ground"),
                *castersFile = loadBenchGeometry(boxes(simVector3(2, 2, 2), 40, 0), "casters"),
                *lampFile = loadBenchGeometry(boxes(simVector3(3, 3, 3), 1, 1), "lamp");
    if (!groundFile || !castersFile || !lampFile) {
        std::fprintf(stderr, "the geometry files could not be written\n");
        return 1;
    }
    simGeometry &ground = *groundFile, &casters = *castersFile, &lamp = *lampFile;
    benchObject groundObject, casterObject, lampObject;
    renderer->state->setState(simRenderState_alphaBlend, 0);
    ground.createSceneLeaves(g_scene, &groundObject, nullptr, lighting, false, false);
    casters.createSceneLeaves(g_scene, &casterObject, nullptr, lighting, true, false);
    lamp.createSceneLeaves(g_scene, &lampObject, nullptr, lighting, false, true);
    simMatrix flatten;
    flatten(1, 0) = 0.3f, flatten(1, 1) = 0, flatten(1, 2) = 0.2f, flatten(3, 1) = 0.01f;
    casterObject.planarShadowMatrix = flatten;

    auto frame = [&] {
        g_graphics->renderFrame(true, false);
        renderer->endScene(false, nullptr);
        glFinish();
    };
    struct configuration {
        const char* name;
        std::function<void()> set;
        std::function<void()> without = nullptr;
    };
    simScene& scene = *g_scene;
    // The plain frame: no map, and no leaf casting a shadow (the planar pass then only draws its
    // stencil-tested rectangle).
    auto casting = [&](bool on) {
        for (simSceneLeaf* leaf : scene.shadowCasters) leaf->castsShadow = on;
    };
    auto plain = [&] {
        scene.shadower.setShadowSettings(0, 0, false, false);
        casting(false);
        scene.reflector.setEnabled(false);
        scene.glowHandler.setEnabled(false);
        g_options->default_glows = false;
        graphics->drawWater = false;
    };
    auto shadowMapOnly = [&] { plain(); scene.shadower.setShadowSettings(512, 512, true, true); };
    auto water = [&](const char* quality, bool shadowMap) {
        if (shadowMap) shadowMapOnly();
        else plain();
        host.quality = quality;
        graphics->drawWater = true;
        scene.reflector.setEnabled(host.quality == std::string("High"));
    };
    const configuration configurations[] = {
        {"shadow map, High (512)", [&] { plain(); casting(true); scene.shadower.setShadowSettings(512, 512, true, true); }},
        {"shadow map, Low (256)", [&] { plain(); casting(true); scene.shadower.setShadowSettings(256, 256, false, false); }},
        {"planar shadows (Lowest)", [&] { plain(); casting(true); }},
        {"reflection map", [&] { plain(); scene.reflector.setEnabled(true); }},
        {"glow with its blur", [&] { plain(); scene.glowHandler.setEnabled(true); g_options->default_glows = true; }},
        {"water, High (reflection)", [&] { water("High", true); }, shadowMapOnly},
        {"water, Medium", [&] { water("Medium", true); }, shadowMapOnly},
        {"water, Low", [&] { water("Low", false); }},
    };
    std::printf("%d x %d, 40 shadow casters and one glowing box, %d frames each, milliseconds per frame\n", width,
                height, frames);
    std::printf("%-28s %10s %10s %8s\n", "effect", "with", "without", "ratio");
    for (const configuration& c : configurations) {
        // Alternating halves, so both frames see the same machine load.
        double with = 0, without = 0;
        for (int half = 0; half < 2; ++half) {
            if (c.without) c.without();
            else plain();
            for (int i = 0; i < 3; ++i) frame();
            without += msPerFrame(frames / 2, frame);
            c.set();
            for (int i = 0; i < 3; ++i) frame();
            with += msPerFrame(frames / 2, frame);
        }
        with /= 2, without /= 2;
        std::printf("%-28s %10.3f %10.3f %8.2f\n", c.name, with, without, without > 0 ? with / without : 0.0);
    }
    // The scene objects and geometries live on this stack and the cache would release them as
    // the application goes; the process simply ends here.
    std::fflush(stdout);
    std::_Exit(0);
}
