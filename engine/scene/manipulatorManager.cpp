/*
 * Holds the engine-wide list of manipulators and draws them in one pass under shared render state.
 * The constructor puts the manager into g_services, where get() finds it, and the destructor
 * withdraws it.
 */
#include "engine/scene/manipulatorManager.h"

#include "engine/render/simGraphics.h"
#include "engine/render/simRenderer.h"
#include "engine/render/simRendererState.h"
#include "engine/scene/manipulator.h"
#include "engine/scene/simCamera.h"
#include "engine/scene/simScene.h"

manipulatorManager::manipulatorManager() { g_services.manipulators = this; }

manipulatorManager::~manipulatorManager() {
    // Manipulators are not owned and can outlive the manager, so their back pointers must not
    // dangle.
    for (manipulator* m : manipulators) m->manager = nullptr;
    // A manager created later may have taken the slot; it then stays registered.
    if (g_services.manipulators == this) g_services.manipulators = nullptr;
}

manipulatorManager* manipulatorManager::get() { return dynamic_cast<manipulatorManager*>(g_services.manipulators); }

void manipulatorManager::renderAll() {
    simRenderer* r = g_graphics ? g_graphics->renderer : nullptr;
    if (!r || !r->state) return;
    r->state->setState(simRenderState_depthWrite, 0);
    r->state->setState(simRenderState_depthFunction, 8);
    r->state->setState(simRenderState_backfaceCullMode, 0);
    simMatrix identity;
    r->setTransform(simTransform_world, &identity);
    if (g_scene && g_scene->cameras.mainCamera) g_graphics->currentCamera = g_scene->cameras.mainCamera;
    // Looping over a copy keeps the iterators valid if a render call changes the list.
    std::vector<manipulator*> list = manipulators;
    for (manipulator* m : list) m->render();
    r->state->setState(simRenderState_depthWrite, 1);
    r->state->setState(simRenderState_depthFunction, 4);
}
