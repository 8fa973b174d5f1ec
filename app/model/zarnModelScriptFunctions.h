#pragma once

// Registers the model script functions (object_*), one table per family: set-up, bodies,
// shapes and materials, joints, sounds, particles and nodes, state queries.
void registerModelScriptFunctions();

void registerObjectSetupFunctions();
void registerObjectBodyFunctions();
void registerObjectShapeFunctions();
void registerObjectJointFunctions();
void registerObjectEffectFunctions();
void registerObjectStateFunctions();
