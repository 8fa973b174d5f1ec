#pragma once
#include <string>

// Starts SDL's video and event subsystems once; false (with the reason in lastError) when no
// display can be opened.
namespace platformVideo {
// Sets the GL driver's options in the environment; a program calls it first thing, before it
// starts threads of its own (initialise calls it too).
void chooseDriverOptions();
bool initialise();
void shutdown();
bool available();
std::string lastError();
// Records the reason of the layer's last failed SDL call (read back by lastError).
void recordError(const std::string& reason);
}  // namespace platformVideo
