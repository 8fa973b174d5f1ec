/*
 * Runs the graphics object, the scene system and a recording device together and checks the links
 * between them: who creates and deletes the scene, which camera becomes current, and which draw
 * calls a geometry leaf leads to. Geometry is encoded and read back in memory, then given leaves
 * tied to an object, and redraws are judged by the recorded calls. The record keeps growing, so it
 * is cleared before a redraw whose draws are counted.
 */
#include "engine/scene/simSceneGraphicsLink.h"
#include "engine/core/simEngineServices.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/simVertexBuffer.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneLeaf.h"
#include "engine/scene/simSceneObject.h"
#include "tests/support/renderTestFixture.h"
#include "tests/engine/scene/sceneFixtures.h"

namespace {

class linkCamera : public simCamera {
public:
    explicit linkCamera(simVector3 eye) : simCamera("eye", eye, 3.0, 1.0, 1000.0) {}
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

class linkObject : public simSceneObject {
public:
    void prepareForRender() override {}
};

// The graphics object on the recording device, with the scene created through the factory.
class SceneOnRendererTest : public ::testing::Test {
protected:
    SceneOnRendererTest() { graphics = f.createGraphics(); }
    ~SceneOnRendererTest() override {
        // The application deletes the graphics object, which deletes the scene system.
        delete f.app;
        // As a member, f is destroyed only after this body, so it must not be left holding a
        // deleted application.
        f.app = nullptr;
        EXPECT_EQ(g_services.scene, nullptr);
        EXPECT_EQ(g_scene, nullptr);
        EXPECT_EQ(g_services.cameraHost, nullptr);
        EXPECT_EQ(g_services.sceneRenderer, nullptr);
    }
    // Declared before f, so it is constructed first and destroyed last, after the graphics object
    // and the scene are gone.
    sceneFixtures::sceneSystemScope scenes;
    renderTest::fixture f;
    simGraphics* graphics = nullptr;
};

}  // namespace

TEST_F(SceneOnRendererTest, TheGraphicsObjectMakesTheSceneAndTheCameraJoinsIt) {
    ASSERT_NE(g_scene, nullptr);
    EXPECT_EQ(graphics->scene, g_scene);
    auto* camera = new linkCamera({0, 0, 10});  // the scene deletes its cameras
    EXPECT_EQ(g_scene->cameras.mainCamera, camera);
    EXPECT_EQ(graphics->currentCamera, camera);
    EXPECT_EQ(camera->viewportWidth, 800);
    EXPECT_EQ(camera->viewportHeight, 600);
    simMatrix projection;
    f.renderer()->getTransform(simTransform_projection, projection);
    EXPECT_EQ(projection, camera->projection);
}

TEST_F(SceneOnRendererTest, GeometryLeavesAreDrawnThroughTheDevice) {
    new linkCamera({0, 0, 10});
    geoWriter::model m = sceneFixtures::modelWithRoots({{"body", 1}});
    m.roots[0].children.push_back(sceneFixtures::boxNode(m, "hidden__shad", 1));
    geoWriter::computeBounds(m);
    simGeometry geometry(nullptr, "", "");
    ASSERT_TRUE(geometry.readFromMemory(geoWriter::encodeGeometry(m)));
    ASSERT_NE(geometry.vertexBuffer, nullptr);
    // Two boxes of 12 triangles with 3 vertices each: 2 * 36 = 72. The body takes vertices 0 to 35
    // and its child starts at 36, hence the 0 and 36 in the draw calls below.
    EXPECT_EQ(geometry.vertexBuffer->getVertexCount(), 72);
    {
        linkObject object;
        geometry.createSceneLeaves(g_scene, &object, nullptr, 0, true, false);
        f.calls().clear();
        graphics->redraw();
        // The body's twelve triangles from vertex 0; the shadow-only node is never drawn.
        EXPECT_EQ(f.count("drawPrimitive 4 0 12"), 1u);
        EXPECT_EQ(f.count("drawPrimitive 4 36 12"), 0u);

        // Moved out of the camera's view, the leaf is culled.
        object.findLeaf("body")->setTransform(simMatrixTranslation(0, 0, 100));
        f.calls().clear();
        graphics->redraw();
        // The camera stands at z 10 and sees the box at the origin, so a leaf at z 100 is behind
        // it.
        EXPECT_EQ(f.count("drawPrimitive 4 0 12"), 0u);
    }
    // Scaling rewrites the device buffer.
    geometry.setScale(2.0);
    EXPECT_FALSE(geometry.vertexBuffer->isLocked());
}

TEST_F(SceneOnRendererTest, ALostDeviceRestoresTheCameraAndTheGeometryDrawsAgain) {
    // Counts each update and passes it on, so the camera otherwise behaves as linkCamera does.
    struct countingCamera : linkCamera {
        countingCamera() : linkCamera({0, 0, 10}) {}
        void updateMatrices() override {
            ++updates;
            linkCamera::updateMatrices();
        }
        int updates = 0;
    };
    auto* camera = new countingCamera();
    geoWriter::model m = sceneFixtures::modelWithRoots({{"body", 1}});
    simGeometry geometry(nullptr, "", "");
    ASSERT_TRUE(geometry.readFromMemory(geoWriter::encodeGeometry(m)));
    linkObject object;
    geometry.createSceneLeaves(g_scene, &object, nullptr, 0, true, false);
    graphics->redraw();
    // Taken after one normal frame, so updates from creation and the first drawing do not count
    // toward the two expected below.
    int before = camera->updates;

    f.device()->simulateDeviceLoss();
    // This present meets the loss, which leaves the redraw below to do the reset and then draw.
    // Only the calls of that redraw are counted.
    f.renderer()->present(nullptr);
    f.calls().clear();
    graphics->redraw();
    EXPECT_TRUE(f.state()->deviceValid);
    // Once by the restore hook, once more because the restore leaves the matrices dirty.
    EXPECT_EQ(camera->updates, before + 2);
    EXPECT_EQ(f.count("drawPrimitive 4 0 12"), 1u);
}
