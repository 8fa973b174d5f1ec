// Draws a 50,000-triangle geometry (250 nodes of 200 triangles, one scene leaf each) through
// the scene graph; then, as the fair baseline, the same 250 ranges straight through the device
// with the same state changes (each range's world transform and, with the effect, its matrices
// and colour multiplier), with no scene in between; and the same vertex buffer in one draw call.
// Prints the three frame times, scene / ranges (the scene's own overhead) and scene / one draw:
// with fixed-function lighting and with the lighting effect, on the OpenGL backend (offscreen,
// each frame finished) and on the recording backend (the engine's own cost alone). The three
// paths alternate in rounds; the whole measurement runs --repeat times (default 3) and the
// median of each figure is printed, as the machine's load varies. Runs headless with
// SDL_VIDEODRIVER=offscreen.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchRounds.h"
#include "engine/core/simApplication.h"
#include "engine/core/simEngineServices.h"
#include "engine/core/simOptions.h"
#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/render/simVertexBuffer.h"
#include "tests/support/sceneSystemScope.h"
#include "engine/scene/simCamera.h"
#include "bench/scene/benchGeometryFile.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simLight.h"
#include "engine/scene/simMaterial.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneGraphicsLink.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/scene/simSceneObject.h"
#include "engine/scene/simOptreeNode.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simShaderEffect.h"
#include "platform/gfx/gfxDevice.h"
#include "platform/gfx/gfxShaderProgram.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

namespace {

const int nodes = 250, quadsPerNode = 100;  // 250 x 200 = 50,000 triangles

class eyeCamera : public simCamera {
public:
    eyeCamera() : simCamera("bench", simVector3(0, 0, 70), 0.0, 1.0, 1000.0) {}
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

class benchObject : public simSceneObject {
public:
    void prepareForRender() override {}
};

// A grid of small quads facing the camera, 10 x 10 per node, nodes laid out 25 x 10.
std::string makeGeometry() {
    geoWriter::model m;
    geoWriter::material mat;
    mat.name = "paint";
    mat.textures = {"none"};
    m.materials.push_back(mat);
    for (int n = 0; n < nodes; ++n) {
        std::vector<geoWriter::vertex> tris;
        float ox = -25.0f + (n % 25) * 2.0f, oy = -10.0f + (n / 25) * 2.0f;
        for (int q = 0; q < quadsPerNode; ++q) {
            float x = ox + (q % 10) * 0.2f, y = oy + (q / 10) * 0.2f;
            const float corners[6][2] = {{x, y}, {x, y + 0.18f}, {x + 0.18f, y}, {x + 0.18f, y}, {x, y + 0.18f}, {x + 0.18f, y + 0.18f}};
            for (const auto& c : corners) {
                geoWriter::vertex v;
                v.position[0] = c[0];
                v.position[1] = c[1];
                v.normal[0] = 0;
                v.normal[1] = 0;
                v.normal[2] = 1;
                tris.push_back(v);
            }
        }
        m.roots.push_back(geoWriter::makeMeshNode(m, "n" + std::to_string(n), tris, 0));
    }
    geoWriter::computeBounds(m);
    return geoWriter::encodeGeometry(m);
}

// Milliseconds per frame of the three paths.
struct sceneFigures {
    double scene = 0, ranges = 0, oneDraw = 0;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

sceneFigures measure(bool opengl, bool withEffect, int frames, int repeats) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    simApplication::setProcessCommandLine("bench -SETTINGSPATH /tmp");
    auto* app = new simApplication(simVersion(1, 0, 'a'), "CorvaneSceneBench", nullptr, true, 100.0f);
    new simOptions();
    // The scene graph's own cost: no shadow map (the effects have their own benchmark).
    g_options->default_shadowQuality = "Lowest";
    app->createWindow(nullptr);
    auto setup = std::make_shared<gfxRecordingSetup>();
    if (opengl) gfxGLInterface::install();
    else gfxRecordingInterface::install(setup);
    registerSceneLoaders();
    sceneSystemScope scenes;
    new simGraphics(0, 0, 800, 600, 800, 600, 60, false, false, false, 1, 0, 1);
    sceneFigures out;
    if (!app->getStatus()) {
        std::fprintf(stderr, "renderer did not start: %s\n", app->getStatusReason().c_str());
        delete app;
        return out;
    }
    simRenderer* renderer = g_graphics->renderer;
    simRendererState* state = renderer->state;
    g_scene->glowHandler.setEnabled(false);
    new eyeCamera();
    simVector3 direction(0, -1, -1);
    simColour white;
    white.set(255, 255, 255, 255);
    new simLight("sunlight", simLight::directionalLight, nullptr, &direction, 5000, 1, &white, &white, nullptr);
    std::unique_ptr<simShaderEffect> effect;
    if (withEffect)
        effect.reset(new simShaderEffect(nullptr, std::string(CORVANE_SOURCE_DIR) + "/data/resources/effects/lighting_high.fx",
                                         "tech_lighting_high"));
    auto* effectBinding = effect ? static_cast<simShaderEffectBinding*>(effect.get()) : nullptr;

    simGeometry* loaded = loadBenchGeometry(makeGeometry(), "scene");
    if (!loaded) {
        std::fprintf(stderr, "the geometry file could not be written\n");
        delete app;
        return out;
    }
    simGeometry& geometry = *loaded;
    benchObject object;
    state->setState(simRenderState_alphaBlend, 0);
    state->setState(simRenderState_lighting, 1);
    geometry.createSceneLeaves(g_scene, &object, nullptr, reinterpret_cast<uintptr_t>(effectBinding), false, false);

