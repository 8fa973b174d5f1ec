/*
 * Starts the stopwatch at construction, so elapsed time counts from creation, and has the
 * application drop the object on destruction, if an application still exists.
 */
#include "engine/core/simUpdateFunction.h"

#include "engine/core/simApplication.h"

void simUpdateFunction::clearArguments(simFunctionArguments* a) {
    if (!a) return;
    *a = simFunctionArguments();
}

simUpdateFunction::simUpdateFunction(callbackType cb, float intervalMs, const simFunctionArguments* args)
    : callback(cb), interval(intervalMs) {
    clearArguments(&arguments);
    if (args) arguments = *args;
    stopwatch.reset();
    stopwatch.start();
}

simUpdateFunction::~simUpdateFunction() {
    if (g_application) g_application->removeUpdateFunction(this);
}
