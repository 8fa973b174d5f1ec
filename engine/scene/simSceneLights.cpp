/*
 * Keeps the list of the scene's lights, from which lights remove themselves, and empties it by
 * deleting them, newest first.
 */
#include "engine/scene/simSceneLights.h"

#include <algorithm>

#include "engine/core/simConsole.h"
#include "engine/scene/simLight.h"

void simSceneLights::addLight(simLight* light) { lights.push_back(light); }

void simSceneLights::removeLight(simLight* light) {
    lights.erase(std::remove(lights.begin(), lights.end(), light), lights.end());
}

void simSceneLights::deleteAll() {
    simLog("[~simSceneLights");
    // Each light leaves the list from its destructor.
    while (!lights.empty()) {
        simLight* light = lights.back();
        // Popped before the deletion, so the loop moves on by itself and a removeLight call from
        // the destructor finds nothing.
        lights.pop_back();
        delete light;
    }
    simLog("~simSceneLights]");
}
