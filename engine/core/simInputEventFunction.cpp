/*
 * Copies the arguments into the object and has the application drop the object on destruction;
 * null arguments leave the slots as clearArguments set them.
 */
#include "engine/core/simInputEventFunction.h"

#include "engine/core/simApplication.h"
#include "engine/core/simUpdateFunction.h"

simInputEventFunction::simInputEventFunction(callbackType cb, const simFunctionArguments* args) : callback(cb) {
    simUpdateFunction::clearArguments(&arguments);
    if (args) arguments = *args;
}

simInputEventFunction::~simInputEventFunction() {
    if (g_application) g_application->removeInputEventFunction(this);
}
