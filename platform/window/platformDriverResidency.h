#pragma once

// Keeping the graphics drivers loaded for the leak check of an instrumented build.
namespace platformDriverResidency {

// Under AddressSanitizer only (elsewhere they do nothing): Mesa's EGL and GLX vendor libraries
// and its software GL driver are unloaded when the last display closes, and what they keep for
// the whole process then shows up at exit as leaks of an unknown module that no suppression can
// name, so an instrumented program that ended well would end with the leak check's failure.
// Loaded once and never unloaded, they stay mapped and their allocations stay reachable, while
// the leak check still sees everything of ours.

// Loads them (once) and keeps them. The video layer calls it when it opens the display, so a
// process that never opens one never loads them (loading them took a test process of a few
// milliseconds' work some 0.15 s of processor time).
void keepGraphicsDriversLoaded();

// The programs this process starts get them preloaded, without this process loading them.
void preloadGraphicsDriversInStartedPrograms();

}  // namespace platformDriverResidency