    if (!opengl) {
        setup->calls.clear();
        g_graphics->renderFrame(true, false);
        renderer->endScene(false, nullptr);
        size_t draws = 0;
        for (const auto& c : setup->calls) draws += c.rfind("drawPrimitive 4", 0) == 0;
        std::printf("(the scene draws %zu ranges per frame)\n", draws);
    }
    auto finish = [&] {
        if (opengl) glFinish();
    };
    auto sceneFrame = [&] {
        g_graphics->renderFrame(true, false);
        renderer->endScene(false, nullptr);
        finish();
    };
    // The start of a frame drawn past the scene: the camera, the light, the material, the states
    // and the buffer the scene would set, with the identity world transform.
    auto beginStraightFrame = [&] {
        renderer->beginScene(true, true, true);
        g_scene->cameras.cameras[0]->applyToRenderer();
        g_graphics->onSceneRenderStart();
        geometry.getMaterial(0)->drawing->apply();
        state->setState(simRenderState_alphaBlend, 0);
        state->setState(simRenderState_lighting, 1);
        state->setState(simRenderState_vertexBuffer, geometry.vertexBuffer);
        renderer->setTransform(simTransform_world, nullptr);
    };
    // The same buffer, states, camera and light, drawn as one call.
    auto directFrame = [&] {
        beginStraightFrame();
        int triangles = static_cast<int>(geometry.bufferVertices.size() / 3);
        if (effect) {
            state->setState(simRenderState_shaderEffect, effectBinding);
            effect->applyRendererState();
            for (int p = 0; p < effect->getPassCount(); ++p) {
                effect->beginPass(p);
                geometry.vertexBuffer->render(4, false, triangles, 0);
                effect->endPass();
            }
            effect->end();
        } else {
            geometry.vertexBuffer->render(4, false, triangles, 0);
        }
        renderer->endScene(false, nullptr);
        finish();
    };
    // The fair baseline: each leaf's range drawn straight through the device, after the same
    // world transform (and, with the effect, the program values that change per range) that the
    // scene sets for it. Nothing is culled: every range is in view.
    struct range {
        simMatrix world;
        simVector4 colour;
        uint32_t first, triangles;
    };
    std::vector<range> ranges;
    for (simSceneLeaf* leaf : object.leaves)
        if (auto* node = dynamic_cast<simOptreeNode*>(leaf->renderable))
            if (node->isDrawable())
                ranges.push_back({leaf->finalMatrix,
                                  simVector4(leaf->colourFloats[0], leaf->colourFloats[1], leaf->colourFloats[2], leaf->colourFloats[3]),
                                  node->firstVertex, (node->endVertex - node->firstVertex) / 3});
    gfxDevice* device = renderer->getDevice();
    auto rangesFrame = [&] {
        beginStraightFrame();
        gfxShaderProgram* program = nullptr;
        simMatrix viewProjection;
        if (effect) {
            state->setState(simRenderState_shaderEffect, effectBinding);
            effect->applyRendererState();
            effect->beginPass(0);
            program = effect->getPassProgram(0);
            simMatrix view, projection;
            renderer->getTransform(simTransform_view, view);
            renderer->getTransform(simTransform_projection, projection);
            viewProjection = view * projection;
        }
        for (const range& r : ranges) {
            device->setTransform(gfxTS::world, r.world);
            if (program) {
                program->setMatrix("g_worldMatrix", r.world);
                program->setMatrix("g_worldViewProjMatrix", r.world * viewProjection);
                program->setVector("gColourMultiplier", r.colour);
            }
            device->drawPrimitive(gfxPT::triangleList, r.first, r.triangles);
        }
        if (effect) effect->end();
        renderer->endScene(false, nullptr);
        finish();
    };
    std::vector<double> scene, direct, one;
    for (int k = 0; k < repeats; ++k) {
        std::vector<double> f = benchRounds::alternateAll(frames, {sceneFrame, rangesFrame, directFrame});
        scene.push_back(f[0]);
        direct.push_back(f[1]);
        one.push_back(f[2]);
    }
    out.scene = median(scene);
    out.ranges = median(direct);
    out.oneDraw = median(one);
    effect.reset();
    delete app;
    gfxSetInterfaceFactory(nullptr);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = benchRounds::framesArgument(argc, argv, 100);
    int repeats = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--repeat")) repeats = std::max(1, std::atoi(argv[i + 1]));
    std::printf("50,000 triangles in %d scene leaves, %d frames each, median of %d runs, milliseconds per frame\n",
                nodes, frames, repeats);
    std::printf("%-34s %10s %10s %10s %14s %14s\n", "", "scene", "ranges", "one draw", "scene/ranges", "scene/one draw");
    for (bool opengl : {true, false})
        for (bool withEffect : {false, true}) {
            sceneFigures f = measure(opengl, withEffect, frames, repeats);
            char label[64];
            std::snprintf(label, sizeof(label), "%s, %s", opengl ? "OpenGL" : "recording",
                          withEffect ? "lighting effect" : "fixed-function lighting");
            std::printf("%-34s %10.3f %10.3f %10.3f %14.2f %14.2f\n", label, f.scene, f.ranges, f.oneDraw,
                        f.ranges > 0 ? f.scene / f.ranges : 0.0, f.oneDraw > 0 ? f.scene / f.oneDraw : 0.0);
        }
    return 0;
}
