/*
 * Forwards one call to the six family registrars, giving start-up code a single entry point.
 */
#include "app/model/zarnModelScriptFunctions.h"

void registerModelScriptFunctions() {
    registerObjectSetupFunctions();
    registerObjectBodyFunctions();
    registerObjectShapeFunctions();
    registerObjectJointFunctions();
    registerObjectEffectFunctions();
    registerObjectStateFunctions();
}
