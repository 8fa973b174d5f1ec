/*
 * Keeps the object's place in the application's update list and measures the time between
 * updateDeltaTime calls, scaled by the simulation speed.
 */
#include "engine/core/simUpdateObject.h"

#include "engine/core/simApplication.h"

simUpdateObject::simUpdateObject(bool registerObject, bool atFront) {
    registered = registerObject;
    if (registered && g_application) g_application->addUpdateObject(this, atFront);
    deltaTime = 0;
    lastTime = 0;
    stopwatch.reset();
    stopwatch.start();
}

simUpdateObject::~simUpdateObject() {
    if (g_application && registered) g_application->removeUpdateObject(this);
}

void simUpdateObject::updateDeltaTime() {
    double speed = g_application ? g_application->getSimulationSpeed() : 1.0;
    deltaTime = (stopwatch.getElapsed() - lastTime) * speed;
    lastTime = stopwatch.getElapsed();
    if (deltaTime < 0) deltaTime = 0;
    // A gap of 80 ms at speed 2 gives 160 and is cut to 100; the excess is not carried over, as
    // lastTime has already moved on.
    if (deltaTime > 100) deltaTime = 100;
}

void simUpdateObject::resetDeltaTime() {
    deltaTime = 0;
    lastTime = stopwatch.getElapsed();
}
