// The model's drawing extras on the recording graphics backend: the pilot figure is drawn at its
// place in the first body's frame, scaled by its size and moved by the visual offset, and only
// when it has a place; without a lighting effect the binocular view draws nothing.
#include <gtest/gtest.h>

#include <vector>

#include "app/model/zarnModelHost.h"
#include "app/model/zarnObject.h"
#include "engine/physics/simDynamics.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/scene/simSceneRenderer.h"
#include "tests/support/renderTestFixture.h"
#include "tests/support/sceneSystemScope.h"
#include "tools/geoWriter/geoFileWriter.h"
#include "tools/geoWriter/geoShapes.h"

namespace {

// Passes every call to the graphics object and keeps the world transforms and triangle counts.
class recordingSceneRenderer : public simSceneRenderer {
public:
    explicit recordingSceneRenderer(simSceneRenderer* real) : real(real) {}
    uintptr_t getState(int id) const override { return real->getState(id); }
    void setState(int id, uintptr_t value) override { real->setState(id, value); }
    void setWorldTransform(const simMatrix& world) override {
        worlds.push_back(world);
        real->setWorldTransform(world);
    }
    void setEffectUserValue(float value) override { real->setEffectUserValue(value); }
    simCamera* getCurrentCamera() const override { return real->getCurrentCamera(); }
    void setCurrentCamera(simCamera* camera, int index) override { real->setCurrentCamera(camera, index); }
    void setFullViewport() override { real->setFullViewport(); }
    void applyMaterial(simMaterialRecord* material) override { real->applyMaterial(material); }
    void drawTriangles(uint32_t first, uint32_t count) override {
        triangles += count;
        real->drawTriangles(first, count);
    }
    void drawTrianglesWithEffect(uint32_t first, uint32_t count, const float colour[4]) override {
        triangles += count;
        real->drawTrianglesWithEffect(first, count, colour);
    }
    uintptr_t getVertexBufferState(const simGeometry& g) const override { return real->getVertexBufferState(g); }
    simSceneRenderer* real;
    std::vector<simMatrix> worlds;
    uint32_t triangles = 0;
};

}  // namespace

TEST(ModelDrawing, PilotFigureSitsAtItsPlaceInTheFirstBodysFrame) {
    sceneSystemScope scenes;
    renderTest::fixture f;
    registerSceneLoaders();
    f.createGraphics();
    auto* dynamics = new simDynamics(1e-7f, 0.15f, 1e-7f, 0.15f);
    {
        geoWriter::model figure;
        geoWriter::material paint;
        paint.textures = {"none"};
        figure.materials.push_back(paint);
        figure.roots.push_back(geoWriter::makeMeshNode(figure, "pilot", geoWriter::boxTriangles(2, 4, 2), 0));
        geoWriter::computeBounds(figure);
        simGeometry pilot(nullptr, "", "");
        ASSERT_TRUE(pilot.readFromMemory(geoWriter::encodeGeometry(figure)));

        zarnObject model;
        simMatrix bodyMatrix = simMatrixTranslation(100, 0, 0);
        ASSERT_NE(model.addBody("hull", 1, simDynamicMath::vec3(), &bodyMatrix, nullptr, 0, 0, true), nullptr);
        *model.mainBody()->renderMatrix = bodyMatrix;
        model.pilotGeometry = &pilot;
        model.renderScale = 2;
        model.visualOffset = simDynamicMath::vec3(0, -3, 0);

        recordingSceneRenderer recorder(g_services.sceneRenderer);
        g_services.sceneRenderer = &recorder;
        struct placeCase {
            float place[4];
            bool drawn;
        };
        const placeCase cases[] = {{{10, 20, 30, 10}, true}, {{0, 0, 0, 10}, false}, {{0, 5, 0, 5}, true}};
        for (const auto& c : cases) {
            recorder.worlds.clear();
            recorder.triangles = 0;
            std::copy(c.place, c.place + 4, model.pilotPosition);
            model.drawAttachments(0);
            ASSERT_EQ(!recorder.worlds.empty(), c.drawn) << c.place[1];
            if (!c.drawn) continue;
            EXPECT_EQ(recorder.triangles, 12u);
            // Scaled by size / 10 x render scale, at the place x render scale, in the body's frame.
            float s = c.place[3] / 10 * 2;
            simMatrix expected = simMatrixScaling(s, s, s) *
                                 simMatrixTranslation(c.place[0] * 2, c.place[1] * 2, c.place[2] * 2) * bodyMatrix *
                                 simMatrixTranslation(0, -3, 0);
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(recorder.worlds.back()(r, k), expected(r, k), 1e-4);
        }
        // No training gear without the option, and no geometry of its own: the shadow pass and
        // the binocular view draw nothing.
        recorder.worlds.clear();
        model.drawAttachmentShadows();
        model.drawInBinocularView();
        EXPECT_TRUE(recorder.worlds.empty());
        g_services.sceneRenderer = recorder.real;
        model.pilotGeometry = nullptr;
    }
    delete dynamics;
}
