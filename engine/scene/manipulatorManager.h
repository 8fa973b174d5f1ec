#pragma once
#include <vector>

#include "engine/core/simEngineServices.h"

class manipulator;

// The one list of manipulators: draws them all after the scene and keeps track of the handle
// under the mouse or being dragged (hot, which keeps the others from reacting) and of the
// manipulator last pressed. Registered in g_services as the engine's manipulator service.
class manipulatorManager : public simManipulatorService {
public:
    manipulatorManager();
    ~manipulatorManager() override;

    // The registered manager, or null.
    static manipulatorManager* get();

    // Draws every manipulator with the scene's camera over whatever is drawn (no depth test).
    void renderAll();

    manipulator* hot = nullptr;
    manipulator* pressed = nullptr;
    std::vector<manipulator*> manipulators;  // not owned: the screens that create them delete them
};
