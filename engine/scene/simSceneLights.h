#pragma once
#include <vector>

class simLight;

// The scene's lights in creation order; the first is the light of the shadows and the shader
// globals. The lights join and leave it themselves.
class simSceneLights {
public:
    simSceneLights() = default;
    virtual ~simSceneLights() = default;

    void addLight(simLight* light);
    void removeLight(simLight* light);
    simLight* getFirstLight() const { return lights.empty() ? nullptr : lights.front(); }
    // Deletes every light (the scene's destructor).
    void deleteAll();

    std::vector<simLight*> lights;
};
