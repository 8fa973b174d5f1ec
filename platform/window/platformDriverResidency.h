#pragma once

// Keeping the graphics drivers loaded for the leak check of an instrumented build.
namespace platformDriverResidency {

// Under AddressSanitizer only (elsewhere it does nothing): Mesa's EGL and GLX vendor libraries
// and its software GL driver are unloaded when the last display closes, and what they keep for
// the whole process then shows up at exit as leaks of an unknown module that no suppression can
// name, so an instrumented program that ended well would end with the leak check's failure.
// Loaded here once and never unloaded, they stay mapped and their allocations stay reachable,
// while the leak check still sees everything of ours. With forStartedPrograms, the programs this
// process starts get them preloaded for the same reason.
void keepGraphicsDriversLoaded(bool forStartedPrograms);

}  // namespace platformDriverResidency
