#pragma once
#include <vector>

class simCamera;

// The scene's cameras in creation order and its main camera. Does not own the cameras.
class simSceneCameras {
public:
    simSceneCameras() = default;
    virtual ~simSceneCameras() = default;

    simCamera* getCamera(int index) const;
    int getCount() const { return static_cast<int>(cameras.size()); }
    // Appends the camera, then the viewports are arranged again.
    void addCamera(simCamera* camera);
    // Removes the camera; when it was the main camera the first remaining one becomes main
    // (none when the list is empty); then the viewports are arranged again.
    void removeCamera(simCamera* camera);
    // Moves a camera of the list to the position (cut to the list), so that the viewports follow
    // another order; the first camera is the main one. Then the viewports are arranged again.
    void moveCamera(simCamera* camera, int position);
    // Every camera whose matrices are dirty recomputes them.
    void update();

    simCamera* mainCamera = nullptr;
    std::vector<simCamera*> cameras;
};
