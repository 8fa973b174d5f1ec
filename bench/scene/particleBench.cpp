// 5,000 live smoke particles: one fixed-step update of every particle and the particle pass
// (vertices written into the shared buffer, one draw per container, the standard particle
// effect) per frame, against the same quads already written in a vertex buffer and drawn
// directly through the renderer with the same effect and states. Prints both frame times and
// their ratio, on the OpenGL backend (offscreen, each frame finished) and on the recording
// backend (the engine's own cost alone). Runs headless with SDL_VIDEODRIVER=offscreen.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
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
#include "engine/scene/simEffectsHeader.h"
#include "engine/scene/simParticle.h"
#include "engine/scene/simParticleContainer.h"
#include "engine/scene/simParticleType.h"
#include "engine/scene/simParticleVertex.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneGraphicsLink.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/scene/simShaderEffect.h"
#include "engine/scene/simTexture.h"
#include "platform/gfx/gl/gfxGLInterface.h"
#include "platform/gfx/recording/gfxRecordingInterface.h"
#include "platform/random/platformRandom.h"
#include "tools/particleTextures/particleTextures.h"

namespace {

// Builds a complete engine for one backend, fills it with particles, times two ways of drawing
// them and takes the engine down again, once per backend. measure holds the whole sequence; its
// particleFrame and directFrame lambdas share the begin and finish steps, so their difference lies
// in updating the particles and writing their vertices. The direct path draws a buffer filled once
// before timing, while the particle path moves on every frame. The random seed is set anew in each
// run, so both backends start from the same particles.
const int particleCount = 5000;

// Composes the view from the eye position before the base class works out its matrices; the base
// step comes second because it builds on that view.
class eyeCamera : public simCamera {
public:
    eyeCamera() : simCamera("bench", simVector3(0, 0, 30), 0.0, 1.0, 1000.0) {}
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

// Maps 0 to -1 and 32767 to 1, so multiplying the result by 12 spreads a coordinate from -12 to
// 12.
float unit() { return static_cast<float>(platformRandom::next()) / 32767.0f * 2 - 1; }

// Everything the run needs is created here, and the backend factory is cleared at the end, so main
// can call this again for the other backend. If the renderer does not start, the figures come back
// as they were default-made.
benchRounds::figures measure(bool opengl, int frames) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    simApplication::setProcessCommandLine("bench -SETTINGSPATH /tmp");
    auto* app = new simApplication(simVersion(1, 0, 'a'), "CorvaneParticleBench", nullptr, true, 100.0f);
    new simOptions();
    app->createWindow(nullptr);
    // Made for both backends, but used only by the recording one, which shares it so that the
    // calls can be read back below.
    auto setup = std::make_shared<gfxRecordingSetup>();
    if (opengl) gfxGLInterface::install();
    else gfxRecordingInterface::install(setup);
    registerSceneLoaders();
    sceneSystemScope scenes;
    new simGraphics(0, 0, 800, 600, 800, 600, 60, false, false, false, 1, 0, 1);
    benchRounds::figures out;
    if (!app->getStatus()) {
        std::fprintf(stderr, "renderer did not start: %s\n", app->getStatusReason().c_str());
        delete app;
        return out;
    }
    simRenderer* renderer = g_graphics->renderer;
    simRendererState* state = renderer->state;
    new eyeCamera();
    auto* effect = new simShaderEffect(nullptr, std::string(CORVANE_SOURCE_DIR) + "/data/resources/effects/standardParticle.fx",
                                       "tech_standardParticle");
    // The texture is drawn and encoded in memory, so no image file is needed. Its name matches the
    // one in the particle type's text.
    std::string textureBytes = particleTextures::encodeTga(particleTextures::drawAll(64)[0].second);
    auto* texture = new simTexture(nullptr, "particle_smoke.tga", textureBytes.data(), textureBytes.size());

    simEffectsHeader* header = g_scene->effectsHeader;
    // Set before the particles are created, so that there is room for all of them.
    header->setCapacity(particleCount);
    simParticleType type(nullptr, "", "");
    type.readFromText("TEXTURE particle_smoke.tga LOOP ADDFRAME 0 0.3 220 255 255 255 ADDFRAME 1 0.8 120 230 230 230 "
                      "ADDFRAME 3 1.5 0 200 200 200");
    type.textures.push_back(texture);
    platformRandom::seed(99);
    std::vector<simParticle*> particles;
    for (int i = 0; i < particleCount; ++i) {
        simParticle* p = createParticle(&type, simVector3(unit() * 12, unit() * 8, unit() * 4),
                                        simVector3(unit() * 0.001f, unit() * 0.001f + 0.001f, 0));
        // Stops at the first particle that cannot be made; the later counts use the size of the
        // list, not particleCount.
        if (!p) break;
        // Spreads the starting ages from 0 to 2990 in steps of 10, so the particles are not all at
        // the same point of their lives: particle 305 starts at 50.
        p->age = static_cast<float>(i % 300) * 10.0f;
        particles.push_back(p);
    }

