// The pilots' cameras: one scene camera per local pilot, standing at the pilot's eye point and
// following the pilot's model. The scene owns the cameras (it deletes those left at its end);
// the application keeps which camera belongs to which pilot and what each follows.
#include "app/core/zarnApplication.h"

#include <cmath>

#include "app/core/zarnCamera.h"
#include "app/core/zarnModelCameraTarget.h"
#include "app/core/zarnOptions.h"
#include "app/core/zarnViewOptions.h"
#include "app/site/vxFlyingSite.h"
#include "engine/core/simEngineServices.h"
#include "engine/scene/simCameraHost.h"
#include "engine/scene/simSceneCameras.h"

namespace {

bool validCamera(int i) { return i >= 0 && i < 4; }

}  // namespace

int zarnApplication::playerCameraCount() const {
    int n = 0;
    for (zarnCamera* camera : playerCameras) n += camera ? 1 : 0;
    return n;
}

void zarnApplication::createPlayerCamera(int player) {
    if (!validCamera(player) || playerCameras[player]) return;
    playerCameras[player] = new zarnCamera(simVector3(0, 160, 0), 3.0, 1.0, 100000.0);
    // The views are laid out in the order of the scene's cameras. A pilot's view made again
    // while a later pilot's stayed (his model waited for its start) goes before the later
    // pilots' views, so that every pilot keeps his own place in the window.
    if (simSceneCameras* scene = g_services.cameraHost ? g_services.cameraHost->getSceneCameras() : nullptr) {
        int position = 0;
        for (int k = 0; k < player; ++k) position += playerCameras[k] ? 1 : 0;
        if (scene->getCamera(position) != playerCameras[player]) scene->moveCamera(playerCameras[player], position);
    }
    // A camera made while a site is loaded takes the zoom limit of the site's panorama.
    if (flyingSite) playerCameras[player]->maximumZoom = flyingSite->panoramaResolution == 2 ? 13.0f : 9.0f;
}

void zarnApplication::setCameraMaximumZoom(float zoom) {
    zarnCamera::forEach([zoom](zarnCamera& camera) { camera.maximumZoom = zoom; });
}

void zarnApplication::createFirstCamera() {
    // It stands at the pilot's eye point and looks down in front of the pilot until a model is
    // there to follow.
    createPlayerCamera(0);
    playerCameras[0]->lookAt(simVector3(0, -140, 120));
    // The manual zoom the pilot left at the last run.
    playerCameras[0]->setManualZoom(zarnViewOptions::readManualZoom());
    playerCameras[0]->update();
}

void zarnApplication::aimHeldView() {
    zarnCamera* camera = playerCameras[0];
    if (!camera || camera->target) return;
    // Straight ahead when the site names no start position.
    simVector3 point(0, 0, 3000);
    zarnModelSpot start = getModelStartPosition(g_zarnOptions ? g_zarnOptions->modelCategory[0] : 1, 0);
    if (start.position.x != 0 || start.position.z != 0) point = simVector3(float(start.position.x), 0, float(start.position.z));
    // Not nearer than 30 m, so that the view stays near the horizon.
    const float distance = std::sqrt(point.x * point.x + point.z * point.z);
    if (distance < 3000) point = point * (3000 / distance);
    camera->lookAt(point);
}

void zarnApplication::followModel(int camera, zarnObject* model) {
    if (!validCamera(camera) || !playerCameras[camera]) return;
    if (!model) {
        cameraTargets[camera].reset();
        return;
    }
    if (!cameraTargets[camera] || cameraTargets[camera]->getModel() != model) {
        cameraTargets[camera].reset(new zarnModelCameraTarget(model));
        playerCameras[camera]->setTrackingTarget(cameraTargets[camera].get());
    }
    playerCameras[camera]->snapToTarget(cameraTargets[camera].get());
}

void zarnApplication::stopFollowingModel(zarnObject* model) {
    for (auto& target : cameraTargets)
        if (target && target->getModel() == model) target.reset();  // its cameras let it go
}

void zarnApplication::deletePlayerCamera(int camera) {
    if (!validCamera(camera) || !playerCameras[camera]) return;
    cameraTargets[camera].reset();
    delete playerCameras[camera];
    playerCameras[camera] = nullptr;
}

void zarnApplication::cameraLookAt(int camera, const simDynamicMath::vec3& point) {
    if (validCamera(camera) && playerCameras[camera])
        playerCameras[camera]->lookAt(simVector3(float(point.x), float(point.y), float(point.z)));
}

