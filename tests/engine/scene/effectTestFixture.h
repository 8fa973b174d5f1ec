#pragma once
#include <functional>
#include <string>

#include "engine/core/simResources.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simGeometry.h"
#include "engine/scene/simScene.h"
#include "engine/scene/simSceneGraphicsLink.h"
#include "engine/scene/simSceneLoaders.h"
#include "engine/scene/simSceneObject.h"
#include "engine/scene/simShaderEffect.h"
#include "tests/engine/scene/sceneFixtures.h"
#include "tests/support/renderTestFixture.h"

// The graphics object with the scene installed (loaders, material hook and the scene system), on
// the recording device or on OpenGL; what the installation set is cleared at the end.
namespace effectTest {

inline std::string effectsFolder() { return std::string(CORVANE_SOURCE_DIR) + "/data/resources/effects"; }

class eyeCamera : public simCamera {
public:
    explicit eyeCamera(simVector3 eye, const std::string& name = "eye") : simCamera(name, eye, 0.0, 1.0, 1000.0) {}
    void updateMatrices() override {
        composeViewFromEye();
        simCamera::updateMatrices();
    }
};

class plainObject : public simSceneObject {
public:
    void prepareForRender() override {}
};

class sceneFixture {
public:
    // make creates the graphics object (the engine's default one when empty).
    explicit sceneFixture(renderTest::fixture::backend backend = renderTest::fixture::recording,
                          float width = 800, float height = 600,
                          const std::function<simGraphics*(float width, float height)>& make = nullptr)
        : f(backend) {
        registerSceneLoaders();
        graphics = make ? make(width, height) : f.createGraphics(width, height);
    }
    ~sceneFixture() {
        delete f.app;
        f.app = nullptr;
        simGeometry::onMaterialRead = nullptr;
        for (const char* e : {"geo", "anm", "fx", "prt"}) simResources::registerLoader(e, nullptr);
    }
    // An effect made from text, written as a file of the given name first.
    simShaderEffect* effectFromText(const std::string& name, const std::string& text, const std::string& base) {
        testSupport::writeFile(f.folder.file(name), text);
        return new simShaderEffect(nullptr, f.folder.file(name), base);
    }
    simShaderEffect* effectFromData(const std::string& file, const std::string& base) {
        return new simShaderEffect(nullptr, effectsFolder() + "/" + file, base);
    }
    // The text of the last message box, empty when none was shown.
    std::string lastBox() const { return f.boxes.shown.empty() ? std::string() : f.boxes.shown.back().text; }

    sceneFixtures::sceneSystemScope scenes;
    renderTest::fixture f;
    simGraphics* graphics = nullptr;
};

}  // namespace effectTest