    // The baseline's buffer: the quads as the pass writes them, written once.
    int vertices = static_cast<int>(particles.size()) * 6;
    simVertexBuffer direct(vertices, sizeof(simParticleVertex), 850, true, false, true);
    if (auto* data = static_cast<simParticleVertex*>(direct.lock(1, 0, vertices))) {
        int index = 0;
        // Constructs each vertex in place in the locked memory, numbered by its corner in the
        // quad: vertex 13 is corner 1 of the third quad. This comes before writeParticle fills in
        // the particles' own values.
        for (int j = 0; j < vertices; ++j) new (&data[j]) simParticleVertex(simVector3(), j % 6, 0xFFFFFFFFu, 0);
        for (simParticle* p : particles) simEffectsHeader::writeParticle(*p, false, 100.0f, data, index);
    }
    direct.unlock();

    // Without the OpenGL backend there is no GL work to wait for, so the call is left out.
    auto finish = [&] {
        if (opengl) glFinish();
    };
    // Common to both frames, so its cost falls on each side alike.
    auto begin = [&] {
        renderer->beginScene(true, true, true);
        g_scene->cameras.cameras[0]->applyToRenderer();
        g_graphics->onSceneRenderStart();
    };
    auto particleFrame = [&] {
        // The update is part of the timed frame, so the ratio includes the cost of moving the
        // particles as well as drawing them.
        for (simParticle* p : particles) p->update();
        begin();
        header->render();
        renderer->endScene(false, nullptr);
        finish();
    };
    auto directFrame = [&] {
        begin();
        // The vertices already hold their final positions, so the world transform must not move
        // them.
        simMatrix identity;
        renderer->setTransform(simTransform_world, &identity);
        state->setState(simRenderState_alphaBlend, 1);
        state->setState(simRenderState_depthWrite, 0);
        state->setState(simRenderState_lighting, 0);
        texture->apply(0);
        state->setState(simRenderState_blendMode, 0);
        // The cast to the binding base class comes first because the address of a base part can
        // differ from that of the whole object.
        state->setState(simRenderState_shaderEffect, static_cast<const simShaderEffectBinding*>(effect));
        effect->applyRendererState();
        effect->beginPass(0);
        // The count is in triangles, 10000 for 30000 vertices, all in a single draw.
        direct.render(4, true, vertices / 3, 0);
        effect->endPass();
        effect->end();
        // Turned on again so that the next frame, of either kind, does not begin with depth writes
        // off.
        state->setState(simRenderState_depthWrite, 1);
        renderer->endScene(false, nullptr);
        finish();
    };
    out = benchRounds::alternate(frames, particleFrame, directFrame);
    if (!opengl) {
        size_t draws = 0;
        // Drops the calls recorded while timing, so that the count covers just the one extra frame
        // drawn next.
        setup->calls.clear();
        particleFrame();
        // Finding the name at position 0 means the call starts with it; each match adds 1.
        for (const auto& call : setup->calls) draws += call.rfind("drawPrimitive", 0) == 0;
        std::printf("(%zu live particles, %zu draw call(s) per frame)\n", particles.size(), draws);
    }
    delete effect;
    delete texture;
    delete app;
    // Removes this run's backend, so the next run starts with none installed.
    gfxSetInterfaceFactory(nullptr);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = benchRounds::framesArgument(argc, argv, 100);
    std::printf("%d live particles, update and draw per frame, %d frames each, milliseconds per frame\n",
                particleCount, frames);
    benchRounds::printHeading(12, "particles", 12, "direct");
    // OpenGL runs first, then the recording backend, each with a fresh application.
    for (bool opengl : {true, false}) {
        benchRounds::figures f = measure(opengl, frames);
        benchRounds::printRow(opengl ? "OpenGL" : "recording", 12, 12, f);
    }
    std::printf("(on the recording backend the direct draw costs next to nothing: its row is the engine's own\n"
                " cost of updating %d particles and writing their vertices)\n", particleCount);
    return 0;
}
