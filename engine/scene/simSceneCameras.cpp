#include "engine/scene/simSceneCameras.h"
#include "engine/core/simEngineServices.h"

#include <algorithm>

#include "engine/scene/simCamera.h"
#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneRenderer.h"

simCamera* simSceneCameras::getCamera(int index) const {
    if (index < 0 || index >= static_cast<int>(cameras.size())) return nullptr;
    return cameras[index];
}

void simSceneCameras::addCamera(simCamera* camera) {
    cameras.push_back(camera);
    if (g_services.cameraHost) g_services.cameraHost->arrangeViewports();
}

void simSceneCameras::removeCamera(simCamera* camera) {
    cameras.erase(std::remove(cameras.begin(), cameras.end(), camera), cameras.end());
    if (mainCamera == camera) mainCamera = cameras.empty() ? nullptr : cameras.front();
    if (!g_services.cameraHost) return;
    // The drawing forgets a camera that leaves: the next frame reads the current camera's place
    // before it draws through a camera again.
    if (g_services.sceneRenderer && g_services.sceneRenderer->getCurrentCamera() == camera)
        g_services.cameraHost->setCurrentCamera(nullptr);
    g_services.cameraHost->arrangeViewports();
}

void simSceneCameras::moveCamera(simCamera* camera, int position) {
    auto at = std::find(cameras.begin(), cameras.end(), camera);
    if (at == cameras.end()) return;
    cameras.erase(at);
    position = std::max(0, std::min(position, static_cast<int>(cameras.size())));
    cameras.insert(cameras.begin() + position, camera);
    // The main camera is the first of the list, as when the first one is removed.
    mainCamera = cameras.front();
    if (g_services.cameraHost) g_services.cameraHost->arrangeViewports();
}

void simSceneCameras::update() {
    for (simCamera* camera : cameras)
        if (camera->isDirty()) camera->updateMatrices();
}
